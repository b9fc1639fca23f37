// Merging parts: the copy and append paths of operator+=, the merge
// switch's element order, what the append keeps and loses, the display
// copy, and the hashed merge against the straightforward scans.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "parts/Parts.h"
#include "platform/Process.h"
#include "platform/Utf8.h"
#include "system/AppContext.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "tests/common/PointLists.h"
#include "tests/parts/PlainAppend.h"
#include "tests/parts/SearchWindow.h"

namespace {

// Everything of a part the merge writes, as text.
std::string Dump(const Parts& p)
{
    std::wstring t = p.m_vertices.ToText();
    for (INT_PTR i = 0; i < p.m_vertexFlags.GetSize(); ++i)
        t += std::to_wstring(p.m_vertexFlags[i]) + L" ";
    t += p.Texts0().ToText() + p.m_lines.ToText() + p.Circles().ToText() + p.Faces0().ToText() +
         p.Faces1().ToText() + p.m_faces.ToText() + p.m_edges.ToText() + p.m_points.ToText() + p.Texts().ToText() +
         p.TextsH().ToText() + p.TextsV().ToText() + p.Points2().ToText();
    t += L"mode " + std::to_wstring(p.m_displayMode) + L" levels " + std::to_wstring(p.m_levels);
    for (int on : p.m_draw)
        t += L" " + std::to_wstring(on);
    t += const_cast<Parts&>(p).GetDisplayCopy() ? L" copy" : L" no copy";
    return WideToUtf8(t);
}

TEST(PartsMergeTest, IntoAnEmptyPlainPartIsACopy)
{
    Parts b;
    b.AddCircle(P3{0, 0, 0}, 1, 0);
    b.AddEdge(P3{0, 0, 0}, P3{1, 0, 0}, 'N', 3, 4, 1);
    b.m_displayMode = 2;
    b.SetDisplayCopy(std::make_unique<Parts>(b));
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        Parts a;
        a.m_extent = Box3{P3{0, 0, 0}, P3{1, 1, 1}};
        if (way == 0)
            a += b;
        else if (way == 1)
            EXPECT_TRUE(a.Append(b));
        else
            EXPECT_TRUE(a.MergeLargerFirst(b));
        EXPECT_EQ(Dump(a), Dump(b));
        EXPECT_EQ(a.m_vertexFlags[0], 0u);
        EXPECT_EQ(a.GetEdge(0).m_flag, 1);
        EXPECT_EQ(a.GetEdge(0).m_face1, 3);
        ASSERT_NE(a.GetDisplayCopy(), nullptr);
        EXPECT_NE(a.GetDisplayCopy(), b.GetDisplayCopy());
    }

    // An empty part of display mode 1 appends element by element.
    Parts a;
    a.m_displayMode = 1;
    a += b;
    EXPECT_EQ(a.GetEdge(0).m_flag, 0);
    EXPECT_EQ(a.GetEdge(0).m_face1, -1);
    EXPECT_EQ(a.m_displayMode, 1);
    EXPECT_EQ(a.GetDisplayCopy(), nullptr);
}

TEST(PartsMergeTest, CubesSharingAFaceShareTheirVertices)
{
    ResetSearchState();
    Parts a, b;
    a.AddBox(P3{0, 0, 0}, P3{1, 1, 1});
    b.AddBox(P3{1, 0, 0}, P3{2, 1, 1});
    a += b;
    EXPECT_EQ(a.GetVertexCount(), 12);
    EXPECT_EQ(a.GetFaceCount(), 12);
}

// Parts of 4 and 8 vertices, each with one line to tell them apart.
void SmallAndLarge(Parts& small, Parts& large)
{
    small.AddLine(P3{0, 0, 0}, P3{1, 0, 0});
    small.AddLine(P3{0, 1, 0}, P3{1, 1, 0});
    large.AddBoxLines(P3{5, 5, 5}, P3{6, 6, 6});
    large.m_draw[Parts::kDrawLines] = 0;
    large.m_levels = 2;
}

TEST(PartsMergeTest, WithTheSwitchOnTheLargerPartComesFirst)
{
    Parts small, large;
    SmallAndLarge(small, large);
    ASSERT_EQ(small.GetVertexCount(), 4);
    ASSERT_EQ(large.GetVertexCount(), 8);
    small += large;
    ASSERT_EQ(small.GetLineCount(), 14);
    EXPECT_EQ(small.GetLineStart(0), (P3{5, 5, 5}));
    EXPECT_EQ(small.GetLineStart(12), (P3{0, 0, 0}));
    // The larger part's state comes with it.
    EXPECT_EQ(small.m_draw[Parts::kDrawLines], 0);
    EXPECT_EQ(small.m_levels, 2);
}

