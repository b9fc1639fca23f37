// Glyph outlines from the installed IPA Gothic font, through a memory
// device context (no GUI application).
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <string>
#include <vector>

#include "geometry/GlyphOutline.h"
#include "platform/FontEngine.h"

namespace {

// A positive height asks for the height of the cell, a negative one for the em:
// HeightAndWidthRules expects tmHeight near 30 for 30, and tmHeight less the internal leading near
// 30 for -30. A width of 0 leaves the average width to the font.
LOGFONTW Font(const wchar_t* face, LONG height, LONG width = 0)
{
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// A memory context with the font selected.
class FontDC {
public:
    explicit FontDC(const LOGFONTW& lf)
    {
        m_dc.CreateCompatibleDC(nullptr);
        m_font.CreateFontIndirect(&lf);
        m_dc.SelectObject(&m_font);
    }
    CDC* operator->() { return &m_dc; }
    CDC* get() { return &m_dc; }

private:
    // Members are destroyed in reverse order, so declaring the font first keeps it alive until the
    // context that has it selected is gone.
    CFont m_font;
    CDC m_dc;
};

// Asks twice: without a buffer GetGlyphOutline returns the size in bytes, with one it fills it.
// Several tests drop the bytes and keep only the metrics in gm. A failure gives an empty vector,
// and so does a glyph that has metrics but no outline.
std::vector<BYTE> NativeOutline(CDC* dc, UINT ch, GLYPHMETRICS& gm)
{
    MAT2 identity{};
    identity.eM11 = identity.eM22 = FixedFromRaw(0x10000);
    const DWORD size = dc->GetGlyphOutline(ch, GGO_NATIVE, &gm, 0, nullptr, &identity);
    // GDI_ERROR is the largest DWORD, so it has to be caught before it is taken for a buffer size
    // of about 4 GB.
    if (size == GDI_ERROR)
        return {};
    std::vector<BYTE> buffer(size);
    EXPECT_EQ(dc->GetGlyphOutline(ch, GGO_NATIVE, &gm, size, buffer.data(), &identity), size);
    return buffer;
}

} // namespace

TEST(GlyphFontTest, JapaneseFacesMapToIpaGothic)
{
    // IPAGothic is also installed as the system's Japanese gothic font.
    const auto isFile = [](const std::wstring& path, std::initializer_list<std::wstring> names) {
        // Only the end of the path counts. The length is tested first because the unsigned
        // subtraction would wrap for a path shorter than the name.
        for (const std::wstring& n : names)
            if (path.size() >= n.size() && path.compare(path.size() - n.size(), n.size(), n) == 0)
                return true;
        return false;
    };
    for (const wchar_t* face : {L"ＭＳ ゴシック", L"@ＭＳ 明朝", L"IPAGothic", L"System", L"MS Gothic"})
        EXPECT_TRUE(isFile(FontFileName(Font(face, 20)), {L"/ipag.ttf", L"/fonts-japanese-gothic.ttf"})) << face;
    for (const wchar_t* face : {L"ＭＳ Ｐゴシック", L"@ＭＳ Ｐ明朝"})
        EXPECT_TRUE(isFile(FontFileName(Font(face, 20)), {L"/ipagp.ttf"})) << face;
    EXPECT_FALSE(FontFileName(Font(L"No Such Face 1234", 20)).empty()) << "an unknown face falls back";
}

TEST(GlyphFontTest, OutlinesAreClosedContoursInsideTheBlackBox)
{
    FontDC dc(Font(L"IPAGothic", -100));
    for (const UINT ch : {UINT(L'A'), UINT(L'漢')}) {
        GLYPHMETRICS gm;
        CUIntArray counts;
        P2A points;
        const int n = GlyphOutline(dc.get(), ch, gm, counts, points);
        EXPECT_GE(n, 2) << ch;
        ASSERT_EQ(counts.GetSize(), n);
        int at = 0;
        for (int c = 0; c < n; ++c) {
            const int count = int(counts[c]);
            // The smallest closed contour is a triangle: three corners and the first one again.
            ASSERT_GE(count, 4);
            const P2 first = points.GetAt(at), last = points.GetAt(at + count - 1);
            EXPECT_TRUE(first.IsEqual(last)) << "contour " << c << " of " << ch;
            at += count;
        }
        EXPECT_EQ(at, points.GetSize());
        const Box2 box = points.GetExtent();
        // The glyph origin is the upper left corner of the black box with y pointing up, so the
        // box runs from top down to top - gmBlackBoxY. An origin y of 88 and a black box 90 high
        // allow y from -2 to 88.
        const double left = gm.gmptGlyphOrigin.x, top = gm.gmptGlyphOrigin.y;
        EXPECT_GE(box.minX, left);
        EXPECT_LE(box.maxX, left + gm.gmBlackBoxX);
        EXPECT_LE(box.maxY, top);
        EXPECT_GE(box.minY, top - double(gm.gmBlackBoxY));
        // The box is tight: within a pixel of the points.
        EXPECT_LT(box.minX - left, 1.0);
        EXPECT_LT(top - box.maxY, 1.0);
        EXPECT_GT(gm.gmCellIncX, 0);
    }
}

TEST(GlyphFontTest, HeightAndWidthRules)
{
    // A zero in cell, em or average means that the row does not check that value.
    struct Case {
        LONG height, width;
        LONG cell, em, average;
    } cases[] = {
        {30, 0, 30, 0, 0},
        {-30, 0, 0, 30, 0},
        {-30, 10, 0, 30, 10},
        {200, 0, 200, 0, 0},
    };
    for (const Case& c : cases) {
        FontDC dc(Font(L"ＭＳ ゴシック", c.height, c.width));
        TEXTMETRICW tm;
        ASSERT_TRUE(dc->GetTextMetrics(&tm));
        if (c.cell) {
            EXPECT_NEAR(tm.tmHeight, c.cell, 1) << c.height;
        }
        if (c.em) {
            EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, c.em, 1) << c.height;
        }
        if (c.average) {
            EXPECT_NEAR(tm.tmAveCharWidth, c.average, 1) << c.width;
        }
    }
    // lfWidth narrows the glyphs, not the cell.
    GLYPHMETRICS wide, narrow;
    FontDC a(Font(L"ＭＳ ゴシック", -40)), b(Font(L"ＭＳ ゴシック", -40, 10));
    NativeOutline(a.get(), L'漢', wide);
    NativeOutline(b.get(), L'漢', narrow);
    // Cross-multiplied to stay in whole numbers: the narrow box must be under two thirds of the
    // wide one, so under 24 for a wide box of 36.
    EXPECT_LT(narrow.gmBlackBoxX * 3, wide.gmBlackBoxX * 2);
    EXPECT_NEAR(double(narrow.gmBlackBoxY), double(wide.gmBlackBoxY), 1);
}

