// Size, area, volume and price candidate texts. Numbers go through the
// layer's one formatter, so halves round as everywhere in the program.
#include "pattern/SizeTexts.h"

#include <cmath>
#include <initializer_list>

#include "geometry/LenUnit.h"
#include "system/EnvKAVO.h"

namespace {

struct Size2 {
    double w, d;
};

Size2 Converted(const P3& size, int from, int to)
{
    const LenUnit unit(from, to);
    // The z of the size plays no part in these texts.
    return {unit.Convert(size.x), unit.Convert(size.y)};
}

// A format and the precisions it is written with, one candidate each.
struct Candidates {
    // Takes precision and number twice, in that order, as each "%.*f" reads two arguments.
    const wchar_t* format;
    std::initializer_list<int> precisions;
};

// The two-number candidates of W and D, each pair with one precision.
CString PairTexts(const Size2& s, std::initializer_list<Candidates> lines)
{
    // Candidates follow one another in a single string, parted only by the spaces that end each
    // format. For 2.4 by 4 the metre line with precisions 3 to 0 gives 2.400×4.000m, 2.40×4.00m,
    // 2.4×4.0m and 2×4m.
    CString out;
    for (const Candidates& c : lines)
        for (int p : c.precisions)
            out.AppendFormat(c.format, p, s.w, p, s.d);
    return out;
}

void AddSingles(CString& out, const wchar_t* format, double value, std::initializer_list<int> precisions)
{
    for (int p : precisions)
        out.AppendFormat(format, p, value);
}

// "W%d0  D%d0   " style lines of the ceilings or floors of W and D / step.
void AddRounded(CString& out, const wchar_t* format, const Size2& s, double step, bool up)
{
    // The format's literal zeros multiply the step back in, so step 10 needs "%d0" and step 100
    // "%d00". 1234 with step 10 becomes 124 and W1240 upwards, 123 and W1230 downwards. The
    // quotient has to fit an int.
    const auto r = [&](double v) { return int(up ? std::ceil(v / step) : std::floor(v / step)); };
    out.AppendFormat(format, r(s.w), r(s.d));
}

} // namespace

CString SizeTextsM(const P3& size, int unit)
{
    return PairTexts(Converted(size, unit, kLenMetre), {{L"W%.*f    D%.*f     ", {0}},
                                                        {L"%.*f×%.*fm   ", {3, 2, 1, 0}},
                                                        {L"%.*fm×%.*fm    ", {3, 2, 1, 0}},
                                                        {L"間口%.*fm   奥行%.*fm   ", {3, 2, 1, 0}}});
}

CString SizeTextsCm(const P3& size, int unit)
{
    const Size2 s = Converted(size, unit, kLenCm);
    CString out = PairTexts(s, {{L"W%.*f  D%.*f   ", {0}},
                                {L"%.*f×%.*fcm  ", {2, 1, 0}},
                                {L"%.*fcm×%.*fcm  ", {2, 1, 0}},
                                {L"間口%.*fcm  奥行%.*fcm  ", {2, 1, 0}}});
    // Both sides are rounded the same way: 123.4 by 87 gives W130 D90 here and W120 D80 in the
    // next line. Exact multiples of 10 give the same text twice.
    AddRounded(out, L"W%d0  D%d0   ", s, 10, true);
    AddRounded(out, L"W%d0  D%d0   ", s, 10, false);
    return out;
}

CString SizeTextsMm(const P3& size, int unit)
{
    const Size2 s = Converted(size, unit, kLenMm);
    CString out = PairTexts(s, {{L"W%.*f D%.*f  ", {0}},
                                {L"%.*f×%.*fmm  ", {1, 0}},
                                {L"%.*fmm×%.*fmm  ", {1, 0}},
                                {L"間口%.*fmm  奥行%.*fmm  ", {1, 0}}});
    // The ceilings come before the floors, each in tens and then hundreds: a width of 1234 gives
    // W1240, W1300, W1230, W1200.
    AddRounded(out, L"W%d0  D%d0   ", s, 10, true);
    AddRounded(out, L"W%d00 D%d00  ", s, 100, true);
    AddRounded(out, L"W%d0  D%d0   ", s, 10, false);
    AddRounded(out, L"W%d00 D%d00  ", s, 100, false);
    return out;
}

