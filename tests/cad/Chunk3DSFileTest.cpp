/*
 * Checks the 3DS chunk reader, writer, converter to polygon sets and XML view against bytes laid
 * out by hand. The reader turns bytes into a tree of Chunk_3DS, which the tests walk with At by
 * child index; Chunk3DS_ToGonsA and GonsA_From3DS then make one set for each face group. Damaged
 * input is cut or patched from kModel, so the offsets and counts expected here depend on its
 * layout. The writer is run on a tree built in memory, and its file is compared byte for byte,
 * read back, and opened with assimp as well.
 */
#include <gtest/gtest.h>

#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "cad/Chunk3DSFile.h"
#include "cad/Chunk3DSToGons.h"
#include "platform/SafeReplace.h"
#include "system/TextFiles.h"
#include "tests/cad/Chunk3DSBytes.h"
#include "tests/common/Scratch.h"

using namespace chunk3ds_bytes;

namespace {

// An object "o" whose face list declares count faces over two faces' bytes,
// followed by a group "blue" of face 0; the file ends with the face list.
Bytes FaceListCounting(uint16_t count)
{
    // The lengths fit two faces whatever count says: 39 is the header's 6, the count's 2, two
    // faces of 8 and the group's 15. So count can disagree with the bytes while the chunk stays
    // well formed.
    return Cat({H(0x4D4D, 65), H(0x3D3D, 59), H(0x4000, 53), S("o"), H(0x4100, 45), H(0x4120, 39),
                W({count, 0, 1, 2, 0, 0, 2, 3, 0}), H(0x4130, 15), S("blue"), W({1, 0})});
}

// Finds the first occurrence; a part that is absent gives the size of bytes, so callers pass
// headers known to be there.
size_t OffsetOf(const Bytes& bytes, const Bytes& part)
{
    return size_t(std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) - bytes.begin());
}

// The size must not exceed that of the bytes, since the end iterator is not checked.
Bytes Cut(const Bytes& bytes, size_t size)
{
    return Bytes(bytes.begin(), bytes.begin() + ptrdiff_t(size));
}

// Callers pass temporaries and use the tree afterwards, so the tree has to own what it keeps.
Chunk_3DS Read(const Bytes& bytes)
{
    return Chunk3DS_FromBytes(bytes.data(), bytes.size());
}

// Goes down one child index per level; {1, 2, 0} is child 0 of child 2 of child 1. The result
// refers into c, which must stay alive, and the child counts are asserted by the callers where
// they matter.
const Chunk_3DS& At(const Chunk_3DS& c, std::initializer_list<int> path)
{
    const Chunk_3DS* at = &c;
    for (int i : path)
        at = &at->GetChildRef(i);
    return *at;
}

std::wstring Put(const ScratchFolder& scratch, const char* name, const Bytes& bytes)
{
    const std::wstring path = scratch.WidePath(std::string("/") + name);
    WriteFileBytes(path, ByteVec(bytes.begin(), bytes.end()));
    return path;
}

// Point i of corner c of face f of the set.
Vector3<double> CornerPoint(const Gons1& set, size_t f, size_t c)
{
    // The x of a face corner is an index into the set's points.
    return set.Points()[size_t(set.Faces()[f][c].x)];
}

// Plain floats let a whole list be compared with one EXPECT_EQ.
std::vector<float> Flat(const std::vector<Vector3<float>>& list)
{
    std::vector<float> flat;
    for (const Vector3<float>& v : list)
        flat.insert(flat.end(), {v.x, v.y, v.z});
    return flat;
}

std::vector<float> Flat(const std::vector<Vector2<float>>& list)
{
    std::vector<float> flat;
    for (const Vector2<float>& v : list)
        flat.insert(flat.end(), {v.x, v.y});
    return flat;
}

