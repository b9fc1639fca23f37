// The pattern report and the variables of a point group on patterns of
// 100,000 vertices, against the straightforward forms in the same run:
// the variable rows with the use counts counted for every row, the
// selection sorts, and the collection with list-membership tests. Each
// pair is checked for identical output.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "calc/VarCnv.h"
#include "pattern/MaPat.h"
#include "pattern/MapReportSink.h"
#include "pattern/PatternAxes.h"

namespace {

// The vertices spread evenly over these counts: 25 per X index and 100 per point in Pattern, 5 per
// X index and 5,000 per point in GroupPattern.
constexpr int kVertices = 100000;
constexpr int kVars = 4000;
constexpr int kAtVars = 40;
constexpr int kPositions = 1000;
constexpr int kGroupPoints = 20;
constexpr int kGroupVars = 20000;

// Every cell joined, so that two runs compare as one text.
class TextSink : public MapReportSink {
public:
    // Grows over the sink's whole life, as Reset leaves it alone, so each report to be compared
    // needs a sink of its own.
    std::wstring text;
    bool OpenSection(const CString& name) override
    {
        text += L"[" + name.Std() + L"]";
        return true;
    }
    void Reset() override {}
    void AddCell(const CString& cell) override { text += cell.Std() + L"\t"; }
};

// kVertices vertices on kPositions points; X variables shared round-robin,
// a few "@" variables named in the formulas of others.
MaPat& Pattern()
{
    // Built on the first call and kept until the process ends; the fixed seed gives the same
    // values on every run.
    static MaPat* p = [] {
        auto* m = new MaPat;
        std::mt19937 rng(11);
        for (int i = 0; i < kVars; ++i) {
            const bool at = i < kAtVars;
            const std::wstring name = at ? L"@V" + std::to_wstring(i) : L"$" + std::to_wstring(i);
            // The 3,960 other variables share the 40 "@" ones, so each of these is named in 99
            // formulas; i = 85 gets "@V5*2".
            const std::wstring formula = at ? L"5" : L"@V" + std::to_wstring(i % kAtVars) + L"*2";
            const int direction = i % 3 == 0 ? 1 : i % 3 == 1 ? 'X' : 2;
            CString line;
            line.Format(L"%d %s %d %d '%s' \"\"", i + 1, name.c_str(), int(rng() % 1000), direction, formula.c_str());
            m->AppendVarS(std::make_unique<MaVarS>(line));
        }
        for (int v = 0; v < kVertices; ++v) {
            const int x = v % kVars;
            // 7 has no common factor with 4000, so y also reaches every variable equally often, 25
            // times. v = 1000 gives x = 1000 and y = 3000.
            const int y = (v * 7) % kVars;
            CString line;
            line.Format(L"%d %d %d 0 1 0", v + 1, x + 1, y + 1);
            auto vert = std::make_unique<MaVert>(line);
            // The row text counts variables from 1 with 0 for none, the indices from 0 with -1 for
            // none; both must name the same variables.
            vert->SetIndices(Vector3<int>{x, y, -1});
            const int pos = v % kPositions;
            vert->SetPosition(P3(double(pos % 37), double(pos), 0));
            m->AppendVert(std::move(vert));
        }
        return m;
    }();
    return *p;
}

// The point group's pattern: kVertices vertices stacked on kGroupPoints
// points, on kGroupVars X variables of random values.
MaPat& GroupPattern()
{
    static MaPat* p = [] {
        auto* m = new MaPat;
        std::mt19937 rng(13);
        for (int i = 0; i < kGroupVars; ++i) {
            CString line;
            // 20,000 draws from 100,000 values make ties likely, so the order of equal values is
            // tested too.
            line.Format(L"%d $%d %d %d '1' \"\"", i + 1, i, int(rng() % 100000), i % 2 ? 1 : 'X');
            m->AppendVarS(std::make_unique<MaVarS>(line));
        }
        for (int v = 0; v < kVertices; ++v) {
            CString line;
            line.Format(L"%d %d 0 0 1 0", v + 1, v % kGroupVars + 1);
            auto vert = std::make_unique<MaVert>(line);
            vert->SetIndices(Vector3<int>{v % kGroupVars, -1, -1});
            // 20 divides 20,000, so vertices that share a variable also share a point, and the 20
            // points together reach all 20,000 variables.
            vert->SetPosition(P3(double(v % kGroupPoints), 0, 0));
            m->AppendVert(std::move(vert));
        }
        return m;
    }();
    return *p;
}

P3A GroupPoints()
{
    P3A points;
    for (int i = 0; i < kGroupPoints; ++i)
        points.Add(P3(double(i), 0, 0));
    return points;
}

// --- Straightforward forms ----------------------------------------------------------

// One ReportVar per row: every row counts the vertex references and the
// notes anew.
std::wstring ReportVarsRowByRow(MaPat& p)
{
    TextSink sink;
    // The section is opened by hand because the rows are requested one by one; its name is part of
    // the text that BM_ReportVars compares.
    sink.OpenSection(L"MAP_VARS");
    VarCnv calc = p.GetVarCnv();
    for (int i = 0; i < p.GetVarCount(); ++i)
        p.ReportVar(sink, i, calc);
    return sink.text;
}

// Repeatedly the smallest value not yet taken (the first of equals), into
// the X, Y and Z groups.
std::vector<int> SelectionByValue(const MaPat& p, std::vector<int> list)
{
    // Positions in the list are marked, not variable indexes, so an index listed twice is handled
    // twice.
    std::vector<bool> taken(list.size(), false);
    std::vector<int> groups[3];
    for (;;) {
        int best = -1;
        for (size_t k = 0; k < list.size(); ++k) {
            const MaVarS* v = p.GetVarS(list[k]);
            if (taken[k] || !v)
                continue;
            // The strict comparison keeps the earlier of two equals: values 5, 3, 3 are taken in
            // the order of positions 1, 2, 0.
            if (best < 0 || v->GetValue() < p.GetVarS(list[size_t(best)])->GetValue())
                best = int(k);
        }
        if (best < 0)
            break;
        // Marked whatever its group: a variable whose direction belongs to no group is left out of
        // the result, yet must count as taken or the loop would pick it for ever.
        taken[size_t(best)] = true;
        const int g = VarDirectionGroup(p.GetVarS(list[size_t(best)])->GetDirection());
        if (g >= 0)
            groups[g].push_back(list[size_t(best)]);
    }
    std::vector<int> out;
    // The result is ascending within each group, not over the whole list.
    for (const auto& g : groups)
        out.insert(out.end(), g.begin(), g.end());
    return out;
}

// The X variables of the vertices at the points by list membership, then
// the selection.
std::vector<int> CollectByMembership(const MaPat& p, const P3A& points)
{
    CArray<int, int> found;
    p.FindVerticesAt(points, found);
    std::vector<int> list;
    for (INT_PTR k = 0; k < found.GetSize(); ++k) {
        const int x = p.GetVert(found[k])->GetIndices().x;
        // For the group pattern the list grows to 20,000 entries and is searched for each vertex
        // found. It keeps the order of first encounter, which decides between equal values in the
        // selection.
        if (x >= 0 && std::find(list.begin(), list.end(), x) == list.end())
            list.push_back(x);
    }
    return SelectionByValue(p, list);
}

std::vector<int> AllIndexes(const MaPat& p)
{
    std::vector<int> all(static_cast<size_t>(p.GetVarCount()));
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = int(i);
    return all;
}

// --- Benchmarks ---------------------------------------------------------------------

void BM_ReportVarsRowByRow(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportVarsRowByRow(Pattern()).size());
}

