// The pattern file's information text and icon rule on a 200 MB TVK file:
// time and peak heap of the part-wise scan against reading the whole text
// and searching it; 1000 NoteOtherFile calls (time per call); and a 10 MB
// EMF played into a 4000 x 4000 image by ImageDMF::Load, against one
// rendering more (MFtoDIB's two) in the same run.
#include <benchmark/benchmark.h>

#include "bench/HeapCounter.h"

#include <string>

#include "bench/RatioReporter.h"
#include "draw2d/PreviewCache.h"
#include "image/ImageDMF.h"
#include "platform/File.h"
#include "platform/FileApi.h"
#include "productdata/DocI.h"
#include "system/Files.h"
#include "system/TempFolders.h"
#include "system/TextArchive.h"
#include "system/TextEncoding.h"

namespace {

// Compares reading a large text whole with the product's own lookups in it, and loading a metafile
// with converting it through MFtoDIB. main creates the folder and writes both inputs before the
// runs, and deletes them afterwards. The four text benchmarks go through Measured, which adds the
// heap peak to the time; the others report time alone.
constexpr size_t kTvkBytes = 200u << 20;
constexpr size_t kEmfBytes = 10u << 20;

std::wstring Folder() { return GetTempFolder() + L"\\InfoTextBench"; }
std::wstring TvkPath() { return Folder() + L"\\big.tvk"; }
std::wstring EmfPath() { return Folder() + L"\\big.emf"; }

// The headings at the top, then lines of faces up to the size.
void MakeTvk()
{
    const std::string head = WideToCp932(L";バージョン\r\n20051520\r\n;部品名\r\n親柱\r\n;部品の大きさ\r\n300 x 300\r\n"
                                         L";検索情報\r\n柱\r\n;他の形状寸法\r\nA=1\r\n;面\r\n");
    // The block is built of whole 52-byte lines, 20165 of them or 1,048,580 bytes, so no write
    // splits a line. The loop below stops at the first block that reaches kTvkBytes, here after
    // 200 blocks, so the file comes out slightly larger than that.
    std::string part;
    while (part.size() < (1u << 20))
        part += "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20\r\n";
    CFile file(TvkPath().c_str(), CFile::modeCreate | CFile::modeWrite);
    file.Write(head.data(), UINT(head.size()));
    for (size_t done = head.size(); done < kTvkBytes; done += part.size())
        file.Write(part.data(), UINT(part.size()));
    file.Close();
}

// Appends the value's bytes as they lie in memory, so the argument's type decides the field width;
// the two uint16_t casts in MakeEmf matter for that reason.
template <typename T> void Put(std::string& out, T v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }

// An EMF of 4000 x 4000 bounds whose records draw small rectangles.
void MakeEmf()
{
    // The records are built before the header, because the header states the total size and the
    // record count. The count starts at 2 for the header and the end record.
    std::string body;
    uint32_t records = 2;
    for (uint32_t i = 0; body.size() + 44 < kEmfBytes; ++i, ++records) {
        // The remainder is at most 3989, so the far edge, 10 further, stays within the 4000
        // bounds. For i = 100 the corner is x = 3700, y = 9100 % 3990 = 1120.
        const int32_t x = int32_t(i * 37 % 3990), y = int32_t(i * 91 % 3990);
        for (uint32_t v : {43u, 24u})
            Put(body, v);
        for (int32_t v : {x, y, x + 10, y + 10})
            Put(body, v);
    }
    std::string out;
    for (uint32_t v : {1u, 108u})
        Put(out, v);
    // Bounds in pixels, then the frame in hundredths of a millimetre: 4000 pixels at 96 per inch
    // are 1058.33 mm.
    for (int32_t v : {0, 0, 4000, 4000, 0, 0, 105833, 105833})
        Put(out, v);
    // Signature, version, file size and record count. The size is the 108-byte header, the body
    // and the 20-byte end record, and must follow any change to these.
    for (uint32_t v : {0x464D4520u, 0x10000u, uint32_t(108 + body.size() + 20), records})
        Put(out, v);
    Put(out, uint16_t(1));
    Put(out, uint16_t(0));
    for (uint32_t v : {0u, 0u, 0u})
        Put(out, v);
    for (int32_t v : {1024, 768, 270, 203, 0, 0, 0, 270000, 203000})
        Put(out, v);
    out += body;
    // The end record: type 14, 20 bytes long, no palette entries, and its size repeated as the
    // last word.
    for (uint32_t v : {14u, 20u, 0u, 16u, 20u})
        Put(out, v);
    CFile file(EmfPath().c_str(), CFile::modeCreate | CFile::modeWrite);
    file.Write(out.data(), UINT(out.size()));
    file.Close();
}

// The straightforward way: the whole text read, then each heading found.
CString WholeTvkVersion(const wchar_t* path)
{
    CString text;
    ReadTextFileCS(path, text);
    const int at = text.Find(L";バージョン\r\n");
    // The result begins with the heading itself and holds at most 100 characters; a text without
    // the heading gives an empty string.
    return at < 0 ? CString() : text.Mid(at, 100);
}

CString WholeTvkTakes(const wchar_t* path)
{
    CString text, all;
    ReadTextFileCS(path, text);
    // Each heading is searched from the start of the text, so their order in the file does not
    // matter, and a missing one adds nothing.
    for (const wchar_t* h : {L";バージョン\r\n", L";部品名\r\n", L";部品の大きさ\r\n", L";検索情報", L";他の形状寸法"}) {
        const int at = text.Find(h);
        if (at >= 0)
            all += text.Mid(at, 100);
    }
    return all;
}

// A new PeakScope in every pass keeps the passes apart; the counter shows the peak of the last
// one, not a maximum or mean over all.
template <typename Body> void Measured(benchmark::State& state, Body body)
{
    double peak = 0;
    for (auto _ : state) {
        PeakScope scope;
        benchmark::DoNotOptimize(body());
        peak = scope.Mb();
    }
    state.counters["peak_MB"] = peak;
}

void BM_TvkInfo_Whole(benchmark::State& s) { Measured(s, [] { return WholeTvkTakes(TvkPath().c_str()); }); }
void BM_TvkInfo_Part(benchmark::State& s) { Measured(s, [] { return DocI_KAVO_TVK_GetInfoText(TvkPath().c_str()); }); }
void BM_TvkIcon_Whole(benchmark::State& s) { Measured(s, [] { return WholeTvkVersion(TvkPath().c_str()); }); }
void BM_TvkIcon_Part(benchmark::State& s) { Measured(s, [] { return DocI_KAVO_TVK_GetIconName(TvkPath().c_str()); }); }

void BM_NoteOtherFile_1000(benchmark::State& state)
{
    // Counts on across all passes, so no path is ever passed twice.
    int n = 0;
    // One pass is 1000 calls, so the milliseconds reported read directly as microseconds per call,
    // the building of the path included.
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            NoteOtherFile((Folder() + L"\\other" + std::to_wstring(n++) + L".xyz").c_str());
}

void BM_EmfLoad_4000(benchmark::State& state)
{
    for (auto _ : state) {
        ImageDMF image;
        benchmark::DoNotOptimize(image.Load(EmfPath().c_str()));
    }
}

void BM_EmfMFtoDIB_4000(benchmark::State& state)
{
    ImageDMF image;
    // Loaded once before the loop, so the time covers MFtoDIB without this load.
    image.Load(EmfPath().c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(MFtoDIB(image, L"").GetPixelCount());
}

} // namespace

BENCHMARK(BM_TvkInfo_Whole)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TvkInfo_Part)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TvkIcon_Whole)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TvkIcon_Part)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_NoteOtherFile_1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EmfLoad_4000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_EmfMFtoDIB_4000)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CreateFolders(Folder());
    MakeTvk();
    MakeEmf();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("TVK information text", "BM_TvkInfo_Whole", "BM_TvkInfo_Part");
    reporter.PrintRatio("TVK icon name", "BM_TvkIcon_Whole", "BM_TvkIcon_Part");
    reporter.PrintRatio("EMF 4000 x 4000: MFtoDIB's two renderings against Load's one", "BM_EmfMFtoDIB_4000",
                        "BM_EmfLoad_4000");
    // The inputs can go only now, since the benchmarks open them by path in their loops.
    DeleteFileW(TvkPath().c_str());
    DeleteFileW(EmfPath().c_str());
    benchmark::Shutdown();
    return 0;
}
