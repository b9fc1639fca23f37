// The light image's whole-picture passes against their straightforward
// forms in the same run: the alpha of two 4000 x 4000 renderings (row
// pointers against a pixel lookup per pixel), TrimDIB and CropDIB of
// 8000 x 8000 (row scans and row copies against column-by-column searches
// and pixel-by-pixel copies), and WriteImageEMF of a 4000 x 4000 image with
// alpha (time and file size, against the same pixels as a BMP file), and
// MakeThumbnailEMF of a 200k-triangle model split into its OpenGL
// renderings, the alpha and trim, and the EMF write.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>

#include "bench/PgonsSheet.h"
#include "bench/RatioReporter.h"
#include "geometry/Eye.h"
#include "gl/RenderPgonsGL.h"
#include "image/ImageAlpha.h"
#include "platform/GuiApp.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/TempFolders.h"

namespace {

// Measures whole-picture image passes beside plain versions of the same work, and splits the
// making of a thumbnail into its stages. Renderings(), BigPicture() and AlphaPicture() build their
// pictures once and share them between benchmarks, which must therefore leave them as they are.
// The thumbnail benchmarks use one sheet, one eye and one 500 x 500 rectangle, so that the stage
// times can be set against the whole. main makes the pictures before the run and combines the
// times by benchmark name afterwards.
constexpr int kAlphaSide = 4000;
constexpr int kTrimSide = 8000;

// Two renderings of a scene: a disc of colours on grey and on white.
ImageAlpha& Renderings()
{
    // Kept through a pointer that is never deleted, so the destructor does not run at exit, when
    // the GuiApplication in main is already gone.
    static ImageAlpha* alpha = [] {
        auto* a = new ImageAlpha(kAlphaSide);
        // The same shapes go into both contexts. Drawn pixels then match between the two while the
        // backgrounds differ, and that difference is what the alpha is found from.
        for (CDC* dc : {a->GetDCGrey(), a->GetDCWhite()}) {
            CBrush brush;
            brush.CreateSolidBrush(RGB(40, 120, 200));
            CBrush* previous = dc->SelectObject(&brush);
            dc->Ellipse(500, 500, 3500, 3500);
            // The old brush goes back before the local one is destroyed at the end of this pass.
            dc->SelectObject(previous);
            // The bar lies wholly inside the disc: its corners are about 1,020 from the centre and
            // the radius is 1,500. It adds a second, nearly white colour that still has to come
            // out opaque.
            const RECT bar{1000, 1800, 3000, 2200};
            dc->FillSolidRect(&bar, RGB(250, 250, 250));
        }
        return a;
    }();
    return *alpha;
}

void BM_AlphaMakeImage(benchmark::State& state)
{
    ImageAlpha& alpha = Renderings();
    for (auto _ : state) {
        alpha.MakeImage();
        benchmark::DoNotOptimize(alpha.GetWidth());
    }
}

// The same rule with each pixel looked up through both contexts.
void BM_AlphaPlain(benchmark::State& state)
{
    ImageAlpha& alpha = Renderings();
    CDC* grey = alpha.GetDCGrey();
    CDC* white = alpha.GetDCWhite();
    // 500 x 500 samples stand for 4000 x 4000 pixels, one in 64. main multiplies the time by 64,
    // so a change to the 8 here needs one there.
    const int side = kAlphaSide / 8; // a slice: per-pixel lookups are slow
    for (auto _ : state) {
        i_DIB image;
        image.Create(side, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // Image rows count from the opposite end to the context's: row 0 reads context row
                // 3999 and row 499 reads row 7.
                const COLORREF g = grey->GetPixel(x * 8, kAlphaSide - 1 - y * 8);
                const COLORREF w = white->GetPixel(x * 8, kAlphaSide - 1 - y * 8);
                // Equal colours mean that the scene covers the pixel, which gets full alpha: the
                // disc's 0x00C87828 becomes 0xFFC87828. A pixel that differs shows background and
                // becomes fully transparent.
                image.SetPixel(x, y, g == w ? g | 0xFF000000u : 0);
            }
        benchmark::DoNotOptimize(image.Pixels().data());
    }
}

// A big picture with a block in its middle.
const i_DIB& BigPicture()
{
    static const i_DIB picture = [] {
        i_DIB dib;
        dib.Create(kTrimSide, kTrimSide);
        std::fill(dib.Pixels().begin(), dib.Pixels().end(), 0xFFFFFFFFu);
        // The block covers rows 3000 to 4999 and columns 2500 to 5499, which leaves wide borders
        // for the trim searches to cross.
        for (int y = 3000; y < 5000; ++y)
            std::fill_n(dib.Pixels().begin() + ptrdiff_t(y) * kTrimSide + 2500, 3000, 0xFF2040A0u);
        return dib;
    }();
    return picture;
}

void BM_TrimDIB(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TrimDIB(BigPicture(), 5).Pixels().data());
}

