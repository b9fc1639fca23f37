// The parts-to-pattern converter: the unit cube against its golden TVK
// file, coordinate variables and their binding, the thickness of flat
// models, components, edge kinds, the count setting, a model of linked
// parts only, the straightforward form (the oracle) and the converter
// giving the same text and records, and the stages told to a listener.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "conversion/PartsA_CTVK.h"
#include "system/EnvKAVO.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "system/StrToolsCS.h"
#include "tests/common/FaceMeshes.h"
#include "tests/conversion/ConvertModels.h"
#include "tests/conversion/ConverterOracle.h"
#include "tests/pattern/DisplayPattern.h"
#include "tests/pattern/PatternSettings.h"
#include "tests/pattern/PinnedSaveInfo.h"
#include "tests/common/ThreadCount.h"

TEST(Converter, UnitCubeMatchesItsGoldenFile)
{
    PinnedSaveInfo pinned;
    PatSaveSettings settings(20052000);
    PartsA_CTVK model = models::OneCube(P3(10, 10, 10));
    MaPatE pattern = model.Convert();
    EXPECT_TRUE(models::SameAsGolden("cube_first.tvk", models::TvkText(pattern)));
}

TEST(Converter, UnitCubeHasReferenceVerticesSideCentresAndSideJoints)
{
    PartsA_CTVK model = models::OneCube(P3(10, 10, 10));
    MaPatE p = model.Convert();
    // Moved to the origin; the reference part's points first.
    EXPECT_EQ(P3(), model.GetExtent().min);
    EXPECT_EQ(14, model.GetAt(0).GetPointCount());
    EXPECT_EQ(14, p.GetRefVertexCount());
    const P3 centres[6] = {{0, 0.5, 0.5}, {1, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 1, 0.5}, {0.5, 0.5, 0}, {0.5, 0.5, 1}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(centres[i], p.GetVert(8 + i)->GetPosition()) << i;
    EXPECT_EQ(14, p.GetVertCount());
    // The only automatic variables are the side centres'.
    std::vector<std::wstring> formulas;
    for (int i = 0; i < p.GetVarCount(); ++i)
        if (p.GetVarS(i)->IsAutomatic() && p.GetVarS(i)->GetName() != L"$0")
            formulas.push_back(p.GetVarS(i)->GetFormula().Std());
    EXPECT_EQ((std::vector<std::wstring>{L"A*0.5", L"B*0.5", L"H*0.5"}), formulas);
    // A joint per side, each holding its face, in the order -X +X -Y +Y -Z +Z.
    ASSERT_EQ(6, p.GetMejiCount());
    const wchar_t* names[6] = {L"MA1", L"MA2", L"MB1", L"MB2", L"MH1", L"MH2"};
    for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(CString(names[j]), p.GetMeji(j)->GetName());
        ASSERT_EQ(1, p.GetMeji(j)->GetFaceCount());
        EXPECT_EQ(j + 1, p.GetFace(p.GetMeji(j)->GetFace(0))->GetJointFlag());
    }
    EXPECT_EQ(CString(L"A*B*H"), p.GetCutFormula());
    EXPECT_EQ(5, p.GetUnit());
}

