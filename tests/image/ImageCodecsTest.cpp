/*
 * Runs the TGA, PCX, PNM, PRW and text image readers over fixture files and hand-built byte lists,
 * and checks the writers of the formats that can be saved. Codec fetches a fixture, LoadWith
 * decodes it, and the pixels are compared with PictureAs, which turns the shared 3 x 2 picture
 * into the image's bottom-first order with the alpha the format can carry. Damaged and oversized
 * inputs must end in fixed partial pixels or in no pixels at all. ExpectRefusedSave covers the
 * formats that are read but not written.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "image/ImagePCX.h"
#include "image/ImagePNM.h"
#include "image/ImagePRW.h"
#include "image/ImageTGA.h"
#include "image/ImageTXT.h"
#include "tests/common/Scratch.h"
#include "tests/image/ImageTestUtil.h"

namespace {

// The codec fixtures' picture (codecs/make_fixtures.py), 3 x 2, top row
// first, as 0xAARRGGBB.
constexpr uint32_t kPicture[2][3] = {{0xFFF80000, 0x8000F800, 0xFF0000F8}, {0x00F8F8F8, 0xFF000000, 0xFF102040}};

ImageByteArray Codec(const std::string& name)
{
    return FixtureBytes("codecs/" + name);
}

// The picture in the image's order (bottom row first), alpha changed by f.
template <typename F> std::vector<uint32_t> PictureAs(F alpha)
{
    std::vector<uint32_t> out;
    // Starts with the lower row, so the first element comes from 0x00F8F8F8 and the fourth from
    // 0xFFF80000.
    for (int y = 1; y >= 0; --y)
        for (int x = 0; x < 3; ++x)
            out.push_back(alpha(kPicture[y][x]));
    return out;
}

uint32_t Opaque(uint32_t p)
{
    // For formats or depths without alpha: 0x8000F800 is expected as 0xFF00F800.
    return p | 0xFF000000u;
}

uint32_t Straight(uint32_t p)
{
    // Changes nothing; it exists so that a table of cases can name a function for files that keep
    // their alpha.
    return p;
}

// 16-bit files: bit 15 set for alpha from 128 on, read back as 255 or 0.
uint32_t OneBitAlpha(uint32_t p)
{
    // In the shared picture, alpha 0x80 is exactly 128 and becomes 255, while 0x00F8F8F8 keeps its
    // colour under alpha 0.
    return (p & 0x00FFFFFF) | ((p >> 24) >= 128 ? 0xFF000000u : 0u);
}

ImageByteArray TgaHeader(int type, int depth, int w, int h, int descriptor = 0)
{
    // Starts as 18 zero bytes, so there is no colour map, no identification text and a zero origin
    // unless a test sets those bytes itself. Width and height are split low byte first, which lets
    // 65535 be written as FF FF.
    ImageByteArray b(18, 0);
    b[2] = uint8_t(type);
    b[12] = uint8_t(w);
    b[13] = uint8_t(w >> 8);
    b[14] = uint8_t(h);
    b[15] = uint8_t(h >> 8);
    b[16] = uint8_t(depth);
    b[17] = uint8_t(descriptor);
    return b;
}

ImageByteArray Cat(ImageByteArray a, const ImageByteArray& b)
{
    // The first list is taken by value, so a header passed in by name stays unchanged and can be
    // used for several files.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every refusing codec: no file is made, an existing one is kept, the
// answer is false and the refusal is shown.
template <typename Codec> void ExpectRefusedSave(const std::string& name, const std::wstring& refusal)
{
    ScratchFolder folder;
    NoticeCapture notices;
    // Codec is the template parameter here and hides the function of the same name above.
    Codec image;
    // The image has pixels, so the refusal comes from the format and not from an empty picture.
    image.Create(2, 2);
    EXPECT_FALSE(image.FileIO(TRUE, folder.WidePath("/" + name).c_str()));
    EXPECT_FALSE(Exists(folder, name)) << name;
    // The second attempt meets an existing file, whose content must survive the refusal.
    WriteSysFile(folder.Path() + "/" + name, "old bytes");
    EXPECT_FALSE(image.FileIO(TRUE, folder.WidePath("/" + name).c_str()));
    EXPECT_EQ(ReadSysFile(folder.Path() + "/" + name), "old bytes");
    // Two attempts were made, and each must show the full text once.
    EXPECT_EQ(notices.Count(refusal + L"ファイルサイズは０になります"), 2) << name;
}

} // namespace

// ---------------------------------------------------------------- TGA

TEST(ImageTGA, FixturesOfEveryTypeAndDepth)
{
    struct Case {
        const char* name;
        int depth;
        // Turns a picture pixel into the one this file should yield, given the alpha its depth can
        // hold.
        uint32_t (*alpha)(uint32_t);
    };
    // 16 bits: alpha from bit 15 only where the descriptor declares an alpha
    // bit (tga16_noalpha has bit 15 clear and loads opaque).
    const Case cases[] = {{"tga24.tga", 24, Opaque},          {"tga24_top.tga", 24, Opaque},
                          {"tga24_rle.tga", 24, Opaque},      {"tga32.tga", 32, Straight},
                          {"tga32_top.tga", 32, Straight},    {"tga32_rle.tga", 32, Straight},
                          {"tga16.tga", 16, OneBitAlpha},     {"tga16_rle.tga", 16, OneBitAlpha},
                          {"tga16_noalpha.tga", 16, Opaque},  {"tga8_map.tga", 8, Opaque},
                          {"tga8_map_top.tga", 8, Opaque},    {"tga8_map_rle.tga", 8, Opaque}};
    for (const Case& c : cases) {
        NoticeCapture notices;
        const ImageTGA image = LoadWith<ImageTGA>(Codec(c.name), L"x.tga");
        EXPECT_EQ(image.IsLoaded(), 1) << c.name;
        // The x origin of 10 leaves the width as the header says.
        EXPECT_EQ(image.GetWidth(), 3) << c.name;
        EXPECT_EQ(image.GetHeight(), 2) << c.name;
        EXPECT_EQ(image.GetBitDepth(), c.depth) << c.name;
        // Files with the top row first are held to the same list as the others, so the reader must
        // bring both row orders to bottom-first.
        EXPECT_EQ(image.Pixels(), PictureAs(c.alpha)) << c.name;
        // A good file must load silently; a notice would point to a branch for unsupported data.
        EXPECT_TRUE(notices.Shown().empty()) << c.name;
    }
}

TEST(ImageTGA, RunOfOneAndRawOfOneStoreTheSamePixel)
{
    const ImageByteArray head = TgaHeader(10, 24, 1, 1);
    // The high bit of a packet byte marks a run, and the low seven bits hold the count less one.
    // So 0x80 is a run of one and 0x00 one raw pixel, and the bytes 1, 2, 3 are blue, green, red.
    const ImageTGA run = LoadWith<ImageTGA>(Cat(head, {0x80, 1, 2, 3}), L"x.tga");
    const ImageTGA raw = LoadWith<ImageTGA>(Cat(head, {0x00, 1, 2, 3}), L"x.tga");
    EXPECT_EQ(run.Pixels(), std::vector<uint32_t>{0xFF030201});
    EXPECT_EQ(raw.Pixels(), run.Pixels());
}

TEST(ImageTGA, SixteenBitColourMapIsRefused)
{
    NoticeCapture notices;
    const ImageTGA image = LoadWith<ImageTGA>(Codec("tga8_map16.tga"), L"x.tga");
    EXPECT_EQ(notices.Count(L"Palette Bits != 24"), 1);
    // The suffix is one full-width space and five characters, which makes the 6 asked of Right.
    EXPECT_TRUE(image.GetSummaryText().Right(6) == CString(L"　未サポート"));
    // Unlike a refused size, a refused map leaves the 3 x 2 pixels in place, all 0.
    EXPECT_EQ(image.Pixels(), std::vector<uint32_t>(6, 0));
}

TEST(ImageTGA, DamagedDataStopsTheDecodingAndKeepsThePixelsSoFar)
{
    NoticeCapture notices;
    struct Case {
        const char* what;
        ImageByteArray bytes;
        std::vector<uint32_t> pixels;
    };
    ImageByteArray longMap = TgaHeader(1, 8, 2, 1);
    // Says that a colour map follows the header. Bytes 5 and 7 then give its number of entries and
    // the bits per entry.
    longMap[1] = 1;
    longMap[5] = 200; // 200 entries, 6 bytes of data
    // 200 entries of 24 bits need 600 bytes, far more than the 6 supplied.
    longMap[7] = 24;
    ImageByteArray shortMap = longMap;
    shortMap[5] = 1; // one entry: index 1 lies beyond it
    // Each list gives what must remain. In the cut run, 0x82 asks for three pixels but has two of
    // the three colour bytes, so it writes none. The uncompressed file behaves differently: its
    // lone byte 4 is kept as a partial pixel, 0xFF000004. 0xFF asks for 128 pixels and is held to
    // the two that exist.
    const Case cases[] = {
        {"map longer than the data", Cat(longMap, {1, 2, 3, 0, 0, 0}), {0, 0}},
        {"index beyond the map", Cat(shortMap, {9, 8, 7, 0, 1}), {0xFF070809, 0}},
        {"run cut by the end", Cat(TgaHeader(10, 24, 3, 1), {0x00, 1, 2, 3, 0x82, 4, 5}), {0xFF030201, 0, 0}},
        {"raw packet cut by the end", Cat(TgaHeader(10, 32, 3, 1), {0x02, 1, 2, 3, 4, 5, 6}), {0x04030201, 0, 0}},
        {"raw file cut inside a pixel", Cat(TgaHeader(2, 24, 3, 1), {1, 2, 3, 4}), {0xFF030201, 0xFF000004, 0}},
        {"run past the last pixel", Cat(TgaHeader(10, 24, 2, 1), {0xFF, 1, 2, 3}), {0xFF030201, 0xFF030201}},
    };
    for (const Case& c : cases) {
        const ImageTGA image = LoadWith<ImageTGA>(c.bytes, L"x.tga");
        EXPECT_EQ(image.Pixels(), c.pixels) << c.what;
    }
}

TEST(ImageTGA, RefusedHeadersAndSizes)
{
    NoticeCapture notices;
    // Depth 8 with type 2: the header passes, no decoder takes the pair.
    ImageTGA pair;
    // ReadImage is called directly to see its result: it fails, yet the four pixels of the 2 x 2
    // image are there and stay 0.
    const BOOL read = WithLoadingArchive(Cat(TgaHeader(2, 8, 2, 2), {1, 2, 3, 4}), L"x.tga",
                                         [&](CArchive& ar) { return pair.ReadImage(ar); });
    EXPECT_FALSE(read);
    EXPECT_EQ(pair.Pixels(), std::vector<uint32_t>(4, 0));
    EXPECT_EQ(notices.Count(L"１６，２４，３２ビット以外はサポートしていません　"), 1);
    // A huge size from a few bytes allocates nothing.
    const ImageTGA huge = LoadWith<ImageTGA>(Cat(TgaHeader(10, 24, 65535, 65535), {0xFF, 1, 2, 3}), L"x.tga");
    EXPECT_EQ(huge.IsLoaded(), 0);
    EXPECT_EQ(huge.GetDataCount(), 0);
    // Another depth or type: the header read refuses.
    ImageTGA header;
    // Type 3 makes the read fail, but the width has already been taken over, so a false result
    // does not mean untouched fields.
    EXPECT_FALSE(WithLoadingArchive(TgaHeader(3, 24, 2, 2), L"x.tga", [&](CArchive& ar) { return header.ReadHeader(ar); }));
    EXPECT_EQ(header.GetWidth(), 2);
}

TEST(ImageTGA, WriterIsByteExactAndRoundTripsAlpha)
{
    ImageTGA image;
    image.Create(2, 2);
    image.SetBitDepth(32);
    // Each pixel is a multiple of 0x11223344, so all four bytes differ and a swapped channel or
    // pixel would show. The largest, times 4, is 0x4488CD10 and does not overflow.
    for (int i = 0; i < 4; ++i)
        image.SetPixel(i, 0x11223344u * uint32_t(i + 1));
    const ImageByteArray bytes = StoredBytes(L"x.tga", [&](CArchive& ar) { image.Serialize(ar); });
    // 18 header bytes and four pixels of 4 bytes, with nothing after them.
    ASSERT_EQ(bytes.size(), 34u);
    // Type 2, 2 x 2, 32 bits, eight alpha bits, bottom row first.
    const ImageByteArray header{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 8};
    EXPECT_EQ(ImageByteArray(bytes.begin(), bytes.begin() + 18), header);
    EXPECT_EQ(GetUInt32LE(bytes, 18, 34), 0x11223344u);
    // Offset 30 is 18 + 3 * 4, the start of the fourth pixel.
    EXPECT_EQ(GetUInt32LE(bytes, 30, 34), 0x11223344u * 4);

    ScratchFolder folder;
    const std::wstring path = folder.WidePath("/round.tga");
    ImageTGA random;
    random.Create(7, 5);
    std::mt19937 generator(7);
    for (int64_t i = 0; i < random.GetPixelCount(); ++i)
        random.SetPixel(i, uint32_t(generator()));
    // SetBitDepth is not called on this image, and its random alpha bytes must still come back.
    ASSERT_TRUE(random.FileIO(TRUE, path.c_str()));
    ImageTGA back;
    ASSERT_TRUE(back.FileIO(FALSE, path.c_str()));
    EXPECT_EQ(back.GetWidth(), 7);
    EXPECT_EQ(back.Pixels(), random.Pixels());
}

// ---------------------------------------------------------------- PCX

TEST(ImagePCX, PlanesAndPaletteFixtures)
{
    struct Case {
        const char* name;
        int depth;
    };
    // Padding bytes at the end of each plane line carry no pixel; runs may
    // cross planes and lines; the palette trailer byte is not looked at.
    for (const Case& c : {Case{"pcx24.pcx", 24}, Case{"pcx24_cross.pcx", 24}, Case{"pcx8.pcx", 8},
                          Case{"pcx8_trailer0.pcx", 8}}) {
        const ImagePCX image = LoadWith<ImagePCX>(Codec(c.name), L"x.pcx");
        EXPECT_EQ(image.IsLoaded(), 1) << c.name;
        EXPECT_EQ(image.GetBitDepth(), c.depth) << c.name;
        // The format has no alpha, so direct and paletted files alike are expected as the opaque
        // picture.
        EXPECT_EQ(image.Pixels(), PictureAs(Opaque)) << c.name;
    }
}

TEST(ImagePCX, RunBytes)
{
    // 0xC0 with its byte expands to nothing, 0xC3 0x10 to three bytes 0x10:
    // one pixel of three one-byte planes.
    ImageByteArray file = Codec("pcx24.pcx");
    // Keeps the 128-byte header alone, so that the few bytes added below are the whole pixel data.
    file.resize(128);
    // These are the low bytes of the right and lower edges. The edges are inclusive, so 0 to 0 is
    // one pixel.
    file[8] = file[10] = 0; // 1 x 1
    // Bytes 66 and 67 are the length of one plane line. Left at the fixture's value, the three
    // decoded bytes would not fill three planes.
    file[66] = 1;
    file[67] = 0;
    const ImagePCX image = LoadWith<ImagePCX>(Cat(file, {0xC0, 0x55, 0xC3, 0x10}), L"x.pcx");
    EXPECT_EQ(image.Pixels(), std::vector<uint32_t>{0xFF101010});
}

TEST(ImagePCX, RefusedLayoutsAndSizes)
{
    // One bit in one plane: refused, not decoded as three planes.
    const ImagePCX bits = LoadWith<ImagePCX>(Codec("pcx1.pcx"), L"x.pcx");
    EXPECT_EQ(bits.IsLoaded(), 0);
    // Two half-width spaces here, against one full-width space for the palette refusal below,
    // hence 7 and not 6 characters.
    EXPECT_TRUE(bits.GetSummaryText().Right(7) == CString(L"  未サポート"));
    EXPECT_EQ(bits.GetDataCount(), 0);
    // A maximum below the minimum.
    ImageByteArray turned = Codec("pcx24.pcx");
    // Moves the left edge to 5. The picture is 3 wide with its right edge at 2, so the width would
    // come out as -2.
    turned[4] = 5;
    const ImagePCX inverted = LoadWith<ImagePCX>(turned, L"x.pcx");
    EXPECT_EQ(inverted.IsLoaded(), 0);
    EXPECT_EQ(inverted.GetDataCount(), 0);
    // An 8-bit file without room for its palette.
    ImageByteArray shortPalette = Codec("pcx8.pcx");
    // 700 bytes after the header are fewer than the 768 that 256 entries of three bytes take.
    shortPalette.resize(128 + 700);
    const ImagePCX noPalette = LoadWith<ImagePCX>(shortPalette, L"x.pcx");
    EXPECT_EQ(noPalette.IsLoaded(), 0);
    EXPECT_TRUE(noPalette.GetSummaryText().Right(6) == CString(L"　未サポート"));
    // A huge size from a few bytes.
    ImageByteArray huge = Codec("pcx24.pcx");
    // Both far edges become 65535, so each side is 65536 and the pixel count is 2 to the power 32,
    // which would wrap to 0 in 32 bits.
    huge[8] = huge[9] = huge[10] = huge[11] = 0xFF;
    EXPECT_EQ(LoadWith<ImagePCX>(huge, L"x.pcx").GetDataCount(), 0);
}

// ---------------------------------------------------------------- PNM

TEST(ImagePNM, FixturesOfEveryMagic)
{
    const uint32_t k = 0xFF000000, w = 0xFFFFFFFF;
    // Repeats one sample in red, green and blue under full alpha.
    const auto grey = [](uint32_t v) { return 0xFF000000u | v << 16 | v << 8 | v; };
    struct Case {
        const char* name;
        int width;
        int depth;
        std::vector<uint32_t> pixels;
    };
    // The pixel lists start with the bottom row. In the bitmap formats a 1 is black. The P4 file
    // is 10 wide, so each row fills two bytes and the last six bits carry no pixel.
    const Case cases[] = {
        {"p1.pbm", 3, 1, {w, k, w, k, w, k}},
        // 7 of 15 is 119 (cut toward zero).
        {"p2.pgm", 3, 4, {grey(17), grey(34), grey(51), grey(255), grey(0), grey(119)}},
        {"p3.ppm", 3, 24, PictureAs(Opaque)},
        {"p3_crlf.ppm", 3, 24, PictureAs(Opaque)},
        {"p4.pbm", 10, 1, {w, k, w, k, w, w, w, w, w, w, k, w, k, w, w, w, w, w, k, k}},
        {"p5.pgm", 3, 8, {grey(10), grey(20), grey(30), grey(0), grey(128), grey(255)}},
        {"p6.ppm", 3, 24, PictureAs(Opaque)},
        {"p6_oneline.ppm", 3, 24, PictureAs(Opaque)},
        {"p6_16bit.ppm", 3, 65536, PictureAs(Opaque)},
    };
    for (const Case& c : cases) {
        const ImagePNM image = LoadWith<ImagePNM>(Codec(c.name), L"x.ppm");
        EXPECT_EQ(image.IsLoaded(), 1) << c.name;
        EXPECT_EQ(image.GetWidth(), c.width) << c.name;
        EXPECT_EQ(image.GetHeight(), 2) << c.name;
        // The depth is not one uniform measure: the grey file with maximum 15 reports 4, and the
        // file with two-byte samples reports 65536.
        EXPECT_EQ(image.GetBitDepth(), c.depth) << c.name;
        EXPECT_EQ(image.Pixels(), c.pixels) << c.name;
    }
}

TEST(ImagePNM, HeaderAndSummary)
{
    const ImagePNM p3 = LoadWith<ImagePNM>(Codec("p3.ppm"), L"x.ppm");
    // The summary ends with the magic and with the comment text of the file, so both have to be
    // kept while the header is parsed.
    EXPECT_EQ(p3.GetSummaryText(), CString(L"　　3 Ｘ 2 　 77 Byte　　24    P3     made by hand "));
    ImagePNM p4;
    EXPECT_TRUE(WithLoadingArchive(Codec("p4.pbm"), L"x.pbm", [&](CArchive& ar) { return p4.ReadHeader(ar); }));
    EXPECT_EQ(p4.GetWidth(), 10);
    EXPECT_EQ(p4.GetBitDepth(), 1);
    // Reading the header gives size and depth but makes no pixels.
    EXPECT_EQ(p4.GetDataCount(), 0);
}

TEST(ImagePNM, RefusedFiles)
{
    // 99999 x 9999 pixels are claimed, nearly a thousand million, and a single data byte follows.
    const ImageByteArray huge{'P', '5', ' ', '9', '9', '9', '9', '9', ' ', '9', '9', '9', '9', ' ', '2', '5', '5', ' ', 0};
    // The + 1 keeps the terminating zero, which gives each text one data byte after its header.
    const auto text = [](const char* t) { return ImageByteArray(t, t + std::strlen(t) + 1); };
    // Sides of 2 to the power 31 multiply to 2 to the power 62 pixels. That still fits a signed
    // 64-bit number, but six bytes per pixel do not, so the order of the checks matters. Two
    // negative sides are listed because their product is positive.
    const std::pair<const char*, ImageByteArray> cases[] = {
        {"max value 0", Codec("p2_max0.pgm")},
        {"magic P7", {'P', '7', '\n', '1', ' ', '1', '\n'}},
        {"no height", {'P', '2', '\n', '1', '\n'}},
        {"empty", {}},
        {"huge size", huge},
        // Sides clamped to INT_MIN or INT_MAX: their byte count must not
        // overflow before the sides are refused.
        {"P6 sides at INT_MIN", text("P6 -99999999999 -99999999999 65535 ")},
        {"P3 sides at INT_MIN", text("P3 -2147483648 -2147483648 255 ")},
        {"P5 sides at INT_MAX", text("P5 2147483647 2147483647 65535 ")},
        {"P6 sides at INT_MAX", text("P6 99999999999 99999999999 255 ")},
    };
    for (const auto& [what, bytes] : cases) {
        const ImagePNM image = LoadWith<ImagePNM>(bytes, L"x.pgm");
        EXPECT_EQ(image.IsLoaded(), 0) << what;
        EXPECT_EQ(image.GetDataCount(), 0) << what;
    }
}

// ---------------------------------------------------------------- PRW

TEST(ImagePRW, PictureFromPackets)
{
    const ImagePRW image = LoadWith<ImagePRW>(Codec("picture.prw"), L"x.prw");
    EXPECT_EQ(image.IsLoaded(), 1);
    EXPECT_EQ(image.GetBitDepth(), 24);
    // 80 x 80 pixels. The count is asserted because the reads below use fixed positions.
    ASSERT_EQ(image.GetDataCount(), 6400);
    // The file's top row is the image's last.
    for (int x = 0; x < 80; ++x) {
        EXPECT_EQ(image.GetPixelXY(x, 79), 0xFFFF0000u);
        EXPECT_EQ(image.GetPixelXY(x, 78), x % 2 ? 0xFF0000FFu : 0xFF00FF00u);
        EXPECT_EQ(image.GetPixelXY(x, 77), 0xFFFFFFFFu);
    }
    // The packets end inside this row: pixel 46 is the last one written, and the rest of the image
    // stays 0 with alpha 0.
    EXPECT_EQ(image.GetPixelXY(46, 76), 0xFFFFFFFFu);
    EXPECT_EQ(image.GetPixelXY(47, 76), 0u);
}

TEST(ImagePRW, LeadingBytesAndCutPackets)
{
    NoticeCapture notices;
    ImageByteArray warned = Codec("picture.prw");
    // 211 in both leading bytes makes the header read return false, but a full load still decodes
    // the packets that follow.
    warned[0] = warned[1] = 211;
    ImagePRW header;
    EXPECT_FALSE(WithLoadingArchive(warned, L"x.prw", [&](CArchive& ar) { return header.ReadHeader(ar); }));
    const ImagePRW full = LoadWith<ImagePRW>(warned, L"x.prw");
    EXPECT_EQ(full.GetPixelXY(0, 79), 0xFFFF0000u);
    // One notice from the header read and one from the full load.
    EXPECT_EQ(notices.Count(L"???? Header ... FileSize == 211,211......"), 2);
    // A run without its colour, a literal cut inside its second pixel.
    const ImagePRW run = LoadWith<ImagePRW>({0, 0, 0x85, 0xFF}, L"x.prw");
    EXPECT_EQ(run.GetPixelXY(0, 79), 0u);
    // The bytes 1, 2, 3 become 0xFF010203, so red comes first in this format. The fourth byte
    // alone makes no pixel.
    const ImagePRW literal = LoadWith<ImagePRW>({0, 0, 0x03, 1, 2, 3, 4}, L"x.prw");
    EXPECT_EQ(literal.GetPixelXY(0, 79), 0xFF010203u);
    EXPECT_EQ(literal.GetPixelXY(1, 79), 0u);
    // Runs past the 6400th pixel end the picture there.
    ImageByteArray many{0, 0};
    // Together the 60 runs ask for more than 6400 pixels. Rows go from the top down, so (79, 0) is
    // the last pixel filled.
    for (int i = 0; i < 60; ++i)
        many.insert(many.end(), {0xFF, 9, 9, 9});
    const ImagePRW full80 = LoadWith<ImagePRW>(many, L"x.prw");
    EXPECT_EQ(full80.GetDataCount(), 6400);
    EXPECT_EQ(full80.GetPixelXY(79, 0), 0xFF090909u);
}

// ---------------------------------------------------------------- text images

TEST(ImageTXT, FixturesInBothEncodings)
{
    for (const char* name : {"text_utf16.txt", "text_sjis.txt"}) {
        const ImageByteArray bytes = Codec(name);
        const ImageTXT image = LoadWith<ImageTXT>(bytes, L"x.txt");
        EXPECT_EQ(image.IsLoaded(), 1) << name;
        EXPECT_EQ(image.GetBitDepth(), 32) << name;
        // Text lines hold whole 32-bit values, so alpha is expected unchanged, 0x80 and 0
        // included.
        EXPECT_EQ(image.Pixels(), PictureAs(Straight)) << name;
        // The header lines are read in the file's own encoding.
        ImageTXT header;
        EXPECT_TRUE(WithLoadingArchive(bytes, L"x.txt", [&](CArchive& ar) { return header.ReadHeader(ar); }));
        EXPECT_EQ(header.GetWidth(), 3) << name;
        EXPECT_EQ(header.GetHeight(), 2) << name;
        // The byte count in the summary is taken from the file, because the same text has a
        // different length in the two encodings.
        EXPECT_EQ(header.GetSummaryText(),
                  CString((L"　　3 Ｘ 2 　 " + std::to_wstring(bytes.size()) + L" Byte").c_str()));
    }
}

TEST(ImageTXT, RoundTripKeepsEveryPixel)
{
    ScratchFolder folder;
    const std::wstring path = folder.WidePath("/image.txt");
    ImageTXT image;
    image.Create(5, 4);
    std::mt19937 generator(3);
    for (int64_t i = 0; i < image.GetPixelCount(); ++i)
        image.SetPixel(i, uint32_t(generator()));
    ASSERT_TRUE(image.FileIO(TRUE, path.c_str()));
    // The search is for single-byte characters, so it also fails if the text were written as
    // UTF-16.
    EXPECT_NE(ReadSysFile(folder.Path() + "/image.txt").find(";Width\r\n5\r\n;Height\r\n4\r\n;Data\r\n"),
              std::string::npos);
    ImageTXT back;
    ASSERT_TRUE(back.FileIO(FALSE, path.c_str()));
    EXPECT_EQ(back.GetWidth(), 5);
    EXPECT_EQ(back.GetHeight(), 4);
    EXPECT_EQ(back.Pixels(), image.Pixels());
}

TEST(ImageTXT, ParseLinesCases)
{
    struct Case {
        const char* what;
        std::vector<const wchar_t*> lines;
        int width, height;
        std::vector<uint32_t> pixels;
    };
    const uint32_t green = 0xFF00FF00;
    // A value with hex letters needs no 0x, and -16711936 is the signed reading of 0xFF00FF00. A
    // short list is filled up to width times height, but a long one is not cut, so a 1 x 1 image
    // can hold two pixels. The blank line between them adds none, while text that is no number
    // counts as a pixel of value 0.
    const Case cases[] = {
        {"pixel lines only: one row", {L"1", L"2", L"3"}, 3, 1, {1, 2, 3}},
        {"hex, 0x hex, negative decimal", {L"FF00FF00", L"0xFF00FF00", L"-16711936"}, 3, 1, {green, green, green}},
        {"second ;Data drops the pixels", {L";Width", L"1", L";Height", L"1", L";Data", L"5", L";Data", L"7"}, 1, 1, {7}},
        {"too few pixels filled with 0", {L";Width", L"2", L";Height", L"2", L";Data", L"1", L"2", L"3"}, 2, 2, {1, 2, 3, 0}},
        {"too many pixels kept", {L";Width", L"1", L";Height", L"1", L";Data", L"1", L"", L"2"}, 1, 1, {1, 2}},
        {"not a number", {L";Width", L"1", L";Height", L"1", L";Data", L"xyz"}, 1, 1, {0}},
    };
    for (const Case& c : cases) {
        CStringArray lines;
        for (const wchar_t* l : c.lines)
            lines.Add(l);
        ImageTXT image;
        EXPECT_TRUE(image.ParseLines(lines)) << c.what;
        EXPECT_EQ(image.GetWidth(), c.width) << c.what;
        EXPECT_EQ(image.GetHeight(), c.height) << c.what;
        EXPECT_EQ(image.Pixels(), c.pixels) << c.what;
    }
    ImageTXT none;
    // Without any line there is nothing to take a size from, and this is the one input here that
    // fails.
    EXPECT_FALSE(none.ParseLines(CStringArray()));
}

TEST(ImageTXT, SizeFromTextIsBoundedByTheFile)
{
    const ImageTXT huge = LoadWith<ImageTXT>(Codec("text_huge.txt"), L"x.txt");
    EXPECT_EQ(huge.IsLoaded(), 0);
    // The size in the text must not decide the allocation; at most one pixel may remain after the
    // refusal.
    EXPECT_LE(huge.GetDataCount(), 1);
    // Within the bytes: a short pixel list is filled up.
    const std::string text = ";Width\r\n2\r\n;Height\r\n2\r\n;Data\r\n-1\r\n";
    // The text is 34 bytes long and asks for four pixels, so it passes the bound. Its one value,
    // -1, becomes 0xFFFFFFFF.
    const ImageTXT fits = LoadWith<ImageTXT>(ImageByteArray(text.begin(), text.end()), L"x.txt");
    EXPECT_EQ(fits.IsLoaded(), 1);
    // The extra parentheses are needed: the macro would otherwise split the braced list at its
    // commas.
    EXPECT_EQ(fits.Pixels(), (std::vector<uint32_t>{0xFFFFFFFF, 0, 0, 0}));
}

// ---------------------------------------------------------------- refusals

TEST(ImageCodecs, RefusedSavesMakeNoFile)
{
    // The texts are compared exactly, including the full-width space or, for PRW, the line break
    // before the shared ending.
    ExpectRefusedSave<ImagePCX>("out.pcx", L"ＰＣＸ形式の出力はサポートしていません　");
    ExpectRefusedSave<ImagePNM>("out.ppm", L"ＰＮＭ形式の出力はサポートしていません　");
    ExpectRefusedSave<ImagePRW>("out.prw", L"ＰＲＷ形式の出力はサポートしていません\n");
}
