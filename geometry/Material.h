// The material of a polygon set (name, texture file, colour) and the typed
// array the mesh readers fill with materials while reading a file.
#pragma once

#include <string>

#include "platform/Collections.h"

// Light grey: the colour of a newly built polygon set.
inline constexpr int kPgonsDefaultColor = 0xC0C0C0;

// A colour is a Windows colour value 0x00BBGGRR; -1 means no colour.
class Material {
public:
    // The plain material ("", "", -1).
    Material() = default;
    Material(const std::wstring& name, const std::wstring& texture, int color)
        : m_name(name), m_texture(texture), m_color(color)
    {
    }

    // Setters answer true; a null text counts as empty.
    bool Clear();
    bool SetName(const wchar_t* name);
    bool SetName(const std::wstring& name);
    bool SetTexture(const wchar_t* texture);
    bool SetTexture(const std::wstring& texture);
    bool SetColor(int color);
    std::wstring GetName() const { return m_name; }
    std::wstring GetTexture() const { return m_texture; }
    int GetColor() const { return m_color; }
    bool Copy(const Material& other);
    Material CopyTo() const { return *this; }
    // Name, tab, colour as eight lowercase hex digits (-1 gives ffffffff), tab, texture.
    std::wstring KeyText() const;

private:
    std::wstring m_name;
    std::wstring m_texture;
    int m_color = -1;
};

// A growable array of values; GetAt out of range gives the default value.
template <typename T> class T_Ary {
public:
    virtual ~T_Ary() = default;
    T_Ary() = default;
    T_Ary(const T_Ary&) = default;
    T_Ary& operator=(const T_Ary& other)
    {
        if (this != &other)
            m_items.Copy(other.m_items);
        return *this;
    }

    T GetAt(int i) const { return i >= 0 && i < GetCount() ? m_items[i] : T(); }
    int GetCount() const { return int(m_items.GetSize()); }
    int Add(const T& v)
    {
        m_items.Add(v);
        return 1;
    }
    int Append(const T_Ary& other)
    {
        const int n = other.GetCount(); // fixed first, so appending to itself ends
        for (int i = 0; i < n; ++i)
            Add(other.GetAt(i));
        return 1;
    }
    int RemoveAll()
    {
        m_items.RemoveAll();
        return 1;
    }

private:
    CArray<T> m_items;
};

// The texture file to use for the texture name T read from the model file M.
// Only files in M's folder or below it are taken: the name itself when it
// is bare, else M's folder with T's file name, then M's folder with T when T
// is relative and does not climb with ".."; then the single file of T's
// name found at most 4 folder levels below (10,000 entries looked at).
// Otherwise the last candidate (possibly missing); empty when T's file name
// is itself "." or "..".
std::wstring ResolveTexturePath(const std::wstring& modelPath, const std::wstring& textureName);
