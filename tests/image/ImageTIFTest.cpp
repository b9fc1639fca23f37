/*
 * Loads TIFF files through ImageTIF and compares the pixels, page counts and texts with values
 * computed here. Fixture files cover the kinds of layout and compression, while SmallTiff builds
 * files in memory so that a single directory entry can be changed. Rows are stored bottom up, so
 * the checks turn y round before they read a pixel. The later tests ask for refusal: unusable
 * entries, looping directories and pages that together pass the pixel limit must leave no
 * oversized image behind.
 */
#include <gtest/gtest.h>

#include "image/ImageTIF.h"
#include "tests/image/ImageTestUtil.h"

namespace {

// Red rises from left to right, green from top to bottom, and blue changes with each step, so
// swapped axes or channels show. In a 9 x 7 picture (4, 3) gives red 127, green 127 and blue 259 %
// 256 = 3. The max keeps a side of 1 from dividing by zero.
uint32_t PicturePixel(int x, int y, int w, int h)
{
    const uint32_t r = uint32_t(x * 255 / std::max(w - 1, 1)), g = uint32_t(y * 255 / std::max(h - 1, 1)),
                   b = uint32_t((x + y) * 37 % 256);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

ImageTIF LoadTif(const ImageByteArray& bytes)
{
    return LoadWith<ImageTIF>(bytes, L"x.tif");
}

ImageTIF LoadTif(const std::string& name)
{
    return LoadTif(FixtureBytes(name));
}

// The image against the fixtures' picture, row y of the picture at the top.
void ExpectPicture(const ImageRoot& image, int w, int h)
{
    // A failed ASSERT leaves only this function, so the caller goes on. The size comes first
    // because the loop reads by w and h.
    ASSERT_EQ(image.GetWidth(), w);
    ASSERT_EQ(image.GetHeight(), h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(image.GetPixelXY(x, h - 1 - y), PicturePixel(x, y, w, h)) << x << "," << y;
}

// A little-endian TIFF of one page: entries (tag, type, count, value) and
// data placed at offset 8; the IFD follows the data.
ImageByteArray SmallTiff(std::vector<std::array<uint32_t, 4>> entries, const ImageByteArray& data)
{
    // Bytes 4 to 7 are filled in below, once the data's length is known. A directory has to start
    // at an even offset, hence the padding byte. Each value is written as four little-endian
    // bytes, which also puts a SHORT where a reader expects it.
    ImageByteArray b = {'I', 'I', 42, 0, 0, 0, 0, 0};
    b.insert(b.end(), data.begin(), data.end());
    if (b.size() % 2)
        b.push_back(0);
    const uint32_t ifd = uint32_t(b.size());
    for (int i = 0; i < 4; ++i)
        b[size_t(4 + i)] = uint8_t(ifd >> (8 * i));
    const auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    put(uint32_t(entries.size()), 2);
    for (const auto& e : entries) {
        put(e[0], 2);
        put(e[1], 2);
        put(e[2], 4);
        put(e[3], 4);
    }
    put(0, 4);
    return b;
}

// 2 x 2 pixels of 24 bits at offset 8.
ImageByteArray Rgb2x2(std::vector<std::array<uint32_t, 4>> extra = {})
{
    std::vector<std::array<uint32_t, 4>> e = {{256, 3, 1, 2}, {257, 3, 1, 2}, {258, 3, 1, 24}, {259, 3, 1, 1},
                                               {262, 3, 1, 2}, {273, 4, 1, 8},  {279, 4, 1, 12}};
    // Extra entries are added and do not replace one of the same tag. The sort puts the directory
    // into the ascending tag order TIFF asks for.
    e.insert(e.end(), extra.begin(), extra.end());
    std::sort(e.begin(), e.end());
    return SmallTiff(e, ImageByteArray{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
}

} // namespace

TEST(ImageTIF, StripsInEitherByteOrder)
{
    const ImageTIF le = LoadTif("rgb_le_3strips.tif"), be = LoadTif("rgb_be_3strips.tif");
    ExpectPicture(le, 9, 7);
    EXPECT_EQ(le.Pixels(), be.Pixels());
    EXPECT_EQ(le.IsLoaded(), 1);
    EXPECT_EQ(le.GetBitDepth(), 24);
    // A single strip with a wrong byte count runs to the end of the file.
    ExpectPicture(LoadTif("rgb_wrong_count.tif"), 9, 7);
    // A big-endian SHORT held in the entry.
    const ImageTIF w300 = LoadTif("grey8_be_w300.tif");
    EXPECT_EQ(w300.GetWidth(), 300);
    EXPECT_EQ(w300.GetPixelXY(255, 0), 0xFFFFFFFFu);
}

TEST(ImageTIF, SmallDepthsKeepRowsOnBytes)
{
    // Ten pixels of one bit take two bytes a row, and the last six bits are padding. Without
    // skipping them the second row would start too early.
    const ImageTIF bw = LoadTif("bw1_w10.tif");
    ASSERT_EQ(bw.GetWidth(), 10);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(bw.GetPixelXY(x, 3 - y), (x + y) % 2 == 0 ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
    const ImageTIF grey = LoadTif("grey4_w5.tif");
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(grey.GetPixelXY(x, 2 - y), 0xFF000000u | uint32_t((x + y) % 16 * 17) * 0x010101u);
}

TEST(ImageTIF, TilesAndPackBits)
{
    const ImageTIF tiled = LoadTif("rgb_tiled.tif");
    ExpectPicture(tiled, 32, 16);
    EXPECT_NE(tiled.GetSummaryText().Find(L"　Tile 16 Ｘ 16"), -1);
    const ImageTIF packed = LoadTif("grey8_packbits.tif");
    const ImageByteArray raw = FixtureBytes("grey8_packbits.raw");
    ASSERT_EQ(packed.GetPixelCount(), 240);
    for (int i = 0; i < 240; ++i)
        EXPECT_EQ(packed.GetPixelXY(i % 40, 5 - i / 40), 0xFF000000u | raw[size_t(i)] * 0x010101u);

    ImageByteArray out;
    // 2 copies three literal bytes, 0xFE (-2) repeats the next byte three times and 0x80 does
    // nothing. The final 0 asks for one literal that is not there, and decoding still succeeds.
    // The second call replaces the six bytes and stops at its limit of 4.
    const uint8_t runs[] = {2, 'a', 'b', 'c', 0xFE, 'x', 0x80, 0};
    EXPECT_TRUE(PackBitsDecode(out, runs, sizeof runs, 100));
    EXPECT_EQ(out, (ImageByteArray{'a', 'b', 'c', 'x', 'x', 'x'}));
    PackBitsDecode(out, runs, sizeof runs, 4);
    EXPECT_EQ(out.size(), 4u);
}

TEST(ImageTIF, PagesTheOwnDecodersDoNotKnowGoToTheLibrary)
{
    // LZW first page, raw second: the raw page is shown.
    ImageTIF two = LoadTif("two_pages_lzw_raw.tif");
    EXPECT_EQ(two.GetPageCount(), 2u);
    ExpectPicture(two, 8, 6);
    EXPECT_EQ(two.IsLoaded(), 1);
    ASSERT_TRUE(two.SelectPage(0));
    ExpectPicture(two, 12, 10);
    EXPECT_FALSE(two.SelectPage(2));

    // CMYK: white, cyan, magenta, black.
    const ImageTIF cmyk = LoadTif("cmyk.tif");
    EXPECT_EQ(cmyk.IsLoaded(), 1);
    const uint32_t expected[] = {0xFFFFFFFF, 0xFF00FFFF, 0xFFFF00FF, 0xFF000000};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(cmyk.GetPixelXY(x, 1), expected[x]) << x;

    // 16-bit grey: the high byte of each value.
    const ImageTIF grey16 = LoadTif("grey16_le.tif");
    EXPECT_EQ(grey16.IsLoaded(), 1);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(grey16.GetPixelXY(x, 3) & 0xFF, uint32_t(x * 4000) >> 8) << x;

    // 48 bits: the high byte of each sample in a little-endian file.
    const ImageTIF rgb48 = LoadTif("rgb48_le.tif");
    // Red is 0x40 * x and the other channels are fixed, so x = 2 gives 0xFF8080C0.
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(rgb48.GetPixelXY(x, 0), 0xFF0080C0u | uint32_t(0x40 * x) << 16) << x;
}

TEST(ImageTIF, PagesNeitherCanDecodeFail)
{
    // An unknown compression that the library cannot read either.
    const ImageTIF odd = LoadTif(Rgb2x2({{259, 3, 1, 7777}}));
    EXPECT_EQ(odd.IsLoaded(), 0);
}

TEST(ImageTIF, APageWithoutStripsOrTilesIsNotLoaded)
{
    // Size and depth, but no offsets of pixel data: nothing of its size is decoded.
    const std::vector<std::array<uint32_t, 4>> header = {{256, 3, 1, 9}, {257, 3, 1, 7}, {258, 3, 1, 8},
                                                         {259, 3, 1, 1}, {262, 3, 1, 1}};
    // With no data the directory starts at offset 8. The strip added below is 9 * 7 = 63 bytes,
    // one for each pixel.
    const ImageTIF bare = LoadTif(SmallTiff(header, {}));
    EXPECT_EQ(bare.IsLoaded(), 0);
    // With its strip the same page loads whole.
    std::vector<std::array<uint32_t, 4>> withStrip = header;
    withStrip.push_back({273, 4, 1, 8});
    withStrip.push_back({279, 4, 1, 63});
    const ImageTIF whole = LoadTif(SmallTiff(withStrip, ImageByteArray(63, 0x80)));
    EXPECT_EQ(whole.IsLoaded(), 1);
    EXPECT_EQ(whole.GetDataCount(), 63);
}

TEST(ImageTIF, BoundsRefuseThePage)
{
    struct Case {
        const char* what;
        std::vector<std::array<uint32_t, 4>> extra;
    };
    // Each case spoils one property of a 2 x 2 file that loads otherwise. 100000 x 100000 is 10^10
    // pixels, more than 32 bits hold. A width of 20 needs 20 * 2 * 3 = 120 bytes, but the file has
    // only 8 + 12 + 90 = 110.
    const Case cases[] = {
        {"BitsPerSample count 9", {{258, 3, 9, 8}}},
        {"ColorMap on 24 bits", {{320, 3, 3 << 24, 8}}},
        {"tile width 0", {{322, 3, 1, 0}, {323, 3, 1, 2}, {324, 4, 1, 8}, {325, 4, 1, 12}}},
        {"huge size", {{256, 4, 1, 100000}, {257, 4, 1, 100000}}},
        {"more pixels than the file holds", {{256, 3, 1, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::array<uint32_t, 4>> e = {{256, 3, 1, 2}, {257, 3, 1, 2}, {258, 3, 1, 24}, {259, 3, 1, 1},
                                                   {262, 3, 1, 2}, {273, 4, 1, 8},  {279, 4, 1, 12}};
        for (const auto& x : c.extra) {
            // An entry of the same tag is overwritten, so the directory never holds the good and
            // the bad value together.
            const auto same = std::find_if(e.begin(), e.end(), [&](const auto& y) { return y[0] == x[0]; });
            if (same != e.end())
                *same = x;
            else
                e.push_back(x);
        }
        std::sort(e.begin(), e.end());
        const ImageTIF image = LoadTif(SmallTiff(e, ImageByteArray(12, 7)));
        EXPECT_EQ(image.IsLoaded(), 0);
        // Sizes are refused before the pixels are made.
        if (c.extra[0][0] == 256) {
            EXPECT_EQ(image.GetDataCount(), 0);
        }
    }
    // The unspoilt file loads, so the refusals above come from the changed entries.
    EXPECT_EQ(LoadTif(Rgb2x2()).IsLoaded(), 1);
}

TEST(ImageTIF, LoopingIFDsStop)
{
    const ImageTIF loop = LoadTif("loop_ifd.tif");
    EXPECT_EQ(loop.GetPageCount(), 1u);
    ExpectPicture(loop, 4, 2);
}

TEST(ImageTIF, TextsAndHeaderRead)
{
    EXPECT_EQ(TiffTagName(260), CString(L"? 0x0104 ?          260  "));
    EXPECT_EQ(TiffTagName(321), CString(L"? 0x0141 ?               "));
    EXPECT_EQ(TiffTagName(400), CString(L"?? 400 ??"));
    EXPECT_EQ(TiffTagName(256), CString(L"ImageWidth               "));
    // The detail text lines up its columns by this width, so a name of another length would shift
    // the rest of its line.
    for (int tag = 254; tag <= 335; ++tag)
        EXPECT_EQ(TiffTagName(tag).GetLength(), 25) << tag;

    ImageTIF header;
    EXPECT_TRUE(WithLoadingArchive(FixtureBytes("rgb_le_3strips.tif"), L"x.tif",
                                   [&](CArchive& ar) { return header.ReadHeader(ar); }));
    EXPECT_EQ(header.GetWidth(), 9);
    EXPECT_EQ(header.GetHeight(), 7);
    EXPECT_EQ(header.GetBitDepth(), 24);
    // ReadHeader fills in the sizes and the texts but makes no pixels.
    EXPECT_EQ(header.GetDataCount(), 0);
    EXPECT_EQ(header.GetSummaryText(),
              CString(L"　　9 Ｘ 7 　 344 Byte　　24    II    42    " + std::to_wstring(header.FirstIFD)
                      + L"    1    9 無圧縮 (1) ＲＧＢ (V4,V5,V6) "));
    const CString dump = header.GetDetailText();
    // "%04X %s %2d %2d %x ": the name is 25 characters wide.
    const std::wstring first = L"0100 ImageWidth" + std::wstring(16, L' ') + L" 3  1 9 \r\n";
    EXPECT_EQ(dump.Left(int(first.size())), CString(first));
    const std::wstring compression = L"0103 Compression" + std::wstring(15, L' ') + L" 3  1 1 無圧縮     (1)\r\n";
    EXPECT_NE(dump.Find(compression.c_str()), -1);

    // It has to exist before Serialize runs, since it collects only what is shown while it lives.
    NoticeCapture notices;
    ImageTIF store;
    store.Create(2, 2);
    EXPECT_TRUE(StoredBytes(L"x.tif", [&](CArchive& ar) { store.Serialize(ar); }).empty());
    ASSERT_EQ(notices.Shown().size(), 1u);
    EXPECT_EQ(notices.Shown()[0], L"ＴＩＦ形式の出力はサポートしていません　ファイルサイズは０になります");
}

TEST(ImageTIF, PagesTogetherStayWithinTheBound)
{
    // Many directories over one strip: the pages stop being made once all
    // of them together would pass the bound of one image.
    ImageByteArray b = Rgb2x2();
    const uint32_t ifd = GetUInt32LE(b, 4, 8);
    // The directory is a two-byte count, seven entries of 12 bytes and a four-byte link to the
    // next: 90 bytes.
    const size_t entries = 7, ifdBytes = 2 + 12 * entries + 4;
    ImageByteArray one(b.begin() + ifd, b.begin() + ptrdiff_t(ifd + ifdBytes));
    b.resize(ifd);
    for (int i = 0; i < 50; ++i) {
        // The directories lie 90 bytes apart from offset 20, so the first links to 110; the last
        // holds 0, which ends the chain.
        const uint32_t next = i + 1 < 50 ? uint32_t(ifd + (i + 1) * ifdBytes) : 0;
        for (int k = 0; k < 4; ++k)
            one[ifdBytes - 4 + size_t(k)] = uint8_t(next >> (8 * k));
        b.insert(b.end(), one.begin(), one.end());
    }
    // Each page has 4 pixels, so 40 allows ten. The other 40 pages are still counted but stay
    // empty.
    SetImagePixelLimit(40);
    const ImageTIF image = LoadTif(b);
    SetImagePixelLimit(0);
    EXPECT_EQ(image.GetPageCount(), 50u);
    int64_t total = 0;
    int made = 0;
    for (const ImageRoot& page : image.Pages) {
        total += page.GetDataCount();
        made += page.GetDataCount() > 0;
    }
    EXPECT_EQ(made, 10);
    EXPECT_LE(total, 40);
    EXPECT_EQ(image.IsLoaded(), 1);
}