TEST(GlyphFontTest, MissingCharactersComeFromAFallbackFont)
{
    // DejaVu Sans has no kanji: the character comes from a font that has it,
    // at the same em, instead of a box.
    GLYPHMETRICS gmLatin, gmIpa;
    FontDC latin(Font(L"DejaVu Sans", -40)), ipa(Font(L"IPAGothic", -40));
    const std::vector<BYTE> fromLatin = NativeOutline(latin.get(), L'漢', gmLatin);
    const std::vector<BYTE> fromIpa = NativeOutline(ipa.get(), L'漢', gmIpa);
    ASSERT_FALSE(fromIpa.empty());
    // Equal bytes show the same em as well as the same font, since a scaled glyph would have other
    // coordinates.
    EXPECT_EQ(fromLatin, fromIpa);
    EXPECT_EQ(gmLatin.gmCellIncX, gmIpa.gmCellIncX);
}

TEST(GlyphFontTest, AtFacesTurnFullWidthCharactersOnly)
{
    FontDC flat(Font(L"ＭＳ ゴシック", -60)), turned(Font(L"@ＭＳ ゴシック", -60));
    TEXTMETRICW tm;
    ASSERT_TRUE(turned->GetTextMetrics(&tm));
    GLYPHMETRICS a, b;
    NativeOutline(flat.get(), L'漢', a);
    NativeOutline(turned.get(), L'漢', b);
    EXPECT_EQ(b.gmCellIncX, tm.tmHeight) << "a turned character advances by the cell";
    // A quarter turn exchanges the sides of the black box; the tolerance of one covers rounding to
    // whole pixels.
    EXPECT_NEAR(double(b.gmBlackBoxX), double(a.gmBlackBoxY), 1);
    EXPECT_NEAR(double(b.gmBlackBoxY), double(a.gmBlackBoxX), 1);

    const std::vector<BYTE> latinFlat = NativeOutline(flat.get(), L'A', a);
    const std::vector<BYTE> latinTurned = NativeOutline(turned.get(), L'A', b);
    EXPECT_EQ(latinFlat, latinTurned);
}

TEST(GlyphFontTest, ContextsWithoutAHandleOrGlyphsBehave)
{
    // No handle: no outline, no metrics, no extent; the character takes no room.
    CDC none;
    GLYPHMETRICS gm;
    // Any value but zero will do, so that the check below proves the call wrote the field.
    gm.gmCellIncX = 99;
    CUIntArray counts;
    P2A points;
    EXPECT_EQ(GlyphOutline(&none, L'A', gm, counts, points), 0);
    EXPECT_EQ(gm.gmCellIncX, 0);
    EXPECT_EQ(none.GetTextExtent(L"AB", 2), CSize(0, 0));
    EXPECT_EQ(none.GetDeviceCaps(LOGPIXELSX), 0);

    // A blank has metrics and no outline.
    FontDC dc(Font(L"IPAGothic", -40));
    EXPECT_EQ(GlyphOutline(dc.get(), L' ', gm, counts, points), 0);
    EXPECT_GT(gm.gmCellIncX, 0);
    EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSX), 96);
    EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSY), 96);
    EXPECT_EQ(dc->GetDeviceCaps(TECHNOLOGY), DT_RASDISPLAY);

    // The extent is the sum of the advances the outlines use.
    GLYPHMETRICS k, j;
    NativeOutline(dc.get(), L'漢', k);
    NativeOutline(dc.get(), L'字', j);
    TEXTMETRICW tm;
    dc->GetTextMetrics(&tm);
    EXPECT_EQ(dc->GetTextExtent(L"漢字", 2), CSize(k.gmCellIncX + j.gmCellIncX, tm.tmHeight));

    // A buffer too small is refused; a missing matrix too.
    std::vector<BYTE> small(8);
    MAT2 identity{};
    identity.eM11 = identity.eM22 = FixedFromRaw(0x10000);
    // Eight bytes cannot hold even the 16-byte header of one contour.
    EXPECT_EQ(dc->GetGlyphOutline(L'A', GGO_NATIVE, &gm, DWORD(small.size()), small.data(), &identity), GDI_ERROR);
    EXPECT_EQ(dc->GetGlyphOutline(L'A', GGO_NATIVE, &gm, 0, nullptr, nullptr), GDI_ERROR);
}

