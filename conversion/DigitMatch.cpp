#include "conversion/DigitMatch.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The "%.3e" text of a finite value (to_chars gives printf's digits).
size_t Text3(double v, char (&text)[32])
{
    return size_t(std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, 3).ptr - text);
}

// Whether two finite values print alike with "%.3e". Alike, both lie within
// half a unit of the fourth digit of one text, so they differ by at most
// 1/999.5 of the larger magnitude: further apart, they never do.
bool SameText3(double a, double b)
{
    if (a == b)
        return true;
    if (std::fabs(a - b) > 2e-3 * std::max(std::fabs(a), std::fabs(b)))
        return false;
    char ta[32], tb[32];
    const size_t na = Text3(a, ta);
    return na == Text3(b, tb) && std::memcmp(ta, tb, na) == 0;
}

bool Finite(const P3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

} // namespace

bool EqualDigits3(const P3& a, const P3& b)
{
    // NaN and infinities keep the formatted test.
    if (!Finite(a) || !Finite(b))
        return a.EqualDigits(b, 3);
    if (a == b || a.IsNear(b))
        return true;
    if (std::fabs(a.x - b.x) >= 1 || std::fabs(a.y - b.y) >= 1 || std::fabs(a.z - b.z) >= 1)
        return false;
    return SameText3(a.x, b.x) && SameText3(a.y, b.y) && SameText3(a.z, b.z);
}
