// The table sort of 10,000 rows against the insertion sort it replaces, and
// ReadTextLines on a 100 MB UTF-8 and a 100 MB Shift-JIS text against the
// straightforward way (the whole file decoded at once, then split): time
// and peak heap, in one run.
#include <benchmark/benchmark.h>

#include "bench/HeapCounter.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "platform/File.h"
#include "platform/FileApi.h"
#include "productdata/iDocCSV.h"
#include "productdata/iDocText.h"
#include "system/Files.h"
#include "system/StrTools.h"
#include "system/TempFolders.h"
#include "system/TextEncoding.h"
#include "system/TextFiles.h"

namespace {

// Times a table sort and a text reader against plain ways of doing the same work. The two sorts
// get the same keys from Keys(). The two readers go through RunRead, which also records the line
// count, so that their results can be compared, and the heap peak. main writes both text files
// before the run, as the read benchmarks expect to find them, and removes them afterwards.
constexpr size_t kFileBytes = 100u << 20;
constexpr int kRows = 10000;

// A row that is nothing but its key. GetKey returns a copy, so a comparison in InsertionSort also
// pays for two strings.
class KeyRow : public iDocCSV1 {
public:
    explicit KeyRow(std::wstring key) : m_key(std::move(key)) {}
    std::wstring GetKey() override { return m_key; }

private:
    std::wstring m_key;
};

// Texture-like keys, a third of them repeated.
std::vector<std::wstring> Keys()
{
    // The fixed seed gives both sort benchmarks the same keys in the same order.
    std::mt19937 random(5);
    std::vector<std::wstring> keys;
    // 10,000 rows draw from 6,666 numbers, so at least 3,334 rows repeat an earlier key and the
    // handling of equal keys is exercised.
    for (int i = 0; i < kRows; ++i)
        keys.push_back(L"Tex_" + std::to_wstring(random() % (kRows * 2 / 3)) + L"_\u58A8");
    return keys;
}

void FillTable(iDocCSV& table, const std::vector<std::wstring>& keys)
{
    for (const auto& k : keys)
        table.AddRow(new KeyRow(k));
}

// The insertion sort of the table's contract: each row in front of the
// first placed row whose key is greater.
void InsertionSort(std::vector<iDocCSV1*>& rows)
{
    std::vector<iDocCSV1*> placed;
    for (iDocCSV1* row : rows) {
        auto at = placed.begin();
        // Passing over equal keys as well keeps equal rows in their first order: B1, A, B2 becomes
        // A, B1, B2. The search is linear, so rows already in order are the slowest case, with
        // about 50 million comparisons.
        while (at != placed.end() && CompareUTF16((*at)->GetKey(), row->GetKey()) <= 0)
            ++at;
        placed.insert(at, row);
    }
    rows = std::move(placed);
}

void BM_Sort_Insertion(benchmark::State& state)
{
    const auto keys = Keys();
    for (auto _ : state) {
        state.PauseTiming();
        // Owns the rows while the sort moves plain pointers about, so it has to live as long as
        // they are used.
        std::vector<std::unique_ptr<KeyRow>> owned;
        std::vector<iDocCSV1*> rows;
        for (const auto& k : keys) {
            owned.push_back(std::make_unique<KeyRow>(k));
            rows.push_back(owned.back().get());
        }
        state.ResumeTiming();
        InsertionSort(rows);
        benchmark::DoNotOptimize(rows.data());
    }
}

void BM_Sort_SortRows(benchmark::State& state)
{
    const auto keys = Keys();
    for (auto _ : state) {
        state.PauseTiming();
        // A new table for each iteration, because SortRows leaves its table in order and a second
        // sort of it would be a different task.
        iDocCSV table;
        FillTable(table, keys);
        state.ResumeTiming();
        table.SortRows();
        benchmark::DoNotOptimize(table.GetRow(0));
    }
}

std::wstring Folder() { return GetTempFolder() + L"\\DocTablesBench"; }
std::wstring Utf8Path() { return Folder() + L"\\utf8.txt"; }
std::wstring SjisPath() { return Folder() + L"\\sjis.txt"; }

// Lines of mixed ASCII and Japanese text, CR LF ended.
void MakeFile(const std::wstring& path, bool sjis)
{
    std::mt19937 random(3);
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    std::string part;
    // Written in parts of about 1 MB that end on a whole line, so a file comes out slightly above
    // 100 MB and no line is cut.
    for (size_t done = 0; done < kFileBytes;) {
        part.clear();
        while (part.size() < (1u << 20)) {
            std::wstring line = L"v " + std::to_wstring(random()) + L" \u58A8\u77F3\u3042 " +
                                std::wstring(random() % 40, L'a') + L"\r\n";
            // The three Japanese characters take 9 bytes in UTF-8 and 6 in Shift-JIS, so at the
            // same file size the Shift-JIS text has more lines.
            part += sjis ? WideToCp932(line.c_str()) : WideToUtf8Str(line.c_str(), -1);
        }
        file.Write(part.data(), static_cast<UINT>(part.size()));
        done += part.size();
    }
    file.Close();
}

std::vector<std::wstring> WholeLines(const std::wstring& path)
{
    // The decoded text stays in memory while the lines are split from it, so the peak holds both
    // at once.
    const std::wstring text = LoadText(path);
    std::vector<std::wstring> lines = SplitText(text, true, L"\r\n");
    if (lines.size() < 2)
        lines = SplitText(text, false, L"\r\n");
    return lines;
}

// The reader is a template argument, so both ways of reading share the same measuring code.
template <std::vector<std::wstring> (*Read)(const std::wstring&)>
void RunRead(benchmark::State& state, const std::wstring& path)
{
    double peak = 0;
    size_t count = 0;
    for (auto _ : state) {
        PeakScope scope;
        // The lines are a temporary that is gone after this statement; the peak read next still
        // includes them.
        count = Read(path).size();
        peak = scope.Mb();
    }
    state.counters["lines"] = double(count);
    state.counters["peak_MB"] = peak;
    // The shift gives the size in whole megabytes. The files have at least 100, so the divisor is
    // not zero; a peak of 300 MB on such a file gives 3.
    state.counters["peak_per_file"] = peak / double(F_Stat(path).GetSize() >> 20);
}

void BM_Read_Whole_Utf8(benchmark::State& s) { RunRead<WholeLines>(s, Utf8Path()); }
void BM_Read_Lines_Utf8(benchmark::State& s) { RunRead<ReadTextLines>(s, Utf8Path()); }
void BM_Read_Whole_Sjis(benchmark::State& s) { RunRead<WholeLines>(s, SjisPath()); }
void BM_Read_Lines_Sjis(benchmark::State& s) { RunRead<ReadTextLines>(s, SjisPath()); }

} // namespace

// The iteration counts are fixed, which keeps the slow quadratic sort to two passes.
BENCHMARK(BM_Sort_Insertion)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Sort_SortRows)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Read_Whole_Utf8)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Read_Lines_Utf8)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Read_Whole_Sjis)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Read_Lines_Sjis)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CreateFolders(Folder());
    MakeFile(Utf8Path(), false);
    MakeFile(SjisPath(), true);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("SortRows of 10k rows", "BM_Sort_Insertion", "BM_Sort_SortRows");
    reporter.PrintRatio("ReadTextLines UTF-8 100 MB", "BM_Read_Whole_Utf8", "BM_Read_Lines_Utf8");
    reporter.PrintRatio("ReadTextLines Shift-JIS 100 MB", "BM_Read_Whole_Sjis", "BM_Read_Lines_Sjis");
    // The files go first, as RemoveDirectoryW removes a folder only when it is empty.
    DeleteFileW(Utf8Path().c_str());
    DeleteFileW(SjisPath().c_str());
    RemoveDirectoryW(Folder().c_str());
    benchmark::Shutdown();
    return 0;
}
