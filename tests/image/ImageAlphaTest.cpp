// Alpha pictures from two renderings, images drawn into contexts and EMF
// files (checked record by record and played back), rendered polygon sets
// and model thumbnails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geometry/Eye.h"
#include "gl/RenderPgonsGL.h"
#include "image/ImageAlpha.h"
#include "platform/EmfRecords.h"
#include "platform/FileApi.h"
#include "platform/MetaFileDC.h"
#include "platform/Rle8.h"
#include "platform/SysPath.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/TempFolders.h"
#include "tests/common/MemoryPicture.h"
#include "tests/common/Scratch.h"
#include "tests/gl/PgonsScenes.h"
#include "tests/system/SettingsFixture.h"

namespace {

using namespace pgons_scenes;

i_DIB Filled(int w, int h, std::initializer_list<uint32_t> values)
{
    i_DIB dib;
    dib.Create(w, h);
    std::copy(values.begin(), values.end(), dib.Pixels().begin());
    return dib;
}

std::vector<uint8_t> FileBytes(const std::wstring& path)
{
    const std::string s = ReadSysFile(ToSysPath(path));
    return std::vector<uint8_t>(s.begin(), s.end());
}

// The records of an EMF file after its header, EMR_EOF included.
std::vector<EmfRecord> Records(const std::vector<uint8_t>& bytes, ENHMETAHEADER& header)
{
    EmfReader reader;
    std::vector<EmfRecord> out;
    if (!reader.Open(ByteView(bytes.data(), bytes.size())))
        return out;
    header = reader.Header();
    EmfRecord rec;
    while (reader.Next(rec))
        if (rec.type != EMR_HEADER)
            out.push_back(rec);
    return out;
}

int CountType(const std::vector<EmfRecord>& records, DWORD type)
{
    return int(std::count_if(records.begin(), records.end(), [type](const EmfRecord& r) { return r.type == type; }));
}

const EmfRecord* FindType(const std::vector<EmfRecord>& records, DWORD type)
{
    for (const EmfRecord& r : records)
        if (r.type == type)
            return &r;
    return nullptr;
}

// The 0.01-mm frame edge of n pixels at the header's reference size.
LONG FrameOf(LONG n, LONG mm, LONG device)
{
    return LONG(std::lround(n * 100.0 * mm / device));
}

// The pixels of an EMF of the image played over the background that differ
// from the image's opaque pixels, or from the background where it is clear.
int PlayedMisses(const std::wstring& path, const i_DIB& image, COLORREF background)
{
    const int w = image.Width(), h = image.Height();
    HENHMETAFILE mf = GetEnhMetaFileW(path.c_str());
    if (!mf)
        return -1;
    MemoryPicture shown(w, h);
    const RECT all{0, 0, w, h};
    shown.dc.FillSolidRect(&all, background);
    const bool played = PlayEnhMetaFile(shown.dc.GetSafeHdc(), mf, &all);
    DeleteEnhMetaFile(mf);
    if (!played)
        return -1;
    int misses = 0;
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
            // Image rows are bottom-up.
            const uint32_t p = image.Pixels()[size_t(r) * size_t(w) + size_t(x)];
            const COLORREF want = p >> 24 ? RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF) : background;
            misses += shown.dc.GetPixel(x, h - 1 - r) != want;
        }
    return misses;
}

// An image of clear pixels around opaque rectangles of the colours, one
// after another across the image.
i_DIB Blocks(int w, int h, const std::vector<uint32_t>& colours)
{
    i_DIB dib;
    dib.Create(w, h);
    const int n = int(colours.size());
    for (int r = 2; r < h - 2; ++r)
        for (int x = 2; x < w - 2; ++x)
            dib.Pixels()[size_t(r) * size_t(w) + size_t(x)] = 0xFF000000u | colours[size_t((x - 2) * n / (w - 4))];
    return dib;
}

// A height field of n x n quads, each facing its own way.
d3D_Pgons1 Bumps(int n)
{
    d3D_Pgons1 set;
    const auto z = [n](int i, int j) { return 0.15 * std::sin(i * 7.0 / n) * std::cos(j * 5.0 / n + i * 0.3); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            P3A quad;
            for (const auto& [a, b] : {std::pair{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}})
                quad.Add(P3(double(a) / n, double(b) / n, z(a, b)));
            set.AddFacePoints(quad);
        }
    set.SetColor(0x3080C0);
    return set;
}

} // namespace

