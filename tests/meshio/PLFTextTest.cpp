/*
 * Checks the text side of the PLF readers, from single lines up to whole .efk and .eud files. The
 * first tests feed literal lines to the line parsers and to the readers that walk a line list by
 * index. The later ones read fixtures or scratch files through efk_To_BSP, which keeps control
 * points, degrees and knots, and through EFK_Read and eud_To_PLF, which give lists of drawable
 * records. Results are mostly compared as short strings made by Kinds, so one expectation covers
 * the number, order, kind and size of the records.
 */
#include <gtest/gtest.h>

#include "geometry/CurveSampling.h"
#include "meshio/EFK.h"
#include "meshio/EUD.h"
#include "platform/SysPath.h"
#include "system/TextFiles.h"
#include "tests/common/Scratch.h"
#include "tests/common/ScratchFileAt.h"
#include "tests/meshio/MeshTestUtil.h"

namespace {

// Compares exactly, without a tolerance. A call with three numbers also demands a weight of 1,
// since w defaults to it.
bool At(const Vector4<double>& p, double x, double y, double z, double w = 1)
{
    return p.x == x && p.y == y && p.z == z && p.w == w;
}

// Both lists are wrapped in records of the same kind, so the comparison of PLF_Rec can differ
// through the points alone.
bool Same(const Double4List& a, const Double4List& b)
{
    return PLF_Rec('L', a) == PLF_Rec('L', b);
}

// Writes each record as its kind letter followed by its point count: two L records of two points
// give "L2L2", and an empty list gives an empty string.
std::string Kinds(const PLF_List& list)
{
    std::string kinds;
    for (const PLF_Rec& r : list)
        kinds += char(r.kind) + std::to_string(r.points.size());
    return kinds;
}

std::vector<std::string> Kinds(const PLF_Sets& sets)
{
    std::vector<std::string> out;
    for (const PLF_List& l : sets)
        out.push_back(Kinds(l));
    return out;
}

} // namespace

TEST(PLFTextTest, LineKindsAndFields)
{
    // After leading blanks, a digit or a signed digit makes a point line. A leading point does
    // not, nor does a digit outside ASCII such as U+0661, and a lower-case c is no keyword.
    struct Case {
        const wchar_t* line;
        wchar_t kind;
    } cases[] = {{L"1,2,3", 'p'}, {L"+1", 'p'}, {L"-1", 'p'}, {L".5,1,2", 'n'}, {L"  \t1,2", 'p'},
                 {L"   ", 'n'},     {L"", 'n'},   {L"# x", 'n'}, {L"// x", 'n'},  {L"c,1", 'n'},
                 {L"C,1", 'C'},     {L" M,1", 'M'}, {L"T", 'T'}, {L"\x0661", 'n'}};
    for (const Case& c : cases)
        EXPECT_EQ(PLFLineKind(c.line), c.kind) << c.line;
    EXPECT_TRUE(At(ParsePLFPoint(L"1;2,3"), 1, 2, 3));
    EXPECT_TRUE(At(ParsePLFPoint(L"1 2 3"), 1, 0, 0)) << "blanks do not separate fields";
    // An unreadable field becomes 0 and keeps its place, the fourth field is the weight, and the
    // fifth is ignored.
    EXPECT_TRUE(At(ParsePLFPoint(L"1,x,3,0.5,9"), 1, 0, 3, 0.5));
    EXPECT_TRUE(IsPLFCountPointLine(L"1 2 3"));
    EXPECT_FALSE(IsPLFCountPointLine(L"1,2,3"));
    const PLFCount c = ParseCountLine(L"3,4");
    EXPECT_EQ(c.count, 3u);
    EXPECT_EQ(c.per, 4u);
    // 4294967296 is one more than 32 bits hold; the count stays at the largest value, 4294967295,
    // instead of wrapping to 0.
    EXPECT_EQ(ParseCountLine(L"C,4294967296,-1").count, 4294967295u) << "32-bit wcstoul";
    EXPECT_FALSE(ParseCountLine(L"C").given);
    EXPECT_EQ(ParseOrderLine(L"M,3"), std::make_pair(3, 0));
    EXPECT_EQ(ParseOrderLine(L"L,3,3"), std::make_pair(0, 0));
    EXPECT_EQ(ParseKnotLine(L"T,,'0 0 1 1'"), (std::vector<std::vector<double>>{{0, 0, 1, 1}}));
    EXPECT_EQ(ParseKnotLine(L"T,0 1,2 3").size(), 2u);
    EXPECT_TRUE(ParseKnotLine(L"T").empty());
}

