// The parts-to-pattern converter: the face-side lookups of the reference
// join (the part's hashed side index against the side table built for the
// join, in the same run, answers compared), and the whole Convert with a
// timer per stage (least of two runs, texts compared with the first run).
//   bench_ConvertStagesBench [triangle counts, default 100000 1000000]
#include <omp.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/Stopwatch.h"
#include "conversion/EdgeModes.h"
#include "conversion/FacePipeline.h"
#include "conversion/PartsA_CTVK.h"
#include "geometry/FaceSideTable.h"
#include "platform/SysTime.h"
#include "tests/common/FaceMeshes.h"
#include "tests/conversion/ConvertModels.h"

namespace {

std::map<std::string, double> g_stages;

// Both faces of each edge's side by the lookup, with the thread's start as
// the join leaves it; the answers in one list.
template <typename Lookup> std::vector<int> SidesOfEdges(const Parts1& part, Lookup lookup)
{
    std::vector<int> answers;
    answers.reserve(size_t(2 * part.GetEdgeCount() + 1));
    FindFacesOfSideStart() = 0;
    for (int i = 0; i < part.GetEdgeCount(); ++i) {
        const Edge1 e = part.GetEdge(i);
        int forward = -1, reverse = -1;
        lookup(e.m_vertex1, e.m_vertex2, forward, reverse);
        answers.push_back(forward);
        answers.push_back(reverse);
    }
    answers.push_back(FindFacesOfSideStart());
    return answers;
}

void SideLookups(int n, const Parts1& part)
{
    // A copied list starts without an index: the hashed one is built by the first lookup.
    const FaceA faces = part.m_faces;
    std::vector<int> hashed, table;
    const double h = Seconds([&] {
        hashed = SidesOfEdges(part, [&](int a, int b, int& f, int& r) { faces.FindFacesOfSide(a, b, f, r); });
    });
    const double t = Seconds([&] {
        const FaceSideTable sides(part.m_faces.GetData(), part.GetFaceCount(), part.GetVertexCount());
        table = SidesOfEdges(part, [&](int a, int b, int& f, int& r) { sides.FindFacesOfSide(a, b, f, r); });
    });
    std::printf("%8d side lookups of %d edges: hashed index %.3f s, side table %.3f s, ratio %.1f, %s\n", n,
                part.GetEdgeCount(), h, t, h / t, hashed == table ? "answers identical" : "ANSWERS DIFFER");
}

std::wstring ConvertOn(const PartsA& model)
{
    PartsA_CTVK c;
    c = model;
    StageLaps laps;
    ConvertOptions options;
    options.stages = laps.Sink();
    std::unique_ptr<MaPatE> p;
    const double whole = Seconds([&] {
        laps.Start();
        p.reset(new MaPatE(c.Convert(options)));
    });
    g_stages = std::map<std::string, double>(laps.Stages().begin(), laps.Stages().end());
    g_stages["(Convert)"] = whole;
    return models::TvkText(*p);
}

// The smaller time of each stage over the runs.
void KeepLeast(std::map<std::string, double>& least)
{
    for (const auto& [stage, t] : g_stages)
        if (!least.count(stage) || t < least[stage])
            least[stage] = t;
}

void ConvertStages(int n, const PartsA& model)
{
    // A first Convert grows the heap: the timed ones find it grown.
    const std::wstring first = ConvertOn(model);
    std::map<std::string, double> least;
    bool same = true;
    for (int round = 0; round < 2; ++round) {
        same = ConvertOn(model) == first && same;
        KeepLeast(least);
    }
    std::printf("%8d Convert (least of two runs), %s\n", n, same ? "texts identical" : "TEXTS DIFFER");
    for (const auto& [stage, t] : least)
        std::printf("%8d   %-22s %8.3f s\n", n, stage.c_str(), t);
}

} // namespace

int main(int argc, char** argv)
{
    std::printf("heap settings: the C library's defaults, %d threads\n", omp_get_max_threads());
    // A fixed clock: the texts compared carry the save time.
    SetWallClockSource([] { return int64_t(1767323045); });
    for (int n : SizesFromArgs(argc, argv, {100000, 1000000})) {
        PartsA model;
        model.Add(meshes::RoundedSphere(n));
        PartsA_JoinFaces(model);
        PartsA_MakeEdges(model, 'w');
        SideLookups(n, model.m_parts.GetData()[0]);
        ConvertStages(n, model);
    }
    return 0;
}
