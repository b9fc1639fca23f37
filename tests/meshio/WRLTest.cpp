/*
 * Feeds VRML text to the readers and checks what comes out in two forms, the Gons1 and GonsA sets
 * and the d3D_Pgons ones, which mostly share one table of expected values. The block tests parse a
 * text built in place, pick a block out of it with Head and hand it to a single read function, so
 * no file path, turn or scale is involved. The file tests write a scratch file or take a fixture
 * and go through GonsA_FromWRL and PgonsA_FromWRL, where signature, turn, scale and texture folder
 * come in. Two further tests hold the walkers over the value tree and the compact tree to the same
 * answers, and look at the nesting limit and a missing file.
 */
#include <gtest/gtest.h>

#include "meshio/WRL.h"
#include "platform/SysPath.h"
#include "system/TextFiles.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/MeshTestUtil.h"

using namespace meshtest;

namespace {

// The characters go out byte for byte, with no newline or encoding change. A second call with the
// default name in the same folder replaces the first file, so a test that needs two files at once
// has to name one.
std::wstring WriteWrl(const TempFolder& dir, const std::string& text, const wchar_t* name = L"model.wrl")
{
    const std::wstring path = dir / name;
    WriteFileBytes(path, ByteVec(text.begin(), text.end()));
    return path;
}

// The head of the first block so named in the text.
Nst_E Head(const std::wstring& text, const wchar_t* keyword)
{
    // Both { and [ open a block here, so a list such as point [ ... ] is a block of the tree as
    // well and counts as one level of nesting.
    return Nst_E_FromText(text, L"{[").Find(keyword);
}

// Three points, and three texture coordinates when texture indices are given.
std::wstring Shape(const std::wstring& coordIndex, const std::wstring& texIndex = L"")
{
    // The texCoordIndex field is written even when it is empty; what goes away is the
    // TextureCoordinate list. The text has to go on beginning with "Shape { ", eight characters,
    // because other tests cut just those off with substr(8) to put an appearance in front of the
    // geometry of the same block.
    const std::wstring texCoord = texIndex.empty() ? L"" : L"texCoord TextureCoordinate { point [ 0 0, 1 0, 0 1 ] } ";
    return L"Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } " + texCoord +
           L"coordIndex [ " + coordIndex + L" ] texCoordIndex [ " + texIndex + L" ] } }";
}

// A corner holds its vertex in x and its texture index in z. A face without corners still gives an
// empty inner list, so the place of each face can be compared too.
std::vector<std::vector<int>> Corners(const GonsFaceList& faces, bool texture)
{
    std::vector<std::vector<int>> out;
    for (const GonsFace& f : faces) {
        out.emplace_back();
        for (const GonsCorner& c : f)
            out.back().push_back(texture ? c.z : c.x);
    }
    return out;
}

// The same picture taken from the drawing form, whose corners name the two indices v and t, so
// that one expected table serves both forms.
std::vector<std::vector<int>> Corners(const d3D_Pgons1& p, bool texture)
{
    std::vector<std::vector<int>> out;
    for (int i = 0; i < p.GetCount(); ++i) {
        out.emplace_back();
        const Pi3A face = p.GetFace(i);
        for (int k = 0; k < face.GetSize(); ++k)
            out.back().push_back(texture ? face.GetAt(k).t : face.GetAt(k).v);
    }
    return out;
}

using Lists = std::vector<std::vector<int>>;

} // namespace

