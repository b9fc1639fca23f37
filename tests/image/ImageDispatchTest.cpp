/*
 * Exercises the route a path takes through Image: which reader or writer gets the file, and what
 * the object reports afterwards. Each test that touches files writes them into its own scratch
 * folder, loads or saves them through Image or CImage, and compares pixels, depth and summary
 * text. Expected pixels are in bottom-row-first order, while CImage counts rows from the top.
 * Several tests hold a NoticeCapture during the calls, so messages meant for the user can be
 * counted or shown to be absent.
 */
#include <gtest/gtest.h>

#include <random>

#include "image/Image.h"
#include "tests/common/Scratch.h"
#include "tests/image/ImageTestUtil.h"

namespace {

std::string CodecFixture(const std::string& name)
{
    return ReadSysFile(FixtureSysPath("codecs/" + name));
}

// A fixture copied into the folder under another name; its program path.
std::wstring CopyAs(const ScratchFolder& folder, const std::string& fixture, const std::string& name)
{
    WriteSysFile(folder.Path() + "/" + name, CodecFixture(fixture));
    return folder.WidePath("/" + name);
}

// The fixtures' picture in the image's order (bottom row first).
const std::vector<uint32_t> kBottomUpPicture{0x00F8F8F8, 0xFF000000, 0xFF102040, 0xFFF80000, 0x8000F800, 0xFF0000F8};

// The expected result for formats that carry no alpha. Two of the six pixels change: 0x00F8F8F8
// becomes 0xFFF8F8F8 and 0x8000F800 becomes 0xFF00F800; the others are opaque already.
std::vector<uint32_t> OpaquePicture()
{
    std::vector<uint32_t> out = kBottomUpPicture;
    for (uint32_t& p : out)
        p |= 0xFF000000u;
    return out;
}

// The same seed gives the same picture on every run. All 32 bits are random whatever the depth, so
// a 24-bit or 8-bit image also holds arbitrary top bytes, and a test that sends it through a
// format without alpha must set them to 0xFF before comparing.
Image RandomImage(int w, int h, int depth, unsigned seed)
{
    Image image;
    image.Create(w, h);
    image.SetBitDepth(depth);
    std::mt19937 generator(seed);
    for (int64_t i = 0; i < image.GetPixelCount(); ++i)
        image.SetPixel(i, uint32_t(generator()));
    return image;
}

} // namespace

TEST(Image, PlatformCoderReadsPngWithAlpha)
{
    ScratchFolder folder;
    Image image;
    ASSERT_EQ(image.Load(CopyAs(folder, "alpha.png", "alpha.png").c_str()), 1);
    EXPECT_EQ(image.GetBitDepth(), 32);
    EXPECT_EQ(image.Pixels(), kBottomUpPicture);
    // Three pixels of 4 bytes make a 12-byte row; the minus sign marks a DIB stored bottom row
    // first.
    EXPECT_EQ(image.GetSummaryText(),
              CString(L"　　3 Ｘ 2　　32　　Pitch　-12 Bytes　　DIB Section　Yes　　Indexed　No"));
    EXPECT_EQ(image.GetPath(), CString(folder.WidePath("/alpha.png").c_str()));

    Image gif;
    ASSERT_EQ(gif.Load(CopyAs(folder, "indexed.gif", "indexed.gif").c_str()), 1);
    EXPECT_EQ(gif.GetBitDepth(), 8);
    EXPECT_EQ(gif.Pixels(), OpaquePicture());
    // The tail is 13 characters long: two wide spaces, the seven of "Indexed", one wide space and
    // "Yes".
    EXPECT_TRUE(gif.GetSummaryText().Right(13) == CString(L"　　Indexed　Yes"));
}

