// The edge, face, vertex, joint and record checks of a pattern and their
// repairs; the parallel checks against straightforward serial forms.
#include <gtest/gtest.h>
#include <omp.h>

#include "pattern/MaPatE.h"
#include "pattern/PatternChecks.h"
#include "pattern/PatternIndex.h"
#include "tests/pattern/CheckPattern.h"
#include "tests/pattern/SerialChecks.h"

namespace {

bool Contains(const CString& text, const wchar_t* part)
{
    return text.Std().find(part) != std::wstring::npos;
}

void ExpectSameRun(const EdgeCheckRun& a, const EdgeCheckRun& b)
{
    EXPECT_EQ(a.result, b.result);
    EXPECT_EQ(a.report, b.report);
    EXPECT_EQ(a.unneeded, b.unneeded);
    EXPECT_EQ(a.missing, b.missing);
    EXPECT_EQ(a.markers, b.markers);
    EXPECT_EQ(a.links, b.links);
}

} // namespace

// --- Edge check ------------------------------------------------------------------

TEST(EdgeCheck, ClosedBoxPassesWithBothFacesLinked)
{
    MaPatE p;
    MakeCheckBox(p);
    CString report;
    CDWordArray unneeded, missing;
    EXPECT_EQ(1, p.CheckEdges(&unneeded, &missing, report));
    EXPECT_TRUE(report.IsEmpty());
    EXPECT_EQ(0, unneeded.GetSize());
    EXPECT_EQ(0, missing.GetSize());
    // The check does more than report: it also writes the left and right face into the edges. A
    // closed surface has a face on either side of each edge, so no link may be negative.
    for (int i = 0; i < p.GetEdgeCount(); ++i) {
        EXPECT_GE(p.GetEdge(i)->GetLeftFace(), 0) << i;
        EXPECT_GE(p.GetEdge(i)->GetRightFace(), 0) << i;
    }
    // Edge 5-6 (first edge): left face runs 5 -> 6 (front), right 6 -> 5 (bottom).
    EXPECT_EQ(2, p.GetEdge(0)->GetLeftFace());
    EXPECT_EQ(0, p.GetEdge(0)->GetRightFace());
    // Texts count from 1: edge 0 with the vertices 4 and 5 prints as number 1 with 5 and 6.
    EXPECT_EQ(CString(L"1 5 6 0 2 0 0 0"), p.GetEdge(0)->GetText());
    EXPECT_EQ(2, p.GetEdgeCheckLayer()->GetSize());
}

TEST(EdgeCheck, RepeatedEdgeIsListedAndTheRepairRenumbers)
{
    MaPatE p;
    MakeCheckBox(p);
    AddCheckEdge(p, 5, 4); // edge 0 again, reversed
    CString report;
    CDWordArray unneeded, missing;
    EXPECT_EQ(0, p.CheckEdges(&unneeded, &missing, report));
    // Of two equal edges the earlier one is listed, index 0 and not the new 12, as the search for
    // a repeat looks at the edges after it.
    EXPECT_EQ(std::vector<int>{0}, Values(unneeded));
    EXPECT_TRUE(Contains(report, L"不要な稜線（線）　　5--6　　1 5 6"));
    // The repair answers false because the check found something. One of the 13 edges goes, and
    // the numbers must then run from 1 to 12 without a gap.
    EXPECT_FALSE(p.CheckAndRepairEdges());
    ASSERT_EQ(12, p.GetEdgeCount());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(i + 1, p.GetEdge(i)->GetNo());
    EXPECT_EQ(1, p.CheckEdges(&unneeded, &missing, report));
}

TEST(EdgeCheck, EdgeOnNoFaceIsUnneededUnlessALineEdge)
{
    // No face has a side from vertex 4 to 10. Such an edge fails the check as 'N' or 'w', while
    // 'l' and 'a' edges may stand alone.
    const struct {
        char kind;
        int result;
    } cases[] = {{'N', 0}, {'w', 0}, {'l', 1}, {'a', 1}};
    for (const auto& c : cases) {
        MaPatE p;
        MakeCheckBox(p);
        AddCheckEdge(p, 4, 10, c.kind);
        CString report;
        CDWordArray unneeded, missing;
        EXPECT_EQ(c.result, p.CheckEdges(&unneeded, &missing, report)) << c.kind;
        EXPECT_EQ(c.result == 0, Contains(report, L"不要な稜線（面）　　5--11　　")) << c.kind;
    }
}