TEST(PLFTextTest, PointRunsStopWhereThePartSays)
{
    const std::vector<std::wstring> lines = {L"1,2,3", L"#", L"4,5,6", L"L", L"7,8,9"};
    // The index is both input and output, so it goes back to 0 before every read that should start
    // at the first line.
    size_t i = 0;
    EXPECT_EQ(ReadPLFPoints(lines, i, -1).size(), 1u);
    EXPECT_EQ(i, 1u) << "a run stops on the ignored line";
    i = 0;
    EXPECT_EQ(ReadPLFPoints(lines, i, 2).size(), 2u);
    EXPECT_EQ(i, 2u) << "on the last point line read";
    i = 0;
    EXPECT_EQ(ReadPLFPoints(lines, i, 5).size(), 2u);
    EXPECT_EQ(i, 3u) << "on the line that ended the count";
    i = 0;
    // The ignored line splits the block into two runs of one point each, and the read ends on the
    // L line at index 3.
    const PLF_List block = ReadPLFBlock(lines, i, 'F');
    EXPECT_EQ(Kinds(block), "F1F1");
    EXPECT_EQ(i, 3u);
}

TEST(PLFTextTest, EfkBlocks)
{
    const std::vector<BSP_Rec> recs = efk_To_BSP(Fixture("blocks.efk"));
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(Kinds(recs[0].polylines), "L2L2");
    EXPECT_TRUE(At(recs[0].polylines[1].points[0], 1, 1, 0));
    EXPECT_EQ(Kinds(recs[1].polylines), "F3");
    EXPECT_TRUE(recs[1].rows.empty());
    EXPECT_EQ(Kinds(EFK_Read(Fixture("blocks.efk"))), (std::vector<std::string>{"L2L2", "F3"}));
}

// The tool family's own writing: a "#" header, then F, L and P blocks that
// come back unchanged, one list per block.
TEST(PLFTextTest, EfkOfTheWriter)
{
    const PLF_Sets sets = EFK_Read(Fixture("writer.efk"));
    EXPECT_EQ(Kinds(sets), (std::vector<std::string>{"F3", "L2L2", "P1"}));
    EXPECT_TRUE(At(sets[0][0].points[1], 10, 0, 0));

    const std::wstring path = Fixture("writer.efk");
    const GonsA model = GonsA_FromEFK(path.c_str(), false);
    EXPECT_EQ(model.GetName(), path);
    EXPECT_TRUE(model.GetFlag());
    ASSERT_EQ(model.size(), 3u);
    EXPECT_EQ(model[0].GetColor(), 0x606060);
    EXPECT_EQ(model[1].GetColor(), 0x0000C0);
    EXPECT_EQ(model[2].GetColor(), 0x00C000);
    EXPECT_EQ(model[0].GetCountPoly(), 1);
    EXPECT_EQ(model[1].GetCountPoint(), 4);
    // The four points of the two L records are numbered through the set, giving 0-1 and 2-3. The
    // single point of the P block becomes a line from point 0 to itself.
    EXPECT_EQ(model[1].Lines(), (GonsLineList{{0, 1}, {2, 3}}));
    EXPECT_EQ(model[2].Lines(), (GonsLineList{{0, 0}}));
}

TEST(PLFTextTest, EfkPointLines)
{
    const std::vector<BSP_Rec> recs = efk_To_BSP(Fixture("points.efk"));
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(Kinds(recs[0].polylines), "P3L3");
    EXPECT_TRUE(At(recs[0].polylines[0].points[0], 1, 2, 3)) << "leading blanks, and .5 ignored";
    EXPECT_TRUE(At(recs[0].polylines[0].points[2], 1, 0, 0)) << "1 2 3 inside a run";
    ASSERT_EQ(recs[1].rows.size(), 1u) << "1 2 3 where an item begins: count 1";
    EXPECT_TRUE(At(recs[1].rows[0][0], 5, 5, 5));
}