TEST(Image, OwnCodecsTakeWhatThePlatformCoderMustNot)
{
    ScratchFolder folder;
    NoticeCapture notices;
    // Qt could read these; the own codecs keep their results (alpha,
    // 16-bit samples).
    Image tga;
    ASSERT_EQ(tga.Load(CopyAs(folder, "tga32.tga", "x.tga").c_str()), 1);
    EXPECT_EQ(tga.Pixels(), kBottomUpPicture);
    Image ppm;
    ASSERT_EQ(ppm.Load(CopyAs(folder, "p6_16bit.ppm", "x.ppm").c_str()), 1);
    EXPECT_EQ(ppm.Pixels(), OpaquePicture());
    EXPECT_TRUE(notices.Shown().empty());
    CImage coder;
    // The platform coder alone fails on the same file, so the successful load above must have come
    // from an own codec.
    EXPECT_EQ(coder.Load(folder.WidePath("/x.ppm").c_str()), E_FAIL);
}

TEST(Image, UnknownExtensionsAreProbed)
{
    ScratchFolder folder;
    NoticeCapture notices;
    struct Case {
        const char* fixture;
        std::vector<uint32_t> pixels;
    };
    // A TGA, a PCX and a text image under a name no codec claims.
    for (const Case& c : {Case{"tga32.tga", kBottomUpPicture}, Case{"pcx24.pcx", OpaquePicture()},
                          Case{"text_sjis.txt", kBottomUpPicture}}) {
        Image image;
        // Each round overwrites the same picture.dat, so the name gives no hint and the codec has
        // to be found from the bytes.
        EXPECT_EQ(image.Load(CopyAs(folder, c.fixture, "picture.dat").c_str()), 1) << c.fixture;
        EXPECT_EQ(image.Pixels(), c.pixels) << c.fixture;
    }
    // A BMP read by FileIO alone finds the BMP codec by probing.
    Image bmp;
    WriteSysFile(folder.Path() + "/picture.dat", ReadSysFile(FixtureSysPath("bmp24_7x3.bmp")));
    // The first argument of FileIO is the direction: FALSE loads, TRUE stores.
    EXPECT_TRUE(bmp.FileIO(FALSE, folder.WidePath("/picture.dat").c_str()));
    EXPECT_EQ(bmp.GetWidth(), 7);
    // Binary bytes that no codec accepts are not a one-row text image.
    std::string binary(300, '\0');
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 7 % 256);
    // The line break ends a first "line" after 20 bytes, so the data could pass for text with rows
    // if only line ends were looked at. Two bytes replace two, so the size stays 300.
    binary.replace(20, 2, "\r\n");
    WriteSysFile(folder.Path() + "/noise.dat", binary);
    Image noise;
    EXPECT_EQ(noise.Load(folder.WidePath("/noise.dat").c_str()), 0);
    EXPECT_EQ(noise.IsLoaded(), 0);
    EXPECT_EQ(noise.GetSummaryText(), CString(L"このファイルはサポートしていません"));
    // Text that is not a text image neither.
    WriteSysFile(folder.Path() + "/prose.dat", "Dear reader,\r\nthis is text.\r\n");
    Image prose;
    EXPECT_EQ(prose.Load(folder.WidePath("/prose.dat").c_str()), 0);
}

TEST(Image, EmptyFilesFoldersAndHeaders)
{
    ScratchFolder folder;
    WriteSysFile(folder.Path() + "/empty.png", "");
    Image image;
    EXPECT_EQ(image.Load(folder.WidePath("/empty.png").c_str()), 0);
    EXPECT_EQ(image.Load(folder.WidePath().c_str()), 0);
    EXPECT_EQ(image.Load(L""), 0);
    WriteSysFile(folder.Path() + "/a.xyz", "abc");
    EXPECT_EQ(image.LoadHeader(folder.WidePath("/a.xyz").c_str()), 0);
    EXPECT_EQ(image.GetSummaryText(), CString(L"このファイルはサポートしていません"));
    // The path is kept even though the header read failed, so it cannot serve as a sign of
    // success.
    EXPECT_EQ(image.GetPath(), CString(folder.WidePath("/a.xyz").c_str()));
    // The object is reused after several failures, which must not spoil a later read. A header
    // read sets the size but leaves the pixel data empty.
    EXPECT_EQ(image.LoadHeader(CopyAs(folder, "p4.pbm", "b.pbm").c_str()), 1);
    EXPECT_EQ(image.GetWidth(), 10);
    EXPECT_EQ(image.GetDataCount(), 0);
}

