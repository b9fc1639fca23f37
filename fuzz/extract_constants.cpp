// A formula typed by a user through the constants of the common dimensions,
// the generated names and the rename's token replacement. The name and
// value lists stay of equal length, names stay within the calculator's 16
// characters and are unique per value, generated names hold no white
// space, and a rename leaves no entry under its old name.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string>

#include "blocklayout/BlockLay.h"
#include "blocklayout/CommonDims.h"
#include "calc/VarCnv.h"
#include "fuzz/common/FuzzEnv.h"
#include "platform/CharClass.h"
#include "platform/Utf8.h"

namespace {

bool NameCharactersOnly(const CString& name)
{
    for (wchar_t c : name.Std())
        if (!((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_'))
            return false;
    return true;
}

double Number(const CString& text)
{
    return std::wcstod(text, nullptr);
}

void CheckConstants(const CString& formula)
{
    ParamBL taken;
    auto held = std::make_unique<Param1>();
    held->SetName(L"LC_100");
    held->SetValue(99);
    taken.Add(std::move(held));
    CStringArray names;
    CStringArray values;
    ExtractConstants(formula, names, values, &taken);
    FuzzCheck(names.GetSize() == values.GetSize());
    for (int i = 0; i < names.GetSize(); ++i) {
        const CString& name = names[i];
        FuzzCheck(name.GetLength() <= 16 && name.Left(3) == L"LC_" && NameCharactersOnly(name));
        FuzzCheck(name != L"LC_100" || std::fabs(Number(values[i]) - 99) < kCommonDimNear);
        const double v = Number(values[i]);
        FuzzCheck(std::isfinite(v) && v > 0);
        for (int j = 0; j < i; ++j) {
            // Equal names only for values within the tolerance (the texts
            // are rounded to 15 digits).
            const double w = Number(values[j]);
            const double slack = kCommonDimNear + 1e-14 * std::fmax(std::fabs(v), std::fabs(w));
            if (names[j] == name)
                FuzzCheck(std::fabs(v - w) <= slack);
        }
    }
}

void CheckNames(const CString& text)
{
    const int half = text.GetLength() / 2;
    const CString key = L"L" + text.Left(half);
    const CString name = MakeCommonName(key, text.Mid(half));
    for (wchar_t c : name.Std())
        FuzzCheck(!IsSpaceW(c));
    const CString renamed = RenamedCommonName(text, L"L", L"L7_");
    if (text.Left(1) != L"L")
        FuzzCheck(renamed == text);
}

// A layout whose set and part use the formula, renamed by prefix.
void CheckRename(const CString& formula)
{
    BlockLay layout;
    ParamBL& set = layout.GetParamBL();
    for (const auto& [name, f] : {std::pair<const wchar_t*, CString>{L"LA", formula}, {L"LB", L"LA+1"}}) {
        auto entry = std::make_unique<Param1>();
        entry->SetName(name);
        entry->SetFormula(f);
        set.Add(std::move(entry));
    }
    auto part = std::make_unique<DaverErf>();
    part->SetByColumnCode(L"1", 12);
    part->SetByColumnCode(L"A", 13);
    part->SetByColumnCode(formula, 14);
    layout.AddPart(std::move(part));
    layout.RenameCommonDims(L"L", L"L1_");
    FuzzCheck(set.GetCount() == 2 && set.Find(L"LA") < 0 && set.Find(L"LB") < 0);
    FuzzCheck(set.Find(L"L1_A") == 0 && set.Find(L"L1_B") == 1);
    FuzzCheck(set.GetAt(1)->GetFormula() == L"L1_A+1");
}

} // namespace

// The input is the formula in UTF-8.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        FuzzHome();
        return true;
    }();
    (void)ready;
    if (size > 4096)
        return 0;
    const CString text(Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size)).c_str());
    CheckConstants(text);
    CheckNames(text);
    CheckRename(text);
    return 0;
}
