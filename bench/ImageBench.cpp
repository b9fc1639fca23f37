// The image readers against their peers, one run each, on pictures made in
// memory at start: a 6000 x 4000 4:2:0 baseline JPEG (the own decoder, its
// straightforward version, QImage and libjpeg-turbo), a 5800 x 5800 24-bit
// BMP of about 100 MB (ImageBMP and QImage) and a ten-page 2000 x 2000
// 24-bit TIFF (ImageTIF and libtiff's RGBA read; time, and each reader's
// peak resident memory measured in a child process).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <jpeglib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "bench/RatioReporter.h"
#include "image/ImageBMP.h"
#include "image/ImageJPG.h"
#include "image/ImageLimits.h"
#include "image/ImageTIF.h"
#include "platform/MemFile.h"
#include "tests/image/JpegOracle.h"

namespace {

// Filled once in main before the benchmarks run and only read afterwards. The forked children of
// the memory measurement see them as well, so nothing has to be passed to them.
ImageByteArray g_jpeg, g_bmp, g_tiff;

// A colour ramp with a different slope per channel, plus steps between cells of 37 x 23 pixels, so
// the pictures have smooth areas and hard edges and are the same in every run. For c = 0, the
// point (37, 0) gives 37 + 40 = 77 and (37, 23) gives 37 + 69 + 0 = 106; larger sums wrap at 256.
uint8_t Sample(int x, int y, int c)
{
    return uint8_t((x * (c + 1) + y * (3 - c) + ((x / 37) ^ (y / 23)) * 40) & 0xFF);
}

ImageByteArray MakeJpeg(int w, int h)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates the output itself and enlarges it as needed. The
    // caller owns it afterwards, hence the free below.
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Must come after in_color_space, from which it picks the stored colours: RGB input becomes
    // YCbCr with the chroma halved both ways, the 4:2:0 of the benchmark.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(w) * 3);
    // jpeg_write_scanlines moves next_scanline on, so the loop needs no counter of its own.
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                row[size_t(x * 3 + c)] = Sample(x, y, c);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    // Writes out what is still buffered and sets out and size to their final values, so the bytes
    // may be copied only after it.
    jpeg_finish_compress(&cinfo);
    ImageByteArray bytes(out, out + size);
    std::free(out);
    jpeg_destroy_compress(&cinfo);
    return bytes;
}