// The closing side of an open face list has no edge: reported (the
// consecutive entries alone would never see it).
TEST(EdgeCheck, ClosingSideOfAnOpenFaceIsExamined)
{
    MaPatE p;
    for (const P3& at : {P3(0, 0, 0), P3(1, 0, 0), P3(0, 1, 0)})
        AddTestVert(p, at, -1, -1, -1);
    // The list is left open: the first vertex is not repeated at the end, so side 2-0 is only
    // implied.
    AddCheckFace(p, {0, 1, 2});
    AddCheckEdge(p, 0, 1);
    AddCheckEdge(p, 1, 2);
    CString report;
    CDWordArray unneeded, missing;
    EXPECT_EQ(0, p.CheckEdges(&unneeded, &missing, report));
    // Missing sides are listed as pairs of vertex indices, start then end: 2, 0 here, printed from
    // 1 as 3--1.
    EXPECT_EQ((std::vector<int>{2, 0}), Values(missing));
    EXPECT_TRUE(Contains(report, L"存在しない稜線　　　3--1　　"));
    EXPECT_FALSE(p.CheckAndRepairEdges());
    EXPECT_EQ(3, p.GetEdgeCount());
    EXPECT_EQ('l', p.GetEdge(2)->GetDispChar());
}

TEST(EdgeCheck, AddMissingEdgesKindByTheAngleOfTheFaces)
{
    // The faces share side 0-1 on the y axis, and their normals, (0, 0, 1) and (-sin r, 0, cos r),
    // differ by exactly the angle r. Flat gives 'e', 5 degrees 'w' and 20 degrees 'N'; with a
    // single face there is no angle and the kind is 'l'.
    const struct {
        double degrees;
        bool second;
        char kind;
    } cases[] = {{5, true, 'w'}, {20, true, 'N'}, {0, true, 'e'}, {5, false, 'l'}};
    for (const auto& c : cases) {
        MaPatE p;
        const double r = c.degrees * 3.141592653589793 / 180;
        for (const P3& at : {P3(0, 0, 0), P3(0, 1, 0), P3(-1, 0, 0), P3(std::cos(r), 0, std::sin(r))})
            AddTestVert(p, at, -1, -1, -1);
        AddCheckFace(p, {0, 1, 2});
        // The second face runs from 1 to 0 where the first runs from 0 to 1, as neighbours on one
        // surface do. Listed the other way round, its normal would flip and the angle would be 180
        // degrees minus r.
        if (c.second)
            AddCheckFace(p, {1, 0, 3});
        CArray<int, int> pair;
        pair.Add(0);
        pair.Add(1);
        EXPECT_EQ(1, p.AddMissingEdges(pair, 2));
        ASSERT_EQ(1, p.GetEdgeCount());
        EXPECT_EQ(c.kind, p.GetEdge(0)->GetDispChar()) << c.degrees;
        p.AddMissingEdges(pair, 1);
        EXPECT_EQ(1, p.GetEdgeCount()) << "an existing edge is not added again";
    }
}

TEST(EdgeCheck, CollapseAndCompactEdges)
{
    MaPatE p;
    MakeCheckBox(p);
    CArray<int, int> vertices;
    vertices.Add(4);
    p.CollapseEdgesAtVertices(vertices);
    EXPECT_EQ(5, p.GetEdge(0)->GetStart());
    EXPECT_EQ(5, p.GetEdge(0)->GetEnd());
    p.CompactEdges();
    // Three edges meet at a box corner. Collapsing vertex 4 gave each of them two equal ends, so
    // compacting leaves 12 - 3 = 9, numbered from 1 again.
    EXPECT_EQ(9, p.GetEdgeCount());
    EXPECT_EQ(1, p.GetEdge(0)->GetNo());
}

