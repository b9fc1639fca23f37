// Reading parts: defaults for bad indices, positions, counts over a list,
// extraction of one element kind and extents.
#include <gtest/gtest.h>

#include "parts/PartsA.h"
#include "tests/parts/FaceCornerList.h"

namespace {

// Builds small parts by hand and compares what the reading methods of Parts and PartsA return with
// values worked out from the input. Points turns a list of corners into a polygon, and ExpectBox
// checks the two corners of a box separately so that a failure shows which one differs. The tests
// share no state. Within a test, however, the expected indices and counts follow from the order of
// the Add calls and from vertices being shared by position, so an added or moved call changes
// them.
P3A Points(std::initializer_list<P3> list)
{
    P3A a;
    for (const P3& p : list)
        a.Add(p);
    return a;
}

void ExpectBox(const Box3& b, const P3& min, const P3& max)
{
    EXPECT_EQ(b.min, min);
    EXPECT_EQ(b.max, max);
}

TEST(PartsAccessTest, BadIndicesGiveDefaultsAndTheOrigin)
{
    Parts p;
    p.AddLine(P3{1, 2, 3}, P3{4, 5, 6});
    p.AddEdge(P3{1, 2, 3}, P3{4, 5, 6}, 'l', 3, 5, 1);
    p.AddCircle(P3{1, 1, 1}, 2, 7);
    p.AddFace(Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), 4);
    p.AddTextH(P3{9, 9, 9}, L"h", 5, 6, 0, 0, L"face", 0);
    // The lists filled above hold one element each, so 1 is the first index past their end, with
    // -1 just below the range and 1000000 far outside it.
    for (int bad : {-1, 1, 1000000}) {
        const Edge1 e = p.GetEdge(bad);
        EXPECT_EQ(e.m_vertex1, -1);
        EXPECT_EQ(e.m_kind, '-');
        EXPECT_EQ(e.m_face1, -1);
        EXPECT_EQ(e.m_flag, 0);
        EXPECT_EQ(e.m_extra, -1);
        EXPECT_EQ(p.GetLine(bad).m_vertex2, -1);
        const Circle c = p.GetCircle(bad);
        EXPECT_EQ(c.m_center, -1);
        EXPECT_EQ(c.m_radius, 0);
        EXPECT_EQ(c.m_start, -1);
        const Face f = p.GetFace(bad);
        EXPECT_EQ(f.m_attr, 1);
        EXPECT_TRUE(f.m_vertices.IsEmpty());
        EXPECT_EQ(f.m_extra, -1);
        const TextH t = p.GetTextH(bad);
        EXPECT_EQ(t.m_vertex, -1);
        // The default text is not all zeros: both sizes are 3.0 and the scaled mark is 1.
        EXPECT_EQ(t.m_width, 3.0);
        EXPECT_EQ(t.m_height, 3.0);
        EXPECT_EQ(t.m_scaled, 1);
        EXPECT_TRUE(t.m_faceName.empty());
        EXPECT_EQ(p.GetTextV(bad).m_height, 3.0);
        EXPECT_EQ(p.GetPoint(bad).m_extra, -1);
        EXPECT_EQ(p.GetText0(bad).m_vertex, -1);
        EXPECT_TRUE(p.GetFacePolygon(bad).IsEmpty());
        EXPECT_TRUE(p.GetTextHOutline(bad).IsEmpty());
        EXPECT_EQ(p.GetLineEnd(bad), (P3{0, 0, 0}));
    }
    EXPECT_EQ(p.GetVertex(-1), (P3{0, 0, 0}));
    EXPECT_EQ(p.GetVertex(p.GetVertexCount()), (P3{0, 0, 0}));
    // After all the bad reads, index 0 must still give the stored elements.
    EXPECT_EQ(p.GetEdge(0).m_kind, 'l');
    EXPECT_EQ(p.GetEdge(0).m_face1, 3);
    EXPECT_EQ(p.GetCirclePos(0), (P3{1, 1, 1}));
    EXPECT_EQ(p.GetTextHPos(0), (P3{9, 9, 9}));
    EXPECT_EQ(p.GetTextH(0).m_faceName, L"face");

    // Indices stored unchecked read as the origin; the list is not grown.
    Line1 broken;
    broken.m_vertex1 = 0;
    broken.m_vertex2 = 99;
    // The list has one line, so writing at index 1 extends it. The vertex index 99 is stored as
    // given and matters only when the position is read.
    p.SetLine(1, broken);
    const P3A ends = p.GetLinePoints(1);
    ASSERT_EQ(ends.GetSize(), 2);
    EXPECT_EQ(ends.GetAt(0), (P3{1, 2, 3}));
    EXPECT_EQ(ends.GetAt(1), (P3{0, 0, 0}));
    Face bad = Face::Face_Tri(0, -7, 1);
    p.SetFace(1, bad);
    const P3A polygon = p.GetFacePolygon(1);
    ASSERT_EQ(polygon.GetSize(), 3);
    EXPECT_EQ(polygon.GetAt(1), (P3{0, 0, 0}));
    // The line gives 2 vertices and the edge reuses them, the circle adds its centre and a rim
    // point, the face 3 and the text 1, which makes 8. Neither 99 nor -7 has created a vertex.
    EXPECT_EQ(p.GetVertexCount(), 8);
}

