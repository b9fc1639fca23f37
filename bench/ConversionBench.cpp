// The conversion of a closed triangle mesh into a pattern file as far as it
// exists: face joins, edge kinds 'w', the converter and the save; then a
// re-export of the same model through the merge with the first file and a
// save. A timer per stage (and per stage of the converter and the merge,
// told through their stage sinks), the straightforward converter and merge
// of the tests' oracles beside them where they finish (up to 20k triangles,
// with their TVK texts compared), the growth exponent over the sizes and the
// peak heap. The heap keeps the C library's defaults, as in the program.
// Not the user's road (bench_ToTVKRoadBench runs that): the model is a
// sphere made in memory, not a dropped file's cleaned model, and the road's
// other steps are left out: the drop, the scaled copy of the model with its
// face lines, the comment read from the previous file, the merge of the
// solid parts, the comment block of the save, the work file's copy to the
// output and the hand-over.
// Target: the whole conversion of a 1M-triangle model, first export and
// re-export, under 10 s on a normal machine (optimised build).
//   bench_ConversionBench [triangle counts, default 10000 100000 1000000]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>

#include "bench/PrivateFolders.h"
#include "bench/ProgramThreadWait.h"
#include "bench/Stopwatch.h"
#include "bench/HeapCounter.h"
#include "conversion/EdgeModes.h"
#include "conversion/FacePipeline.h"
#include "conversion/MaPatMerge.h"
#include "conversion/PartsA_CTVK.h"
#include "platform/SysTime.h"
#include "system/TempFolders.h"
#include "tests/common/FaceMeshes.h"
#include "tests/conversion/ConvertModels.h"
#include "tests/conversion/ConverterOracle.h"
#include "tests/conversion/MergeOracle.h"

namespace {

constexpr int kPlainUpTo = 20000;

std::map<std::string, std::vector<std::pair<double, double>>> g_series;

void Report(int n, const std::string& stage, double t, double plain = 0, const std::string& note = "")
{
    g_series[stage].push_back({double(n), t});
    if (plain > 0)
        std::printf("%8d %-24s %9.3f s  straightforward %9.3f s  ratio %6.1f %s\n", n, stage.c_str(), t, plain,
                    plain / t, note.c_str());
    else
        std::printf("%8d %-24s %9.3f s  %s\n", n, stage.c_str(), t, note.c_str());
    std::fflush(stdout);
}

// A closed sphere of about n triangles, 80 units across, on a 1/64 grid.
PartsA MakeModel(int n)
{
    PartsA model;
    model.Add(meshes::RoundedSphere(n));
    return model;
}

StageLaps g_laps;
// The heap of the size run (MB above its start) at the end of each stage of
// the last Convert or merge: held then, and the peak so far.
size_t g_heapBase = 0;
std::map<std::string, std::pair<double, double>> g_heapAt;

// The process's page faults so far (first touches of fresh memory).
long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The faults of each stage of the last Convert or merge, and of each
// top-level stage of the last size run.
long g_faultMark = 0;
std::map<std::string, long> g_faultsIn;
std::map<std::string, long> g_stageFaults;

void StartLaps()
{
    g_faultMark = MinorFaults();
    g_laps.Start();
}

double MbAbove(size_t bytes) { return double(bytes - std::min(bytes, g_heapBase)) / (1024.0 * 1024.0); }

// The laps' sink, with the heap noted at each stage's end.
StageSink LapsWithHeap()
{
    g_heapAt.clear();
    return [](const char* stage) {
        g_laps.End(stage);
        const long now = MinorFaults();
        g_faultsIn[stage] = now - std::exchange(g_faultMark, now);
        g_heapAt[stage] = {MbAbove(heap_counter::g_inUse.load()), MbAbove(heap_counter::g_peak.load())};
    };
}

// The stages of the last timed Convert or merge, indented under it.
void ReportStages(int n, const std::string& prefix)
{
    for (const auto& [stage, t] : g_laps.Stages()) {
        const auto [held, peak] = g_heapAt[stage];
        char note[96];
        std::snprintf(note, sizeof note, "held %6.0f MB, peak so far %6.0f MB, %7ld faults", held, peak,
                      g_faultsIn[stage]);
        Report(n, prefix + stage, t, 0, note);
    }
}

// The model converted by a copy of the converter, its stages timed.
MaPatE ConvertCopy(const PartsA& model)
{
    PartsA_CTVK c;
    c = model;
    ConvertOptions options;
    // As the export road: the copy goes with Convert.
    options.releaseParts = true;
    options.stages = LapsWithHeap();
    StartLaps();
    return c.Convert(options);
}

MaPatE PlainConvertCopy(const PartsA& model) { return oracle::PlainConverter(model).Convert(); }

double RunSize(int n)
{
    const CString path = GetTempFolderCS() + L"bench_conversion.tvk";
    PeakScope peak;
    g_heapBase = heap_counter::g_inUse.load();
    PartsA model = MakeModel(n);
    double total = 0;
    const auto stage = [&](const std::string& name, const std::function<void()>& fn) {
        const long faults = MinorFaults();
        const double t = Seconds(fn);
        total += t;
        g_stageFaults[name] = MinorFaults() - faults;
        char note[96];
        std::snprintf(note, sizeof note, "held %6.0f MB, peak so far %6.0f MB, %7ld faults",
                      MbAbove(heap_counter::g_inUse.load()), MbAbove(heap_counter::g_peak.load()), g_stageFaults[name]);
        Report(n, name, t, 0, note);
    };
    stage("PartsA_JoinFaces", [&] { PartsA_JoinFaces(model); });
    stage("PartsA_MakeEdges w", [&] { PartsA_MakeEdges(model, 'w'); });
    {
        // The reference points joined through Append and through the
        // host's vertex map (not in the total).
        oracle::PlainConverter viaAppend(model);
        PartsA_CTVK viaMap;
        viaMap = model;
        const Box3 box = model.GetExtent();
        const P3 size = box.max - box.min;
        MaPatE a, b;
        const double append = Seconds([&] { viaAppend.AddReferencePoints(a, size.x, size.y, size.z); });
        const double map = Seconds([&] { viaMap.AddReferencePoints(b, size.x, size.y, size.z); });
        const bool same = viaAppend.m_parts.GetData()[0].ToText() == viaMap.m_parts.GetData()[0].ToText();
        Report(n, "AddReferencePoints", map, append, same ? "parts identical (straightforward: Append)" : "PARTS DIFFER");
    }
    // The straightforward form runs first, so that neither gains from the
    // other's warmed heap.
    // Patterns are built in place: MaPatE has no move, and an assignment
    // copies every record.
    std::unique_ptr<MaPatE> plain;
    const double p = n <= kPlainUpTo ? Seconds([&] { plain.reset(new MaPatE(PlainConvertCopy(model))); }) : 0;
    std::unique_ptr<MaPatE> first;
    long faults = MinorFaults();
    const double convert = Seconds([&] { first.reset(new MaPatE(ConvertCopy(model))); });
    g_stageFaults["Convert"] = MinorFaults() - faults;
    total += convert;
    if (n <= kPlainUpTo) {
        const bool same = models::TvkText(*plain) == models::TvkText(*first);
        Report(n, "Convert", convert, p, same ? "texts identical" : "TEXTS DIFFER");
    } else {
        Report(n, "Convert", convert, 0, "(straightforward skipped)");
    }
    ReportStages(n, "  ");
    stage("Save", [&] { first->Save(path); });
    std::unique_ptr<MaPatE> again;
    stage("Convert again", [&] { again.reset(new MaPatE(ConvertCopy(model))); });
    ReportStages(n, "  again ");
    MaPatE plainMerged;
    const double pm = n <= kPlainUpTo ? Seconds([&] { plainMerged = oracle::MergePrevious(*again, path); }) : 0;
    MaPatE merged;
    // The export road drops the converted pattern: it is moved in.
    faults = MinorFaults();
    const double merge = Seconds([&] {
        StartLaps();
        merged = MaPat_MergePrevious(std::move(*again), path, LapsWithHeap());
    });
    total += merge;
    g_stageFaults["MaPat_MergePrevious"] = MinorFaults() - faults;
    if (n <= kPlainUpTo) {
        const bool same = models::TvkText(plainMerged) == models::TvkText(merged);
        Report(n, "MaPat_MergePrevious", merge, pm, same ? "texts identical" : "TEXTS DIFFER");
    } else {
        Report(n, "MaPat_MergePrevious", merge, 0, "(straightforward skipped)");
    }
    ReportStages(n, "  merge ");
    stage("Save again", [&] { merged.Save(path); });
    Report(n, "all stages", total, 0, "peak heap " + std::to_string(int(peak.Mb())) + " MB");
    return total;
}

// The stage's time in the last size run.
double Last(const std::string& stage)
{
    const auto it = g_series.find(stage);
    return it == g_series.end() || it->second.empty() ? 0 : it->second.back().second;
}

} // namespace