// The indexes answer what the linear searches answer, and the check what its
// serial form gives, on random patterns, with 1 and 8 threads.
TEST(EdgeCheck, MatchesTheSerialFormOnRandomPatterns)
{
    // Above 256 records the passes run in parallel.
    for (unsigned seed = 1; seed <= 10; ++seed) {
        // Same seed and sizes, so a and b hold the same pattern. The serial form gets its own
        // because a check writes face links into the edges it examines.
        MaPatE a, b;
        MakeRandomCheckPattern(a, seed, 14, 300, 300);
        MakeRandomCheckPattern(b, seed, 14, 300, 300);
        const PatternSideIndex sides(a);
        const PatternEdgeIndex edges(a);
        // Indices from -1 to 14 go past 0 to 13 at both ends, so lookups of undefined vertices
        // must agree as well.
        for (int x = -1; x <= 14; ++x)
            for (int y = -1; y <= 14; ++y) {
                for (int start : {0, 3, 170, 301}) {
                    if (x != y) {
                        ASSERT_EQ(a.FindFaceByEdge(x, y, start, true), sides.FindFaceByEdge(x, y, start, true));
                        ASSERT_EQ(a.FindFaceByEdge(x, y, start, false), sides.FindFaceByEdge(x, y, start, false));
                    }
                    ASSERT_EQ(a.FindEdge(x, y, start), edges.FindEdge(x, y, start));
                }
            }
        for (int i = 0; i < a.GetEdgeCount(); ++i)
            ASSERT_EQ(a.FindDuplicateEdge(i, i + 1), edges.FindDuplicateEdge(a, i, i + 1));
        const EdgeCheckRun serial = SerialCheckEdges(b);
        for (int threads : {1, 8}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " threads " << threads);
            ExpectSameRun(serial, RunCheckEdges(a, threads));
        }
    }
}

// --- Face check ------------------------------------------------------------------

TEST(FaceCheck, ClosedBoxPasses)
{
    MaPatE p;
    MakeCheckBox(p);
    CString report;
    CDWordArray list;
    EXPECT_EQ(1, p.CheckFaces(&list, report));
    EXPECT_TRUE(report.IsEmpty()) << report.GetString();
    EXPECT_EQ(2, p.GetFaceCheckLayer()->GetSize());
}

TEST(FaceCheck, RepeatedLoopIsListedAndDeleted)
{
    MaPatE p;
    for (const P3& at : {P3(0, 0, 0), P3(1, 0, 0), P3(0, 1, 0)})
        AddTestVert(p, at, -1, -1, -1);
    AddCheckFace(p, {0, 1, 2, 0});
    AddCheckFace(p, {1, 2, 0, 1});
    // Both lists are closed and run through the same ring, one from 0 and the other from 1, so the
    // comparison has to allow for a shifted start.
    EXPECT_TRUE(p.IsSameFaceLoop(0, 1));
    CString report;
    CDWordArray list;
    EXPECT_EQ(0, p.CheckFaces(&list, report));
    // Unlike with repeated edges, the later face is the one listed: index 1, printed as 2.
    EXPECT_EQ(std::vector<int>{1}, Values(list));
    EXPECT_TRUE(Contains(report, L"同じ頂点定義の面　　2\n"));
    EXPECT_FALSE(p.CheckAndRepairFaces());
    EXPECT_EQ(1, p.GetFaceCount());
}

TEST(FaceCheck, LineFacesFewCornersAndUndefinedCorners)
{
    // Vertices 0, 1 and 2 lie on one line, and two corners enclose nothing; both faces are listed.
    // Corners 7 and -1 do not exist: they are reported as index + 1, so 8 and 0, and fail the
    // check, but the face is not put on the list.
    const struct {
        std::initializer_list<int> corners;
        const wchar_t* line;
        bool listed;
    } cases[] = {
        {{0, 1, 2}, L"線になる面　　　　　", true},
        {{0, 1}, L"頂点が少ない面　　　　　", true},
        {{0, 1, 3, 7}, L"未定義の頂点（面）　　8　　", false},
        {{0, 1, 3, -1}, L"未定義の頂点（面）　　0　　", false},
    };
    for (const auto& c : cases) {
        MaPatE p;
        for (const P3& at : {P3(0, 0, 0), P3(1, 0, 0), P3(2, 0, 0), P3(0, 1, 0)})
            AddTestVert(p, at, -1, -1, -1);
        CDWordArray corners;
        for (int k : c.corners)
            corners.Add(DWORD(k));
        AddCheckFace(p, {});
        p.GetFace(0)->SetVertices(corners);
        p.GetFace(0)->MakeText();
        CString report;
        CDWordArray list;
        EXPECT_EQ(0, p.CheckFaces(&list, report)) << c.line;
        EXPECT_TRUE(Contains(report, c.line)) << report.GetString();
        EXPECT_EQ(c.listed, list.GetSize() == 1) << c.line;
    }
}