TEST(PartsAccessTest, CountsAreSummedOverTheList)
{
    Parts1 a, b;
    a.AddLine(P3{0, 0, 0}, P3{1, 0, 0});
    a.AddLine(P3{0, 0, 0}, P3{0, 1, 0});
    a.AddText0(P3{0, 0, 0}, L"t0");
    a.AddPoint2(P3{2, 2, 2}, 1);
    b.AddLine(P3{5, 0, 0}, P3{6, 0, 0});
    b.AddBox(P3{0, 0, 0}, P3{1, 1, 1});
    b.AddText(P3{0, 0, 0}, L"t");
    b.AddTextV(P3{0, 0, 0}, L"v", 1, 1, 0, 0, L"f", 1);
    PartsA list;
    list.Add(a);
    list.Add(b);
    list.Add(Parts1());
    // Vertices are shared within a part but not across the list: the origin occurs in both a and b
    // and is counted in each.
    EXPECT_EQ(list.GetVertexCount(), a.GetVertexCount() + b.GetVertexCount());
    EXPECT_EQ(list.GetLineCount(), 3);
    // These are the six sides of the box. The line count of 3 above also shows that a box adds no
    // lines.
    EXPECT_EQ(list.GetFaceCount(), 6);
    EXPECT_EQ(list.GetText0Count(), 1);
    EXPECT_EQ(list.GetTextCount(), 1);
    EXPECT_EQ(list.GetTextVCount(), 1);
    EXPECT_EQ(list.GetTextHCount(), 0);
    EXPECT_EQ(list.GetPoint2Count(), 1);
    EXPECT_EQ(list.GetPointCount(), 0);
    EXPECT_EQ(PartsA().GetVertexCount(), 0);
}

