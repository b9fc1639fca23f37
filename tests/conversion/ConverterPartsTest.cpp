// The converters' parts lists: resets, copies, the product unit, the
// trimming of extents to whole thousandths and the join of the reference
// points.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "conversion/PartsA_C3D.h"
#include "conversion/PartsA_CTVK.h"
#include "conversion/PartsA_To.h"
#include "geometry/FaceSideTable.h"
#include "tests/common/FaceMeshes.h"
#include "tests/conversion/ConverterOracle.h"

namespace {

Parts1 Box(const P3& a, const P3& b)
{
    Parts1 p;
    p.AddLine(a, b);
    return p;
}

} // namespace

// A model moved in is the model copied in, part for part (the part line,
// every list, the draw switches, the display mode and the eye; no stored
// extent and no marked lines, as a copy into a fresh part), and the source
// keeps no lists.
TEST(ConverterParts, ModelMovedInIsTheModelCopiedIn)
{
    PartsA source;
    source.SetName(L"model");
    for (int i = 0; i < 3; ++i) {
        Parts1 part = Box({0, 0, double(i)}, {1, 2, 3});
        P3A triangle;
        for (const P3& p : {P3{0, 0, 0}, P3{1, 0, 0}, P3{1, 1, double(i)}})
            triangle.Add(p);
        part.AddFace(triangle, i);
        part.SetName(i == 1 ? L"second" : L"part");
        part.SetPenColor(COLORREF(0x102030 * (i + 1)));
        part.m_draw[Parts::kDrawLines] = i % 2;
        part.m_displayMode = i;
        part.ViewEye() = EyeV::EyeV_Preset('R');
        source.Add(part);
    }
    PartsA_C3D copied, moved;
    for (PartsA_C3D* target : {&copied, &moved})
        target->Add(Box({5, 5, 5}, {6, 6, 6}));
    copied = source;
    PartsA taken(source);
    for (int i = 0; i < 3; ++i) {
        // Set where they stand: a copy of a part takes neither.
        taken.At(i).m_extent = Box3{{-1, -1, -1}, {9, 9, 9}};
        taken.At(i).MarkedLines().Add(0);
    }
    moved = std::move(taken);
    ASSERT_EQ(moved.GetCount(), 3);
    EXPECT_EQ(moved.GetName(), L"model");
    for (int i = 0; i < 3; ++i) {
        const Parts1 &a = copied.At(i), &b = moved.At(i);
        EXPECT_EQ(a.ToText(), b.ToText()) << i;
        EXPECT_EQ(a.m_draw[Parts::kDrawLines], b.m_draw[Parts::kDrawLines]);
        EXPECT_EQ(a.m_displayMode, b.m_displayMode);
        EXPECT_EQ(a.ViewEye().m_code, b.ViewEye().m_code);
        EXPECT_EQ(a.GetExtent().min.x, b.GetExtent().min.x);
        EXPECT_EQ(a.GetExtent().max.z, b.GetExtent().max.z);
        EXPECT_EQ(0, a.GetMarkedLineCount());
        EXPECT_EQ(0, b.GetMarkedLineCount());
        EXPECT_EQ(0, taken.GetAt(i).GetVertexCount());
    }
}

TEST(ConverterParts, ResetsAndCopies)
{
    PartsA_C3M m;
    EXPECT_EQ(PartsA_C3M::kNoUnit, m.GetUnit());
    m.SetUnit(2);
    m.Add(Box({0, 0, 0}, {1, 1, 1}));
    EXPECT_TRUE(m.RemoveAll());
    EXPECT_EQ(0, m.GetCount());
    EXPECT_EQ(PartsA_C3M::kNoUnit, m.GetUnit());

    // Assignment copies the parts but not the unit.
    PartsA_C3M source;
    source.SetUnit(3);
    source.Add(Box({0, 0, 0}, {1, 1, 1}));
    source.Add(Box({0, 0, 0}, {2, 2, 2}));
    PartsA_C3M target;
    target.SetUnit(2);
    target.Add(Box({5, 5, 5}, {6, 6, 6}));
    target = source;
    EXPECT_EQ(2, target.GetCount());
    EXPECT_EQ(PartsA_C3M::kNoUnit, target.GetUnit());

    PartsA_C3D d;
    d.Add(Box({5, 5, 5}, {6, 6, 6}));
    d = static_cast<const PartsA&>(source);
    EXPECT_EQ(2, d.GetCount());
    d = d;
    EXPECT_EQ(2, d.GetCount());

    PartsA_CTVK t;
    t = static_cast<const PartsA&>(source);
    EXPECT_EQ(2, t.GetCount());
    PartsA_To to;
    to.Add(Box({0, 0, 0}, {1, 1, 1}));
    EXPECT_EQ(1, PartsA_To(to).GetCount());
}