TEST(FaceCheck, UnneededVertexOnAStraightRunOfABorder)
{
    MaPatE p;
    for (const P3& at : {P3(0, 0, 0), P3(1, 0, 0), P3(2, 0, 0), P3(2, 2, 0)})
        AddTestVert(p, at, -1, -1, -1);
    // Vertex 1 sits at x = 1 on the straight run from vertex 0 to 2 and is named as 2 in the
    // report; the other three are real corners. The face stands alone, which brings up the
    // missing-neighbour message too.
    AddCheckFace(p, {0, 1, 2, 3, 0});
    CString report;
    CDWordArray list;
    EXPECT_EQ(0, p.CheckFaces(&list, report));
    EXPECT_TRUE(Contains(report, L"　 不要な頂点　2\n"));
    EXPECT_TRUE(Contains(report, L"隣り合う面を見つけることができない\n"));
}

// An open surface: the missing-neighbour lines stop at 1024 characters, all
// sides are marked, and the cut is the same with 1 and 8 threads.
TEST(FaceCheck, OpenSurfaceReportIsCutTheSameWayOnAnyThreadCount)
{
    MaPatE p;
    // 400 faces: the loop runs in parallel.
    for (int y = 0; y <= 20; ++y)
        for (int x = 0; x <= 20; ++x)
            AddTestVert(p, P3(x, y, 0), -1, -1, -1);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            AddCheckFace(p, {y * 21 + x, y * 21 + x + 1, (y + 1) * 21 + x + 1, (y + 1) * 21 + x});
    CString first;
    std::wstring firstMarkers;
    for (int threads : {1, 8}) {
        // The count stays set after the loop and holds for later parallel regions that this thread
        // starts.
        omp_set_num_threads(threads);
        CString report;
        CDWordArray list;
        EXPECT_EQ(0, p.CheckFaces(&list, report));
        const std::wstring markers = LayerText(p.GetFaceCheckLayer());
        if (threads == 1) {
            first = report;
            firstMarkers = markers;
            EXPECT_GE(report.GetLength(), 1024);
            EXPECT_LT(report.GetLength(), 1024 + 200);
            // The grid has 4 * 20 = 80 outer sides without a neighbour, and all are marked
            // although the text stops early.
            EXPECT_EQ(80, p.GetFaceCheckLayer()->GetAt(1).GetLineCount());
        } else {
            EXPECT_EQ(first, report);
            EXPECT_EQ(firstMarkers, markers);
        }
    }
}

TEST(FaceCheck, RandomPatternsGiveTheSameOutputOnAnyThreadCount)
{
    for (unsigned seed = 1; seed <= 10; ++seed) {
        MaPatE p;
        MakeRandomCheckPattern(p, seed, 12, 300, 0);
        CString reports[2];
        std::vector<int> lists[2];
        std::wstring markers[2];
        int results[2];
        // One run with 1 thread and one with 8 on the same pattern. Findings joined in the order
        // the threads finish would show up as differing texts and lists.
        for (int t = 0; t < 2; ++t) {
            omp_set_num_threads(t == 0 ? 1 : 8);
            CDWordArray list;
            results[t] = p.CheckFaces(&list, reports[t]);
            lists[t] = Values(list);
            markers[t] = LayerText(p.GetFaceCheckLayer());
        }
        EXPECT_EQ(results[0], results[1]) << seed;
        EXPECT_EQ(reports[0], reports[1]) << seed;
        EXPECT_EQ(lists[0], lists[1]) << seed;
        EXPECT_EQ(markers[0], markers[1]) << seed;
    }
}

TEST(FaceEdits, MergeFacesAndRemoveVertices)
{
    MaPatE p;
    for (int i = 0; i < 6; ++i)
        AddTestVert(p, P3(std::cos(i), std::sin(i), 0), -1, -1, -1);
    AddCheckFace(p, {0, 1, 2, 3, 0});
    AddCheckFace(p, {0, 3, 4, 5, 0});
    CArray<int, int> both;
    both.Add(0);
    both.Add(1);
    // The faces share the side between 0 and 3. It drops out, and the rest of both is joined into
    // one closed ring of the six vertices.
    EXPECT_EQ(1, p.MergeFaces(both));
    ASSERT_EQ(1, p.GetFaceCount());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 0}), Values(p.GetFace(0)->GetVertices()));

    MaPatE q;
    for (int i = 0; i < 4; ++i)
        AddTestVert(q, P3(i % 2, i / 2, 0), -1, -1, -1);
    AddCheckFace(q, {0, 1, 2, 3, 0});
    CArray<int, int> two;
    two.Add(2);
    // Removing corner 2 joins its neighbours: the new side 1-3 gets an edge, while the old sides
    // 0-1 and 3-0, which had none, still get none.
    q.RemoveVerticesFromFaces(two);
    EXPECT_EQ((std::vector<int>{0, 1, 3, 0}), Values(q.GetFace(0)->GetVertices()));
    ASSERT_EQ(1, q.GetEdgeCount());
    EXPECT_EQ(1, q.GetEdge(0)->GetStart());
    EXPECT_EQ(3, q.GetEdge(0)->GetEnd());
}

