// The import dispatcher on a 200 MB binary file and a 200 MB text file of
// unknown extension (time and peak heap, against reading the file whole),
// on a 200 MB archive holding one small model (against unzip of the same
// archive), and EFK_Read of a 100-row surface (against holding its lines
// whole), in one run.
#include <benchmark/benchmark.h>

#include "bench/HeapCounter.h"

#include <random>
#include <string>

#include "bench/BigFiles.h"
#include "bench/RatioReporter.h"
#include "import/MeshImport.h"
#include "meshio/EFK.h"
#include "platform/File.h"
#include "platform/FileApi.h"
#include "platform/Process.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "platform/ZipEngine.h"
#include "productdata/iDocText.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/TempFolders.h"
#include "system/TextFiles.h"

namespace {

// Each benchmark passes a small lambda to Measure, which times it and reports its peak heap and a
// result number as counters. The input files are made once by main, before any benchmark runs, and
// are shared by all of them until the folder is deleted at the end. The archive packs the binary
// file, so that one has to be written first. Ratios are printed afterwards from the times the
// reporter has collected.
constexpr size_t kFileBytes = 200u << 20;

std::wstring Folder() { return GetTempFolder() + L"\\MeshImportBench"; }
std::wstring BinaryPath() { return Folder() + L"\\binary.bin"; }
std::wstring TextPath() { return Folder() + L"\\text.dat"; }
std::wstring ArchivePath() { return Folder() + L"\\big.zip"; }
std::wstring SurfacePath() { return Folder() + L"\\surface.efk"; }

void MakeFile(const std::wstring& path, bool text) { MakeBigFile(path, kFileBytes, text, 7); }

// The binary file as filler and one small OBJ model.
void MakeArchive()
{
    const std::wstring obj = Folder() + L"\\model.obj";
    const std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    WriteFileBytes(obj, ByteVec(text.begin(), text.end()));
    ZipWriter zip;
    zip.Open(ArchivePath());
    // The large filler goes in ahead of the model, so the one entry that holds a mesh comes
    // second.
    zip.Add(BinaryPath());
    zip.Add(obj);
    zip.Commit();
}

// 100 rows of 100 weighted control points, degrees 3 and 3.
void MakeSurface()
{
    std::string text = "# surface\r\nM,3,3\r\nC,100,100\r\n";
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 100; ++c)
            text += std::to_string(c) + "," + std::to_string(r) + "," + std::to_string((r * c) % 7) + ",1\r\n";
    WriteFileBytes(SurfacePath(), ByteVec(text.begin(), text.end()));
}

template <typename F> void Measure(benchmark::State& state, F f)
{
    double peak = 0;
    size_t size = 0;
    for (auto _ : state) {
        // A new scope for each iteration, so the peak covers a single call of f. The counters set
        // after the loop therefore show the last iteration, not a mean.
        PeakScope scope;
        size = f();
        peak = scope.Mb();
    }
    state.counters["peak_MB"] = peak;
    state.counters["result"] = double(size);
}

// The result counter is a byte count here but the size of the returned model list in the FromFile
// benchmarks, so the two are not comparable.
void BM_Binary_Whole(benchmark::State& s) { Measure(s, [] { return ReadFileBytes(BinaryPath()).size(); }); }
void BM_Binary_FromFile(benchmark::State& s) { Measure(s, [] { return GonsA_FromFile(BinaryPath().c_str()).size(); }); }
void BM_Text_Whole(benchmark::State& s) { Measure(s, [] { return ReadFileBytes(TextPath()).size(); }); }
void BM_Text_FromFile(benchmark::State& s) { Measure(s, [] { return GonsA_FromFile(TextPath().c_str()).size(); }); }

void BM_Archive_Unzip(benchmark::State& s)
{
    Measure(s, [] {
        const std::wstring out = Folder() + L"\\unzipped";
        ChildProcess unzip;
        // Stays -1 if unzip cannot be started, which makes the result 0; only an exit code of 0
        // gives 1.
        int code = -1;
        // With -o unzip overwrites without asking, so it cannot stop at a prompt. It is a separate
        // process, and its own memory is not part of this program's heap peak.
        if (unzip.Start(L"unzip", {L"-o", L"-q", Utf8ToWide(ToSysPath(ArchivePath())), L"-d", Utf8ToWide(ToSysPath(out))}))
            unzip.Wait(INFINITE, &code);
        // Removing the output is inside the timed call, and lets the next iteration unpack into an
        // empty place again.
        DeleteTree(out);
        return size_t(code == 0);
    });
}
void BM_Archive_FromFile(benchmark::State& s) { Measure(s, [] { return GonsA_FromFile(ArchivePath().c_str()).size(); }); }

void BM_Surface_Lines(benchmark::State& s) { Measure(s, [] { return ReadTextLines(SurfacePath()).size(); }); }
void BM_Surface_FirstPass(benchmark::State& s) { Measure(s, [] { return efk_To_BSP(SurfacePath()).size(); }); }
// This one enters no ratio in main; its time and peak appear only in the benchmark's own report.
void BM_Surface_EFK_Read(benchmark::State& s) { Measure(s, [] { return EFK_Read(SurfacePath()).size(); }); }

} // namespace

// Fixed iteration counts keep the library from choosing its own number of passes over the 200 MB
// files.
BENCHMARK(BM_Binary_Whole)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Binary_FromFile)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Text_Whole)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Text_FromFile)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Archive_Unzip)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Archive_FromFile)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Surface_Lines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Surface_FirstPass)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Surface_EFK_Read)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CreateFolders(Folder());
    MakeFile(BinaryPath(), false);
    MakeFile(TextPath(), true);
    // Needs the binary file written two lines above.
    MakeArchive();
    MakeSurface();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("200 MB binary, whole read vs dispatcher", "BM_Binary_Whole", "BM_Binary_FromFile");
    reporter.PrintRatio("200 MB text, whole read vs dispatcher", "BM_Text_Whole", "BM_Text_FromFile");
    reporter.PrintRatio("200 MB archive, unzip vs dispatcher", "BM_Archive_Unzip", "BM_Archive_FromFile");
    reporter.PrintRatio("100-row efk, lines held whole vs streamed first pass", "BM_Surface_Lines",
                        "BM_Surface_FirstPass");
    // Only after the last benchmark, since all of them read from this folder.
    DeleteTree(Folder());
    benchmark::Shutdown();
    return 0;
}
