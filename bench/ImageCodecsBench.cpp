// Image's load and save dispatch and the TGA reader against Qt, one run each,
// on pictures made at start in a temporary folder: an 8000 x 8000 PNG with
// alpha loaded and saved through Image (platform coder plus the row copies
// of FromCImage/ToCImage) and through QImage alone; the row copies against a
// plain QImage copy and against the straightforward pixel-by-pixel copy; a
// 5000 x 5000 32-bit TGA of 100 MB, raw and run-length encoded, through
// ImageTGA, stb_image and Qt's TGA reader (which may refuse RLE). The
// TGA files end with the TGA 2.0 footer, without which Qt's reader refuses
// them.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QImageReader>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <stb_image.h>

#include "bench/RatioReporter.h"
#include "image/Image.h"
#include "image/ImageLimits.h"
#include "platform/SysPath.h"

namespace {

// Builds its own test pictures and times the same loads, saves and copies through Image or
// ImageTGA and through other libraries. main sets g_dir and writes big.png, big.tga and
// big_rle.tga there before it starts the runs, since the benchmarks find their input only by those
// names. The three row-copy runs that need a decoded CImage share the one kept by LoadedCoder. The
// reporter passed to the run is then asked for ratios by benchmark name, so the functions, their
// registrations and the strings in main must be renamed together.
constexpr int kPngSide = 8000;
constexpr int kTgaSide = 5000;

// Empty until main sets it, so SysFile and ProgramFile give usable paths only after that.
std::string g_dir;

std::string SysFile(const char* name)
{
    return g_dir + "/" + name;
}

// The same file as SysFile gives, as the wide path Image and ImageTGA take; Qt and stb_image get
// the narrow one.
std::wstring ProgramFile(const char* name)
{
    return FromSysPath(SysFile(name));
}

// Alpha alternates between 0xFF and 0xC0 in squares of 64 pixels, so the alpha channel is not
// constant. Pixel (64, 0) has alpha 0xC0, 64 * 7 = 0x1C0 in red and green, and 64 / 16 = 4 in
// blue, giving 0xC001C004. The red and green term must stay within 16 bits or it runs into alpha:
// at side 8000 the largest x * 7 is 55993, but from x = 9363 on it would pass 65535.
QImage Pattern(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            row[x] = uint32_t((x / 64 + y / 64) % 2 ? 0xC0000000u : 0xFF000000u) | uint32_t(x * 7 ^ y * 3) << 8
                     | uint32_t(x / 16 & 0xFF);
    }
    return image;
}

