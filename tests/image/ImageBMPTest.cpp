/*
 * Loads small bitmaps, from fixture files or from header bytes patched in memory, and compares the
 * pixels, sizes and summary texts with values worked out here. Put32 overwrites header fields and
 * LoadBmpBytes runs the reader on the result. The later tests go the other way: they store an
 * image, check the bytes and read them back. Row 0 of a loaded image is the bottom row of the
 * picture, so expectations built with PicturePixel flip y.
 */
#include <gtest/gtest.h>

#include <random>

#include "image/ImageBMP.h"
#include "platform/GdiObjects.h"
#include "tests/common/MemoryPicture.h"
#include "tests/common/Scratch.h"
#include "tests/image/ImageTestUtil.h"

namespace {

// The fixtures' picture (make_fixtures.py), row y counted from the top.
uint32_t PicturePixel(int x, int y, int w, int h)
{
    // The max keeps a side of one pixel from dividing by zero. For x 3 and y 2 in a 7 x 3 picture,
    // red is 3 * 255 / 6 = 127, green 255 and blue 5 * 37 = 185.
    const uint32_t r = uint32_t(x * 255 / std::max(w - 1, 1)), g = uint32_t(y * 255 / std::max(h - 1, 1)),
                   b = uint32_t((x + y) * 37 % 256);
    return r << 16 | g << 8 | b;
}

ImageBMP LoadBmpBytes(const ImageByteArray& bytes)
{
    return LoadWith<ImageBMP>(bytes, L"x.bmp");
}

ImageBMP LoadBmp(const std::string& name)
{
    return LoadBmpBytes(FixtureBytes(name));
}

void Put32(ImageByteArray& b, size_t at, uint32_t v)
{
    // Low byte first, as bitmap headers store numbers: -3 becomes FD FF FF FF. Nothing checks the
    // range, so at + 3 must lie inside b.
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

} // namespace

TEST(ImageBMP, IndexedDepthsThroughTheColourTable)
{
    // Index (x + row) mod colours of a grey ramp; rows padded to 4 bytes.
    struct Case {
        const char* file;
        int colours;
    };
    for (const Case& c : {Case{"bmp1_7x3.bmp", 2}, Case{"bmp4_7x3.bmp", 16}, Case{"bmp8_7x3.bmp", 256}}) {
        SCOPED_TRACE(c.file);
        const ImageBMP image = LoadBmp(c.file);
        // The size is asserted, not just expected, because the pixel reads below rely on it.
        ASSERT_EQ(image.GetWidth(), 7);
        ASSERT_EQ(image.GetHeight(), 3);
        EXPECT_EQ(image.IsLoaded(), 1);
        EXPECT_EQ(image.ImageHeader().biBitCount, 32);
        for (int row = 0; row < 3; ++row)
            for (int x = 0; x < 7; ++x) {
                // Spreads the index over 0 to 255: index 1 gives 255 with 2 colours, 17 with 16
                // and 1 with 256. Multiplying by 0x010101 then copies the grey into all three
                // channels.
                const uint32_t k = uint32_t((x + row) % c.colours), grey = k * 255 / uint32_t(c.colours - 1);
                EXPECT_EQ(image.GetPixelXY(x, row), 0xFF000000u | grey * 0x010101u) << x << "," << row;
            }
    }
}

TEST(ImageBMP, IndexBeyondAShortTableLeavesThePixelZero)
{
    const ImageBMP image = LoadBmp("bmp8_short_table.bmp");
    EXPECT_EQ(image.ColorTable().size(), 16u);
    // The whole word is 0, alpha included, which tells a missing entry from opaque black. The
    // neighbour still gets its colour, so one bad index does not end the decoding.
    EXPECT_EQ(image.GetPixelXY(0, 0), 0u);
    EXPECT_EQ(image.GetPixelXY(1, 0), 0xFF333333u);
}

TEST(ImageBMP, DirectDepths)
{
    const ImageBMP b24 = LoadBmp("bmp24_7x3.bmp");
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(b24.GetPixelXY(x, row), 0xFF000000u | PicturePixel(x, 2 - row, 7, 3));

    // 16 bits are opaque 1-5-5-5 words whatever bit 15 says.
    const ImageBMP b16 = LoadBmp("bmp16_7x3.bmp");
    // Five-bit channels are shifted up by three without filling the low bits, so full intensity is
    // 31 * 8 = 0xF8 and not 0xFF.
    const uint32_t words[] = {0xFFF8F8F8, 0xFFF80000, 0xFF00F800, 0xFF0000F8, 0xFFF8F8F8, 0xFF000000, 0xFF000000};
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(b16.GetPixelXY(x, 1), words[x]) << x;

    // 32 bits keep a fourth byte that carries alpha...
    const ImageBMP alpha = LoadBmp("bmp32_alpha_7x3.bmp");
    EXPECT_EQ(alpha.GetBitDepth(), 32);
    // Alpha runs from 0 to 240 across the row. Pixel 0 has alpha 0 and must keep it, because other
    // pixels in the file have a fourth byte that is not 0.
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(alpha.GetPixelXY(x, 0), uint32_t(x * 40 % 256) << 24 | PicturePixel(x, 2, 7, 3));
    // ...and a file whose fourth bytes are all 0 is opaque.
    const ImageBMP opaque = LoadBmp("bmp32_noalpha_7x3.bmp");
    EXPECT_EQ(opaque.GetPixelXY(3, 2), 0xFF000000u | PicturePixel(3, 0, 7, 3));
}

TEST(ImageBMP, HeaderRefusalsAndTexts)
{
    ImageByteArray bytes = FixtureBytes("bmp24_7x3.bmp");
    ImageByteArray notBmp = bytes;
    // Breaks the first byte of the BM signature; the reason for the refusal is then found in the
    // summary text.
    notBmp[0] = 'X';
    const ImageBMP other = LoadBmpBytes(notBmp);
    EXPECT_EQ(other.GetSummaryText(), CString(L"ビットマップファイルではありません"));
    EXPECT_EQ(other.IsLoaded(), 0);

    ImageByteArray packed = bytes;
    // Offset 30 is the compression field, and any pixel layout other than plain rows is announced
    // there.
    Put32(packed, 30, 1);
    EXPECT_EQ(LoadBmpBytes(packed).GetSummaryText(), CString(L"未サポート"));

    const ImageBMP good = LoadBmpBytes(bytes);
    // The 126 bytes are 54 of headers plus three rows of 21 bytes, each padded to 24.
    EXPECT_EQ(good.GetSummaryText(), CString(L"　　7 Ｘ 3 　 126 Byte　　24　　0"));

    // bfSize 0 reads no pixel bytes: the size, all pixels 0.
    const ImageBMP empty = LoadBmp("bmp24_bfsize0.bmp");
    EXPECT_EQ(empty.GetPixelCount(), 21);
    EXPECT_EQ(empty.GetPixelXY(3, 1), 0u);
}

TEST(ImageBMP, SizesAreCheckedBeforeAnythingIsMade)
{
    const ImageByteArray bytes = FixtureBytes("bmp24_7x3.bmp");
    struct Case {
        const char* what;
        int32_t width, height;
        // Number of leading file bytes that are kept, so a case can shorten the file as well as
        // change its size fields.
        size_t keep;
    };
    const Case cases[] = {
        {"cut inside the pixels", 7, 3, bytes.size() - 10},
        {"huge", 100000, 100000, bytes.size()},
        {"past 32 bits", 0x7FFFFFFF, 0x7FFFFFFF, bytes.size()},
        {"zero width", 0, 3, bytes.size()},
        {"top-down", 7, -3, bytes.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageByteArray b(bytes.begin(), bytes.begin() + ptrdiff_t(c.keep));
        // Offsets 18 and 22 hold width and height. The cast to unsigned keeps the bit pattern of
        // the negative height.
        Put32(b, 18, uint32_t(c.width));
        Put32(b, 22, uint32_t(c.height));
        const ImageBMP image = LoadBmpBytes(b);
        EXPECT_EQ(image.IsLoaded(), 0);
        EXPECT_EQ(image.GetDataCount(), 0);
        EXPECT_FALSE(image.GetSummaryText().IsEmpty());
    }
    // A colour count far beyond 2^bits is held to the table the depth has.
    ImageByteArray colours = FixtureBytes("bmp8_7x3.bmp");
    // Offset 46 is the count of colours used. With 8 bits the table stops at 256 entries, and the
    // pixel must match the unpatched file.
    Put32(colours, 46, 0xFFFFFFFF);
    const ImageBMP many = LoadBmpBytes(colours);
    EXPECT_EQ(many.IsLoaded(), 1);
    EXPECT_EQ(many.ColorTable().size(), 256u);
    EXPECT_EQ(many.GetPixelXY(6, 2), LoadBmp("bmp8_7x3.bmp").GetPixelXY(6, 2));
    // The header read of a top-down bitmap keeps its height.
    ImageByteArray topDown = bytes;
    Put32(topDown, 22, uint32_t(-3));
    ImageBMP header;
    // Only the header is read here; the same height of -3 is refused above when the whole image is
    // loaded.
    EXPECT_TRUE(WithLoadingArchive(topDown, L"x.bmp", [&](CArchive& ar) { return header.ReadHeader(ar); }));
    EXPECT_EQ(header.GetHeight(), -3);
}

TEST(ImageBMP, WriterLayoutAndNotice)
{
    for (int w : {5, 4}) {
        SCOPED_TRACE(w);
        // Made anew for each width, so the count below belongs to one save.
        NoticeCapture notices;
        ImageBMP image;
        image.Create(w, w);
        const ImageByteArray file = StoredBytes(L"x.bmp", [&](CArchive& ar) { image.Serialize(ar); });
        // 14 bytes of file header, 40 of info header and 4 per pixel: 154 bytes for side 5 and 118
        // for side 4.
        const size_t expected = 54 + 4 * size_t(w * w);
        EXPECT_EQ(file.size(), expected);
        EXPECT_EQ(GetUInt32LE(file, 2, 54), expected);
        EXPECT_EQ(GetUInt32LE(file, 10, 54), 54u);
        EXPECT_EQ(GetUInt32LE(file, 34, 54), 4u * uint32_t(w * w));
        EXPECT_EQ(GetUInt16LE(file, 28, 54), 32u);
        // The notice is tied to the width: 5 is not a multiple of 4 and shows it once, 4 shows
        // nothing.
        EXPECT_EQ(notices.Shown().size(), w % 4 ? 1u : 0u);
        if (w % 4) {
            EXPECT_EQ(notices.Shown()[0], L"ＢＭＰ形式の出力はサポートしていません　デバッグ用に保存しています");
        }
    }
    // After a paletted read no colour table goes ahead of 32-bit pixels.
    NoticeCapture quiet;
    ImageBMP paletted = LoadBmp("bmp8_7x3.bmp");
    const ImageByteArray file = StoredBytes(L"x.bmp", [&](CArchive& ar) { paletted.Serialize(ar); });
    EXPECT_EQ(file.size(), 54u + 4 * 21);
    EXPECT_EQ(GetUInt32LE(file, 46, 54), 0u);
    EXPECT_EQ(LoadBmpBytes(file).GetPixelXY(3, 1), paletted.GetPixelXY(3, 1));
}

TEST(ImageBMP, AlphaImageRoundTripsThroughAFile)
{
    ScratchFolder folder;
    const std::wstring path = folder.WidePath("/round.bmp");
    NoticeCapture quiet;
    ImageBMP image;
    image.Create(6, 3);
    image.SetBitDepth(32);
    // The fixed seed gives the same pixels on each run. Whole 32-bit words are stored, so alpha
    // varies too and must survive the file.
    std::mt19937 random(5);
    for (int64_t i = 0; i < image.GetPixelCount(); ++i)
        image.SetPixel(i, uint32_t(random()));
    ASSERT_TRUE(image.FileIO(TRUE, path.c_str()));
    ImageBMP back;
    ASSERT_TRUE(back.FileIO(FALSE, path.c_str()));
    EXPECT_EQ(back.IsLoaded(), 1);
    EXPECT_EQ(back.Pixels(), image.Pixels());
    EXPECT_EQ(back.GetPath(), CString(path));

    // A read-only target is refused and left as it was.
    RunSh("chmod 444 \"$0\"", {folder.Path() + "/round.bmp"});
    // A different size makes an unwanted write visible: 2 x 2 would leave 70 bytes, while the 6 x
    // 3 file has 126.
    image.Create(2, 2);
    EXPECT_FALSE(image.FileIO(TRUE, path.c_str()));
    EXPECT_EQ(ReadSysFile(folder.Path() + "/round.bmp").size(), 54u + 4 * 18);
}

TEST(ImageBMP, SetFromDIB)
{
    BITMAPINFOHEADER h;
    h.biSize = 40;
    h.biWidth = 2;
    h.biHeight = 2;
    h.biPlanes = 1;
    h.biBitCount = 24;
    // Two rows of two BGR pixels, 6 bytes each padded to 8. The last pixel, 10, 11, 12, therefore
    // reads as 0xFF0C0B0A.
    const BYTE rows[] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    ImageBMP image;
    EXPECT_EQ(image.SetFromDIB(&h, rows, sizeof rows), 1);
    EXPECT_EQ(image.GetPixelXY(1, 1), 0xFF0C0B0Au);
    EXPECT_EQ(image.ImageHeader().biBitCount, 32);
    // Rows the bytes do not hold, and 8 bits or fewer, are refused.
    EXPECT_EQ(image.SetFromDIB(&h, rows, 10), 0);
    // The refusal also drops the picture set by the successful call before it.
    EXPECT_EQ(image.GetDataCount(), 0);
    h.biBitCount = 8;
    EXPECT_EQ(image.SetFromDIB(&h, rows, sizeof rows), 0);
}

TEST(ImageBMP, SaveBitmapFileWritesTheBitmap)
{
    TempFolder folder;
    MemoryPicture picture(3, 2);
    const RECT all{0, 0, 3, 2};
    picture.dc.FillSolidRect(&all, RGB(10, 20, 30));
    const std::wstring path = folder / L"bitmap.bmp";
    ASSERT_TRUE(SaveBitmapFile(&picture.bitmap, path.c_str()));
    ImageBMP back;
    ASSERT_TRUE(back.FileIO(FALSE, path.c_str()));
    EXPECT_EQ(back.GetWidth(), 3);
    // RGB(10, 20, 30) is 0A 14 1E with red in the high byte. The mask leaves alpha out of the
    // comparison.
    EXPECT_EQ(back.GetPixelXY(2, 1) & 0xFFFFFF, 0x0A141Eu);
    EXPECT_FALSE(SaveBitmapFile(nullptr, path.c_str()));
}
