/*
 * Checks how PLF records, point lists tagged with a kind letter, become columns and Parts
 * geometry. Row builds the input and ColumnSizes reduces a transposed grid to plain lengths that
 * compare easily. The tests go from the transpose through grid edges to whole lists and outline
 * sets, judging mostly by counts of points, lines, edges and faces. Each test builds its own data,
 * so no order between them is needed.
 */
#include <gtest/gtest.h>

#include "app/PLFParts.h"
#include "parts/Parts.h"
#include "parts/Parts1.h"
#include "parts/PartsA.h"

namespace {

Double4List Row(std::initializer_list<std::array<double, 3>> points)
{
    Double4List row;
    for (const auto& p : points)
        row.emplace_back(p[0], p[1], p[2], 1.0);
    return row;
}

std::vector<size_t> ColumnSizes(const std::vector<Double4List>& columns)
{
    std::vector<size_t> sizes;
    for (const Double4List& c : columns)
        sizes.push_back(c.size());
    return sizes;
}

} // namespace

// Columns run to the longest row: the points of a longer row are never lost.
TEST(PLFPartsTest, TransposeKeepsEveryPoint)
{
    const Double4List two = Row({{0, 0, 0}, {1, 0, 0}});
    const Double4List five = Row({{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}});
    const Double4List three = Row({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    // Column j takes the j-th point of each row that has one: rows of 2 and 5 points give 2, 2, 1,
    // 1, 1 in either order. An empty row adds nothing.
    struct Case {
        std::vector<Double4List> rows;
        std::vector<size_t> sizes;
    } cases[] = {
        {{}, {}},
        {{two, five}, {2, 2, 1, 1, 1}},
        {{five, two}, {2, 2, 1, 1, 1}},
        {{three, three}, {2, 2, 2}},
        {{Double4List(), two}, {1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColumnSizes(TransposePointLists(c.rows)), c.sizes);

    const std::vector<Double4List> columns = TransposePointLists(std::vector<Double4List>{two, five});
    // Stops on a wrong count, since columns[4] below would read past the end.
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_EQ(columns[4][0].x, 4.0);
    // Points in a column keep row order: y 0 is from the first row, y 1 from the second.
    EXPECT_EQ(columns[1][0].y, 0.0);
    EXPECT_EQ(columns[1][1].y, 1.0);
}

TEST(PLFPartsTest, GridEdgesFollowRowsAndColumns)
{
    Parts parts;
    AddGridEdges(Vector3ListsFromPLF({PLF_Rec('C', Row({{0, 0, 0}, {1, 0, 0}})),
                                      PLF_Rec('C', Row({{0, 1, 0}, {1, 1, 0}, {2, 1, 0}}))}),
                 parts);
    // Rows 1 + 2 edges, columns 1 + 1 + 0 (the third column has one point).
    EXPECT_EQ(parts.GetLineCount(), 5);
    EXPECT_EQ(parts.GetEdgeCount(), 5);
}

// A list of several records of another kind adds its grid once, however
// many such records it holds.
TEST(PLFPartsTest, GridAddedOncePerList)
{
    const PLF_List list = {PLF_Rec('C', Row({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}})),
                           PLF_Rec('C', Row({{0, 1, 0}, {1, 1, 0}, {2, 1, 0}}))};
    const Parts parts = PLFToParts(list);
    EXPECT_EQ(parts.GetPointCount(), 6);
    // Two rows of three points give 2 each, three columns of two points 1 each: 7.
    EXPECT_EQ(parts.GetLineCount(), 2 + 2 + 3);
    EXPECT_EQ(parts.GetEdgeCount(), 2 + 2 + 3);
    // One face per grid cell: (2 - 1) * (3 - 1) = 2.
    EXPECT_EQ(parts.GetFaceCount(), 2);

    PLF_List mixed = list;
    mixed.push_back(PLF_Rec('P', Row({{5, 5, 5}, {6, 6, 6}})));
    const Parts withPoints = PLFToParts(mixed);
    EXPECT_EQ(withPoints.GetPointCount(), 6 + 2 + 2) << "the grid holds the 'P' record's points too";
}

TEST(PLFPartsTest, RecordsByKind)
{
    const Double4List square = Row({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    struct Case {
        uint16_t kind;
        int points, face0, faces;
    } cases[] = {
        {'P', 4, 0, 0},
        {'L', 0, 1, 0},
        {'F', 0, 0, 1},
        {'C', 4, 1, 0}, // another kind alone in its list: points and one first-list face
    };
    for (const Case& c : cases) {
        const Parts parts = PLFToParts({PLF_Rec(c.kind, square)});
        // The cast prints the kind as a letter; a uint16_t would print as a number.
        EXPECT_EQ(parts.GetPointCount(), c.points) << char(c.kind);
        EXPECT_EQ(parts.GetFace0Count(), c.face0) << char(c.kind);
        EXPECT_EQ(parts.GetFaceCount(), c.faces) << char(c.kind);
    }
    Parts parts;
    // The single-record call answers false for 'C', though PLFToParts made points and a face of
    // the same record above.
    EXPECT_FALSE(AddPLFToParts(PLF_Rec('C', square), parts));
    EXPECT_EQ(PLFToParts({PLF_Rec('P', Row({{1, 2, 3}}))}).GetPointCount(), 0) << "one point adds nothing";
}

TEST(PLFPartsTest, PartsColouredByListIndex)
{
    const PLF_Rec outline('L', Row({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    const PartsA model = OutlineSetsToPartsA({{outline}, {}, {outline}});
    // The empty middle set makes no part, so part 1 comes from the third set.
    ASSERT_EQ(model.GetCount(), 2);
    EXPECT_EQ(model.GetAt(0).GetPenColor(), IndexToColor8(0));
    EXPECT_EQ(model.GetAt(1).GetPenColor(), COLORREF(0x00C000));
    EXPECT_EQ(model.GetAt(1).GetPenStyle(), 0);
    EXPECT_EQ(model.GetAt(1).GetFace0Count(), 1);
}

TEST(PLFPartsTest, Conversions)
{
    // 1 + 0 + 2 points: the empty list adds nothing.
    EXPECT_EQ(JoinPLFPoints({Row({{1, 0, 0}}), {}, Row({{2, 0, 0}, {3, 0, 0}})}).size(), 3u);
    const Vector3List flat = Vector3ListFromVector2({{1, 2}, {3, 4}});
    ASSERT_EQ(flat.size(), 2u);
    EXPECT_EQ(flat[1].x, 3.0);
    EXPECT_EQ(flat[1].y, 4.0);
    EXPECT_EQ(flat[1].z, 0.0);
}
