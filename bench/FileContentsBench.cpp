// IsTextFile and IsXmlFile on a 200 MB binary and a 200 MB text file in the
// private temporary folder: time and peak heap of the part-wise reading
// against the whole-file way (the whole text decoded at once) in one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>

#include "bench/RatioReporter.h"
#include "platform/File.h"
#include "platform/FileApi.h"
#include "platform/UtfBytes.h"
#include "system/FileContents.h"
#include "system/Files.h"
#include "system/TempFolders.h"
#include "system/TextFiles.h"
#include "system/Xml_Read.h"

namespace {

// Heap in use and its peak, counted by the replaced operators below.
std::atomic<size_t> g_inUse{0};
std::atomic<size_t> g_peak{0};
constexpr size_t kHeader = alignof(std::max_align_t);

void* CountedAlloc(size_t n)
{
    char* p = static_cast<char*>(std::malloc(n + kHeader));
    if (!p)
        throw std::bad_alloc();
    *reinterpret_cast<size_t*>(p) = n;
    const size_t now = g_inUse.fetch_add(n) + n;
    size_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return p + kHeader;
}

void CountedFree(void* q)
{
    if (!q)
        return;
    char* p = static_cast<char*>(q) - kHeader;
    g_inUse.fetch_sub(*reinterpret_cast<size_t*>(p));
    std::free(p);
}

// Peak heap above what was in use when the phase began, in MB.
class PeakScope {
public:
    PeakScope() : m_base(g_inUse.load()) { g_peak.store(m_base); }
    double Mb() const { return double(g_peak.load() - m_base) / (1024.0 * 1024.0); }

private:
    size_t m_base;
};

constexpr size_t kFileBytes = 200u << 20;

// The sniffers as they were: the whole decoded text, the whole bytes.
bool WholeIsText(const std::wstring& path)
{
    if (!FileExistsW(path, true) || IsZipFile(path.c_str()))
        return false;
    const std::wstring text = LoadText(path);
    if (text.find(L"<?xml") != std::wstring::npos || Xml_DeclaredEncoding(text))
        return true;
    if (text.find(L'\0') != std::wstring::npos)
        return false;
    const uint64_t size = F_Stat(path).GetSize();
    if (size == text.size() || size / 4 <= 2 * text.size())
        return true;
    const ByteVec bytes = ReadFileBytes(path);
    return std::find(bytes.begin(), bytes.end(), 0) == bytes.end();
}

bool WholeIsXml(const std::wstring& path)
{
    const ByteVec head = FileExistsW(path, true) ? ReadHead(path, 1024) : ByteVec();
    if (head.empty())
        return false;
    if (ToWStrA(reinterpret_cast<const char*>(head.data())).find(L"<?xml") != std::wstring::npos)
        return true;
    const std::wstring u16 = Utf16ToWide(
        std::string_view(reinterpret_cast<const char*>(head.data()), head.size()), ByteOrder::LittleEndian);
    if (std::wstring(u16.c_str()).find(L"<?xml") != std::wstring::npos)
        return true;
    return LoadText(path).find(L"<?xml") != std::wstring::npos;
}

std::wstring Folder() { return GetTempFolder() + L"\\FileContentsBench"; }
std::wstring BinaryPath() { return Folder() + L"\\binary.bin"; }
std::wstring TextPath() { return Folder() + L"\\text.txt"; }

// Random bytes, or ASCII lines without any XML.
void MakeFile(const std::wstring& path, bool text)
{
    std::mt19937 random(11);
    std::string part(1u << 20, ' ');
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    for (size_t done = 0; done < kFileBytes; done += part.size()) {
        for (size_t i = 0; i < part.size(); ++i)
            part[i] = text ? (i % 64 == 63 ? '\n' : char('a' + random() % 26)) : char(random());
        file.Write(part.data(), static_cast<UINT>(part.size()));
    }
    file.Close();
}

template <bool (*Test)(const std::wstring&)>
void Run(benchmark::State& state, const std::wstring& path)
{
    double peak = 0;
    bool answer = false;
    for (auto _ : state) {
        PeakScope scope;
        answer = Test(path);
        peak = scope.Mb();
    }
    state.SetLabel(answer ? "true" : "false");
    state.counters["peak_MB"] = peak;
}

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

void* operator new(size_t n)
{
    return CountedAlloc(n);
}
void* operator new[](size_t n)
{
    return CountedAlloc(n);
}
void operator delete(void* p) noexcept
{
    CountedFree(p);
}
void operator delete[](void* p) noexcept
{
    CountedFree(p);
}
void operator delete(void* p, size_t) noexcept
{
    CountedFree(p);
}
void operator delete[](void* p, size_t) noexcept
{
    CountedFree(p);
}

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
    CreateFolders(Folder());
    MakeFile(BinaryPath(), false);
    MakeFile(TextPath(), true);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* test : {"IsText", "IsXml"})
        for (const char* file : {"Binary", "Text"}) {
            const std::string what = std::string(test) + " " + file;
            const std::string stem = std::string("BM_") + test;
            reporter.PrintRatio(what.c_str(), stem + "_Whole_" + file, stem + "_Part_" + file);
        }
    DeleteFileW(BinaryPath().c_str());
    DeleteFileW(TextPath().c_str());
    RemoveDirectoryW(Folder().c_str());
    benchmark::Shutdown();
    return 0;
}
