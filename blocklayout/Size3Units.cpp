// Unit choice and length texts of the 3D dimensions.
#include "blocklayout/EnvSize3.h"
#include "blocklayout/Size3D.h"
#include "calc/ExpText.h"
#include "geometry/LenUnit.h"
#include "system/NumberText.h"

namespace {

// As the unit choice reads it: any code below 6.
bool ValidUnit(int unit)
{
    return unit < 6;
}

// value from unit s into target, "%.*f", trailing zeros trimmed unless
// kept, the target's name appended when asked.
CString FormatLength(int s, int target, double value, int decimals, bool keepZeros, bool addName)
{
    LenUnit unit(s, target);
    unit.m_flag = TheEnvSize3().Shaku3();
    CString text;
    text.Format(L"%.*f", decimals, unit.Convert(value));
    if (!keepZeros)
        text = TrimZeroDecimals(text, decimals, 0);
    if (addName)
        text += UnitNameCS(target);
    return text;
}

} // namespace

int SelectSize3Unit(int a, int b, int c)
{
    const int choice = TheEnvSize3().UnitChoice();
    if (choice >= 0 && choice <= 5)
        return choice;
    switch (choice) {
    case -300:
        return ValidUnit(b) ? b : ValidUnit(c) ? c : a;
    case -200:
        return ValidUnit(a) ? a : ValidUnit(b) ? b : ValidUnit(c) ? c : a;
    case -100:
        return ValidUnit(c) ? c : a;
    default:
        return a;
    }
}

int SelectSiteUnit(int a, int b)
{
    return TheEnvSize3().SiteInSiteUnit() ? b : SelectSize3Unit(a, a, b);
}

CString FormatSize3Length(int s, double value, int b, int c)
{
    EnvSize3& env = TheEnvSize3();
    return FormatLength(s, SelectSize3Unit(s, b, c), value, env.Decimals(), env.KeepZeros() != 0,
                        env.AddUnitName() != 0);
}

CString FormatSiteLength(int s, double value, int b, int c)
{
    EnvSize3& env = TheEnvSize3();
    const int target = ValidUnit(c) ? c : SelectSiteUnit(s, b);
    return FormatLength(s, target, value, SHORT(env.DecSite()), env.SiteKeepZeros() != 0,
                        env.SiteAddUnitName() != 0);
}
