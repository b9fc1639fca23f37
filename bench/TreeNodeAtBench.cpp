// Walking a whole name tree by NodeAt(i) for every index, as the block
// layout walks its groups: the kept subtree sizes against the straightforward
// recursion that recounts each subtree at every step, on random trees of
// 10,000 nodes (broad and deep). Prints the time ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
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

void BM_WalkRecursive(benchmark::State& state)
{
    Tree root(L"root");
    Build(root, kNodes, state.range(0) != 0);
    for (auto _ : state)
        for (int i = 0; i < kNodes; ++i)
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

BENCHMARK(BM_WalkRecursive)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkKeptSizes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("NodeAt walk, 10,000 nodes, broad tree", "BM_WalkRecursive/0", "BM_WalkKeptSizes/0");
    reporter.PrintRatio("NodeAt walk, 10,000 nodes, deep tree", "BM_WalkRecursive/1", "BM_WalkKeptSizes/1");
    return 0;
}
