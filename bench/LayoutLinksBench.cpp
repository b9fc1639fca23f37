// The link drawing of a layout at 10,000 placed parts.
// Symmetry groups: the lines of each group found through one hash of the
// groups against the straightforward scan of every part for every part
// (the scan lives here), the geometry alone and with the drawing.
// Join points: VertBL::Recalc with 2,000 join points plus the join routes,
// reading the placed parts' geometry in place against a copy of a part's
// geometry per point asked. The ratios are printed at the end of the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/RatioReporter.h"
#include "blocklayout/BlockLay.h"
#include "blocklayout/BlockLayer.h"
#include "blocklayout/LayoutLinks.h"
#include "draw2d/TempObjects.h"
#include "tests/common/MemoryPicture.h"

namespace {

constexpr int kParts = 10000;
constexpr int kGroup = 4;
constexpr int kJoinPoints = 2000;

// A box of side 10 at (x, y) with its 8 corners, 12 edges, 6 faces and a
// grid of 48 more points on its top: the size of a small pattern.
std::unique_ptr<DaverErf> BoxPart(double x, double y)
{
    auto part = std::make_unique<DaverErf>();
    part->Color = 1;
    part->DimCount = 1;
    Parts g;
    const P3 a{x, y, 0}, b{x + 10, y + 10, 10};
    g.AddBoxCorners(a, b);
    g.AddBoxLines(a, b);
    g.AddBox(a, b);
    for (int i = 0; i < 48; ++i)
        g.AddPoint({x + (i % 8) * 1.25, y + (i / 8) * 1.5, 10});
    part->SetParts(g);
    part->SetPartVertices(0, 1);
    return part;
}

// Parts on a grid, each placed on two corners of the part before it; every
// kGroup parts form a symmetry group.
BlockLay& Layout()
{
    static BlockLay* layout = [] {
        auto* l = new BlockLay;
        for (int i = 0; i < kParts; ++i) {
            auto p = BoxPart((i % 100) * 20.0, (i / 100) * 20.0);
            const int target = i - 1;
            const P3 corner{(target % 100) * 20.0, (target / 100) * 20.0, 0};
            p->SetPlace1(target, 1);
            p->SetPlace2(target, 2);
            p->SetPlacePoint1(corner + P3{10, 0, 0});
            p->SetPlacePoint2(corner + P3{10, 10, 0});
            p->SetSymmetryId(i / kGroup);
            l->AddPart(std::move(p));
        }
        for (int i = 0; i < kJoinPoints; ++i) {
            auto v = std::make_unique<VertS1>();
            const int part = (i * 5) % kParts;
            v->SetEnd11(part, i % 8);
            v->SetEnd12(part, (i + 1) % 8);
            v->SetEnd21((part + 1) % kParts, i % 56);
            v->SetEnd22((part + 1) % kParts, (i + 3) % 56);
            l->GetVertBL().Add(std::move(v));
        }
        return l;
    }();
    return *layout;
}

// The scan: every shown part with a group against every part.
Parts ScanSymmetryLines(const BlockLay& layout, Layer& layers)
{
    Parts lines;
    for (int i = 0; i < layout.GetPartCount(); ++i) {
        DaverErf* p = layout.GetPart(i);
        if (!p || !p->HasColorAndSizes() || !layers.IsOnColor(p->GetColor()) || p->GetSymmetryId() < 0)
            continue;
        const Box3 pb = p->GetExtent();
        for (int j = 0; j < layout.GetPartCount(); ++j) {
            DaverErf* q = layout.GetPart(j);
            if (!q || !q->HasColorAndSizes() || q->GetSymmetryId() != p->GetSymmetryId())
                continue;
            const Box3 qb = q->GetExtent();
            lines.AddLine((pb.min + pb.max) * 0.5, (qb.min + qb.max) * 0.5);
        }
    }
    return lines;
}

BlockLyL SymmetryLayers()
{
    BlockLyL layers;
    layers.Show(kLayerLinkSymmet);
    return layers;
}

struct Picture {
    MemoryPicture pic{400, 400};
    EyeM eye = EyeM::EyeM_PresetCenter('n', {1000, 500, 0});
    Map2D map = Map2D::Map2D_SizeWorld(400, 400, -1100, -1100, 1100, 1100);
};

void BM_SymmetryGeometryGrouped(benchmark::State& state)
{
    BlockLay& layout = Layout();
    BlockLyL layers = SymmetryLayers();
    for (auto _ : state) {
        Parts lines = MakeSymmetryLines(layout, layers);
        benchmark::DoNotOptimize(lines.GetLineCount());
    }
}

void BM_SymmetryGeometryScan(benchmark::State& state)
{
    BlockLay& layout = Layout();
    BlockLyL layers = SymmetryLayers();
    for (auto _ : state) {
        Parts lines = ScanSymmetryLines(layout, layers);
        benchmark::DoNotOptimize(lines.GetLineCount());
    }
}

void BM_SymmetryDrawGrouped(benchmark::State& state)
{
    BlockLay& layout = Layout();
    BlockLyL layers = SymmetryLayers();
    Picture p;
    for (auto _ : state)
        benchmark::DoNotOptimize(layout.DrawLinks(&p.pic.dc, p.eye, p.map, layers));
}

// The scan's lines drawn as the link drawing draws them.
void BM_SymmetryDrawScan(benchmark::State& state)
{
    BlockLay& layout = Layout();
    BlockLyL layers = SymmetryLayers();
    Picture p;
    for (auto _ : state) {
        Parts lines = ScanSymmetryLines(layout, layers);
        const COLORREF colour = COLORREF(layers.GetRGB(kLayerLinkSymmet));
        const COLORREF old = p.pic.dc.SetTextColor(colour);
        {
            TempPen pen(&p.pic.dc, MakeLogPen(PS_SOLID, 2, colour));
            lines.DrawDC(&p.pic.dc, p.eye, p.map, -1);
        }
        p.pic.dc.SetTextColor(old);
    }
}

// Recalc of the join points and the join routes through one point lookup.
void RecalcAndRoutes(benchmark::State& state, const LayoutPointLookup& find)
{
    BlockLay& layout = Layout();
    BlockLyL layers;
    layers.Show(kLayerLinkNormal);
    layers.Show(kLayerLinkError);
    const VarCnv& calc = layout.GetParamBL().GetVarCnv();
    for (auto _ : state) {
        layout.GetVertBL().Recalc(calc, find);
        LinkRoutes routes = MakeLinkRoutes(layout, layers, find);
        benchmark::DoNotOptimize(routes.normal.GetLineCount());
    }
}

void BM_JoinsInPlace(benchmark::State& state)
{
    const BlockLay& layout = Layout();
    RecalcAndRoutes(state, [&layout](int i, int k, P3& out) { return layout.FindPointPos(i, k, out); });
}

// As the lookup did before: a copy of the part's geometry for every point.
void BM_JoinsCopies(benchmark::State& state)
{
    const BlockLay& layout = Layout();
    RecalcAndRoutes(state, [&layout](int i, int k, P3& out) {
        if (i >= layout.GetPartCount() || k < 0)
            return false;
        const Parts geometry = i < 0 ? layout.GetSiteParts() : layout.GetPartParts(i);
        if (k >= geometry.GetPointCount())
            return false;
        out = geometry.GetPointPos(k);
        return true;
    });
}

} // namespace

