/*
 * Finds the encoding code that a text declares while the text comes in pieces of any length. Each
 * DeclarationScan moves through its phases across Feed calls, carrying the phase and up to 20
 * characters of head and value from piece to piece. Xml_EncodingScan feeds two such scans and
 * three plain searches, and Result ranks what they found.
 */
#include "system/Xml_EncodingScan.h"

#include "platform/SzView.h"
#include "system/StrTools.h"

namespace {

constexpr size_t kValueLength = 20;

void AppendUpTo(std::wstring& out, std::wstring_view piece, size_t from)
{
    // With 15 characters held, at most 5 more are taken. A from at the piece's end adds nothing.
    if (out.size() < kValueLength && from < piece.size())
        out += piece.substr(from, kValueLength - out.size());
}

} // namespace

int Xml_EncodingCode(const std::wstring& value)
{
    const std::wstring v = ToLower(value);
    if (v.find(L"utf-8") != npos)
        return 8;
    if (v.find(L"utf-16") != npos)
        return 16;
    if (v.find(L"shift_jis") != npos)
        return 74;
    return 0;
}

void DeclarationScan::Feed(std::wstring_view piece)
{
    AppendUpTo(m_head, piece, 0);
    size_t pos = 0;
    for (;;) {
        switch (m_phase) {
        case Phase::Key:
            pos = m_key.Find(piece, pos);
            break;
        case Phase::Attribute:
            pos = m_attribute.Find(piece, pos);
            break;
        case Phase::Equals:
            pos = m_equals.Find(piece, pos);
            break;
        case Phase::Value:
            AppendUpTo(m_value, piece, pos);
            if (m_value.size() == kValueLength)
                m_phase = Phase::Done;
            return;
        case Phase::Done:
            return;
        }
        if (pos == npos)
            return;
        // Relies on the order of the enum. The loop goes on in the same piece, after the match, so
        // one piece can pass several phases.
        m_phase = static_cast<Phase>(static_cast<int>(m_phase) + 1);
    }
}

int DeclarationScan::Code() const
{
    if (!Matched())
        return 0;
    return Xml_EncodingCode(m_phase == Phase::Equals ? m_head : m_value);
}

void Xml_EncodingScan::Feed(std::wstring_view piece)
{
    m_xml.Feed(piece);
    m_html.Feed(piece);
    // Separate finds: each keeps its own join.
    const bool vrml = m_vrml.Find(piece) != npos;
    const bool x3d = m_x3d.Find(piece) != npos;
    m_model = m_model || vrml || x3d;
    m_hasUtf8 = m_hasUtf8 || m_utf8.Find(piece) != npos;
}

int Xml_EncodingScan::Result() const
{
    if (const int code = m_xml.Code())
        return code;
    if (const int code = m_html.Code())
        return code;
    // Both marks may come from different pieces, in either order.
    return m_model && m_hasUtf8 ? 8 : 0;
}