// Face records worked out by hand, from the map {9, 10, 10, 11, 9}: each
// corner mapped, a corner equal to the one before it dropped (the last is
// not compared with the first), a corner past the map kept as it is; the
// 3D faces, then the first face list. Built from fields and, with the face
// editing switch on, read from their lines; the straightforward form too.
TEST(Converter, FaceRecordsByHand)
{
    Parts1 part;
    part.m_faces.Add(Face::Face_Quad(0, 1, 2, 3));  // 9 10 10 11
    part.m_faces.Add(Face::Face_Tri(3, 4, 0));      // 11 9 9
    part.Faces0().Add(Face::Face_Quad(0, 3, 4, 2)); // 9 11 9 10
    part.Faces0().Add(Face::Face_Tri(1, 20, 4));    // 10 20 9
    const std::vector<int> map = {9, 10, 10, 11, 9};
    const std::vector<std::vector<int>> corners = {{9, 10, 11}, {11, 9}, {9, 11, 9, 10}, {10, 20, 9}};
    Env env(KAVO_ProfileName());
    for (int edit : {0, 1}) {
        env.WriteInt(L"Debug\\MaPat", L"FaceEdit", edit);
        PartsA_CTVK model;
        oracle::PlainConverter plain;
        for (PartsA_CTVK* converter : {&model, static_cast<PartsA_CTVK*>(&plain)}) {
            MaPatE pattern;
            ASSERT_EQ(1, converter->MakeFaces(pattern, part, map, 7));
            ASSERT_EQ(int(corners.size()), pattern.GetFaceCount()) << edit;
            for (int f = 0; f < pattern.GetFaceCount(); ++f) {
                const MaFace& face = *pattern.GetFace(f);
                std::vector<int> got;
                for (int k = 0; k < face.GetVertexCount(); ++k)
                    got.push_back(face.GetVertex(k));
                EXPECT_EQ(corners[size_t(f)], got) << edit << " face " << f;
                EXPECT_EQ(7, face.GetComp()) << edit << " face " << f;
            }
        }
    }
    env.WriteInt(L"Debug\\MaPat", L"FaceEdit", 0);
}

TEST(Converter, CoordinatesBindToSizesZeroOrTheirVariable)
{
    // A face 4 wide with a corner at x = 1 (a quarter of A), lifted by its
    // thickness (x and y compared).
    PartsA_CTVK model = models::Single(meshes::Poly({{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {1, 2, 0}}));
    MaPatE p = model.Convert();
    p.Recalc();
    const auto varOf = [&](const P3& at) {
        for (int i = 0; i < p.GetVertCount(); ++i)
            if (p.GetVert(i)->GetPosition().x == at.x && p.GetVert(i)->GetPosition().y == at.y)
                return p.GetVert(i)->GetIndices();
        return Vector3<int>{-9, -9, -9};
    };
    const Vector3<int> quarter = varOf({1, 2, 0});
    ASSERT_GE(quarter.x, 0);
    EXPECT_EQ(CString(L"A*0.25"), p.GetVarS(quarter.x)->GetFormula());
    EXPECT_EQ(CString(L"B"), p.GetVarS(quarter.y)->GetName());
    EXPECT_EQ(CString(L"A"), p.GetVarS(varOf({4, 0, 0}).x)->GetName());
    EXPECT_EQ(CString(L"$0"), p.GetVarS(varOf({0, 0, 0}).x)->GetName());
}

TEST(Converter, CoordinateSearchTakesTheValueWithin1e7ElseTheNearest)
{
    const std::vector<double> values{1, 1 + 1.2e-7, 5, 9};
    struct Case {
        double x;
        int expected;
    } cases[] = {
        {1, 0},           {1 + 0.6e-7, 0}, // both within 1e-7: the first
        {1 + 1.2e-7, 1},  {1 + 1.9e-7, 1},
        {3.2, 2},         {3, 1},          // no value within: the nearest
        {7, 2},                            // a tie: the lower
        {100, 3},         {-100, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, PartsA_CTVK::FindCoordinate(values, c.x)) << c.x;
        EXPECT_EQ(c.expected, oracle::ScanCoordinate(values, c.x)) << c.x << " straightforward";
    }
    EXPECT_EQ(-1, PartsA_CTVK::FindCoordinate({}, 1));
    EXPECT_EQ(-1, oracle::ScanCoordinate({}, 1));
}

// Values as SortUnique leaves them around a NaN (which keeps its place and
// may part equal or near values) or infinities, and coordinates that are
// not finite: the search answers as the scan.
TEST(Converter, CoordinateSearchAnswersAsTheScanAroundNaNAndInfinity)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<double>> lists = {
        {nan, 1, 5},          {1, 1, nan, 1, 5}, {1, 3, 3, nan, 3 + 0.5e-7, 7}, {2, nan},
        {-inf, -inf, 0.5, inf}, {nan, nan},        {-inf, inf},                   {0.5, 1, nan, 2, 3}};
    const double xs[] = {nan, inf, -inf, -5, 0.5, 1, 1 + 0.6e-7, 2, 3, 3 + 0.4e-7, 3 + 1.2e-7, 4, 6, 7, 100};
    for (size_t l = 0; l < lists.size(); ++l)
        for (double x : xs)
            EXPECT_EQ(oracle::ScanCoordinate(lists[l], x), PartsA_CTVK::FindCoordinate(lists[l], x))
                << "list " << l << " x " << x;
}