// Run by WithTheSwitchOffThisPartComesFirst in a second process (the switch
// is read once per process); returns at once otherwise.
TEST(PartsMergeChild, SwitchOff)
{
    if (!std::getenv("QUELT_PARTS_MERGE_CHILD"))
        return;
    // The program's registry store: its INI fallback cannot hold a key with '='.
    SetAppContext(QueltAppContext());
    Env(KAVO_ProfileName()).WriteInt(L"Debug\\Parts", L"oprator+=...UseMerge", 0);
    Parts small, large;
    SmallAndLarge(small, large);
    small += large;
    Env(KAVO_ProfileName()).WriteInt(L"Debug\\Parts", L"oprator+=...UseMerge", 1);
    ASSERT_EQ(small.GetLineCount(), 14);
    EXPECT_EQ(small.GetLineStart(0), (P3{0, 0, 0}));
    EXPECT_EQ(small.GetLineStart(2), (P3{5, 5, 5}));
    EXPECT_EQ(small.m_draw[Parts::kDrawLines], 1);
    EXPECT_EQ(small.m_levels, 0);
}

TEST(PartsMergeTest, WithTheSwitchOffThisPartComesFirst)
{
    ChildProcess child;
    const std::wstring self = Utf8ToWide(QUELT_TEST_BIN_DIR "/test_parts");
    ASSERT_TRUE(child.Start(self, {L"--gtest_filter=PartsMergeChild.SwitchOff"}, {L"QUELT_PARTS_MERGE_CHILD=1"}));
    int code = -1;
    ASSERT_TRUE(child.Wait(60000, &code));
    EXPECT_EQ(code, 0);
}

TEST(PartsMergeTest, AppendKeepsPositionsAndKindsAndLosesLinksAttributesAndOutlines)
{
    ResetSearchState();
    Parts a;
    a.AddFace(P3AOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), 5);
    a.m_displayMode = 1;
    a.m_levels = 3;
    a.m_draw[Parts::kDrawFaces] = 0;
    a.SetDisplayCopy(std::make_unique<Parts>(a));
    a.m_extent = Box3{P3{0, 0, 0}, P3{1, 1, 0}};

    Parts b;
    b.AddFace(P3AOf({{1, 1, 0}, {1, 0, 0}, {2, 0, 0}}), 7);
    b.m_faces.At(0).m_edges[0] = 4;
    b.m_faces.At(0).m_extra = 2;
    // An edge on the side both triangles share, and one on b's own side.
    b.AddEdge(P3{1, 0, 0}, P3{1, 1, 0}, 'h', -1, -1, 1);
    b.AddEdge(P3{1, 0, 0}, P3{2, 0, 0}, 'N', -1, -1, 1);
    b.m_edges.At(0).m_extra = 1;
    b.AddPoint2Edges(P3{2, 0, 0}, 9, CDWordArray());
    b.Points2().At(0).m_edges.Add(1);
    b.Points2().At(0).m_extra = 0;
    b.AddTextH(P3{3, 0, 0}, L"t", 2, 3, 4, 5, L"face", 0);
    b.TextsH().At(0).m_frame.Add(P2{1, 1});
    b.AddArc(P3{0, 0, 0}, 1, 6, P3{1, 0, 0}, P3{0, 1, 0});
    b.AddVertex(P3{99, 99, 99}, 1); // no element uses it

    FindFacesOfSideStart() = 0;
    EXPECT_TRUE(a.Append(b));
    EXPECT_EQ(a.GetVertexCount(), 6);
    const Face f = a.GetFace(1);
    EXPECT_EQ(f.m_attr, 7);
    EXPECT_EQ(f.m_vertices[0], 2);
    EXPECT_EQ(f.m_edges[0], -1);
    EXPECT_EQ(f.m_extra, -1);
    // The shared side finds both faces; b's own side only its face.
    const Edge1 shared = a.GetEdge(0), own = a.GetEdge(1);
    EXPECT_EQ(shared.m_kind, 'h');
    EXPECT_EQ(shared.m_face1, 0);
    EXPECT_EQ(shared.m_face2, 1);
    EXPECT_EQ(shared.m_flag, 0);
    EXPECT_EQ(shared.m_extra, -1);
    EXPECT_EQ(own.m_face1, 1);
    EXPECT_EQ(own.m_face2, -1);
    const Point p2 = a.GetPoint2(0);
    EXPECT_EQ(p2.m_value, 9);
    EXPECT_EQ(p2.m_extra, -1);
    EXPECT_EQ(p2.m_edges.GetSize(), 0);
    const TextH h = a.GetTextH(0);
    EXPECT_EQ(h.m_faceName, L"face");
    EXPECT_EQ(h.m_height, 3);
    EXPECT_EQ(h.m_frame.GetSize(), 0);
    const Circle c = a.GetCircle(0);
    EXPECT_EQ(c.m_attr, 6);
    EXPECT_EQ(a.m_vertexFlags[c.m_center], 1u); // the centre is an existing corner
    EXPECT_EQ(a.GetVertex(c.m_end), (P3{0, 1, 0}));
    // This part's own state stays; its display copy showed the part before.
    EXPECT_EQ(a.m_displayMode, 1);
    EXPECT_EQ(a.m_levels, 3);
    EXPECT_EQ(a.m_draw[Parts::kDrawFaces], 0);
    EXPECT_EQ(a.GetDisplayCopy(), nullptr);
    // The extent read with the part no longer holds: the appended text sits at x = 3.
    EXPECT_EQ(a.GetExtent().max.x, 3.0);

    // Nothing to append: the display copy stays.
    Parts c2 = a;
    c2.SetDisplayCopy(std::make_unique<Parts>());
    Parts onlyVertices;
    onlyVertices.AddVertex(P3{8, 8, 8}, 1);
    EXPECT_TRUE(c2.Append(onlyVertices));
    EXPECT_NE(c2.GetDisplayCopy(), nullptr);
    EXPECT_EQ(c2.GetVertexCount(), a.GetVertexCount());
}

