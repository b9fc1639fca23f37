// The pattern export road's own stages on generated cubes: the carried
// comment, the merge of the solid parts, face joining and edges, and the
// one-write save of a pattern with its comment block against the save
// followed by the whole-file append; also the part-information CSV rows
// written and read. A timer per stage, the ratio of the one write, the
// growth exponent over the sizes and the peak heap. The conversion itself
// (PartsA_CTVK::Convert) and the merge with the previous pattern are the
// converter's and are not timed here.
// Target of the whole road: under 10 s for 1M triangles per export.
//   bench_PatternExportBench [triangle counts...]   (default 10000 100000)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/HeapCounter.h"
#include "conversion/EdgeModes.h"
#include "conversion/FacePipeline.h"
#include "conversion/PatternExport.h"
#include "pattern/BInfColumns.h"
#include "pattern/DaverErf.h"
#include "pattern/MaPat.h"
#include "platform/SysPath.h"
#include "system/TextFiles.h"
#include "tests/common/FaceMeshes.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& fn)
{
    const auto start = Clock::now();
    fn();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Row {
    int triangles;
    std::string stage;
    double seconds;
};

std::vector<Row> g_rows;

void Report(int n, const std::string& stage, double t, const std::string& note = "")
{
    g_rows.push_back({n, stage, t});
    std::printf("%9d  %-30s %9.3f s  %s\n", n, stage.c_str(), t, note.c_str());
    std::fflush(stdout);
}

PartsA Model(int triangles)
{
    PartsA model;
    model.SetName(L"Bench");
    Parts1 part = meshes::SubdividedCube(std::max(1, int(std::lround(std::sqrt(triangles / 12.0)))));
    part.SetName(L"cube");
    model.Add(part);
    return model;
}

// A pattern of one variable triple and vertex per corner of the part.
void FillPattern(MaPat& pat, const Parts& part)
{
    for (int i = 0; i < part.GetVertexCount(); ++i) {
        const P3 p = part.GetVertex(i);
        const int base = pat.GetVarCount();
        for (int axis = 0; axis < 3; ++axis) {
            CString line;
            line.Format(L"%d $%d 0 %d %d", base + axis + 1, base + axis, axis + 1, i % 1000);
            pat.AppendVarS(std::make_unique<MaVarS>(line));
        }
        auto v = std::make_unique<MaVert>(CString(L"1 1 1 1 -1 0"));
        v->SetIndices({base, base + 1, base + 2});
        v->SetPosition(p);
        v->SetNo(pat.GetVertCount() + 1);
        pat.AppendVert(std::move(v));
    }
}

void Stages(int n, const std::wstring& folder)
{
    PartsA model = Model(n);
    const std::wstring path = folder + L"\\quelt_bench_export_" + std::to_wstring(n) + L".tvk";
    const std::wstring twice = folder + L"\\quelt_bench_export_" + std::to_wstring(n) + L"_twice.tvk";
    CString comment;
    Report(n, "comment", Seconds([&] { comment = MakeTvkComment(path.c_str(), model); }));
    PartsA merged;
    Report(n, "merge solid parts", Seconds([&] { merged = MergeSolidParts(model, false); }));
    Report(n, "join faces + edges 'w'", Seconds([&] {
               PartsA_JoinFaces(merged);
               PartsA_MakeEdges(merged, 'w');
           }));
    MaPat pattern;
    FillPattern(pattern, merged.GetAt(0));
    const PeakScope peak;
    const double once = Seconds([&] { SaveTvkWithComment(pattern, path.c_str(), comment); });
    const double mb = peak.Mb();
    const double plain = Seconds([&] {
        pattern.Save(twice.c_str());
        AppendTextUTF16(twice, (std::wstring(kExportTvkMarker) + L"\r\n" + comment.Std()).c_str());
    });
    char note[160];
    std::snprintf(note, sizeof note, "save + append %.3f s, ratio %.2f, peak heap %.1f MB", plain, plain / once, mb);
    Report(n, "save with comment (one write)", once, note);
    Report(n, "carried comment (re-export)", Seconds([&] { comment = MakeTvkComment(path.c_str(), model); }));
    std::remove(ToSysPath(path).c_str());
    std::remove(ToSysPath(twice).c_str());
}

void CsvRows(int n)
{
    const int rows = std::max(1, n / 100);
    DaverErf part;
    part.Name = L"Base, left";
    part.DimCount = 12;
    CString text;
    Report(n, "CSV rows written (n/100)", Seconds([&] {
               for (int i = 0; i < rows; ++i)
                   text = part.ExportCsvRow();
           }));
    CWordArray codes;
    BInfCsvColumnCodes(GetBInfLinkColumns(), codes);
    Report(n, "CSV rows read (n/100)", Seconds([&] {
               for (int i = 0; i < rows; ++i) {
                   DaverErf read;
                   read.ImportCsvRow(text, codes);
               }
           }));
}

double GrowthExponent(const std::vector<std::pair<double, double>>& points)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double k = double(points.size());
    for (const auto& [n, t] : points) {
        const double x = std::log(n), y = std::log(std::max(t, 1e-6));
        sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    return k > 1 ? (k * sxy - sx * sy) / (k * sxx - sx * sx) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000};
    const char* tmp = std::getenv("TMPDIR");
    const std::wstring folder = FromSysPath(tmp && *tmp ? tmp : "/tmp");
    for (int n : sizes) {
        Stages(n, folder);
        CsvRows(n);
    }
    std::map<std::string, std::vector<std::pair<double, double>>> series;
    std::map<int, double> total;
    for (const Row& r : g_rows) {
        series[r.stage].push_back({double(r.triangles), r.seconds});
        total[r.triangles] += r.seconds;
    }
    std::printf("\nGrowth exponents (time ~ n^k) over %zu sizes, extrapolated to 1M:\n", sizes.size());
    for (const auto& [stage, points] : series) {
        const double k = GrowthExponent(points);
        const double at1M = points.back().second * std::pow(1e6 / points.back().first, k);
        std::printf("  %-30s k = %5.2f   %8.2f s\n", stage.c_str(), k, at1M);
    }
    for (const auto& [n, t] : total)
        std::printf("stages at %d triangles: %.3f s of the 10 s budget of the whole road at 1M\n", n, t);
    return 0;
}
