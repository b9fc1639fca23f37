/*
 * Reads ew7 XML files into trees of 3DS chunks and checks both the trees and the models built from
 * them. One fixture, table.ew7, serves two tests: the first walks its chunks by child position,
 * the second checks what is left once the same file becomes a GonsA. The other tests write
 * unusable files to a scratch folder, or build single elements in memory to check how id and
 * length are derived.
 */
#include <gtest/gtest.h>

#include "cad/EW7.h"
#include "platform/SysPath.h"
#include "system/Paths.h"
#include "system/TextFiles.h"
#include "tests/common/Scratch.h"
#include "tests/common/ScratchFileAt.h"

namespace {

std::wstring MeshFixture(const char* name) { return FromSysPath(std::string(QUELT_TEST_DATA) + "/meshio/" + name); }

// The result refers into the parent's tree, so the root chunk must stay alive while it is used.
const Chunk_3DS& Child(const Chunk_3DS& c, int i) { return c.GetChildRef(i); }

} // namespace

// Every value kind of the element table, read from a hand-written file.
TEST(EW7Test, ChunkTreeOfTheValueTable)
{
    EW7_Cuts cuts;
    const Chunk_3DS main = EW7_ReadChunks(MeshFixture("table.ew7").c_str(), &cuts);
    // Fatal, like the count checks below, because the lines after it index into children that
    // would not exist.
    ASSERT_TRUE(main.IsID(0x4D4D)) << "found below the root's first level";
    EXPECT_EQ(main.GetLength(), 1234u);
    const Chunk_3DS& edit = Child(main, 0);
    EXPECT_TRUE(edit.IsID(0x3D3D));
    EXPECT_EQ(edit.GetLength(), 0u) << "no ew7_len";
    ASSERT_EQ(edit.GetCountChild(), 4);

    const Chunk_3DS& red = Child(edit, 0);
    EXPECT_TRUE(red.IsID(0xAFFF));
    EXPECT_EQ(Child(red, 0).GetName(), L"red");
    EXPECT_EQ(Child(Child(red, 1), 0).GetValue32(), 0x000080FFu);
    EXPECT_EQ(Child(Child(red, 2), 0).GetName(), L"wood.png");
    const Chunk_3DS& plain = Child(Child(edit, 1), 0);
    EXPECT_TRUE(plain.IsID(0xA000));
    EXPECT_EQ(plain.GetName(), L"") << "_A000_MAT_NAME is a plain chunk";

    const Chunk_3DS& object = Child(edit, 2);
    EXPECT_TRUE(object.IsID(0x4000)) << "id from the name";
    EXPECT_EQ(object.GetName(), L"tri");
    EXPECT_TRUE(Child(edit, 3).IsID(0x4001)) << "ew7_id over the name";
    const Chunk_3DS& mesh = Child(object, 0);
    const Chunk_3DS& points = Child(mesh, 0);
    EXPECT_EQ(points.GetValue16(), 5);
    ASSERT_EQ(points.Points().size(), 3u);
    EXPECT_EQ(points.Points()[1].x, 1.5f);
    EXPECT_EQ(points.Points()[2].z, 0.25f);
    const Chunk_3DS& tex = Child(mesh, 1);
    ASSERT_EQ(tex.TexCoords().size(), 3u);
    EXPECT_EQ(tex.TexCoords()[2].x, 0.0f) << "fewer than two numbers";
    const Chunk_3DS& faces = Child(mesh, 2);
    ASSERT_EQ(faces.Faces().size(), 2u);
    // Indices are kept in 16 bits: 70000 - 65536 = 4464. The chunk tree keeps this face although
    // the object has just three points; dropping it is left to the model conversion.
    EXPECT_EQ(faces.Faces()[1], (Chunk_3DS::Face{4464, 1, 2, 0}));
    ASSERT_EQ(faces.GetCountChild(), 1) << "only the material group is a chunk";
    EXPECT_EQ(Child(faces, 0).GetName(), L"red");
    EXPECT_EQ(Child(faces, 0).GetValue16(), 3);
    EXPECT_EQ(Child(faces, 0).IndexList(), (std::vector<uint16_t>{0, 1, 7}));

    const Chunk_3DS& hierarchy = Child(Child(Child(main, 1), 0), 0);
    EXPECT_TRUE(hierarchy.IsID(0xB010));
    EXPECT_EQ(hierarchy.IndexList(), (std::vector<uint16_t>{3, 4, 0xFFFF}));
    EXPECT_EQ(cuts.values, 1) << "70000 cut to 4464";
}

