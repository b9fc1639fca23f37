/*
 * Checks the drawing built around a model, the eye picked for it and the EMF written from it. For
 * these one-part models a drawing of size 1 has no background; at size 2 the background part is at
 * index 0, chosen by light pen or flatness. The writing test works on real files through shell
 * commands.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/PartsTitleEMF.h"
#include "parts/Parts1.h"
#include "platform/SysPath.h"
#include "tests/common/PointLists.h"
#include "tests/common/Scratch.h"

namespace {

PartsA Cube(COLORREF pen, double size = 10)
{
    Parts1 part;
    part.SetPenColor(pen);
    part.AddBox(P3{0, 0, 0}, P3{size, size, size});
    PartsA model;
    model.Add(part);
    return model;
}

} // namespace

TEST(PartsTitleEMFTest, LightModelsGetADarkBox)
{
    const PartsA drawing = PartsTitleDrawing(Cube(0xC0C0C0));
    ASSERT_EQ(2, drawing.GetSize());
    const Parts1 box = drawing.GetAt(0);
    EXPECT_EQ(0u, box.GetPenColor());
    EXPECT_EQ(0, box.Brush().GetStyle());
    EXPECT_EQ(0x200000u, box.Brush().GetColor());
    const Box3 e = box.GetExtent();
    // The cube spans 0 to 10, and the box reaches 0.25 past it.
    EXPECT_NEAR(-0.25, e.min.x, 1e-9);
    EXPECT_NEAR(10.25, e.max.z, 1e-9);

    EXPECT_EQ(1, PartsTitleDrawing(Cube(0x7F7F7F)).GetSize()) << "a dark pen needs no box";
    // 0xBD is 189, so the blue byte alone makes this pen dark; 0xC0 above is 192.
    EXPECT_EQ(1, PartsTitleDrawing(Cube(0xBDFFFF)).GetSize()) << "one byte below 190 is dark";
}

TEST(PartsTitleEMFTest, FlatModelsGetAWhiteRectangleAndTheirEye)
{
    Parts1 square;
    // A dark pen rules out the box for light models, leaving flatness as the cause.
    square.SetPenColor(0x7F7F7F);
    square.AddFace(P3AOf({{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}}), 0);
    PartsA flat;
    flat.Add(square);
    const PartsA drawing = PartsTitleDrawing(flat);
    ASSERT_EQ(2, drawing.GetSize());
    EXPECT_EQ(0xFFFFFFu, drawing.GetAt(0).GetPenColor());
    EXPECT_EQ(0xFFFFFFu, drawing.GetAt(0).Brush().GetColor());
    EXPECT_NEAR(4, drawing.GetAt(0).GetExtent().max.x, 1e-9) << "exactly over the extent";

    struct Case {
        const wchar_t* path;
        Box3 box;
        int eye;
    };
    // The flat axis picks the eye: z gives 'n', x 'r', y 'f', and a solid 'R'. The .TXF box is
    // flat in z yet gives 'f', so the extension outranks the box.
    const Case cases[] = {
        {L"a.obj", {{0, 0, 0}, {1, 1, 0}}, 'n'}, {L"a.obj", {{0, 0, 0}, {0, 1, 1}}, 'r'},
        {L"a.obj", {{0, 0, 0}, {1, 0, 1}}, 'f'}, {L"a.obj", {{0, 0, 0}, {1, 1, 1}}, 'R'},
        {L"a.TXF", {{0, 0, 0}, {1, 1, 0}}, 'f'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.eye, PartsTitleEyeCode(c.path, c.box)) << c.path;
}

// The EMF is written over a read-only file, which stays read-only, and takes
// the model file's time.
TEST(PartsTitleEMFTest, WritesOverReadOnlyAndCopiesTime)
{
    ScratchFolder scratch;
    WriteSysFile(scratch.Path() + "/model.obj", "v 0 0 0\n");
    // The old date tells a copied time from the time of writing.
    RunSh("touch -d '2020-01-02 03:04:05' \"$0/model.obj\"; echo old > \"$0/t.emf\"; chmod 444 \"$0/t.emf\"",
          {scratch.Path()});
    const std::wstring emf = scratch.WidePath("/t.emf");
    EXPECT_EQ(emf, std::wstring(WritePartsTitleEMF(scratch.WidePath("/model.obj"), emf, Cube(0xC0C0C0)).GetString()));
    const std::string bytes = ReadSysFile(scratch.Path() + "/t.emf");
    // The old text was 4 bytes, so this size shows it was replaced.
    ASSERT_GT(bytes.size(), 88u);
    EXPECT_EQ(1, bytes[0]) << "an EMF header record";
    EXPECT_EQ("444\n", RunShOutput("stat -c %a \"$0/t.emf\"", {scratch.Path()}));
    EXPECT_EQ(RunShOutput("stat -c %Y \"$0/model.obj\"", {scratch.Path()}),
              RunShOutput("stat -c %Y \"$0/t.emf\"", {scratch.Path()}));
}
