// 10,000 log lines per iteration through LogMessage (and LogLine), from one
// thread and from 8 OpenMP threads, against the straightforward writer (open
// the hour's file with the run time, append the line, close; no mutex, no
// mark). Every run checks its file afterwards: one mark, every line whole and
// present. The time ratios against the straightforward writer close the
// report.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <set>
#include <string>

#include "bench/RatioReporter.h"
#include "platform/FileApi.h"
#include "platform/PrivateFile.h"
#include "platform/SpecialFolders.h"
#include "platform/SysPath.h"
#include "platform/UtfBytes.h"
#include "system/LogMessage.h"
#include "system/StrTools.h"

namespace {

constexpr int kLines = 10000;
constexpr int64_t kBaseTime = 1710374400; // 2024-03-14 00:00 UTC
const std::wstring kPadding(60, L'.');

int64_t g_now = kBaseTime;
int64_t BenchClock()
{
    return g_now;
}

// A private scratch common documents folder for the whole run.
struct Scratch {
    std::wstring docs;
    Scratch()
    {
        std::random_device rd;
        docs = GetTempPathW() + L"logbench-" + std::to_wstring(rd());
        CreatePrivateFolders(docs);
        setenv("QUELT_COMMON_DOCUMENTS", ToSysPath(docs).c_str(), 1);
        setenv("TZ", "UTC", 1);
        tzset();
        SetLogClock(BenchClock);
    }
    std::wstring Folder() const { return docs + L"\\Temp\\Temp\\DbgDump\\WC\\"; }
    // The log's folders and docs itself, deepest first; each hour's file is
    // gone already.
    ~Scratch()
    {
        std::wstring folder = Folder();
        while (folder.size() > docs.size()) {
            folder.pop_back();
            RemoveDirectoryW(folder.c_str());
            folder.erase(folder.rfind(L'\\') + 1);
        }
    }
};

Scratch& TheScratch()
{
    static Scratch scratch;
    return scratch;
}

// The file of the benchmark's own hour (0..23), removed first.
std::wstring StartHour(int hour)
{
    g_now = kBaseTime + hour * 3600;
    wchar_t name[32];
    std::swprintf(name, 32, L"0314_%02d.txt", hour);
    const std::wstring path = TheScratch().Folder() + name;
    DeleteFileW(path.c_str());
    return path;
}

// Empty when the file holds one mark, one header and exactly `lines` whole,
// distinct lines of the expected shape; else what is wrong.
std::string Check(const std::wstring& path, int64_t lines, bool marked)
{
    FILE* f = nullptr;
    if (_wfopen_s(&f, path.c_str(), L"rb") != 0)
        return "no file";
    std::string bytes;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes.append(buffer, n);
    std::fclose(f);
    if (marked && bytes.compare(0, 2, "\xFF\xFE") != 0)
        return "no mark";
    const std::wstring text = Utf16ToWide(std::string_view(bytes).substr(marked ? 2 : 0), ByteOrder::LittleEndian);
    // A marked file starts with its one header line.
    size_t pos = 0;
    if (marked) {
        pos = text.find(L"\r\n");
        if (pos < 2 || pos == std::wstring::npos || text.compare(pos - 2, 2, L"\t\t") != 0)
            return "no header";
        pos += 2;
    }
    std::set<std::wstring> seen;
    while (pos < text.size()) {
        const size_t end = text.find(L"\r\n", pos);
        const size_t tab = text.rfind(L'\t', end);
        if (end == std::wstring::npos || tab == std::wstring::npos || tab < pos)
            return "broken line";
        const std::wstring body = text.substr(tab + 1, end - tab - 1);
        if (body.size() <= kPadding.size() || body.compare(body.size() - kPadding.size(), kPadding.size(), kPadding))
            return "mixed line";
        seen.insert(body);
        pos = end + 2;
    }
    if (text.find(L'\xFEFF') != std::wstring::npos)
        return "doubled mark";
    return int64_t(seen.size()) == lines ? "" : "lost or repeated lines";
}

// What a line of the log holds, written by the straightforward way.
bool PlainAppend(const std::wstring& path, const std::wstring& text)
{
    const std::vector<BYTE> bytes = WStrToBytes(L"2024/03/14 00:00:00\tbench\t" + text + L"\r\n");
    FILE* f = nullptr;
    if (_wfopen_s(&f, path.c_str(), L"ab") != 0)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

template <typename Write>
void Run(benchmark::State& state, int hour, int threads, bool marked, Write write)
{
    const std::wstring path = StartHour(hour);
    int64_t serial = 0;
    for (auto _ : state) {
        const int64_t base = serial;
#pragma omp parallel for num_threads(threads) schedule(static)
        for (int i = 0; i < kLines; ++i)
            write(path, std::to_wstring(base + i) + kPadding);
        serial += kLines;
    }
    const std::string fault = Check(path, serial, marked);
    if (!fault.empty())
        state.SkipWithError(fault.c_str());
    state.SetItemsProcessed(serial);
    DeleteFileW(path.c_str());
}

void BM_LogMessage(benchmark::State& state)
{
    const int threads = int(state.range(0));
    Run(state, threads == 1 ? 1 : 2, threads, true,
        [](const std::wstring&, const std::wstring& text) { LogMessage(text.c_str()); });
}

// The same lines without the named mutex: the cost of making and taking it.
void BM_LogLine(benchmark::State& state)
{
    const int threads = int(state.range(0));
    Run(state, threads == 1 ? 5 : 6, threads, true,
        [](const std::wstring&, const std::wstring& text) { LogLine(text.c_str()); });
}

void BM_PlainAppend(benchmark::State& state)
{
    const int threads = int(state.range(0));
    CreatePrivateFolders(TheScratch().Folder());
    // Run-time opens of one file exclude each other: retry as callers must.
    Run(state, threads == 1 ? 3 : 4, threads, false, [](const std::wstring& path, const std::wstring& text) {
        while (!PlainAppend(path, text)) {
        }
    });
}

std::string RunName(const char* bench, const char* threads)
{
    return std::string(bench) + "/" + threads + "/iterations:3/real_time";
}

void PrintRatios(const RatioReporter& reporter)
{
    for (const char* threads : {"1", "8"})
        for (const char* writer : {"BM_LogMessage", "BM_LogLine"}) {
            const double t = reporter.Time(RunName(writer, threads));
            const double plain = reporter.Time(RunName("BM_PlainAppend", threads));
            if (t > 0 && plain > 0)
                std::printf("%s, %s thread(s): time / straightforward = %.2f\n", writer + 3, threads, t / plain);
        }
}

} // namespace

BENCHMARK(BM_PlainAppend)->Arg(1)->Arg(8)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LogMessage)->Arg(1)->Arg(8)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LogLine)->Arg(1)->Arg(8)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    return 0;
}
