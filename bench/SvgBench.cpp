// SVG input and output, each against a yardstick in the same run:
// - an SVG of 50,000 `line` elements of one style (random ends on a grid of
//   400 x 400, so ends are shared): SVG_ToPartsA, which groups while walking
//   through the hashed vertex search, against loading the same parts and
//   grouping them the straightforward way (each vertex found by a scan of
//   the part's table: quadratic);
// - the XML pass of that file: Xml_ReadFile against libxml2's xmlReadFile;
// - ExportSVG of one part of 1,000,000 lines, against writing the same line
//   elements with snprintf alone (the bare cost of the text), with the
//   writer's peak heap.
#include <benchmark/benchmark.h>

#include "bench/HeapCounter.h"

#include <libxml/parser.h>

#include <cstdio>
#include <random>
#include <string>

#include "bench/RatioReporter.h"
#include "parts/P_A_SVG.h"
#include "platform/FileApi.h"
#include "platform/SysPath.h"
#include "system/Files.h"
#include "system/TempFolders.h"
#include "system/TextFiles.h"
#include "system/Xml_Read.h"

namespace {

constexpr int kLines = 50000;
constexpr int kExportLines = 1000000;

std::wstring Folder() { return GetTempFolder() + L"\\SvgBench"; }
std::wstring LinesPath() { return Folder() + L"\\lines.svg"; }
std::wstring OutPath() { return Folder() + L"\\out.svg"; }

std::string MakeLines()
{
    std::mt19937 random(7);
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">\n"
                    "<g stroke=\"#204080\" stroke-width=\"0.5\" fill=\"none\">\n";
    for (int i = 0; i < kLines; ++i) {
        const auto c = [&] { return std::to_string(random() % 400); };
        s += "<line x1=\"" + c() + "\" y1=\"" + c() + "\" x2=\"" + c() + "\" y2=\"" + c() + "\"/>\n";
    }
    return s + "</g>\n</svg>\n";
}

// The index of p in the part's table by a scan; a new vertex when absent.
int ScanVertex(Parts& part, const P3& p)
{
    for (int i = 0; i < part.m_vertices.GetSize(); ++i) {
        const P3& v = part.m_vertices.GetData()[i];
        if (v.x == p.x && v.y == p.y && v.z == p.z)
            return i;
    }
    part.m_vertexFlags.Add(1);
    return part.m_vertices.Add(p);
}

// Runs of equal pen merged line by line, each vertex found by a scan.
PartsA GroupByScanning(const PartsA& list)
{
    PartsA out;
    Parts1 acc = list.GetAt(0);
    for (int i = 1; i < list.GetSize(); ++i) {
        const Parts1 part = list.GetAt(i);
        for (int k = 0; k < part.GetLineCount(); ++k) {
            Line1 line;
            line.m_vertex1 = ScanVertex(acc, part.GetLineStart(k));
            line.m_vertex2 = ScanVertex(acc, part.GetLineEnd(k));
            acc.m_lines.Add(line);
        }
    }
    out.Add(acc);
    return out;
}

void BM_Group_Scanning(benchmark::State& state)
{
    int lines = 0;
    for (auto _ : state) {
        const PartsA grouped = GroupByScanning(SVG_LoadPartsA(LinesPath().c_str()));
        lines = grouped.GetLineCount();
    }
    state.counters["lines"] = lines;
}

void BM_Group_ToPartsA(benchmark::State& state)
{
    int lines = 0, vertices = 0;
    double peak = 0;
    for (auto _ : state) {
        PeakScope scope;
        const PartsA list = SVG_ToPartsA(LinesPath().c_str());
        peak = scope.Mb();
        lines = list.GetLineCount();
        vertices = list.GetVertexCount();
    }
    state.counters["lines"] = lines;
    state.counters["vertices"] = vertices;
    state.counters["peak_MB"] = peak;
}

void BM_Xml_LibXml2(benchmark::State& state)
{
    const std::string sys = ToSysPath(LinesPath());
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadFile(sys.c_str(), nullptr, 0);
        if (!doc)
            state.SkipWithError("libxml2 failed");
        xmlFreeDoc(doc);
    }
}

void BM_Xml_Reader(benchmark::State& state)
{
    for (auto _ : state) {
        const Xml_E doc = Xml_ReadFile(LinesPath());
        benchmark::DoNotOptimize(doc.GetChildCount());
    }
}

PartsA& ExportModel()
{
    static PartsA* model = [] {
        auto* list = new PartsA;
        Parts1 part;
        std::mt19937 random(11);
        for (int i = 0; i < kExportLines; ++i) {
            const auto c = [&] { return double(random() % 100000) / 7.0; };
            part.AddLine(P3(c(), c(), 0), P3(c(), c(), 0));
        }
        list->Add(part);
        return list;
    }();
    return *model;
}

void BM_Export_Snprintf(benchmark::State& state)
{
    const PartsA& model = ExportModel();
    const Parts1& part = model.m_parts.Items()[0];
    const std::string sys = ToSysPath(OutPath());
    for (auto _ : state) {
        FILE* f = std::fopen(sys.c_str(), "wb");
        char buffer[256];
        for (int i = 0; i < part.GetLineCount(); ++i) {
            const P3 a = part.GetLineStart(i), b = part.GetLineEnd(i);
            const int n = std::snprintf(buffer, sizeof buffer,
                                        "\t\t\t<line x1=\"%.15g\"\ty1=\"%.15g\"\tx2=\"%.15g\"\ty2=\"%.15g\"\t/>\r\n", a.x,
                                        -a.y, b.x, -b.y);
            std::fwrite(buffer, 1, size_t(n), f);
        }
        std::fclose(f);
    }
}

void BM_Export_ExportSVG(benchmark::State& state)
{
    const PartsA& model = ExportModel();
    double peak = 0;
    for (auto _ : state) {
        PeakScope scope;
        ExportSVG(model, OutPath().c_str());
        peak = scope.Mb();
    }
    state.counters["peak_MB"] = peak;
    state.counters["file_MB"] = double(ReadFileBytes(OutPath()).size()) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(BM_Group_Scanning)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Group_ToPartsA)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Xml_LibXml2)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Xml_Reader)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Export_Snprintf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Export_ExportSVG)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CreateFolders(Folder());
    const std::string lines = MakeLines();
    WriteFileBytes(LinesPath(), ByteVec(lines.begin(), lines.end()));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("50k lines of one style, grouped (scan = straightforward)", "BM_Group_Scanning",
                        "BM_Group_ToPartsA");
    std::printf("(for the XML pass and the export the yardstick stands as 'straightforward': below 1 means slower)\n");
    reporter.PrintRatio("XML pass of the 50k-line SVG (libxml2)", "BM_Xml_LibXml2", "BM_Xml_Reader");
    reporter.PrintRatio("ExportSVG of 1M lines (bare snprintf)", "BM_Export_Snprintf", "BM_Export_ExportSVG");
    DeleteFileW(LinesPath().c_str());
    DeleteFileW(OutPath().c_str());
    RemoveDirectoryW(Folder().c_str());
    benchmark::Shutdown();
    return 0;
}