TEST(GlyphFontTest, ExtremeHeightsStayInRange)
{
    // INT32_MIN + 1 is the lowest height whose sign can be turned, giving INT32_MAX. The outline
    // may come out empty: the checks ask only for a count that is not negative and for metrics.
    for (const LONG height : {1, -1, 100000, -100000, INT32_MIN + 1}) {
        FontDC dc(Font(L"IPAGothic", height));
        GLYPHMETRICS gm;
        CUIntArray counts;
        P2A points;
        EXPECT_GE(GlyphOutline(dc.get(), L'漢', gm, counts, points), 0) << height;
        TEXTMETRICW tm;
        EXPECT_TRUE(dc->GetTextMetrics(&tm));
    }
}

TEST(GlyphFontTest, GlyphsAskedAgainAreTheSameInAnyOrder)
{
    struct Asked {
        LOGFONTW lf;
        UINT ch;
        MAT2 mat;
    };
    MAT2 identity{}, slanted{};
    identity.eM11 = identity.eM22 = FixedFromRaw(0x10000);
    slanted.eM11 = slanted.eM22 = FixedFromRaw(0x10000);
    // 0x4000 is 0.25 in 16.16 fixed point, a shear added to an otherwise equal matrix.
    slanted.eM21 = FixedFromRaw(0x4000);
    // Three fonts, four characters and two matrices make 24 requests. The second font differs from
    // the first in height only, the third in width only.
    std::vector<Asked> asked;
    for (const LOGFONTW& lf : {Font(L"IPAGothic", 20), Font(L"IPAGothic", 33), Font(L"IPAGothic", 20, 7)})
        for (UINT ch : {UINT(L'A'), UINT(L'g'), UINT(L'山'), UINT(L'ー')})
            for (const MAT2& mat : {identity, slanted})
                asked.push_back({lf, ch, mat});
    const auto outline = [](const Asked& a, GLYPHMETRICS& gm) {
        const DWORD size = FontGlyphOutline(a.lf, a.ch, GGO_NATIVE, &gm, 0, nullptr, &a.mat);
        std::vector<BYTE> bytes(size == GDI_ERROR ? 0 : size);
        if (size != GDI_ERROR) {
            EXPECT_EQ(FontGlyphOutline(a.lf, a.ch, GGO_NATIVE, &gm, size, bytes.data(), &a.mat), size);
        }
        return bytes;
    };
    std::vector<std::vector<BYTE>> first;
    std::vector<GLYPHMETRICS> firstMetrics(asked.size());
    for (size_t i = 0; i < asked.size(); ++i)
        first.push_back(outline(asked[i], firstMetrics[i]));
    // Each font, character and matrix has an outline of its own.
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_FALSE(first[i].empty()) << i;
        // Compares each outline with the earlier ones, 276 pairs for 24, so a lookup that ignored
        // part of the request would show up as two equal outlines.
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(first[i], first[j]) << i << " " << j;
    }
    const auto expectAsFirst = [&](size_t i) {
        GLYPHMETRICS gm;
        EXPECT_EQ(outline(asked[i], gm), first[i]) << i;
        EXPECT_EQ(std::memcmp(&gm, &firstMetrics[i], sizeof gm), 0) << i;
    };
    // The condition compares i and then lowers it, so the body sees 23 down to 0 and the unsigned
    // index is not used past the start.
    for (size_t i = asked.size(); i-- > 0;)
        expectAsFirst(i);
    // More different glyphs than are kept, then the same again.
    GLYPHMETRICS gm;
    // None of the requests above has height 12, so these 5000 calls ask for other glyphs. Their
    // results are dropped; what counts is the pass below, where the first requests must give the
    // same bytes and metrics again.
    for (UINT ch = 0x4E00; ch < 0x4E00 + 5000; ++ch)
        FontGlyphOutline(Font(L"IPAGothic", 12), ch, GGO_METRICS, &gm, 0, nullptr, &identity);
    for (size_t i = 0; i < asked.size(); ++i)
        expectAsFirst(i);
}