TEST(ImageAlpha, SizesFromTheConstructorsAndSetSize)
{
    ImageAlpha zero(0);
    EXPECT_TRUE(zero.Prepare());
    EXPECT_EQ(zero.GetWidth(), 10);
    EXPECT_EQ(zero.GetHeight(), 10);
    EXPECT_EQ(zero.GetDIB().Width(), 10);

    ImageAlpha a(7);
    EXPECT_FALSE(a.SetSize(0, 8));
    EXPECT_EQ(a.GetWidth(), 7);
    EXPECT_EQ(a.GetHeight(), 7);
    EXPECT_TRUE(a.SetSize(6, 0));
    EXPECT_EQ(a.GetHeight(), 6);

    // Renderings larger than the layer's memory DCs: not ready, no picture.
    ImageAlpha huge(20000);
    EXPECT_FALSE(huge.Prepare());
    EXPECT_FALSE(huge.IsReady());
    EXPECT_TRUE(huge.GetDIB().IsEmpty());

    struct Case {
        RECT r;
        int w, h;
    } cases[] = {{{0, 0, 30, 0}, 30, 30}, {{5, 5, 35, 25}, 30, 20}, {{0, 0, 0, 20}, 0, 0}};
    for (const Case& c : cases) {
        const ImageAlpha fromRect(c.r);
        EXPECT_EQ(fromRect.GetWidth(), c.w);
        EXPECT_EQ(fromRect.GetHeight(), c.h);
    }
}

TEST(ImageAlpha, PixelsEqualInBothRenderingsBecomeOpaqueOthersTransparentBlack)
{
    ImageAlpha alpha(0);
    ASSERT_TRUE(alpha.SetSize(8, 4));
    CDC* grey = alpha.GetDCGrey();
    CDC* white = alpha.GetDCWhite();
    ASSERT_TRUE(alpha.IsReady());
    for (CDC* dc : {grey, white}) {
        const RECT block{1, 1, 3, 3};
        dc->FillSolidRect(&block, RGB(255, 0, 0));
        dc->SetPixel(5, 1, 0x808080); // the scene may hold either background colour
        dc->SetPixel(6, 1, 0xFFFFFF);
    }
    grey->SetPixel(7, 2, RGB(0, 0, 255)); // drawn on one only
    const i_DIB image = alpha.GetDIB();
    ASSERT_EQ(image.Width(), 8);
    ASSERT_EQ(image.Height(), 4);
    // Image rows are bottom-up: context row y is image row 3 - y.
    EXPECT_EQ(image.GetPixel(1, 2), 0xFFFF0000u);
    EXPECT_EQ(image.GetPixel(2, 1), 0xFFFF0000u);
    EXPECT_EQ(image.GetPixel(5, 2), 0xFF808080u);
    EXPECT_EQ(image.GetPixel(6, 2), 0xFFFFFFFFu);
    EXPECT_EQ(image.GetPixel(7, 1), 0u);
    EXPECT_EQ(image.GetPixel(0, 0), 0u);
    EXPECT_EQ(image.GetPixel(7, 3), 0u);
    EXPECT_TRUE(image.HasAlpha());

    EXPECT_TRUE(alpha.Release());
    EXPECT_FALSE(alpha.IsReady());
}

TEST(FitRectToImage, CentresTheLargestRectangleOfTheImageShape)
{
    struct Case {
        RECT r;
        int w, h;
        CRect fit;
    } cases[] = {
        {{0, 0, 100, 50}, 200, 200, {25, 0, 75, 50}},
        {{0, 0, 0, 50}, 200, 200, {0, 0, 200, 200}},
        {{10, 10, 110, 210}, 100, 50, {10, 85, 110, 135}},
        {{0, 0, 10, 10}, 0, 0, {0, 0, 10, 10}}, // an empty image counts as 1 x 1
        {{0, 0, 9, 4}, 3, 2, {1, 0, 7, 4}},
    };
    for (const Case& c : cases) {
        i_DIB dib;
        dib.Create(c.w, c.h);
        const CRect got = FitRectToImage(c.r, dib);
        EXPECT_EQ(got, c.fit) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
    }
}

