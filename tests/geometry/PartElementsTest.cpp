/*
 * Checks the elements a part is built from and the arrays that hold them: default values, factory
 * functions, independence of copies, and what each array does with an index out of range. The
 * arrays fall into three groups, which throw, grow special elements or hand out a default. Ints
 * and UInts convert index lists to and from plain values so that expectations can be written as
 * literals.
 */
#include <gtest/gtest.h>

#include "geometry/PartElements.h"

namespace {

// Copies through begin and end and converts each entry to int, so entries can be compared with -1.
template <typename List> std::vector<int> Ints(const List& a) { return std::vector<int>(a.begin(), a.end()); }

CUIntArray UInts(std::initializer_list<UINT> values)
{
    CUIntArray a;
    for (UINT v : values)
        a.Add(v);
    return a;
}

} // namespace

TEST(PartElementsTest, DefaultsAndConstructors)
{
    const Edge1 e;
    EXPECT_EQ(e.m_vertex1, -1);
    EXPECT_EQ(e.m_vertex2, -1);
    EXPECT_EQ(e.m_kind, '-');
    EXPECT_EQ(e.m_face1, -1);
    EXPECT_EQ(e.m_face2, -1);
    EXPECT_EQ(e.m_flag, 0);
    EXPECT_EQ(e.m_extra, -1);

    // The edge list gets one -1 for each vertex given.
    const Face f = Face::Face_List(UInts({4, 7, 9}), 3);
    EXPECT_EQ(Ints(f.m_vertices), (std::vector<int>{4, 7, 9}));
    EXPECT_EQ(Ints(f.m_edges), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(f.m_attr, 3);
    EXPECT_EQ(f.m_extra, -1);
    const Face q = Face::Face_Quad(1, 2, 3, 4);
    EXPECT_EQ(Ints(q.m_edges), (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_EQ(q.m_attr, 1);

    const Point p = Point::Point_Set(5, 8, UInts({2, 3}));
    EXPECT_EQ(Ints(p.m_edges), (std::vector<int>{2, 3}));
    EXPECT_EQ(p.m_extra, -1);

    const Circle c;
    EXPECT_EQ(c.m_radius, 0.0);
    EXPECT_EQ(c.m_start, -1);

    // The braces build a list of TextH, so the TextV is cut down to its TextH part. Both must
    // start from the same defaults.
    for (const TextH& t : {TextH(), static_cast<const TextH&>(TextV())}) {
        EXPECT_EQ(t.m_width, 3.0);
        EXPECT_EQ(t.m_height, 3.0);
        EXPECT_EQ(t.m_angle, 0.0);
        EXPECT_EQ(t.m_charAngle, 0.0);
        EXPECT_TRUE(t.GetFaceName().empty());
        EXPECT_EQ(t.m_scaled, 1);
        EXPECT_EQ(t.m_frame.GetSize(), 0);
        EXPECT_EQ(t.m_frame.GetAutoGrow(), 1);
    }
}

TEST(PartElementsTest, CopiesAreDeep)
{
    TextH t = TextH::TextH_Set(2, L"abc", 4, 5, 10, 20, L"Sans", 0);
    t.m_frame.Add(P2(1, 2));
    // The default flag is 1, so only a flag of 0 can show that the copy takes it over.
    t.m_frame.SetAutoGrow(0);
    TextH copy(t);
    // The original is changed after the copy was made; shared storage would let these writes show
    // up in the copy.
    t.m_frame.At(0) = P2(9, 9);
    t.m_text = L"x";
    EXPECT_EQ(copy.GetText(), L"abc");
    EXPECT_EQ(copy.GetFaceName(), L"Sans");
    EXPECT_EQ(copy.m_scaled, 0);
    EXPECT_EQ(copy.m_frame.GetAutoGrow(), 0);
    EXPECT_TRUE(copy.m_frame.GetAt(0).IsEqual(P2(1, 2)));

    Face f = Face::Face_Tri(0, 1, 2);
    const Face g = f;
    f.m_vertices[0] = 7;
    EXPECT_EQ(g.m_vertices[0], 0);
}

TEST(PartElementsTest, ArraysFollowTheirAccessRows)
{
    // Exception row: lines, edges and circles.
    LineA lines;
    EdgeA edges;
    CircleA circles;
    EXPECT_THROW(lines.At(-1), CInvalidArgException);
    EXPECT_THROW(edges.GetAt(0), CInvalidArgException);
    EXPECT_THROW(circles.GetAt(-1), CInvalidArgException);
    // At(1) on the empty array creates two elements: index 0 is a filler with kind '-', and index
    // 1 is the grown one with kind 0.
    edges.At(1).m_face1 = 4;
    EXPECT_EQ(edges.GetAt(1).m_kind, 0); // the grown edge has kind 0
    EXPECT_EQ(edges.GetAt(0).m_kind, '-');
    EXPECT_EQ(lines.At(0).m_vertex2, -1);

    // Face row: grown faces are triangles of -1, GetAt out of range the empty default.
    FaceA faces;
    faces.At(2);
    ASSERT_EQ(faces.GetSize(), 3);
    EXPECT_EQ(Ints(faces.GetAt(2).m_vertices), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(Ints(faces.GetAt(2).m_edges), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(faces.GetAt(2).m_attr, 1);
    // A read past the end gives a face without vertices, unlike a grown face, which has three
    // entries of -1.
    EXPECT_EQ(faces.GetAt(9).m_vertices.GetSize(), 0);
    EXPECT_EQ(faces.GetAt(-1).m_attr, 1);

    // Default-element row: a negative index hands out a default that no write keeps.
    TextHA texts;
    texts.At(-1).m_width = 99;
    // The 99 written just before must not come back: the default is handed out fresh, and the
    // array stays empty.
    EXPECT_EQ(texts.At(-1).m_width, 3.0);
    EXPECT_EQ(texts.GetAt(5).m_height, 3.0);
    EXPECT_EQ(texts.GetSize(), 0);
    PointA points;
    EXPECT_EQ(points.GetAt(-4).m_vertex, -1);
}

TEST(PartElementsTest, TextAddReturnsIndex)
{
    TextA a;
    // Three elements fill indices 0 to 2, so the next Add must return 3.
    for (int i = 0; i < 3; ++i)
        a.Add(Text());
    Text t;
    t.m_text = L"four";
    EXPECT_EQ(a.Add(t), 3);
    EXPECT_EQ(a.GetAt(3).GetText(), L"four");
    TextHA h;
    EXPECT_EQ(h.Add(TextH()), 0);
}
