// Parts models drawn into a device context, an enhanced metafile, an
// off-screen picture and dated dumps with their title images.
#include <gtest/gtest.h>

#include <cmath>

#include "conversion/PartsA_To.h"
#include "draw2d/MemoryDC.h"
#include "draw2d/TitleCache.h"
#include "platform/EmfRecords.h"
#include "platform/MetaBytes.h"
#include "system/Files.h"
#include "system/TempFolders.h"
#include "system/TextArchive.h"
#include "system/TimeText.h"
#include "tests/common/Scratch.h"

namespace {

// A closed outline of lines from (0, 0, 0) to (w, h, z) in the XY plane
// (z = 0) or with height z.
PartsA_To Outline(double w, double h, double z = 0)
{
    // Only the corner (0, h) is lifted to z, so a single raised point gives the model an extent on
    // the third axis while the outline stays closed.
    Parts1 p;
    p.AddLine({0, 0, 0}, {w, 0, 0});
    p.AddLine({w, 0, 0}, {w, h, 0});
    p.AddLine({w, h, 0}, {0, h, z});
    p.AddLine({0, h, z}, {0, 0, 0});
    PartsA_To model;
    model.Add(p);
    return model;
}

EyeM Preset(int code)
{
    EyeM eye;
    eye.SetPresetCode(code);
    return eye;
}

ENHMETAHEADER HeaderOf(const std::string& sysPath)
{
    const std::string bytes = ReadSysFile(sysPath);
    ENHMETAHEADER h;
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and cannot stand
    // in a function that returns one.
    EXPECT_TRUE(ReadEmfHeader(ByteView(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), h));
    return h;
}

} // namespace

TEST(PartsDrawing, PictureSizeFitsAspectThenLimits)
{
    // A projection twice as wide as high, and a square one.
    const Box2 wide{0, 0, 2, 1};
    // One wide and four high: at a default size of 500 the height takes the 500 and the width
    // becomes 125.
    const Box2 tall{0, 0, 1, 4};
    struct Case {
        int w, h;
        Box2 extent;
        // With both sides zero, the longer side takes the default size. Otherwise the ratio is
        // applied before the limits: 20000 by 0 at two to one becomes 20000 by 10000, and the
        // limit then cuts only the width to 10000, so the picture ends square. 5 by 5 becomes 5 by
        // 2.5, and both sides rise to 10. An extent without height has no usable ratio and gives a
        // square.
        int defaultSize, wantW, wantH;
    } cases[] = {
        {0, 0, wide, 500, 500, 250},     {20000, 0, wide, 500, 10000, 10000}, {5, 5, wide, 500, 10, 10},
        {0, 0, wide, 100, 100, 50},      {0, 0, tall, 500, 125, 500},         {300, 3, wide, 500, 300, 150},
        {4, 40, tall, 500, 10, 40},      {0, 0, Box2{0, 0, 0, 0}, 500, 500, 500},
        {0, 0, Box2{0, 0, 3, 0}, 500, 500, 500},
    };
    for (const Case& c : cases) {
        // FitPictureSize rewrites its first two arguments, so copies go in and the requested size
        // remains for the failure message.
        int w = c.w, h = c.h;
        PartsA_To::FitPictureSize(w, h, c.extent, c.defaultSize);
        EXPECT_EQ(c.wantW, w) << c.w << "x" << c.h;
        EXPECT_EQ(c.wantH, h) << c.w << "x" << c.h;
    }
}

TEST(PartsDrawing, FittedEyeIsParallelAboutTheCentre)
{
    // The box is 2 by 1 by 4, hence the centre (1, 0.5, 2) and the diagonal sqrt(4 + 1 + 16) =
    // sqrt(21), by which the eye's distance is scaled.
    const PartsA_To model = Outline(2, 1, 4);
    for (int kind : {'P', '2', '3'}) {
        EyeM eye = Preset('R');
        eye.SetKind(kind);
        const EyeM fitted = model.FittedEye(eye);
        EXPECT_EQ('P', fitted.m_kind);
        EXPECT_DOUBLE_EQ(1.0, fitted.m_center.x);
        EXPECT_DOUBLE_EQ(0.5, fitted.m_center.y);
        EXPECT_DOUBLE_EQ(2.0, fitted.m_center.z);
        EXPECT_NEAR(eye.m_pos.Length() * std::sqrt(21.0), fitted.m_pos.Length(), 1e-9);
    }
}