TEST(Image, SavesThroughThePlatformCoderAndTheOwnCodecs)
{
    ScratchFolder folder;
    NoticeCapture notices;
    const Image image = RandomImage(5, 3, 32, 9);
    // Saving works on a copy, so the comparison below is against a picture that no Save call has
    // touched.
    Image saver(image);
    // PNG through the platform keeps alpha; TGA and text through the own codecs.
    for (const char* name : {"out.png", "out.tga", "out.xyz"}) {
        ASSERT_EQ(saver.Save(folder.WidePath(std::string("/") + name).c_str()), 1) << name;
        Image back;
        ASSERT_EQ(back.Load(folder.WidePath(std::string("/") + name).c_str()), 1) << name;
        EXPECT_EQ(back.Pixels(), image.Pixels()) << name;
    }
    // An 18-byte header and 4 bytes for each of the 5 x 3 = 15 pixels, 78 in all: the file is
    // uncompressed and nothing follows the pixels.
    EXPECT_EQ(ReadSysFile(folder.Path() + "/out.tga").size(), 18u + 4 * 15);
    // An extension that no codec claims is saved as a text image, which begins with this line.
    EXPECT_EQ(ReadSysFile(folder.Path() + "/out.xyz").substr(0, 8), ";Width\r\n");
    // Below 32 bits the platform writes 24 bits.
    Image opaque = RandomImage(4, 2, 8, 2);
    ASSERT_EQ(opaque.Save(folder.WidePath("/opaque.png").c_str()), 1);
    Image back;
    ASSERT_EQ(back.Load(folder.WidePath("/opaque.png").c_str()), 1);
    EXPECT_EQ(back.GetBitDepth(), 24);
    // The 24-bit file has no room for the random top byte, so it comes back as 0xFF while the
    // colours stay.
    EXPECT_EQ(back.GetPixel(0), opaque.GetPixel(0) | 0xFF000000u);
    EXPECT_TRUE(notices.Shown().empty());
}

TEST(Image, RefusedOwnStoreKeepsTheFile)
{
    ScratchFolder folder;
    NoticeCapture notices;
    Image image = RandomImage(2, 2, 32, 1);
    EXPECT_FALSE(image.FileIO(TRUE, folder.WidePath("/out.jpg").c_str()));
    EXPECT_FALSE(Exists(folder, "out.jpg"));
    // The refusal must come before the target is opened for writing, otherwise the old contents
    // would already be cut to nothing.
    WriteSysFile(folder.Path() + "/out.tif", "old");
    EXPECT_FALSE(image.FileIO(TRUE, folder.WidePath("/out.tif").c_str()));
    EXPECT_EQ(ReadSysFile(folder.Path() + "/out.tif"), "old");
    EXPECT_EQ(notices.Count(L"ＪＰＧ形式の出力はサポートしていません　ファイルサイズは０になります"), 1);
    // Through Save: the platform has no PCX encoder and the own codec refuses.
    EXPECT_EQ(image.Save(folder.WidePath("/out.pcx").c_str()), 0);
    EXPECT_FALSE(Exists(folder, "out.pcx"));
}