TEST(WRLTest, FaceIndexListsBecomeFacesInBothForms)
{
    struct Case {
        const wchar_t* coord;
        const wchar_t* tex;
        Lists vertices;
        // Texture indices go with corners by position in coordIndex, counting the -1 entries. In
        // "0, 1, 2, -1, 2, 1, 0" the second face starts at position 4, where "0 1 2 -1 2" holds
        // its last entry, 2; positions 5 and 6 lie past the end and give -1.
        Lists texIndices;
    } cases[] = {
        {L"0 1 2 -1 2 1 0", L"", {{0, 1, 2}, {2, 1, 0}}, {{-1, -1, -1}, {-1, -1, -1}}},
        {L"0 1 2 -1 2 1 0 -1", L"", {{0, 1, 2}, {2, 1, 0}}, {{-1, -1, -1}, {-1, -1, -1}}},
        {L"0 1 2 -1 -1 2 1 0 -1", L"", {{0, 1, 2}, {}, {2, 1, 0}}, {{-1, -1, -1}, {}, {-1, -1, -1}}},
        {L"0, 1, 2, -1, 2, 1, 0", L"0 1 2 -1 2", {{0, 1, 2}, {2, 1, 0}}, {{0, 1, 2}, {2, -1, -1}}},
        // A corner outside the points is dropped, its face stays; a texture
        // index outside its list is none.
        {L"0 1 5 -1 -4 2 1 0 -1 3", L"0 9 1 -1 2", {{0, 1}, {2, 1, 0}, {}}, {{0, -1}, {-1, -1, -1}, {}}},
    };
    // A -1 at the very end adds no face, while two in a row leave an empty one between them. Other
    // negative values are corners: -4 in the last case is dropped for lying outside the points and
    // does not end a face, or an empty face would stand before {2, 1, 0}. The lone 3 at the end is
    // dropped too, but its face remains.
    for (const Case& c : cases) {
        const Nst_E head = Head(Shape(c.coord, c.tex), L"Shape");
        const Gons1 g = WRL2_ReadShape(head);
        EXPECT_EQ(Corners(g.Faces(), false), c.vertices) << c.coord;
        EXPECT_EQ(Corners(g.Faces(), true), c.texIndices) << c.coord;
        EXPECT_EQ(g.GetCountPoint(), 3);
        const d3D_Pgons1 p = WRL2_ReadShapePgons(head);
        EXPECT_EQ(Corners(p, false), c.vertices) << c.coord;
        // Without texture indices the vertex normals' step makes planar
        // texture coordinates for the drawing side.
        if (*c.tex) {
            EXPECT_EQ(Corners(p, true), c.texIndices) << c.coord;
        }
        // The Shape gives no normals, so the ones counted here were computed while reading.
        EXPECT_GT(p.GetNormalCount(), 0);
    }
}

TEST(WRLTest, DiffuseColourAndDefName)
{
    // Red lies in the low byte, and each fraction is multiplied by 255 and cut, not rounded: 0.5
    // gives 127.5 and so 0x7F. A 2 gives 510, or 0x1FE, of which the low byte 0xFE, 254, remains
    // without spilling into green. Two numbers are too few for a colour and give 0, not a colour
    // made of the first two.
    struct Case {
        const wchar_t* diffuse;
        int color;
    } cases[] = {{L"1 1 1", 0xFFFFFF}, {L"0.5 0.5 0.5", 0x7F7F7F}, {L"2 0 0", 254}, {L"1 1", 0}};
    for (const Case& c : cases) {
        // Shape(...).substr(8) drops the inner "Shape { ", so the geometry falls into the block
        // opened here and its last brace closes that block. The name is expected from the DEF in
        // front of the keyword.
        const std::wstring text = L"DEF red_box Shape { appearance Appearance { material Material { diffuseColor " +
                                  std::wstring(c.diffuse) + L" } } " + Shape(L"0 1 2").substr(8);
        const Nst_E head = Head(text, L"Shape");
        EXPECT_EQ(WRL2_ReadShape(head).GetColor(), c.color) << c.diffuse;
        EXPECT_EQ(WRL2_ReadShapePgons(head).GetColor(), c.color) << c.diffuse;
        EXPECT_EQ(WRL2_ReadShape(head).GetName(), L"red_box");
    }
    // Coordinates by USE (no block): an empty set with the default material.
    const Gons1 empty = WRL2_ReadShape(Head(L"DEF n Shape { geometry IndexedFaceSet { coord USE C } }", L"Shape"));
    EXPECT_EQ(empty.GetCountPoint(), 0);
    // The DEF n before the Shape is not taken either: a set without coordinates comes back
    // nameless.
    EXPECT_EQ(empty.GetName(), L"");
    EXPECT_EQ(empty.GetColor(), kPgonsDefaultColor);
}

