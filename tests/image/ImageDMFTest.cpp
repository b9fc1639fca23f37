// Metafile images and file previews against hand-written EMF and WMF files
// (a header and a red box): played pixels, the alpha of a raster save,
// metafiles that cannot be read, the fitting rules and the thumbnails.
#include <gtest/gtest.h>

#include <QImage>

#include "draw2d/MemoryDC.h"
#include "draw2d/PreviewCache.h"
#include "image/FilePreview.h"
#include "image/ImageDMF.h"
#include "image/ImageLimits.h"
#include "image/i_DIB.h"
#include "platform/ShellIcons.h"
#include "system/Files.h"
#include "tests/common/Scratch.h"

namespace {

std::wstring Fixture(const char* name)
{
    return FromSysPath(std::string(QUELT_TEST_DATA) + "/metafile/" + name);
}

uint32_t Rgb(uint32_t pixel)
{
    // Drops the alpha byte, so the checks hold whatever the drawing left there.
    return pixel & 0xFFFFFF;
}

// The pixel (x, y from the top) of a 32-bit memory picture.
uint32_t At(const MemoryDC& memory, int x, int y)
{
    // Reads four bytes per pixel, so the memory picture must have been created with 32 bits.
    return Rgb(reinterpret_cast<const uint32_t*>(memory.GetRow(y))[x]);
}

// An icon source that answers each path with the same opaque green 48 x 48 icon, so tests know the
// colour and size to look for. It is installed by address and has to be replaced with nullptr
// before the object goes out of scope.
class GreenIcons : public ShellIconSource {
public:
    HICON IconOf(const std::wstring&, bool) override
    {
        const std::vector<DWORD> pixels(48 * 48, 0xFF00FF00);
        return CreateIconFromPixels(48, 48, pixels.data());
    }
};

} // namespace

TEST(ImageDMF, MetafilesPlayCentredOnWhite)
{
    // A placeable WMF's box is its size at 96 dots per inch.
    const struct {
        const char* name;
        int width, height;
    } cases[] = {{"red_box.emf", 200, 100}, {"red_square.wmf", 100, 100}};
    for (const auto& c : cases) {
        const char* name = c.name;
        ImageDMF image;
        ASSERT_TRUE(image.Load(Fixture(name).c_str())) << name;
        EXPECT_EQ(c.width, image.GetWidth()) << name;
        EXPECT_EQ(c.height, image.GetHeight()) << name;
        EXPECT_EQ(CString(Fixture(name)), image.GetMetaFilePath());
        // A corner lies outside the box and shows the white ground, while the centre is red;
        // together they show that the drawing is placed and not just present.
        EXPECT_EQ(0xFFFFFFu, Rgb(image.GetPixelXY(1, 1))) << name;
        EXPECT_EQ(0xFF0000u, Rgb(image.GetPixelXY(c.width / 2, c.height / 2))) << name;
        EXPECT_TRUE(image.IsMetaFile(nullptr));
        // With nullptr the question is about the loaded file, so the answer must follow the
        // fixture's own extension.
        EXPECT_EQ(std::string(name).find("emf") != std::string::npos, image.IsEMF(nullptr));
    }
}

// A metafile the player cannot read fails the load (no image without
// pixels that claims to be loaded).
TEST(ImageDMF, UnreadableMetafileFails)
{
    TempFolder dir;
    const std::string bytes = ReadSysFile(ToSysPath(Fixture("red_box.emf")));
    // Each entry is written to a file under its name and then loaded. The 60 bytes of the first
    // are less than an EMF header, which takes at least 88.
    const struct {
        const wchar_t* name;
        std::string bytes;
    } cases[] = {
        {L"cut.emf", bytes.substr(0, 60)},
        {L"text.emf", "not a metafile at all"},
        {L"plain.wmf", "\x01\x00\x09\x00"},
        {L"empty.emf", ""},
    };
    for (const auto& c : cases) {
        const std::wstring path = dir / c.name;
        WriteSysFile(ToSysPath(path), c.bytes);
        ImageDMF image;
        EXPECT_FALSE(image.Load(path.c_str())) << c.name;
        // A failed load must leave no path behind, since a path is what marks the image as coming
        // from a metafile here.
        EXPECT_EQ(CString(), image.GetMetaFilePath()) << c.name;
        EXPECT_EQ(0, image.GetPixelCount()) << c.name;
    }
}