// A 32-bit TGA of the pattern, raw or as runs of up to 128 equal pixels.
void WriteTga(const QImage& image, const char* name, bool rle)
{
    std::ofstream out(SysFile(name), std::ios::binary);
    const int w = image.width(), h = image.height();
    // Type 2 is raw true colour and 10 its run-length form. Width and height are stored low byte
    // first, so 5000 (0x1388) becomes 0x88, 0x13. The final 8 declares eight alpha bits and leaves
    // the origin bit clear, which means bottom-left.
    const char header[18] = {0, 0, char(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0,
                             char(w & 0xFF), char(w >> 8), char(h & 0xFF), char(h >> 8), 32, 8};
    out.write(header, 18);
    // Rows go out from the last to the first to match the bottom-left origin in the header. On a
    // little-endian machine an ARGB32 pixel already lies in memory as blue, green, red, alpha, the
    // order TGA wants, so no bytes are swapped.
    for (int y = h - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        if (!rle) {
            out.write(reinterpret_cast<const char*>(row), std::streamsize(w) * 4);
            continue;
        }
        // Runs start afresh in each row and never cross into the next. In a row of Pattern at this
        // size neighbouring pixels differ, because x * 7 changes with every x, so each run there
        // is one pixel long: control byte 0x80 and four colour bytes.
        for (int x = 0; x < w;) {
            int n = 1;
            while (x + n < w && n < 128 && row[x + n] == row[x])
                ++n;
            // The top bit marks a run and the low seven bits hold the length less one, hence the
            // limit of 128. Five equal pixels give 0x84.
            const char control = char(0x80 | (n - 1));
            out.write(&control, 1);
            out.write(reinterpret_cast<const char*>(row + x), 4);
            x += n;
        }
    }
    // No extension or developer area, then the signature.
    const char footer[26] = {0, 0, 0, 0, 0, 0, 0, 0, 'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O',
                             'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0};
    out.write(footer, sizeof footer);
}

void BM_Png_Load_Image(benchmark::State& state)
{
    for (auto _ : state) {
        Image image;
        benchmark::DoNotOptimize(image.Load(ProgramFile("big.png").c_str()));
    }
}

// Ends with ARGB32 pixels whatever format the PNG reader delivers, so any conversion counts in the
// time.
void BM_Png_Load_QImage(benchmark::State& state)
{
    for (auto _ : state) {
        QImageReader reader(QString::fromStdString(SysFile("big.png")));
        // 0 lifts Qt's allocation limit; the decoded picture takes 8000 * 8000 * 4 = 256,000,000
        // bytes.
        reader.setAllocationLimit(0);
        QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The picture is loaded once before the loop, so only the encoding and writing are timed.
void BM_Png_Save_Image(benchmark::State& state)
{
    Image image;
    image.Load(ProgramFile("big.png").c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(image.Save(ProgramFile("out_image.png").c_str()));
}

void BM_Png_Save_QImage(benchmark::State& state)
{
    QImageReader reader(QString::fromStdString(SysFile("big.png")));
    reader.setAllocationLimit(0);
    const QImage image = reader.read();
    for (auto _ : state)
        benchmark::DoNotOptimize(image.save(QString::fromStdString(SysFile("out_qimage.png"))));
}

// The coder image of the pattern, as a load leaves it.
CImage& LoadedCoder()
{
    static CImage coder;
    if (coder.IsNull())
        coder.Load(ProgramFile("big.png").c_str(), ImagePixelLimit());
    return coder;
}

void BM_Rows_FromCImage(benchmark::State& state)
{
    for (auto _ : state) {
        Image image;
        image.FromCImage(LoadedCoder());
        benchmark::DoNotOptimize(image.Pixels().data());
    }
}

void BM_Rows_ToCImage(benchmark::State& state)
{
    Image image;
    image.FromCImage(LoadedCoder());
    // The target is created once, outside the timed loop, with the size of the source picture, so
    // its allocation does not count.
    CImage coder;
    coder.CreateEx(kPngSide, kPngSide, 32, BI_RGB, nullptr, CImage::createAlphaChannel);
    for (auto _ : state)
        benchmark::DoNotOptimize(image.ToCImage(coder));
}

// The pixel-by-pixel copy through the colour getter and setter.
void BM_Rows_Straightforward(benchmark::State& state)
{
    CImage& coder = LoadedCoder();
    const auto* bits = static_cast<const BYTE*>(coder.GetBits());
    const int w = coder.GetWidth(), h = coder.GetHeight(), pitch = coder.GetPitch();
    for (auto _ : state) {
        Image image;
        image.Create(w, h);
        for (int d = 0; d < h; ++d) {
            // The pitch is signed: in a bottom-up bitmap it is negative, and adding it still leads
            // from one row to the next one down.
            const BYTE* row = bits + int64_t(d) * pitch;
            for (int x = 0; x < w; ++x) {
                const BYTE* p = row + 4 * x;
                // Swaps red and blue on the way: the coder's bytes are blue, green, red, alpha,
                // while the value passed on has red in its lowest byte. The bytes 04 C0 01 C0
                // become 0xC004C001.
                image.SetColor(image.GetIndex(x, d), uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            }
        }
        // Turns the row order over after the copy; this second pass is part of the measured time.
        image.FlipVertical();
        benchmark::DoNotOptimize(image.Pixels().data());
    }
}

void BM_Rows_QImageCopy(benchmark::State& state)
{
    QImageReader reader(QString::fromStdString(SysFile("big.png")));
    reader.setAllocationLimit(0);
    const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
    for (auto _ : state) {
        // copy() duplicates the pixels, whereas a plain assignment of a QImage would only share
        // them.
        QImage copy = image.copy();
        benchmark::DoNotOptimize(copy.constBits());
    }
}

void TgaOwn(benchmark::State& state, const char* name)
{
    for (auto _ : state) {
        ImageTGA image;
        benchmark::DoNotOptimize(image.FileIO(FALSE, ProgramFile(name).c_str()));
    }
}

void TgaQt(benchmark::State& state, const char* name)
{
    for (auto _ : state) {
        QImageReader reader(QString::fromStdString(SysFile(name)), "tga");
        reader.setAllocationLimit(0);
        QImage image = reader.read();
        // A refused file is reported as an error of this benchmark, with Qt's own reason, and the
        // other benchmarks still run. The function must leave the loop after SkipWithError.
        if (image.isNull()) {
            state.SkipWithError(reader.errorString().toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

void TgaStb(benchmark::State& state, const char* name)
{
    for (auto _ : state) {
        int w = 0, h = 0, channels = 0;
        // The last argument asks for four channels whatever the file holds; channels receives the
        // file's own count.
        stbi_uc* pixels = stbi_load(SysFile(name).c_str(), &w, &h, &channels, 4);
        if (!pixels) {
            state.SkipWithError(stbi_failure_reason());
            return;
        }
        benchmark::DoNotOptimize(pixels);
        // stb_image leaves the buffer to the caller, so it is freed in each pass, within the timed
        // loop.
        stbi_image_free(pixels);
    }
}

void BM_Tga_Raw_Own(benchmark::State& state) { TgaOwn(state, "big.tga"); }
void BM_Tga_Raw_Qt(benchmark::State& state) { TgaQt(state, "big.tga"); }
void BM_Tga_Rle_Own(benchmark::State& state) { TgaOwn(state, "big_rle.tga"); }
void BM_Tga_Rle_Qt(benchmark::State& state) { TgaQt(state, "big_rle.tga"); }
void BM_Tga_Raw_Stb(benchmark::State& state) { TgaStb(state, "big.tga"); }
void BM_Tga_Rle_Stb(benchmark::State& state) { TgaStb(state, "big_rle.tga"); }

} // namespace

// Fixed iteration counts keep the library from repeating these long runs until its minimum time is
// reached.
BENCHMARK(BM_Png_Load_Image)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png_Load_QImage)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png_Save_Image)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png_Save_QImage)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rows_FromCImage)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rows_ToCImage)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rows_Straightforward)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rows_QImageCopy)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tga_Raw_Own)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tga_Raw_Qt)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tga_Rle_Own)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tga_Rle_Qt)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tga_Raw_Stb)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tga_Rle_Stb)->Iterations(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Takes Image's notices and drops them.
    SetImageNoticeSink([](const wchar_t*, DWORD, ImageNoticeKind) {});
    // The process id keeps the folders of simultaneous runs apart.
    g_dir = (std::filesystem::temp_directory_path() / ("quelt-image-codecs-bench-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(g_dir);
    {
        // The block frees both source pictures, 256 MB and 100 MB of pixels, before the benchmarks
        // start.
        const QImage png = Pattern(kPngSide);
        png.save(QString::fromStdString(SysFile("big.png")));
        const QImage tga = Pattern(kTgaSide);
        WriteTga(tga, "big.tga", false);
        WriteTga(tga, "big_rle.tga", true);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The input files are needed until the last benchmark has ended; the ratios below use only
    // what the reporter holds.
    std::filesystem::remove_all(g_dir);
    // The other way is named first and the own code second, so by the labels a ratio above 1 means
    // the own code is faster.
    reporter.PrintRatio("PNG 8000 x 8000 load, QImage / Image", "BM_Png_Load_QImage", "BM_Png_Load_Image");
    reporter.PrintRatio("PNG 8000 x 8000 save, QImage / Image", "BM_Png_Save_QImage", "BM_Png_Save_Image");
    reporter.PrintRatio("64 MP row copy, QImage copy / FromCImage", "BM_Rows_QImageCopy", "BM_Rows_FromCImage");
    reporter.PrintRatio("64 MP row copy, QImage copy / ToCImage", "BM_Rows_QImageCopy", "BM_Rows_ToCImage");
    reporter.PrintRatio("64 MP, pixel by pixel / FromCImage", "BM_Rows_Straightforward", "BM_Rows_FromCImage");
    reporter.PrintRatio("TGA 100 MB raw, Qt / ImageTGA", "BM_Tga_Raw_Qt", "BM_Tga_Raw_Own");
    reporter.PrintRatio("TGA 100 MB RLE, Qt / ImageTGA", "BM_Tga_Rle_Qt", "BM_Tga_Rle_Own");
    reporter.PrintRatio("TGA 100 MB raw, stb_image / ImageTGA", "BM_Tga_Raw_Stb", "BM_Tga_Raw_Own");
    reporter.PrintRatio("TGA 100 MB RLE, stb_image / ImageTGA", "BM_Tga_Rle_Stb", "BM_Tga_Rle_Own");
    return 0;
}