CString SizeTextsShaku(const P3& size, int unit)
{
    return PairTexts(Converted(size, unit, kLenShaku), {{L"W%.*f    D%.*f     ", {0}},
                                                         {L"%.*f×%.*f尺  ", {3, 2, 1, 0}},
                                                         {L"%.*f尺×%.*f尺  ", {3, 2, 1, 0}},
                                                         {L"間口%.*f尺  奥行%.*f尺  ", {3, 2, 1, 0}}});
}

CString SizeTextsSun(const P3& size, int unit)
{
    // Two decimals at most, since 0.01寸 is the same length as the 0.001尺 where the shaku texts
    // end.
    return PairTexts(Converted(size, unit, kLenSun), {{L"W%.*f   D%.*f    ", {0}},
                                                       {L"%.*f×%.*f寸  ", {2, 1, 0}},
                                                       {L"%.*f寸×%.*f寸  ", {2, 1, 0}},
                                                       {L"間口%.*f寸  奥行%.*f寸  ", {2, 1, 0}}});
}

CString SizeTextsBu(const P3& size, int unit)
{
    // One decimal at most: 0.1分 is again that same length.
    return PairTexts(Converted(size, unit, kLenBu), {{L"W%.*f  D%.*f   ", {0}},
                                                      {L"%.*f×%.*f分  ", {1, 0}},
                                                      {L"%.*f分×%.*f分  ", {1, 0}},
                                                      {L"間口%.*f分  奥行%.*f分  ", {1, 0}}});
}

CString AreaTextsHeibei(const P3& size, int unit)
{
    const Size2 s = Converted(size, unit, kLenMetre);
    const double area = s.w * s.d;
    CString out;
    AddSingles(out, L"%.*f平米  ", area, {5, 4, 3, 2, 1, 0});
    AddSingles(out, L"A%.*f     ", area, {0});
    // Tenths and then hundredths, rounded up and written without a point; the zero padding keeps
    // the place of the whole metres. An area of 0.25 gives A03 and A025, one of 12.5 gives A125
    // and A1250, as the width is only a minimum.
    out.AppendFormat(L"A%02d     ", int(std::ceil(area * 10)));
    out.AppendFormat(L"A%03d     ", int(std::ceil(area * 100)));
    return out;
}

CString AreaTextsM2(const P3& size, int unit)
{
    const Size2 s = Converted(size, unit, kLenMetre);
    CString out;
    AddSingles(out, L"%.*f㎡    ", s.w * s.d, {5, 4, 3, 2, 1, 0});
    return out;
}

CString AreaTextsTsubo(const P3& size, int unit)
{
    const Size2 s = Converted(size, unit, kLenShaku);
    CString out;
    // One 坪 is 6尺 by 6尺, or 36 square 尺, so 12尺 by 9尺 gives 108 / 36 = 3坪.
    AddSingles(out, L"%.*f坪    ", s.w * s.d / 36, {5, 4, 3, 2, 1, 0});
    return out;
}

CString VolumeTexts(double value)
{
    // Read at the first call and kept for the run; a later change of the setting has no effect
    // until the next start.
    static const int useMMM = EnvKAVO_GetInt(L"Draw", L"UseMMM", 0);
    CString out;
    AddSingles(out, L"%.*f立米  ", value, {7, 6, 5, 4, 3, 2, 1, 0});
    if (useMMM != 0)
        AddSingles(out, L"%.*f㎥  ", value, {7, 6, 5, 4, 3, 2, 1, 0});
    return out;
}

CString CutVolumeTexts(double value)
{
    CString out;
    // Both units get the same number; nothing is converted between them.
    AddSingles(out, L"%.*f切    ", value, {5, 4, 3, 2, 1, 0});
    AddSingles(out, L"%.*f才    ", value, {5, 4, 3, 2, 1, 0});
    return out;
}

CString PriceTexts(int price)
{
    CString out;
    // Zero and negative prices give an empty text.
    if (price <= 0)
        return out;
    // As a double the price keeps its fraction in the divisions, and the format rounds to the
    // nearest: 2360000 / 100000 is 23.6 and gives 240万.
    const double x = price;
    // The literal zeros stand for the digits divided away: 2340000 gives 200万, 230万, 234万, 2340千
    // and 2340000. Without the test 340000 would start with 000万.
    if (x >= 1000000)
        out.AppendFormat(L"%.0f00万  ", x / 1000000);
    if (x >= 100000)
        out.AppendFormat(L"%.0f0万   ", x / 100000);
    out.AppendFormat(L"%.0f万    ", x / 10000);
    out.AppendFormat(L"%.0f千    ", x / 1000);
    out.AppendFormat(L"%.0f      ", x);
    return out;
}
