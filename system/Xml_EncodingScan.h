// The encoding that a text declares, found while the text arrives in pieces.
#pragma once

#include <string>
#include <string_view>

#include "system/StreamFind.h"

// One declaration form in one text: the first key, the first attribute
// after it, and the first "=" after that; the code (8, 16, 74 or 0) of the
// 20 characters after the "=" (of the text's first 20 when there is none).
class DeclarationScan {
public:
    DeclarationScan(const wchar_t* key, const wchar_t* attribute) : m_key(key), m_attribute(attribute) {}
    void Feed(std::wstring_view piece);
    // The attribute was found after the key.
    bool Matched() const { return m_phase >= Phase::Equals; }
    int Code() const;

private:
    enum class Phase { Key, Attribute, Equals, Value, Done };
    Phase m_phase = Phase::Key;
    StreamFind m_key;
    StreamFind m_attribute;
    StreamFind m_equals{L"="};
    std::wstring m_head;
    std::wstring m_value;
};

// Xml_DeclaredEncoding of the text made of all pieces: the XML declaration's
// encoding, else an HTML charset, else 8 for a VRML or X3D text that holds
// "utf8".
class Xml_EncodingScan {
public:
    void Feed(std::wstring_view piece);
    int Result() const;

private:
    DeclarationScan m_xml{L"xml", L"encoding"};
    DeclarationScan m_html{L"html", L"charset"};
    StreamFind m_vrml{L"VRML"};
    StreamFind m_x3d{L"X3D"};
    StreamFind m_utf8{L"utf8"};
    bool m_model = false;
    bool m_hasUtf8 = false;
};

// The code of an encoding's name in value: 8 "utf-8", 16 "utf-16", 74
// "shift_jis" (any letter case), else 0.
int Xml_EncodingCode(const std::wstring& value);
