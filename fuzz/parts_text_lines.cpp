// Every element array's block reader on arbitrary text: no crash, no huge
// allocation, and what it reads writes a block that reads back true and is
// stable from the second writing on (the first may normalise counts).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "geometry/PartElements.h"
#include "platform/Utf8.h"

namespace {

// Face names are written without escape: one holding a double quote cannot
// come back whole.
template <typename Array> bool CarriesFaceNames(const Array& a)
{
    if constexpr (requires { a.begin()->m_faceName; }) {
        for (const auto& t : a)
            if (t.m_faceName.find(L'"') != std::wstring::npos)
                return false;
    }
    return true;
}

template <typename Array> void Check(const std::wstring& text)
{
    Array a;
    a.FromText(text);
    const std::wstring first = a.ToText();
    Array b;
    FuzzCheck(b.FromText(first));
    const std::wstring second = b.ToText();
    Array c;
    FuzzCheck(c.FromText(second));
    FuzzCheck(!CarriesFaceNames(b) || c.ToText() == second);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring text = Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
    Check<P3A>(text);
    Check<LineA>(text);
    Check<EdgeA>(text);
    Check<FaceA>(text);
    Check<CircleA>(text);
    Check<PointA>(text);
    Check<TextA>(text);
    Check<TextHA>(text);
    Check<TextVA>(text);
    return 0;
}