TEST(WRLTest, TextureFileIsTheFirstStringAfterTheField)
{
    struct Case {
        const wchar_t* body;
        const wchar_t* file;
    } cases[] = {
        {L"url [ \"a.png\" \"b.png\" ]", L"a.png"},            // the usual list form
        {L"url \"a.png\" repeatS FALSE", L"a.png"},            // later fields stay out
        {L"repeatS TRUE url [ \"x (1).png\" ] repeatT TRUE", L"x (1).png"},
        {L"url \"sub dir/a b.png\"", L"sub dir/a b.png"},
        {L"url plain.png repeatS FALSE", L"plain.png"},
        {L"repeatS FALSE", L""},
    };
    for (const Case& c : cases) {
        // As in the colour test, the geometry text loses its own "Shape { " and the rest closes
        // the block opened here.
        const std::wstring text = L"Shape { appearance Appearance { texture ImageTexture { " + std::wstring(c.body) +
                                  L" } } " + Shape(L"0 1 2").substr(8);
        // The block carries no path, so the name is expected just as written, blanks, brackets and
        // folder included. The fixture tests compare only the end of it, since reading a file may
        // put a folder in front.
        EXPECT_EQ(WRL2_ReadShape(Head(text, L"Shape")).GetTexture(), c.file) << c.body;
    }
    // In VRML 1 the field is called filename, belongs to a Texture2 block, and may stand without
    // quotes.
    const Nst_E sep = Head(L"Separator { Texture2 { filename wood.png } Coordinate3 { point [ 0 0 0 ] } }", L"Separator");
    EXPECT_EQ(WRL1_ReadSeparator(sep).GetTexture(), L"wood.png");
}

TEST(WRLTest, CommentsAreCutOnlyOutsideStrings)
{
    struct Case {
        const wchar_t* line;
        const wchar_t* kept;
    } cases[] = {
        {L"a # b", L"a "},
        {L"url \"a#b.png\" ] # c", L"url \"a#b.png\" ] "},
        {L"\"open # still string", L"\"open # still string"},
        {L"\"a\" # \"b\"", L"\"a\" "},
    };
    // Whether a # starts a comment depends on the quotes before it on the same line: an even
    // number means outside a string. A quote left open therefore protects the rest of its line, as
    // in the third case.
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(CutLineComment(c.line, L"#")), c.kept) << c.line;
    const std::vector<std::wstring> lines{L"#VRML V2.0 utf8", L"", L"Shape { # part", L"  # only"};
    // Four lines become three: one of the two that hold nothing is gone, while the line left with
    // two blanks stays.
    EXPECT_EQ(StripLineComments(lines, L"#"), (std::vector<std::wstring>{L"", L"Shape { ", L"  "}));
}

TEST(WRLTest, SeparatorTests)
{
    // Only blocks directly inside a Separator or Group count. The Coordinate3 of an inner
    // Separator does not give the outer one geometry, though the outer one's own Material still
    // counts; a Transform gives neither; and words after the last block turn the geometry answer
    // to false.
    struct Case {
        const wchar_t* text;
        bool geometry;
        bool material;
    } cases[] = {
        {L"Separator { Coordinate3 { point [ 0 0 0 ] } }", true, false},
        {L"Group { Material { } IndexedFaceSet { } }", true, true},
        {L"Separator { Material { } Separator { Coordinate3 { } } }", false, true},
        {L"Separator { IndexedFaceSet { } words after }", false, false},
        {L"Transform { Coordinate3 { } Material { } }", false, false},
    };
    for (const Case& c : cases) {
        const Nst_E head = Nst_E_FromText(c.text, L"{[").GetChild(0);
        EXPECT_EQ(WRL1_HasGeometry(head), c.geometry) << c.text;
        EXPECT_EQ(WRL1_HasMaterial(head), c.material) << c.text;
        // Node 0 of the compact tree is the root around the whole text, so node 1 is the first
        // block, the one GetChild(0) takes from the value tree.
        const Nst_Tree tree(WideToUnits(c.text), L"{[");
        EXPECT_EQ(WRL1_HasGeometry(tree, 1), c.geometry) << c.text;
        EXPECT_EQ(WRL1_HasMaterial(tree, 1), c.material) << c.text;
    }
}