BENCHMARK(BM_SymmetryGeometryGrouped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SymmetryGeometryScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SymmetryDrawGrouped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SymmetryDrawScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinsInPlace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinsCopies)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    {
        BlockLyL layers = SymmetryLayers();
        const int grouped = MakeSymmetryLines(Layout(), layers).GetLineCount();
        const int scanned = ScanSymmetryLines(Layout(), layers).GetLineCount();
        std::printf("symmetry lines: grouped %d, scan %d%s\n", grouped, scanned,
                    grouped == scanned ? "" : " (DIFFER)");
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const struct {
        const char* what;
        const char* fast;
        const char* slow;
    } pairs[] = {
        {"symmetry geometry: scan / grouped", "BM_SymmetryGeometryGrouped", "BM_SymmetryGeometryScan"},
        {"symmetry drawing: scan / grouped", "BM_SymmetryDrawGrouped", "BM_SymmetryDrawScan"},
        {"Recalc + join routes: copies / in place", "BM_JoinsInPlace", "BM_JoinsCopies"},
    };
    for (const auto& p : pairs) {
        const double fast = reporter.Time(p.fast), slow = reporter.Time(p.slow);
        if (fast > 0 && slow > 0)
            std::printf("%s = %.2f\n", p.what, slow / fast);
    }
    benchmark::Shutdown();
    return 0;
}