TEST(ConverterParts, TrimFactors)
{
    const struct {
        double d;
        double factor;
    } cases[] = {
        {12.3456789, 12.345 / 12.3456789},
        {0.0, 1.0},
        {5e-8, 1.0},
        {12.345, 1.0},
        {1.0, 1.0},
        // Under one thousandth the axis keeps its size instead of flattening.
        {0.0005, 1.0},
        // In exponent form the thousandths are counted numerically.
        {2e12, 1.0},
        {1.5e13, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.factor, PartsA_CTVK::TrimFactor(c.d), 1e-12) << c.d;
    EXPECT_EQ(1.0, PartsA_CTVK::TrimFactor(std::numeric_limits<double>::quiet_NaN()));
}

TEST(ConverterParts, TrimExtentsCutsEachAxisToThousandths)
{
    PartsA_CTVK t;
    t.Add(Box({1, 0, 0}, {13.3456789, 2.0005, 0}));
    EXPECT_EQ(1, t.TrimExtents());
    const Box3 box = t.GetExtent();
    EXPECT_NEAR(12.345, box.max.x - box.min.x, 1e-9);
    EXPECT_NEAR(2.0, box.max.y - box.min.y, 1e-9);
    EXPECT_EQ(0.0, box.max.z - box.min.z);
}

// The reference points go to the front of the first part with an extent,
// which keeps its elements, name, pen, type and parameter and takes the
// reference part's other metrics; a corner on a reference point shares it.
TEST(ConverterParts, ReferencePointsJoinTheFirstPartWithAnExtent)
{
    const P3 apex(1, 1, 2), bottom(1, 1, 0);
    Parts1 host;
    host.SetName(L"host");
    host.SetPenColor(0x123456);
    host.SetPenStyle(2);
    host.SetWidth(0.7);
    host.SetHatch(5);
    host.m_type = 3;
    host.m_param = 9;
    const std::vector<std::vector<P3>> faces = {
        {{0, 0, 0}, {2, 0, 0}, bottom}, {{2, 0, 0}, {2, 2, 0}, apex}, {apex, {0, 1.5, 0}, {0, 0, 0}}};
    for (const auto& f : faces) {
        P3A polygon;
        for (const P3& p : f)
            polygon.Add(p);
        host.AddFace(polygon, 1);
    }
    host.AddPoint(apex);
    Parts1 flat;
    flat.AddPoint({5, 5, 5});
    PartsA_CTVK model;
    model.Add(flat);
    model.Add(host);
    MaPatE pattern;
    ASSERT_EQ(1, model.AddReferencePoints(pattern, 2, 2, 2));
    EXPECT_EQ(14, pattern.GetRefVertexCount());
    ASSERT_EQ(2, model.GetCount());
    const Parts1& part = model.m_parts.GetData()[1];
    EXPECT_EQ(CString(L"host"), part.GetName());
    EXPECT_EQ(COLORREF(0x123456), part.GetPenColor());
    EXPECT_EQ(2, part.GetPenStyle());
    EXPECT_EQ(3, part.m_type);
    EXPECT_EQ(9, part.m_param);
    EXPECT_EQ(Parts1().GetWidth(), part.GetWidth());
    EXPECT_EQ(Parts1().GetHatch(), part.GetHatch());
    const P3 corners[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 2}, {2, 0, 2}, {2, 2, 2},
                          {0, 2, 2}, {0, 1, 1}, {2, 1, 1}, {1, 0, 1}, {1, 2, 1}, bottom, {1, 1, 2}};
    ASSERT_EQ(15, part.GetPointCount());
    for (int k = 0; k < 14; ++k)
        EXPECT_EQ(corners[k], part.GetPointPos(k)) << k;
    EXPECT_EQ(apex, part.GetPointPos(14));
    EXPECT_EQ(15, part.GetVertexCount()); // the apex is the top centre; (0, 1.5, 0) is new
    ASSERT_EQ(3, part.GetFaceCount());
    for (int f = 0; f < 3; ++f)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(faces[size_t(f)][size_t(k)], part.GetFacePolygon(f).GetAt(k)) << f << " " << k;
    EXPECT_EQ(12, part.GetFace(0).m_vertices[2]);
    EXPECT_EQ(1, model.m_parts.GetData()[0].GetPointCount());
}