TEST(ImageDMF, PngFromAMetafileIsTransparentWhereNothingWasDrawn)
{
    TempFolder dir;
    ImageDMF image;
    ASSERT_TRUE(image.Load(Fixture("red_box.emf").c_str()));
    const std::wstring png = dir / L"out.png";
    ASSERT_TRUE(image.Save(png.c_str()));
    const QImage saved(QString::fromStdString(ToSysPath(png)));
    ASSERT_EQ(QSize(200, 100), saved.size());
    // The same corner reads as white in the loaded image, so the save has to tell painted pixels
    // from the ground.
    EXPECT_EQ(0, qAlpha(saved.pixel(1, 1)));
    EXPECT_EQ(qRgba(255, 0, 0, 255), saved.pixel(100, 50));

    // Saved as EMF again, the pixels are recorded: it loads as the same picture.
    const std::wstring emf = dir / L"again.emf";
    ASSERT_TRUE(image.Save(emf.c_str()));
    ImageDMF again;
    ASSERT_TRUE(again.Load(emf.c_str()));
    // The centre is taken from the reloaded image's own size, so the check does not demand exactly
    // 200 x 100.
    EXPECT_EQ(0xFF0000u, Rgb(again.GetPixelXY(again.GetWidth() / 2, again.GetHeight() / 2)));
}

TEST(ImageDMF, CopiesKeepTheMetafilePath)
{
    ImageDMF image;
    ASSERT_TRUE(image.Load(Fixture("red_square.wmf").c_str()));
    ImageDMF copy(image);
    EXPECT_EQ(image.GetMetaFilePath(), copy.GetMetaFilePath());
    ImageDMF other;
    other.CopyFrom(image);
    EXPECT_EQ(image.GetMetaFilePath(), other.GetMetaFilePath());
    EXPECT_EQ(image.GetPixelCount(), other.GetPixelCount());
    // Freeing the pixels must also forget the path, or an empty image would still name a metafile.
    other.FreeData();
    EXPECT_EQ(CString(), other.GetMetaFilePath());
}

TEST(FilePreview, EmfFitsItsBoundsIntoTheRectangle)
{
    // The 200 x 100 drawing is scaled by 2 to 400 x 200, which leaves 100 above and below. In the
    // next case the height limits the scale to 1, leaving 50 on each side.
    EXPECT_EQ(CRect(0, 100, 400, 300), FitEMFRect(Fixture("red_box.emf").c_str(), RECT{0, 0, 400, 400}));
    EXPECT_EQ(CRect(50, 0, 250, 100), FitEMFRect(Fixture("red_box.emf").c_str(), RECT{0, 0, 300, 100}));
    // No header: the rectangle itself.
    EXPECT_EQ(CRect(10, 20, 110, 70), FitEMFRect(L"\\no\\such.emf", RECT{10, 20, 110, 70}));

    // A dropped EMF is previewed by playing it fitted.
    MemoryDC memory;
    ASSERT_TRUE(memory.Create(400, 400, 32));
    const RECT all{0, 0, 400, 400};
    // A blue ground makes the part the drawing does not cover recognisable.
    memory.GetCDC()->FillSolidRect(&all, RGB(0, 0, 255));
    D_I_E drawer;
    drawer.SetPath(Fixture("red_box.emf"));
    EXPECT_TRUE(drawer.Draw(memory.GetCDC(), 0, 0, 400, 400));
    EXPECT_EQ(0xFF0000u, At(memory, 200, 200));
    // Row 50 lies above the fitted area, which starts at 100, so the ground must show through.
    EXPECT_EQ(0x0000FFu, At(memory, 200, 50));
}

