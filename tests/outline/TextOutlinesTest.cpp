// Glyph outlines of a text in the installed IPA Gothic: layout of lines,
// tabs and blanks, centring, characters above U+FFFF, and the glyph cache
// against a rebuild from scratch.
#include <gtest/gtest.h>

#include <cmath>

#include "outline/TextOutlines.h"
#include "tests/outline/GlyphFixtures.h"

namespace {

struct Box {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
};

Box BoxOf(const PLF_List& list)
{
    Box b;
    for (const PLF_Rec& r : list)
        for (const auto& p : r.points) {
            b.minX = std::min(b.minX, p.x);
            b.maxX = std::max(b.maxX, p.x);
            b.minY = std::min(b.minY, p.y);
            b.maxY = std::max(b.maxY, p.y);
        }
    return b;
}

class TextOutlinesTest : public testing::Test {
protected:
    MemoryPicture m_pic{8, 8};
    PLF_Sets Outlines(const std::wstring& text, GlyphListCache* cache = nullptr, int vertical = 0)
    {
        return TextToOutlines(&m_pic.dc, text, vertical, L"IPAGothic", 0, 0, 0, 0, 0, cache);
    }
    TEXTMETRICW Metrics()
    {
        LOGFONTW lf;
        lf.lfCharSet = DEFAULT_CHARSET;
        std::wcscpy(lf.lfFaceName, L"IPAGothic");
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* old = m_pic.dc.SelectObject(&font);
        TEXTMETRICW tm{};
        m_pic.dc.GetTextMetrics(&tm);
        m_pic.dc.SelectObject(old);
        return tm;
    }
};

TEST_F(TextOutlinesTest, LinesAndBlanks)
{
    const TEXTMETRICW tm = Metrics();
    const PLF_Sets ab = Outlines(L"A\r\nA");
    ASSERT_EQ(2u, ab.size());
    const Box first = BoxOf(ab[0]), second = BoxOf(ab[1]);
    EXPECT_DOUBLE_EQ(first.minX, second.minX);
    EXPECT_DOUBLE_EQ(tm.tmHeight, first.minY - second.minY);

    const PLF_Sets lf = Outlines(L"A\nA");
    const Box a = BoxOf(lf[0]), b = BoxOf(lf[1]);
    EXPECT_GT(b.minX, a.minX); // LF alone keeps the advance
    EXPECT_DOUBLE_EQ(tm.tmHeight, a.minY - b.minY);

    const PLF_Sets tab = Outlines(L"A\tA"), plain = Outlines(L"AA");
    EXPECT_DOUBLE_EQ(tm.tmAveCharWidth, (BoxOf(tab[1]).minX - BoxOf(tab[0]).minX) -
                                            (BoxOf(plain[1]).minX - BoxOf(plain[0]).minX));

    const PLF_Sets blank = Outlines(L"A B");
    ASSERT_EQ(3u, blank.size());
    EXPECT_TRUE(blank[1].empty());
    EXPECT_TRUE(Outlines(L"").empty());
    EXPECT_TRUE(Outlines(L"\r\n\t").empty());
}

TEST_F(TextOutlinesTest, CentredOnTheOrigin)
{
    Box all;
    for (const PLF_List& l : Outlines(L"漢字\r\nAB")) {
        const Box b = BoxOf(l);
        all.minX = std::min(all.minX, b.minX);
        all.maxX = std::max(all.maxX, b.maxX);
        all.minY = std::min(all.minY, b.minY);
        all.maxY = std::max(all.maxY, b.maxY);
    }
    EXPECT_NEAR(0, all.minX + all.maxX, 1e-9);
    EXPECT_NEAR(0, all.minY + all.maxY, 1e-9);
}

// A character above U+FFFF is one entry, so the glyphs after it keep their
// index (and colour).
TEST_F(TextOutlinesTest, CodePointsAboveTheBmpAreOneEntry)
{
    const PLF_Sets sets = Outlines(L"A\U00020BB7B");
    ASSERT_EQ(3u, sets.size());
    EXPECT_EQ(Outlines(L"B")[0].size(), sets[2].size());
}

// Typing one character at a time through the cache gives what a rebuild
// from scratch gives, and outlines only the new glyph.
TEST_F(TextOutlinesTest, GlyphCacheEqualsRebuild)
{
    for (const int vertical : {0, 1}) {
        GlyphListCache cache;
        const std::wstring text = L"鬱龍 B8\r\n回\tA\nxy";
        for (size_t n = 1; n <= text.size(); ++n) {
            const std::wstring typed = text.substr(0, n);
            EXPECT_EQ(Outlines(typed, nullptr, vertical), Outlines(typed, &cache, vertical)) << n;
        }
        const size_t glyphs = cache.Size();
        Outlines(text + L"Z", &cache, vertical);
        EXPECT_EQ(glyphs + 1, cache.Size());
    }
    // Another face or size empties it.
    GlyphListCache cache;
    Outlines(L"AB", &cache);
    TextToOutlines(&m_pic.dc, L"AB", 0, L"IPAPGothic", 0, 0, 0, 0, 0, &cache);
    EXPECT_EQ(2u, cache.Size());
    EXPECT_EQ(TextToOutlines(&m_pic.dc, L"AB", 0, L"IPAPGothic", 0, 0, 0, 0, 0), 
              TextToOutlines(&m_pic.dc, L"AB", 0, L"IPAPGothic", 0, 0, 0, 0, 0, &cache));
}

TEST(TextToOutlines, NoContextGivesNothing)
{
    EXPECT_TRUE(TextToOutlines(nullptr, L"AB", 0, L"IPAGothic", 0, 0, 0, 0, 0).empty());
    GLYPHMETRICS gm;
    EXPECT_TRUE(GlyphOutline(nullptr, L'A', gm, GGO_NATIVE).empty());
}

} // namespace
