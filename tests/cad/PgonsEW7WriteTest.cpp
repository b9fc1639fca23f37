// The drawing-side ew7 writer: names cut to ten characters, the chunk
// elements of a triangle, hostile names through expat, and the file read
// back by the project's ew7 reader.
#include <gtest/gtest.h>

#include "cad/EW7.h"
#include "cad/EW7Write.h"
#include "meshio/ExportHeader.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "system/Xml_Out.h"
#include "tests/common/ExpatJudge.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/FixedStamps.h"
#include "tests/meshio/PgonsSetFixture.h"

using namespace pgonstest;

namespace {

class PgonsEW7Write : public ::testing::Test {
protected:
    TempFolder m_dir;
};

Xml_E Tree(const d3D_PgonsA& model, const std::wstring& path = L"\\out\\m.ew7")
{
    Xml_TreeSink tree;
    PgonsA_WriteEW7(tree, model, path, kFixedStamps);
    return tree.Result();
}

std::vector<std::wstring> Values(const Xml_E& root, const wchar_t* element, const wchar_t* attribute)
{
    std::vector<std::wstring> out;
    const Xml_E* edit = root.FindElementRef(L"_3D3D_EDIT3DS");
    for (int i = 0; edit && i < edit->GetChildCount(); ++i) {
        const Xml_E child = edit->GetChild(i);
        const Xml_E e = child.FindElement(element);
        if (!e.IsEmpty())
            out.push_back(attribute ? e.GetAttributeValue(attribute) : e.GetText());
    }
    return out;
}

d3D_Pgons1 Triangle(const wchar_t* name, int color = 0, const std::wstring& texture = L"")
{
    return PgSet(name, color, texture, {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 250}}, {},
                 {{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}}});
}

// Names longer than ten characters keep their last ten, made unique again
// when two meet; the object takes its material's name cut again.
TEST_F(PgonsEW7Write, NamesCutToTenCharacters)
{
    const struct {
        std::vector<const wchar_t*> names;
        std::vector<std::wstring> materials;
        std::vector<std::wstring> objects;
    } cases[] = {
        {{L"Granite-Headstone"}, {L"-Headstone"}, {L"-Headstone"}},
        {{L"Short", L"Short"}, {L"Short", L"Short_002"}, {L"Short", L"Short_002"}},
        {{L"Grey-Granite-Base", L"Black-Granite-Base"},
         {L"anite-Base", L"anite-Base_002"},
         {L"anite-Base", L"e-Base_002"}},
    };
    for (const auto& c : cases) {
        d3D_PgonsA model;
        for (const wchar_t* name : c.names)
            model.Add(Triangle(name));
        const Xml_E root = Tree(model);
        EXPECT_EQ(Values(root, L"_A000_MAT_NAME01", nullptr), c.materials) << WideToUtf8(c.names[0]);
        EXPECT_EQ(Values(root, L"_4000_OBJECT", L"Name"), c.objects) << WideToUtf8(c.names[0]);
        EXPECT_EQ(Values(root, L"_4130_MATERIAL", L"Name"), c.materials) << WideToUtf8(c.names[0]);
    }
}

// One triangle in model units and axes: its points, one tPosition a point,
// one vIndex and the face numbers; a texture only where the set has one.
TEST_F(PgonsEW7Write, TriangleChunks)
{
    d3D_PgonsA model;
    model.Add(Triangle(L"Grey", 0x8040C0));
    model.Add(Triangle(L"Wood", 0, L"\\out\\wood.png"));
    const Xml_E root = Tree(model);
    const Xml_E* main = root.FindElementRef(L"_4D4D_MAIN3DS");
    ASSERT_NE(main, nullptr);
    const Xml_E edit = main->GetChild(0);
    ASSERT_EQ(edit.GetChildCount(), 4);
    EXPECT_EQ(edit.GetChild(0).GetElement(L"_0011_COL_TRU").GetText(), L"192 64 128");
    EXPECT_TRUE(edit.GetChild(0).GetElement(L"_A200_MAT_TEXMAP").IsEmpty());
    EXPECT_EQ(edit.GetChild(1).GetElement(L"_A300_MAT_MAPNAME").GetText(), L"wood.png");
    const Xml_E object = edit.GetChild(2);
    const Xml_E vertices = object.GetElement(L"_4110_VERTEXL");
    EXPECT_EQ(vertices.GetAttributeValue(L"Count"), L"3");
    ASSERT_EQ(vertices.GetChildCount(), 3);
    EXPECT_EQ(vertices.GetChild(2).GetText(), L"0\t1000\t250");
    const Xml_E uvs = object.GetElement(L"_4140_MAPPINGCOORS");
    EXPECT_EQ(uvs.GetAttributeValue(L"Count"), L"3");
    EXPECT_EQ(uvs.GetChildCount(), 3);
    const Xml_E faces = object.GetElement(L"_4120_FACEL");
    EXPECT_EQ(faces.GetAttributeValue(L"Count"), L"1");
    EXPECT_EQ(faces.GetElement(L"vIndex").GetText(), L"0\t1\t2\t0\t");
    EXPECT_EQ(faces.GetElement(L"_4130_MATERIAL").GetText(), L"0\t");
    EXPECT_EQ(object.GetAttributeValue(L"ew7_id"), L"");
}

// The empty array: the header comment and an empty edit chunk.
TEST_F(PgonsEW7Write, EmptyArray)
{
    const Xml_E root = Tree(d3D_PgonsA());
    ASSERT_EQ(root.GetChildCount(), 2);
    EXPECT_TRUE(root.GetChild(0).IsComment());
    EXPECT_EQ(root.GetChild(1).GetName(), L"_4D4D_MAIN3DS");
    EXPECT_EQ(root.GetChild(1).GetChild(0).GetName(), L"_3D3D_EDIT3DS");
    EXPECT_EQ(root.GetChild(1).GetChild(0).GetChildCount(), 0);
}

// The streamed file holds the tree form's bytes, expat reads it with
// hostile names, and the ew7 reader gives the corners back unturned; a file
// that cannot be made is reported.
TEST_F(PgonsEW7Write, StreamedFileReadsBack)
{
    d3D_PgonsA model;
    model.SetName(L"in<&>.3ds");
    model.Add(PgSet(L"a\"b<c>&d'e]]>", 0x102030, L"\\out\\q\"uote&<.png",
                    {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}}, {{0, 0}, {1, 0}, {1, 1}},
                    {{{0, -1, 0}, {1, -1, 1}, {2, -1, 2}}}));
    model.Add(Triangle(L"Granite-Headstone"));
    const std::wstring path = m_dir / L"back.ew7";
    ASSERT_TRUE(PgonsA_ToEW7(model, path, kFixedStamps));
    const std::string written = ReadSysFile(ToSysPath(path));
    KeepAsSeed(written, "ew7_read", "pgons_hostile.ew7");
    EXPECT_EQ(Xml_Out::DocumentUtf8(Tree(model, path)), written);
    ExpatRead read = ParseWithExpat(written);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.values["_4000_OBJECT@Name"], (std::vector<std::string>{"<c>&d'e]]>", "-Headstone"}));
    const GonsA back = GonsA_FromEW7(path.c_str());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(SamePoints(CornerPoints(back), CornerPoints(model, AsIs()), 1e-6));
    EXPECT_FALSE(PgonsA_ToEW7(model, m_dir / L"missing\\a.ew7"));
}

} // namespace
