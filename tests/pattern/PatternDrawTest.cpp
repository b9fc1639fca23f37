// The element drawers of the editable pattern: classes, labels, hidden
// edges, and display lists rebuilt only after a change.
#include <gtest/gtest.h>

#include "pattern/MaPatE.h"
#include "tests/pattern/CheckPattern.h"

namespace {

std::vector<int> LineCounts(const PartsA& list)
{
    std::vector<int> n;
    for (int i = 0; i < list.GetSize(); ++i)
        n.push_back(list.GetAt(i).GetLineCount());
    return n;
}

} // namespace

TEST(PatternDraw, EdgesByDirection)
{
    MaPatE p;
    for (const P3& at : {P3(0, 0, 0), P3(0, 5, 5), P3(1, 2, 3), P3(0, 0, 7), P3(3, 0, 0)})
        AddTestVert(p, at, -1, -1, -1);
    AddCheckEdge(p, 0, 1);      // P
    AddCheckEdge(p, 0, 2);      // O
    AddCheckEdge(p, 0, 3, 'l'); // Z
    AddCheckEdge(p, 0, 0, 'w'); // zero length: P
    AddCheckEdge(p, 4, 0);      // X
    AddCheckEdge(p, 0, 9);      // no end vertex: error text in O
    EXPECT_EQ(1, p.DrawEdge(nullptr, nullptr, nullptr));
    const PartsA list = p.GetEdgeParts();
    ASSERT_EQ(5, list.GetSize());
    EXPECT_EQ((std::vector<int>{1, 0, 1, 2, 1}), LineCounts(list));
    EXPECT_EQ(1, list.GetAt(4).GetTextCount());
}

// 'h', 'e' and 'a' are hidden by default: a zero-length line at the origin
// in O each.
TEST(PatternDraw, HiddenEdgeKindsLeaveAnOriginLine)
{
    MaPatE p;
    AddTestVert(p, P3(1, 1, 1), -1, -1, -1);
    AddTestVert(p, P3(2, 1, 1), -1, -1, -1);
    for (char kind : {'h', 'e', 'a', 'N'})
        AddCheckEdge(p, 0, 1, kind);
    p.DrawEdge(nullptr, nullptr, nullptr);
    const PartsA list = p.GetEdgeParts();
    EXPECT_EQ((std::vector<int>{1, 0, 0, 0, 3}), LineCounts(list));
    EXPECT_EQ(P3(0, 0, 0), list.GetAt(4).GetLineStart(0));
}

TEST(PatternDraw, FacesByNormalWithTheirLabels)
{
    MaPatE p;
    MakeCheckBox(p);
    p.GetFace(0)->SetJointFlag(5);
    p.GetFace(0)->SetNo(12);
    p.GetFace(1)->SetJointFlag(7);
    p.DrawFace(nullptr, nullptr, nullptr);
    const PartsA list = p.GetFaceParts();
    ASSERT_EQ(4, list.GetSize());
    // Open lists: three lines a face; two faces a class.
    EXPECT_EQ((std::vector<int>{6, 6, 6, 0}), LineCounts(list));
    const Parts1 z = list.GetAt(2);
    ASSERT_EQ(2, z.GetTextCount());
    EXPECT_EQ(L"12 MH1", z.GetText(0).m_text);
    EXPECT_EQ(L"2 M", z.GetText(1).m_text);
}

TEST(PatternDraw, JointLabelAndFaceLabelPositions)
{
    MaPatE p;
    for (const P3& at : {P3(0, 0, 0), P3(4, 0, 0), P3(4, 4, 0), P3(0, 4, 0)})
        AddTestVert(p, at, -1, -1, -1);
    AddCheckFace(p, {0, 1, 2, 3, 0});
    auto m = std::make_unique<MaMeji>();
    m->SetName(L"MA1");
    m->SetDirection(3);
    m->SetLastFace(0);
    m->MakeText();
    p.AppendMeji(std::move(m));
    p.DrawMeji(nullptr, nullptr, nullptr);
    p.DrawFace(nullptr, nullptr, nullptr);
    const Parts1 joint = p.GetMejiParts().GetAt(2);
    ASSERT_EQ(1, joint.GetTextCount());
    EXPECT_TRUE(joint.GetVertex(joint.GetText(0).m_vertex).IsNear(P3(1.6, 1.6, 0)));
    const Parts1 face = p.GetFaceParts().GetAt(2);
    ASSERT_EQ(1, face.GetTextCount());
    EXPECT_TRUE(face.GetVertex(face.GetText(0).m_vertex).IsNear(P3(2, 2, 0)));
}

TEST(PatternDraw, ReferenceVertexOnABoxSideCentre)
{
    MaPatE p;
    AddTestVert(p, P3(5, 5, 10), -1, -1, -1);
    AddTestVert(p, P3(1, 2, 3), -1, -1, -1);
    AddTestVert(p, P3(7, 7, 7), -1, -1, -1);
    p.SetRefVertexCount(2);
    p.SetBox({P3(0, 0, 0), P3(10, 10, 10)});
    p.DrawVert(nullptr, nullptr, nullptr);
    const PartsA list = p.GetVertParts();
    ASSERT_EQ(3, list.GetSize());
    EXPECT_EQ(3, list.GetAt(0).GetPointCount());
    EXPECT_EQ(1, list.GetAt(1).GetPointCount());
    EXPECT_EQ(2, list.GetAt(1).GetTextCount());
    EXPECT_EQ(1, list.GetAt(2).GetPointCount());
}

// A list is built again after the pattern's display caches were reset, not
// on a repeated paint of an unchanged pattern.
TEST(PatternDraw, ListsAreRebuiltOnlyAfterAChange)
{
    MaPatE p;
    MakeCheckBox(p);
    p.DrawEdge(nullptr, nullptr, nullptr);
    const std::vector<int> before = LineCounts(p.GetEdgeParts());
    p.GetEdge(0)->SetDispChar('h');
    p.DrawEdge(nullptr, nullptr, nullptr);
    EXPECT_EQ(before, LineCounts(p.GetEdgeParts()));
    p.ResetDisplayCaches();
    p.DrawEdge(nullptr, nullptr, nullptr);
    EXPECT_EQ(1, p.GetEdgeParts().GetAt(4).GetLineCount());
}


// Size lines W, @VMINX and D: the automatic one is a plain line with its
// name in O whatever its direction; the input ones count 0 and 1.
TEST(PatternDraw, AutomaticSizeLineIsAPlainLineInO)
{
    MaPatE p;
    for (const wchar_t* line : {L"1 $W 10 1 1 1 1 1 1 1", L"2 $@VMINX 4 1 1 1 1 1 1 1", L"3 $D 10 2 1 1 1 1 1 1"})
        p.AppendSizP(std::make_unique<MaSizP>(line));
    p.GetSizP(1)->SetStartPoint(P3(0, 0, 0));
    p.GetSizP(1)->SetEndPoint(P3(4, 0, 0));
    EXPECT_EQ(1, p.DrawSizP(nullptr, nullptr, nullptr));
    const PartsA list = p.GetSizPParts();
    ASSERT_EQ(4, list.GetSize());
    const Parts1 o = list.GetAt(3);
    EXPECT_EQ(1, o.GetLineCount());
    ASSERT_EQ(1, o.GetText0Count());
    EXPECT_EQ(L"@VMINX", o.GetText0(0).m_text);
    EXPECT_TRUE(o.GetVertex(o.GetText0(0).m_vertex).IsNear(P3(2, 0, 0)));
}