int main(int argc, char** argv)
{
    std::printf("heap settings: the C library's defaults\n");
    std::printf("left out of the user's road (see bench_ToTVKRoadBench): the drop and its cleaned model (a sphere "
                "made in memory here), the scaled copy with its face lines, the previous file's comment, the merge of "
                "the solid parts, the comment block, the copy to the output and the hand-over\n");
    const std::vector<int> sizes = SizesFromArgs(argc, argv, {10000, 100000, 1000000});
    // The previous file of each size lies in this run's own temp folder.
    const std::string root = UsePrivateFolders();
    // A fixed clock: the texts compared carry the save time.
    SetWallClockSource([] { return int64_t(1767323045); });
    double last = 0;
    for (int n : sizes)
        last = RunSize(n);
    std::printf("\nGrowth exponents (time ~ n^k):\n");
    for (const auto& [stage, points] : g_series)
        if (points.size() > 1)
            std::printf("%-24s k = %.2f\n", stage.c_str(), GrowthExponent(points));
    std::printf("All stages at %d triangles: %.2f s\n", sizes.back(), last);
    // A re-export converts the model from the start again: its face stages
    // count as well.
    const double faces = Last("PartsA_JoinFaces") + Last("PartsA_MakeEdges w");
    const double first = faces + Last("Convert") + Last("Save");
    const double again = faces + Last("Convert again") + Last("MaPat_MergePrevious") + Last("Save again");
    for (const auto& [name, t] : {std::pair{"First export", first}, std::pair{"Re-export", again}})
        std::printf("%s at %d triangles: %.2f s (target under 10 s at 1M triangles%s)\n", name, sizes.back(), t,
                    sizes.back() >= 1000000 ? (t < 10 ? ", met" : ", MISSED") : "");
    const auto faultsOf = [](std::initializer_list<const char*> stages) {
        long sum = 0;
        for (const char* s : stages)
            sum += g_stageFaults[s];
        return sum;
    };
    std::printf("Page faults at %d triangles: first export %ld, re-export %ld\n", sizes.back(),
                faultsOf({"PartsA_JoinFaces", "PartsA_MakeEdges w", "Convert", "Save"}),
                faultsOf({"PartsA_JoinFaces", "PartsA_MakeEdges w", "Convert again", "MaPat_MergePrevious",
                          "Save again"}));
    RemovePrivateFolders(root);
    return 0;
}
