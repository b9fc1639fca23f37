// PartsA_C3M::Export to a .tvk name on generated cubes, the first export
// and the re-export (the merge with the previous pattern): a timer per stage
// of the road (comment, merge of the solid parts, face joining and edges,
// conversion, merge with the previous pattern, the one-write save against
// the save followed by the whole-file append), the whole call with its peak
// heap, the growth exponent over the sizes; also the part-information CSV
// rows written and read. The heap keeps the C library's defaults, as in the
// program. Target: under 10 s for 1M triangles per export.
//   bench_PatternExportBench [triangle counts...]   (default 10000 100000)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/PrivateFolders.h"
#include "bench/Stopwatch.h"
#include "bench/HeapCounter.h"
#include "conversion/EdgeModes.h"
#include "conversion/FacePipeline.h"
#include "conversion/MaPatMerge.h"
#include "conversion/PartsA_C3D.h"
#include "conversion/PartsA_CTVK.h"
#include "conversion/PatternExport.h"
#include "pattern/BInfColumns.h"
#include "pattern/DaverErf.h"
#include "pattern/MaPat.h"
#include "platform/SysPath.h"
#include "platform/SysTime.h"
#include "system/Files.h"
#include "system/TextFiles.h"
#include "tests/common/FaceMeshes.h"

namespace {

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

PartsA_C3M Model(int triangles)
{
    PartsA_C3M model;
    model.SetName(L"Bench");
    model.SetUnit(2);
    Parts1 part = meshes::SubdividedCube(std::max(1, int(std::lround(std::sqrt(triangles / 12.0)))));
    part.SetName(L"cube");
    model.Add(part);
    return model;
}

// The road's stages one by one as ExportTVK runs them, then the whole call.
void Stages(int n, const std::wstring& path, const std::string& pass)
{
    const PartsA_C3M model = Model(n);
    CString comment;
    const double headOnly = Seconds([&] { comment = MakeTvkComment(path.c_str(), model); });
    // The straightforward comment: the previous file loaded whole.
    CString loaded;
    const double wholeLoad = Seconds([&] {
        MaPat old;
        if (FileExistsW(path) && old.Load(path.c_str()))
            loaded = DropExportBlocks(old.GetComment());
        if (loaded.IsEmpty())
            loaded = model.GetAt(0).GetName() + L"\r\n";
        loaded += model.GetName() + L"\r\n";
    });
    char commentNote[120];
    std::snprintf(commentNote, sizeof commentNote, "whole load %.3f s, ratio %.2f%s", wholeLoad,
                  wholeLoad / headOnly, loaded == comment ? "" : ", COMMENTS DIFFER");
    Report(n, pass + " comment", headOnly, commentNote);
    PartsA_CTVK converter;
    Report(n, pass + " merge solid parts", Seconds([&] { converter = MergeSolidParts(model, false); }));
    Report(n, pass + " join faces + edges 'w'", Seconds([&] {
               PartsA_JoinFaces(converter);
               PartsA_MakeEdges(converter, 'w');
           }));
    MaPatE pattern;
    Report(n, pass + " convert", Seconds([&] { pattern = converter.Convert(); }));
    pattern.SetUnit(2);
    Report(n, pass + " merge previous", Seconds([&] {
               // Moved in, as the road does: a copy would be timed too.
               pattern = MaPat_MergePrevious(std::move(pattern), TvkMergeCandidate(path.c_str()));
           }));
    const std::wstring twice = path + L".twice.tvk";
    MaPatE copy(pattern);
    const double once = Seconds([&] { SaveTvkWithComment(copy, twice.c_str(), comment); });
    const ByteVec oneWrite = ReadFileBytes(twice);
    const double plain = Seconds([&] {
        pattern.Save(twice.c_str());
        AppendTextUTF16(twice, (std::wstring(kExportTvkMarker) + L"\r\n" + comment.Std()).c_str());
    });
    const bool same = oneWrite == ReadFileBytes(twice);
    char note[120];
    std::snprintf(note, sizeof note, "save + whole-file append %.3f s, ratio %.2f, %s", plain, plain / once,
                  same ? "bytes identical" : "BYTES DIFFER");
    Report(n, pass + " save with comment", once, note);
    std::remove(ToSysPath(twice).c_str());

    PartsA_C3M whole = Model(n);
    const PeakScope peak;
    const double t = Seconds([&] { whole.Export(path.c_str()); });
    std::snprintf(note, sizeof note, "peak heap %.1f MB%s", peak.Mb(),
                  n >= 1000000 ? (t < 10 ? ", target met" : ", target MISSED") : "");
    Report(n, pass + " Export (whole road)", t, note);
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

} // namespace

int main(int argc, char** argv)
{
    std::printf("heap settings: the C library's defaults\n");
    // A fixed clock: the files compared carry the save time.
    SetWallClockSource([] { return int64_t(1767323045); });
    const std::vector<int> sizes = SizesFromArgs(argc, argv, {10000, 100000});
    // This run's own folders: no other run's file is taken for the previous one.
    const std::string root = UsePrivateFolders();
    const char* tmp = std::getenv("TMPDIR");
    const std::wstring folder = FromSysPath(tmp && *tmp ? tmp : "/tmp");
    for (int n : sizes) {
        const std::wstring path = folder + L"\\quelt_bench_export_" + std::to_wstring(n) + L".tvk";
        std::remove(ToSysPath(path).c_str());
        Stages(n, path, "first");
        Stages(n, path, "again");
        std::remove(ToSysPath(path).c_str());
        CsvRows(n);
    }
    std::map<std::string, std::vector<std::pair<double, double>>> series;
    for (const Row& r : g_rows) {
        series[r.stage].push_back({double(r.triangles), r.seconds});
    }
    std::printf("\nGrowth exponents (time ~ n^k) over %zu sizes, extrapolated to 1M:\n", sizes.size());
    for (const auto& [stage, points] : series) {
        const double k = GrowthExponent(points);
        const double at1M = points.back().second * std::pow(1e6 / points.back().first, k);
        std::printf("  %-30s k = %5.2f   %8.2f s\n", stage.c_str(), k, at1M);
    }
    for (const Row& r : g_rows)
        if (r.stage.find("Export (whole road)") != std::string::npos)
            std::printf("%s at %d triangles: %.3f s (target at 1M: under 10 s)\n", r.stage.c_str(), r.triangles,
                        r.seconds);
    RemovePrivateFolders(root);
    return 0;
}
