// The light 32-bit image: its sizes and pixel access, BMP files read and
// written against hand-laid fixtures, flips, crops, trims and the
// conversions from codec images, raw rows, memory DCs and bitmaps.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>

#include "draw2d/MemoryDC.h"
#include "image/Image.h"
#include "image/i_DIB.h"
#include "platform/FileApi.h"
#include "platform/GdiObjects.h"
#include "platform/SysPath.h"
#include "tests/common/Scratch.h"
#include "tests/image/ImageTestUtil.h"

namespace {

// Joins the name to the dib fixture folder and widens the result, because the BMP reader takes
// wide paths while FixtureSysPath gives a system path.
std::wstring DibFixture(const std::string& name)
{
    return FromSysPath(FixtureSysPath("dib/" + name));
}

// Lays the values down in storage order, so the first w of them form row 0, which is the bottom
// row of the picture. std::copy checks no bounds: a list longer than w x h would write past the
// pixels.
i_DIB Filled(int w, int h, std::initializer_list<uint32_t> values)
{
    i_DIB dib;
    dib.Create(w, h);
    std::copy(values.begin(), values.end(), dib.Pixels().begin());
    return dib;
}

// The seed alone decides the pixels, since mt19937 yields a fixed sequence. Two calls with equal
// arguments give equal images, which the flip test relies on when it builds its expected value
// anew.
i_DIB Random(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    i_DIB dib;
    dib.Create(w, h);
    for (uint32_t& p : dib.Pixels())
        p = rng();
    return dib;
}

// A w x h image of `background` with the block (x0..x1, y0..y1 inclusive)
// of another colour.
i_DIB WithBlock(int w, int h, int x0, int y0, int x1, int y1)
{
    i_DIB dib;
    dib.Create(w, h);
    std::fill(dib.Pixels().begin(), dib.Pixels().end(), 0xFFFFFFFFu);
    // Both ends are inclusive, so a block whose end lies before its start paints nothing. The trim
    // cases use 1, 1, 0, 0 in this way to get an image of one colour.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            dib.SetPixel(x, y, 0xFF0000FFu);
    return dib;
}

// Copies storage row y, counted from the bottom of the picture. The offset is widened before
// multiplying, and y must be a row of the image because nothing here checks it.
std::vector<uint32_t> Row(const i_DIB& dib, int y)
{
    auto begin = dib.Pixels().begin() + ptrdiff_t(y) * dib.Width();
    return std::vector<uint32_t>(begin, begin + dib.Width());
}

} // namespace

TEST(i_DIB, CreateClampsTheSidesAndKeepsOneZeroPixelForAnEmptySize)
{
    // The result tells whether both clamped sides are above zero, not whether the requested size
    // was granted: 20001 x 1 returns true with a width of 20000. Each side is clamped alone, so
    // 30000 x -4 becomes 20000 x 0 and fails, yet still stores one pixel.
    struct Case {
        int w, h;
        bool result;
        int width, height;
        size_t pixels;
    } cases[] = {
        {0, 5, false, 0, 5, 1},
        {30000, -4, false, 20000, 0, 1},
        {3, 2, true, 3, 2, 6},
        {20001, 1, true, 20000, 1, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        i_DIB dib;
        EXPECT_EQ(dib.Create(c.w, c.h), c.result);
        EXPECT_EQ(dib.Width(), c.width);
        EXPECT_EQ(dib.Height(), c.height);
        EXPECT_EQ(dib.IsEmpty(), !c.result);
        ASSERT_EQ(dib.Pixels().size(), c.pixels);
        EXPECT_EQ(dib.Pixels()[0], 0u);
        // Asserted before Info() is dereferenced, since an image without a header gives a null
        // pointer there.
        ASSERT_EQ(dib.Header().size(), i_DIB::kHeaderBytes);
        const BITMAPINFOHEADER& h = dib.Info()->bmiHeader;
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, 32);
        // The byte count follows the clamped sides, not the stored pixels: 20000 x 1 gives 80000,
        // while an empty size gives 0 although one pixel is held.
        EXPECT_EQ(h.biSizeImage, DWORD(c.width) * DWORD(c.height) * 4);
    }
}