TEST(FilePreview, IconsFitOrKeepTheirSize)
{
    GreenIcons icons;
    SetShellIconSource(&icons);
    HICON icon = ShellIcon(Fixture("red_box.emf").c_str());
    ASSERT_NE(nullptr, icon);
    // With fit 1 the icon fills the square, so a point near the corner is green and -1 skips the
    // outside check. With fit 0 it keeps 48 pixels, centred from 232 to 279, so 226 is still
    // background.
    const struct {
        int fit;
        int inside, outside;
    } cases[] = {{1, 5, -1}, {0, 256, 256 - 30}};
    for (const auto& c : cases) {
        MemoryDC memory;
        ASSERT_TRUE(memory.Create(512, 512, 32));
        EXPECT_TRUE(DrawIconFit(memory.GetCDC(), 0, 0, 512, 512, icon, c.fit, 0));
        EXPECT_EQ(0x00FF00u, At(memory, c.inside, c.inside)) << c.fit;
        if (c.outside >= 0) {
            EXPECT_EQ(0u, At(memory, c.outside, c.outside)) << c.fit;
        }
    }
    EXPECT_FALSE(DrawIconFit(nullptr, 0, 0, 1, 1, nullptr, 1, 0));
    // The icon belongs to the test, which has to destroy it after the last drawing.
    DestroyIcon(icon);
    SetShellIconSource(nullptr);
}

TEST(FilePreview, ThumbnailsOfPicturesMetafilesAndNothingElse)
{
    TempFolder dir;
    const std::wstring png = dir / L"wide.png";
    QImage wide(400, 200, QImage::Format_RGB32);
    wide.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(wide.save(QString::fromStdString(ToSysPath(png))));
    // 400 x 200 fitted into 100 x 100 is scaled by a quarter, giving 100 x 50.
    HBITMAP thumb = ShellThumbnailBitmap(png.c_str(), 100, 100);
    ASSERT_NE(nullptr, thumb);
    BITMAP info{};
    thumb->GetBitmap(&info);
    EXPECT_EQ(100, info.bmWidth);
    // The height of a bitmap may be negative, depending on its row order, so the size alone is
    // compared.
    EXPECT_EQ(50, std::abs(info.bmHeight));
    DeleteObject(thumb);

    thumb = ShellThumbnailBitmap(Fixture("red_square.wmf").c_str(), 64, 64);
    EXPECT_NE(nullptr, thumb);
    DeleteObject(thumb);

    const std::wstring text = dir / L"notes.txt";
    WriteSysFile(ToSysPath(text), "hello");
    EXPECT_EQ(nullptr, ShellThumbnailBitmap(text.c_str(), 64, 64));

    // A picture above the pixel bound is refused before it is decoded.
    SetImagePixelLimit(1000);
    // The picture has 80000 pixels against a limit of 1000. The limit stays in force until it is
    // set again, hence the reset that follows.
    EXPECT_EQ(nullptr, ShellThumbnailBitmap(png.c_str(), 64, 64));
    SetImagePixelLimit(0);

    // Without a thumbnail the drawer shows the shell's icon.
    GreenIcons icons;
    SetShellIconSource(&icons);
    D_Image drawer;
    drawer.SetPath(text);
    MemoryDC memory;
    ASSERT_TRUE(memory.Create(96, 96, 32));
    EXPECT_TRUE(drawer.Draw(memory.GetCDC(), 0, 0, 96, 96));
    // The order of fallbacks is checked here: no thumbnail for a text file, then an icon, drawn
    // over the full 96 pixels.
    EXPECT_EQ(nullptr, drawer.GetThumbnail());
    EXPECT_NE(nullptr, drawer.GetIcon());
    EXPECT_EQ(96, drawer.GetWidth());
    SetShellIconSource(nullptr);
    drawer.SetPath(dir / L"missing.txt");
    // A path without a file draws nothing and says so, instead of showing an icon.
    EXPECT_FALSE(drawer.Draw(memory.GetCDC(), 0, 0, 96, 96));
}

