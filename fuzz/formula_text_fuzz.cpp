// The formula text operations on arbitrary texts: the input is split at
// its first line feed into two formulas (the second may be absent), and
// every operation runs on them both ways. None throws; the results obey
// the operations' simple laws.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "pattern/FormulaText.h"
#include "pattern/MaPat.h"
#include "platform/Utf8.h"

namespace {

void CheckPair(const CString& a, const CString& b)
{
    const CString sum = AddExp(a, b);
    FuzzCheck(a.IsEmpty() || a == L"0" ? sum == b : sum.Left(a.GetLength()) == a);
    const CString diff = SubtractExp(a, b);
    FuzzCheck(diff.Left(a.GetLength() + 1) == a + L"-");
    const CString bracket = BracketExp(b);
    FuzzCheck(bracket.Find(L' ') < 0);
    SubtractFormula(a, b);
    // a minus itself is "0" (an empty or zero a gives itself).
    const CString self = SubtractFormula(a, a);
    FuzzCheck(a.IsEmpty() || a == L"0" ? self == a : self == L"0");
    IsProportionalText(a);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        FuzzHome();
        return true;
    }();
    (void)ready;
    const std::wstring text = Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
    const size_t cut = text.find(L'\n');
    const CString a(text.substr(0, cut));
    const CString b(cut == std::wstring::npos ? std::wstring() : text.substr(cut + 1));
    CheckPair(a, b);
    CheckPair(b, a);
    CheckPair(a, a);

    // Free names after the texts as prefixes, among variables named by them.
    MaPat p;
    CString line;
    line.Format(L"1 %s 1 1 '1' \"\"", a.GetString());
    p.AppendVarS(std::make_unique<MaVarS>(line));
    const CString next = p.NextVarName(b);
    FuzzCheck(next.Left(b.IsEmpty() ? 5 : b.GetLength()) == (b.IsEmpty() ? CString(L"EMPTY") : b));
    p.NextVarName(a);
    return 0;
}