TEST(WRLTest, PacksBeforeNormalsOnlyWhenPointsOutnumberTwiceTheFaces)
{
    // The ten points (i, i * i, 1) all differ, so a smaller count can only come from dropping
    // points no face uses, not from joining equal ones.
    std::wstring points;
    for (int i = 0; i < 10; ++i)
        points += std::to_wstring(i) + L" " + std::to_wstring(i * i) + L" 1, ";
    const auto shape = [&](int faces) {
        std::wstring index;
        for (int f = 0; f < faces; ++f)
            index += L"0 1 2 -1 ";
        return L"Shape { geometry IndexedFaceSet { coord Coordinate { point [ " + points + L"] } coordIndex [ " + index +
               L"] } }";
    };
    // Four faces: 10 > 2 x 4, so the set is packed down to the points 0, 1 and 2 that the faces
    // use. Five faces: 10 > 2 x 5 is false, and the ten points stay. The drawing form keeps its
    // ten vertices even with four faces.
    EXPECT_EQ(WRL2_ReadShape(Head(shape(4), L"Shape")).GetCountPoint(), 3);
    EXPECT_EQ(WRL2_ReadShape(Head(shape(5), L"Shape")).GetCountPoint(), 10);
    EXPECT_EQ(WRL2_ReadShapePgons(Head(shape(4), L"Shape")).GetVertexCount(), 10);
}

TEST(WRLTest, Vrml1FixtureReadsWithItsHeaderVocabularyInBothForms)
{
    const std::wstring path = Fixture("vrml1.wrl");
    const GonsA model = GonsA_FromWRL(path.c_str());
    const d3D_PgonsA pgons = PgonsA_FromWRL(path.c_str());
    ASSERT_EQ(model.size(), 2u); // "utf8" in a comment does not switch to Shapes
    ASSERT_EQ(pgons.GetCount(), 2);
    EXPECT_EQ(model.GetName(), path);
    EXPECT_EQ(model[0].GetColor(), 0x0000FF);
    EXPECT_EQ(pgons.GetAt(0).GetColor(), 0x0000FF);
    // The "#" inside the string is no comment.
    EXPECT_TRUE(model[0].GetTexture().ends_with(L"wood#1.png")) << model[0].GetTexture();
    EXPECT_TRUE(pgons.GetAt(0).GetTexture().ends_with(L"wood#1.png"));
    ASSERT_EQ(model[0].Faces().size(), 1u);
    EXPECT_EQ(Corners(model[0].Faces(), true), (Lists{{0, 1, 2, 3}}));
    // Y-up turned to Z-up, metres to millimetres: (1, 1, 0) -> (1000, 0, 1000).
    EXPECT_TRUE(Near(model[0].Points()[2], {1000, 0, 1000}));
    EXPECT_TRUE(Near({pgons.GetAt(0).Vertices().GetAt(2).x, pgons.GetAt(0).Vertices().GetAt(2).y,
                      pgons.GetAt(0).Vertices().GetAt(2).z},
                     {1000, 0, 1000}));
    EXPECT_EQ(model[1].GetCountPoly(), 1);
    // The first set's colour does not carry over to the second, which comes back with the default.
    EXPECT_EQ(model[1].GetColor(), kPgonsDefaultColor);
}

