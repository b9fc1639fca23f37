// IsTextFile and IsXmlFile on a 200 MB binary and a 200 MB text file in the
// private temporary folder: time and peak heap of the part-wise reading
// against the whole-file way (the whole text decoded at once) in one run.
#include <benchmark/benchmark.h>

#include "bench/HeapCounter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>

#include "bench/BigFiles.h"
#include "bench/RatioReporter.h"
#include "platform/File.h"
#include "platform/FileApi.h"
#include "platform/UtfBytes.h"
#include "system/FileContents.h"
#include "system/Files.h"
#include "system/TempFolders.h"
#include "system/TextFiles.h"
#include "system/Xml_Read.h"
#include "tests/system/FileSniffReference.h"

namespace {

// 200 shifted by 20 bits is 209,715,200 bytes, the size of each of the two files.
constexpr size_t kFileBytes = 200u << 20;

// The reference takes its XML test as a callable. Here a text counts as XML when it declares an
// encoding, that is when Xml_DeclaredEncoding gives something other than 0.
bool WholeIsText(const std::wstring& path)
{
    return whole_file::IsText(path, [](const std::wstring& text) { return Xml_DeclaredEncoding(text) != 0; });
}
bool WholeIsXml(const std::wstring& path) { return whole_file::IsXml(path); }

// The paths are built afresh on each call from this one folder, so main creates and deletes
// exactly the files that the benchmarks read.
std::wstring Folder() { return GetTempFolder() + L"\\FileContentsBench"; }
std::wstring BinaryPath() { return Folder() + L"\\binary.bin"; }
std::wstring TextPath() { return Folder() + L"\\text.txt"; }

void MakeFile(const std::wstring& path, bool text) { MakeBigFile(path, kFileBytes, text, 11); }

// The tested function is a template argument, so the whole-file and the part-wise way run through
// the same loop. The label shows the answer, which lets a reader of the table see whether both
// ways agree; nothing else compares them.
template <bool (*Test)(const std::wstring&)>
void Run(benchmark::State& state, const std::wstring& path)
{
    double peak = 0;
    bool answer = false;
    for (auto _ : state) {
        // Must be made before the call: its constructor sets the recorded peak back to the heap
        // now in use, so earlier iterations do not count.
        PeakScope scope;
        answer = Test(path);
        // Read after the test has returned, which is fine because the peak stays recorded when the
        // memory is freed. Each iteration overwrites the value, so the counter shows the last one.
        peak = scope.Mb();
    }
    state.SetLabel(answer ? "true" : "false");
    state.counters["peak_MB"] = peak;
}

// The template argument must have exactly the signature bool(const std::wstring&), so these
// wrappers pass the path on as a C string.
bool PartText(const std::wstring& p) { return IsTextFile(p.c_str()); }
bool PartXml(const std::wstring& p) { return IsXmlFile(p.c_str()); }

void BM_IsText_Whole_Binary(benchmark::State& s) { Run<WholeIsText>(s, BinaryPath()); }
void BM_IsText_Part_Binary(benchmark::State& s) { Run<PartText>(s, BinaryPath()); }
void BM_IsText_Whole_Text(benchmark::State& s) { Run<WholeIsText>(s, TextPath()); }
void BM_IsText_Part_Text(benchmark::State& s) { Run<PartText>(s, TextPath()); }
void BM_IsXml_Whole_Binary(benchmark::State& s) { Run<WholeIsXml>(s, BinaryPath()); }
void BM_IsXml_Part_Binary(benchmark::State& s) { Run<PartXml>(s, BinaryPath()); }
void BM_IsXml_Whole_Text(benchmark::State& s) { Run<WholeIsXml>(s, TextPath()); }
void BM_IsXml_Part_Text(benchmark::State& s) { Run<PartXml>(s, TextPath()); }

} // namespace

// The count is fixed at two because each run goes over a file of 200 MB. The function names
// matter: main puts them together from pieces to find the times.
BENCHMARK(BM_IsText_Whole_Binary)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_IsText_Part_Binary)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_IsText_Whole_Text)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_IsText_Part_Text)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_IsXml_Whole_Binary)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_IsXml_Part_Binary)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_IsXml_Whole_Text)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_IsXml_Part_Text)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The folder has to exist before the files are made, and both files before the benchmarks run.
    CreateFolders(Folder());
    MakeFile(BinaryPath(), false);
    MakeFile(TextPath(), true);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* test : {"IsText", "IsXml"})
        for (const char* file : {"Binary", "Text"}) {
            const std::string what = std::string(test) + " " + file;
            // For IsText and Binary this gives BM_IsText_Whole_Binary and BM_IsText_Part_Binary,
            // so a renamed benchmark must be changed here too.
            const std::string stem = std::string("BM_") + test;
            reporter.PrintRatio(what.c_str(), stem + "_Whole_" + file, stem + "_Part_" + file);
        }
    DeleteFileW(BinaryPath().c_str());
    DeleteFileW(TextPath().c_str());
    // Removes only an empty folder, hence the two deletions before it.
    RemoveDirectoryW(Folder().c_str());
    benchmark::Shutdown();
    return 0;
}
