/*
 * Checks how lists of outline records become parts, mostly by counting the points, lines, edges
 * and faces that small hand-written rows give. The first tests take the steps one at a time: rows
 * to columns, grid edges, records by kind, colours, point list conversions. The last one goes
 * round the loop: a cleaned model becomes outlines, one side may be altered, and the model rebuilt
 * by the short way is held against one made and cleaned step by step. Order matters there, because
 * the short way may empty the parts handed to it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "conversion/PartsA_C3D.h"
#include "outline/OutlineSets.h"
#include "outline/PLFParts.h"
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
    struct Case {
        // With rows of 2 and 5 points, columns 0 and 1 take a point from both rows and columns 2
        // to 4 one from the longer row alone, in either order of the rows. An empty row adds
        // nothing to a column.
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

    // Inside a column the points follow the order of the rows: column 1 holds y = 0 from the first
    // row, then y = 1 from the second.
    const std::vector<Double4List> columns = TransposePointLists(std::vector<Double4List>{two, five});
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_EQ(columns[4][0].x, 4.0);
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
    // Two rows of three points: 2 edges along each row and 3 across give 7, and the two cells
    // between the rows give the 2 faces.
    const PLF_List list = {PLF_Rec('C', Row({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}})),
                           PLF_Rec('C', Row({{0, 1, 0}, {1, 1, 0}, {2, 1, 0}}))};
    const Parts parts = PLFToParts(list);
    EXPECT_EQ(parts.GetPointCount(), 6);
    EXPECT_EQ(parts.GetLineCount(), 2 + 2 + 3);
    EXPECT_EQ(parts.GetEdgeCount(), 2 + 2 + 3);
    EXPECT_EQ(parts.GetFaceCount(), 2);

    // Ten points: the grid takes the three records, 6 + 2, and the 'P' record adds its own 2
    // again.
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
        EXPECT_EQ(parts.GetPointCount(), c.points) << char(c.kind);
        EXPECT_EQ(parts.GetFace0Count(), c.face0) << char(c.kind);
        EXPECT_EQ(parts.GetFaceCount(), c.faces) << char(c.kind);
    }
    Parts parts;
    // Taken by itself, a 'C' record is turned down with false; it yields parts through its list,
    // as the 4 points in the table show.
    EXPECT_FALSE(AddPLFToParts(PLF_Rec('C', square), parts));
    EXPECT_EQ(PLFToParts({PLF_Rec('P', Row({{1, 2, 3}}))}).GetPointCount(), 0) << "one point adds nothing";
}

TEST(PLFPartsTest, PartsColouredByListIndex)
{
    const PLF_Rec outline('L', Row({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    // The empty middle list makes no part, so the second part comes from list 2. Its colour has to
    // follow that list index rather than its place 1 in the model.
    const PartsA model = OutlineSetsToPartsA({{outline}, {}, {outline}});
    ASSERT_EQ(model.GetCount(), 2);
    EXPECT_EQ(model.GetAt(0).GetPenColor(), IndexToColor8(0));
    EXPECT_EQ(model.GetAt(1).GetPenColor(), COLORREF(0x00C000));
    EXPECT_EQ(model.GetAt(1).GetPenStyle(), 0);
    EXPECT_EQ(model.GetAt(1).GetFace0Count(), 1);
}

TEST(PLFPartsTest, Conversions)
{
    EXPECT_EQ(JoinPLFPoints({Row({{1, 0, 0}}), {}, Row({{2, 0, 0}, {3, 0, 0}})}).size(), 3u);
    const Vector3List flat = Vector3ListFromVector2({{1, 2}, {3, 4}});
    ASSERT_EQ(flat.size(), 2u);
    EXPECT_EQ(flat[1].x, 3.0);
    EXPECT_EQ(flat[1].y, 4.0);
    EXPECT_EQ(flat[1].z, 0.0);
}

namespace {

using Corners = std::vector<P3>;

// A cleaned model as the drop reads it: one part per face list.
PartsA_C3D CleanedModel(const std::vector<std::vector<Corners>>& parts)
{
    PartsA_C3D model;
    for (const std::vector<Corners>& faces : parts) {
        Parts1 part;
        for (const Corners& corners : faces) {
            P3A polygon;
            for (const P3& p : corners)
                polygon.Add(p);
            part.AddFace(polygon, 0);
        }
        model.Add(part);
    }
    PartsA_CleanSolid(model);
    return model;
}

// The faces of a tetrahedron of corner a.
std::vector<Corners> Tetrahedron(const P3& a)
{
    // Each face runs counter-clockwise seen from outside, so each edge is passed once in either
    // direction and the solid is closed. Face a, c, b, for example, has its normal along -z, away
    // from d.
    const P3 b = a + P3(1, 0, 0), c = a + P3(0, 1, 0), d = a + P3(0, 0, 1);
    return {{a, c, b}, {a, b, d}, {a, d, c}, {b, c, d}};
}

// Every point at the origin after the first written with x -0.
void NegativeZeroAfterFirst(PLF_List& list)
{
    // One flag serves the whole list, so the first origin point keeps its sign even when the
    // others lie in later records.
    bool seen = false;
    for (PLF_Rec& rec : list)
        for (Vector4<double>& p : rec.points)
            if (p.x == 0 && p.y == 0 && p.z == 0) {
                if (seen)
                    p.x = std::copysign(0.0, -1.0);
                seen = true;
            }
}

// Compares bytes, so a bound of -0 differs from one of +0, which == would let pass.
bool SameBox(const Box3& a, const Box3& b) { return std::memcmp(&a, &b, sizeof(Box3)) == 0; }

} // namespace

// The model rebuilt from the outlines of the cleaned parts read is the one
// made from the outlines and cleaned like the parts read, whether the parts
// read are taken in place (no part made) or the model is made and cleaned.
TEST(PLFPartsTest, CleanedPartsTakenAsTheOutlinesWouldMakeThem)
{
    const P3 origin(0, 0, 0), other(5, 0, 0), negZero(std::copysign(0.0, -1.0), 0, 0);
    struct Case {
        const char* name;
        std::vector<std::vector<Corners>> parts;
        // Changes the outlines or the parts read after the outlines are taken.
        std::function<void(PLF_Sets&, PartsA_C3D&)> change;
        // Whether the call is expected to move the parts read into the model, leaving their
        // container empty.
        bool taken;
    } cases[] = {
        {"two solids", {Tetrahedron(origin), Tetrahedron(other)}, [](PLF_Sets&, PartsA_C3D&) {}, true},
        {"an empty list keeps its colour index", {Tetrahedron(origin), Tetrahedron(other)},
         [](PLF_Sets& sets, PartsA_C3D&) { sets.insert(sets.begin() + 1, PLF_List()); }, true},
        {"-0 corners found as the +0 vertex", {Tetrahedron(origin)},
         [](PLF_Sets& sets, PartsA_C3D&) { NegativeZeroAfterFirst(sets[0]); }, true},
        {"a -0 vertex", {Tetrahedron(negZero)}, [](PLF_Sets&, PartsA_C3D&) {}, true},
        {"points and lines beside the faces", {Tetrahedron(origin)},
         [](PLF_Sets& sets, PartsA_C3D&) {
             // The points added here reach x = 7, x = -3 and z = 9, beyond the tetrahedron, and
             // the parts read lack them; the parts are to be taken all the same.
             sets[0].insert(sets[0].begin(), PLF_Rec('P', Row({{7, 7, 7}, {0, 0, 0}})));
             sets[0].push_back(PLF_Rec('L', Row({{-3, 0, 0}, {0, 0, 9}})));
         },
         true},
        {"a corner moved", {Tetrahedron(origin)}, [](PLF_Sets& sets, PartsA_C3D&) { sets[0][1].points[1].z = 2; }, false},
        {"a face more", {Tetrahedron(origin)},
         [](PLF_Sets& sets, PartsA_C3D&) { sets[0].push_back(PLF_Rec('F', Row({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}))); },
         false},
        {"a grid record", {Tetrahedron(origin)},
         [](PLF_Sets& sets, PartsA_C3D&) { sets[0].push_back(PLF_Rec('C', Row({{0, 0, 0}, {1, 1, 1}}))); }, false},
        {"parts read changed after their clean-up", {Tetrahedron(origin)},
         [](PLF_Sets&, PartsA_C3D& read) { read.At(0).SetPenColor(0x123456); }, false},
        {"a part more read", {Tetrahedron(origin), Tetrahedron(other)},
         [](PLF_Sets& sets, PartsA_C3D&) { sets.pop_back(); }, false},
        {"a flat model is not cleaned", {{{P3(0, 0, 0), P3(1, 0, 0), P3(1, 1, 0)}}},
         [](PLF_Sets&, PartsA_C3D&) {}, false},
    };
    for (const Case& c : cases) {
        PartsA_C3D read = CleanedModel(c.parts);
        PLF_Sets sets = JoinChainsOfSets(PartsAToOutlineSets(read));
        c.change(sets, read);
        // The straightforward form: every part made, then cleaned like the parts read.
        PartsA_C3D made;
        made = OutlineSetsToPartsA(sets);
        // Measured before the clean-up, so the box returned by the call must be the extent of the
        // outlines as they stand.
        const Box3 box = made.GetExtent();
        const P3 size = box.max - box.min;
        // Cleaning needs an extent along all three axes, at least one face and no edges. The flat
        // triangle has size.z = 0, so it stays as made.
        if (size.x != 0 && size.y != 0 && size.z != 0 && made.GetEdgeCount() == 0 && made.GetFaceCount() > 0)
            PartsA_CleanSolidLike(made, static_cast<const PartsA&>(read));
        PartsA_C3D model;
        // Counted before the move, since the call may leave no parts behind.
        const int readCount = read.GetCount();
        const Box3 got = OutlineSetsToCleanedParts(model, sets, std::move(read));
        EXPECT_EQ(model.ToText(), made.ToText()) << c.name;
        EXPECT_EQ(model.IsCleaned(), made.IsCleaned()) << c.name;
        EXPECT_TRUE(SameBox(got, box)) << c.name;
        // Both sides are truth values: an emptied container must go with taken, and parts left in
        // place with its opposite.
        EXPECT_EQ(read.GetCount() == 0, c.taken && readCount > 0) << c.name;
    }
}