// --- Vertex check ----------------------------------------------------------------

TEST(VertexCheck, ClosedBoxPassesWithFourEmptyMarkers)
{
    MaPatE p;
    MakeCheckBox(p);
    CString report;
    CArray<int, int> list;
    EXPECT_TRUE(p.CheckVertices(&list, report));
    EXPECT_TRUE(report.IsEmpty());
    // All four entries exist even when there is nothing to mark, so an entry can be picked by its
    // index.
    ASSERT_EQ(4, p.GetVertexCheckLayer()->GetSize());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0, p.GetVertexCheckLayer()->GetAt(i).GetPointCount());
}

TEST(VertexCheck, TwinsInOneComponentStopTheCheck)
{
    for (int otherComp : {0, 1}) {
        MaPatE p;
        MakeCheckBox(p);
        const int v = AddTestVert(p, P3(1, 1, 1), -1, -1, -1);
        // Equal coordinates alone are not enough: with vertex 10's component the new vertex is a
        // twin, in component 7 it is not.
        p.GetVert(v)->SetComp(otherComp == 0 ? p.GetVert(10)->GetComp() : 7);
        CString report;
        CArray<int, int> list;
        const bool ok = p.CheckVertices(&list, report);
        EXPECT_EQ(otherComp == 1, ok);
        EXPECT_EQ(otherComp == 0, Contains(report, L"同じ座標の頂点　　")) << report.GetString();
        // Twins end the check before the usage counts. Without twins the new vertex, a corner of
        // no face, gets a usage line, and that line alone does not fail the check.
        EXPECT_EQ(otherComp == 0, !Contains(report, L"面での使用回数"));
        EXPECT_EQ(otherComp == 0 ? 1 : 0, p.GetVertexCheckLayer()->GetAt(0).GetPointCount());
    }
}

TEST(VertexCheck, UsageCountsAndUndefinedCorners)
{
    MaPatE p;
    MakeCheckBox(p);
    // Three vertices for three outcomes: lone is on no face or edge and is reported with 0 uses,
    // onEdge is left out because an edge uses it, and once, a corner of a single face, goes on the
    // list.
    const int lone = AddTestVert(p, P3(5, 5, 5), -1, -1, -1);
    const int onEdge = AddTestVert(p, P3(6, 5, 5), -1, -1, -1);
    AddCheckEdge(p, onEdge, 4, 'l');
    const int once = AddTestVert(p, P3(7, 5, 5), -1, -1, -1);
    AddCheckFace(p, {4, 5, once, -1, 99});
    CString report;
    CArray<int, int> list;
    EXPECT_FALSE(p.CheckVertices(&list, report));
    ASSERT_EQ(1, list.GetSize());
    EXPECT_EQ(once, list[0]);
    EXPECT_TRUE(Contains(report, (L"面での使用回数　0　　　" + p.GetVertText(lone) + L"\n").GetString()));
    EXPECT_FALSE(Contains(report, (L"　　　" + p.GetVertText(onEdge) + L"\n").GetString()));
    EXPECT_TRUE(Contains(report, L"未定義の頂点（面）　　0　　"));
    EXPECT_TRUE(Contains(report, L"未定義の頂点（面）　　100　　"));
    EXPECT_EQ(1, p.GetVertexCheckLayer()->GetAt(1).GetPointCount());
    EXPECT_EQ(1, p.GetVertexCheckLayer()->GetAt(2).GetPointCount());

    const int before = p.GetVertCount();
    EXPECT_FALSE(p.CheckAndRepairVertices());
    EXPECT_LT(p.GetVertCount(), before);
}

TEST(VertexCheck, TwinsMatchTheLinearSearchOnRandomPatterns)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        MaPatE p;
        MakeRandomCheckPattern(p, seed, 30, 20, 10);
        CString report, expected;
        CArray<int, int> list;
        p.CheckVertices(&list, report);
        for (int b = 0; b < p.GetVertCount(); ++b) {
            // The search starts after b, so a pair is written once, from its lower index.
            const int t = p.FindSameVertex(b, b + 1);
            if (t >= 0)
                expected += L"同じ座標の頂点　　" + p.GetVertText(b) + L"　－－　" + p.GetVertText(t) + L"\n";
        }
        // Without twins the check goes on to other findings, which are not compared here. With
        // twins the report must hold the heading and the twin lines and nothing more.
        if (!expected.IsEmpty()) {
            EXPECT_EQ(L"同一座標に頂点データが複数存在しているので，他の情報のチェックを継続できません\n\n" + expected, report)
                << seed;
        }
    }
}