namespace {

// A part of a UV sphere's faces and edges, with points and second points
// on some of its vertices and on the box's corners.
Parts1 SphereHost()
{
    Parts1 part = meshes::UVSphere(12, 16);
    // Edges on the sides of some faces.
    for (int f = 0; f < part.GetFaceCount(); f += 3) {
        const P3A corners = part.GetFacePolygon(f);
        for (int k = 0; k < corners.GetSize(); ++k)
            part.AddEdge(corners.GetAt(k), corners.GetAt((k + 1) % corners.GetSize()), 'N', -1, -1, 0);
    }
    part.AddPoint(part.GetVertex(3));
    part.AddPoint2(part.GetVertex(5), 7);
    part.AddPoint2({-1, -1, -1}, 2);
    return part;
}

// Faces on one table whose positions repeat (two entries of one point),
// hold -0 beside 0, a NaN used by two faces, and an entry no face uses;
// face lists 0 and 1 and edges over all of them.
Parts1 OddTableHost()
{
    Parts1 part;
    const P3 a(0, 0, 0), b(2, 0, 0), c(2, 2, 0), d(0, 2, 2), e(1, 1, 1);
    part.AddFace(meshes::Poly({a, b, c}), 3);
    part.AddFace(meshes::Poly({a, c, d}), 1);
    part.AddFace(meshes::Poly({b, c, e, d}), 2);
    part.AddFace0(meshes::Poly({a, e, d}), 4);
    part.AddFace1(meshes::Poly({c, e, b}), 5);
    part.AddEdge(a, b, 'N', -1, -1, 0);
    part.AddEdge(c, a, 'N', -1, -1, 0);
    part.AddEdge(e, d, 'e', -1, -1, 1);
    part.AddEdge(a, e, 'h', -1, -1, 0);
    P3A table;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < part.GetVertexCount(); ++i)
        table.Add(part.GetVertex(i));
    table.At(0) = P3(-0.0, 0, -0.0);
    table.At(4) = P3(nan, 1, 1);
    table.Add(c);
    table.Add({9, 9, 9});
    part.SetVertices(table);
    // A corner on the repeated entry.
    part.m_faces.GetData()[1].m_vertices[1] = table.GetSize() - 2;
    part.AddPoint(P3(2, 2, 2));
    return part;
}

// A sphere whose faces all come twice, the second time half of them
// reversed, with edges on every side from the last face back: each side
// has several faces, and the answers depend on the remembered start.
Parts1 DoubledHost()
{
    const Parts1 sphere = meshes::UVSphere(6, 8);
    Parts1 part = sphere;
    for (int f = 0; f < sphere.GetFaceCount(); ++f) {
        P3A corners = sphere.GetFacePolygon(f);
        if (f % 2) {
            P3A reversed;
            for (int k = corners.GetSize() - 1; k >= 0; --k)
                reversed.Add(corners.GetAt(k));
            corners = reversed;
        }
        part.AddFace(corners, 1);
    }
    for (int f = part.GetFaceCount() - 1; f >= 0; f -= 2) {
        const P3A corners = part.GetFacePolygon(f);
        for (int k = 0; k < corners.GetSize(); ++k)
            part.AddEdge(corners.GetAt(k), corners.GetAt((k + 1) % corners.GetSize()), 'N', -1, -1, 0);
    }
    return part;
}

// A part with lines (one to a NaN, one to a new position) besides its faces.
Parts1 LinedHost()
{
    Parts1 part = meshes::CubeTriangles();
    part.AddLine({0, 0, 0}, {3, 3, 3});
    part.AddLine({1, 1, 1}, {std::numeric_limits<double>::quiet_NaN(), 0, 0});
    part.AddLine({3, 3, 3}, {0, 0, 0});
    return part;
}

// A sphere whose edge making also made its lines (at the joints around its
// axis, 36 degrees; those between its rings, 26 degrees, stay smooth; no
// joint near the 30 degrees where a crease starts), with a point.
Parts1 EdgesMadeHost()
{
    Parts1 part = meshes::UVSphere(7, 10);
    part.MakeEdges();
    part.AddPoint(part.GetVertex(2));
    return part;
}

// A part the join leaves to Append: a circle.
Parts1 CircledHost()
{
    Parts1 part = meshes::CubeTriangles();
    part.AddCircle({0.5, 0.5, 0.5}, 0.25, 0);
    return part;
}

