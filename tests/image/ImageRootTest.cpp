/*
 * Checks ImageRoot on small images whose results can be worked out by hand: pixel and channel
 * access, changes of size and position, and drawing. Drawn pictures go into a MemoryPicture, and
 * single pixels are read back from its dc. The raster operation and the stretch mode are set
 * through static functions and outlive a test, so a test that changes one puts it back. The last
 * test checks the byte, bit and string readers.
 */
#include <gtest/gtest.h>

#include "image/ImageBytes.h"
#include "image/ImageRoot.h"
#include "platform/Exceptions.h"
#include "tests/common/MemoryPicture.h"

namespace {

// An image of w x h filled with one value.
ImageRoot Filled(int w, int h, uint32_t value)
{
    ImageRoot image;
    image.Create(w, h);
    for (int64_t i = 0; i < image.GetPixelCount(); ++i)
        image.SetPixel(i, value);
    return image;
}

COLORREF PixelAt(MemoryPicture& picture, int x, int y)
{
    return picture.dc.GetPixel(x, y);
}

} // namespace

TEST(ImageRoot, NewImageIsEmptyWithDefaultHeader)
{
    ImageRoot image;
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    EXPECT_EQ(image.GetBitDepth(), 0);
    EXPECT_EQ(image.IsLoaded(), 0);
    EXPECT_EQ(image.ImageHeader().biSize, 40u);
    EXPECT_EQ(image.ImageHeader().biPlanes, 1);
    EXPECT_EQ(image.ImageHeader().biBitCount, 32);
    MemoryPicture picture(4, 4);
    EXPECT_EQ(image.Draw(&picture.dc, 0, 0, 4, 4), 0);
}

TEST(ImageRoot, PixelAccessAtAndPastTheEnd)
{
    ImageRoot image;
    image.Create(3, 2);
    // Create(3, 2) gives indices 0 to 5. At index 6, one past the end, GetPixel answers 0 while
    // GetAlpha throws.
    EXPECT_EQ(image.GetPixel(image.GetDataCount()), 0u);
    EXPECT_THROW(image.GetAlpha(image.GetDataCount()), CInvalidArgException);
    EXPECT_THROW(image.GetPixel(-1), CInvalidArgException);
    EXPECT_THROW(image.SetPixel(-1, 0), CInvalidArgException);
    // A setter past the end grows the array with a pixel of that channel only.
    image.SetRed(10, 0x1FF);
    // Index 10 needs 11 pixels, so the array grows from 6. Only the low byte of 0x1FF is kept, and
    // the new pixel's alpha stays 0.
    EXPECT_EQ(image.GetDataCount(), 11);
    EXPECT_EQ(image.GetPixel(10), 0x00FF0000u);
}

TEST(ImageRoot, ColourValuesAndChannels)
{
    ImageRoot image;
    image.Create(1, 1);
    // Pure blue as a colour value with 128 on top.
    image.SetColor(0, 0x80FF0000u);
    // A colour value is laid out 0xAABBGGRR and a pixel 0xAARRGGBB, so red and blue trade places
    // and the top byte stays.
    EXPECT_EQ(image.GetPixel(0), 0x800000FFu);
    EXPECT_EQ(image.GetColor(0), 0x80FF0000u);
    image.SetPixel(0, 0x80FF1234u);
    // Each getter answers its own byte; green no longer carries red and alpha.
    EXPECT_EQ(image.GetAlpha(0), 0x80);
    EXPECT_EQ(image.GetRed(0), 0xFF);
    EXPECT_EQ(image.GetGreen(0), 0x12);
    EXPECT_EQ(image.GetBlue(0), 0x34);
    image.SetGreen(0, 0xAB);
    EXPECT_EQ(image.GetPixel(0), 0x80FFAB34u);
}

