// Writing and reading a 50 MB XML document: time and peak heap, and the
// assembly of a parsed tree by moving children into their parents against
// copying them (the copy costs once per level). Compare within one run.
#include <benchmark/benchmark.h>

#include "bench/HeapCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/Utf8.h"
#include "system/Xml_Out.h"
#include "system/Xml_Read.h"

namespace {

// A model-like document: meshes of vertex lists, six levels deep below the
// root, about target bytes when written.
Xml_E MakeDocument(size_t target)
{
    Xml_E root(L"COLLADA");
    root.AddAttribute(L"version", L"1.4.1");
    Xml_E library(L"library_geometries");
    size_t bytes = 0;
    for (int m = 0; bytes < target; ++m) {
        Xml_E geometry(L"geometry");
        geometry.AddAttribute(L"id", L"mesh" + std::to_wstring(m));
        Xml_E mesh(L"mesh");
        Xml_E source(L"source");
        for (int v = 0; v < 200; ++v) {
            Xml_E vertex(L"vertex");
            vertex.AddAttribute(L"i", std::to_wstring(v));
            Xml_E p(L"p", L"1.25 -3.5 " + std::to_wstring(m * 0.5 + v));
            vertex.AddChild(std::move(p));
            vertex.AddChild(Xml_E(L"n", L"0 0 1"));
            source.AddChild(std::move(vertex));
            bytes += 98;
        }
        mesh.AddChild(std::move(source));
        geometry.AddChild(std::move(mesh));
        library.AddChild(std::move(geometry));
    }
    root.AddChild(std::move(library));
    return root;
}

const Xml_E& Document()
{
    static const Xml_E doc = MakeDocument(50u << 20);
    return doc;
}

const std::wstring& DocumentText()
{
    static const std::wstring text = Utf8ToWide(Xml_Out::DocumentUtf8(Document()));
    return text;
}

// Builds the tree again bottom-up, each child handed to its parent by move or
// by copy.
Xml_E Rebuild(const Xml_E& e, bool move)
{
    Xml_E r(e.Name(), e.Text());
    for (const Xml_Attribute& a : e.Attributes())
        r.AddAttribute(a.Name(), a.Value());
    for (const Xml_E& c : e.Children()) {
        Xml_E child = Rebuild(c, move);
        if (move)
            r.AddChild(std::move(child));
        else
            r.AddChild(child);
    }
    return r;
}

void BM_Write(benchmark::State& state)
{
    const Xml_E& doc = Document();
    double peak = 0;
    size_t size = 0;
    for (auto _ : state) {
        PeakScope scope;
        const std::string bytes = Xml_Out::DocumentUtf8(doc);
        size = bytes.size();
        peak = scope.Mb();
    }
    state.counters["doc_MB"] = double(size) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = peak;
}

void BM_Parse(benchmark::State& state)
{
    const std::wstring& text = DocumentText();
    double peak = 0;
    for (auto _ : state) {
        PeakScope scope;
        const Xml_E doc = Xml_ParseDocument(text);
        benchmark::DoNotOptimize(doc.GetChildCount());
        peak = scope.Mb();
    }
    state.counters["peak_MB"] = peak;
}

void BM_Assemble(benchmark::State& state)
{
    const bool move = state.range(0) != 0;
    const Xml_E& doc = Document();
    double peak = 0;
    for (auto _ : state) {
        PeakScope scope;
        const Xml_E copy = Rebuild(doc, move);
        benchmark::DoNotOptimize(copy.GetChildCount());
        peak = scope.Mb();
    }
    state.SetLabel(move ? "move" : "copy");
    state.counters["peak_MB"] = peak;
}

} // namespace

BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Assemble)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
