/*
 * Checks pens, brushes and fonts apart from any drawing on screen: how GetObject copies their
 * descriptions out, and how a device context takes, returns and keeps selected objects. It also
 * follows one context from having no handle, through becoming a memory context, to its deletion,
 * and checks which calls work at each stage.
 */
#include <gtest/gtest.h>

#include <cwchar>

#include "platform/CDC.h"
#include "platform/GdiObjects.h"

TEST(GdiObjectsTest, GetObjectCopiesDescriptionsBySize)
{
    CPen pen(PS_DASH, 3, RGB(1, 2, 3));
    LOGPEN lp;
    // A null buffer asks for the size needed; a buffer even one byte short gets nothing and
    // returns 0.
    EXPECT_EQ(GetObject(&pen, 0, nullptr), int(sizeof(LOGPEN)));
    EXPECT_EQ(GetObject(&pen, sizeof(LOGPEN) - 1, &lp), 0);
    ASSERT_EQ(GetObject(&pen, sizeof lp, &lp), int(sizeof(LOGPEN)));
    EXPECT_EQ(lp.lopnStyle, PS_DASH);
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));

    LOGFONTW lf;
    ASSERT_EQ(GetObject(GetStockObject(SYSTEM_FONT), sizeof lf, &lf), int(sizeof(LOGFONTW)));
    EXPECT_STREQ(lf.lfFaceName, L"System");
    EXPECT_GT(lf.lfHeight, 0);

    // A face name of more than 31 characters is cut and ended.
    for (WCHAR& c : lf.lfFaceName)
        c = L'x';
    CFont font;
    // All places of the name now hold x, with no terminator, so creating the font has to end the
    // name itself. Without that, wcslen below would run past the array.
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    LOGFONTW back;
    font.GetLogFont(&back);
    EXPECT_EQ(std::wcslen(back.lfFaceName), 31u);

    EXPECT_TRUE(pen.DeleteObject());
    EXPECT_EQ(GetObject(&pen, sizeof lp, &lp), 0);
    EXPECT_FALSE(GetStockObject(BLACK_PEN)->DeleteObject()) << "stock objects stay";
    EXPECT_EQ(GetStockObject(999), nullptr);
}

TEST(GdiObjectsTest, SelectionReturnsThePreviousObjectAndKeepsACopy)
{
    CDC dc;
    CPen red(PS_SOLID, 2, RGB(255, 0, 0));
    CPen* stock = dc.SelectObject(&red);
    EXPECT_EQ(stock, GetStockObject(BLACK_PEN));
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    // What comes back is the address of the caller's own pen, although the context draws with a
    // copy.
    EXPECT_EQ(dc.SelectObject(&blue), &red);

    // The context draws with its own copy: deleting the selected object
    // leaves the description it had.
    blue.DeleteObject();
    LOGPEN lp;
    ASSERT_EQ(GetObject(dc.GetCurrentObject(OBJ_PEN), sizeof lp, &lp), int(sizeof(LOGPEN)));
    EXPECT_EQ(lp.lopnColor, RGB(0, 0, 255));
    EXPECT_EQ(dc.SelectObject(&blue), nullptr) << "a deleted object cannot be selected";

    LOGBRUSH lb;
    GetObject(dc.GetCurrentObject(OBJ_BRUSH), sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, RGB(255, 255, 255));
    EXPECT_EQ(dc.GetCurrentObject(99), nullptr);

    EXPECT_EQ(dc.GetPolyFillMode(), ALTERNATE);
    EXPECT_EQ(dc.SetPolyFillMode(WINDING), ALTERNATE);
    // An unknown mode returns 0 and leaves WINDING in force, as the next line confirms.
    EXPECT_EQ(dc.SetPolyFillMode(7), 0);
    EXPECT_EQ(dc.GetPolyFillMode(), WINDING);
}

TEST(GdiObjectsTest, AContextWithoutAHandleNeitherDrawsNorMeasures)
{
    CDC dc;
    EXPECT_EQ(dc.GetSafeHdc(), nullptr);
    const POINT pts[] = {{0, 0}, {5, 0}, {5, 5}};
    const INT counts[] = {3};
    EXPECT_FALSE(dc.Polyline(pts, 3));
    EXPECT_FALSE(dc.PolyPolygon(pts, counts, 1));
    EXPECT_FALSE(dc.TextOut(0, 0, L"A", 1));
    TEXTMETRICW tm;
    EXPECT_FALSE(dc.GetTextMetrics(&tm));

    // A memory context has a handle, measures, and draws nothing without a picture.
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    EXPECT_NE(dc.GetSafeHdc(), nullptr);
    EXPECT_TRUE(dc.PolyPolygon(pts, counts, 1));
    EXPECT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_EQ(dc.GetPixel(0, 0), CLR_INVALID);
    const INT bad[] = {1};
    // The handle is there now, so this refusal is due to the count: one point makes no polygon.
    EXPECT_FALSE(dc.PolyPolygon(pts, bad, 1));
    EXPECT_TRUE(dc.DeleteDC());
    EXPECT_EQ(dc.GetSafeHdc(), nullptr);
}
