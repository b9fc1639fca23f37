// The first calculator against a straightforward form of its tables, in
// one run: every block of 2000 entries allocated, zeroed and copied whole,
// and names found by a linear scan from entry 0.
#include <benchmark/benchmark.h>

#include <cwchar>
#include <memory>
#include <string>

#include "calc/VarC_16.h"
#include "platform/MsvcFormat.h"

namespace {

// The plain table: ten eager blocks, copied entry by entry.
struct EagerTable {
    std::unique_ptr<VarData[]> blocks[10];
    uint32_t count = 0;
    CalStack stack;

    EagerTable()
    {
        for (auto& b : blocks)
            b.reset(new VarData[2000]());
    }
    EagerTable(const EagerTable& o) : count(o.count)
    {
        for (int i = 0; i < 10; ++i) {
            blocks[i].reset(new VarData[2000]());
            std::copy_n(o.blocks[i].get(), 2000, blocks[i].get());
        }
    }
    VarData& At(uint32_t i) { return blocks[i / 2000][i % 2000]; }
    int64_t Find(const wchar_t* name)
    {
        for (uint32_t i = 0; i < count; ++i)
            if (At(i).inUse && wcscmp(At(i).name, name) == 0)
                return i;
        return -1;
    }
    void Reg(const wchar_t* name, double v)
    {
        const int64_t at = Find(name);
        VarData& e = at >= 0 ? At(uint32_t(at)) : At(count++);
        e.inUse = 1;
        wcsncpy(e.name, name, 16);
        e.value = v;
    }
};

std::wstring Name(int i)
{
    return FormatText(L"V%d", i);
}

const wchar_t* const kFormula = L"V990*2+V995-V999/3+V500";
const wchar_t* const kLiterals = L"990*2+995-999/3+500";
const wchar_t* const kNames[] = {L"V990", L"V995", L"V999", L"V500"};

void BM_ConstructCopy_VarC16(benchmark::State& state)
{
    for (auto _ : state) {
        VarC_16 a(20000);
        for (int i = 0; i < 20; ++i)
            a.Reg(Name(i).c_str(), i, 0);
        VarC_16 b(a);
        benchmark::DoNotOptimize(b.Count());
    }
}

void BM_ConstructCopy_Eager(benchmark::State& state)
{
    for (auto _ : state) {
        EagerTable a;
        for (int i = 0; i < 20; ++i)
            a.Reg(Name(i).c_str(), i);
        EagerTable b(a);
        benchmark::DoNotOptimize(b.count);
    }
}

void BM_Reg1000_VarC16(benchmark::State& state)
{
    for (auto _ : state) {
        VarC_16 a(20000);
        for (int i = 0; i < 1000; ++i)
            a.Reg(Name(i).c_str(), i, 0);
        benchmark::DoNotOptimize(a.Count());
    }
}

void BM_Reg1000_Eager(benchmark::State& state)
{
    for (auto _ : state) {
        EagerTable a;
        for (int i = 0; i < 1000; ++i)
            a.Reg(Name(i).c_str(), i);
        benchmark::DoNotOptimize(a.count);
    }
}

// 10k evaluations of a formula of four of 1000 variables.
void BM_Eval1000Vars_VarC16(benchmark::State& state)
{
    VarC_16 c(20000);
    for (int i = 0; i < 1000; ++i)
        c.Reg(Name(i).c_str(), i, 0);
    c.Exp(kFormula, 0, 1);
    for (auto _ : state)
        for (int k = 0; k < 10000; ++k)
            benchmark::DoNotOptimize(c.Calc());
}

// The same evaluations with the values written in: no lookup at all.
void BM_Eval1000Vars_Literals(benchmark::State& state)
{
    VarC_16 c(20000);
    c.Exp(kLiterals, 0, 1);
    for (auto _ : state)
        for (int k = 0; k < 10000; ++k)
            benchmark::DoNotOptimize(c.Calc());
}

// What a linear scan of the names adds to each of those evaluations.
void BM_Eval1000Vars_LinearLookups(benchmark::State& state)
{
    EagerTable t;
    for (int i = 0; i < 1000; ++i)
        t.Reg(Name(i).c_str(), i);
    for (auto _ : state)
        for (int k = 0; k < 10000; ++k)
            for (const wchar_t* n : kNames)
                benchmark::DoNotOptimize(t.Find(n));
}

} // namespace

BENCHMARK(BM_ConstructCopy_VarC16)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConstructCopy_Eager)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reg1000_VarC16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reg1000_Eager)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Eval1000Vars_VarC16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Eval1000Vars_Literals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Eval1000Vars_LinearLookups)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
