// The native outline records of the installed IPA Gothic font, judged by
// FreeType's own decomposition of the same glyphs.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cwchar>
#include <string>
#include <vector>

#include "platform/FontEngine.h"
#include "platform/TTOutline.h"

namespace {

constexpr const char* kIpaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
constexpr int kEm = 72;

// One segment of a contour in 26.6 units: a line ('L') or a quadratic
// ('Q') with its control.
struct Segment {
    char kind;
    FT_Vector control;
    FT_Vector to;
    bool operator==(const Segment& o) const
    {
        return kind == o.kind && to.x == o.to.x && to.y == o.to.y &&
               (kind == 'L' || (control.x == o.control.x && control.y == o.control.y));
    }
};
struct Contour {
    FT_Vector start;
    std::vector<Segment> segments;
};

// A closing line back to the start is implied in both readings.
void DropClosingLine(std::vector<Contour>& contours)
{
    for (Contour& c : contours) {
        if (!c.segments.empty() && c.segments.back().kind == 'L' && c.segments.back().to.x == c.start.x &&
            c.segments.back().to.y == c.start.y)
            c.segments.pop_back();
    }
}

FT_Vector From16Dot16(const POINTFX& p) { return {FixedRaw(p.x) / 1024, FixedRaw(p.y) / 1024}; }

// The records read back the way FreeType reads a quadratic run: implied
// on-curve points at the midpoints of successive controls.
std::vector<Contour> FromRecords(const TTOutline& o)
{
    std::vector<Contour> out;
    for (const TTContour& tc : o.contours) {
        Contour c{From16Dot16(tc.start), {}};
        for (uint32_t k = 0; k < tc.curveCount; ++k) {
            const TTCurve& curve = o.curves[tc.firstCurve + k];
            const POINTFX* pts = o.points.data() + curve.first;
            EXPECT_NE(curve.type, TT_PRIM_CSPLINE) << "a TrueType font has no cubic segments";
            for (uint32_t i = 0; curve.type == TT_PRIM_LINE && i < curve.count; ++i)
                c.segments.push_back({'L', {}, From16Dot16(pts[i])});
            for (uint32_t i = 0; curve.type == TT_PRIM_QSPLINE && i + 1 < curve.count; ++i) {
                const FT_Vector a = From16Dot16(pts[i]), b = From16Dot16(pts[i + 1]);
                const FT_Vector to = i + 2 == curve.count ? b : FT_Vector{(a.x + b.x) / 2, (a.y + b.y) / 2};
                c.segments.push_back({'Q', a, to});
            }
        }
        out.push_back(c);
    }
    DropClosingLine(out);
    return out;
}

std::vector<Contour> FromFreeType(const FT_Outline& outline)
{
    std::vector<Contour> out;
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* u) {
        static_cast<std::vector<Contour>*>(u)->push_back({*to, {}});
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* u) {
        static_cast<std::vector<Contour>*>(u)->back().segments.push_back({'L', {}, *to});
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* u) {
        static_cast<std::vector<Contour>*>(u)->back().segments.push_back({'Q', *c, *to});
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector*, void*) { return 1; };
    EXPECT_EQ(FT_Outline_Decompose(const_cast<FT_Outline*>(&outline), &funcs, &out), 0);
    DropClosingLine(out);
    return out;
}

// Runs of off-curve points in point order: a run round the end of a
// contour is cut where its implied start lies, as the records cut it.
size_t ConicRuns(const FT_Outline& o)
{
    size_t runs = 0;
    for (int i = 0, c = 0; i < o.n_points; ++i) {
        const bool first = c == 0 ? i == 0 : i - 1 == o.contours[c - 1];
        runs += FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_CONIC &&
                (first || FT_CURVE_TAG(o.tags[i - 1]) != FT_CURVE_TAG_CONIC);
        if (i == o.contours[c])
            ++c;
    }
    return runs;
}

} // namespace

TEST(NativeRecordTest, RecordsAreFreeTypesOutlineInGdisForm)
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    ASSERT_EQ(FT_New_Face(lib, kIpaGothic, 0, &face), 0);
    FT_Set_Char_Size(face, 0, kEm * 64, 72, 72);

    LOGFONTW lf;
    lf.lfHeight = -kEm;
    lf.lfWeight = FW_NORMAL;
    std::wcscpy(lf.lfFaceName, L"IPAGothic");
    for (const wchar_t ch : std::wstring(L"AOgあ漢鬱＠8")) {
        ASSERT_EQ(FT_Load_Char(face, FT_ULong(ch), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
        const FT_Outline& ft = face->glyph->outline;
        TTOutline records;
        GLYPHMETRICS gm;
        ASSERT_TRUE(FontGlyph(lf, UINT(ch), records, gm));

        const std::vector<Contour> want = FromFreeType(ft), got = FromRecords(records);
        ASSERT_EQ(got.size(), want.size()) << int(ch);
        for (size_t c = 0; c < want.size(); ++c) {
            EXPECT_EQ(got[c].start.x, want[c].start.x) << int(ch) << " contour " << c;
            EXPECT_EQ(got[c].start.y, want[c].start.y) << int(ch) << " contour " << c;
            EXPECT_TRUE(got[c].segments == want[c].segments) << int(ch) << " contour " << c;
        }
        // One quadratic record per run of controls: the on-curve midpoints
        // between them stay implied, as GDI gives them.
        size_t quadratic = 0;
        for (const TTCurve& curve : records.curves)
            quadratic += curve.type == TT_PRIM_QSPLINE;
        EXPECT_EQ(quadratic, ConicRuns(ft)) << int(ch);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}