TEST(PartsAccessTest, ExtractionTakesOneKindWithItsOwnVertices)
{
    Parts p;
    p.AddLine(P3{9, 9, 9}, P3{8, 8, 8}); // vertices no extracted face uses
    p.AddFace(Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), 5);
    p.AddFace(Points({{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}), 6);
    Face withEdges = p.GetFace(1);
    // Links and extra values set here must not survive the extraction, because they would point
    // into lists that the new part does not have.
    withEdges.m_edges[0] = 4;
    withEdges.m_extra = 3;
    p.SetFace(1, withEdges);
    const int kinds[] = {'D', 'l', 'N', 'w', 'e', 'h', '-'};
    // Edge k lies at x = k and has the flag k % 2, so a position or flag checked below tells which
    // edge it came from.
    for (int k = 0; k < 7; ++k)
        p.AddEdge(P3{double(k), 5, 0}, P3{double(k), 6, 0}, kinds[k], 0, 1, k % 2);
    p.AddPoint2(P3{3, 3, 3}, 2);
    p.AddPoint(P3{4, 4, 4});
    p.AddText0(P3{7, 7, 7}, L"zero");
    p.AddText(P3{6, 6, 6}, L"other");

    const Parts faces = p.FacesToParts();
    // The triangles share (0, 0, 0) and (1, 1, 0), so 3 + 3 corners need only 4 vertices. The
    // second face reuses numbers 0 and 2 and adds 3.
    EXPECT_EQ(faces.GetVertexCount(), 4);
    ASSERT_EQ(faces.GetFaceCount(), 2);
    EXPECT_EQ(Corners(faces.GetFace(1)), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(faces.GetFace(1).m_attr, 6);
    EXPECT_EQ(faces.GetFace(1).m_edges[0], -1);
    EXPECT_EQ(faces.GetFace(1).m_extra, -1);
    EXPECT_EQ(faces.GetLineCount(), 0);

    const Parts edgeLines = p.EdgeLinesToParts();
    ASSERT_EQ(edgeLines.GetLineCount(), 3); // 'l', 'N' and 'w'
    EXPECT_EQ(edgeLines.GetLineStart(0), (P3{1, 5, 0}));
    // The kinds 'l', 'N' and 'w' stand at positions 1, 2 and 3 of the array, so the third line
    // starts at x = 3.
    EXPECT_EQ(edgeLines.GetLineStart(2), (P3{3, 5, 0}));
    EXPECT_EQ(edgeLines.GetEdgeCount(), 0);

    const Parts edges = p.EdgesToParts();
    ASSERT_EQ(edges.GetEdgeCount(), 7);
    EXPECT_EQ(edges.GetEdge(3).m_kind, 'w');
    EXPECT_EQ(edges.GetEdge(3).m_flag, 1);
    // The edges were added with faces 0 and 1. The extracted part has no faces, so both links are
    // back at -1.
    EXPECT_EQ(edges.GetEdge(3).m_face1, -1);
    EXPECT_EQ(edges.GetEdge(3).m_face2, -1);
    EXPECT_EQ(edges.GetVertexCount(), 14);

    const Parts points2 = p.Points2ToParts();
    ASSERT_EQ(points2.GetPoint2Count(), 1);
    EXPECT_EQ(points2.GetPoint2(0).m_value, 2);
    EXPECT_EQ(points2.GetPoint2Pos(0), (P3{3, 3, 3}));
    const Parts asPoints = p.Points2AsPoints();
    // The second points change lists here: they arrive as ordinary points and leave the second
    // list empty.
    EXPECT_EQ(asPoints.GetPointCount(), 1);
    EXPECT_EQ(asPoints.GetPoint2Count(), 0);
    EXPECT_EQ(asPoints.GetPointPos(0), (P3{3, 3, 3}));
    EXPECT_EQ(p.PointsToParts().GetPointPos(0), (P3{4, 4, 4}));

    const Parts texts = p.Text0ToParts();
    ASSERT_EQ(texts.GetText0Count(), 1);
    EXPECT_EQ(texts.GetText0(0).m_text, L"zero");
    EXPECT_EQ(texts.GetText0Pos(0), (P3{7, 7, 7}));
    EXPECT_EQ(texts.GetTextCount(), 0);
    EXPECT_EQ(p.LinesToParts().GetLineEnd(0), (P3{8, 8, 8}));
}

TEST(PartsAccessTest, ExtentCountsFlaggedVerticesAndPrefersTheStoredOne)
{
    Parts circle;
    circle.AddCircle(P3{5, 5, 0}, 2, 0); // centre vertex 0 with flag 0, rim (7, 5, 0)
    // The box starts from vertex 0 whatever its flag, which is why the centre is in it.
    ExpectBox(circle.GetExtent(), P3{5, 5, 0}, P3{7, 5, 0});

    Parts auxiliary;
    auxiliary.AddVertex(P3{1, 1, 1}, 0);
    auxiliary.AddVertex(P3{-4, 9, 2}, 0);
    // Only the first vertex counts: the second has flag 0 and does not widen the box.
    ExpectBox(auxiliary.GetExtent(), P3{1, 1, 1}, P3{1, 1, 1});
    ExpectBox(Parts().GetExtent(), P3{0, 0, 0}, P3{0, 0, 0});

    // A vertex without a flag entry (written by SetVertex) is left out.
    Parts unflagged;
    unflagged.AddLine(P3{0, 0, 0}, P3{1, 2, 3});
    // Writing at index 5 extends the vertex list but not the flag list.
    unflagged.SetVertex(5, P3{100, 100, 100});
    ExpectBox(unflagged.GetExtent(), P3{0, 0, 0}, P3{1, 2, 3});

    unflagged.m_extent = Box3{P3{-1, -1, -1}, P3{-1, -1, 0}}; // a size along one axis is enough
    ExpectBox(unflagged.GetExtent(), P3{-1, -1, -1}, P3{-1, -1, 0});
    unflagged.m_extent = Box3{P3{3, 3, 3}, P3{3, 3, 3}};      // no size: the vertices decide
    ExpectBox(unflagged.GetExtent(), P3{0, 0, 0}, P3{1, 2, 3});
}

TEST(PartsAccessTest, ListExtentSkipsPartsWithoutSize)
{
    const Box3 unit{P3{0, 0, 0}, P3{1, 1, 0}};
    PartsA empty;
    // A list in which no part has a size gets this stand-by box instead of an empty one.
    ExpectBox(empty.GetExtent(), unit.min, unit.max);

    PartsA points;
    Parts1 a, b;
    a.AddPoint(P3{5, 5, 5});
    b.AddPoint(P3{-3, 2, 1});
    points.Add(a);
    points.Add(b);
    // The two points lie apart, but each part is judged alone and has no size, so both are skipped
    // and the stand-by box is returned.
    ExpectBox(points.GetExtent(), unit.min, unit.max);

    PartsA flat;
    Parts1 square;
    square.AddFace(Points({{2, 3, 4}, {6, 3, 4}, {6, 8, 4}}), 1);
    flat.Add(Parts1());
    flat.Add(square);
    ExpectBox(flat.GetExtent(), P3{2, 3, 4}, P3{6, 8, 4});

    flat.Add(a); // a point part adds nothing
    Parts1 line;
    line.AddLine(P3{-1, 5, 10}, P3{0, 5, 10});
    flat.Add(line);
    // The line widens the box in x down to -1 and in z up to 10; the y range from 3 to 8 still
    // comes from the face.
    ExpectBox(flat.GetExtent(), P3{-1, 3, 4}, P3{6, 8, 10});
}

} // namespace
