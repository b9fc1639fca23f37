// The XML reader on arbitrary bytes, decoded as a file's text is (byte-order
// mark, else the guess: UTF-8, UTF-16 and Shift-JIS inputs). A tree whose
// names the one-line form can carry must read back from that form unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "platform/CharClass.h"
#include "system/TextEncoding.h"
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

bool SameTree(const Xml_E& a, const Xml_E& b)
{
    if (a.Name() != b.Name() || a.Text() != b.Text() || a.Attributes().size() != b.Attributes().size() ||
        a.Children().size() != b.Children().size())
        return false;
    for (size_t i = 0; i < a.Attributes().size(); ++i) {
        if (a.Attributes()[i].Name() != b.Attributes()[i].Name() ||
            a.Attributes()[i].Value() != b.Attributes()[i].Value())
            return false;
    }
    for (size_t i = 0; i < a.Children().size(); ++i) {
        if (!SameTree(a.Children()[i], b.Children()[i]))
            return false;
    }
    return true;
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
    FuzzCheck(!Writable(first) || SameTree(first, second));
    return 0;
}