TEST(i_DIB, DefaultClearedAndMovedFromImagesAreEmpty)
{
    i_DIB fresh;
    EXPECT_EQ(fresh.Width(), 0);
    EXPECT_TRUE(fresh.IsEmpty());
    EXPECT_EQ(fresh.GetPixel(0, 0), 0u);
    EXPECT_EQ(fresh.Info(), nullptr);

    i_DIB source = Filled(2, 1, {1, 2});
    i_DIB moved(std::move(source));
    // A moved-from image loses its header and its pixels. That differs from an empty size set by
    // Create, which keeps a header and one zero pixel.
    EXPECT_TRUE(source.Header().empty());
    EXPECT_TRUE(source.Pixels().empty());
    EXPECT_EQ(moved.GetPixel(1, 0), 2u);
    EXPECT_TRUE(moved.Clear());
    EXPECT_EQ(moved.Width(), 0);
    EXPECT_TRUE(moved.Pixels().empty());
}

TEST(i_DIB, PixelAccessTestsOnlyTheLinearIndex)
{
    // The index is y * width + x, so here the valid ones are 0 to 3. Reading (0, 2) gives index 4,
    // one past the end, and the answer is 0.
    i_DIB dib = Filled(2, 2, {10, 11, 20, 21});
    EXPECT_EQ(dib.GetPixel(2, 0), 20u); // past the width: row 1
    EXPECT_EQ(dib.GetPixel(0, 2), 0u);
    // The index would be 1 * 2 - 1 = 1, which holds 11. The expected 0 shows that a negative
    // coordinate is refused by itself, even where the index would be in range.
    EXPECT_EQ(dib.GetPixel(-1, 1), 0u);
    // 2 * INT_MAX does not fit a 32-bit int, so a product wrapped at that width must not slip
    // through the range test.
    EXPECT_EQ(dib.GetPixel(0, INT_MAX), 0u);
    EXPECT_EQ(dib.GetPixel(INT_MAX, INT_MAX), 0u);
    // Index 3 is also pixel (1, 1), so the write past the width lands there. Index 4 below is the
    // first one refused.
    EXPECT_TRUE(dib.SetPixel(3, 0, 99));
    EXPECT_EQ(dib.GetPixel(1, 1), 99u);
    EXPECT_FALSE(dib.SetPixel(4, 0, 1));
    EXPECT_FALSE(dib.SetPixel(0, -1, 1));
}