TEST(DrawImageToDC, BlendsStraightAlphaAndStretchesImagesWithout)
{
    MemoryPicture black(4, 4);
    const CRect all(0, 0, 4, 4);
    black.dc.FillSolidRect(&all, RGB(0, 0, 0));
    // Half-transparent mid grey over black: 0x40 when blended as straight
    // alpha, 0x80 when the straight colour were taken as premultiplied.
    ASSERT_TRUE(DrawImageToDC(&black.dc, all, Filled(1, 1, {0x80808080})));
    const COLORREF blended = black.dc.GetPixel(2, 2);
    EXPECT_NEAR(GetRValue(blended), 0x40, 2);
    EXPECT_NEAR(GetGValue(blended), 0x40, 2);

    MemoryPicture plain(4, 4);
    ASSERT_TRUE(DrawImageToDC(&plain.dc, all, Filled(1, 1, {0x00FF0000}))); // no alpha: drawn opaque
    EXPECT_EQ(plain.dc.GetPixel(1, 1), RGB(255, 0, 0));

    EXPECT_FALSE(DrawImageToDC(&plain.dc, all, i_DIB()));
    EXPECT_FALSE(DrawImageToDC(nullptr, all, Filled(1, 1, {0x80808080})));
    EXPECT_FALSE(DrawImageToDC(nullptr, all, Filled(1, 1, {0xFF})));
}

TEST(WriteImageEMF, AnImageWithAlphaIsOnePremultipliedBlendOfItsSize)
{
    TempFolder dir;
    const std::wstring path = dir / L"new\\deeper\\a.emf";
    // 3 x 2, bottom row first: opaque red, half-transparent white, clear.
    const i_DIB image = Filled(3, 2, {0xFFFF0000, 0x80FFFFFF, 0, 0xFF00FF00, 0xFF0000FF, 0});
    ASSERT_TRUE(WriteImageEMF(image, path));
    ENHMETAHEADER h;
    const std::vector<uint8_t> bytes = FileBytes(path);
    const std::vector<EmfRecord> records = Records(bytes, h);
    EXPECT_EQ(h.rclBounds.left, 0);
    EXPECT_EQ(h.rclBounds.top, 0);
    EXPECT_EQ(h.rclBounds.right, 2);
    EXPECT_EQ(h.rclBounds.bottom, 1);
    EXPECT_EQ(h.rclFrame.left, 0);
    EXPECT_EQ(h.rclFrame.right, FrameOf(3, h.szlMillimeters.cx, h.szlDevice.cx));
    EXPECT_EQ(h.rclFrame.bottom, FrameOf(2, h.szlMillimeters.cy, h.szlDevice.cy));
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().type, EMR_EOF);
    EXPECT_EQ(CountType(records, EMR_ALPHABLEND), 1);
    EXPECT_EQ(CountType(records, EMR_STRETCHDIBITS), 0);

    const EmfRecord* blend = FindType(records, EMR_ALPHABLEND);
    ASSERT_NE(blend, nullptr);
    const ByteView& v = blend->bytes;
    EXPECT_EQ(v.I32(24), 0); // destination
    EXPECT_EQ(v.I32(28), 0);
    EXPECT_EQ(v.I32(32), 3);
    EXPECT_EQ(v.I32(36), 2);
    EXPECT_EQ(v.U8(40), AC_SRC_OVER);
    EXPECT_EQ(v.U8(42), 255);
    EXPECT_EQ(v.U8(43), AC_SRC_ALPHA);
    EXPECT_EQ(v.U32(84), 108u); // header offset
    EXPECT_EQ(v.I32(100), 3);   // source size
    EXPECT_EQ(v.I32(104), 2);
    const ByteView bmi = v.Sub(v.U32(84), v.U32(88));
    EXPECT_EQ(bmi.I32(4), 3);
    EXPECT_EQ(bmi.I32(8), 2); // bottom-up
    EXPECT_EQ(bmi.U16(14), 32);
    const ByteView bits = v.Sub(v.U32(92), v.U32(96));
    ASSERT_EQ(bits.size(), 24u);
    EXPECT_EQ(bits.U32(0), 0xFFFF0000u);
    EXPECT_EQ(bits.U32(4), 0x80808080u); // premultiplied white at half alpha
    EXPECT_EQ(bits.U32(8), 0u);
    EXPECT_EQ(bits.U32(16), 0xFF0000FFu);
    ASSERT_TRUE(v.ok() && bmi.ok() && bits.ok());

    // Played back over white: opaque pixels as they are, clear ones keep
    // the background, the half-transparent one lies between.
    HENHMETAFILE mf = GetEnhMetaFileW(path.c_str());
    ASSERT_NE(mf, nullptr);
    MemoryPicture shown(3, 2);
    const RECT all{0, 0, 3, 2};
    shown.dc.FillSolidRect(&all, RGB(255, 255, 255));
    EXPECT_TRUE(PlayEnhMetaFile(shown.dc.GetSafeHdc(), mf, &all));
    DeleteEnhMetaFile(mf);
    EXPECT_EQ(shown.dc.GetPixel(0, 1), RGB(255, 0, 0));     // bottom row
    EXPECT_EQ(shown.dc.GetPixel(1, 0), RGB(0, 0, 255));     // top row
    EXPECT_EQ(shown.dc.GetPixel(2, 0), RGB(255, 255, 255)); // transparent
    EXPECT_EQ(shown.dc.GetPixel(1, 1), RGB(255, 255, 255)); // white at half alpha over white
}