// The search as the rule reads: rows for top and bottom, then columns
// within them for left and right; the crop pixel by pixel.
i_DIB TrimPlain(const i_DIB& image, int percent)
{
    const int w = image.Width(), h = image.Height();
    // The first pixel decides what counts as background, so a picture whose content reaches that
    // corner is trimmed against the content's colour.
    const uint32_t bg = image.GetPixel(0, 0);
    auto rowHas = [&](int y) {
        for (int x = 0; x < w; ++x)
            if (image.GetPixel(x, y) != bg)
                return true;
        return false;
    };
    int top = 0;
    // On a picture of one colour, top runs to h and left to w, and the box is empty. With 5
    // percent the margin rule below then gives 5 pixels towards the top and left, so the result is
    // a 5 x 5 piece of background, given a picture larger than that.
    while (top < h && !rowHas(top))
        ++top;
    int bottom = h - 1;
    while (bottom > top && !rowHas(bottom))
        --bottom;
    // The search ends on the last row with content. From here on bottom is one past it, as the
    // loops and the size below expect; right is treated the same way.
    ++bottom;
    // Looks only at rows between top and bottom, so both must be final before the column searches
    // start. The rows outside hold nothing but background.
    auto columnHas = [&](int x) {
        for (int y = top; y < bottom; ++y)
            if (image.GetPixel(x, y) != bg)
                return true;
        return false;
    };
    int left = 0;
    while (left < w && !columnHas(left))
        ++left;
    int right = w - 1;
    while (right > left && !columnHas(right))
        --right;
    ++right;
    // The margin is a percentage of the longer side. The block of 3000 x 2000 at 5 percent gives p
    // = 15000 and m = 150, and the result is 3300 x 2300. When p is 100 or less, as for a side of
    // up to 20 pixels at 5 percent, the percentage itself is taken as the number of pixels.
    const int p = percent * std::max(right - left, bottom - top);
    const int m = p > 100 ? p / 100 : percent;
    // A side gets the full margin or none. With m = 150, content starting at row 100 keeps its top
    // edge instead of gaining 100 rows.
    top -= m < top ? m : 0;
    left -= m < left ? m : 0;
    bottom += bottom < h - m ? m : 0;
    right += right < w - m ? m : 0;
    i_DIB out;
    out.Create(right - left, bottom - top);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            out.SetPixel(x - left, y - top, image.GetPixel(x, y));
    return out;
}

void BM_TrimPlain(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TrimPlain(BigPicture(), 5).Pixels().data());
}

// Right and bottom are exclusive, so the crop is 6000 x 6000 and both crop benchmarks copy 36
// million pixels.
const RECT kCrop{1000, 1000, 7000, 7000};

void BM_CropDIB(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CropDIB(BigPicture(), kCrop).Pixels().data());
}

void BM_CropPlain(benchmark::State& state)
{
    const i_DIB& image = BigPicture();
    for (auto _ : state) {
        i_DIB out;
        out.Create(kCrop.right - kCrop.left, kCrop.bottom - kCrop.top);
        for (int y = kCrop.top; y < kCrop.bottom; ++y)
            for (int x = kCrop.left; x < kCrop.right; ++x)
                out.SetPixel(x - kCrop.left, y - kCrop.top, image.GetPixel(x, y));
        benchmark::DoNotOptimize(out.Pixels().data());
    }
}

const i_DIB& AlphaPicture()
{
    // Taken from the shared renderings once and kept, so the EMF and BMP benchmarks write the same
    // pixels and neither times the alpha pass.
    static const i_DIB picture = Renderings().GetDIB();
    return picture;
}

std::wstring OutPath(const wchar_t* name)
{
    return GetTempFolder() + L"dibbench\\" + name;
}

void BM_WriteImageEMF(benchmark::State& state)
{
    const std::wstring path = OutPath(L"a.emf");
    for (auto _ : state)
        if (!WriteImageEMF(AlphaPicture(), path))
            state.SkipWithError("not written");
    // Read after the loop, so looking up the size is not timed. It is the size of the file the
    // last iteration left.
    state.counters["bytes"] = double(F_Stat(path).GetSize());
}

void BM_SaveBMP32(benchmark::State& state)
{
    const std::wstring path = OutPath(L"a.bmp");
    // Made ahead of the loop, so the time is that of the saving alone.
    CreateFolders(GetFolder(path));
    for (auto _ : state)
        if (!SaveDIB_BMP32(AlphaPicture(), path))
            state.SkipWithError("not written");
    state.counters["bytes"] = double(F_Stat(path).GetSize());
}

constexpr int kThumbTriangles = 200000;

EyeM ThumbEye(const d3D_PgonsA& sets)
{
    const Box3 box = sets.GetExtent();
    // The diagonal of the model's box. The eye's position is a multiple of it, about 1,360
    // diagonals from the origin, so the view scales with the model's size. It looks at the middle
    // of the box.
    const double d = std::sqrt(std::pow(box.max.x - box.min.x, 2) + std::pow(box.max.y - box.min.y, 2)
                               + std::pow(box.max.z - box.min.z, 2));
    return EyeM::EyeM_Pos(P3(-600 * d, -1000 * d, 700 * d), 'P', (box.min + box.max) * 0.5);
}

