// The editable pattern painted into a device context: the pen of its base
// drawing, the drawers its switches run, and the check layers on top.
#include <gtest/gtest.h>

#include <functional>

#include "draw2d/Color16.h"
#include "draw2d/MemoryDC.h"
#include "geometry/Eye.h"
#include "geometry/Map2D.h"
#include "pattern/MaPatE.h"
#include "tests/common/AppSetting.h"
#include "tests/pattern/CheckPattern.h"

namespace {

constexpr int kSide = 200;

// A pattern of one component: one edge of the given kind across the
// middle of a 100 x 100 box.
void MakeOneEdge(MaPatE& p, char kind)
{
    p.SetVersion(20052000);
    p.AppendComp(std::make_unique<MaComp>(CString(L"0 'A' 8421504 0 0 -1 '---'")));
    const int a = AddTestVert(p, P3(10, 50, 0), -1, -1, -1), b = AddTestVert(p, P3(90, 50, 0), -1, -1, -1);
    p.GetVert(a)->SetComp(0);
    p.GetVert(b)->SetComp(0);
    AddCheckEdge(p, a, b, kind, 0);
    p.SetBox({P3(0, 0, 0), P3(100, 100, 0)});
}

// A white kSide x kSide memory picture the pattern paints into, seen
// obliquely.
class Canvas {
public:
    Canvas() : m_eye(EyeM::EyeM_Pos(P3(3, -5, 4), 'P', P3(50, 50, 0)))
    {
        m_picture.Create(kSide, kSide, 32);
        const CRect all(0, 0, kSide, kSide);
        m_picture.GetCDC()->FillSolidRect(&all, 0xFFFFFF);
        Box2 world;
        m_eye.ProjectBox(P3(0, 0, 0), P3(100, 100, 0), world);
        m_map.SetRects(CRect(0, 0, kSide, kSide), world);
    }
    void Paint(MaPatE& p) { p.Draw(m_picture.GetCDC(), &m_eye, &m_map); }
    int Count(const std::function<bool(COLORREF)>& is)
    {
        int n = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                n += is(m_picture.GetCDC()->GetPixel(x, y));
        return n;
    }
    int Count(COLORREF c)
    {
        return Count([c](COLORREF p) { return p == c; });
    }

private:
    MemoryDC m_picture;
    EyeM m_eye;
    Map2D m_map;
};

bool Reddish(COLORREF c)
{
    return GetRValue(c) > GetGValue(c) + 60 && GetRValue(c) > GetBValue(c) + 60;
}
bool Bluish(COLORREF c)
{
    return GetBValue(c) > GetRValue(c) + 60 && GetBValue(c) > GetGValue(c) + 60;
}
bool Greenish(COLORREF c)
{
    return GetGValue(c) > GetRValue(c) + 60 && GetGValue(c) > GetBValue(c) + 60;
}

// The first painting after the caches were emptied draws the base pattern
// with a silver dotted pen; once the component parts are cached it draws
// in the background colour over them. A pattern that needs the 2007 format
// gets the background pen from the first painting on.
TEST(PatternPaint, BasePenBySavedFormatAndCache)
{
    AppSetting edges(L"MaPat\\DrawFlags", L"DrawEdgeA", 0);
    const COLORREF silver = Color16ToRGB(7);
    const struct {
        char kind;
        bool silverFirst;
    } cases[] = {{'N', true}, {'l', false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        MaPatE p;
        MakeOneEdge(p, c.kind);
        ASSERT_EQ(0, p.GetCachedPartsA().GetSize());
        Canvas first;
        first.Paint(p);
        EXPECT_EQ(c.silverFirst, first.Count(silver) > 0);
        EXPECT_EQ(1, p.GetCachedPartsA().GetSize());
        Canvas again;
        again.Paint(p);
        EXPECT_EQ(0, again.Count(silver));
        // A change of the records empties the cache: silver again.
        p.ResetDisplayCaches();
        Canvas changed;
        changed.Paint(p);
        EXPECT_EQ(c.silverFirst, changed.Count(silver) > 0);
    }
}

// With the default switches only the edge drawer runs: the lists of the
// others are emptied, also when an earlier call filled them.
TEST(PatternPaint, SwitchedOffDrawersLeaveNoList)
{
    MaPatE p;
    MakeCheckBox(p);
    p.SetVersion(20052000);
    p.DrawFace(nullptr, nullptr, nullptr);
    p.DrawVert(nullptr, nullptr, nullptr);
    ASSERT_EQ(4, p.GetFaceParts().GetSize());
    Canvas canvas;
    canvas.Paint(p);
    EXPECT_EQ(0, p.GetFaceParts().GetSize());
    EXPECT_EQ(0, p.GetVertParts().GetSize());
    EXPECT_EQ(5, p.GetEdgeParts().GetSize());
    AppSetting faces(L"MaPat\\DrawFlags", L"DrawFaceA", 1);
    AppSetting edges(L"MaPat\\DrawFlags", L"DrawEdgeA", 0);
    canvas.Paint(p);
    EXPECT_EQ(4, p.GetFaceParts().GetSize());
    EXPECT_EQ(0, p.GetEdgeParts().GetSize());
}

Parts1 MarkerLine(const P3& a, const P3& b, COLORREF colour)
{
    Parts1 part;
    part.AddLine(a, b);
    part.SetPenColor(colour);
    part.Pen().SetWidth(2.0);
    return part;
}

// The check layers lie over the element drawings, the vertex check over
// the edge check; the seventh layer is never drawn.
TEST(PatternPaint, CheckLayersOnTopInTheirOrder)
{
    MaPatE p;
    MakeOneEdge(p, 'N');
    p.GetEdgeCheckLayer()->Add(MarkerLine(P3(10, 50, 0), P3(90, 50, 0), 0x0000FF));
    p.GetVertexCheckLayer()->Add(MarkerLine(P3(10, 50, 0), P3(90, 50, 0), 0xFF0000));
    p.GetLayer7()->Add(MarkerLine(P3(10, 20, 0), P3(90, 20, 0), 0x00FF00));
    Canvas canvas;
    canvas.Paint(p);
    EXPECT_GT(canvas.Count(Bluish), 50);
    EXPECT_EQ(0, canvas.Count(Reddish));
    EXPECT_EQ(0, canvas.Count(Greenish));
}

} // namespace