// Exact comparison fits here, as the small whole coordinates pass from float to double unchanged.
// A NaN is equal to nothing, itself included.
bool Same(const Vector3<double>& a, const Vector3<double>& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

TEST(Chunk3DSFileTest, HandWrittenModelFieldByField)
{
    // The size must match the length in the main header, or the offsets used by the other tests
    // would be off.
    ASSERT_EQ(kModel.size(), 423u);
    const Chunk_3DS main = Read(kModel);
    EXPECT_TRUE(main.IsID(0x4D4D));
    EXPECT_EQ(main.GetLength(), 423u);
    ASSERT_EQ(main.GetCountChild(), 3);
    EXPECT_EQ(At(main, {0}).GetData(), (Bytes{3, 0, 0, 0})) << "kept raw";
    const Chunk_3DS& edit = At(main, {1});
    ASSERT_EQ(edit.GetCountChild(), 4);

    const Chunk_3DS& red = At(edit, {0});
    EXPECT_EQ(At(red, {0}).GetName(), L"red");
    EXPECT_TRUE(At(red, {0}).GetData().empty()) << "decoded chunks hold no payload";
    // The file holds the bytes 255, 0, 0; red goes to the low byte of the value, so this is
    // 0x0000FF and blue below is 0xFF0000.
    EXPECT_EQ(At(red, {1, 0}).GetValue32(), 0x0000FFu);
    EXPECT_EQ(At(red, {2, 0}).GetName(), L"a.png");
    EXPECT_EQ(At(edit, {1, 1, 0}).GetValue32(), 0xFF0000u);

    const Chunk_3DS& box = At(edit, {2});
    EXPECT_EQ(box.GetName(), L"box");
    const Chunk_3DS& mesh = At(box, {0});
    ASSERT_EQ(mesh.GetCountChild(), 3);
    EXPECT_EQ(At(mesh, {0}).GetValue16(), 4);
    ASSERT_EQ(At(mesh, {0}).Points().size(), 4u);
    EXPECT_EQ(At(mesh, {0}).Points()[2].y, 1.0f);
    ASSERT_EQ(At(mesh, {1}).TexCoords().size(), 4u);
    EXPECT_EQ(At(mesh, {1}).TexCoords()[1].x, 1.0f);
    const Chunk_3DS& faces = At(mesh, {2});
    EXPECT_EQ(faces.GetValue16(), 5);
    ASSERT_EQ(faces.Faces().size(), 5u);
    // The fourth word of a face is kept beside its three point indexes.
    EXPECT_EQ(faces.Faces()[4], (Chunk_3DS::Face{0, 3, 2, 7}));
    ASSERT_EQ(faces.GetCountChild(), 3) << "the groups start after the declared faces";
    EXPECT_EQ(At(faces, {0}).GetName(), L"red");
    EXPECT_EQ(At(faces, {0}).GetValue16(), 2);
    // Index 7 stays in the tree although there are five faces; leaving it out is the converter's
    // work.
    EXPECT_EQ(At(faces, {0}).IndexList(), (std::vector<uint16_t>{0, 7}));
    EXPECT_EQ(At(faces, {1}).GetName(), L"");
    EXPECT_EQ(At(faces, {1}).IndexList(), (std::vector<uint16_t>{1, 1, 2}));
    EXPECT_EQ(At(faces, {2}).GetData(), (Bytes{1, 0, 0, 0}));

    EXPECT_EQ(At(edit, {3}).GetName(), L"tri");
    EXPECT_EQ(At(edit, {3, 0}).GetCountChild(), 2);
    const Chunk_3DS& node = At(main, {2, 0, 0});
    EXPECT_TRUE(node.IsID(0xB010));
    EXPECT_EQ(node.GetName(), L"box");
    EXPECT_EQ(node.IndexList(), (std::vector<uint16_t>{0, 0, 0xFFFF}));
}

// Groups inherit the previous group's material, indices outside the faces
// are left out, a face listed twice comes twice, a mesh without 0x4140
// gives a set without texture coordinates; names are resolved in the
// model's folder.
TEST(Chunk3DSFileTest, HandWrittenModelIntoSets)
{
    ScratchFolder scratch;
    const std::wstring path = Put(scratch, "model.3ds", kModel);
    const GonsA model = GonsA_From3DS(path.c_str());
    EXPECT_EQ(model.GetName(), path);
    EXPECT_TRUE(model.GetFlag());
    // One set for each group: two from "box" and one from "tri".
    ASSERT_EQ(model.size(), 3u);

    EXPECT_EQ(model[0].GetName(), L"red");
    EXPECT_EQ(model[0].GetColor(), 0x0000FF);
    EXPECT_EQ(model[0].GetTexture(), scratch.WidePath("/a.png"));
    // The group lists 0 and 7, and only face 0 exists.
    EXPECT_EQ(model[0].GetCountPoly(), 1) << "face 7 of 5 left out";
    EXPECT_EQ(model[1].GetName(), L"red") << "an unnamed group keeps the material before it";
    EXPECT_EQ(model[1].GetCountPoly(), 3);
    EXPECT_TRUE(Same(CornerPoint(model[1], 0, 1), CornerPoint(model[1], 1, 1))) << "face 1 twice";
    // Its faces are 0 2 3 twice and 0 1 3: nine corners over four different points.
    EXPECT_EQ(model[1].GetCountPoint(), 4);
    EXPECT_EQ(model[2].GetName(), L"blue");
    EXPECT_EQ(model[2].GetColor(), 0xFF0000);
    EXPECT_TRUE(model[2].TexCoordList().empty());
    // The face of "tri" is 0 1 2, so corner 1 is its second point.
    EXPECT_TRUE(Same(CornerPoint(model[2], 0, 1), {2, 0, 0}));

    EXPECT_EQ(Chunk3DS_ToGonsA(Read(kModel))[0].GetTexture(), L"a.png") << "the tree's converter keeps names";
}

// The edge files: each read field by field and as a model.
TEST(Chunk3DSFileTest, EdgeFiles)
{
    ScratchFolder scratch;
    // Searching for the header with its length finds the chunk of "box", as "tri" has other
    // lengths for the same ids.
    const size_t points = OffsetOf(kModel, H(0x4110, 56)), faces = OffsetOf(kModel, H(0x4120, 89));
    // Skips the header's 6 bytes and the count's 2, then keeps two points of 12 bytes and 5 bytes
    // of the third.
    const Bytes truncatedPoints = Cut(kModel, points + 8 + 2 * 12 + 5);
    // Cut the same way: two faces of 8 bytes and 3 bytes of the third.
    const Bytes truncatedFaces = Cut(kModel, faces + 8 + 2 * 8 + 3);
    Bytes hugeLength = kModel;
    // Bytes 2 to 5 hold the length of the main chunk, low byte first, which makes 0xFFFFFFF0.
    hugeLength[2] = 0xF0, hugeLength[3] = hugeLength[4] = hugeLength[5] = 0xFF;

    // A header takes 6 bytes. With fewer, or with no file at all, the answer is a chunk of id
    // 0xFFFF and not an error.
    EXPECT_TRUE(Chunk3DS_ReadFile(Put(scratch, "five.3ds", Cut(kModel, 5)).c_str()).IsID(0xFFFF));
    EXPECT_TRUE(Chunk3DS_ReadFile(scratch.WidePath("/missing.3ds").c_str()).IsID(0xFFFF));
    EXPECT_TRUE(Read(Cut(kModel, 5)).IsID(0xFFFF));

    const Chunk_3DS six = Chunk3DS_ReadFile(Put(scratch, "six.3ds", H(0x4D4D, 6)).c_str());
    EXPECT_TRUE(six.IsID(0x4D4D));
    EXPECT_EQ(six.GetLength(), 6u);
    EXPECT_EQ(six.GetCountChild(), 0);

    const Chunk_3DS cutPoints = Read(truncatedPoints);
    // The path runs through the editor chunk, "box" and its mesh to the point list.
    const Chunk_3DS& pointList = At(cutPoints, {1, 2, 0, 0});
    // The declared count is kept as it stands, so it may be larger than the list that was read.
    EXPECT_EQ(pointList.GetValue16(), 4);
    EXPECT_EQ(pointList.Points().size(), 2u) << "a point passing the data's end ends the list";
    // The texture coordinates and faces came after the cut, so the point list is the mesh's single
    // child.
    EXPECT_EQ(At(cutPoints, {1, 2, 0}).GetCountChild(), 1);

    const Chunk_3DS cutFaces = Read(truncatedFaces);
    const Chunk_3DS& faceList = At(cutFaces, {1, 2, 0, 2});
    EXPECT_EQ(faceList.GetValue16(), 5);
    EXPECT_EQ(faceList.Faces().size(), 2u);
    // The groups would start behind five faces, past the end of the data.
    EXPECT_EQ(faceList.GetCountChild(), 0);

    // The name runs to the payload's end; the children would start past it.
    const Chunk_3DS unterminated =
        Read(Cat({H(0x4D4D, 27), H(0x3D3D, 21), H(0x4000, 9), {'a', 0xE9, 'c'}, H(0x4100, 6)}));
    const Chunk_3DS& object = At(unterminated, {0, 0});
    EXPECT_EQ(object.GetName(), L"a\u00e9c") << "one character per byte";
    EXPECT_EQ(object.GetCountChild(), 0);
    EXPECT_EQ(At(unterminated, {0}).GetCountChild(), 2) << "the walk goes on after the declared length";

    // A child shorter than its header ends the walk, as does a header cut
    // by the data's end; the children before it stay.
    const struct {
        Bytes bytes;
        int children;
    } short_children[] = {
        {Cat({H(0x4D4D, 12), H(0x1234, 0)}), 0},
        {Cat({H(0x4D4D, 18), H(0x1234, 6), H(0x1235, 5)}), 1},
        {Cat({H(0x4D4D, 100), H(0x1234, 6), H(0x1235, 6), {1, 2, 3}}), 2},
        {Cat({H(0x4D4D, 24), H(0x3D3D, 18), H(0x4000, 1), H(0x1235, 6)}), 1},
    };
    for (const auto& row : short_children)
        EXPECT_EQ(Read(row.bytes).GetCountChild(), row.children) << row.bytes.size();
    // The faulty child sits inside 0x3D3D. Main still keeps 0x3D3D as its one child, but that
    // chunk has none, since the walk stops before it reaches 0x1235.
    EXPECT_EQ(At(Read(short_children[3].bytes), {0}).GetCountChild(), 0);

    // A length far past the data: children only up to the data's end.
    const Chunk_3DS huge = Read(hugeLength);
    // The declared length is reported unchanged; clipping affects what is read, not this number.
    EXPECT_EQ(huge.GetLength(), 0xFFFFFFF0u);
    EXPECT_EQ(huge.GetCountChild(), 3);

    // A child that claims more than its parent holds reads nothing past the
    // parent's end: editors of one long raw child each would otherwise copy
    // the rest of the file each.
    const Chunk_3DS claims = Read(Cat({H(0x4D4D, 44), H(0x3D3D, 12), H(0x0002, 26), H(0x0003, 26), Bytes(20, 7)}));
    ASSERT_EQ(claims.GetCountChild(), 2);
    // The parent covers bytes 6 to 18 and the child's header alone fills 12 to 18. The child keeps
    // its declared 26, but no byte is left for its payload.
    EXPECT_EQ(At(claims, {0, 0}).GetLength(), 26u);
    EXPECT_TRUE(At(claims, {0, 0}).GetData().empty());
    // The walk in the main chunk goes on at 6 + 12 = 18, so this chunk gets its own 20 bytes in
    // full.
    EXPECT_EQ(At(claims, {1}).GetData(), Bytes(20, 7));

    // The groups start at offset + 8 + 8 x count, whatever the faces read.
    const Chunk_3DS counted = Read(FaceListCounting(2)), overCounted = Read(FaceListCounting(0xFFFF));
    const Chunk_3DS& two = At(counted, {0, 0, 0, 0});
    ASSERT_EQ(two.GetCountChild(), 1);
    EXPECT_EQ(At(two, {0}).GetName(), L"blue");
    const Chunk_3DS& many = At(overCounted, {0, 0, 0, 0});
    // The groups would start 8 + 8 x 65535 = 524288 bytes into the chunk, far past the data.
    EXPECT_EQ(many.GetCountChild(), 0);
    // Behind the two real faces lie the group's 15 bytes: they give one more face of 8 and leave
    // 7, too few for another.
    EXPECT_EQ(many.Faces().size(), 3u) << "faces run on over the group's bytes to the data's end";

    const struct {
        const char* name;
        Bytes bytes;
        // Sets come from groups: both cut files end before any group and give none. The file
        // "counted.3ds" has no point list, and its group still makes a set.
        size_t sets;
    } models[] = {
        {"five.3ds", Cut(kModel, 5), 0},        {"six.3ds", H(0x4D4D, 6), 0},
        {"points.3ds", truncatedPoints, 0},     {"faces.3ds", truncatedFaces, 0},
        {"huge.3ds", hugeLength, 3},            {"counted.3ds", FaceListCounting(2), 1},
    };
    for (const auto& m : models) {
        const std::wstring path = Put(scratch, m.name, m.bytes);
        const GonsA model = GonsA_From3DS(path.c_str());
        EXPECT_EQ(model.size(), m.sets) << m.name;
        EXPECT_EQ(model.GetName(), path) << "named even when empty";
        EXPECT_TRUE(model.GetFlag());
    }
}

// Large files whose bytes hold no real chunk: zeros inside the main chunk
// end the walk at once, and chunks of a bare header each are at most one per
// six bytes.
TEST(Chunk3DSFileTest, ChunkCountBoundedByTheBytes)
{
    // 20 MiB of zeros. The first child would have id 0 and length 0, shorter than a header, so the
    // walk ends there and does not stay on the spot.
    Bytes zeros(size_t(20) << 20, 0);
    const Bytes main = H(0x4D4D, uint32_t(zeros.size()));
    std::copy(main.begin(), main.end(), zeros.begin());
    const Chunk_3DS empty = Read(zeros);
    EXPECT_TRUE(empty.IsID(0x4D4D));
    EXPECT_EQ(empty.GetCountChild(), 0);

    // A million bytes or so of bare headers: 1048576 / 6 gives 174762 chunks, each advancing the
    // walk by the least possible 6 bytes.
    const size_t headers = (size_t(1) << 20) / 6;
    Bytes bare = H(0x4D4D, uint32_t(6 + 6 * headers));
    for (size_t i = 0; i < headers; ++i) {
        const Bytes h = H(0x0002, 6);
        bare.insert(bare.end(), h.begin(), h.end());
    }
    EXPECT_EQ(Read(bare).GetCountChild(), int(headers));
}

// NaN and infinite coordinates reach packing and normals without harm.
TEST(Chunk3DSFileTest, NonFiniteCoordinates)
{
    Bytes bytes = kModel;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The 8 skips the chunk's header and count, which leads to the x of the first point.
    const size_t points = OffsetOf(bytes, H(0x4110, 56)) + 8;
    std::memcpy(&bytes[points], &nan, 4);
    // 12 bytes for the first point and 4 for an x lead to the y of the second.
    std::memcpy(&bytes[points + 16], &inf, 4);
    const GonsA model = Chunk3DS_ToGonsA(Read(bytes));
    ASSERT_EQ(model.size(), 3u);
    // No face is dropped for a coordinate that is not finite.
    EXPECT_EQ(model[1].GetCountPoly(), 3);
    // Face 1 starts at point 0, whose NaN comes through the packing unchanged.
    EXPECT_TRUE(std::isnan(CornerPoint(model[1], 0, 0).x));
}

namespace {

// Sets the raw bytes alone; a caller that wants the decoded fields has to set them as well.
Chunk_3DS WithPayload(uint16_t id, Bytes payload)
{
    Chunk_3DS c(id);
    c.SetData(std::move(payload));
    return c;
}

// Fills the payload, name with its zero and then the further bytes, and the decoded name, so the
// two agree. The name must be plain ASCII for the widening to hold.
Chunk_3DS NameChunk(uint16_t id, const char* name, Bytes after = {})
{
    Chunk_3DS c = WithPayload(id, Cat({S(name), after}));
    c.SetName(std::wstring(name, name + std::strlen(name)));
    return c;
}

// Takes the children by value and moves them in, in the order given, which is also their order in
// the file.
Chunk_3DS Parent(uint16_t id, std::vector<Chunk_3DS> children)
{
    Chunk_3DS c(id);
    for (Chunk_3DS& child : children)
        c.AddChild(std::move(child));
    return c;
}

// One material with a texture, one object with one group, one keyframer
// node, as the 3DS writer's builders make them.
Chunk_3DS WriterTree()
{
    // Payload and value state the same red: 255 comes first in the bytes and sits in the low byte
    // of 0x0000FF.
    Chunk_3DS colour = WithPayload(0x0011, {255, 0, 0});
    colour.SetValue32(0x0000FF);
    // As in the other chunks with lists, the payload and the decoded list are set side by side,
    // and WrittenTreeReadsBack compares the decoded ones with what the reader makes of the file.
    // Changing one means changing the other.
    Chunk_3DS points = WithPayload(0x4110, Cat({W({4}), F({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0})}));
    points.SetValue16(4);
    points.SetPoints({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    Chunk_3DS uvs = WithPayload(0x4140, Cat({W({4}), F({0, 0, 1, 0, 1, 1, 0, 1})}));
    uvs.SetValue16(4);
    uvs.SetTexCoords({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    Chunk_3DS group = NameChunk(0x4130, "red", W({2, 0, 1}));
    group.SetValue16(2);
    group.SetIndexList({0, 1});
    Chunk_3DS faces = WithPayload(0x4120, W({2, 0, 1, 2, 0, 0, 2, 3, 0}));
    faces.SetValue16(2);
    faces.SetFaces({{0, 1, 2, 0}, {0, 2, 3, 0}});
    // The group has to go in before faces is handed to Parent below, since the braced list copies
    // the chunk and a later change would not reach the tree.
    faces.AddChild(group);
    Chunk_3DS object = NameChunk(0x4000, "red");
    object.AddChild(Parent(0x4100, {points, uvs, faces}));
    Chunk_3DS node = NameChunk(0xB010, "red", W({0, 0, 0xFFFF}));
    node.SetIndexList({0, 0, 0xFFFF});

    Chunk_3DS main = Parent(
        0x4D4D, {Parent(0x3D3D, {Parent(0xAFFF, {NameChunk(0xA000, "red"), Parent(0xA020, {colour}),
                                                 Parent(0xA200, {WithPayload(0x0030, W({100})),
                                                                 NameChunk(0xA300, "a.png"),
                                                                 WithPayload(0xA351, W({0x0010}))})}),
                                 object}),
                 Parent(0xB000, {Parent(0xB002, {node})})});
    // Comes last, as a length covers the header, the payload and the children: the face list is 6
    // + 18 + 16 = 40, and a child added afterwards would be missing from the lengths above it.
    main.CalcLength();
    return main;
}

// The bytes expected of WriterTree, put together apart from it. A chunk is its header, then its
// payload, then its children, so the group follows the faces inside 0x4120. The lengths add up
// upwards: 6 + 223 + 28 = 257 for the main chunk.
const Bytes kWritten = Cat({
    H(0x4D4D, 257),
    H(0x3D3D, 223),
    H(0xAFFF, 65),
    H(0xA000, 10), S("red"),
    H(0xA020, 15), H(0x0011, 9), {255, 0, 0},
    H(0xA200, 34), H(0x0030, 8), W({100}), H(0xA300, 12), S("a.png"), H(0xA351, 8), W({0x0010}),
    H(0x4000, 152), S("red"),
    H(0x4100, 142),
    H(0x4110, 56), W({4}), F({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}),
    H(0x4140, 40), W({4}), F({0, 0, 1, 0, 1, 1, 0, 1}),
    H(0x4120, 40), W({2, 0, 1, 2, 0, 0, 2, 3, 0}),
    H(0x4130, 16), S("red"), W({2, 0, 1}),
    H(0xB000, 28), H(0xB002, 22), H(0xB010, 16), S("red"), W({0, 0, 0xFFFF}),
});

// A file that cannot be opened gives an empty string, which then fails the comparison.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(Chunk3DSFileTest, WrittenTreeReadsBack)
{
    ScratchFolder scratch;
    const Chunk_3DS tree = WriterTree();
    EXPECT_EQ(tree.GetLength(), 257u);
    SafeReplaceFile file;
    ASSERT_TRUE(file.Open(scratch.WidePath("/out.3ds")));
    ASSERT_TRUE(Chunk3DS_Write(&file, tree));
    ASSERT_TRUE(file.Commit());
    const std::string written = ReadAll(scratch.Path() + "/out.3ds");
    EXPECT_EQ(written, std::string(kWritten.begin(), kWritten.end()));
    // A missing target is answered with false.
    EXPECT_FALSE(Chunk3DS_Write(nullptr, tree));

    const Chunk_3DS back = Chunk3DS_ReadFile(scratch.WidePath("/out.3ds").c_str());
    // The path goes through the editor chunk and its second child, the object behind the material,
    // to the mesh.
    const Chunk_3DS& mesh = At(back, {0, 1, 0});
    EXPECT_EQ(At(back, {0, 0, 1, 0}).GetValue32(), 0x0000FFu);
    EXPECT_EQ(At(back, {0, 0, 2, 1}).GetName(), L"a.png");
    // Compared with the decoded lists of the tree, so this checks the reader on the writer's
    // output and not just the bytes again.
    EXPECT_EQ(Flat(At(mesh, {0}).Points()), Flat(At(tree, {0, 1, 0, 0}).Points()));
    EXPECT_EQ(Flat(At(mesh, {1}).TexCoords()), Flat(At(tree, {0, 1, 0, 1}).TexCoords()));
    EXPECT_EQ(At(mesh, {2}).Faces(), At(tree, {0, 1, 0, 2}).Faces());
    EXPECT_EQ(At(mesh, {2, 0}).IndexList(), (std::vector<uint16_t>{0, 1}));
    EXPECT_EQ(At(back, {1, 0, 0}).IndexList(), (std::vector<uint16_t>{0, 0, 0xFFFF}));

    // The peer reads the same file: one mesh of two faces, material "red".
    const aiScene* scene = aiImportFile((scratch.Path() + "/out.3ds").c_str(), 0);
    ASSERT_NE(scene, nullptr) << aiGetErrorString();
    ASSERT_EQ(scene->mNumMeshes, 1u);
    EXPECT_EQ(scene->mMeshes[0]->mNumFaces, 2u);
    aiString name;
    // It is enough that one material has the name; neither their number nor their order is relied
    // on.
    bool red = false;
    for (unsigned i = 0; i < scene->mNumMaterials; ++i)
        if (aiGetMaterialString(scene->mMaterials[i], AI_MATKEY_NAME, &name) == aiReturn_SUCCESS)
            red = red || std::string(name.C_Str()) == "red";
    EXPECT_TRUE(red);
    // The scene belongs to assimp until this call, so nothing may read it afterwards.
    aiReleaseImport(scene);
}

// The element of every id of the table, and of ids without a name.
TEST(Chunk3DSFileTest, XmlElementOfEveryId)
{
    // The length is set by hand and goes into the element as given; it need not match the fields
    // that fill sets.
    const auto with = [](uint16_t id, uint32_t length, auto fill) {
        Chunk_3DS c(id);
        c.SetLength(length);
        fill(c);
        return c;
    };
    const auto none = [](Chunk_3DS&) {};
    // The inner function keeps the pointer and not a copy of the text, which suits the literals
    // passed here.
    const auto named = [](const wchar_t* name) { return [name](Chunk_3DS& c) { c.SetName(name); }; };
    const struct {
        Chunk_3DS chunk;
        // The id is four lowercase hex digits and the length is decimal, followed by Name and
        // Count where the element has them. The colour 0x0080FF reads low byte first as 255 128 0,
        // and 1e-8 is printed as 0. The index 0xFFFF becomes -1 in 0xB010, while a face prints the
        // same word as 65535. Ids without a name of their own become ew7_unk, and their fields are
        // left out.
        const wchar_t* text;
    } rows[] = {
        {with(0x4D4D, 423, none), L"<_4D4D_MAIN3DS\tew7_id=\"4d4d\"\tew7_len=\"423\"\t/>"},
        {with(0x3D3D, 6, none), L"<_3D3D_EDIT3DS\tew7_id=\"3d3d\"\tew7_len=\"6\"\t/>"},
        {with(0xAFFF, 6, none), L"<_AFFF_MATERIAL\tew7_id=\"afff\"\tew7_len=\"6\"\t/>"},
        {with(0xA000, 10, named(L"red")), L"<_A000_MAT_NAME01\tew7_id=\"a000\"\tew7_len=\"10\"\t>red</_A000_MAT_NAME01>"},
        {with(0xA020, 15, none), L"<_A020_MAT_DIFFUSE\tew7_id=\"a020\"\tew7_len=\"15\"\t/>"},
        {with(0x0011, 9, [](Chunk_3DS& c) { c.SetValue32(0x0080FF); }),
         L"<_0011_COL_TRU\tew7_id=\"0011\"\tew7_len=\"9\"\t>255 128 0</_0011_COL_TRU>"},
        {with(0xA200, 18, none), L"<_A200_MAT_TEXMAP\tew7_id=\"a200\"\tew7_len=\"18\"\t/>"},
        {with(0xA300, 12, named(L"a.png")),
         L"<_A300_MAT_MAPNAME\tew7_id=\"a300\"\tew7_len=\"12\"\t>a.png</_A300_MAT_MAPNAME>"},
        {with(0x4000, 201, named(L"box")), L"<_4000_OBJECT\tew7_id=\"4000\"\tew7_len=\"201\"\tName=\"box\"\t/>"},
        {with(0x4100, 6, none), L"<_4100_TRIMESH\tew7_id=\"4100\"\tew7_len=\"6\"\t/>"},
        {with(0x4110, 32, [](Chunk_3DS& c) { c.SetPoints({{1.5f, 2, -0.25f}, {0.1f, 0, 1e-8f}}); }),
         L"<_4110_VERTEXL\tew7_id=\"4110\"\tew7_len=\"32\"\tCount=\"2\"\t>\t\t<vPosition\t>1.5\t2\t-0.25</vPosition>"
         L"\t<vPosition\t>0.1\t0\t0</vPosition>\t</_4110_VERTEXL>"},
        {with(0x4140, 16, [](Chunk_3DS& c) { c.SetTexCoords({{0.5f, 1}}); }),
         L"<_4140_MAPPINGCOORS\tew7_id=\"4140\"\tew7_len=\"16\"\tCount=\"1\"\t>\t\t<tPosition\t>0.5\t1</tPosition>"
         L"\t</_4140_MAPPINGCOORS>"},
        {with(0x4120, 16, [](Chunk_3DS& c) { c.SetFaces({{0, 1, 65535, 7}}); }),
         L"<_4120_FACEL\tew7_id=\"4120\"\tew7_len=\"16\"\tCount=\"1\"\t>\t\t<vIndex\t>0\t1\t65535\t7</vIndex>"
         L"\t</_4120_FACEL>"},
        {with(0x4130, 16, [](Chunk_3DS& c) { c.SetName(L"red"); c.SetIndexList({0, 7}); }),
         L"<_4130_MATERIAL\tew7_id=\"4130\"\tew7_len=\"16\"\tName=\"red\"\tCount=\"2\"\t>0\t7&#x9;</_4130_MATERIAL>"},
        {with(0x4130, 9, none), L"<_4130_MATERIAL\tew7_id=\"4130\"\tew7_len=\"9\"\tName=\"\"\tCount=\"0\"\t/>"},
        {with(0xB000, 28, none), L"<_B000_KEYF3DS\tew7_id=\"b000\"\tew7_len=\"28\"\t/>"},
        {with(0xB002, 22, none), L"<_B002_KEYF_OBJDES\tew7_id=\"b002\"\tew7_len=\"22\"\t/>"},
        {with(0xB010, 16, [](Chunk_3DS& c) { c.SetName(L"box"); c.SetIndexList({0, 0, 0xFFFF}); }),
         L"<_B010_KEYF_OBJHIERARCH\tew7_id=\"b010\"\tew7_len=\"16\"\tName=\"box\"\t>0\t0\t-1&#x9;</_B010_KEYF_OBJHIERARCH>"},
        {with(0x0002, 10, none), L"<ew7_unk\tew7_id=\"0002\"\tew7_len=\"10\"\t/>"},
        {with(0xA351, 8, [](Chunk_3DS& c) { c.SetName(L"x"); c.SetValue16(3); }),
         L"<ew7_unk\tew7_id=\"a351\"\tew7_len=\"8\"\t/>"},
        {with(0xFFFF, 0, none), L"<ew7_unk\tew7_id=\"ffff\"\tew7_len=\"0\"\t/>"},
    };
    // The markup keeps a trailing tab of a text as a character reference.
    for (const auto& r : rows)
        EXPECT_EQ(Chunk3DS_ToXmlElement(r.chunk).ToText(), r.text);
    // Rows are picked by position: 13 is the group with two faces and 17 the keyframer node, so a
    // row added before them shifts both numbers. GetText gives the real tab that ToText writes as
    // a reference.
    EXPECT_EQ(Chunk3DS_ToXmlElement(rows[13].chunk).GetText(), L"0\t7\t");
    EXPECT_EQ(Chunk3DS_ToXmlElement(rows[17].chunk).GetText(), L"0\t0\t-1\t");
    const Xml_E empty = Chunk3DS_ToXmlElement(with(0x4130, 9, none));
    // An empty group still states its count, but has no text and so no trailing tab.
    EXPECT_EQ(empty.GetAttributeValue(L"Count"), L"0");
    EXPECT_EQ(empty.GetText(), L"");
}