TEST(ImageRoot, FitResizeCrop)
{
    ImageRoot image = Filled(400, 200, 7);
    // The width binds: 100 / 400 is a quarter, so the height becomes 50 and the last index 100 *
    // 50 - 1 = 4999.
    EXPECT_EQ(image.Fit(100, 100), 1);
    EXPECT_EQ(image.GetWidth(), 100);
    EXPECT_EQ(image.GetHeight(), 50);
    EXPECT_EQ(image.GetPixel(4999), 7u);
    image = Filled(400, 200, 7);
    EXPECT_EQ(image.Resize(100, 100), 1);
    EXPECT_EQ(image.GetHeight(), 100);
    EXPECT_EQ(image.Resize(100, 100), 1);
    EXPECT_EQ(ImageRoot().Fit(10, 10), 0);
    EXPECT_EQ(image.Fit(0, 10), 0);

    // Nearest source pixel: a 2 x 2 picture doubled.
    ImageRoot small;
    small.Create(2, 2);
    for (int i = 0; i < 4; ++i)
        small.SetPixel(i, uint32_t(i + 1));
    small.Resize(4, 4);
    EXPECT_EQ(small.GetPixelXY(0, 0), 1u);
    EXPECT_EQ(small.GetPixelXY(3, 0), 2u);
    EXPECT_EQ(small.GetPixelXY(3, 3), 4u);

    // A rectangle of the image's size changes nothing wherever it lies.
    ImageRoot crop = Filled(20, 10, 3);
    crop.SetPixelXY(5, 5, 9);
    EXPECT_EQ(crop.Crop(10, 10, 30, 20), 1);
    EXPECT_EQ(crop.GetWidth(), 20);
    EXPECT_EQ(crop.GetPixelXY(5, 5), 9u);
    // Right and bottom are exclusive: 8 - 4 = 4 columns and 7 - 4 = 3 rows. The marked pixel moves
    // from (5, 5) to (1, 1).
    EXPECT_EQ(crop.Crop(4, 4, 8, 7), 1);
    EXPECT_EQ(crop.GetWidth(), 4);
    EXPECT_EQ(crop.GetHeight(), 3);
    EXPECT_EQ(crop.GetPixelXY(1, 1), 9u);
    // Outside the image: empty.
    EXPECT_EQ(crop.Crop(100, 100, 110, 110), 1);
    EXPECT_EQ(crop.GetPixelCount(), 0);
}

TEST(ImageRoot, AutoCropKeepsMarginsAroundContent)
{
    ImageRoot image = Filled(100, 100, 0xFFFFFFFF);
    for (int y = 40; y <= 49; ++y)
        for (int x = 40; x <= 49; ++x)
            image.SetPixelXY(x, y, 0xFF000000);
    // The content covers 40 to 49. The result runs from 40 - 11 = 29 to 49 + 10 = 59, 31 pixels
    // each way, so the margin is 11 on the low side and 10 on the high side. The first content
    // pixel lands at 40 - 29 = 11.
    EXPECT_EQ(image.AutoCrop(), 1);
    EXPECT_EQ(image.GetWidth(), 31);
    EXPECT_EQ(image.GetHeight(), 31);
    EXPECT_EQ(image.GetPixelXY(11, 11), 0xFF000000u);
    EXPECT_EQ(image.GetPixelXY(10, 10), 0xFFFFFFFFu);

    // Corners that differ: unchanged.
    ImageRoot corners = Filled(30, 30, 1);
    corners.SetPixelXY(29, 29, 2);
    EXPECT_EQ(corners.AutoCrop(), 1);
    EXPECT_EQ(corners.GetWidth(), 30);
    // One colour: the 11 x 11 corner of the highest rows and columns.
    ImageRoot plain = Filled(30, 30, 1);
    plain.AutoCrop();
    EXPECT_EQ(plain.GetWidth(), 11);
    EXPECT_EQ(plain.GetHeight(), 11);
}

