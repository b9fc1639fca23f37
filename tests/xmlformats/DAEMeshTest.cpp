/*
 * Tests how a COLLADA mesh element becomes sets of faces, in two stages: the corner indices cut
 * out of p, then the points, normals and texture coordinates those corners need. Small XML strings
 * are parsed and handed straight to the reader's functions, with no scene or file around them.
 * Expected values come from hand-written tables where the case is small, and from slow reference
 * versions of the same steps where the input is random. The random tests use fixed seeds, so a
 * failing round comes back on the next run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "system/Xml_Read.h"
#include "tests/meshio/MeshTestUtil.h"
#include "tests/xmlformats/DAEFixtures.h"
#include "xmlformats/DAEMesh.h"
#include "xmlformats/DAERead.h"

namespace {

using daefix::Parse;

// The member pointer picks which index to list: x is the point, y the normal, z the texture
// coordinate. There is one inner list per face, so comparing the result checks the number of
// faces, their order and the order of their corners at once.
std::vector<std::vector<int>> Corners(const GonsFaceList& faces, int GonsCorner::*field)
{
    std::vector<std::vector<int>> out;
    for (const GonsFaceCRef face : faces) {
        out.emplace_back();
        for (const GonsCorner& c : face)
            out.back().push_back(c.*field);
    }
    return out;
}

using Lists = std::vector<std::vector<int>>;

} // namespace

// Width, inputs through the vertices element, vcount and the implicit
// count of triangles.
TEST(DAEBuildFacesTest, TuplesAndFacesAsTheInputsGiveThem)
{
    // The second input gives normals no offset of their own in the primitive, so they must follow
    // the VERTEX index: p "4 5 6" yields normals 4, 5, 6 as well.
    const std::string withNormals = R"(<vertices id="v"><input semantic="POSITION" source="#p"/>)"
                                    R"(<input semantic="NORMAL" source="#n"/></vertices>)";
    const std::string plain = R"(<vertices id="v"><input semantic="POSITION" source="#p"/></vertices>)";
    // An index of -1 means the corner has none of that kind, and an empty list means no face at
    // all. The width of a tuple is 1 plus one for a normal offset above 0 and one for a texture
    // offset above 0, not the highest offset plus 1. With both at offset 1 the width is therefore
    // 3: "0 1 2 3 4 5 6 7 8" gives points 0, 3, 6, while normal and texture both read 1, 4, 7 and
    // the third number of each tuple is skipped.
    struct Case {
        const char* name;
        std::string vertices;
        std::string primitive;
        Lists points, normals, tex;
    } cases[] = {
        {"VERTEX 0, NORMAL 1: width 2, two triangles", plain,
         R"(<triangles count="2"><input semantic="VERTEX" offset="0"/><input semantic="NORMAL" offset="1"/>)"
         R"(<p>0 10 1 11 2 12 3 13 4 14 5 15</p></triangles>)",
         {{0, 1, 2}, {3, 4, 5}}, {{10, 11, 12}, {13, 14, 15}}, {{-1, -1, -1}, {-1, -1, -1}}},
        {"NORMAL 0, TEXCOORD 1: normal is the point index", plain,
         R"(<triangles count="1"><input semantic="VERTEX" offset="0"/><input semantic="NORMAL" offset="0"/>)"
         R"(<input semantic="TEXCOORD" offset="1"/><p>0 7 1 8 2 9</p></triangles>)",
         {{0, 1, 2}}, {{0, 1, 2}}, {{7, 8, 9}}},
        {"NORMAL 1, TEXCOORD 1: width 3", plain,
         R"(<triangles count="1"><input semantic="VERTEX" offset="0"/><input semantic="NORMAL" offset="1"/>)"
         R"(<input semantic="TEXCOORD" offset="1"/><p>0 1 2 3 4 5 6 7 8</p></triangles>)",
         {{0, 3, 6}}, {{1, 4, 7}}, {{1, 4, 7}}},
        {"normals through the vertices", withNormals,
         R"(<triangles count="1"><input semantic="VERTEX" offset="0"/><p>4 5 6</p></triangles>)",
         {{4, 5, 6}}, {{4, 5, 6}}, {{-1, -1, -1}}},
        {"vcount 4 4: two quads", plain,
         R"(<polylist count="2"><input semantic="VERTEX" offset="0"/><vcount>4 4</vcount>)"
         R"(<p>0 1 2 3 4 5 6 7</p></polylist>)",
         {{0, 1, 2, 3}, {4, 5, 6, 7}}, {{-1, -1, -1, -1}, {-1, -1, -1, -1}}, {{-1, -1, -1, -1}, {-1, -1, -1, -1}}},
        {"vcount 2 3: the short face consumes its tuples", plain,
         R"(<polylist count="2"><input semantic="VERTEX" offset="0"/><vcount>2 3</vcount>)"
         R"(<p>0 1 2 3 4</p></polylist>)",
         {{2, 3, 4}}, {{-1, -1, -1}}, {{-1, -1, -1}}},
        {"vcount 3 0 -2 3: counts of none take no tuples", plain,
         R"(<polylist count="4"><input semantic="VERTEX" offset="0"/><vcount>3 0 -2 3</vcount>)"
         R"(<p>0 1 2 3 4 5</p></polylist>)",
         {{0, 1, 2}, {3, 4, 5}}, {{-1, -1, -1}, {-1, -1, -1}}, {{-1, -1, -1}, {-1, -1, -1}}},
        {"vcount 3 6 3: the face past the end takes what remains, then none", plain,
         R"(<polylist count="3"><input semantic="VERTEX" offset="0"/><vcount>3 6 3</vcount>)"
         R"(<p>0 1 2 3 4 5 6</p></polylist>)",
         {{0, 1, 2}, {3, 4, 5, 6}}, {{-1, -1, -1}, {-1, -1, -1, -1}}, {{-1, -1, -1}, {-1, -1, -1, -1}}},
        {"polylist without vcount", plain,
         R"(<polylist count="1"><input semantic="VERTEX" offset="0"/><p>0 1 2</p></polylist>)", {}, {}, {}},
        {"triangles without count or vcount", plain,
         R"(<triangles><input semantic="VERTEX" offset="0"/><p>0 1 2</p></triangles>)", {}, {}, {}},
        {"a huge count is bounded by p", plain,
         R"(<triangles count="2000000000"><input semantic="VERTEX" offset="0"/><p>0 1 2 3 4</p></triangles>)",
         {{0, 1, 2}}, {{-1, -1, -1}}, {{-1, -1, -1}}},
    };
    // In the case "vcount 3 6 3" p has seven tuples: the first face takes 0 to 2, the second asks
    // for six and gets the four left, and the third finds none and is not made. In "vcount 2 3"
    // the face of two is not made either, but its tuples 0 and 1 are used up, so the next face
    // starts at 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Xml_E vertices = Parse(c.vertices);
        const GonsFaceList faces = DAE_BuildFaces(Parse(c.primitive), DAE_ReadVertices(vertices));
        EXPECT_EQ(Corners(faces, &GonsCorner::x), c.points);
        EXPECT_EQ(Corners(faces, &GonsCorner::y), c.normals);
        EXPECT_EQ(Corners(faces, &GonsCorner::z), c.tex);
    }
}

// The element has a count, a VERTEX input and a p that would make a good triangle, so it is the
// name alone that must turn both readers away.
TEST(DAEBuildFacesTest, AnElementOfAnotherNameGivesNoFaces)
{
    const Xml_E lines = Parse(R"(<lines count="1"><input semantic="VERTEX" offset="0"/><p>0 1 2</p></lines>)");
    EXPECT_TRUE(DAE_ReadPolylist(lines, {}).empty());
    EXPECT_TRUE(DAE_ReadTriangles(lines, {}).empty());
}

namespace {

// A mesh of the sources and one primitive.
std::string Mesh(const std::string& sources, const std::string& primitive)
{
    // The positions are tied to the id "pos", so the sources passed in must include one of that
    // name for the vertices element to resolve.
    return "<mesh>" + sources + R"(<vertices id="v"><input semantic="POSITION" source="#pos"/></vertices>)" +
           primitive + "</mesh>";
}

// The accessor carries the stride but no count and no param elements, so the number of entries has
// to follow from the values: six numbers at stride 2 are three entries.
std::string Source(const std::string& id, int stride, const std::string& values)
{
    return R"(<source id=")" + id + R"("><float_array>)" + values +
           R"(</float_array><technique_common><accessor stride=")" + std::to_string(stride) +
           R"("/></technique_common></source>)";
}

} // namespace

TEST(DAEReadMeshTest, SourcesAreTheOnesTheInputsName)
{
    // Colours first: by order and count they would be the normals.
    const std::string sources = Source("col", 3, "1 0 0  0 1 0  0 0 1") + Source("pos", 3, "0 0 0  1 0 0  0 1 0") +
                                Source("nrm", 3, "0 0 1  0 0 1  0 0 1") + Source("uv1", 2, "9 9 9 9 9 9") +
                                Source("uv0", 2, "0 0 1 0 0 1");
    // Three tuples of width 3, each repeating one number: (0,0,0), (1,1,1), (2,2,2). Both TEXCOORD
    // inputs share offset 2, so the same index reads 9 9 from uv1 or 1 0 from uv0 and the values
    // show which source was chosen. The input of set 1 stands first, so taking the first one would
    // fail.
    const GonsA model = DAE_ReadMesh(Parse(Mesh(
        sources, R"(<triangles count="1" material="m"><input semantic="VERTEX" source="#v" offset="0"/>)"
                 R"(<input semantic="NORMAL" source="#nrm" offset="1"/>)"
                 R"(<input semantic="TEXCOORD" source="#uv1" offset="2" set="1"/>)"
                 R"(<input semantic="TEXCOORD" source="#uv0" offset="2" set="0"/>)"
                 R"(<p>0 0 0 1 1 1 2 2 2</p></triangles>)")));
    ASSERT_EQ(model.size(), 1u);
    const Gons1& set = model[0];
    EXPECT_EQ(set.GetName(), L"m");
    // The mesh holds just the name of its material, not the effect behind it, so at this stage the
    // set keeps the default colour.
    EXPECT_EQ(set.GetColor(), kPgonsDefaultColor);
    ASSERT_EQ(set.NormalList().size(), 3u);
    EXPECT_EQ(set.NormalList()[0].x, 0.0); // not the first colour
    EXPECT_EQ(set.NormalList()[0].z, 1.0);
    ASSERT_EQ(set.TexCoordList().size(), 3u);
    EXPECT_EQ(set.TexCoordList()[1].x, 1.0); // the lowest set
    ASSERT_EQ(set.Points().size(), 3u);
    EXPECT_EQ(set.Points()[1].x, 1.0);
}

TEST(DAEReadMeshTest, UnnamedSourcesFallBackToOrderAndCount)
{
    // No NORMAL or TEXCOORD input here names a source, so the reader has to choose by stride and
    // position. A lone two-component source is taken as texture coordinates; with two of them the
    // choice is ambiguous and neither is used.
    struct Case {
        const char* name;
        std::string sources;
        size_t points, normals, texCoords;
    } cases[] = {
        // Seven numbers at stride 3: two points.
        {"a short float_array", Source("pos", 3, "0 0 0 1 0 0 5"), 2, 0, 0},
        {"a second three-component source gives normals",
         Source("pos", 3, "0 0 0 1 0 0 0 1 0") + Source("other", 3, "0 0 1 0 0 1 0 0 1"), 3, 3, 0},
        {"two texture-coordinate sources give none",
         Source("pos", 3, "0 0 0 1 0 0 0 1 0") + Source("a", 2, "0 0 1 1 0 1") + Source("b", 2, "0 0 1 1 0 1"), 3, 0,
         0},
        {"one texture-coordinate source", Source("pos", 3, "0 0 0 1 0 0 0 1 0") + Source("a", 2, "0 0 1 1 0 1"), 3,
         0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three inputs stand at offset 0, so the width is 1 and each corner uses one number
        // for its point, normal and texture coordinate. The face uses entries 0, 1 and 2, so a
        // list of three is kept whole and its size can be compared with the source's.
        const GonsA model = DAE_ReadMesh(Parse(Mesh(
            c.sources, R"(<polylist count="1"><input semantic="VERTEX" offset="0"/><input semantic="NORMAL" offset="0"/>)"
                       R"(<input semantic="TEXCOORD" offset="0"/><vcount>3</vcount><p>0 1 2</p></polylist>)")));
        // With two points the face 0 1 2 names a missing one and is dropped, and a primitive left
        // without faces adds no set to the model.
        const size_t faces = c.points >= 3 ? 1 : 0;
        ASSERT_EQ(model.size(), faces);
        // The model is empty here, so model[0] below would be out of range.
        if (!faces)
            continue;
        EXPECT_EQ(model[0].Points().size(), c.points);
        EXPECT_EQ(model[0].NormalList().size(), c.normals);
        EXPECT_EQ(model[0].TexCoordList().size(), c.texCoords);
    }
}

TEST(DAEReadMeshTest, IndicesOutsideTheirListsDropTheFaceOrTheIndex)
{
    const std::string sources = Source("pos", 3, "0 0 0  1 0 0  0 1 0  0 0 1  5 5 5") + Source("nrm", 3, "0 0 1");
    // In pairs of point and normal the faces are (0,0) (1,0) (9,0), then (-1,0) (1,0) (2,0), then
    // (3,0) (1,7) (2,-4). A bad point costs the whole face, since a corner cannot do without one;
    // a bad normal costs just that index.
    const GonsA model = DAE_ReadMesh(Parse(Mesh(
        sources, R"(<polylist><input semantic="VERTEX" offset="0"/><input semantic="NORMAL" source="#nrm" offset="1"/>)"
                 R"(<vcount>3 3 3</vcount><p>0 0 1 0 9 0  -1 0 1 0 2 0  3 0 1 7 2 -4</p></polylist>)")));
    ASSERT_EQ(model.size(), 1u);
    const Gons1& set = model[0];
    // Faces 1 and 2 name points 9 and -1; face 3 keeps its points with the
    // normal indices 7 and -4 cleared, and only points 1, 2, 3 are kept.
    EXPECT_EQ(Corners(set.Faces(), &GonsCorner::x), (Lists{{2, 0, 1}}));
    EXPECT_EQ(Corners(set.Faces(), &GonsCorner::y), (Lists{{0, -1, -1}}));
    ASSERT_EQ(set.Points().size(), 3u);
    // Used points keep their order in the source: 1, 2, 3 become 0, 1, 2, which turns the face 3 1
    // 2 into 2 0 1. So entry 0 is the old (1, 0, 0) and entry 2 the old (0, 0, 1).
    EXPECT_EQ(set.Points()[0].x, 1.0);
    EXPECT_EQ(set.Points()[2].z, 1.0);
}

// Corners keep their numbers only when each of the three lists is kept
// whole; one list kept in part renumbers every corner of it, whichever
// list that is.
TEST(DAEReadMeshTest, CornersKeepTheirNumbersOnlyWhereEveryListIsKeptWhole)
{
    const std::string sources = Source("pos", 3, "0 0 0  1 0 0  0 1 0") + Source("nrm", 3, "0 0 1  0 1 0") +
                                Source("uv", 2, "0 0  1 0  0 1");
    // Each p is three tuples of point, normal and texture index. In "one normal unused" the
    // corners all use normal 1; normal 0 is dropped, so they become 0 0 0. In "one texture
    // coordinate unused" they use 2 2 0; entry 1 goes, so 2 becomes 1 and the result is 1 1 0. The
    // points are used in full in each case and stay 2 0 1.
    struct Case {
        const char* name;
        const char* p;
        Lists points, normals, tex;
    } cases[] = {
        {"all kept", "2 1 0  0 0 1  1 1 2", {{2, 0, 1}}, {{1, 0, 1}}, {{0, 1, 2}}},
        {"one normal unused", "2 1 0  0 1 1  1 1 2", {{2, 0, 1}}, {{0, 0, 0}}, {{0, 1, 2}}},
        {"one texture coordinate unused", "2 0 2  0 1 2  1 0 0", {{2, 0, 1}}, {{0, 1, 0}}, {{1, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GonsA model = DAE_ReadMesh(Parse(Mesh(
            sources, R"(<triangles count="1"><input semantic="VERTEX" offset="0"/>)"
                     R"(<input semantic="NORMAL" source="#nrm" offset="1"/><input semantic="TEXCOORD" source="#uv" offset="2"/><p>)" +
                         std::string(c.p) + "</p></triangles>")));
        ASSERT_EQ(model.size(), 1u);
        EXPECT_EQ(Corners(model[0].Faces(), &GonsCorner::x), c.points);
        EXPECT_EQ(Corners(model[0].Faces(), &GonsCorner::y), c.normals);
        EXPECT_EQ(Corners(model[0].Faces(), &GonsCorner::z), c.tex);
    }
}

TEST(DAEReadMeshTest, OtherChildrenAddNothing)
{
    // The lines element comes first, so a reader that made a set of it, even an empty one, would
    // give a model of two.
    const GonsA model = DAE_ReadMesh(Parse(Mesh(
        Source("pos", 3, "0 0 0 1 0 0 0 1 0"),
        R"(<lines count="1"><input semantic="VERTEX" offset="0"/><p>0 1</p></lines>)"
        R"(<triangles count="1"><input semantic="VERTEX" offset="0"/><p>0 1 2</p></triangles>)")));
    ASSERT_EQ(model.size(), 1u);
    EXPECT_EQ(model[0].Faces().size(), 1u);
    EXPECT_TRUE(DAE_ReadMesh(Parse("<Mesh/>")).empty());
}

namespace {

// The set the reader built before it kept only used entries: every point
// and normal of the sources, the faces as p gives them; then the unused
// entries dropped in ascending order and the corners renumbered.
Gons1 FullThenCompacted(const Vector3List& points, const Vector3List& normals, const std::vector<GonsFace>& faces)
{
    // Each slot goes through up to three states: -1 for unused, 0 once a face names the entry,
    // then its new number. With entries 0 and 2 of three used, the slots end as 0, -1, 1.
    std::vector<int> pointNumber(points.size(), -1), normalNumber(normals.size(), -1);
    // The indices are not checked against the lists, so callers must leave out faces that name
    // points or normals outside them.
    for (const GonsFace& f : faces)
        for (const GonsCorner& c : f) {
            pointNumber[size_t(c.x)] = 0;
            normalNumber[size_t(c.y)] = 0;
        }
    Vector3List keptPoints, keptNormals;
    // A new number may itself be 0, the same as the mark. That does no harm, because each slot is
    // looked at once, before its number is written.
    for (size_t i = 0; i < points.size(); ++i)
        if (pointNumber[i] == 0) {
            pointNumber[i] = int(keptPoints.size());
            keptPoints.push_back(points[i]);
        }
    for (size_t i = 0; i < normals.size(); ++i)
        if (normalNumber[i] == 0) {
            normalNumber[i] = int(keptNormals.size());
            keptNormals.push_back(normals[i]);
        }
    GonsFaceList renumbered;
    // The face is taken by value, so renumbering it leaves the caller's list as it was.
    for (GonsFace f : faces) {
        for (GonsCorner& c : f)
            c = {pointNumber[size_t(c.x)], normalNumber[size_t(c.y)], -1};
        renumbered.push_back(f);
    }
    Gons1 set;
    set.SetPoints(keptPoints);
    set.SetNormals(keptNormals);
    set.SetFaces(renumbered);
    return set;
}

// std::to_string writes six decimals, enough to hold the quarters, eighths and whole numbers of
// the test exactly. Values with more decimals would be rounded.
std::string Numbers(const Vector3List& list)
{
    std::string text;
    for (const Vector3<double>& p : list)
        text += std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + " ";
    return text;
}

} // namespace

// Random sets, some faces naming points outside the list, against the full
// lists compacted afterwards.
TEST(DAEReadMeshTest, EachSetKeepsWhatItsFacesUse)
{
    std::mt19937 random(5);
    for (int round = 0; round < 20; ++round) {
        // At least two points and one normal, so the remainders taken by size() below have no zero
        // divisor.
        Vector3List points(2 + random() % 40), normals(1 + random() % 10);
        for (Vector3<double>& p : points)
            p = {double(random() % 100) / 4, double(random() % 100) / 8, double(random() % 7)};
        // There are just three different normals, so equal ones often stand at several indices.
        // The expected set keeps each used index as an entry of its own, so a reader that merged
        // equal values would fail.
        for (Vector3<double>& n : normals)
            n = {0, double(random() % 3), 1};
        std::vector<GonsFace> faces[2];
        std::string primitives;
        for (int k = 0; k < 2; ++k) {
            std::string p;
            // t counts down to 1 and a face can be dropped only while t is above 1. Each primitive
            // therefore keeps at least one face, which the check for two sets below relies on.
            for (int t = 1 + int(random() % 6); t > 0; --t) {
                GonsFace f;
                for (int c = 0; c < 3; ++c)
                    f.push_back({int(random() % points.size()), int(random() % normals.size()), -1});
                // Some faces (never a set's last) name a point outside the
                // list: they are dropped before the entries are chosen.
                const bool dropped = round % 3 == 0 && t > 1 && random() % 3 == 0;
                // The bad index lies either just past the end, from size() to size() + 4, or below
                // zero, from -1 to -5, so both bounds are tried.
                if (dropped)
                    f[random() % 3].x = random() % 2 ? int(points.size() + random() % 5) : -1 - int(random() % 5);
                // The dropped face is still written to p, but is left out of the expected faces:
                // the reader has to find it out for itself.
                for (const GonsCorner& c : f)
                    p += std::to_string(c.x) + " " + std::to_string(c.y) + " ";
                if (!dropped)
                    faces[k].push_back(f);
            }
            // The count of 9 is more than the six faces there can be, so the length of p decides
            // how many are read.
            primitives += R"(<triangles count="9" material="m)" + std::to_string(k) +
                          R"("><input semantic="VERTEX" offset="0"/><input semantic="NORMAL" source="#nrm" offset="1"/><p>)" +
                          p + "</p></triangles>";
        }
        const GonsA model =
            DAE_ReadMesh(Parse(Mesh(Source("pos", 3, Numbers(points)) + Source("nrm", 3, Numbers(normals)), primitives)));
        ASSERT_EQ(model.size(), 2u);
        for (int k = 0; k < 2; ++k) {
            // The expected lists are read from the same text by DAE_ReadSource, so both sides went
            // through the same conversion of numbers and a difference must come from choosing or
            // renumbering entries.
            const Gons1 expected = FullThenCompacted(DAE_ReadSource(Parse(Source("pos", 3, Numbers(points)))).values3,
                                                     DAE_ReadSource(Parse(Source("nrm", 3, Numbers(normals)))).values3,
                                                     faces[k]);
            EXPECT_TRUE(meshtest::SameList3(model[size_t(k)].Points(), expected.Points()));
            EXPECT_TRUE(meshtest::SameList3(model[size_t(k)].NormalList(), expected.NormalList()));
            EXPECT_EQ(Corners(model[size_t(k)].Faces(), &GonsCorner::x), Corners(expected.Faces(), &GonsCorner::x));
            EXPECT_EQ(Corners(model[size_t(k)].Faces(), &GonsCorner::y), Corners(expected.Faces(), &GonsCorner::y));
        }
    }
}

namespace {

// The faces of a record as the tuples are read one index at a time, each
// bounded by p (the straightforward form of DAE_FacesOf).
GonsFaceList FacesOneIndexAtATime(const DaePrimitive& r, bool triangles, const DaeVertices& vertices)
{
    GonsFaceList faces;
    // Without a point index no face can be built, so a negative vertex offset ends the work as an
    // empty p does.
    if (r.p.empty() || r.vertexOffset < 0)
        return faces;
    // An input of the primitive itself wins over one in the vertices element. The flags are used
    // as offsets: 0 reads the first number of the tuple, -1 means there is no such index.
    const int n = r.normalOffset >= 0 ? r.normalOffset : vertices.normalFlag;
    const int t = r.texOffset >= 0 ? r.texOffset : vertices.texFlag;
    // An offset of 0 shares the first number and adds no width. Normal 0 with texture 1 gives
    // width 2; normal 4 alone also gives 2, and its read then reaches into later tuples.
    const size_t w = 1 + (r.normalOffset > 0 ? 1 : 0) + (r.texOffset > 0 ? 1 : 0);
    // Rounded up, so a tuple that p cuts short still counts: seven numbers at width 2 are four
    // tuples, and the last one lacks its second number.
    const size_t tuples = (r.p.size() + w - 1) / w;
    // A negative offset wraps when converted to size_t, but the test of offset comes before p is
    // read, so the result is -1, as it is past the end of p.
    const auto at = [&](int offset, size_t k) {
        const size_t i = size_t(offset) + k * w;
        return offset >= 0 && i < r.p.size() ? r.p[i] : -1;
    };
    const auto face = [&](size_t first, size_t k) {
        faces.StartFace();
        for (size_t c = first; c < first + k; ++c)
            faces.AddCorner({at(r.vertexOffset, c), at(n, c), at(t, c)});
    };
    // Triangles fall back on the count attribute only when there is no vcount; a polylist without
    // one passes on to the loop below and gets no faces. Count 12 with seven tuples gives two
    // triangles, and a negative count gives none.
    if (triangles && r.vcount.empty()) {
        for (size_t f = 0; f < std::min(size_t(std::max(r.count, 0)), tuples / 3); ++f)
            face(3 * f, 3);
        return faces;
    }
    for (size_t i = 0, next = 0; i < r.vcount.size() && next < tuples; ++i) {
        // The negative count is raised to 0 before the conversion, as -1 would otherwise become a
        // huge size_t and take every remaining tuple.
        const size_t k = std::min(size_t(std::max(r.vcount[i], 0)), tuples - next);
        if (k >= 3)
            face(next, k);
        // The tuples are passed over even when the face was too short to be made, or the following
        // faces would start at the wrong place.
        next += k;
    }
    return faces;
}

} // namespace

TEST(DAEBuildFacesTest, FacesEqualTheTuplesReadOneIndexAtATime)
{
    // Random offsets (inside and beyond the tuple's width, negative, through
    // the vertices), p lengths that cut the last tuple, counts and vcounts
    // of every size and runs of equal ones: the whole tuples read at once
    // and the cut one read index by index give the straightforward form's
    // faces.
    std::mt19937 random(66);
    // Both bounds are included, so pick(-1, 3) can give -1 and 3. The generator is held by
    // reference, so each call moves it on.
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 600; ++round) {
        SCOPED_TRACE(round);
        DaePrimitive r;
        r.vertexOffset = pick(-1, 3);
        r.normalOffset = pick(-1, 4);
        r.texOffset = pick(-1, 4);
        r.count = pick(-2, 12);
        for (int k = pick(0, 40); k > 0; --k)
            r.p.push_back(pick(-3, 30));
        // About a third of the rounds leave vcount empty at this point, which brings in the path
        // by count for triangles and the path without faces for a polylist.
        if (pick(0, 2) > 0)
            for (int k = pick(0, 9); k > 0; --k)
                r.vcount.push_back(pick(-1, 6));
        // assign replaces whatever vcount was filled with above. The extra count sometimes added
        // ends the run with a face that may differ from it.
        if (round % 3 == 0) {
            // Runs of equal counts (appended at once), cut by p or not.
            r.vcount.assign(size_t(pick(1, 14)), pick(-1, 5));
            if (pick(0, 1) == 1)
                r.vcount.push_back(pick(-1, 6));
        }
        // This comes after the random offsets so that it overrides them: with 0, 1, 2 the width is
        // 3 and a tuple has the same order as a corner's fields.
        if (round % 5 == 1) {
            // Tuples of point, normal and texture index (copied whole).
            r.vertexOffset = 0;
            r.normalOffset = 1;
            r.texOffset = 2;
        }
        DaeVertices vertices;
        vertices.normalFlag = pick(-1, 0);
        vertices.texFlag = pick(-1, 0);
        const bool triangles = pick(0, 1) == 1;
        const GonsFaceList faces = DAE_FacesOf(r, triangles, vertices);
        EXPECT_TRUE(faces == FacesOneIndexAtATime(r, triangles, vertices));
        // One failing round is enough, and the trace names it; going on would bury it under later
        // failures.
        if (HasFailure())
            break;
    }
}