TEST(PLFTextTest, EfkCurves)
{
    const std::vector<BSP_Rec> recs = efk_To_BSP(Fixture("curves.efk"));
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].rows.size(), 1u);
    EXPECT_EQ(recs[0].rows[0].size(), 4u);
    EXPECT_EQ(recs[0].uDegree, 0);
    for (int k : {1, 2}) {
        EXPECT_EQ(recs[k].uDegree, 3);
        EXPECT_EQ(recs[k].vDegree, 0);
        ASSERT_EQ(recs[k].rows.size(), 1u);
        EXPECT_EQ(recs[k].rows[0].size(), 6u);
    }
    const PLF_Sets sets = EFK_Read(Fixture("curves.efk"));
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_TRUE(Same(sets[0][0].points, recs[0].rows[0])) << "degree 0: through the control points";
    ASSERT_EQ(sets[1].size(), 1u);
    EXPECT_EQ(sets[1][0].kind, 'L');
    // The order is the degree plus one, 3 + 1 = 4, and six control points give 2 * 6 = 12 samples.
    EXPECT_TRUE(Same(sets[1][0].points, CurveToPolyline(recs[1].rows[0], 4, 12))) << "order 4, 2n samples";
}

TEST(PLFTextTest, EfkSurfaceAndKnots)
{
    const std::vector<BSP_Rec> recs = efk_To_BSP(Fixture("surface.efk"));
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].rows.size(), 3u);
    EXPECT_EQ(recs[0].uDegree, 2) << "C,3,4 without an order line";
    EXPECT_EQ(recs[0].vDegree, 2);
    EXPECT_EQ(recs[1].uKnots, (std::vector<double>{0, 0, 1, 1})) << "quoted, after an empty field";
    EXPECT_TRUE(recs[1].vKnots.empty());
    EXPECT_EQ(recs[1].uDegree, 1);

    const PLF_Sets sets = EFK_Read(Fixture("surface.efk"));
    ASSERT_EQ(sets.size(), 2u);
    // Without this check an empty list would pass the loop below unnoticed.
    ASSERT_FALSE(sets[0].empty());
    for (const PLF_Rec& r : sets[0])
        EXPECT_EQ(r.kind, 'F');
}

TEST(PLFTextTest, EfkEmptyEvaluationStillAppended)
{
    ScratchFolder scratch;
    // Three points of degree 2 call for 3 + 2 + 1 = 6 knots, but the T line gives two. The curve
    // yields no record, yet its empty list keeps its place ahead of the F block.
    const PLF_Sets sets = EFK_Read(Written(scratch, "short.efk", "M,2,0\nT,0 1\n0,0,0\n1,0,0\n2,1,0\nF\n0,0,0\n"));
    EXPECT_EQ(Kinds(sets), (std::vector<std::string>{"", "F1"}));
    EXPECT_TRUE(EFK_Read(scratch.WidePath("/missing.efk")).empty());
}

// Count lines bound the reading loops only: huge counts, orders and a count
// larger than the points cost nothing.
TEST(PLFTextTest, CountsAreLoopBounds)
{
    ScratchFolder scratch;
    // Reserving memory for 4000000000 by 4000000000 points would fail, so this passes only while
    // storage grows with the lines really read.
    const std::wstring count = Written(scratch, "huge.efk", "C,4000000000,4000000000\n1,2,3\n#\n4,5,6\n");
    const std::vector<BSP_Rec> recs = efk_To_BSP(count);
    ASSERT_EQ(recs.size(), 1u);
    ASSERT_EQ(recs[0].rows.size(), 1u) << "the rows end with the lines";
    EXPECT_EQ(recs[0].rows[0].size(), 2u) << "ignored lines are skipped inside a row";
    EXPECT_EQ(recs[0].uDegree, 2);

    const std::wstring order = Written(scratch, "order.efk", "M,4000000000,0\n0,0,0\n1,0,0\n2,1,0\n");
    const PLF_Sets sets = EFK_Read(order);
    ASSERT_EQ(sets.size(), 1u);
    // Only the kind letter is compared; the number of points is left open.
    EXPECT_EQ(Kinds(sets[0]).substr(0, 1), "L") << "an order above the points is what the curve gives";

    const PLF_Sets eud = eud_To_PLF(Written(scratch, "huge.eud", "C,4000000000,4000000000\n1,2,3\n"));
    EXPECT_EQ(Kinds(eud), (std::vector<std::string>{"C1"}));
    EXPECT_EQ(Kinds(eud_To_PLF(Written(scratch, "count.eud", "4000000000\n1,1,1\n"))),
              (std::vector<std::string>{"C1"}));
}

TEST(PLFTextTest, EudEdgeCases)
{
    const PLF_Sets sets = eud_To_PLF(Fixture("edges.eud"));
    EXPECT_EQ(Kinds(sets), (std::vector<std::string>{"C3C3", "C4", "F2", "C2C2", "p2", "p1"}));
    EXPECT_TRUE(At(sets[3][1].points[0], 0, 1, 3)) << "the L line is consumed by an empty try";
    EXPECT_TRUE(eud_To_PLF(L"").empty());
}