TEST(ImageRoot, RollAndFlip)
{
    ImageRoot image;
    image.Create(4, 2);
    for (int i = 0; i < 8; ++i)
        image.SetPixel(i, uint32_t(i));
    // Offsets (0, 0): half the size in both directions.
    EXPECT_EQ(image.Roll(CPoint(0, 0)), 1);
    // Half of 4 x 2 is an offset of (2, 1). Value 0 moves there from (0, 0), which receives index
    // 1 * 4 + 2 = 6, wrapped round.
    EXPECT_EQ(image.GetPixelXY(2, 1), 0u);
    EXPECT_EQ(image.GetPixelXY(0, 0), 6u);
    // One offset of 0 is taken as it is: the rows stay and value 6 moves one column on.
    EXPECT_EQ(image.Roll(CPoint(1, 0)), 1);
    EXPECT_EQ(image.GetPixelXY(1, 0), 6u);
    EXPECT_EQ(image.FlipVertical(), 1);
    EXPECT_EQ(image.GetPixelXY(1, 1), 6u);
    EXPECT_EQ(ImageRoot().FlipVertical(), 0);
    EXPECT_EQ(ImageRoot().Roll(CPoint()), 0);
}

TEST(ImageRoot, DrawFitsAndCentresOnADisplay)
{
    ImageRoot image = Filled(100, 100, 0xFFFF0000);
    MemoryPicture picture(200, 100);
    EXPECT_EQ(image.Draw(&picture.dc, 0, 0, 200, 100), 1);
    // The image keeps its size and starts at (200 - 100) / 2 = 50, so it covers columns 50 to 149.
    EXPECT_EQ(PixelAt(picture, 49, 50), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(picture, 50, 50), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(picture, 149, 50), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(picture, 150, 50), RGB(0, 0, 0));
    EXPECT_EQ(picture.dc.GetStretchBltMode(), COLORONCOLOR);
    // The image header now describes the pixels.
    EXPECT_EQ(image.DrawHeader().bmiHeader.biWidth, 100);
    EXPECT_EQ(image.DrawHeader().bmiHeader.biSizeImage, 10000u);
}

TEST(ImageRoot, DrawFitTestHoldsForLargeSizes)
{
    // 65536 x 65536 passes 32 bits: the wide image fits by its width.
    struct Probe : ImageRoot {
        using ImageRoot::FittedRect;
    };
    Probe image;
    image.SetWidth(65536);
    image.SetHeight(2);
    // Equal widths leave the height at 2, so the top is (65536 - 2) / 2 = 32767. 65536 * 65536 is
    // 2^32, which 32 bits would cut to 0.
    const CRect fit = image.FittedRect(0, 0, 65536, 65536);
    EXPECT_EQ(fit, CRect(0, 32767, 65536, 32769));
    // Left equals right, so there is no width to fit into: the answer is the image's own size at
    // (0, 0).
    const CRect own = image.FittedRect(5, 5, 5, 9);
    EXPECT_EQ(own, CRect(0, 0, 65536, 2));
}

TEST(ImageRoot, PrinterGoesThroughAWhitePictureAndTheRasterOperation)
{
    ImageRoot image = Filled(100, 100, 0xFFFF0000);
    MemoryPicture printer(200, 100);
    DeviceCaps caps = printer.dc.GetDeviceCapsRecord();
    caps.technology = DT_RASPRINTER;
    printer.dc.SetDeviceCaps(caps);
    EXPECT_EQ(image.Draw(&printer.dc, 0, 0, 200, 100), 1);
    // Column 10 lies beside the centred picture, yet it is white: on a printer the whole area is
    // painted, not only the image.
    EXPECT_EQ(PixelAt(printer, 10, 50), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(printer, 100, 50), RGB(255, 0, 0));

    ImageRoot::SetRasterOpSetting(NOTSRCCOPY);
    image.Draw(&printer.dc, 0, 0, 200, 100);
    ImageRoot::SetRasterOpSetting(SRCCOPY);
    // The white surround is inverted along with the image, and red turns into cyan.
    EXPECT_EQ(PixelAt(printer, 10, 50), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(printer, 100, 50), RGB(0, 255, 255));
}

