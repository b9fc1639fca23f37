// The parts text file (efw) of one part with 1,000,000 vertices and
// 1,000,000 triangles (about 80 MB): writing it into an archive of an .efw
// file and reading it back, each with its time and peak heap against the
// file's size. The reader is set against the straightforward one, which
// joins every part's lines into a text, splits it again, and joins and
// splits every block once more (the copies the reader avoids), and against
// decoding the bytes alone; the writer against building the text alone.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "HeapCounter.h"
#include "RatioReporter.h"
#include "parts/PartsA.h"
#include "platform/Archive.h"
#include "platform/CrtNumbers.h"
#include "platform/MemFile.h"
#include "system/TextArchive.h"

namespace {

constexpr int kCount = 1000000;

// A wavy grid of kCount vertices and kCount triangles over them.
PartsA BigModel()
{
    Parts1 part;
    const int side = 1000;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            part.m_vertices.Add(P3(i * 0.125, j * 0.375, (i * 7 + j * 3) % 11 * 0.0625));
            part.m_vertexFlags.Add(1);
        }
    for (int i = 0; part.m_faces.GetSize() < kCount; ++i)
        for (int j = 0; j + 1 < side && part.m_faces.GetSize() < kCount; ++j) {
            const int a = i * side + j;
            part.m_faces.Add(Face::Face_Tri(a, a + side, a + 1));
            part.m_faces.Add(Face::Face_Tri(a + 1, a + side, a + side + 1));
        }
    PartsA list;
    list.Add(part);
    return list;
}

const PartsA& Model()
{
    static const PartsA model = BigModel();
    return model;
}

// The model's efw file bytes.
const std::vector<BYTE>& FileBytes()
{
    static const std::vector<BYTE> bytes = [] {
        CMemFile file;
        file.SetFilePath(L"\\b\\big.efw");
        CArchive ar(&file, CArchive::store);
        PartsA(Model()).SerializeBin(ar);
        ar.Close();
        return file.Bytes();
    }();
    return bytes;
}

double FileMb() { return double(FileBytes().size()) / (1024.0 * 1024.0); }

void Report(benchmark::State& state, double peakMb)
{
    state.counters["file_MB"] = FileMb();
    state.counters["peak_MB"] = peakMb;
    state.counters["peak_per_file"] = peakMb / FileMb();
}

CString DecodedText()
{
    CMemFile file(FileBytes());
    CArchive ar(&file, CArchive::load);
    CString text;
    ReadTextCS(ar, text, false);
    return text;
}

// The reading as the text describes it step by step: the whole text cut
// into lines, each part's lines joined into one text and cut again, each
// block's lines joined again and handed to its array's reader.
PartsA StraightforwardRead(const std::wstring& text)
{
    const std::vector<std::wstring> lines = SplitPartsLines(text);
    PartsA list;
    list.ParseHeader(lines.empty() ? std::wstring() : lines.front(), kCount);
    size_t next = 1;
    for (int k = 0; k < list.GetSize(); ++k) {
        std::vector<std::wstring> partLines(lines.begin() + std::ptrdiff_t(std::min(next, lines.size())), lines.end());
        const std::wstring partText = JoinPartsLines(partLines);
        const std::vector<std::wstring> own = SplitPartsLines(partText);
        Parts1& part = list.At(k);
        part.RemoveAll();
        part.FromFileText(own.size() > 0 ? own[0] : std::wstring());
        part.ParseHeader(own.size() > 1 ? own[1] : std::wstring());
        size_t at = 2;
        for (Parts_A_Base* array : std::initializer_list<Parts_A_Base*>{
                 &part.m_vertices, &part.Texts0(), &part.m_lines, &part.Circles(), &part.Faces0(), &part.Faces1(),
                 &part.m_faces, &part.m_edges, &part.m_points, &part.Texts(), &part.TextsH(), &part.TextsV(),
                 &part.Points2()}) {
            std::vector<std::wstring> block;
            if (at < own.size()) {
                const size_t count = size_t(std::max(WinWtoi(own[at].c_str()), 0));
                const size_t end = std::min(own.size(), at + 1 + count);
                block.assign(own.begin() + std::ptrdiff_t(at), own.begin() + std::ptrdiff_t(end));
                at = end;
            }
            array->FromText(JoinPartsLines(block));
        }
        next += at;
    }
    return list;
}

// Runs step once per iteration and reports the peak heap of the last run.
template <typename Step> void Measure(benchmark::State& state, Step step)
{
    FileBytes();
    double peak = 0;
    for (auto _ : state) {
        PeakScope scope;
        step();
        peak = scope.Mb();
    }
    Report(state, peak);
}

void BM_EfwWrite(benchmark::State& state)
{
    PartsA model = Model();
    Measure(state, [&] {
        CMemFile file;
        file.SetFilePath(L"\\b\\out.efw");
        CArchive ar(&file, CArchive::store);
        model.SerializeBin(ar);
        ar.Close();
        benchmark::DoNotOptimize(file.Bytes().size());
    });
}

void BM_EfwToTextOnly(benchmark::State& state)
{
    Measure(state, [] { benchmark::DoNotOptimize(Model().ToText().size()); });
}

void BM_EfwDecodeOnly(benchmark::State& state)
{
    Measure(state, [] { benchmark::DoNotOptimize(DecodedText().GetLength()); });
}

void BM_EfwReadStraightforward(benchmark::State& state)
{
    Measure(state, [] { benchmark::DoNotOptimize(StraightforwardRead(DecodedText().Std()).GetFaceCount()); });
}

void BM_EfwRead(benchmark::State& state)
{
    Measure(state, [] {
        PartsA list;
        CMemFile file(FileBytes());
        file.SetFilePath(L"\\b\\in.efw");
        CArchive ar(&file, CArchive::load);
        list.SerializeBin(ar);
        benchmark::DoNotOptimize(list.GetFaceCount());
    });
}

BENCHMARK(BM_EfwWrite)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EfwToTextOnly)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EfwDecodeOnly)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EfwReadStraightforward)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EfwRead)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("efw read, 1M vertices and 1M faces", "BM_EfwReadStraightforward", "BM_EfwRead");
    const double decode = reporter.Time("BM_EfwDecodeOnly");
    const double read = reporter.Time("BM_EfwRead");
    const double write = reporter.Time("BM_EfwWrite");
    const double toText = reporter.Time("BM_EfwToTextOnly");
    if (decode > 0 && read > 0 && write > 0 && toText > 0)
        std::printf("efw read / decoding alone = %.1f, write / read = %.2f, text alone / write = %.2f, file %.1f MB\n",
                    read / decode, write / read, toText / write, FileMb());
    return 0;
}
