// Packing and unpacking a tree of 10,000 files (500 MB in all) with
// MakeZipFile and ExtractZipFile against zip and unzip on the same tree in
// the same run: wall time, and each process's peak resident memory as
// /usr/bin/time reports it. Every operation runs in a child process (ours:
// this program again, with --pack or --unpack), so both sides are measured
// alike. The tree and every output live in one temporary folder, removed at
// the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "platform/File.h"
#include "platform/Process.h"
#include "platform/SysPath.h"
#include "system/Files.h"
#include "system/ZipFiles.h"

namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;
constexpr size_t kFileBytes = 50000;  // 10,000 x 50,000 = 500 MB

std::string g_self;
std::string g_root;  // system path of the bench folder

std::string Sys(const std::string& rel) { return g_root + rel; }
// The bench folder's paths are ASCII.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Runs the command under /usr/bin/time; the peak resident memory in MB,
// or -1 when the command failed.
double RunMeasured(std::vector<std::wstring> command)
{
    const std::string report = Sys("/time.txt");
    std::vector<std::wstring> args{L"-f", L"%M", L"-o", Wide(report)};
    args.insert(args.end(), command.begin(), command.end());
    ChildProcess child;
    int code = -1;
    if (!child.Start(L"/usr/bin/time", args) || !child.Wait(INFINITE, &code) || code != 0)
        return -1;
    std::ifstream in(report);
    double kb = -1;
    in >> kb;
    return kb / 1024.0;
}

void Shell(const std::string& script)
{
    ChildProcess sh;
    if (sh.Start(L"sh", {L"-c", Wide(script), Wide(g_root)}))
        sh.Wait(INFINITE);
}

// Text of a small alphabet with runs, so that deflate has work to do.
void MakeTree()
{
    std::mt19937 random(7);
    std::string bytes(kFileBytes, ' ');
    for (int f = 0; f < kFolders; ++f) {
        const std::wstring folder = FromSysPath(Sys("/src/部品" + std::to_string(f)));
        CreateFolders(folder);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            for (size_t k = 0; k < bytes.size(); ++k)
                bytes[k] = k % 80 == 79 ? '\n' : char('a' + random() % 16);
            CFile file((folder + L"\\f" + std::to_wstring(i) + L".txt").c_str(), CFile::modeCreate | CFile::modeWrite);
            file.Write(bytes.data(), UINT(bytes.size()));
            file.Close();
        }
    }
}

// Runs the command once an iteration, after the clean-up script (sh, with
// the bench folder as $0); the peak memory as a counter.
void Measure(benchmark::State& state, const std::string& cleanUp, const std::vector<std::wstring>& command)
{
    double peak = 0;
    for (auto _ : state) {
        Shell(cleanUp);
        peak = RunMeasured(command);
    }
    if (peak < 0)
        state.SkipWithError("the command failed");
    state.counters["peak_MB"] = peak;
}

void BM_Pack_Peer(benchmark::State& state)
{
    Measure(state, "rm -f \"$0/peer.zip\"",
            {L"sh", L"-c", L"cd \"$0/src\" && zip -qr \"$0/peer.zip\" .", Wide(g_root)});
}
void BM_Pack_Ours(benchmark::State& state) { Measure(state, ":", {Wide(g_self), L"--pack", Wide(Sys("/src"))}); }
void BM_Unpack_Peer(benchmark::State& state)
{
    Measure(state, "rm -rf \"$0/peer-out\"", {L"unzip", L"-q", Wide(Sys("/peer.zip")), L"-d", Wide(Sys("/peer-out"))});
}
void BM_Unpack_Ours(benchmark::State& state)
{
    Measure(state, ":", {Wide(g_self), L"--unpack", Wide(Sys("/peer.zip"))});
}

// The child's side: one call, its result on the standard output.
int RunChild(const std::string& mode, const std::string& path)
{
    const std::wstring result = mode == "--pack" ? MakeZipFile(FromSysPath(path)) : ExtractZipFile(FromSysPath(path));
    std::printf("%s\n", ToSysPath(result).c_str());
    return result.empty() ? 1 : 0;
}

} // namespace

BENCHMARK(BM_Pack_Peer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Pack_Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Unpack_Peer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Unpack_Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv)
{
    if (argc == 3)
        return RunChild(argv[1], argv[2]);
    benchmark::Initialize(&argc, argv);
    g_self = argv[0];
    std::random_device rd;
    const char* tmp = std::getenv("TMPDIR");
    g_root = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/quelt-zipbench-" + std::to_string(rd());
    Shell("mkdir -p \"$0/tmp\"");
    // Our children's temporary folder (and so their work folders) lies inside.
    setenv("TMP", Sys("/tmp").c_str(), 1);
    MakeTree();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("Pack: zip time / ours = %.2f\n", reporter.Time("BM_Pack_Peer") / reporter.Time("BM_Pack_Ours"));
    std::printf("Unpack: unzip time / ours = %.2f\n",
                reporter.Time("BM_Unpack_Peer") / reporter.Time("BM_Unpack_Ours"));
    Shell("rm -rf \"$0\"");
    benchmark::Shutdown();
    return 0;
}
