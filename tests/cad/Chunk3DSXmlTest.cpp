#include <gtest/gtest.h>

#include "cad/Chunk3DSFile.h"
#include "cad/Chunk3DSXml.h"
#include "cad/EW7.h"
#include "platform/SysPath.h"
#include "tests/common/Scratch.h"

namespace {

// The chunk's element with its descendants, recursively (the plain form).
Xml_E RecursiveXml(const Chunk_3DS& chunk)
{
    Xml_E element = Chunk3DS_ToXmlElement(chunk);
    for (const Chunk_3DS& child : chunk.Children())
        element.AddChild(RecursiveXml(child));
    return element;
}

Chunk_3DS ReadFixture() { return Chunk3DS_ReadFile(FromSysPath(std::string(QUELT_TEST_DATA) + "/meshio/triangle.3ds").c_str()); }

// A tree with an unknown chunk between known ones, children after the
// element's own small children, and a leaf at the end of a branch.
Chunk_3DS HandTree()
{
    Chunk_3DS main(0x4D4D);
    Chunk_3DS edit(0x3D3D);
    Chunk_3DS unknown(0x1234);
    unknown.AddChild(Chunk_3DS(0xA000));
    edit.AddChild(unknown);
    edit.AddChild(Chunk_3DS(0xAFFF));
    main.AddChild(edit);
    main.AddChild(Chunk_3DS(0xB000));
    main.CalcLength();
    return main;
}

// The walk with its own stack gives the recursive form's tree, and its
// streamed form the same bytes.
TEST(Chunk3DSXml, SameTreeAsTheRecursiveForm)
{
    ScratchFolder dir;
    for (const Chunk_3DS& chunk : {ReadFixture(), HandTree()}) {
        const std::string expected = Xml_Out::DocumentUtf8(RecursiveXml(chunk));
        EXPECT_EQ(expected, Xml_Out::DocumentUtf8(Chunk3DS_ToXml(chunk)));
        Xml_OutStream out;
        ASSERT_TRUE(out.Begin(dir.WidePath("/c.xml")));
        Chunk3DS_WriteXml(out, chunk);
        ASSERT_TRUE(out.Commit());
        EXPECT_EQ(expected, ReadSysFile(dir.Path() + "/c.xml"));
    }
}

// The ew7 reader reads the chunk tree back from the XML.
TEST(Chunk3DSXml, Ew7ReaderReadsTheTreeBack)
{
    ScratchFolder dir;
    const Chunk_3DS main = ReadFixture();
    ASSERT_TRUE(main.IsID(0x4D4D));
    Xml_E root(L"e_xml_3DS");
    root.AddChild(Chunk3DS_ToXml(main));
    const std::wstring path = dir.WidePath("/t.ew7");
    ASSERT_TRUE(Xml_Out::ExportI(root, path));
    const Chunk_3DS back = EW7_ReadChunks(path.c_str());
    EXPECT_EQ(Xml_Out::DocumentUtf8(RecursiveXml(main)), Xml_Out::DocumentUtf8(RecursiveXml(back)));
}

} // namespace