void BM_ReportVars(benchmark::State& state)
{
    for (auto _ : state) {
        TextSink sink;
        Pattern().ReportVars(sink);
        benchmark::DoNotOptimize(sink.text.size());
    }
    // The check runs after the loop, outside the timing, on a fresh report against a complete
    // row-by-row one.
    TextSink sink;
    Pattern().ReportVars(sink);
    if (sink.text != ReportVarsRowByRow(Pattern()))
        state.SkipWithError("rows differ from the row-by-row report");
}

void BM_SortByValueSelection(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SelectionByValue(Pattern(), AllIndexes(Pattern())).size());
}

void BM_SortByValue(benchmark::State& state)
{
    CArray<int, int> list;
    for (auto _ : state) {
        // The sort works in place, so the list is refilled for each iteration; otherwise later
        // ones would start from sorted data. The refill is timed, as AllIndexes is in the
        // selection form.
        list.RemoveAll();
        for (int i : AllIndexes(Pattern()))
            list.Add(i);
        Pattern().SortVarIndicesByValue(list);
        benchmark::DoNotOptimize(list.GetSize());
    }
    if (std::vector<int>(list.GetData(), list.GetData() + list.GetSize()) !=
        SelectionByValue(Pattern(), AllIndexes(Pattern())))
        state.SkipWithError("order differs from the selection");
}

void BM_CollectByMembership(benchmark::State& state)
{
    const P3A points = GroupPoints();
    for (auto _ : state)
        benchmark::DoNotOptimize(CollectByMembership(GroupPattern(), points).size());
}

void BM_CollectVertexVars(benchmark::State& state)
{
    const P3A points = GroupPoints();
    CArray<int, int> out;
    for (auto _ : state) {
        GroupPattern().CollectVertexVars(points, &out, 0x11);
        benchmark::DoNotOptimize(out.GetSize());
    }
    // The list is not emptied between iterations here, so with three of them this comparison also
    // requires that CollectVertexVars starts it anew on each call.
    if (std::vector<int>(out.GetData(), out.GetData() + out.GetSize()) != CollectByMembership(GroupPattern(), points))
        state.SkipWithError("variables differ from the membership form");
}

BENCHMARK(BM_ReportVarsRowByRow)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReportVars)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SortByValueSelection)->Unit(benchmark::kMillisecond)->Iterations(1);
// Times are reported per iteration, so a form run three times can be set against one run once.
BENCHMARK(BM_SortByValue)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CollectByMembership)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CollectVertexVars)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The keys are the registered function names; a benchmark renamed above must be renamed here
    // too.
    reporter.PrintRatio("Variable report, 100k vertices", "BM_ReportVarsRowByRow", "BM_ReportVars");
    reporter.PrintRatio("Variables sorted by value", "BM_SortByValueSelection", "BM_SortByValue");
    reporter.PrintRatio("Variables of a point group", "BM_CollectByMembership", "BM_CollectVertexVars");
    return 0;
}