TEST(PartsDrawing, TitleAndDefaultPresetsFollowTheFlatAxes)
{
    // A single line is enough: an axis on which both ends agree is flat.
    auto model = [](P3 a, P3 b) {
        PartsA_To m;
        Parts1 p;
        p.AddLine(a, b);
        m.Add(p);
        return m;
    };
    // Flat in x, in y, in z, then in none; the default code below is checked just for the last
    // two.
    EXPECT_EQ('r', model({0, 0, 0}, {0, 2, 3}).TitleEyeCode());
    EXPECT_EQ('f', model({0, 0, 0}, {2, 0, 3}).TitleEyeCode());
    EXPECT_EQ('n', model({0, 0, 0}, {2, 3, 0}).TitleEyeCode());
    EXPECT_EQ('R', model({0, 0, 0}, {2, 3, 4}).TitleEyeCode());
    EXPECT_EQ('n', model({0, 0, 0}, {2, 3, 0}).DefaultEyeCode());
    EXPECT_EQ('R', model({0, 0, 0}, {2, 3, 4}).DefaultEyeCode());
}

// The header of each picture, pinned: the bounds are the drawn outline
// inside the fitted picture (the mapping keeps its margin), the frame the
// same at the 96-DPI reference's size of a pixel.
TEST(PartsDrawing, ExportEmfWritesFittedPictures)
{
    ScratchFolder dir;
    PartsA_To model = Outline(2, 1);
    struct Case {
        const char* name;
        int w, h;
        // Bounds are inclusive pixels, frames hundredths of a millimetre. In b.emf the picture is
        // 10000 square, yet the outline keeps its two to one, 9000 by 4500, centred. In c.emf the
        // pixels 0 to 9 are ten across, and ten at about 26.5 each give the frame's 265.
        RECTL bounds, frame;
    } cases[] = {
        {"/a.emf", 0, 0, {25, 12, 475, 237}, {662, 317, 12597, 6291}},
        {"/b.emf", 20000, 0, {500, 2750, 9500, 7250}, {13232, 72689, 251442, 191661}},
        {"/c.emf", 5, 5, {0, 2, 9, 7}, {0, 53, 265, 211}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(model.ExportEMF(dir.WidePath(c.name).c_str(), Preset('n'), c.w, c.h)) << c.name;
        const ENHMETAHEADER h = HeaderOf(dir.Path() + c.name);
        EXPECT_EQ(c.bounds.left, h.rclBounds.left) << c.name;
        EXPECT_EQ(c.bounds.top, h.rclBounds.top) << c.name;
        EXPECT_EQ(c.bounds.right, h.rclBounds.right) << c.name;
        EXPECT_EQ(c.bounds.bottom, h.rclBounds.bottom) << c.name;
        EXPECT_EQ(c.frame.left, h.rclFrame.left) << c.name;
        EXPECT_EQ(c.frame.top, h.rclFrame.top) << c.name;
        EXPECT_EQ(c.frame.right, h.rclFrame.right) << c.name;
        EXPECT_EQ(c.frame.bottom, h.rclFrame.bottom) << c.name;
    }
}

TEST(PartsDrawing, ExportEmfReportsAFileItCannotWrite)
{
    ScratchFolder dir;
    PartsA_To model = Outline(2, 1);
    // Nothing creates the folder "missing", so the file cannot be opened; the call has to say so
    // and leave nothing behind.
    EXPECT_FALSE(model.ExportEMF(dir.WidePath("/missing/a.emf").c_str(), Preset('n'), 0, 0));
    EXPECT_FALSE(SysFileExists(dir.Path() + "/missing/a.emf"));
}

TEST(PartsDrawing, ExportEmfRestoresReadOnlyBits)
{
    ScratchFolder dir;
    const std::string sys = dir.Path() + "/ro.emf";
    WriteSysFile(sys, "old");
    // The path reaches the shell as $0 and is quoted there, so no character in it is read as part
    // of the command.
    RunSh("chmod a-w \"$0\"", {sys});
    PartsA_To model = Outline(2, 1);
    EXPECT_TRUE(model.ExportEMF(dir.WidePath("/ro.emf").c_str(), Preset('n'), 0, 0));
    // The three old bytes are too short for a header, so a record count above zero shows that the
    // file was replaced.
    EXPECT_LT(0u, HeaderOf(sys).nRecords);
    // The owner's write bit is back off (root may write anyway).
    EXPECT_EQ(0, RunSh("[ \"$(stat -c %A \"$0\" | cut -c3)\" = - ]", {sys}));
}

TEST(PartsDrawing, DrawsIntoDeviceContextsAndOffscreen)
{
    PartsA_To model = Outline(2, 1);
    MemoryDC picture;
    ASSERT_EQ(1, picture.Create(200, 100, 24));
    EXPECT_TRUE(model.DrawDefaultEye(picture.GetCDC(), RECT{0, 0, 200, 100}));
    EXPECT_TRUE(model.DrawWithEye(picture.GetCDC(), RECT{0, 0, 200, 100}, Preset('R')));
    // A null context or window still gives true. Only return values are pinned in this test; no
    // pixel is looked at.
    EXPECT_TRUE(model.DrawFit(nullptr));
    EXPECT_TRUE(model.DrawInWnd(nullptr, Preset('R')));
    EXPECT_TRUE(model.RenderOffscreen(L"unused", Preset('R'), 0, 0));
    EXPECT_FALSE(model.ReturnFalse(1, 2));
}

TEST(PartsDrawing, DumpNamesAndFiles)
{
    // The tag fills five characters, padded with underscores or cut, followed by two digits of the
    // counter.
    EXPECT_EQ(L"ExTVK03.efw", PartsA_To::DumpFileName(L"ExTVK", 3));
    EXPECT_EQ(L"A____01.efw", PartsA_To::DumpFileName(L"A", 1));
    EXPECT_EQ(L"Longe99.efw", PartsA_To::DumpFileName(L"LongerTag", 99));
    // Without a tag the time takes its place. Only lengths are compared, as the minute may turn
    // between the two calls; the 6 is "00.efw".
    EXPECT_EQ(NowToText(L"%H%M_").size() + 6, PartsA_To::DumpFileName(L"", 0).size());

    PartsA_To model = Outline(2, 1, 3);
    ASSERT_TRUE(model.DumpTagged(L"Dump"));
    ASSERT_TRUE(model.DumpEfw(0, L"Dump"));
    // The counter is process-wide: the two dumps are consecutive.
    const std::wstring folder = GetDatedWorkFolder();
    // The counter's value is not known here, so the names are searched for the first neighbouring
    // pair; 0 means none was found, since the search starts at 1.
    int found = 0;
    for (int n = 1; n < 100; ++n)
        if (FileExists((folder + PartsA_To::DumpFileName(L"Dump", n)).c_str())
            && FileExists((folder + PartsA_To::DumpFileName(L"Dump", n + 1)).c_str())) {
            found = n;
            break;
        }
    ASSERT_NE(0, found);
    // The later of the pair must have its title image, and its text must be the model's own.
    const std::wstring second = folder + PartsA_To::DumpFileName(L"Dump", found + 1);
    EXPECT_TRUE(FileExists(TitleMFCacheNameImage(second.c_str(), 0)));
    CString text;
    ASSERT_TRUE(ReadTextFileCS(second.c_str(), text));
    EXPECT_EQ(model.ToText(), text.Std());
}