void BM_ThumbnailWhole(benchmark::State& state)
{
    const d3D_PgonsA& sets = Sheet(kThumbTriangles);
    const std::wstring path = OutPath(L"thumb.emf");
    for (auto _ : state)
        if (MakeThumbnailEMF(OutPath(L"a.bmp"), path, sets).empty())
            state.SkipWithError("no thumbnail");
}

// The two OpenGL renderings alone.
void BM_ThumbnailGL(benchmark::State& state)
{
    const d3D_PgonsA& sets = Sheet(kThumbTriangles);
    const EyeM eye = ThumbEye(sets);
    const CRect rect(0, 0, 500, 500);
    ImageAlpha alpha(rect);
    for (auto _ : state) {
        // Both renderings need the same eye and rectangle. The alpha rule compares them pixel by
        // pixel, and a shift between them would turn covered pixels transparent.
        RenderPgonsGL(sets, alpha.GetDCGrey(), rect, eye, 0x808080);
        RenderPgonsGL(sets, alpha.GetDCWhite(), rect, eye, 0xFFFFFF);
    }
}

// The alpha and the trim of the renderings.
void BM_ThumbnailAlpha(benchmark::State& state)
{
    const d3D_PgonsA& sets = Sheet(kThumbTriangles);
    const CRect rect(0, 0, 500, 500);
    ImageAlpha alpha(rect);
    // Rendered once before the loop, so the OpenGL time stays out of this stage.
    RenderPgonsGL(sets, alpha.GetDCGrey(), rect, ThumbEye(sets), 0x808080);
    RenderPgonsGL(sets, alpha.GetDCWhite(), rect, ThumbEye(sets), 0xFFFFFF);
    for (auto _ : state)
        benchmark::DoNotOptimize(TrimDIB(alpha.GetDIB(), 5).Pixels().data());
}

void BM_ThumbnailWrite(benchmark::State& state)
{
    const d3D_PgonsA& sets = Sheet(kThumbTriangles);
    // The picture is made ahead of the loop, which leaves only the file writing in the time.
    const i_DIB image = i_DIB::RenderPgons(sets, CRect(0, 0, 500, 500), ThumbEye(sets));
    const std::wstring path = OutPath(L"thumb-only.emf");
    for (auto _ : state)
        WriteImageEMF(image, path);
    state.counters["bytes"] = double(F_Stat(path).GetSize());
}

BENCHMARK(BM_ThumbnailWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailGL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailAlpha)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlphaMakeImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlphaPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrimDIB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrimPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CropDIB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CropPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteImageEMF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBMP32)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The last argument 0 keeps a platform that the user has already set. Qt reads the variable
    // when the application object is made, so this must come first.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    GuiApplication app(argc, argv, L"Quelt");
    benchmark::Initialize(&argc, argv);
    // The pictures are made before timing starts.
    BigPicture();
    // This also builds Renderings(), so both alpha benchmarks find their contexts drawn.
    AlphaPicture();
    Sheet(kThumbTriangles);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The plain alpha pass covers one pixel in 64.
    const double plain = reporter.Time("BM_AlphaPlain") * 64, fast = reporter.Time("BM_AlphaMakeImage");
    if (plain > 0 && fast > 0)
        std::printf("ImageAlpha::MakeImage 4000 x 4000: pixel lookups (scaled) / rows = %.1f\n", plain / fast);
    reporter.PrintRatio("TrimDIB 8000 x 8000", "BM_TrimPlain", "BM_TrimDIB");
    reporter.PrintRatio("CropDIB 8000 x 8000", "BM_CropPlain", "BM_CropDIB");
    const double emf = reporter.Time("BM_WriteImageEMF"), bmp = reporter.Time("BM_SaveBMP32");
    if (emf > 0 && bmp > 0)
        std::printf("WriteImageEMF 4000 x 4000 with alpha: %.0f ms, %.2f x the time of the same pixels as BMP\n", emf,
                    emf / bmp);
    // The stages are timed by benchmarks of their own, not inside the whole call, so the three
    // percentages need not add up to 100.
    const double whole = reporter.Time("BM_ThumbnailWhole");
    if (whole > 0)
        std::printf("MakeThumbnailEMF 200k triangles: %.0f ms; OpenGL %.1f %%, alpha and trim %.1f %%, EMF write %.1f %%\n",
                    whole, 100 * reporter.Time("BM_ThumbnailGL") / whole,
                    100 * reporter.Time("BM_ThumbnailAlpha") / whole, 100 * reporter.Time("BM_ThumbnailWrite") / whole);
    benchmark::Shutdown();
    return 0;
}