TEST(WRLTest, Vrml2AndX3dvFixtures)
{
    const std::wstring path = Fixture("vrml2.wrl");
    const GonsA model = GonsA_FromWRL(path.c_str());
    const d3D_PgonsA pgons = PgonsA_FromWRL(path.c_str());
    ASSERT_EQ(model.size(), 2u);
    ASSERT_EQ(pgons.GetCount(), 2);
    // The three values of both forms go through the same checks. The braced list compiles only
    // while both tuples have the same types, so a getter changed in one form alone shows up here
    // at build time.
    for (const auto& [name, color, texture] : {std::tuple{model[0].GetName(), model[0].GetColor(), model[0].GetTexture()},
                                               std::tuple{pgons.GetAt(0).GetName(), pgons.GetAt(0).GetColor(),
                                                          pgons.GetAt(0).GetTexture()}}) {
        EXPECT_EQ(name, L"red_box");
        EXPECT_EQ(color, 0x7F7F7F);
        EXPECT_TRUE(texture.ends_with(L"a(1).png")) << texture;
    }
    EXPECT_EQ(Corners(model[0].Faces(), true), (Lists{{0, 1, 2}, {-1, -1, -1}}));
    EXPECT_EQ(model[1].GetCountPoly(), 1);
    EXPECT_EQ(pgons.GetAt(1).GetCount(), 1);

    // The classic text form of X3D goes through the same entry points as VRML.
    const std::wstring x3dv = Fixture("shapes.x3dv");
    const GonsA x = GonsA_FromWRL(x3dv.c_str());
    const d3D_PgonsA xp = PgonsA_FromWRL(x3dv.c_str());
    ASSERT_EQ(x.size(), 1u);
    ASSERT_EQ(xp.GetCount(), 1);
    EXPECT_EQ(x[0].GetName(), L"tri");
    // Red is the low byte, so this is pure blue.
    EXPECT_EQ(x[0].GetColor(), 0xFF0000);
    EXPECT_EQ(xp.GetAt(0).GetColor(), 0xFF0000);
}

TEST(WRLTest, GeneratorSignaturesChooseTurnScaleAndWalker)
{
    TempFolder dir;
    const std::wstring plain = WriteWrl(dir,
        "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [ 0 1 0, 1 1 0, 0 1 1 ] }"
        " coordIndex [ 0 1 2 ] } }\n");
    // No generator signature in this file: the first point, 0 1 0, has its height moved from y to
    // z and is then multiplied by 1000.
    const GonsA turned = GonsA_FromWRL(plain.c_str());
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_TRUE(Near(turned[0].Points()[0], {0, 0, 1000}));

    const std::wstring vantor = Fixture("sig_qvantor.wrl");
    const GonsA ordinary = GonsA_FromWRL(vantor.c_str());
    ASSERT_EQ(ordinary.size(), 4u); // Shapes stay apart, in pre-order
    // Unlike the plain file above, no factor of 1000 shows in the point.
    EXPECT_TRUE(Near(ordinary[0].Points()[0], {0, 1, 0}));
    EXPECT_EQ(ordinary[0].GetColor(), 0x0000FF);
    EXPECT_EQ(PgonsA_FromWRL(vantor.c_str()).GetCount(), 4);

    for (const char* name : {"sig_photron.wrl", "sig_rockhelm.wrl"}) {
        const std::wstring path = Fixture(name);
        // With these signatures the polygons of one group are gathered in a single set, which can
        // hold one colour only. That is why the counts are checked along with the colours: three
        // polygons in the first set, and the next set with a colour of its own.
        const GonsA merged = GonsA_FromWRL(path.c_str());
        ASSERT_EQ(merged.size(), 2u) << name;
        // The Transform's three Shapes first, with the first one's material.
        EXPECT_EQ(merged[0].GetCountPoly(), 3) << name;
        EXPECT_EQ(merged[0].GetColor(), 0x00FF00) << name;
        EXPECT_EQ(merged[1].GetColor(), 0x0000FF) << name;
        EXPECT_TRUE(Near(merged[1].Points()[0], {0, 1, 0}));
        const d3D_PgonsA pm = PgonsA_FromWRL(path.c_str());
        ASSERT_EQ(pm.GetCount(), 2) << name;
        EXPECT_EQ(pm.GetAt(0).GetCount(), 3);
        EXPECT_EQ(pm.GetAt(0).GetColor(), 0x00FF00);
    }
}

