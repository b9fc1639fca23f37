/*
 * Pins down the geometry model's behaviour from the smallest step, storing a position in a part's
 * vertex table, up to lists of parts. Elements hold indices into that table, so many expected
 * values are vertex numbers that follow from the order of the add calls. Later tests cover who
 * owns a copied or moved part's display copy, what a replacement beyond the end does, and when a
 * list loses its cleaned mark. The vertex search direction and the face lookup start belong to the
 * thread and outlive a part, which is why several tests reset them before or after their work.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "calc/ExpText.h"
#include "parts/PartsA.h"
#include "tests/parts/PartsFileModels.h"
#include "tests/parts/SearchWindow.h"

namespace {

// Turns a face's vertex numbers back into positions, in the face's own order, so that tests can
// compare corners and winding without depending on how the vertices were numbered.
P3A FacePolygon(const Parts& part, const Face& face)
{
    P3A polygon;
    for (int v : face.m_vertices)
        polygon.Add(part.m_vertices.GetAt(v));
    return polygon;
}

TEST(PartsModelTest, VertexReuseIsExactAndKeepsTheFirstFlag)
{
    // An earlier test on this thread may have left another search direction behind; start from the
    // known one.
    ResetSearchState();
    Parts part;
    part.AddCircle(P3{1, 2, 3}, 2.0, 0);
    part.AddLine(P3{0, 0, 0}, P3{1, 2, 3});
    // The circle stores its centre (1,2,3) and a start point one radius along x, (3,2,3). The line
    // then adds only (0,0,0), as its other end is the centre: three vertices, not four.
    ASSERT_EQ(part.m_vertices.GetSize(), 3);
    EXPECT_EQ(part.m_lines.GetAt(0).m_vertex2, part.Circles().GetAt(0).m_center);
    EXPECT_EQ(part.m_vertexFlags[part.Circles().GetAt(0).m_center], 0u);
    EXPECT_EQ(part.m_vertexFlags[part.Circles().GetAt(0).m_start], 1u);
    EXPECT_EQ(part.m_vertices.GetAt(part.Circles().GetAt(0).m_start), (P3{3, 2, 3}));

    // No tolerance: 1e-12 apart is another vertex; -0 is 0.
    EXPECT_EQ(part.AddVertex(P3{1, 2, 3 + 1e-12}, 1), 3);
    // The line's start was the third position stored, so it has index 2; -0.0 compares equal to
    // 0.0 and finds it.
    EXPECT_EQ(part.AddVertex(P3{-0.0, 0, 0}, 1), 2);
}

TEST(PartsModelTest, SearchWindowAddsOldPositionsAgain)
{
    // A window of 10 limits how far the vertex search looks, so a repeated position is found only
    // while it is recent enough.
    SearchWindow window(10);
    Parts part;
    for (int i = 0; i < 200; ++i)
        part.AddVertex(P3{double(i), 0, 0}, 1);
    // With 200 vertices stored, x = 5 lies far behind the window. It is stored a second time as
    // index 200, so a vertex table may hold the same position twice.
    EXPECT_EQ(part.AddVertex(P3{5, 0, 0}, 1), 200);
    // Index 195 is still among the last few vertices and is reused; this call adds neither a
    // vertex nor a flag, which leaves 201 flags below.
    EXPECT_EQ(part.AddVertex(P3{195, 0, 0}, 1), 195);
    EXPECT_EQ(part.m_vertexFlags.GetSize(), 201);
}

TEST(PartsModelTest, SearchStateIsPerThread)
{
    ResetSearchState();
    Parts part;
    for (int i = 0; i < 10; ++i)
        part.AddVertex(P3{double(i), 0, 0}, 1);
    part.AddVertex(P3{1, 0, 0}, 1); // a hit in the lower half turns the direction
    ASSERT_EQ(CurrentP3ASearchState().direction, 0);
    // Both values now differ from their starting ones in this thread, so a state shared between
    // threads would show up in the new thread.
    FindFacesOfSideStart() = 7;
    P3ASearchState other;
    int otherStart = -1;
    // The new thread only reads, before any search of its own, and must see the starting values 1
    // and 0. The join makes both captured variables complete before they are compared.
    std::thread([&] {
        other = CurrentP3ASearchState();
        otherStart = FindFacesOfSideStart();
    }).join();
    EXPECT_EQ(other.direction, 1);
    EXPECT_EQ(otherStart, 0);
    // Tests that run later on this thread expect the starting state again.
    FindFacesOfSideStart() = 0;
    ResetSearchState();
}

// A quad loses a corner that repeats its neighbour, the last and first corners counting as
// neighbours too. Three remaining corners still make a face; fewer make none.
TEST(PartsModelTest, AddQuadDropsRepeatedCorners)
{
    const P3 a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0}, d{0, 1, 0};
    const P3 marker{-100, -100, -100};
    struct Case {
        const char* name;
        P3 p[4];
        bool added;
        std::vector<P3> corners;
    };
    // When p0 equals p3 it is the first slot that goes: {a, b, c, a} becomes b, c, a. The cyclic
    // order is unchanged, but the face now starts at p1, which matters to code that relies on the
    // first corner.
    const Case cases[] = {
        {"plain", {a, b, c, d}, true, {a, b, c, d}},
        {"p0 = p3", {a, b, c, a}, true, {b, c, a}},
        {"p1 = p0", {a, a, c, d}, true, {a, c, d}},
        {"p2 = p1", {a, b, b, d}, true, {a, b, d}},
        {"p3 = p2", {a, b, c, c}, true, {a, b, c}},
        {"all equal", {a, a, a, a}, false, {}},
        {"p1 = p0 and p3 = p2", {a, a, c, c}, false, {}},
        // A real corner at the old marker position after a dropped slot stays.
        {"corner at the marker", {a, a, b, marker}, true, {a, b, marker}},
        {"marker after p0 = p3", {marker, b, c, marker}, true, {b, c, marker}},
    };
    for (const Case& k : cases) {
        Parts part;
        EXPECT_EQ(part.AddQuad(k.p[0], k.p[1], k.p[2], k.p[3]), k.added) << k.name;
        if (!k.added) {
            EXPECT_EQ(part.m_faces.GetSize(), 0) << k.name;
            // A refused quad must leave no trace: its corners may not enter the vertex table
            // before the face is known to be valid.
            EXPECT_EQ(part.m_vertices.GetSize(), 0) << k.name;
            continue;
        }
        ASSERT_EQ(part.m_faces.GetSize(), 1) << k.name;
        const Face face = part.m_faces.GetAt(0);
        EXPECT_EQ(face.m_attr, 1);
        const P3A polygon = FacePolygon(part, face);
        ASSERT_EQ(polygon.GetSize(), int(k.corners.size())) << k.name;
        for (size_t i = 0; i < k.corners.size(); ++i)
            EXPECT_EQ(polygon.GetAt(int(i)), k.corners[i]) << k.name << " corner " << i;
        // Edge links run parallel to the corners, so a quad cut down to a triangle must have three
        // of them, not four.
        EXPECT_EQ(face.m_edges.GetSize(), face.m_vertices.GetSize());
    }
}

// The same two opposite corners go through the face, line and corner operations. How many axes
// have an extent decides the result: three give a solid, two a single rectangle, one only a
// segment, and none just a point.
TEST(PartsModelTest, BoxesByShape)
{
    struct Case {
        const char* name;
        P3 a, b;
        bool box;
        int faces;
        bool lines;
        int lineCount;
        int corners;
    };
    // The solid case passes the larger corner first, so the corners may come in either order. In
    // the last case 1e-8 counts as no extent at all, although plain vertex reuse has no tolerance.
    const Case cases[] = {
        {"solid", {1, 1, 1}, {0, 0, 0}, true, 6, true, 12, 8},
        {"flat z", {0, 0, 0}, {1, 1, 0}, true, 1, true, 4, 4},
        {"flat y", {0, 0, 0}, {1, 0, 2}, true, 1, true, 4, 4},
        {"flat x", {0, 0, 0}, {0, 3, 2}, true, 1, true, 4, 4},
        {"segment", {0, 0, 0}, {1, 0, 0}, false, 0, true, 1, 2},
        {"coinciding", {0, 0, 0}, {1e-8, 0, 0}, false, 0, false, 0, 1},
    };
    for (const Case& k : cases) {
        // One part for each operation, since a shared one would mix the counts and let one
        // operation reuse another's vertices.
        Parts faces, lines, corners;
        EXPECT_EQ(faces.AddBox(k.a, k.b), k.box) << k.name;
        EXPECT_EQ(faces.m_faces.GetSize(), k.faces) << k.name;
        EXPECT_EQ(lines.AddBoxLines(k.a, k.b), k.lines) << k.name;
        EXPECT_EQ(lines.m_lines.GetSize(), k.lineCount) << k.name;
        EXPECT_TRUE(corners.AddBoxCorners(k.a, k.b)) << k.name;
        EXPECT_EQ(corners.m_points.GetSize(), k.corners) << k.name;
        // As many vertices as points means that a box without extent along an axis does not store
        // its coinciding corners twice.
        EXPECT_EQ(corners.m_vertices.GetSize(), k.corners) << k.name;
    }
}

TEST(PartsModelTest, SolidBoxFacesPointOutwards)
{
    Parts part;
    ASSERT_TRUE(part.AddBox(P3{2, 3, 4}, P3{0, 0, 0}));
    ASSERT_EQ(part.m_faces.GetSize(), 6);
    EXPECT_EQ(part.m_vertices.GetSize(), 8);
    // Half of the corner (2,3,4), the other corner being the origin.
    const P3 centre{1, 1.5, 2};
    for (const Face& face : std::as_const(part.m_faces)) {
        const P3A polygon = FacePolygon(part, face);
        ASSERT_EQ(polygon.GetSize(), 4);
        // The midpoint of a rectangle's diagonal is its centre. For the side at x = 2 it is
        // (2,1.5,2), which gives (1,0,0) from the box centre, so the area vector must have a
        // positive x. A face wound the wrong way gives a negative product.
        const P3 mid = (polygon.GetAt(0) + polygon.GetAt(2)) * 0.5;
        EXPECT_GT(polygon.GetAreaVector().Dot(mid - centre), 0.0);
    }
}

TEST(PartsModelTest, AddEdgeLooksUpFaceLinksOfKnownVertices)
{
    // The two quads share the side between vertices 0 and 1 and run along it in opposite
    // directions, as neighbouring faces with the same orientation do. They are faces 0 and 1.
    Parts part;
    part.AddQuad(P3{0, 0, 0}, P3{1, 0, 0}, P3{1, 1, 0}, P3{0, 1, 0});
    part.AddQuad(P3{1, 0, 0}, P3{0, 0, 0}, P3{0, -1, 0}, P3{1, -1, 0});
    // Explicit links stay.
    part.AddEdge(P3{0, 0, 0}, P3{1, 0, 0}, 'l', 3, 5, 0);
    // One -1 with both vertices known: both links are looked up.
    part.AddEdge(P3{0, 0, 0}, P3{1, 0, 0}, 'N', 7, -1, 1);
    // The same side from its other end: both faces are found again, but the links come out as 1, 0
    // instead of 0, 1.
    part.AddEdge(P3{1, 0, 0}, P3{0, 0, 0}, 'N', -1, -1, 0);
    // A new vertex: nothing to look up.
    part.AddEdge(P3{0, 0, 0}, P3{5, 5, 5}, 'N', 9, -1, 0);
    // One row for each edge in the order added. In the second row the given 7 is replaced by 0,
    // because a single -1 has both links looked up; in the last row the given 9 stays, because
    // (5,5,5) was not in the table before.
    const int expected[4][2] = {{3, 5}, {0, 1}, {1, 0}, {9, -1}};
    ASSERT_EQ(part.m_edges.GetSize(), 4);
    for (int i = 0; i < 4; ++i) {
        const Edge1 e = part.m_edges.GetAt(i);
        EXPECT_EQ(e.m_face1, expected[i][0]) << i;
        EXPECT_EQ(e.m_face2, expected[i][1]) << i;
        EXPECT_EQ(e.m_extra, -1);
    }
    EXPECT_EQ(part.m_edges.GetAt(1).m_kind, 'N');
    EXPECT_EQ(part.m_edges.GetAt(1).m_flag, 1);
    // Three edges lie on this side. The search ignores the direction asked for and returns the
    // first one.
    EXPECT_EQ(part.m_edges.Find(1, 0), 0);
    // The lookups may have moved the start position, which would carry over into later tests on
    // this thread.
    FindFacesOfSideStart() = 0;
}

TEST(PartsModelTest, ElementsOfEveryAddingOperation)
{
    Parts part;
    // These corners become vertices 0, 1 and 2 when the first face is added; the elements after it
    // refer back to those numbers.
    P3A polygon;
    polygon.Add(P3{0, 0, 0});
    polygon.Add(P3{1, 0, 0});
    polygon.Add(P3{0, 1, 0});
    part.AddFace0(polygon, 4);
    // An empty polygon is accepted and gives a face without vertices, so code that walks faces
    // must cope with one.
    part.AddFace1(P3A{}, 5);
    // The arc's three positions are already face corners, so it adds no vertex and takes centre 0,
    // start 1 and end 2.
    part.AddArc(P3{0, 0, 0}, 1.0, 2, P3{1, 0, 0}, P3{0, 1, 0});
    CDWordArray edges;
    edges.Add(4);
    edges.Add(6);
    part.AddPoint2Edges(P3{0, 0, 1}, 1, edges);
    part.AddPoint2List(polygon, 3);
    part.AddPoints(polygon);
    part.AddText0(P3{2, 0, 0}, L"a");
    // A null text is stored as an empty one.
    part.AddText(P3{2, 0, 0}, nullptr);
    // An empty or null font face name is replaced by a default when the text is added, and
    // horizontal and vertical texts have different defaults. A given name, as in the last call, is
    // kept.
    part.AddTextH(P3{3, 0, 0}, L"h", 4, 5, 6, 7, L"", 0);
    part.AddTextV(P3{3, 0, 0}, L"v", 4, 5, 6, 7, nullptr, 1);
    part.AddTextV(P3{3, 0, 0}, L"w", 4, 5, 6, 7, L"Face", 1);

    const Face f0 = part.Faces0().GetAt(0);
    EXPECT_EQ(f0.m_attr, 4);
    EXPECT_EQ(f0.m_vertices.GetSize(), 3);
    // Links not yet known are filled with -1, one for each corner.
    EXPECT_EQ(f0.m_edges[2], -1);
    EXPECT_EQ(f0.m_extra, -1);
    EXPECT_EQ(part.Faces1().GetAt(0).m_vertices.GetSize(), 0);
    const Circle arc = part.Circles().GetAt(0);
    EXPECT_EQ(arc.m_start, 1);
    EXPECT_EQ(arc.m_end, 2);
    EXPECT_EQ(arc.m_center, 0);
    EXPECT_EQ(arc.m_attr, 2);
    // The arc's centre was a face corner first: its flag stays 1.
    EXPECT_EQ(part.m_vertexFlags[0], 1u);
    const Point p2 = part.Points2().GetAt(0);
    EXPECT_EQ(p2.m_value, 1);
    EXPECT_EQ(p2.m_extra, -1);
    ASSERT_EQ(p2.m_edges.GetSize(), 2);
    EXPECT_EQ(p2.m_edges[1], 6);
    // One point with edges plus three from the polygon, the latter carrying the value 3. AddPoints
    // below fills a separate list, with the value 0.
    EXPECT_EQ(part.Points2().GetSize(), 4);
    EXPECT_EQ(part.Points2().GetAt(3).m_value, 3);
    EXPECT_EQ(part.m_points.GetSize(), 3);
    EXPECT_EQ(part.m_points.GetAt(2).m_value, 0);
    EXPECT_EQ(part.Texts0().GetAt(0).m_text, L"a");
    EXPECT_EQ(part.Texts().GetAt(0).m_text, L"");
    const TextH h = part.TextsH().GetAt(0);
    EXPECT_EQ(h.m_faceName, L"ＭＳ ゴシック");
    EXPECT_EQ(h.m_charAngle, 7);
    EXPECT_EQ(h.m_scaled, 0);
    EXPECT_EQ(part.TextsV().GetAt(0).m_faceName, L"@ＭＳ 明朝");
    EXPECT_EQ(part.TextsV().GetAt(1).m_faceName, L"Face");
    EXPECT_EQ(part.TextsV().GetAt(1).m_text, L"w");
}

// Setters treat an index past the end as a request to grow and a negative one as a failure that
// changes nothing.
TEST(PartsModelTest, ReplacingPastTheEndGrowsAndSucceeds)
{
    Parts part;
    part.AddLine(P3{0, 0, 0}, P3{1, 0, 0});
    Line1 line;
    // The part has only vertices 0 and 1, yet 7 and 8 are accepted: replacing an element does not
    // check its vertex numbers.
    line.m_vertex1 = 7;
    line.m_vertex2 = 8;
    EXPECT_TRUE(part.SetLine(0, line));
    EXPECT_TRUE(part.SetLine(1, line));
    // The list grows from two lines to four. The skipped index 2 gets a default line, whose ends
    // are -1.
    EXPECT_TRUE(part.SetLine(3, line));
    ASSERT_EQ(part.m_lines.GetSize(), 4);
    EXPECT_EQ(part.m_lines.GetAt(3).m_vertex2, 8);
    EXPECT_EQ(part.m_lines.GetAt(2).m_vertex1, -1);
    EXPECT_FALSE(part.SetLine(-1, line));
    EXPECT_EQ(part.m_lines.GetSize(), 4);

    TextV v;
    v.m_text = L"v";
    v.m_frame.Add(P2{1, 2});
    EXPECT_TRUE(part.SetTextV(2, v));
    EXPECT_EQ(part.TextsV().GetAt(2).m_frame.GetSize(), 1);
    Edge1 e;
    e.m_kind = 'h';
    EXPECT_TRUE(part.SetEdge(0, e));
    EXPECT_EQ(part.m_edges.GetAt(0).m_kind, 'h');
    EXPECT_FALSE(part.SetFace(-2, Face{}));
    EXPECT_EQ(part.m_faces.GetSize(), 0);

    // The edge list's auto-grow flag off: the platform's error.
    part.m_edges.SetAutoGrow(0);
    // With growing switched off, an index past the end throws instead of returning false, so
    // callers have two kinds of failure to handle.
    EXPECT_THROW(part.SetEdge(5, e), CInvalidArgException);

    EXPECT_FALSE(part.SetVertex(-1, P3{1, 1, 1}));
    EXPECT_TRUE(part.SetVertex(4, P3{1, 1, 1}));
    EXPECT_EQ(part.m_vertices.GetSize(), 5);
    EXPECT_EQ(part.m_vertices.GetAt(3), (P3{0, 0, 0}));
    // SetVertex grows the positions from 2 to 5 but not the flags. The flag array can therefore be
    // shorter than the vertex table, and its size must be checked before indexing it by a vertex
    // number.
    EXPECT_EQ(part.m_vertexFlags.GetSize(), 2);
    // The search sees the replaced position.
    ResetSearchState();
    EXPECT_EQ(part.AddVertex(P3{1, 1, 1}, 1), 4);
    EXPECT_TRUE(part.SetVertex(0, P3{9, 9, 9}));
    EXPECT_EQ(part.AddVertex(P3{9, 9, 9}, 1), 0);
    // Vertex 0 no longer holds the origin, but the gap filled by growing left it at 2 and 3. The
    // hit at index 0 just before turned the search direction, so 2 is met first.
    EXPECT_EQ(part.AddVertex(P3{0, 0, 0}, 1), 2);
}

// The stored extent describes the contents it was set with. Copying, emptying and assigning each
// leave a zero box, which stands for no stored extent, so that a stale size is never taken for the
// new contents.
TEST(PartsModelTest, StoredExtentDoesNotOutliveItsContents)
{
    const Box3 read{P3{0, 0, 0}, P3{5, 5, 5}};
    Parts part;
    part.AddLine(P3{0, 0, 0}, P3{1, 0, 0});
    part.m_extent = read;
    const Parts copy(part);
    EXPECT_TRUE(IsZeroBox(copy.m_extent));
    part.RemoveAll();
    EXPECT_TRUE(IsZeroBox(part.m_extent));

    Parts target;
    target.m_extent = read;
    target = copy;
    EXPECT_TRUE(IsZeroBox(target.m_extent));
    EXPECT_EQ(target.m_lines.GetSize(), 1);
}

TEST(PartsModelTest, CopiesOwnTheirDisplayCopies)
{
    // Builds a chain of part, display copy and that copy's own display copy, with one line, one
    // point and two points, so that the counts below tell which level was reached.
    Parts part;
    part.AddLine(P3{0, 0, 0}, P3{1, 0, 0});
    auto display = std::make_unique<Parts>();
    display->AddPoint(P3{2, 2, 2});
    auto deeper = std::make_unique<Parts>();
    deeper->AddPoint(P3{3, 3, 3});
    deeper->AddPoint(P3{4, 4, 4});
    display->SetDisplayCopy(std::move(deeper));
    part.SetDisplayCopy(std::move(display));
    part.m_displayMode = 1;
    part.m_levels = 2;
    part.m_draw[Parts::kDrawShade] = 0;
    part.MarkLine(0);

    Parts copy(part);
    ASSERT_NE(copy.GetDisplayCopy(), nullptr);
    EXPECT_NE(copy.GetDisplayCopy(), part.GetDisplayCopy());
    // GetDisplayParts follows the chain to its last level, hence two points; GetDisplayCopy goes
    // one level only, hence the one point further down.
    EXPECT_EQ(copy.GetDisplayParts().m_points.GetSize(), 2);
    EXPECT_EQ(part.GetDisplayParts().m_points.GetSize(), 2);
    // Marked lines do not travel with a copy, while the draw switches and levels do.
    EXPECT_EQ(copy.MarkedLines().GetSize(), 0);
    EXPECT_EQ(copy.m_draw[Parts::kDrawShade], 0);
    EXPECT_EQ(copy.m_levels, 2);
    // Deleting the original's display copy must leave the duplicate's intact, as each part owns
    // its own. Without one, GetDisplayParts gives the part itself, with its one line.
    part.DeleteDisplayCopy();
    EXPECT_EQ(part.GetDisplayCopy(), nullptr);
    EXPECT_EQ(part.GetDisplayParts().m_lines.GetSize(), 1);
    EXPECT_EQ(copy.GetDisplayCopy()->m_points.GetSize(), 1);

    // Emptying also resets the state: the display copy goes, the draw switches return to 1, and
    // mode and levels return to 0.
    copy.RemoveAll();
    EXPECT_EQ(copy.GetDisplayCopy(), nullptr);
    for (int on : copy.m_draw)
        EXPECT_EQ(on, 1);
    EXPECT_EQ(copy.m_displayMode, 0);
    EXPECT_EQ(copy.m_levels, 0);
    EXPECT_EQ(copy.m_vertices.GetSize(), 0);
    EXPECT_EQ(copy.m_vertexFlags.GetSize(), 0);
    // Assignment keeps the target's marked lines.
    EXPECT_EQ(part.MarkedLines().GetSize(), 1);
    part = copy;
    EXPECT_EQ(part.MarkedLines().GetSize(), 1);
}

// MoveFrom leaves the target as Copy does (its own marked lines and no
// stored extent) and the source empty.
TEST(PartsModelTest, MoveFromTakesWhatCopyTakes)
{
    Parts source;
    P3A triangle;
    for (const P3& p : {P3{0, 0, 0}, P3{1, 0, 0}, P3{1, 1, 0}})
        triangle.Add(p);
    source.AddFace(triangle, 3);
    source.AddLine(P3{0, 0, 0}, P3{2, 0, 0});
    source.AddText0(P3{5, 5, 5}, L"t");
    source.AddCircle(P3{1, 1, 1}, 2, 0);
    source.m_draw[Parts::kDrawLines] = 0;
    source.m_displayMode = 1;
    auto display = std::make_unique<Parts>();
    display->AddPoint(P3{2, 2, 2});
    source.SetDisplayCopy(std::move(display));
    source.m_extent = Box3{P3{0, 0, 0}, P3{9, 9, 9}};

    Parts copied, moved;
    // Both targets start with contents, a mark and an extent of their own, so that anything
    // wrongly left over or wrongly dropped shows. The mark 4 refers to no line; marking does not
    // check the index.
    for (Parts* target : {&copied, &moved}) {
        target->AddPoint(P3{7, 7, 7});
        target->MarkLine(4);
        target->m_extent = Box3{P3{0, 0, 0}, P3{1, 1, 1}};
    }
    copied.Copy(source);
    // Moving empties its source, so a copy is given up here.
    Parts taken(source);
    moved.MoveFrom(taken);
    EXPECT_EQ(copied.ToText(), moved.ToText());
    EXPECT_EQ(moved.m_draw[Parts::kDrawLines], 0);
    EXPECT_EQ(moved.m_displayMode, 1);
    ASSERT_NE(moved.GetDisplayCopy(), nullptr);
    EXPECT_EQ(moved.GetDisplayCopy()->m_points.GetSize(), 1);
    EXPECT_EQ(moved.MarkedLines().GetSize(), 1);
    EXPECT_TRUE(IsZeroBox(moved.m_extent));
    EXPECT_EQ(taken.ToText(), Parts().ToText());
    EXPECT_EQ(taken.GetDisplayCopy(), nullptr);
    // The moved vertex table still finds its positions.
    EXPECT_EQ(moved.AddVertex(P3{1, 1, 0}), 2);
    // The lookup above found the triangle's third corner at index 2, so the count has not grown.
    EXPECT_EQ(moved.GetVertexCount(), copied.GetVertexCount());
}

TEST(PartsModelTest, MarkedLines)
{
    Parts part;
    part.AddLine(P3{0, 0, 0}, P3{1, 0, 0});
    // Marks are a plain list that keeps repeats and unknown indices. The three marks 0, 5 and 0
    // give three new lines, four with the original.
    part.MarkLine(0);
    part.MarkLine(5);
    part.MarkLine(0);
    part.CopyMarkedLines(P3{0, 0, 1});
    ASSERT_EQ(part.m_lines.GetSize(), 4);
    const Line1 moved = part.m_lines.GetAt(1);
    EXPECT_EQ(part.m_vertices.GetAt(moved.m_vertex2), (P3{1, 0, 1}));
    // A bad index: both ends at the offset.
    const Line1 bad = part.m_lines.GetAt(2);
    EXPECT_EQ(bad.m_vertex1, bad.m_vertex2);
    EXPECT_EQ(part.m_vertices.GetAt(bad.m_vertex1), (P3{0, 0, 1}));

    EXPECT_EQ(part.UnmarkLine(0), 1);
    ASSERT_EQ(part.MarkedLines().GetSize(), 1);
    EXPECT_EQ(part.MarkedLines()[0], 5u);
    // The index -1 clears the remaining marks.
    part.UnmarkLine(-1);
    EXPECT_EQ(part.MarkedLines().GetSize(), 0);
}

// A part made from geometry has other defaults than a plain one: pen width 0.2 instead of 0.3, and
// brush style and hatch 0 instead of 1 and 11.
TEST(PartsModelTest, Parts1MetricsByConstructor)
{
    const Parts1 plain;
    EXPECT_EQ(plain.MetricP::GetWidth(), 0.3);
    EXPECT_EQ(plain.GetPenColor(), 0x7F7F7Fu);
    EXPECT_EQ(plain.MetricB::GetStyle(), 1);
    EXPECT_EQ(plain.MetricB::GetHatch(), 11);
    EXPECT_EQ(plain.MetricH::GetInterval(), 2.5);

    Parts part;
    part.AddLine(P3{0, 0, 0}, P3{1, 0, 0});
    const Parts1 made(part, 0x0000FF, 2, L"name");
    EXPECT_EQ(made.MetricP::GetWidth(), 0.2);
    EXPECT_EQ(made.GetPenColor(), 0x0000FFu);
    EXPECT_EQ(made.GetPenStyle(), 2);
    EXPECT_EQ(made.MetricB::GetStyle(), 0);
    EXPECT_EQ(made.MetricB::GetHatch(), 0);
    EXPECT_EQ(made.GetName(), L"name");
    EXPECT_EQ(made.m_lines.GetSize(), 1);

    Parts1 colored;
    // On the whole part, setting the colour reaches both pen and brush and changes the brush style
    // from 1 to 0; the hatch number 11 stays.
    colored.SetColor(0x00FF00);
    EXPECT_EQ(colored.GetPenColor(), 0x00FF00u);
    EXPECT_EQ(colored.MetricB::GetColor(), 0x00FF00u);
    EXPECT_EQ(colored.MetricB::GetStyle(), 0);
    EXPECT_EQ(colored.MetricB::GetHatch(), 11);
    // The brush's own setter still sets the brush alone.
    MetricB& brush = colored;
    // Through a reference to the base the brush's setter runs, so the static type decides whether
    // the pen changes too.
    brush.SetColor(0x123456);
    EXPECT_EQ(colored.GetPenColor(), 0x00FF00u);

    Parts1 assigned;
    assigned = made;
    EXPECT_TRUE(assigned.MetricPBH::Equals(made));
    EXPECT_EQ(assigned.GetName(), L"name");
    EXPECT_EQ(assigned.m_vertices.GetSize(), 2);
}

TEST(PartsModelTest, PartsListConstructionAndAssignment)
{
    const PartsA five(5, 0);
    EXPECT_EQ(five.GetSize(), 5);
    EXPECT_EQ(five.GetAutoGrow(), 0);
    // A nonzero second argument is reduced to 1: it is a flag here, not a growth step.
    const PartsA none(0, 10);
    EXPECT_EQ(none.GetSize(), 0);
    EXPECT_EQ(none.GetAutoGrow(), 1);

    PartsA source;
    source.SetName(L"model");
    Parts1 p;
    p.AddPoint(P3{1, 1, 1});
    EXPECT_EQ(source.Add(p), 0);
    EXPECT_EQ(source.Add(p), 1);
    PartsA target(1, 0);
    target = source;
    EXPECT_EQ(target.GetSize(), 2);
    EXPECT_EQ(target.GetName(), L"model");
    // Assignment brings the parts and the name, but the target keeps its own auto-grow flag.
    EXPECT_EQ(target.GetAutoGrow(), 0);
    EXPECT_EQ(target.At(1).m_points.GetSize(), 1);
    const PartsA copy(source);
    EXPECT_EQ(copy.GetName(), L"model");
    EXPECT_EQ(copy.GetSize(), 2);

    EXPECT_EQ(target.Append(source), 2);
    EXPECT_EQ(target.GetSize(), 4);
    // Appending a list to itself is refused and leaves it unchanged, unlike a single part, which
    // can be appended to itself.
    EXPECT_THROW(target.Append(target), CInvalidArgException);
    EXPECT_EQ(target.GetSize(), 4);
    EXPECT_THROW(target.At(4), CInvalidArgException);
    // The source may grow, so At(3) takes it from two parts to four, while the same kind of access
    // on the target above throws.
    source.At(3).SetName(L"grown");
    EXPECT_EQ(source.GetSize(), 4);
    // Reading past the end with GetAt yields a default part instead of an exception.
    EXPECT_EQ(source.GetAt(9).GetName(), L"");
    source.RemoveAll();
    EXPECT_EQ(source.GetSize(), 0);
    // The name belongs to the list and survives the removal of its parts.
    EXPECT_EQ(source.GetName(), L"model");
}

// The cleaned mark holds while the list is only read; copies and
// assignments of the whole list carry it; every way of changing a part
// through the list (or the list itself) drops it, also one that ends where
// it began, while a transform that does nothing keeps it.
TEST(PartsModelTest, CleanedMarkLastsUntilTheListIsChanged)
{
    auto triangle = [](double size) {
        P3A corners;
        for (const P3& p : {P3{0, 0, 0}, P3{size, 0, 0}, P3{size, size, size}})
            corners.Add(p);
        return corners;
    };
    PartsA model;
    Parts1 part;
    part.AddFace(triangle(1), 0);
    model.Add(part);
    model.Add(part);
    EXPECT_FALSE(model.IsCleaned());
    model.MarkCleaned();
    // Reads.
    model.GetExtent();
    model.GetAt(1);
    model.ToText();
    model.ToDisplayPartsA();
    // A negative index hands out a part outside the list, so changing it leaves the mark alone.
    model.At(-1).AddPoint(P3{1, 1, 1});
    model.Scale(1);
    model.Move(P3{0, 0, 0});
    EXPECT_TRUE(model.IsCleaned());
    EXPECT_TRUE(PartsA(model).IsCleaned());
    PartsA assigned;
    assigned = model;
    EXPECT_TRUE(assigned.IsCleaned());
    PartsA unmarked;
    // The mark follows the source in both directions: assigning an unmarked list takes it away.
    assigned = unmarked;
    EXPECT_FALSE(assigned.IsCleaned());

    const std::wstring text = model.ToText();
    PartsA stored(model);
    const std::string bytes = StoredBytes([&](CArchive& ar) { stored.SerializeBin(ar); });
    // Several edits reach the parts through references or the raw array instead of the list's own
    // methods, so dropping the mark in those methods alone would not be enough.
    const std::vector<std::pair<const char*, std::function<void(PartsA&)>>> edits = {
        {"part added", [&](PartsA& m) { m.Add(part); }},
        {"list appended", [&](PartsA& m) { m.Append(PartsA(m)); }},
        {"part grown past the end", [](PartsA& m) { m.At(5); }},
        {"face added", [&](PartsA& m) { m.At(0).AddFace(triangle(2), 0); }},
        {"face set", [](PartsA& m) { m.At(1).SetFace(0, Face::Face_Tri(0, 2, 1)); }},
        {"vertex moved in place", [](PartsA& m) { m.m_parts.GetData()[0].m_vertices.At(0) = P3{0, 0, 5}; }},
        {"parts walked", [](PartsA& m) {
             for (Parts1& part : m.m_parts)
                 part.Move(P3{1, 0, 0});
         }},
        {"scaled", [](PartsA& m) { m.Scale(2); }},
        {"scaled by axis", [](PartsA& m) { m.Scale3(P3{1, 2, 1}); }},
        {"turned", [](PartsA& m) { m.Rotate(P3{0.5, 0, 0}); }},
        {"mirrored", [](PartsA& m) { m.Mirror(1, 0, 0); }},
        {"moved", [](PartsA& m) { m.Move(P3{0, 0, 1}); }},
        {"emptied", [](PartsA& m) { m.RemoveAll(); }},
        {"resized", [](PartsA& m) { m.m_parts.SetSize(1); }},
        {"loaded from text, the same", [&](PartsA& m) { m.FromText(text); }},
        {"loaded from an archive, the same",
         [&](PartsA& m) { LoadBytes(bytes, [&](CArchive& ar) { m.SerializeBin(ar); }); }},
        {"assigned over", [&](PartsA& m) { m = PartsA(); }},
    };
    for (const auto& [name, edit] : edits) {
        // A fresh marked copy for each edit keeps the edits from piling up and ties a failure to
        // one name.
        PartsA copy(model);
        ASSERT_TRUE(copy.IsCleaned()) << name;
        edit(copy);
        EXPECT_FALSE(copy.IsCleaned()) << name;
        // Marked again, the changed parts hold the mark.
        copy.MarkCleaned();
        EXPECT_TRUE(copy.IsCleaned()) << name;
    }
}

TEST(PartsModelTest, NegativePartIndexGivesAPrivateFreshDefault)
{
    PartsA a, b;
    a.At(-1).SetName(L"scribbled");
    a.At(-1).AddPoint(P3{1, 1, 1});
    // The name written through the first call is gone: each call with a negative index gives a
    // default part again, and a reference obtained this way cannot store anything for later.
    EXPECT_EQ(a.At(-1).GetName(), L"");
    EXPECT_EQ(a.At(-1).m_vertices.GetSize(), 0);
    // Two lists must not hand out the same object, or a write through one would be visible through
    // the other.
    EXPECT_NE(&a.At(-1), &b.At(-1));
    EXPECT_EQ(a.GetSize(), 0);
}

// Zero means that both corners are equal, wherever they lie, so the extent of a single point
// counts as zero as well. A negative size does not.
TEST(PartsModelTest, ZeroBox)
{
    EXPECT_TRUE(IsZeroBox(Box3{P3{1, 2, 3}, P3{1, 2, 3}}));
    EXPECT_FALSE(IsZeroBox(Box3{P3{1, 2, 3}, P3{1, 2, 3.5}}));
    EXPECT_FALSE(IsZeroBox(Box3{P3{0, 0, 0}, P3{-1, 0, 0}}));
}

// The first group of digits becomes the whole part and the digits after it are strung together as
// decimals, without their separators: 2023-09-25 14:34 gives 2023.09251434. Leading blanks are
// skipped, but a text that starts with letters gives 0, as do an empty and a null one.
TEST(PartsModelTest, DateTextAsNumber)
{
    const std::pair<const wchar_t*, double> cases[] = {
        {L"2023/09/25", 2023.0925},     {L"2023-09-25 14:34", 2023.09251434}, {L"", 0.0},
        {nullptr, 0.0},                 {L"1.2.3", 1.23},                     {L"Ver 3,5", 0.0},
        {L" 7 ", 7.0},
    };
    for (const auto& [text, number] : cases)
        EXPECT_DOUBLE_EQ(DateTextToNumber(text), number) << (text ? text : L"(null)");
}

} // namespace
