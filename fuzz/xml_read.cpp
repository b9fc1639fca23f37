// The XML reader on arbitrary bytes, decoded as a file's text is (byte-order
// mark, else the guess: UTF-8, UTF-16 and Shift-JIS inputs). A tree whose
// names the one-line form can carry must read back from that form unchanged.
// Characters XML forbids in texts and values come back as U+FFFD, which the
// writer puts in their place. The same bytes read as a file (UTF-8 is parsed
// in place there) give the tree of the decoded text, unless their first
// bytes name UTF-16 or UTF-32 without a mark, which only the file reader
// detects.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "platform/CharClass.h"
#include "system/TextEncoding.h"
#include "system/TextFiles.h"
#include "system/Xml_E.h"
#include "system/Xml_Read.h"

namespace {

bool IsNameChar(wchar_t c, bool first)
{
    if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_' || c == L':')
        return true;
    if (c >= 0x80)
        return !IsSpaceW(c);
    return !first && ((c >= L'0' && c <= L'9') || c == L'-' || c == L'.');
}

bool IsPlainName(const std::wstring& name)
{
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (!IsNameChar(name[i], i == 0))
            return false;
    }
    return true;
}

// A character XML 1.0 cannot hold, not even as a reference.
bool IsForbidden(wchar_t c)
{
    const auto u = uint32_t(c);
    return (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) || (u >= 0xD800 && u <= 0xDFFF) || u == 0xFFFE ||
           u == 0xFFFF || u > 0x10FFFF;
}

// Comments, processing instructions, DOCTYPE and odd names have no faithful
// one-line form; everything else does.
bool Writable(const Xml_E& e)
{
    if (!IsPlainName(e.Name()))
        return false;
    for (const Xml_Attribute& a : e.Attributes()) {
        if (!IsPlainName(a.Name()))
            return false;
    }
    for (const Xml_E& c : e.Children()) {
        if (!Writable(c))
            return false;
    }
    return true;
}

// The text as the writer puts it: a forbidden character becomes U+FFFD.
std::wstring AsWritten(std::wstring text)
{
    for (wchar_t& c : text)
        if (IsForbidden(c))
            c = L'\uFFFD';
    return text;
}

// b equals a, or (written) a as the writer puts it.
bool SameTree(const Xml_E& a, const Xml_E& b, bool written = false)
{
    const auto value = [written](std::wstring text) { return written ? AsWritten(std::move(text)) : text; };
    if (a.Name() != b.Name() || value(a.Text()) != b.Text() || a.Attributes().size() != b.Attributes().size() ||
        a.Children().size() != b.Children().size())
        return false;
    for (size_t i = 0; i < a.Attributes().size(); ++i) {
        if (a.Attributes()[i].Name() != b.Attributes()[i].Name() ||
            value(a.Attributes()[i].Value()) != b.Attributes()[i].Value())
            return false;
    }
    for (size_t i = 0; i < a.Children().size(); ++i) {
        if (!SameTree(a.Children()[i], b.Children()[i], written))
            return false;
    }
    return true;
}

bool UnmarkedWideStart(const uint8_t* data, size_t size)
{
    if (size < 4)
        return false;
    const uint32_t head = uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | data[3];
    return head == 0x3C003F00 || head == 0x3C000000 || head == 0x003C003F || head == 0x0000003C;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    const std::wstring text = DecodeText(ByteVec(data, data + size));
    Xml_DeclaredEncoding(text);
    Xml_RootName(text);
    const Xml_E first = Xml_ParseDocument(text);
    const std::wstring line = first.ToText();
    const Xml_E second = Xml_ParseDocument(line);
    FuzzCheck(!Writable(first) || SameTree(first, second, true));

    static const std::wstring path = FuzzPath(L"read.xml");
    if (WriteFileBytes(path, ByteVec(data, data + size))) {
        const Xml_E fromFile = Xml_ReadFile(path);
        FuzzCheck(UnmarkedWideStart(data, size) || SameTree(first, fromFile));
        FuzzCheck(SameTree(fromFile, Xml_ReadBytes(data, size)));
    }
    return 0;
}