TEST(WriteImageEMF, AnOpaqueImageIsOneHalftoneStretchAndAnEmptyOneNoPicture)
{
    TempFolder dir;
    ENHMETAHEADER h;
    ASSERT_TRUE(WriteImageEMF(Filled(2, 2, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}), dir / L"o.emf"));
    const std::vector<uint8_t> opaque = FileBytes(dir / L"o.emf");
    const std::vector<EmfRecord> records = Records(opaque, h);
    EXPECT_EQ(CountType(records, EMR_STRETCHDIBITS), 1);
    EXPECT_EQ(CountType(records, EMR_ALPHABLEND), 0);
    const EmfRecord* mode = FindType(records, EMR_SETSTRETCHBLTMODE);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->bytes.U32(8), uint32_t(HALFTONE));
    EXPECT_EQ(h.rclBounds.right, 1);

    ASSERT_TRUE(WriteImageEMF(i_DIB(), dir / L"e.emf"));
    const std::vector<uint8_t> empty = FileBytes(dir / L"e.emf");
    const std::vector<EmfRecord> none = Records(empty, h);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].type, EMR_EOF);
}

// An image of clear and opaque pixels with few colours becomes a mask ANDed
// and the colours ORed, both run-length coded, when that is smaller than its
// pixels; any other image stays one blend. Played back, every form shows
// the image over any background.
TEST(WriteImageEMF, AClearAndOpaqueImageOfFewColoursIsAMaskAndColoursInRuns)
{
    TempFolder dir;
    std::vector<uint32_t> many;
    for (uint32_t c = 0; c < 300; ++c)
        many.push_back(c * 0x010305u);
    i_DIB speckled = Blocks(40, 30, {0xFF0000, 0x00FF00});
    for (size_t k = 0; k < speckled.Pixels().size(); k += 2)
        speckled.Pixels()[k] = 0xFF000000u | uint32_t(k % 7) * 0x203040u;
    const struct {
        const char* name;
        i_DIB image;
        bool runs;
    } cases[] = {
        {"red, black and blue blocks", Blocks(120, 80, {0xFF0000, 0x000000, 0x0000FF}), true},
        {"a white block", Blocks(40, 30, {0xFFFFFF}), true},
        {"300 colours", Blocks(600, 20, many), false},
        {"every other pixel another colour", speckled, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = dir / L"runs.emf";
        ASSERT_TRUE(WriteImageEMF(c.image, path));
        ENHMETAHEADER h;
        const std::vector<uint8_t> bytes = FileBytes(path);
        const std::vector<EmfRecord> records = Records(bytes, h);
        const size_t pixelBytes = c.image.Pixels().size() * 4;
        if (c.runs) {
            EXPECT_EQ(CountType(records, EMR_ALPHABLEND), 0);
            ASSERT_EQ(CountType(records, EMR_STRETCHDIBITS), 2);
            std::vector<uint32_t> rops;
            for (const EmfRecord& r : records)
                if (r.type == EMR_STRETCHDIBITS) {
                    rops.push_back(r.bytes.U32(68));
                    const ByteView bmi = r.bytes.Sub(r.bytes.U32(48), r.bytes.U32(52));
                    EXPECT_EQ(bmi.U16(14), 8);
                    EXPECT_EQ(bmi.U32(16), BI_RLE8);
                    EXPECT_GT(bmi.I32(8), 0); // bottom-up, as run-length coding must be
                }
            EXPECT_EQ(rops, (std::vector<uint32_t>{SRCAND, SRCPAINT}));
            EXPECT_LT(bytes.size(), pixelBytes);
        } else {
            EXPECT_EQ(CountType(records, EMR_ALPHABLEND), 1);
            EXPECT_EQ(CountType(records, EMR_STRETCHDIBITS), 0);
        }
        EXPECT_EQ(PlayedMisses(path, c.image, RGB(255, 255, 255)), 0);
        EXPECT_EQ(PlayedMisses(path, c.image, RGB(0, 0, 0)), 0);
    }
}

TEST(WriteImageEMF, ReportsAFolderOrFileItCannotMakeAndLeavesNoFile)
{
    TempFolder dir;
    WriteSysFile(ToSysPath(dir / L"plain"), "x");
    EXPECT_FALSE(WriteImageEMF(Filled(1, 1, {0xFF}), dir / L"plain\\a.emf"));
    RunSh("mkdir \"$0\"", {ToSysPath(dir / L"taken.emf")});
    EXPECT_FALSE(WriteImageEMF(Filled(1, 1, {0xFF}), dir / L"taken.emf"));
    EXPECT_TRUE(IsFolderW(dir / L"taken.emf"));
}

class RenderedImages : public SettingsFixture {};

TEST_F(RenderedImages, AnEmptySetGivesFiveByFiveClearPixelsACubeAnOpaqueShapeOnClear)
{
    const i_DIB empty = i_DIB::RenderPgons(d3D_PgonsA(), CRect(0, 0, 100, 100), EyeM());
    EXPECT_EQ(empty.Width(), 5);
    EXPECT_EQ(empty.Height(), 5);
    EXPECT_EQ(empty.Pixels(), std::vector<uint32_t>(25, 0));

    d3D_PgonsA cube;
    cube.Add(FacesSet({PlusX, MinusX, PlusY, MinusY, PlusZ, MinusZ}, 0x0000FF));
    const EyeM eye = EyeM::EyeM_Pos(P3(-600, -1000, 700), 'P', P3(0.5, 0.5, 0.5));
    const i_DIB image = i_DIB::RenderPgons(cube, CRect(0, 0, 120, 120), eye);
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_LT(image.Width(), 120);
    EXPECT_TRUE(image.HasAlpha());
    EXPECT_EQ(image.GetPixel(0, 0), 0u);
    EXPECT_EQ(image.GetPixel(image.Width() / 2, image.Height() / 2) >> 24, 0xFFu);
}

// The image of one rendering and the pixels it reached is the image of the
// two renderings on grey and on white, pixel for pixel: grey models, edges,
// a rectangle away from the origin and a view that cuts the model.
TEST_F(RenderedImages, OneRenderingGivesTheImageOfTwo)
{
    auto twoRenderings = [](const d3D_PgonsA& sets, const CRect& rect, const EyeM& eye) {
        ImageAlpha alpha(rect);
        alpha.Prepare();
        RenderPgonsGL(sets, alpha.GetDCGrey(), rect, eye, 0x808080);
        RenderPgonsGL(sets, alpha.GetDCWhite(), rect, eye, 0xFFFFFF);
        return TrimDIB(alpha.GetDIB(), 5);
    };
    d3D_PgonsA cubes;
    cubes.Add(FacesSet({PlusX, MinusX, PlusY, MinusY, PlusZ, MinusZ}, 0x0000FF));
    d3D_Pgons1 grey = FacesSet({PlusX, MinusX, PlusY, MinusY, PlusZ, MinusZ}, 0x808080, P3(0.6, 0.2, 0.3), 0.8);
    for (int e = 0; e < 6; ++e)
        grey.Edges().Add(Pi2(e, e + 5));
    cubes.Add(grey);
    const EyeM iso = EyeM::EyeM_Pos(P3(-600, -1000, 700), 'P', P3(0.7, 0.6, 0.7));
    const EyeM near = EyeM::EyeM_Pos(P3(-1.2, -2, 1.4), '3', P3(0.7, 0.6, 0.7));
    const struct {
        const char* name;
        CRect rect;
        EyeM eye;
    } cases[] = {{"square", CRect(0, 0, 120, 120), iso},
                 {"away from the origin", CRect(7, 3, 97, 123), iso},
                 {"wide", CRect(0, 0, 160, 90), iso},
                 {"perspective", CRect(0, 0, 100, 100), near}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const i_DIB want = twoRenderings(cubes, c.rect, c.eye);
        const i_DIB got = i_DIB::RenderPgons(cubes, c.rect, c.eye);
        ASSERT_FALSE(want.IsEmpty());
        EXPECT_EQ(got.Width(), want.Width());
        EXPECT_EQ(got.Height(), want.Height());
        EXPECT_TRUE(got.Pixels() == want.Pixels());
        EXPECT_GT(std::count_if(want.Pixels().begin(), want.Pixels().end(), [](uint32_t p) { return p == 0; }), 0);
    }
}

TEST_F(RenderedImages, ThumbnailTakesTheSourceTimeAndSparesProtectedFilesOutsideTheProgramFolders)
{
    d3D_PgonsA cube;
    cube.Add(FacesSet({PlusX, MinusX, PlusY, MinusY, PlusZ, MinusZ}, 0x00FF00));
    const std::wstring source = m_env.Wide("/model.stl");
    WriteSysFile(ToSysPath(source), "solid");
    ASSERT_EQ(RunSh("touch -d '2021-05-06 07:08:09' \"$0\"", {ToSysPath(source)}), 0);

    const std::wstring emf = m_env.Wide("/out/model.emf");
    EXPECT_EQ(MakeThumbnailEMF(source, emf, cube), emf);
    ENHMETAHEADER h;
    const std::vector<uint8_t> bytes = FileBytes(emf);
    const std::vector<EmfRecord> records = Records(bytes, h);
    EXPECT_EQ(CountType(records, EMR_STRETCHDIBITS), 2); // the mask and the colours
    EXPECT_EQ(F_Stat(emf).GetMTime(), F_Stat(source).GetMTime());

    // A read-only target outside the temporary and cache folders stays.
    WriteSysFile(ToSysPath(emf), "mine");
    ASSERT_TRUE(SetFileAttributesW(emf.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(MakeThumbnailEMF(source, emf, cube), L"");
    EXPECT_EQ(ReadSysFile(ToSysPath(emf)), "mine");

    // Inside the temporary folder it is rewritten and made read-only again.
    const std::wstring cached = GetTempFolder() + L"thumbs\\model.emf";
    ASSERT_TRUE(CreateFolders(GetFolder(cached)));
    WriteSysFile(ToSysPath(cached), "old");
    ASSERT_TRUE(SetFileAttributesW(cached.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(MakeThumbnailEMF(source, cached, cube), cached);
    EXPECT_NE(ReadSysFile(ToSysPath(cached)), "old");
    EXPECT_EQ(GetFileAttributesW(cached.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
              FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);

    // A target that cannot be written: no path comes back.
    RunSh("mkdir -p \"$0\"", {ToSysPath(m_env.Wide("/dir.emf"))});
    EXPECT_EQ(MakeThumbnailEMF(source, m_env.Wide("/dir.emf"), cube), L"");
}

// A thumbnail grows with what it shows: a cube's few faces take a few runs
// a row, in two copies of at most 500 rows; a model of thousands of faces
// in as many shades is a picture of its pixels. Both play back as the
// rendering over any background.
TEST_F(RenderedImages, ASmallModelsThumbnailIsSmallABigOnesStillShowsIt)
{
    d3D_PgonsA cube;
    cube.Add(FacesSet({PlusX, MinusX, PlusY, MinusY, PlusZ, MinusZ}, 0x00FF00));
    d3D_PgonsA bumps;
    bumps.Add(Bumps(120));
    const std::wstring source = m_env.Wide("/model.stl");
    WriteSysFile(ToSysPath(source), "solid");
    const P3 direction(-600, -1000, 700);
    const struct {
        const char* name;
        const d3D_PgonsA& sets;
        size_t most;
    } cases[] = {{"cube", cube, 32 * 1024}, {"bumps", bumps, 2 * 500 * 500 * 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring emf = m_env.Wide("/out/thumb.emf");
        ASSERT_EQ(MakeThumbnailEMF(source, emf, c.sets), emf);
        const size_t size = FileBytes(emf).size();
        EXPECT_LT(size, c.most);
        // The rendering MakeThumbnailEMF makes.
        const Box3 box = c.sets.GetExtent();
        const P3 d = box.max - box.min;
        const double diagonal = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const EyeM eye = EyeM::EyeM_Pos(direction * diagonal, 'P', (box.min + box.max) * 0.5);
        const i_DIB image = i_DIB::RenderPgons(c.sets, CRect(0, 0, 500, 500), eye);
        ASSERT_GT(image.Width(), 100);
        EXPECT_EQ(PlayedMisses(emf, image, RGB(255, 255, 255)), 0);
        EXPECT_EQ(PlayedMisses(emf, image, RGB(0, 0, 0)), 0);
        RecordProperty(c.name, int(size));
    }
}