struct JoinResult {
    std::wstring text;
    std::vector<DWORD> flags;
    P3ASearchState search;
    int sideStart = 0;
};

// The converter (the own one or the straightforward one, which appends)
// joins the reference points to the host.
JoinResult JoinReferencePoints(PartsA_CTVK&& model, const Parts1& host, int direction)
{
    model.Add(host);
    CurrentP3ASearchState() = P3ASearchState{direction, 990, -1};
    FindFacesOfSideStart() = 0;
    MaPatE pattern;
    model.AddReferencePoints(pattern, 2, 2, 2);
    const Parts1& part = model.m_parts.GetData()[0];
    JoinResult r;
    r.text = part.ToText();
    for (INT_PTR i = 0; i < part.m_vertexFlags.GetSize(); ++i)
        r.flags.push_back(part.m_vertexFlags[i]);
    r.search = CurrentP3ASearchState();
    r.sideStart = FindFacesOfSideStart();
    return r;
}

} // namespace

// The reference points joined through the host's vertex map give what
// Append gives: the same part, vertex flags, vertex search state and side
// search start, on tables with repeated, signed-zero, NaN and unused
// positions, on every face list, with lines, with sides in several faces
// and with the search turned either way (and a part left to Append).
TEST(ConverterParts, ReferenceJoinIsAppendsResult)
{
    ASSERT_GT(EdgesMadeHost().GetLineCount(), 0);
    const struct {
        const char* name;
        Parts1 host;
    } cases[] = {{"sphere", SphereHost()},
                 {"odd table", OddTableHost()},
                 {"doubled faces", DoubledHost()},
                 {"lined", LinedHost()},
                 {"edges made", EdgesMadeHost()},
                 {"circled", CircledHost()}};
    for (const auto& c : cases)
        for (int direction : {0, 1}) {
            const JoinResult append = JoinReferencePoints(oracle::PlainConverter(), c.host, direction);
            const JoinResult fast = JoinReferencePoints(PartsA_CTVK(), c.host, direction);
            EXPECT_EQ(append.text, fast.text) << c.name << " " << direction;
            EXPECT_EQ(append.flags, fast.flags) << c.name;
            EXPECT_EQ(append.search.direction, fast.search.direction) << c.name << " " << direction;
            EXPECT_EQ(append.search.count, fast.search.count) << c.name;
            EXPECT_EQ(append.search.window, fast.search.window) << c.name;
            EXPECT_EQ(append.sideStart, fast.sideStart) << c.name;
        }
}

// The side table answers as the scan of the face list, and moves the
// remembered start the same way: random faces of one to five corners on a
// few vertices (sides in many faces, repeated corners), sides asked in
// both directions from random starts, ends outside the table included.
TEST(ConverterParts, SideTableAnswersAsTheScan)
{
    std::mt19937 rng(37);
    for (int round = 0; round < 20; ++round) {
        const int vertices = 3 + int(rng() % 12);
        FaceA faces;
        const int count = int(rng() % 60);
        for (int f = 0; f < count; ++f) {
            Face face;
            const int corners = 1 + int(rng() % 5);
            for (int k = 0; k < corners; ++k)
                face.m_vertices.Add(int(rng() % unsigned(vertices)));
            faces.Add(std::move(face));
        }
        const FaceSideTable table(faces.GetData(), faces.GetSize(), vertices);
        for (int q = 0; q < 200; ++q) {
            const int a = int(rng() % unsigned(vertices + 2)) - 1, b = int(rng() % unsigned(vertices + 2)) - 1;
            const int start = q % 3 == 0 ? int(rng() % unsigned(count + 2)) : -1;
            if (start >= 0)
                FindFacesOfSideStart() = start;
            const int from = FindFacesOfSideStart();
            int scanForward = -2, scanReverse = -2, forward = -2, reverse = -2;
            const bool scanFound = faces.FindFacesOfSideByScan(a, b, scanForward, scanReverse);
            const int scanStart = FindFacesOfSideStart();
            FindFacesOfSideStart() = from;
            const bool found = table.FindFacesOfSide(a, b, forward, reverse);
            EXPECT_EQ(scanFound, found) << round << " " << a << " " << b << " from " << from;
            EXPECT_EQ(scanForward, forward) << round << " " << a << " " << b << " from " << from;
            EXPECT_EQ(scanReverse, reverse) << round << " " << a << " " << b << " from " << from;
            EXPECT_EQ(scanStart, FindFacesOfSideStart()) << round;
        }
    }
    FindFacesOfSideStart() = 0;
}
