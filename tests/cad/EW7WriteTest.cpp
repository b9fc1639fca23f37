// The ew7 writer: its bytes against the element-tree form, one comment for
// the whole header, and the file read back as the binary 3DS road reads the
// same tree.
#include <gtest/gtest.h>

#include "cad/Chunk3DSToGons.h"
#include "cad/Chunk3DSXml.h"
#include "cad/EW7.h"
#include "cad/EW7Write.h"
#include "cad/GonsTo3DS.h"
#include "meshio/ExportHeader.h"
#include "meshio/GonsOps.h"
#include "system/Xml_Out.h"
#include "tests/cad/GonsSets.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/FixedStamps.h"

namespace {

// An untextured quad and a textured triangle.
GonsA QuadAndTriangle()
{
    GonsA m;
    m.SetName(L"model.obj");
    m.push_back(Set(L"stone", 0x0000FF, L"", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {},
                    GonsFaceList({GonsFace({{0, -1, -1}, {1, -1, -1}, {2, -1, -1}, {3, -1, -1}})})));
    m.push_back(Set(L"wood", 0xC08040, L"wood.png", {{0, 0, 1}, {2, 0, 1}, {0, 2, 1}}, {{0, 0}, {1, 0}, {0, 1}},
                    GonsFaceList({GonsFace({{0, -1, 0}, {1, -1, 1}, {2, -1, 2}})})));
    return m;
}

// The document as a whole element tree: the root, the header as one
// comment, the chunk tree's elements.
Xml_E TreeForm(const GonsA& model, const std::wstring& path)
{
    const ExportHeaderModel sizes = ExportHeaderModelOf(model, path, kFixedStamps);
    Xml_E root(L"e_xml_3DS");
    for (const std::wstring& entry : ExportHeaderEntries(ExportWriter::GonsEw7, sizes)) {
        Xml_E comment;
        comment.SetComment(entry);
        root.AddChild(comment);
    }
    root.AddChild(Chunk3DS_ToXml(GonsA_To3DS(model, path)));
    return root;
}

TEST(EW7Write, StreamEqualsTheTreeFormWithOneHeaderComment)
{
    ScratchFolder scratch;
    for (const GonsA& model : {GonsA(), QuadAndTriangle()}) {
        const std::wstring stream = scratch.WidePath("/stream.ew7");
        ASSERT_TRUE(GonsA_ToEW7(model, stream, kFixedStamps));
        const std::string bytes = ReadSysFile(scratch.Path() + "/stream.ew7");
        // The header names the output path given: the tree form is made for
        // the stream's path and saved beside it.
        ASSERT_TRUE(Xml_Out::ExportI(TreeForm(model, stream), stream + L".tree"));
        EXPECT_EQ(ReadSysFile(scratch.Path() + "/stream.ew7.tree"), bytes);
        size_t comments = 0;
        for (size_t at = bytes.find("<!--"); at != std::string::npos; at = bytes.find("<!--", at + 1))
            ++comments;
        EXPECT_EQ(comments, 1u);
        const size_t open = bytes.find("<!--"), close = bytes.find("-->");
        EXPECT_NE(bytes.substr(open, close - open).find("\r\n"), std::string::npos) << "one comment, many lines";
    }
}

TEST(EW7Write, ReadsBackAsTheBinaryRoadReadsTheSameTree)
{
    ScratchFolder scratch;
    const GonsA model = QuadAndTriangle();
    const std::wstring path = scratch.WidePath("/model.ew7");
    ASSERT_TRUE(GonsA_ToEW7(model, path, kFixedStamps));
    const GonsA back = GonsA_FromEW7(path.c_str());
    const GonsA binary = Chunk3DS_ToGonsA(GonsA_To3DS(model, path));
    ASSERT_EQ(back.size(), binary.size());
    ASSERT_EQ(back.size(), 2u);
    for (size_t s = 0; s < back.size(); ++s) {
        EXPECT_EQ(back[s].GetName(), binary[s].GetName());
        EXPECT_EQ(back[s].GetColor(), binary[s].GetColor());
        EXPECT_EQ(back[s].Faces().size(), binary[s].Faces().size());
        ASSERT_EQ(back[s].Points().size(), binary[s].Points().size());
        for (size_t p = 0; p < back[s].Points().size(); ++p) {
            const Vector3<double> a = back[s].Points()[p], b = binary[s].Points()[p];
            EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << s << " " << p;
        }
    }
    EXPECT_EQ(back[0].Faces().size(), 2u) << "the quad as two triangles";
}

TEST(EW7Write, UnwritablePathIsReported)
{
    EXPECT_FALSE(GonsA_ToEW7(QuadAndTriangle(), L"/nonexistent-folder/x/model.ew7"));
}

} // namespace