TEST(VertexCheck, ChainVertexLoopOrdersAlongTheFaces)
{
    MaPatE p;
    MakeCheckBox(p);
    CArray<int, int> list, out;
    EXPECT_FALSE(p.ChainVertexLoop(list, out));
    EXPECT_EQ(0, out.GetSize());
    // The chain walks the bottom face backwards: each next vertex runs into
    // the last one; closed again, it holds one entry more than the list.
    for (int v : {4, 6, 5, 7})
        list.Add(v);
    // The answer is false here too although out is filled, so the chain is judged by its five
    // entries.
    EXPECT_FALSE(p.ChainVertexLoop(list, out));
    EXPECT_EQ((std::vector<int>{4, 5, 6, 7, 4}), std::vector<int>(out.GetData(), out.GetData() + out.GetSize()));
}

// --- Joints and records ----------------------------------------------------------

TEST(DataChecks, JointNamesAndFaces)
{
    MaPatE p;
    for (int i = 0; i < 3; ++i) {
        auto m = std::make_unique<MaMeji>();
        m->SetNo(i);
        m->SetName(L"MA1");
        m->SetLastFace(i == 2 ? -1 : 0);
        m->MakeText();
        p.AppendMeji(std::move(m));
    }
    CString report;
    EXPECT_EQ(0, p.CheckJoints(nullptr, report));
    EXPECT_EQ(1, p.GetJointCheckLayer()->GetSize());
    // Three equal names give three pairs, 0-1, 0-2 and 1-2, each with both texts. Only joint 2 has
    // last face -1 and gets the face line; 0 passes.
    const CString t0 = p.GetMejiText(0), t1 = p.GetMejiText(1), t2 = p.GetMejiText(2);
    const CString same = L"同じ名称の目地が存在する\n";
    EXPECT_EQ(same + t0 + L"\n" + t1 + L"\n" + same + t0 + L"\n" + t2 + L"\n" + same + t1 + L"\n" + t2 + L"\n" +
                  L"面番号が正しくない\n" + t2 + L"\n",
              report);
}

TEST(DataChecks, RecordsOfAnEmptyAndACompletePattern)
{
    MaPat empty;
    EXPECT_EQ(0, MaPat_CheckRecords(empty));
    MaPatE p;
    MakeCheckBox(p);
    AddTestVar(p, L"A", 1, 1, L"1");
    auto s = std::make_unique<MaSizP>(L"1 $A 1 1 1 1 1 1 1 1");
    p.AppendSizP(std::move(s));
    p.SetUnit(2);
    EXPECT_EQ(1, MaPat_CheckRecords(p));
}

TEST(EdgeCheck, EdgesOnLinesEitherWayAndTextNumbers)
{
    MaPatE p;
    MakeCheckBox(p);
    AddCheckEdge(p, 5, 4); // a repeat of edge 0 is listed too
    Parts1 part;
    part.AddLine(P3(1, 0, 0), P3(0, 0, 0));
    part.AddLine(P3(0, 0, 1), P3(0, 0, 0));
    part.AddLine(P3(5, 5, 5), P3(0, 0, 0));
    part.AddText(P3(), L"7");
    part.AddText(P3(), L"x");
    PartsA parts;
    parts.Add(part);
    CArray<int, int> out;
    EXPECT_EQ(0, p.FindEdgesOnLines(parts, nullptr));
    EXPECT_EQ(0, p.FindEdgesOnLines(PartsA(), &out));
    EXPECT_EQ(1, p.FindEdgesOnLines(parts, &out));
    // Results follow the order of the lines: the first gives edge 0 and its repeat 12, the second
    // gives 8, and the third lies on no edge.
    EXPECT_EQ((std::vector<int>{0, 12, 8}), std::vector<int>(out.GetData(), out.GetData() + out.GetSize()));
    EXPECT_EQ(1, PartsA_TextNumbers(parts, &out));
    // The list is replaced, not added to: the three edges found before are gone. Text 7 gives
    // index 6, and a text that is no number gives -1.
    EXPECT_EQ((std::vector<int>{6, -1}), std::vector<int>(out.GetData(), out.GetData() + out.GetSize()));
}
