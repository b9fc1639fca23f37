/*
 * Builds small 3DS chunk trees in memory and checks what Chunk3DS_ToGonsA makes of them. The
 * helpers nest chunks as the converter expects them: materials and objects under 0x3D3D, the mesh
 * under its object, and the groups under the face list. Each group comes out as one set, holding
 * only the points its faces use and coloured by the material it names. What cannot be used is
 * counted in Chunk3DSDrops. The last test repeats the conversion with one and four OpenMP threads
 * and compares the sets bit for bit.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <cstring>

#include "cad/Chunk3DSToGons.h"
#include "cad/Chunk_3DS.h"
#include "tests/common/ThreadCount.h"

namespace {

Chunk_3DS Named(uint16_t id, const wchar_t* name)
{
    Chunk_3DS c(id);
    c.SetName(name);
    return c;
}

// The tree is filled from the inside out, so each chunk is complete when it is passed to AddChild.
Chunk_3DS MaterialChunk(const wchar_t* name, uint32_t colour, const wchar_t* texture)
{
    Chunk_3DS mat(0xAFFF), diffuse(0xA020), rgb(0x0011), map(0xA200);
    mat.AddChild(Named(0xA000, name));
    rgb.SetValue32(colour);
    diffuse.AddChild(rgb);
    mat.AddChild(diffuse);
    map.AddChild(Named(0xA300, texture));
    mat.AddChild(map);
    return mat;
}

Chunk_3DS Group(const wchar_t* material, std::vector<uint16_t> indices)
{
    Chunk_3DS g = Named(0x4130, material);
    g.SetIndexList(std::move(indices));
    return g;
}

// An object of four points and the faces given, with the groups.
Chunk_3DS Object(std::vector<Chunk_3DS::Face> faces, std::vector<Chunk_3DS> groups)
{
    // Groups become children of the face list 0x4120, not of the mesh, since their indices count
    // that list's faces.
    Chunk_3DS object = Named(0x4000, L"obj"), mesh(0x4100), points(0x4110), faceList(0x4120);
    points.SetPoints({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    faceList.SetFaces(std::move(faces));
    for (Chunk_3DS& g : groups)
        faceList.AddChild(std::move(g));
    mesh.AddChild(points);
    mesh.AddChild(faceList);
    object.AddChild(mesh);
    return object;
}

Chunk_3DS Tree(std::vector<Chunk_3DS> editChildren)
{
    Chunk_3DS main(0x4D4D), edit(0x3D3D);
    for (Chunk_3DS& c : editChildren)
        edit.AddChild(std::move(c));
    // A chunk ahead of 0x3D3D means the converter has to look for the edit chunk by its id and
    // cannot just take the first child.
    main.AddChild(Chunk_3DS(0x0002));
    main.AddChild(edit);
    return main;
}

// The two triangles share points 0 and 2, so a set with one of them needs three points and a set
// with both needs all four.
const std::vector<Chunk_3DS::Face> kTwoFaces = {{0, 1, 2, 0}, {0, 2, 3, 0}};

} // namespace

TEST(Chunk3DSTest, NodeOperations)
{
    Chunk_3DS c(0x4D4D);
    EXPECT_EQ(c.CalcLength(), 6u);
    c.SetData({1, 2, 3});
    Chunk_3DS child(0x3D3D);
    child.SetData({9});
    c.AddChild(child);
    // The header takes 6 bytes, the data 3, and the child 6 + 1 = 7, which gives 16.
    EXPECT_EQ(c.CalcLength(), 6u + 3 + 7);
    EXPECT_EQ(c.GetChild(0).GetLength(), 7u);
    // An index past the end or below zero yields a chunk with id 0xFFFF, as does a failed search.
    EXPECT_TRUE(c.GetChild(1).IsID(0xFFFF));
    EXPECT_TRUE(c.GetChildRef(-1).IsID(0xFFFF));
    EXPECT_EQ(c.FindChild(0x4D4D).GetCountChild(), 1) << "the chunk itself first";
    EXPECT_TRUE(c.FindChild(0x3D3D).IsID(0x3D3D));
    EXPECT_TRUE(c.FindChild(0x1234).IsID(0xFFFF));
    // The text forms print the stored length, so 1234 appears although the contents add up to 16.
    c.SetLength(1234);
    EXPECT_EQ(c.ToText(), L"4d4d\t1234");
    c.SetValue32(0x80FF);
    EXPECT_EQ(c.Value32Text(), L"0080ff");
    c.SetValue16(7);
    c.SetName(L"n");
    EXPECT_EQ(c.ToTextValue16(), L"4d4d\t1234\t7");
    EXPECT_EQ(c.ToTextName(), L"4d4d\t1234\tn");
}

TEST(Chunk3DSTest, GroupsTakeMaterialsInOrder)
{
    const GonsA model = Chunk3DS_ToGonsA(Tree({MaterialChunk(L"red", 0x0000FF, L"wood.png"), MaterialChunk(L"red", 0x00FF00, L"x.png"),
                                               Object(kTwoFaces, {Group(L"none", {0}), Group(L"red", {1}),
                                                                  Group(L"none", {0, 1})})}));
    ASSERT_EQ(model.size(), 3u);
    EXPECT_EQ(model[0].GetName(), L"");
    EXPECT_EQ(model[0].GetColor(), 0xC0C0C0);
    EXPECT_EQ(model[1].GetName(), L"red");
    EXPECT_EQ(model[1].GetColor(), 0x0000FF) << "the first of two equal names";
    EXPECT_EQ(model[1].GetTexture(), L"wood.png");
    EXPECT_EQ(model[2].GetName(), L"red") << "an unknown name keeps the previous group's material";
    EXPECT_EQ(model[2].GetCountPoly(), 2);
    EXPECT_EQ(model[0].GetCountPoint(), 3) << "packed to the group's faces";
}

// Faces naming points outside the object and group indices outside the
// face list are left out and counted, never read outside a list.
TEST(Chunk3DSTest, OutsideIndicesDropped)
{
    Chunk3DSDrops drops;
    // Face 1 names point 4464 of 4 and is dropped. The group's indices still count the list as
    // given, so 2 means the third face, and only 7 is outside. Faces 0 and 2 remain and use all
    // four points.
    const GonsA model =
        Chunk3DS_ToGonsA(Tree({Object({{0, 1, 2, 0}, {0, 4464, 2, 0}, {0, 2, 3, 0}}, {Group(L"", {0, 1, 2, 7})})}),
                         &drops);
    ASSERT_EQ(model.size(), 1u);
    EXPECT_EQ(model[0].GetCountPoly(), 2);
    EXPECT_EQ(model[0].GetCountPoint(), 4);
    EXPECT_EQ(drops.faces, 1);
    EXPECT_EQ(drops.indices, 1);
}

TEST(Chunk3DSTest, TreesThatGiveNothing)
{
    Chunk_3DS notMain = Tree({Object(kTwoFaces, {Group(L"", {0})})});
    notMain.SetID(0x4D4E);
    Chunk_3DS noEdit(0x4D4D);
    noEdit.AddChild(Object(kTwoFaces, {Group(L"", {0})}));
    Chunk_3DS meshless = Named(0x4000, L"empty");
    // The object without a mesh comes first, so the one set shows that the conversion goes on to
    // the next object.
    const GonsA second = Chunk3DS_ToGonsA(Tree({meshless, Object(kTwoFaces, {Group(L"", {1})})}));

    EXPECT_TRUE(Chunk3DS_ToGonsA(notMain).empty());
    EXPECT_TRUE(Chunk3DS_ToGonsA(noEdit).empty());
    EXPECT_TRUE(Chunk3DS_ToGonsA(Chunk_3DS()).empty());
    EXPECT_TRUE(Chunk3DS_ToGonsA(Tree({Object(kTwoFaces, {})})).empty()) << "faces in no group";
    EXPECT_EQ(second.size(), 1u) << "an object without a mesh is passed over";
}

namespace {

// The lists hold the same values bit for bit.
template <typename List> bool SameBits(const List& a, const List& b)
{
    // Comparing bytes tells -0 from 0 and accepts equal NaNs, which == would not. Empty lists are
    // settled first because their data() may be null, which memcmp must not be given.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

void ExpectSameSet(const Gons1& a, const Gons1& b)
{
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetColor(), b.GetColor());
    EXPECT_EQ(a.GetTexture(), b.GetTexture());
    EXPECT_TRUE(SameBits(a.Points(), b.Points()));
    EXPECT_TRUE(SameBits(a.NormalList(), b.NormalList()));
    EXPECT_TRUE(SameBits(a.TexCoordList(), b.TexCoordList()));
    // A size mismatch leaves this helper before the loop could index past the end of b's faces.
    ASSERT_EQ(a.Faces().size(), b.Faces().size());
    for (size_t f = 0; f < a.Faces().size(); ++f)
        EXPECT_TRUE(a.Faces()[f] == GonsFace(b.Faces()[f])) << "face " << f;
}

} // namespace

// Objects are converted on several threads at once: the sets come in tree
// order, a group's material never passes to the next object, the drops of
// all objects add up, and a tree handed over gives the same model.
TEST(Chunk3DSTest, ObjectsOnThreadsAsOnOne)
{
    const auto tree = [] {
        std::vector<Chunk_3DS> children = {MaterialChunk(L"red", 0x0000FF, L"wood.png")};
        // Odd objects lose face 1 (point 4 of 4), which makes 4 drops, and objects 4 to 8 lose
        // face 2, which makes 5: together 9, each face counted once though two groups may name it.
        // Index 9 is outside the three faces once per object, giving the other 9.
        for (int o = 0; o < 9; ++o)
            children.push_back(Object({{0, 1, 2, 0}, {0, 2, uint16_t(3 + o % 2), 0}, {uint16_t(o), 2, 3, 0}},
                                      {Group(o % 3 ? L"red" : L"none", {0, 2, 9}), Group(L"none", {1, 2})}));
        return Tree(std::move(children));
    };
    const ScopedThreadCount restoreThreads;
    omp_set_num_threads(1);
    Chunk3DSDrops oneDrops;
    const GonsA one = Chunk3DS_ToGonsA(tree(), &oneDrops);
    omp_set_num_threads(4);
    const Chunk_3DS kept = tree();
    Chunk3DSDrops keptDrops, movedDrops;
    const GonsA fromKept = Chunk3DS_ToGonsA(kept, &keptDrops);
    const GonsA fromMoved = Chunk3DS_ToGonsA(tree(), &movedDrops);

    // Nine objects with two groups each give 18 sets, set 2 * o + g for group g of object o.
    // Objects 5 and 7 lose both faces of their second group, yet its set still counts.
    ASSERT_EQ(one.size(), 18u);
    EXPECT_EQ(one[1].GetName(), L"") << "the first object's groups name no material";
    EXPECT_EQ(one[3].GetName(), L"red") << "kept from the group before";
    EXPECT_EQ(one[6].GetName(), L"") << "a new object starts without a material";
    EXPECT_EQ(oneDrops.faces, 9);
    EXPECT_EQ(oneDrops.indices, 9);
    for (const GonsA* model : {&fromKept, &fromMoved}) {
        ASSERT_EQ(model->size(), one.size());
        for (size_t i = 0; i < one.size(); ++i)
            ExpectSameSet((*model)[i], one[i]);
    }
    EXPECT_EQ(keptDrops.faces, oneDrops.faces);
    EXPECT_EQ(movedDrops.indices, oneDrops.indices);
    EXPECT_EQ(kept.TreeLength(), tree().TreeLength()) << "a kept tree is left whole";
}