// An odd width of 13 makes the row padding matter: at 24 bits a row has 39 bytes of pixels but
// takes 40, because DIB rows end on 4-byte bounds. Code that ignored the pitch would drift by one
// byte per row.
TEST(Image, RowCopiesEqualThePixelByPixelWay)
{
    ScratchFolder folder;
    for (int depth : {24, 32}) {
        const Image image = RandomImage(13, 7, depth, unsigned(depth));
        CImage coder;
        ASSERT_TRUE(coder.CreateEx(13, 7, depth, BI_RGB, nullptr, depth == 32 ? CImage::createAlphaChannel : 0));
        image.ToCImage(coder);
        // Row y of the coder image (from the top) holds image row h - 1 - y.
        const auto* bits = static_cast<const BYTE*>(coder.GetBits());
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x) {
                const uint32_t p = image.GetPixelXY(x, 6 - y);
                // RGB() puts red in the lowest byte, the reverse of the image's order: 0xFF102040
                // becomes 0x00402010.
                EXPECT_EQ(coder.GetPixel(x, y), RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF));
                if (depth == 32) {
                    // GetPixel returns no alpha, so it is read from the fourth byte of the B, G,
                    // R, A pixel. The pitch is signed and GetBits points at the top row, so the
                    // product also works for bottom-up storage.
                    EXPECT_EQ(bits[int64_t(y) * coder.GetPitch() + 4 * x + 3], p >> 24);
                }
            }
        Image back;
        back.FromCImage(coder);
        // At 24 bits the coder image has lost the random top bytes, and FromCImage fills in 0xFF.
        std::vector<uint32_t> want = image.Pixels();
        if (depth == 24)
            for (uint32_t& p : want)
                p |= 0xFF000000u;
        EXPECT_EQ(back.Pixels(), want) << depth;
        EXPECT_EQ(back.GetBitDepth(), depth);
        // A save turns the rows over for the writer and back: the coder
        // image is as it was, and the file holds the picture upright.
        ASSERT_EQ(coder.Save(folder.WidePath("/rows.png").c_str()), S_OK);
        Image again, loaded;
        again.FromCImage(coder);
        EXPECT_EQ(again.Pixels(), want) << depth;
        ASSERT_EQ(loaded.Load(folder.WidePath("/rows.png").c_str()), 1);
        EXPECT_EQ(loaded.Pixels(), want) << depth;
    }
}

TEST(Image, PlatformCoderBoundsAndTexts)
{
    ScratchFolder folder;
    CImage coder;
    // The picture has 3 x 2 = 6 pixels, one more than the bound of 5 passed here.
    EXPECT_EQ(coder.Load(CopyAs(folder, "alpha.png", "a.png").c_str(), 5), E_OUTOFMEMORY);
    EXPECT_EQ(coder.Load(folder.WidePath("/missing.png").c_str()), HRESULT_FILE_NOT_FOUND);
    EXPECT_EQ(CoderFailureText(false, E_FAIL), CString(L"GDI+ Load image failed : 80004005 - Unspecified error"));
    EXPECT_EQ(CoderFailureText(true, HRESULT_FILE_NOT_FOUND),
              CString(L"GDI+ Save image failed : 80070002 - The system cannot find the file specified."));
}

TEST(Image, ExtensionPredicates)
{
    struct Case {
        const wchar_t* path;
        bool image, meta, texture;
    };
    // The cases mix upper and lower case, a folder prefix and a name with no extension. The
    // texture set is narrower than the image set: .JPG belongs to it but .jpeg does not, and
    // metafiles count only for the second predicate.
    const Case cases[] = {
        {L"A.JPEG", true, true, false}, {L"a.jpeg", true, true, false}, {L"x\\b.JPG", true, true, true},
        {L"c.png", true, true, true},   {L"d.epx", true, true, false},  {L"e.ajp", true, true, false},
        {L"f.emf", false, true, false}, {L"g.wmf", false, true, false}, {L"h.txt", false, false, false},
        {L"noext", false, false, false}, {L"i.tiff", true, true, false}, {L"j.gif", true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsImageExt(c.path), c.image) << c.path;
        EXPECT_EQ(IsImageOrMetaExt(c.path), c.meta) << c.path;
        EXPECT_EQ(IsTextureImageExt(c.path), c.texture) << c.path;
    }
}