TEST(FilePreview, ShellIconPictureHasATenPixelBorder)
{
    GreenIcons icons;
    SetShellIconSource(&icons);
    const i_DIB picture = i_DIB::FromShellIcon(Fixture("red_box.emf").c_str(), 64);
    // The picture has already been made, so the source can be taken away before the checks.
    SetShellIconSource(nullptr);
    ASSERT_EQ(64, picture.Width());
    ASSERT_EQ(64, picture.Height());
    // Indexes the pixel array directly with a row length of 64.
    const auto at = [&](int x, int y) { return Rgb(picture.Pixels()[size_t(y) * 64 + x]); };
    // 9 and 54 are the innermost border pixels. The icon covers 10 to 53, so the two checks after
    // the loop touch its first and last pixel and catch a border that is off by one.
    for (int edge : {0, 9, 54, 63}) {
        EXPECT_EQ(0xF0F0FFu, at(edge, 32)) << edge;
        EXPECT_EQ(0xF0F0FFu, at(32, edge)) << edge;
    }
    EXPECT_EQ(0x00FF00u, at(10, 10));
    EXPECT_EQ(0x00FF00u, at(53, 53));
}

TEST(FilePreview, ThumbnailFilesFromTheShellKeepTheSourcesTime)
{
    TempFolder dir;
    const std::wstring png = dir / L"photo.png";
    QImage photo(300, 150, QImage::Format_RGB32);
    photo.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(photo.save(QString::fromStdString(ToSysPath(png))));
    // Gives the source a fixed old time, so that a copied time can be told from the time of
    // writing.
    RunSh("touch -d @1600000000 \"$0\"", {ToSysPath(png)});
    const std::wstring thumb = dir / L"photo_t.png";
    ASSERT_TRUE(MakeThumbImage(png.c_str(), thumb.c_str(), 64));
    // The longer side becomes 64 and the other follows: 150 * 64 / 300 = 32.
    EXPECT_EQ(QSize(64, 32), QImage(QString::fromStdString(ToSysPath(thumb))).size());
    EXPECT_EQ(int64_t(1600000000), F_Stat(thumb).GetMTime());

    // No thumbnail: the icon picture, with its own time.
    GreenIcons icons;
    SetShellIconSource(&icons);
    const std::wstring text = dir / L"notes.txt";
    WriteSysFile(ToSysPath(text), "hello");
    RunSh("touch -d @1600000000 \"$0\"", {ToSysPath(text)});
    const std::wstring iconThumb = dir / L"notes_t.png";
    // A side of 4 is asked for, but the icon picture comes out as 10 x 10, so small requests are
    // raised to that size.
    ASSERT_TRUE(MakeThumbImage(text.c_str(), iconThumb.c_str(), 4));
    SetShellIconSource(nullptr);
    EXPECT_EQ(QSize(10, 10), QImage(QString::fromStdString(ToSysPath(iconThumb))).size());
    EXPECT_NE(int64_t(1600000000), F_Stat(iconThumb).GetMTime());
}

TEST(PreviewCache, ImageCacheEmfCountsAsValid)
{
    TempFolder dir;
    ImageDMF image;
    ASSERT_TRUE(image.Load(Fixture("red_box.emf").c_str()));
    const std::wstring source = dir / L"photo.tga";
    // One letter is no picture, so the cached EMF can only come from the image passed in.
    WriteSysFile(ToSysPath(source), "x");
    RunSh("touch -d @1600000000 \"$0\"", {ToSysPath(source)});
    const CString cache = MakeImageCacheEMF(source.c_str(), image);
    EXPECT_EQ(CString(L".emf"), cache.Right(4));
    // The cache file carries the source's time, and the check after this accepts it for that
    // source.
    EXPECT_EQ(int64_t(1600000000), F_Stat(cache.GetString()).GetMTime());
    EXPECT_EQ(1, CheckCachedEMF(cache, source.c_str()));
    ASSERT_TRUE(FileExistsW(cache.Std()));
    // The EMF has the image's aspect.
    const CRect fitted = FitEMFRect(cache, RECT{0, 0, 400, 400});
    EXPECT_EQ(400, fitted.Width());
    // 200 x 100 fitted into the square should give a height of 200; the tolerance allows recorded
    // bounds that are a little off.
    EXPECT_NEAR(200, fitted.Height(), 4);
}