// Appends the lowest n bytes of v, lowest first, as both BMP and little-endian TIFF want them:
// Put(b, 54, 4) appends 54, 0, 0, 0.
void Put(ImageByteArray& b, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

ImageByteArray MakeBmp(int w, int h)
{
    // BMP rows are padded to a multiple of four bytes. A width of 5800 gives 17400, which needs no
    // padding; 5801 would give 17403 and be rounded up to 17404.
    const uint32_t stride = uint32_t(w * 3 + 3) & ~3u, data = stride * uint32_t(h);
    ImageByteArray b = {'B', 'M'};
    // The file header of 14 bytes and the info header of 40 bytes put the pixels at offset 54.
    Put(b, 54 + data, 4);
    Put(b, 0, 4);
    Put(b, 54, 4);
    for (uint32_t v : {40u, uint32_t(w), uint32_t(h)})
        Put(b, v, 4);
    Put(b, 1, 2);
    Put(b, 24, 2);
    for (uint32_t v : {0u, data, 0u, 0u, 0u, 0u})
        Put(b, v, 4);
    // The new bytes are zero, so the row padding needs no writing of its own.
    b.resize(54 + size_t(data));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                b[54 + size_t(y) * stride + size_t(x) * 3 + size_t(c)] = Sample(x, y, c);
    return b;
}

// Little-endian, pages of one strip each, IFDs behind the pixels.
ImageByteArray MakeTiff(int w, int h, int pages)
{
    // The last four bytes are the offset of the first directory, still unknown here and filled in
    // through link below.
    ImageByteArray b = {'I', 'I', 42, 0, 0, 0, 0, 0};
    std::vector<uint32_t> strips;
    for (int p = 0; p < pages; ++p) {
        strips.push_back(uint32_t(b.size()));
        // The shift by p makes the pages differ from each other.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    b.push_back(Sample(x + p, y, c));
    }
    // Three 16-bit values do not fit into the four value bytes of a directory entry, so they are
    // stored once here and every page's entry points to them.
    const uint32_t bps = uint32_t(b.size());
    Put(b, 8, 2);
    Put(b, 8, 2);
    Put(b, 8, 2);
    // Where the next directory's offset has to be written. It starts at the header field at byte 4
    // and moves to the end of each directory; the field of the last page stays 0, which ends the
    // chain.
    size_t link = 4;
    for (int p = 0; p < pages; ++p) {
        const uint32_t at = uint32_t(b.size());
        for (int k = 0; k < 4; ++k)
            b[link + size_t(k)] = uint8_t(at >> (8 * k));
        // Entries must stand in ascending tag order. The array is built per page because the strip
        // offset differs: page 0 begins at 8, page 1 at 12,000,008.
        const uint32_t entries[][4] = {{256, 4, 1, uint32_t(w)}, {257, 4, 1, uint32_t(h)}, {258, 3, 3, bps},
                                       {259, 3, 1, 1},           {262, 3, 1, 2},           {273, 4, 1, strips[size_t(p)]},
                                       {277, 3, 1, 3},           {278, 4, 1, uint32_t(h)}, {279, 4, 1, uint32_t(w * h * 3)}};
        // Must equal the number of rows in entries, or a reader would look for the next
        // directory's offset in the wrong place.
        Put(b, 9, 2);
        for (const auto& e : entries) {
            Put(b, e[0], 2);
            Put(b, e[1], 2);
            Put(b, e[2], 4);
            // Four bytes suit the 16-bit entries too, since in little-endian order a short value
            // lies in the first two.
            Put(b, e[3], 4);
        }
        link = b.size();
        Put(b, 0, 4);
    }
    return b;
}

// Copies the bytes into a memory file and lets run read them through an archive, so the time of
// the copy is part of the own BMP and TIFF figures. The codec lives until the end, so its pixels
// count in the peak memory.
template <typename Codec, typename Run> void ReadWith(const ImageByteArray& bytes, const wchar_t* name, Run run)
{
    CMemFile file(std::vector<BYTE>(bytes.begin(), bytes.end()));
    file.SetFilePath(name);
    CArchive ar(&file, CArchive::load);
    Codec codec;
    run(codec, ar);
    benchmark::DoNotOptimize(codec.Pixels().data());
}

void BM_Jpeg_Own(benchmark::State& state)
{
    for (auto _ : state) {
        ImageJPG jpg;
        jpg.ParseBytes(g_jpeg, TRUE);
        benchmark::DoNotOptimize(jpg.Pixels().data());
    }
}

void BM_Jpeg_Straightforward(benchmark::State& state)
{
    for (auto _ : state) {
        oracle::PlainJPG jpg;
        jpg.ParseBytes(g_jpeg, TRUE);
        benchmark::DoNotOptimize(jpg.Pixels().data());
    }
}

void BM_Jpeg_QImage(benchmark::State& state)
{
    for (auto _ : state) {
        QImage image;
        image.loadFromData(g_jpeg.data(), int(g_jpeg.size()), "JPG");
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_Jpeg_Libjpeg(benchmark::State& state)
{
    for (auto _ : state) {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, g_jpeg.data(), (unsigned long)g_jpeg.size());
        jpeg_read_header(&cinfo, TRUE);
        jpeg_start_decompress(&cinfo);
        // The output size is known only once decompression has started. Three bytes per pixel fit
        // because the library delivers RGB for this picture by default.
        std::vector<uint8_t> pixels(size_t(cinfo.output_width) * cinfo.output_height * 3);
        while (cinfo.output_scanline < cinfo.output_height) {
            // output_scanline grows by the rows really delivered, so the row address is worked out
            // from it each time.
            JSAMPROW r = pixels.data() + size_t(cinfo.output_scanline) * cinfo.output_width * 3;
            jpeg_read_scanlines(&cinfo, &r, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void BM_Bmp_Own(benchmark::State& state)
{
    for (auto _ : state)
        ReadWith<ImageBMP>(g_bmp, L"big.bmp", [](ImageBMP& c, CArchive& ar) { c.Serialize(ar); });
}

void BM_Bmp_QImage(benchmark::State& state)
{
    for (auto _ : state) {
        QImage image;
        image.loadFromData(g_bmp.data(), int(g_bmp.size()), "BMP");
        benchmark::DoNotOptimize(image.constBits());
    }
}

void ReadTiffOwn()
{
    ReadWith<ImageTIF>(g_tiff, L"pages.tif", [](ImageTIF& c, CArchive& ar) { c.Serialize(ar); });
}

// The handle is the read position in g_tiff. The count is cut at the end of the data: with 10
// bytes left, a request for 20 returns 10, and at the end 0.
tmsize_t MemRead(thandle_t h, void* buf, tmsize_t n)
{
    auto* pos = static_cast<size_t*>(h);
    const size_t m = std::min(size_t(n), g_tiff.size() - std::min(*pos, g_tiff.size()));
    std::memcpy(buf, g_tiff.data() + *pos, m);
    *pos += m;
    return tmsize_t(m);
}

void ReadTiffLibrary()
{
    size_t pos = 0;
    // The m in the mode turns memory mapping off, so libtiff fetches its data through MemRead. The
    // position is a local variable handed over by address and must outlive the open file; closing
    // frees nothing, as the bytes belong to g_tiff.
    TIFF* tif = TIFFClientOpen(
        "mem", "rm", &pos, MemRead, [](thandle_t, void*, tmsize_t) -> tmsize_t { return 0; },
        [](thandle_t h, toff_t off, int whence) -> toff_t {
            auto* p = static_cast<size_t*>(h);
            *p = whence == SEEK_SET ? size_t(off) : whence == SEEK_CUR ? *p + size_t(off) : g_tiff.size() + size_t(off);
            return *p;
        },
        [](thandle_t) { return 0; }, [](thandle_t) -> toff_t { return g_tiff.size(); },
        [](thandle_t, void**, toff_t*) { return 0; }, [](thandle_t, void*, toff_t) {});
    // Every page kept, as the own reader keeps them.
    std::vector<std::vector<uint32_t>> pages;
    // Opening has already read the first directory, so the step to the next page comes at the end;
    // it returns 0 after the last one.
    do {
        uint32_t w = 0, h = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
        // One 32-bit value per pixel, 16,000,000 bytes for a 2000 x 2000 page and 160,000,000 for
        // all ten.
        pages.emplace_back(size_t(w) * h);
        TIFFReadRGBAImageOriented(tif, w, h, pages.back().data(), ORIENTATION_BOTLEFT, 0);
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    benchmark::DoNotOptimize(pages.data());
}

void BM_Tiff_Own(benchmark::State& state)
{
    for (auto _ : state)
        ReadTiffOwn();
}

void BM_Tiff_Libtiff(benchmark::State& state)
{
    for (auto _ : state)
        ReadTiffLibrary();
}

// The peak resident memory of a child that runs run, less what the child
// held before it, in MB.
double ChildPeakMb(const std::function<void()>& run)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    // The peak resident size of a process never falls, so measured in one process the first reader
    // would hide the second. Each reader therefore gets a child of its own, which sends its figure
    // back through the pipe.
    const pid_t child = fork();
    if (child == 0) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        run();
        getrusage(RUSAGE_SELF, &after);
        // Linux gives ru_maxrss in kilobytes: a rise from 307,200 to 460,800 is 150 MB.
        const double mb = double(after.ru_maxrss - before.ru_maxrss) / 1024.0;
        ssize_t ignored = write(fds[1], &mb, sizeof mb);
        (void)ignored;
        // Leaves without the exit handlers and without flushing stdio, so output the parent still
        // had buffered at the fork is not printed twice.
        _exit(0);
    }
    double mb = -1;
    if (read(fds[0], &mb, sizeof mb) != sizeof mb)
        mb = -1;
    close(fds[0]);
    close(fds[1]);
    waitpid(child, nullptr, 0);
    return mb;
}

} // namespace

// Iteration counts are fixed and small because one run takes in a whole large picture. main looks
// the times up by these function names.
BENCHMARK(BM_Jpeg_Own)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg_Straightforward)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg_QImage)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg_Libjpeg)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bmp_Own)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bmp_QImage)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tiff_Own)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tiff_Libtiff)->Iterations(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // An empty sink drops the readers' notices, so they do not disturb the run.
    SetImageNoticeSink([](const wchar_t*, DWORD, ImageNoticeKind) {});
    // Qt refuses pictures above 128 MB unless told otherwise.
    QImageReader::setAllocationLimit(0);
    // The pictures must be ready before the benchmarks and before the children are forked.
    g_jpeg = MakeJpeg(6000, 4000);
    g_bmp = MakeBmp(5800, 5800);
    g_tiff = MakeTiff(2000, 2000, 10);
    std::printf("JPEG %zu bytes, BMP %zu bytes, TIFF %zu bytes\n", g_jpeg.size(), g_bmp.size(), g_tiff.size());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("(ratio = peer time / own time: above 1 means the own reader is faster)\n");
    // The peer's name goes first and the own reader's second, which makes the ratio peer time over
    // own time as the line above states.
    reporter.PrintRatio("JPEG 24 MP, straightforward version / own", "BM_Jpeg_Straightforward", "BM_Jpeg_Own");
    reporter.PrintRatio("JPEG 24 MP, QImage / own", "BM_Jpeg_QImage", "BM_Jpeg_Own");
    reporter.PrintRatio("JPEG 24 MP, libjpeg-turbo / own", "BM_Jpeg_Libjpeg", "BM_Jpeg_Own");
    reporter.PrintRatio("BMP 100 MB, QImage / own", "BM_Bmp_QImage", "BM_Bmp_Own");
    reporter.PrintRatio("TIFF 10 x 2000 x 2000, libtiff RGBA / own", "BM_Tiff_Libtiff", "BM_Tiff_Own");
    // Here own is divided by peer, the other way round than for the times, so a value below 1
    // means the own reader needs less memory.
    const double own = ChildPeakMb(ReadTiffOwn), peer = ChildPeakMb(ReadTiffLibrary);
    std::printf("TIFF peak memory: own %.0f MB, libtiff RGBA %.0f MB, own / libtiff = %.2f\n", own, peer,
                peer > 0 ? own / peer : 0.0);
    benchmark::Shutdown();
    return 0;
}