TEST(Converter, NearCoordinatesBindWithinTheirTolerance)
{
    // v, v + 0.6e-7 and v + 1.2e-7: the middle one merges into v's variable.
    const double v = 2;
    PartsA_CTVK model = models::Single(
        meshes::Poly({{0, 0, 0}, {v, 0, 0}, {v + 0.6e-7, 1, 0}, {v + 1.2e-7, 2, 0}, {4, 3, 0}}));
    MaPatE p = model.Convert();
    for (int i = 0; i < p.GetVertCount(); ++i) {
        const MaVert* vert = p.GetVert(i);
        const MaVarS* x = p.GetVarS(vert->GetIndices().x);
        ASSERT_TRUE(x);
        EXPECT_LT(std::fabs(x->GetValue() - vert->GetPosition().x), 1e-7) << i;
    }
}

TEST(Converter, FlatModelsGetHalfTheirSmallerSideBehindTheFace)
{
    struct Case {
        bool up;
        P3 moveBy;
        P3 point;
    } cases[] = {
        {true, {0, 0, 1}, {0, 0, 0}},    // facing +Z: lifted, point at the origin
        {false, {0, 0, 0}, {2, 4, 1}},   // facing -Z: in place, point at (W, D, H')
    };
    for (const auto& c : cases) {
        const P3A square = c.up ? meshes::Poly({{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 0}})
                                : meshes::Poly({{0, 0, 0}, {0, 4, 0}, {2, 4, 0}, {2, 0, 0}});
        PartsA_CTVK model;
        model.At(0).AddFace(square, 1);
        model.SetThickness();
        const Parts1 part = model.GetAt(0);
        ASSERT_EQ(1, part.GetPointCount());
        EXPECT_EQ(c.point, part.GetPointPos(0));
        EXPECT_EQ(c.moveBy, part.GetFacePolygon(0).GetAt(0));
    }
    // A model flat on two axes keeps its sizes: nothing added.
    PartsA_CTVK line;
    line.At(0).AddFace(meshes::Poly({{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}), 1);
    line.SetThickness();
    EXPECT_EQ(0, line.GetAt(0).GetPointCount());
}

TEST(Converter, SeveralPartsBecomeComponentsWithTheirRecords)
{
    PartsA_CTVK model = models::OneCube(P3(0, 0, 0));
    Parts1 second = models::OneCube(P3(3, 0, 0)).GetAt(0);
    second.SetName(L"right");
    model.Add(second);
    MaPatE p = model.Convert();
    ASSERT_EQ(2, p.GetCompCount());
    EXPECT_EQ(0, p.GetComp(0)->GetCompNo());
    EXPECT_EQ(1, p.GetComp(1)->GetCompNo());
    EXPECT_EQ(CString(L"right"), p.GetComp(1)->GetName());
    int faces[2] = {0, 0};
    for (int f = 0; f < p.GetFaceCount(); ++f)
        ++faces[p.GetFace(f)->GetComp()];
    EXPECT_EQ(6, faces[0]);
    EXPECT_EQ(6, faces[1]);
    for (int e = 0; e < p.GetEdgeCount(); ++e) {
        const MaEdge* edge = p.GetEdge(e);
        EXPECT_EQ(edge->GetComp(), p.GetVert(edge->GetStart())->GetComp()) << e;
    }
}

TEST(Converter, EdgeKindsFromLinesAndPens)
{
    // Lines only: 'l' edges.
    PartsA_CTVK lines;
    lines.At(0).AddLine({0, 0, 0}, {1, 1, 1});
    lines.At(0).AddLine({1, 1, 1}, {2, 0, 1});
    MaPatE a = lines.Convert();
    ASSERT_EQ(2, a.GetEdgeCount());
    for (int e = 0; e < 2; ++e)
        EXPECT_EQ('l', a.GetEdge(e)->GetDispChar());
    // A dashed pen: every edge 'a' (code 97).
    PartsA_CTVK dashed = models::OneCube(P3(0, 0, 0));
    dashed.At(0).SetPenStyle(2);
    MaPatE b = dashed.Convert();
    ASSERT_GT(b.GetEdgeCount(), 0);
    for (int e = 0; e < b.GetEdgeCount(); ++e)
        EXPECT_EQ(97, b.GetEdge(e)->GetDispFlag());
}

TEST(Converter, CountSettingNamesThePattern)
{
    Env env(KAVO_ProfileName());
    env.WriteInt(L"PartsCnvTV\\2010_10_30", L"Debug_SetName_Count", 1);
    PartsA_CTVK three = models::OneCube(P3(0, 0, 0));
    three.Add(models::OneCube(P3(2, 0, 0)).GetAt(0));
    three.Add(models::OneCube(P3(4, 0, 0)).GetAt(0));
    MaPatE p = three.Convert();
    PartsA_CTVK one = models::OneCube(P3(0, 0, 0));
    MaPatE q = one.Convert();
    env.WriteInt(L"PartsCnvTV\\2010_10_30", L"Debug_SetName_Count", 0);
    EXPECT_EQ(CString(L"Count = 3"), p.GetPartName());
    EXPECT_EQ(20101000, p.GetVersion());
    EXPECT_EQ(CString(L"Count = 1"), q.GetPartName());
    EXPECT_EQ(20060000, q.GetVersion());
}

TEST(Converter, LinkedPartsOnlyGetAReferencePartOfTheirOwn)
{
    PartsA_CTVK model = models::OneCube(P3(0, 0, 0));
    model.At(0).m_type = 1;
    model.Add(models::OneCube(P3(2, 0, 0)).GetAt(0));
    model.At(1).m_type = 1;
    MaPatE p = model.Convert();
    ASSERT_EQ(3, model.GetSize());
    EXPECT_EQ(CString(L"基準頂点"), model.GetAt(0).GetName());
    ASSERT_EQ(3, p.GetCompCount());
    EXPECT_EQ(CString(L"基準頂点"), p.GetComp(0)->GetName());
    EXPECT_EQ(1, p.GetComp(1)->GetType());
}

namespace {

// Every field of every vertex, face and edge record, with the lines: the
// fields the lines leave out (references as texts, positions) count too.
void ExpectSameRecords(const MaPat& want, const MaPat& got, size_t c)
{
    ASSERT_EQ(want.GetVertCount(), got.GetVertCount()) << c;
    for (int i = 0; i < want.GetVertCount(); ++i) {
        const MaVert &a = *want.GetVert(i), &b = *got.GetVert(i);
        EXPECT_EQ(a.GetText(), b.GetText()) << c << " vertex " << i;
        EXPECT_EQ(a.GetRefX() + L" " + a.GetRefY() + L" " + a.GetRefZ(),
                  b.GetRefX() + L" " + b.GetRefY() + L" " + b.GetRefZ()) << c << " vertex " << i;
        const Vector3<int> ra = a.GetIndices(), rb = b.GetIndices();
        EXPECT_TRUE(ra.x == rb.x && ra.y == rb.y && ra.z == rb.z) << c << " vertex " << i;
        EXPECT_TRUE(a.GetPosition() == b.GetPosition()) << c << " vertex " << i;
        EXPECT_EQ(a.GetSharp(), b.GetSharp()) << c << " vertex " << i;
    }
    ASSERT_EQ(want.GetFaceCount(), got.GetFaceCount()) << c;
    for (int i = 0; i < want.GetFaceCount(); ++i) {
        const MaFace &a = *want.GetFace(i), &b = *got.GetFace(i);
        EXPECT_EQ(a.GetText(), b.GetText()) << c << " face " << i;
        EXPECT_EQ(a.GetNo(), b.GetNo()) << c << " face " << i;
        ASSERT_EQ(a.GetVertexCount(), b.GetVertexCount()) << c << " face " << i;
        for (int k = 0; k < a.GetVertexCount(); ++k)
            EXPECT_EQ(a.GetVertex(k), b.GetVertex(k)) << c << " face " << i;
        EXPECT_TRUE(a.GetNormal() == b.GetNormal()) << c << " face " << i;
    }
    ASSERT_EQ(want.GetEdgeCount(), got.GetEdgeCount()) << c;
    for (int i = 0; i < want.GetEdgeCount(); ++i) {
        const MaEdge &a = *want.GetEdge(i), &b = *got.GetEdge(i);
        EXPECT_EQ(a.GetText(), b.GetText()) << c << " edge " << i;
        EXPECT_EQ(a.GetDispChar(), b.GetDispChar()) << c << " edge " << i;
        EXPECT_EQ(a.GetDispFlag(), b.GetDispFlag()) << c << " edge " << i;
    }
}

// Coordinates repeated many times, in chains closer than 1e-7, at -0 and
// next to the box's size (3 by 3 by 1).
Parts1 ChainsPart()
{
    Parts1 chains;
    const double xs[] = {0, -0.0, 1, 1 + 0.6e-7, 1 + 1.2e-7, 1 + 1.8e-7, 2, 2 + 0.4e-7, 3 - 0.5e-7, 3};
    for (size_t i = 0; i + 1 < std::size(xs); ++i)
        for (int y = 0; y < 3; ++y)
            chains.AddFace(meshes::Poly({{xs[i], double(y), 0}, {xs[i + 1], double(y), 0.5},
                                         {xs[i + 1], y + 1.0, 1}, {xs[i], y + 1 - 0.7e-7, 1}}),
                           1);
    return chains;
}

// Parts whose records take the less common roads: lines without edges, a
// dashed pen, several parts, a second face list, repeated corners, marked
// points, a flat model.
std::vector<PartsA_CTVK> OddModels()
{
    std::vector<PartsA_CTVK> models;
    PartsA_CTVK lines;
    lines.At(0).AddLine({0, 0, 0}, {1, 1, 1});
    lines.At(0).AddLine({1, 1, 1}, {2, 0.5, 1});
    models.push_back(lines);
    PartsA_CTVK two = models::OneCube(P3(0, 0, 0));
    Parts1 dashed = models::OneCube(P3(3, 0.25, 0)).GetAt(0);
    dashed.SetPenStyle(2);
    dashed.AddFace0(meshes::Poly({{3, 0, 2}, {4, 0, 2}, {4, 1, 2}}), 1);
    dashed.AddPoint2(P3(3, 0.25, 0), 5);
    two.Add(dashed);
    models.push_back(two);
    Parts1 repeated;
    repeated.AddFace(meshes::Poly({{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 0, 0}}), 1);
    repeated.AddFace(meshes::Poly({{0, 0, 0}, {2, 3, 0}, {0.5, 3, 1}}), 1);
    models.push_back(models::FromPart(repeated));
    models.push_back(models::Single(meshes::Poly({{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}})));
    models.push_back(models::FromPart(ChainsPart()));
    Parts1 withNaN = ChainsPart();
    P3A table;
    for (int i = 0; i < withNaN.GetVertexCount(); ++i)
        table.Add(withNaN.GetVertex(i));
    table.At(table.GetSize() / 2).x = std::numeric_limits<double>::quiet_NaN();
    withNaN.SetVertices(table);
    models.push_back(models::FromPart(withNaN));
    return models;
}

} // namespace

TEST(Converter, StraightforwardAndFastSearchesWriteTheSameText)
{
    PinnedSaveInfo pinned;
    std::mt19937 rng(34);
    std::vector<PartsA_CTVK> cases;
    for (int k = 0; k < 4; ++k)
        cases.push_back(models::RandomModel(rng, 200 + 400 * k));
    cases.push_back(models::FromPart(meshes::UVSphere(16, 24)));
    cases.push_back(models::FromPart(meshes::SubdividedCube(6)));
    cases.push_back(models::FromPart(meshes::DiscFan(64, &rng)));
    cases.push_back(models::FromPart(meshes::TriangleSoup(300, rng)));
    cases.push_back(models::FromPart(meshes::Grid(12, true, rng)));
    for (const PartsA_CTVK& odd : OddModels())
        cases.push_back(odd);
    for (size_t c = 0; c < cases.size(); ++c) {
        PartsA_CTVK fastModel = cases[c];
        oracle::PlainConverter straightModel(cases[c]);
        MaPatE fast = fastModel.Convert();
        MaPatE straight = straightModel.Convert();
        EXPECT_EQ(models::TvkText(straight), models::TvkText(fast)) << c;
        ExpectSameRecords(straight, fast, c);
    }
}

// The coordinate variables and the vertices' references of a part whose
// coordinates repeat, chain within 1e-7 and hold a NaN (which keeps its
// place in the sort of the values: at the start, amid, at the end of the
// table) or equal infinities (which the sort does not merge), as the
// straightforward form binds them.
TEST(Converter, CoordinateVariablesOfRepeatedAndNaNValuesAsTheStraightforwardForm)
{
    const Parts1 chains = ChainsPart();
    std::vector<Parts1> parts{chains};
    const int n = chains.GetVertexCount();
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Positions and the x put there: a NaN first, amid, last; two equal infinities.
    const std::vector<std::vector<std::pair<int, double>>> odd = {
        {{0, nan}}, {{n / 2, nan}}, {{n - 1, nan}}, {{3, inf}, {n / 2, inf}, {n / 2 + 1, -inf}}};
    for (const auto& changes : odd) {
        P3A table;
        for (int i = 0; i < n; ++i)
            table.Add(chains.GetVertex(i));
        for (const auto& [at, x] : changes)
            table.At(at).x = x;
        parts.push_back(chains);
        parts.back().SetVertices(table);
    }
    for (size_t c = 0; c < parts.size(); ++c) {
        MaPatE want, got;
        std::vector<int> wantMap, gotMap;
        PartsA_CTVK model;
        oracle::PlainConverter plain;
        plain.MakeSizeVars(want, 3, 3, 1);
        plain.MakeVarsVerts(want, 3, 3, 1, parts[c], wantMap, -1);
        model.MakeSizeVars(got, 3, 3, 1);
        model.MakeVarsVerts(got, 3, 3, 1, parts[c], gotMap, -1);
        EXPECT_EQ(wantMap, gotMap) << c;
        ASSERT_EQ(want.GetVarCount(), got.GetVarCount()) << c;
        for (int i = 0; i < want.GetVarCount(); ++i)
            EXPECT_EQ(want.GetVarS(i)->GetText(), got.GetVarS(i)->GetText()) << c << " variable " << i;
        ASSERT_EQ(want.GetVertCount(), got.GetVertCount()) << c;
        for (int i = 0; i < want.GetVertCount(); ++i) {
            const Vector3<int> a = want.GetVert(i)->GetIndices(), b = got.GetVert(i)->GetIndices();
            EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << c << " vertex " << i;
        }
    }
}

// Large parts (over 8192 vertices and faces) convert as the
// straightforward converter does, record for record.
TEST(Converter, LargePartsConvertAsTheStraightforwardConverter)
{
    PinnedSaveInfo pinned;
    std::mt19937 rng(35);
    std::vector<PartsA_CTVK> cases;
    cases.push_back(models::RandomModel(rng, 600));
    // Over 8192 vertices and faces.
    Parts1 sphere = meshes::UVSphere(70, 150);
    P3A grid;
    for (int i = 0; i < sphere.GetVertexCount(); ++i) {
        const P3 p = sphere.GetVertex(i) * 40.0;
        grid.Add(P3(std::round(p.x * 64) / 64, std::round(p.y * 64) / 64, std::round(p.z * 64) / 64));
    }
    sphere.SetVertices(grid);
    cases.push_back(models::FromPart(sphere));
    cases.push_back(models::FromPart(meshes::TriangleSoup(400, rng)));
    for (size_t c = 0; c < cases.size(); ++c) {
        PartsA_CTVK fastModel = cases[c];
        oracle::PlainConverter straightModel(cases[c]);
        MaPatE fast = fastModel.Convert();
        MaPatE straight = straightModel.Convert();
        EXPECT_EQ(models::TvkText(straight), models::TvkText(fast)) << c;
        ExpectSameRecords(straight, fast, c);
    }
}

// Records of many vertices, faces and edges are built on the thread team:
// the same text and records on one thread and on eight.
TEST(Converter, ManyRecordsAreTheSameOnAnyThreadCount)
{
    PinnedSaveInfo pinned;
    // Over 32768 vertices, faces and edges.
    const PartsA_CTVK model = models::FromPart(meshes::UVSphere(130, 260));
    ASSERT_GT(model.GetAt(0).GetVertexCount(), 32768);
    const ScopedThreadCount restoreThreads;
    const auto convertOn = [&model](int threads) {
        omp_set_num_threads(threads);
        PartsA_CTVK copy = model;
        return std::make_unique<MaPatE>(copy.Convert());
    };
    const auto one = convertOn(1), eight = convertOn(8);
    EXPECT_EQ(models::TvkText(*one), models::TvkText(*eight));
    ExpectSameRecords(*one, *eight, 0);
}

// A listener hears the stages in their order, a part's stages once per
// part; it changes nothing of the pattern and is gone when Convert ends.
TEST(Converter, StagesAreToldInOrderAndChangeNothing)
{
    PinnedSaveInfo pinned;
    PartsA_CTVK model = models::OneCube(P3(0, 0, 0));
    model.Add(models::OneCube(P3(2, 0, 0)).GetAt(0));
    PartsA_CTVK quiet = model;
    std::vector<std::string> told;
    ConvertOptions options;
    options.stages = [&told](const char* stage) { told.push_back(stage); };
    MaPatE heard = model.Convert(options);
    const std::vector<std::string> part = {"MakeVarsVerts: variables", "MakeVarsVerts: vertices", "MakeFaces",
                                           "MakeEdges", "Recalc"};
    std::vector<std::string> expected = {"Move, trim, thickness", "AddReferencePoints"};
    for (int i = 0; i < 2; ++i)
        expected.insert(expected.end(), part.begin(), part.end());
    expected.insert(expected.end(),
                    {"MakeBoxJoints", "OrderVertices", "RenameSameNameVars", "DeleteUnusedVars", "SortVars"});
    EXPECT_EQ(expected, told);
    MaPatE unheard = quiet.Convert();
    EXPECT_EQ(models::TvkText(unheard), models::TvkText(heard));
    told.clear();
    model.Convert();
    EXPECT_TRUE(told.empty());
}

// Parts released as soon as they are read give the same pattern, one part
// or several, and are gone when Convert ends; without the option they stay.
TEST(Converter, ReleasedPartsGiveTheSamePattern)
{
    PinnedSaveInfo pinned;
    std::mt19937 rng(36);
    PartsA_CTVK two = models::OneCube(P3(0, 0, 0));
    two.Add(models::OneCube(P3(2, 0, 0)).GetAt(0));
    // Point elements in both parts: their order gives the vertex order.
    PartsA_CTVK pointed = two;
    pointed.At(1).AddPoint(P3(2.5, 0.5, 0.5));
    pointed.At(0).AddPoint(P3(0.5, 0.25, 0.5));
    // The grid's faces and edges are taken in more than one block.
    const PartsA_CTVK cases[] = {models::OneCube(P3(0, 0, 0)), two, pointed, models::RandomModel(rng, 300),
                                 models::FromPart(meshes::TriangleSoup(200, rng)),
                                 models::FromPart(meshes::Grid(50, true, rng))};
    for (size_t c = 0; c < std::size(cases); ++c) {
        PartsA_CTVK kept = cases[c], released = cases[c];
        ConvertOptions options;
        options.releaseParts = true;
        MaPatE a = kept.Convert(), b = released.Convert(options);
        EXPECT_EQ(models::TvkText(a), models::TvkText(b)) << c;
        EXPECT_EQ(0, released.GetSize()) << c;
        EXPECT_GT(kept.GetSize(), 0) << c;
    }
}

// With the face editing switches on, faces are read from their lines in
// both forms (the switches close a ring).
TEST(Converter, FaceEditingSwitchesActOnBothForms)
{
    PinnedSaveInfo pinned;
    Env env(KAVO_ProfileName());
    env.WriteInt(L"Debug\\MaPat", L"FaceEdit", 1);
    env.WriteInt(L"Debug\\MaPat", L"FaceLastSet", 1);
    ResetFaceEditSwitch();
    PartsA_CTVK fastModel = models::OneCube(P3(0, 0, 0));
    oracle::PlainConverter straightModel(fastModel);
    MaPatE fast = fastModel.Convert();
    ResetFaceEditSwitch();
    MaPatE straight = straightModel.Convert();
    env.WriteInt(L"Debug\\MaPat", L"FaceEdit", 0);
    env.WriteInt(L"Debug\\MaPat", L"FaceLastSet", 0);
    ResetFaceEditSwitch();
    ASSERT_GT(fast.GetFaceCount(), 0);
    EXPECT_EQ(5, fast.GetFace(0)->GetVertexCount());
    EXPECT_EQ(models::TvkText(straight), models::TvkText(fast));
    ExpectSameRecords(straight, fast, 0);
}

// Converted models of every shape get the size of the box their built copy
// measures, which the writer now finds without building it.
TEST(Converter, SizeLineIsTheBoxOfTheBuiltCopy)
{
    PinnedSaveInfo pinned;
    PatSaveSettings settings(20052000);
    std::mt19937 rng(37);
    std::vector<PartsA_CTVK> cases;
    for (int k = 0; k < 3; ++k)
        cases.push_back(models::RandomModel(rng, 200 + 300 * k));
    cases.push_back(models::FromPart(meshes::DiscFan(64, &rng)));
    cases.push_back(models::FromPart(meshes::TriangleSoup(300, rng)));
    cases.push_back(models::FromPart(meshes::Grid(12, true, rng)));
    for (const PartsA_CTVK& odd : OddModels())
        cases.push_back(odd);
    for (size_t c = 0; c < cases.size(); ++c) {
        MaPatE p = cases[c].Convert();
        p.SetBox(Box3());
        const std::wstring built = BuiltSizeLine(p);
        if (!built.empty()) {
            EXPECT_EQ(built, WrittenSizeLine(p)) << c;
        }
    }
}