TEST(PartsMergeTest, AnEmptyFaceNameTakesTheSetting)
{
    Env(KAVO_ProfileName()).WriteString(L"Parts", L"縦書フェイス名", L"@Set Face");
    Parts a, b;
    a.AddPoint(P3{0, 0, 0});
    b.AddTextV(P3{1, 0, 0}, L"v", 3, 3, 0, 0, L"kept", 1);
    b.TextsV().At(0).m_faceName.clear();
    a.Append(b);
    EXPECT_EQ(a.GetTextV(0).m_faceName, L"@Set Face");
    Env(KAVO_ProfileName()).WriteString(L"Parts", L"縦書フェイス名", L"@ＭＳ 明朝");
}

TEST(PartsMergeTest, AppendingAPartToItselfAppendsEachElementOnce)
{
    Parts a;
    a.AddBox(P3{0, 0, 0}, P3{1, 1, 1});
    a.AddEdge(P3{0, 0, 0}, P3{0, 0, 1}, 'N', -1, -1, 0);
    a.AddTextH(P3{0, 0, 0}, L"x", 3, 3, 0, 0, L"f", 1);
    Parts expected = a;
    ResetSearchState();
    FindFacesOfSideStart() = 0;
    PlainAppender(expected).Append(Parts(a));
    ResetSearchState();
    FindFacesOfSideStart() = 0;
    a.Append(a);
    EXPECT_EQ(a.GetFaceCount(), 12);
    EXPECT_EQ(a.GetVertexCount(), 8);
    EXPECT_EQ(Dump(a), Dump(expected));
}

// A random part over a small grid of positions, so that parts share many;
// some vertices repeat a position (as a search window leaves them) and some
// elements refer to vertices outside the table.
Parts RandomPart(std::mt19937& rng, int elements)
{
    std::uniform_int_distribution<int> coord(0, 4), kind(0, 11);
    auto pos = [&] { return P3{double(coord(rng)), double(coord(rng)), double(coord(rng) % 2)}; };
    Parts p;
    for (int i = 0; i < elements; ++i) {
        switch (kind(rng)) {
        case 0: p.AddText0(pos(), L"t0"); break;
        case 1: p.AddLine(pos(), pos()); break;
        case 2: p.AddArc(pos(), 0.5, 3, pos(), pos()); break;
        case 3: p.AddFace0(P3AOf({pos(), pos(), pos()}), 2); break;
        case 4: p.AddFace1(P3AOf({pos(), pos(), pos(), pos()}), 3); break;
        case 5: p.AddEdge(pos(), pos(), 'e', -1, -1, 1); break;
        case 6: p.AddPoint(pos()); break;
        case 7: p.AddText(pos(), L"t"); break;
        case 8: p.AddTextH(pos(), L"h", 1, 2, 3, 4, i % 2 ? L"" : L"f", 1); break;
        case 9: p.AddTextV(pos(), L"v", 1, 2, 3, 4, L"g", 0); break;
        case 10: p.AddPoint2(pos(), i % 3); break;
        default: p.AddFace(P3AOf({pos(), pos(), pos()}), 1); break;
        }
        if (i % 17 == 0)
            p.m_vertices.Add(pos()); // a repeated position without an element
    }
    p.m_lines.Add(Line1{}); // both ends outside the table
    return p;
}

TEST(PartsMergeTest, MergesLikeTheStraightforwardScans)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        const Parts a = RandomPart(rng, 40 + int(seed) * 10);
        const Parts b = RandomPart(rng, 30 + int(seed) * 13);
        for (const bool largerFirst : {false, true}) {
            const int startFaces = int(seed % 4);
            CurrentP3ASearchState() = P3ASearchState{int(seed % 2), 0, -1};
            FindFacesOfSideStart() = startFaces;
            Parts merged = a;
            largerFirst ? merged.MergeLargerFirst(b) : merged.Append(b);
            const P3ASearchState state = CurrentP3ASearchState();
            const int faceStart = FindFacesOfSideStart();

            CurrentP3ASearchState() = P3ASearchState{int(seed % 2), 0, -1};
            FindFacesOfSideStart() = startFaces;
            Parts plain = a;
            if (largerFirst && a.GetVertexCount() < b.GetVertexCount()) {
                Parts t = b;
                PlainAppender(t).Append(a);
                plain.Copy(t);
            } else {
                PlainAppender(plain).Append(b);
            }
            EXPECT_EQ(Dump(merged), Dump(plain));
            EXPECT_EQ(CurrentP3ASearchState().direction, state.direction);
            EXPECT_EQ(FindFacesOfSideStart(), faceStart);
        }
    }
}

} // namespace