TEST(i_DIB, HasAlphaNeedsAValueAboveColourAndAnAlphaBelowOpaque)
{
    // Two things must be found, though not in the same pixel: a value above 0x00FFFFFF and an
    // alpha byte below 0xFF. In the third case the opaque pixels supply the first and 0x00123456
    // the second; in the last, 0x80FFFFFF supplies both.
    struct Case {
        std::initializer_list<uint32_t> pixels;
        bool alpha;
    } cases[] = {
        {{0x00123456, 0x00FFFFFF, 0}, false},         // alpha bytes all 0
        {{0xFF123456, 0xFFFFFFFF, 0xFF000000}, false}, // all opaque
        {{0xFF123456, 0x00123456, 0xFF000000}, true},  // one transparent value among opaque ones
        {{0x80FFFFFF, 0, 0}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Filled(3, 1, c.pixels).HasAlpha(), c.alpha);
    EXPECT_FALSE(i_DIB().HasAlpha());
}

TEST(ReadDIB_BMP, TwentyFourBitRowsSkipTheirPaddingAndComeOutOpaque)
{
    // Rows are padded to a multiple of 4 bytes: 3 bytes become 4 at width 1, and 9 become 12 at
    // width 3. A reader that took padding for colour would get the second row wrong. Bytes 1, 2, 3
    // are blue, green, red and give 0xFF030201.
    struct Case {
        const char* file;
        int w, h;
        std::vector<uint32_t> pixels;
    } cases[] = {
        {"w1_24.bmp", 1, 2, {0xFF030201, 0xFF131211}},
        {"w3_24.bmp", 3, 2, {0xFF030201, 0xFF060504, 0xFF090807, 0xFF0C0B0A, 0xFF0F0E0D, 0xFF121110}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const i_DIB dib = ReadDIB_BMP(DibFixture(c.file));
        EXPECT_EQ(dib.Width(), c.w);
        EXPECT_EQ(dib.Height(), c.h);
        EXPECT_EQ(dib.Pixels(), c.pixels);
        EXPECT_EQ(i_DIB::FromBMP(DibFixture(c.file)).Pixels(), c.pixels);
    }
}

TEST(ReadDIB_BMP, LongerHeaderWithBitFieldsPassesWithTheBytesTakenAsTheyAre)
{
    const i_DIB dib = ReadDIB_BMP(DibFixture("v5_bitfields_32.bmp"));
    ASSERT_EQ(dib.PixelCount(), 1);
    // The bytes 10 20 30 40 form one little-endian word. The alpha 0x40 survives, whereas 24-bit
    // pixels have theirs set to 0xFF.
    EXPECT_EQ(dib.Pixels()[0], 0x40302010u);
}

TEST(ReadDIB_BMP, RefusesBadHeadersShortFilesAndShortPixelData)
{
    // cut_pixels.bmp: a valid header whose rows need 16 bytes of which 10
    // are there; refused rather than half filled.
    for (const char* name : {"offbits_58.bmp", "bits16.bmp", "rle.bmp", "topdown.bmp", "short_53.bmp",
                             "cut_pixels.bmp", "missing.bmp"}) {
        SCOPED_TRACE(name);
        const i_DIB dib = ReadDIB_BMP(DibFixture(name));
        EXPECT_TRUE(dib.IsEmpty());
        // IsEmpty alone would also accept an image with one side set, so the width is checked to
        // show that no size from the refused header is left behind.
        EXPECT_EQ(dib.Width(), 0);
    }
    // A row wider than the bound is refused, not wrapped into clamped rows.
    TempFolder dir;
    // 54 bytes are the 14-byte file header and the 40-byte info header. The width sits at offset
    // 18 and the height at offset 22.
    std::string wide = ReadSysFile(FixtureSysPath("dib/w1_24.bmp")).substr(0, 54);
    const int32_t width = i_DIB::kMaxSide + 1, height = 1;
    std::memcpy(&wide[18], &width, 4);
    std::memcpy(&wide[22], &height, 4);
    // Supplies the complete row, so that the width is the only ground for refusal: 20001 * 3 =
    // 60003, plus 20001 % 4 = 1 of padding, makes 60004, a multiple of 4.
    wide.append(size_t(width) * 3 + size_t(width % 4), '\x7F');
    WriteSysFile(ToSysPath(dir / L"wide.bmp"), wide);
    EXPECT_TRUE(ReadDIB_BMP(dir / L"wide.bmp").IsEmpty());
    // 0x4E20 is 20000, low byte first. The length is passed because the literal holds zero bytes.
    // The row now needs 60000 bytes, and the 4 left over do no harm.
    wide.replace(18, 4, "\x20\x4E\x00\x00", 4); // 20000 passes
    WriteSysFile(ToSysPath(dir / L"wide.bmp"), wide);
    EXPECT_EQ(ReadDIB_BMP(dir / L"wide.bmp").Width(), i_DIB::kMaxSide);
}

TEST(SaveDIB_BMP32, TwoByOneGivesTheSixtyTwoBytesOfTheFixture)
{
    TempFolder dir;
    const std::wstring path = dir / L"out.bmp";
    ASSERT_TRUE(SaveDIB_BMP32(Filled(2, 1, {0x80112233, 0xFF445566}), path));
    const std::string written = ReadSysFile(ToSysPath(path));
    // 54 header bytes and two pixels of 4 bytes; 32-bit rows need no padding.
    EXPECT_EQ(written.size(), 62u);
    EXPECT_EQ(written, ReadSysFile(FixtureSysPath("dib/saved_2x1_32.bmp")));
}

TEST(SaveDIB_BMP32, EmptyImageOrFailedWriteLeavesTheTargetAsItWas)
{
    TempFolder dir;
    const std::wstring path = dir / L"keep.bmp";
    WriteSysFile(ToSysPath(path), "keep");
    EXPECT_FALSE(SaveDIB_BMP32(i_DIB(), path));
    // This image still stores one pixel, so the save has to judge emptiness by the sides and not
    // by the pixel list.
    i_DIB zeroWide;
    zeroWide.Create(0, 5);
    EXPECT_FALSE(SaveDIB_BMP32(zeroWide, path));
    EXPECT_EQ(ReadSysFile(ToSysPath(path)), "keep");

    // A read-only target and a missing folder: false, nothing changed.
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(SaveDIB_BMP32(Filled(1, 1, {1}), path));
    EXPECT_EQ(ReadSysFile(ToSysPath(path)), "keep");
    EXPECT_FALSE(SaveDIB_BMP32(Filled(1, 1, {1}), dir / L"no\\such\\x.bmp"));
}

TEST(SaveDIB_BMP32, RoundTripsThroughReadDIB_BMPWithAlphaKept)
{
    TempFolder dir;
    // Random words carry varied alpha bytes, so a save or read that forced them opaque would show.
    // Unequal sides would reveal a swap of width and height.
    const i_DIB dib = Random(7, 5, 3);
    ASSERT_TRUE(SaveDIB_BMP32(dib, dir / L"r.bmp"));
    const i_DIB back = ReadDIB_BMP(dir / L"r.bmp");
    EXPECT_EQ(back.Width(), 7);
    EXPECT_EQ(back.Height(), 5);
    EXPECT_EQ(back.Pixels(), dib.Pixels());
}

TEST(i_DIB, ImageConversionsCopyThePixelsBothWays)
{
    const i_DIB dib = Random(5, 3, 7);
    const Image image = ImageFromDIB(dib);
    EXPECT_EQ(image.GetWidth(), 5);
    EXPECT_EQ(image.GetHeight(), 3);
    EXPECT_EQ(image.GetBitDepth(), 32);
    // Equal pixel lists mean that both types keep their rows in the same order; neither conversion
    // flips.
    EXPECT_EQ(image.Pixels(), dib.Pixels());
    const i_DIB back = i_DIB::FromImage(image);
    EXPECT_EQ(back.Width(), 5);
    EXPECT_EQ(back.Pixels(), dib.Pixels());

    EXPECT_TRUE(ImageFromDIB(i_DIB()).Pixels().empty());
    EXPECT_TRUE(i_DIB::FromImage(Image()).IsEmpty());
}

TEST(i_DIB, FromBitsReadsBottomUpRowsOfThirtyTwoAndTwentyFourBits)
{
    const uint32_t words[] = {1, 2, 3, 4, 5, 6};
    const i_DIB d32 = i_DIB::FromBits(words, 32, 3, 2);
    EXPECT_EQ(d32.Pixels(), std::vector<uint32_t>(std::begin(words), std::end(words)));

    // Width 3: rows of 9 bytes and 3 of padding.
    const uint8_t rows24[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    // The size counts whole padded rows, 2 * 12 = 24, which is the 21 bytes laid out plus 3. Were
    // the padding not skipped, row 1 would begin with 0xEE bytes instead of 10, 11, 12.
    const i_DIB d24 = i_DIB::FromBits(rows24, 24, 3, 2, sizeof rows24 + 3);
    EXPECT_EQ(Row(d24, 1), (std::vector<uint32_t>{0xFF0C0B0A, 0xFF0F0E0D, 0xFF121110}));
    EXPECT_EQ(d24.GetPixel(0, 0), 0xFF030201u);

    EXPECT_TRUE(i_DIB::FromBits(words, 16, 3, 2).IsEmpty());
    EXPECT_TRUE(i_DIB::FromBits(nullptr, 32, 3, 2).IsEmpty());
    EXPECT_TRUE(i_DIB::FromBits(words, 32, 0, 2).IsEmpty());
    // 21 bytes are fewer than the 24 of two padded rows, so the call is refused although every
    // colour byte is there.
    EXPECT_TRUE(i_DIB::FromBits(rows24, 24, 3, 2, sizeof rows24).IsEmpty()); // last padding missing
}

TEST(i_DIB, FromMemoryDCPutsTheTopRowLast)
{
    MemoryDC dc;
    ASSERT_TRUE(dc.Create(3, 2, 32));
    // The DC counts rows from the top and the image from the bottom, so (0, 0) here is read back
    // at (0, 1), and (2, 1) at (2, 0). RGB() keeps red in the low byte while the pixels keep it in
    // bits 16 to 23, hence 0xFF0000 for red. The masks leave alpha out of the comparison.
    dc.GetCDC()->SetPixel(0, 0, RGB(255, 0, 0));
    dc.GetCDC()->SetPixel(2, 1, RGB(0, 0, 255));
    const i_DIB dib = i_DIB::FromMemoryDC(dc);
    ASSERT_EQ(dib.Width(), 3);
    ASSERT_EQ(dib.Height(), 2);
    EXPECT_EQ(dib.GetPixel(0, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(dib.GetPixel(2, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(dib.GetPixel(0, 0) & 0xFFFFFF, 0u);
    EXPECT_TRUE(i_DIB::FromMemoryDC(MemoryDC()).IsEmpty());
}

TEST(i_DIB, FromHBITMAPTurnsEveryDepthIntoThirtyTwoBitPixels)
{
    // A 24-bit section: copied row by row into 32-bit slots its pixels
    // would run together; converted, each keeps its colour.
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 3;
        info.bmiHeader.biHeight = 2;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = WORD(bits);
        void* memory = nullptr;
        HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
        ASSERT_NE(section, nullptr);
        const int step = bits / 8;
        for (int x = 0; x < 3; ++x) {
            // Row 0 of the section is the top one, which is why these bytes are looked for in
            // image row 1. For x = 0 the bytes 1, 2, 3 become 0x030201 at either depth.
            BYTE* top = GetDIBSectionRow(section, 0) + x * step;
            top[0] = BYTE(x + 1), top[1] = BYTE(x + 2), top[2] = BYTE(x + 3);
        }
        const i_DIB dib = i_DIB::FromHBITMAP(section);
        ASSERT_EQ(dib.PixelCount(), 6);
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(dib.GetPixel(x, 1) & 0xFFFFFF, uint32_t(x + 3) << 16 | uint32_t(x + 2) << 8 | uint32_t(x + 1));
            EXPECT_EQ(dib.GetPixel(x, 0) & 0xFFFFFF, 0u);
        }
        // The conversion does not take over the handle, so the test deletes it.
        DeleteObject(section);
    }
    EXPECT_TRUE(i_DIB::FromHBITMAP(nullptr).IsEmpty());
}

TEST(FlipDIBVertical, ReversesTheRowsAndCopiesSizelessImages)
{
    const i_DIB flipped = FlipDIBVertical(Filled(2, 3, {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(flipped.Pixels(), (std::vector<uint32_t>{5, 6, 3, 4, 1, 2}));
    EXPECT_EQ(FlipDIBVertical(FlipDIBVertical(Random(5, 4, 1))).Pixels(), Random(5, 4, 1).Pixels());
    i_DIB flat;
    // With no rows to reverse, the result must still carry the width of 4.
    flat.Create(4, 0);
    EXPECT_EQ(FlipDIBVertical(flat).Width(), 4);
}

TEST(CropDIB, ClipsToTheImageAndKeepsItWholeForItsOwnSize)
{
    const i_DIB dib = Filled(4, 3, {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23});
    // Right and bottom are exclusive: {1, 1, 3, 3} takes columns 1 and 2 of rows 1 and 2. The size
    // is compared before clipping, so {5, 5, 9, 8}, which is 4 x 3 like the image, returns it
    // whole although it lies outside. A rectangle clipped to nothing keeps the single zero pixel
    // of an empty size.
    struct Case {
        RECT r;
        int w, h;
        std::vector<uint32_t> pixels;
    } cases[] = {
        {{1, 1, 3, 3}, 2, 2, {11, 12, 21, 22}},
        {{-2, 2, 2, 9}, 2, 1, {20, 21}},                                        // clipped
        {{5, 5, 9, 8}, 4, 3, dib.Pixels()},                                     // own size, shifted
        {{1, 1, 1, 3}, 4, 3, dib.Pixels()},                                     // no width
        {{6, 0, 8, 1}, 0, 1, {0}},                                              // outside: empty
        {{0, 0, 4, 1}, 4, 1, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom);
        const i_DIB out = CropDIB(dib, c.r);
        EXPECT_EQ(out.Width(), c.w);
        EXPECT_EQ(out.Height(), c.h);
        EXPECT_EQ(out.Pixels(), c.pixels);
    }
}

TEST(TrimDIB, CutsTheBorderDownToAMarginThatFits)
{
    // The margin is 5 pixels for a box whose longer side is up to 20, and above that the given
    // percentage of the side, rounded down. A margin that would cross the edge is dropped whole,
    // not shortened: the box at 1-10 gets none to the left or above, so 10 + 5 = 15. In the last
    // case only one corner pixel is painted, so the corners give no common border colour.
    struct Case {
        const char* what;
        i_DIB image;
        int w, h;
    } cases[] = {
        {"10-pixel box in the middle: margin 5", WithBlock(100, 100, 40, 40, 49, 49), 20, 20},
        {"box at 1-10: no margin towards the corner", WithBlock(100, 100, 1, 1, 10, 10), 15, 15},
        {"20-pixel box: margin 5", WithBlock(100, 100, 40, 40, 59, 59), 30, 30},
        {"21-pixel box: margin 1 (21 x 5 / 100)", WithBlock(100, 100, 40, 40, 60, 60), 23, 23},
        {"one colour: the last 5 x 5 block", WithBlock(100, 100, 1, 1, 0, 0), 5, 5},
        {"corners differ: a copy", WithBlock(30, 20, 0, 0, 0, 0), 30, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const i_DIB out = TrimDIB(c.image, 5);
        EXPECT_EQ(out.Width(), c.w);
        EXPECT_EQ(out.Height(), c.h);
    }
    // The cut starts at 40 - 5 = 35, so the box covers 5 to 14 in the result. The four reads
    // straddle its first and last corner.
    const i_DIB middle = TrimDIB(WithBlock(100, 100, 40, 40, 49, 49), 5);
    EXPECT_EQ(middle.GetPixel(4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(middle.GetPixel(5, 5), 0xFF0000FFu);
    EXPECT_EQ(middle.GetPixel(14, 14), 0xFF0000FFu);
    EXPECT_EQ(middle.GetPixel(15, 15), 0xFFFFFFFFu);
    // An uneven box: the longer side sets the margin, each side widens alone.
    const i_DIB uneven = TrimDIB(WithBlock(200, 100, 20, 97, 159, 98), 5); // 140 x 2, margin 7
    EXPECT_EQ(uneven.Width(), 154);
    EXPECT_EQ(uneven.Height(), 2 + 7); // nothing fits above row 98 + 7
}