TEST(WRLTest, ValueTreeAndCompactTreeWalkersAgree)
{
    for (const char* name : {"vrml2.wrl", "sig_photron.wrl", "vrml1.wrl"}) {
        // Both walkers get their tree from the same source text, the value tree being made out of
        // the compact one, so a difference between them comes from the walking and not from the
        // parsing.
        WRL_Source source = WRL_ReadSource(Fixture(name));
        const Nst_Tree tree(source.text, L"{[");
        const Nst_E root = tree.ToElement(0);
        // The ASSERT leaves just this lambda, so after a difference in size the other pairs are
        // still compared. It also keeps the loop from indexing past the shorter model.
        const auto same = [&](const GonsA& a, const GonsA& b) {
            ASSERT_EQ(a.size(), b.size()) << name;
            for (size_t i = 0; i < a.size(); ++i)
                ExpectSameSet(a[i], b[i]);
        };
        same(WRL1_Collect(root), WRL1_Collect(tree, 0));
        same(WRL2_Collect(root), WRL2_Collect(tree, 0));
        same(WRL1_CollectMerged(root), WRL1_CollectMerged(tree, 0));
        same(WRL2_CollectMerged(root), WRL2_CollectMerged(tree, 0));
        // The drawing forms are compared by their number of sets alone, not by content.
        EXPECT_EQ(WRL2_CollectPgons(root).GetCount(), WRL2_CollectPgons(tree, 0).GetCount());
        EXPECT_EQ(WRL1_CollectMergedPgons(root).GetCount(), WRL1_CollectMergedPgons(tree, 0).GetCount());
    }
}

TEST(WRLTest, DeepTransformNestAndUnreadableFiles)
{
    TempFolder dir;
    // Each Transform nests two blocks, the Shape four more: 2 x 498 + 4 is
    // the deepest nesting read; one Transform more, or 20000, is refused.
    const auto nest = [](int depth) {
        // The longest chain inside the Shape line is Shape, IndexedFaceSet, Coordinate and point,
        // four blocks; coordIndex sits one level higher. A depth of 498 thus makes 1000 levels and
        // 499 makes 1002.
        std::string text = "#VRML V2.0 utf8\n";
        for (int i = 0; i < depth; ++i)
            text += "Transform { children [\n";
        text += "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex [ 0 1 2 ] } }\n";
        for (int i = 0; i < depth; ++i)
            text += "] }\n";
        return text;
    };
    for (const auto& [depth, sets] : {std::pair{498, 1}, {499, 0}, {20000, 0}}) {
        const std::string text = nest(depth);
        const std::wstring path = WriteWrl(dir, text);
        // A text nested too deeply gives no sets at all, rather than those above the limit.
        EXPECT_EQ(GonsA_FromWRL(path.c_str()).size(), size_t(sets)) << depth;
        EXPECT_EQ(PgonsA_FromWRL(path.c_str()).GetCount(), sets) << depth;
        // The same nest behind a PHOTRON signature, to hold the limit for the merging walker as
        // well. With a single Shape there is nothing to merge, so the expected counts stay the
        // same.
        const std::wstring photron = WriteWrl(dir, "# PHOTRON\n" + text, L"photron.wrl");
        EXPECT_EQ(GonsA_FromWRL(photron.c_str()).size(), size_t(sets)) << depth;
    }

    const std::wstring missing = dir / L"missing.wrl";
    const GonsA none = GonsA_FromWRL(missing.c_str());
    EXPECT_TRUE(none.empty());
    // A file that cannot be read still gives its path as the model's name, in both forms, so a
    // caller can tell which one came back empty.
    EXPECT_EQ(none.GetName(), missing);
    EXPECT_EQ(PgonsA_FromWRL(missing.c_str()).GetName(), missing);
}
