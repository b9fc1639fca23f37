// Pattern files and evaluation on generated patterns as a conversion makes
// them (three sizes, automatic coordinate variables "A*0.123456", vertices
// referring to them): TVK save and load and Recalc per variable at 10k, 100k
// and 1.5M variables; Recalc against plain three-pass loops; vertex links
// by name through the name index against a scan of the table per
// reference. Prints the ratios and Recalc's share of the 10 s
// budget of a 1M-triangle conversion (about 1.5M variables).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "bench/RatioReporter.h"
#include "calc/VarCnv.h"
#include "pattern/MaPat.h"
#include "platform/SpecialFolders.h"
#include "platform/SysPath.h"
#include "system/AppContext.h"
#include "system/Files.h"

namespace {

// The static's lambda runs on the first call and later calls return the same path. The random
// number in the name keeps runs apart. XDG_CONFIG_HOME is set before SetAppContext, so the context
// is set up with the configuration path already inside this folder.
const std::wstring& Folder()
{
    static const std::wstring folder = [] {
        std::random_device rd;
        const std::wstring root = GetTempPathW() + L"patfilebench-" + std::to_wstring(rd());
        setenv("XDG_CONFIG_HOME", (ToSysPath(root) + "/config").c_str(), 1);
        SetAppContext(QueltAppContext());
        CreateFolders(root);
        return root;
    }();
    return folder;
}

// n variables: A, B, H and automatic ones, a vertex per three of them.
void Generate(MaPat& p, int n, bool byName)
{
    p.SetVersion(byName ? 19970620 : 20070000);
    p.SetBox({P3(0, 0, 0), P3(100, 200, 300)});
    const wchar_t* sizes[] = {L"A 100 1 '100' \"\"", L"B 200 2 '200' \"\"", L"H 300 3 '300' \"\""};
    for (int i = 0; i < 3; ++i)
        p.AppendVarS(std::make_unique<MaVarS>(CString(std::to_wstring(i + 1) + L" " + sizes[i])));
    wchar_t formula[32];
    for (int i = 3; i < n; ++i) {
        swprintf(formula, 32, L"%c*0.%06d", L"ABH"[i % 3], (i * 7919) % 1000000);
        // Row numbers count from 1 and automatic names from $0, after the three sizes: i = 3 gives
        // row 4, named $0.
        p.AppendVarS(std::make_unique<MaVarS>(CString(std::to_wstring(i + 1) + L" $" + std::to_wstring(i - 3) +
                                                      L" 0 1 '" + formula + L"' \"\"")));
    }
    // Vertex v takes the rows with indexes 3v+3 to 3v+5, so the loop ends before the last of them
    // would pass the table. With n = 10000 the last v is 3331, whose highest index is 9998.
    for (int v = 0; 3 * v + 5 < n; ++v) {
        std::wstring refs;
        // Both spellings mean the same rows: vertex 0 gets "$0 $1 $2" by name and "4 5 6" by
        // number.
        for (int k = 3; k <= 5; ++k)
            refs += L" " + (byName ? L"$" + std::to_wstring(3 * v + k - 3) : std::to_wstring(3 * v + k + 1));
        p.AppendVert(std::make_unique<MaVert>(CString(std::to_wstring(v + 1) + refs + L" 1 0")));
    }
}

// The file of each size is generated once and reused. BM_Load calls this before its timed loop, so
// generating and saving do not count as loading.
std::wstring SavedFile(int n)
{
    const std::wstring path = Folder() + L"\\gen" + std::to_wstring(n) + L".tvk";
    if (!FileExists(path.c_str())) {
        MaPat p;
        Generate(p, n, false);
        p.Save(path.c_str());
    }
    return path;
}

void PerVariable(benchmark::State& state)
{
    // An inverted rate gives seconds per variable: one iteration of 0.05 s over 100,000 variables
    // gives 5e-7, that is 500 ns.
    state.counters["ns_per_var"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Save(benchmark::State& state)
{
    MaPat p;
    Generate(p, int(state.range(0)), false);
    const std::wstring path = Folder() + L"\\save.tvk";
    for (auto _ : state)
        p.Save(path.c_str());
    PerVariable(state);
}

void BM_Load(benchmark::State& state)
{
    const std::wstring path = SavedFile(int(state.range(0)));
    for (auto _ : state) {
        // A new pattern per iteration keeps the loads independent; its destruction at the end of
        // the body is timed as well.
        MaPat p;
        p.Load(path.c_str());
        benchmark::DoNotOptimize(p.GetVarCount());
    }
    PerVariable(state);
}

void BM_Recalc(benchmark::State& state)
{
    MaPat p;
    Generate(p, int(state.range(0)), false);
    for (auto _ : state)
        p.Recalc();
    PerVariable(state);
}

// The plain evaluation: three passes over the named variables,
// every variable once more from its prepared text, only named ones
// registered anew; then the relink.
void ThreePassRecalc(MaPat& p)
{
    const MaVarSArray& vars = p.GetVarArray();
    VarCnv c;
    // All names are registered with their present values before the first evaluation, since a
    // formula may name a variable further down the table.
    for (const auto& v : vars)
        c.Reg(v->GetName().GetString(), v->GetValue(), 1);
    std::vector<wchar_t> buffer(65000);
    // Each pass carries a value one step up against the table order. For rows A = B+1, B = C+1, C
    // = 5, all starting at 0, the passes give A = 1, 2, 7. A pass without a change ends the loop
    // early.
    for (int pass = 0; pass < 3; ++pass) {
        bool changed = false;
        for (const auto& v : vars) {
            if (!v->IsPlainName())
                continue;
            const double before = v->GetValue();
            c.Exp(v->GetFormula().GetString(), 0, 1);
            v->SetValue(c.Calc());
            if (v->GetValue() != before) {
                c.Reg(v->GetName().GetString(), v->GetValue(), 1);
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    for (const auto& v : vars)
        if (v->GetNote().IsEmpty()) {
            c.Exp(v->GetFormula().GetString(), 0, 1);
            // Ten characters of room per formula character: "A*0.023757" has 10, so the buffer
            // gets (10 + 1) * 10 + 1 = 111. Shrinking a vector keeps its capacity, so short
            // formulas cause no new allocation.
            buffer.resize((size_t(v->GetFormula().GetLength()) + 1) * 10 + 1);
            c.PostfixText(buffer.data(), int(buffer.size()));
            v->SetNote(CString(buffer.data()));
        }
    // This pass also covers the variables without a plain name, which the passes above leave out.
    // The test against the old value has to precede SetValue, and a changed named value is
    // registered at once so that the rows below use it.
    for (const auto& v : vars) {
        c.Exp(v->GetNote().GetString(), 1, 1);
        const double value = c.Calc();
        if (v->IsPlainName() && value != v->GetValue())
            c.Reg(v->GetName().GetString(), value, 1);
        v->SetValue(value);
    }
    p.Relink();
}

// The first call fills the empty notes and later calls would find them filled, so the single
// iteration registered below times that preparation too.
void BM_RecalcThreePass(benchmark::State& state)
{
    MaPat p;
    Generate(p, int(state.range(0)), false);
    for (auto _ : state)
        ThreePassRecalc(p);
    PerVariable(state);
}

void BM_LinkByNameScan(benchmark::State& state)
{
    MaPat p;
    Generate(p, int(state.range(0)), true);
    for (auto _ : state)
        for (int i = 0; i < p.GetVertCount(); ++i)
            p.GetVert(i)->LinkByName(p.GetVarArray());
    PerVariable(state);
}

void BM_LinkByNameIndexed(benchmark::State& state)
{
    MaPat p;
    Generate(p, int(state.range(0)), true);
    for (auto _ : state) {
        // The index is built inside the timed loop, so its cost counts against the indexed form;
        // one index then serves all the vertices.
        const VarNameIndex index(p.GetVarArray(), false);
        for (int i = 0; i < p.GetVertCount(); ++i)
            p.GetVert(i)->LinkByName(p.GetVarArray(), index);
    }
    PerVariable(state);
}

} // namespace

BENCHMARK(BM_Save)->Arg(10000)->Arg(100000)->Arg(1500000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Load)->Arg(10000)->Arg(100000)->Arg(1500000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Recalc)->Arg(10000)->Arg(100000)->Arg(1500000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RecalcThreePass)->Arg(10000)->Arg(100000)->Arg(1500000)->Unit(benchmark::kMillisecond)->Iterations(1);
// The scan is quadratic: it runs on small tables only.
BENCHMARK(BM_LinkByNameScan)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LinkByNameIndexed)->Arg(1000)->Arg(3000)->Arg(10000)->Arg(1500000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* n : {"10000", "100000", "1500000"})
        reporter.PrintRatio((std::string("Recalc, ") + n + " variables (three-pass loops / new)").c_str(),
                            std::string("BM_RecalcThreePass/") + n, std::string("BM_Recalc/") + n);
    for (const char* n : {"1000", "3000", "10000"})
        reporter.PrintRatio((std::string("Vertex links by name, ") + n + " variables").c_str(),
                            std::string("BM_LinkByNameScan/") + n, std::string("BM_LinkByNameIndexed/") + n);
    // The time is taken as milliseconds: 450 ms is 0.45 s, which is 4.5 % of 10 s.
    const double recalc = reporter.Time("BM_Recalc/1500000");
    if (recalc > 0)
        std::printf("Recalc of 1.5M variables: %.1f %% of the 10 s budget of a 1M-triangle conversion\n",
                    recalc / 1e3 / 10 * 100);
    benchmark::Shutdown();
    return 0;
}
