// Walking a whole name tree by NodeAt(i) for every index, as the block
// layout walks its groups: the kept subtree sizes against the straightforward
// recursion that recounts each subtree at every step, on random trees of
// 10,000 nodes (broad and deep). On the deep tree one recursive look-up
// costs seconds, so that side looks up an evenly spread sample of indices
// and the ratio compares the time per node. Prints the time ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/RatioReporter.h"
#include "system/Tree.h"

namespace {

// n nodes, each added below a random earlier node (broad) or below one of
// the last few (deep).
void Build(Tree& root, int n, bool deep)
{
    std::mt19937 rng(5);
    std::vector<Tree*> nodes{&root};
    for (int i = 1; i < n; ++i) {
        const size_t size = nodes.size();
        const size_t at = deep ? size - 1 - rng() % std::min<size_t>(size, 3) : rng() % size;
        Tree* node = new Tree(L"n");
        nodes[at]->AddChild(node);
        nodes.push_back(node);
    }
}

int RecountAll(Tree* node)
{
    int n = 0;
    for (int i = 0; i < node->GetChildCount(); ++i)
        n += 1 + RecountAll(node->GetChild(i));
    return n;
}

Tree* RecursiveNodeAt(Tree* node, int n)
{
    if (n < 0)
        return nullptr;
    if (n == 0)
        return node;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        Tree* child = node->GetChild(i);
        if (Tree* found = RecursiveNodeAt(child, n - 1))
            return found;
        n -= RecountAll(child) + 1;
    }
    return nullptr;
}

constexpr int kNodes = 10000;
// Indices the recursion looks up on the deep tree: every kDeepStride-th.
constexpr int kDeepStride = 500;
constexpr int kDeepSample = kNodes / kDeepStride;

void BM_WalkRecursive(benchmark::State& state)
{
    Tree root(L"root");
    Build(root, kNodes, false);
    for (auto _ : state)
        for (int i = 0; i < kNodes; ++i)
            benchmark::DoNotOptimize(RecursiveNodeAt(&root, i));
}

void BM_SampleRecursiveDeep(benchmark::State& state)
{
    Tree root(L"root");
    Build(root, kNodes, true);
    for (auto _ : state)
        for (int i = kDeepStride / 2; i < kNodes; i += kDeepStride)
            benchmark::DoNotOptimize(RecursiveNodeAt(&root, i));
}

void BM_WalkKeptSizes(benchmark::State& state)
{
    Tree root(L"root");
    Build(root, kNodes, state.range(0) != 0);
    for (auto _ : state)
        for (int i = 0; i < root.CountAll(1); ++i)
            benchmark::DoNotOptimize(root.NodeAt(i));
}

} // namespace

BENCHMARK(BM_WalkRecursive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleRecursiveDeep)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkKeptSizes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("NodeAt walk, 10,000 nodes, broad tree", "BM_WalkRecursive", "BM_WalkKeptSizes/0");
    const double recursive = reporter.Time("BM_SampleRecursiveDeep") / kDeepSample;
    const double kept = reporter.Time("BM_WalkKeptSizes/1") / kNodes;
    if (recursive > 0 && kept > 0)
        std::printf("NodeAt per node, 10,000 nodes, deep tree (%d sampled look-ups): straightforward / new = %.1f\n",
                    kDeepSample, recursive / kept);
    return 0;
}
