#include "conversion/PartsA_CTVK.h"

#include <cmath>
#include <cwchar>

#include "system/NumberText.h"

PartsA_CTVK& PartsA_CTVK::operator=(const PartsA& other)
{
    if (&other != this)
        PartsA::operator=(other);
    return *this;
}

// The thousandths are counted from the 15-digit text, so that 12.345 read
// as 12344.9999... still gives 12345; a text in exponent form (1e15 and
// above) is read numerically, not as its leading digit.
double PartsA_CTVK::TrimFactor(double d)
{
    if (!(std::fabs(d) >= 1e-7))
        return 1.0;
    const double scaled = (d + 1e-15) * 1000.0;
    const CString text = DoubleToCStr(scaled, 15);
    double n;
    if (text.Find(L'e') >= 0 || text.Find(L'E') >= 0)
        n = std::trunc(scaled);
    else
        n = double(std::wcstoll(text, nullptr, 10));
    return n == 0.0 ? 1.0 : n * 0.001 / d;
}

int PartsA_CTVK::TrimExtents()
{
    const Box3 box = GetExtent();
    const P3 d = box.max - box.min;
    Scale3({TrimFactor(d.x), TrimFactor(d.y), TrimFactor(d.z)});
    return 1;
}
