/*
 * Turns numbers and formulas into display text. Each number formatter asks one shared settings
 * object for its count of decimals and passes value and count to Fixed. The formula text swaps
 * operator characters for words from the same object and may then widen the whole result.
 */
#include "pattern/PatValueText.h"

#include "system/EnvKAVO.h"
#include "system/SettingsLocations.h"
#include "system/TextConv.h"

namespace {

// Built once per run; every reader asks the store again.
EnvKAVO& Settings()
{
    static EnvKAVO env(KAVO_ProfileName());
    return env;
}

CString Fixed(double value, int decimals)
{
    CString s;
    s.Format(L"%.*f", decimals, value);
    return s;
}

} // namespace

CString FormatAngleValue(double value) { return Fixed(value, Settings().DecAngle()); }
CString FormatCutCountValue(double value) { return Fixed(value, Settings().DecCutCount()); }
CString FormatSiteValue(double value) { return Fixed(value, Settings().DecSite()); }
CString FormatSizeValue(double value) { return Fixed(value, Settings().DecSize()); }
CString FormatVolumeValue(double value) { return Fixed(value, Settings().DecVolume()); }

CString FormulaDisplayText(const CString& formula)
{
    EnvKAVO& env = Settings();
    // In the order of the characters in kOperators, because the position found there picks the
    // word; a change to one list needs the same change to the other.
    const CString words[] = {env.ExpPlusText(),  env.ExpMinusText(), env.ExpTimesText(), env.ExpDivideText(),
                             env.ExpOpenText(), env.ExpCloseText(), env.ExpPointText()};
    static const wchar_t kOperators[] = L"+-*/().";
    std::wstring out;
    out.reserve(formula.Std().size());
    for (wchar_t c : formula.Std()) {
        // wcschr also finds the terminating NUL, here at index 7 and so past the last word. A NUL
        // inside the formula is therefore kept out of the search and copied as it is.
        const wchar_t* at = c ? wcschr(kOperators, c) : nullptr;
        if (at)
            out += words[at - kOperators].Std();
        else
            out += c;
    }
    CString result(out);
    return env.ExpOtherFullWidth() ? ToFullWidth(result) : result;
}