TEST(ImageRoot, StretchModeComesFromTheSetting)
{
    ImageRoot image = Filled(2, 2, 0xFF00FF00);
    MemoryPicture picture(8, 8);
    ImageRoot::SetStretchModeSetting(HALFTONE);
    image.Draw(&picture.dc, 0, 0, 8, 8);
    ImageRoot::SetStretchModeSetting(COLORONCOLOR);
    EXPECT_EQ(picture.dc.GetStretchBltMode(), HALFTONE);
}

TEST(ImageRoot, DrawAlphaBlendsStraightAlpha)
{
    // Grey 64 at half alpha over black gives 32 (the premultiplied colour);
    // opaque pixels cover, transparent ones leave the background.
    ImageRoot image;
    image.Create(3, 1);
    image.SetBitDepth(32);
    image.SetPixel(0, 0x80404040);
    image.SetPixel(1, 0xFF102030);
    image.SetPixel(2, 0x00FFFFFF);
    MemoryPicture picture(3, 1);
    EXPECT_EQ(image.DrawAlpha(&picture.dc, 0, 0, 3, 1), 1);
    const COLORREF half = PixelAt(picture, 0, 0);
    EXPECT_NEAR(GetRValue(half), 32, 1);
    EXPECT_NEAR(GetGValue(half), 32, 1);
    EXPECT_EQ(PixelAt(picture, 1, 0), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(PixelAt(picture, 2, 0), RGB(0, 0, 0));

    // Without 32 bits of depth the pixels are opaque.
    image.SetBitDepth(24);
    // This draws over the first result, so exactly 0x40 comes out only if the alpha byte 0x80 is
    // ignored.
    image.DrawAlpha(&picture.dc, 0, 0, 3, 1);
    EXPECT_EQ(PixelAt(picture, 0, 0), RGB(0x40, 0x40, 0x40));
}

TEST(ImageBytes, ReadersStayInsideTheLimit)
{
    const ImageByteArray b = {0x12, 0x34, 0x56, 0x78, 0x9A};
    // The third argument is the limit, the first position not to be read. A value that crosses it
    // or starts below 0 is answered as 0, not in part.
    EXPECT_EQ(GetUInt16BE(b, 0, 5), 0x1234u);
    EXPECT_EQ(GetUInt16LE(b, 0, 5), 0x3412u);
    EXPECT_EQ(GetUInt32BE(b, 1, 5), 0x3456789Au);
    EXPECT_EQ(GetUInt32LE(b, 0, 5), 0x78563412u);
    EXPECT_EQ(GetUInt16BE(b, 4, 5), 0u);
    EXPECT_EQ(GetUInt32LE(b, 0, 3), 0u);
    EXPECT_EQ(GetUInt16LE(b, -1, 5), 0u);
    // Bits across bytes; absent bytes read as ones.
    EXPECT_EQ(GetBitsMSB(b, 4, 5, 8), 0x23u);
    EXPECT_EQ(GetBitsMSB(b, 36, 5, 8), 0xAFu);
    EXPECT_EQ(GetBitsMSB(b, 0, 5, 17), 0u);
    EXPECT_EQ(GetStringZ({'J', 'F', 'I', 'F', 0, 'x'}, 0, 6, 6), CString(L"JFIF"));
    EXPECT_EQ(GetStringZ({'A'}, 0, 1, 2), CString(L"A\xFF"));
    EXPECT_EQ(GetStringTo({'a', 'b', ';', 'c'}, 0, 4, ';'), CString(L"ab"));

    // Stuffed bytes become 0xFF; the first marker ends the copy.
    ImageByteArray out;
    const ImageByteArray scan = {1, 0xFF, 0x00, 2, 0xFF, 0xD9, 3};
    // The answer is the position of the marker's 0xFF. That byte is still copied, its code 0xD9 is
    // not. Without a marker the answer is 0.
    EXPECT_EQ(CopyUnstuffed(scan, 0, 7, out), 4);
    EXPECT_EQ(out, (ImageByteArray{1, 0xFF, 2, 0xFF}));
    EXPECT_EQ(CopyUnstuffed({1, 2}, 0, 2, out), 0);
}