// The cut face index names a point outside the object: the face is left
// out instead of reaching the model with a made-up point.
TEST(EW7Test, ModelOfTheValueTable)
{
    const std::wstring path = MeshFixture("table.ew7");
    const GonsA model = GonsA_FromEW7(path.c_str());
    EXPECT_EQ(model.GetName(), path);
    EXPECT_TRUE(model.GetFlag());
    ASSERT_EQ(model.size(), 1u);
    EXPECT_EQ(model[0].GetName(), L"red");
    // The same number as the 32-bit value in the chunk tree, so no channels are swapped on the
    // way.
    EXPECT_EQ(model[0].GetColor(), 0x0080FF);
    // The texture is named where it lies: beside the model.
    EXPECT_EQ(model[0].GetTexture(), AddLastSep(GetFolder(path), L'\\') + L"wood.png");
    // Two faces were read, but {4464, 1, 2} points past the three points, which leaves one.
    EXPECT_EQ(model[0].GetCountPoly(), 1);
    EXPECT_EQ(model[0].GetCountPoint(), 3);
}

TEST(EW7Test, FilesThatGiveTheEmptyChunk)
{
    ScratchFolder scratch;
    const std::string head = "<?xml version=\"1.0\"?>\n";
    // In order: a root name differing only in case, a tree without the main chunk, XML cut off
    // mid-tag, bytes that are not XML, and a path with no file. The binary text needs its explicit
    // length of 4, since it starts with a zero byte and would otherwise be an empty string.
    const std::wstring files[] = {
        Written(scratch, "root.ew7", head + "<e_xml_3ds><_4D4D_MAIN3DS/></e_xml_3ds>"),
        Written(scratch, "nomain.ew7", head + "<e_xml_3DS><_3D3D_EDIT3DS/></e_xml_3DS>"),
        Written(scratch, "broken.ew7", "<e_xml_3DS><_4D4D_MAIN3DS"),
        Written(scratch, "binary.ew7", std::string("\0\1\2<", 4)),
        scratch.WidePath("/missing.ew7"),
    };
    for (const std::wstring& path : files) {
        EXPECT_TRUE(EW7_ReadChunks(path.c_str()).IsID(0xFFFF)) << path;
        const GonsA model = GonsA_FromEW7(path.c_str());
        EXPECT_TRUE(model.empty());
        EXPECT_EQ(model.GetName(), path);
        // The flag is set for failed reads as well, so callers must test for an empty model to
        // notice a failure.
        EXPECT_TRUE(model.GetFlag());
    }
}

TEST(EW7Test, HeaderRules)
{
    // Ids are read as hexadecimal, so _12 gives 0x12, while lengths are decimal. Text that does
    // not parse gives 0, unlike the 0xFFFF id of the empty chunk.
    struct Case {
        const wchar_t* name;
        const wchar_t* id;
        const wchar_t* len;
        uint16_t wantId;
        uint32_t wantLen;
    } cases[] = {
        {L"_4110_VERTEXL", L"", L"", 0x4110, 0},
        {L"_4000_OBJECT", L"4001", L"1234", 0x4001, 1234},
        {L"_zz_WORD", L"", L"x", 0, 0},
        {L"_12", L"", L"", 0x12, 0},
        {L"x", L"", L"", 0, 0},
        {L"_B010_X", L"fffff", L"", 0xFFFF, 0},
    };
    for (const Case& c : cases) {
        Xml_E e(c.name);
        // An empty string in the table means the attribute is absent, not present with an empty
        // value.
        if (*c.id)
            e.AddAttribute(L"ew7_id", c.id);
        if (*c.len)
            e.AddAttribute(L"ew7_len", c.len);
        const Chunk_3DS chunk = EW7_ChunkHeader(e);
        EXPECT_EQ(chunk.GetID(), c.wantId) << c.name;
        EXPECT_EQ(chunk.GetLength(), c.wantLen) << c.name;
    }
}
