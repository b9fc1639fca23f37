// Text frames measured in the element's font, or estimated without a
// context, and the framed text drawn onto a picture.
#include <gtest/gtest.h>

#include <QImage>

#include "geometry/GetTextSize.h"
#include "geometry/GlyphOutline.h"
#include "platform/CDCTarget.h"

namespace {

TextOutlineParams Params(const wchar_t* text, int vertical, int height, int width)
{
    TextOutlineParams t;
    t.anchor = P2(100, 50);
    t.vertical = vertical;
    t.text = text;
    t.height = height;
    t.width = width;
    t.face = L"IPAGothic";
    t.weight = 400;
    return t;
}

// Width and height of an unturned frame, and its middle.
struct FrameBox {
    double w, h, cx, cy;
};
FrameBox BoxOf(const P2A& frame)
{
    const Box2 b = frame.GetExtent();
    return {b.maxX - b.minX, b.maxY - b.minY, (b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2};
}

TEST(TextBoxTest, FrameIsEstimatedWithoutAHandle)
{
    struct Case {
        const wchar_t* text;
        int vertical, height, width;
        double w, h; // of the frame on the page
    };
    const Case cases[] = {
        {L"AB", 0, 10, 0, 2 * 5, 10},
        {L"AB", 0, 10, 4, 2 * 4, 10},
        {L"ＡB", 0, 11, 0, 3 * 5, 11},   // a full-width letter takes two columns
        {L"AB", 1, 10, 0, 10, 2 * 5},    // vertical: the sides exchanged
        {L"AB", 1, 10, 7, 7, 2 * 5},
    };
    for (const Case& c : cases) {
        P2A frame;
        EXPECT_EQ(TextBoxCorners(nullptr, Params(c.text, c.vertical, c.height, c.width), frame), 1);
        ASSERT_EQ(frame.GetSize(), 5);
        EXPECT_TRUE(frame.GetAt(0).IsEqual(frame.GetAt(4)));
        const FrameBox b = BoxOf(frame);
        EXPECT_EQ(b.w, c.w) << c.vertical << c.width;
        EXPECT_EQ(b.h, c.h) << c.vertical << c.width;
        EXPECT_EQ(b.cx, 100); // centred on the anchor
        EXPECT_EQ(b.cy, 50);
    }
    // A context with a handle but a huge font is estimated too.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    P2A frame;
    TextBoxCorners(&dc, Params(L"AB", 0, 6000, 0), frame);
    EXPECT_EQ(BoxOf(frame).w, 2 * 3000);
    EXPECT_EQ(BoxOf(frame).h, 6000);
}

TEST(TextBoxTest, FrameIsMeasuredInTheElementsFontAndTheFontRestored)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    const TextOutlineParams t = Params(L"Quelt", 0, 40, 0);
    LOGFONTW lf;
    MakeLogFont(t.vertical, t.height, t.width, t.lineAngle, t.charAngle, t.face, t.weight, lf);
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* old = dc.SelectObject(&font);
    const CSize expected = GetTextSize(&dc, t.text);
    dc.SelectObject(old);
    ASSERT_GT(expected.cx, 40);
    ASSERT_GT(expected.cy, 30);

    const LOGFONTW before = dc.GetCurrentFont()->Desc();
    P2A frame;
    TextBoxCorners(&dc, t, frame);
    EXPECT_EQ(BoxOf(frame).w, expected.cx);
    EXPECT_EQ(BoxOf(frame).h, expected.cy);
    EXPECT_EQ(dc.GetCurrentFont()->Desc().lfHeight, before.lfHeight);
    EXPECT_EQ(GetTextSize(nullptr, L"x"), CSize(0, 0));
    CDC noHandle;
    EXPECT_EQ(GetTextSize(&noHandle, L"x"), CSize(0, 0));
}

// Ink on the frame's top side, away from the text.
int FrameInk(int height, double charAngle)
{
    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    CDC dc;
    AttachPaintDevice(dc, &img);
    TextOutlineParams t = Params(L" ", 0, height, 0);
    t.charAngle = charAngle;
    EXPECT_EQ(DrawTextBox(&dc, t), 1);
    int ink = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ink += qGray(img.pixel(x, y)) < 128;
    return ink;
}

TEST(TextBoxTest, FrameIsDrawnForLargeOrSlantedText)
{
    EXPECT_EQ(FrameInk(20, 0), 0);
    EXPECT_GT(FrameInk(21, 0), 20);
    EXPECT_GT(FrameInk(12, 15), 10);
    EXPECT_EQ(DrawTextBox(nullptr, Params(L"x", 0, 30, 0)), 0);
}

} // namespace
