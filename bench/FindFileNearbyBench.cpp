// FindFileNearby at level 4 in a tree of 100,000 files (10 x 10 x 10 x 10
// folders of 10 files each, in the private temporary folder, removed at
// exit): the search that skips the folder list's repeats against the
// SearchFile::Search steps as written, in one run, for a name that is
// missing (the whole tree walked) and one found in the fourth level.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/RatioReporter.h"
#include "platform/CString.h"
#include "platform/MsvcFormat.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/SearchFF.h"
#include "system/TempFolders.h"
#include "tests/system/NearbyReference.h"

namespace {

std::wstring Top() { return GetTempFolder() + L"FindFileNearbyBench"; }
std::wstring Deepest() { return Top() + L"\\d0\\d0\\d0\\d0\\"; }

void MakeTree()
{
    for (int i = 0; i < 10000; ++i) {
        const std::wstring folder = Top() + FormatText(L"\\d%d\\d%d\\d%d\\d%d", i / 1000, i / 100 % 10,
                                                                i / 10 % 10, i % 10);
        CreateFolders(folder);
        for (int f = 0; f < 10; ++f)
            CreateEmptyFile(folder + FormatText(L"\\file%d.txt", f));
    }
    CreateEmptyFile(Top() + L"\\d9\\d9\\target.txt");
}

template <CString (*Find)(const wchar_t*, int)>
void Run(benchmark::State& state, const wchar_t* name)
{
    const std::wstring path = Deepest() + name;
    CString result;
    for (auto _ : state)
        result = Find(path.c_str(), 4);
    state.SetLabel(result == path.c_str() ? "not found" : "found");
}

void BM_Missing_Steps(benchmark::State& s) { Run<FindFileNearbyBySearch>(s, L"missing.txt"); }
void BM_Missing_Nearby(benchmark::State& s) { Run<FindFileNearby>(s, L"missing.txt"); }
void BM_Level4_Steps(benchmark::State& s) { Run<FindFileNearbyBySearch>(s, L"target.txt"); }
void BM_Level4_Nearby(benchmark::State& s) { Run<FindFileNearby>(s, L"target.txt"); }

} // namespace

BENCHMARK(BM_Missing_Steps)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Missing_Nearby)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Level4_Steps)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Level4_Nearby)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MakeTree();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("FindFileNearby level 4, missing name", "BM_Missing_Steps", "BM_Missing_Nearby");
    reporter.PrintRatio("FindFileNearby level 4, found", "BM_Level4_Steps", "BM_Level4_Nearby");
    DeleteTree(Top());
    benchmark::Shutdown();
    return 0;
}
