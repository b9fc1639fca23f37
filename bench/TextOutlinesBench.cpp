// The outlines of typed text: one keystroke's rebuild through the glyph
// cache against a rebuild of the whole text; hole bridging with the grid
// over the segments against plain sweeps; wall search by a hash of the
// directed segments against the scan for reverse pairs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "bench/RatioReporter.h"
#include "outline/HoleBridge.h"
#include "outline/TextOutlines.h"
#include "outline/Thickness.h"
#include "platform/GdiObjects.h"

namespace {

// Many-stroke kanji, many of them with enclosed counters.
const std::wstring kKanji = L"鬱龍驚識翻議護鑑響競馨曇鶴麗鷹灘襲讃露顧轟騒鑽纏籠躍艦蟹聴繊覇懸巌癒顕醸鐘譲鰹鎧國圓團圖醤臓"
                            L"璽蘭鬮瓢";

// Goes round kKanji until n characters are reached. The string has 50 of them, so a text of 200
// holds each one four times.
std::wstring TypedText(size_t n)
{
    std::wstring text;
    for (size_t i = 0; text.size() < n; ++i)
        text += kKanji[i % kKanji.size()];
    return text;
}

// The two keystroke benchmarks differ only in the cache they pass here: null for the full rebuild,
// a filled one for the other. Font and the remaining arguments stay fixed, so both times are for
// the same outlines.
PLF_Sets Outlines(CDC& dc, const std::wstring& text, GlyphListCache* cache)
{
    return TextToOutlines(&dc, text, 0, L"IPAGothic", 0, 0, 0, 0, 0, cache);
}

// The 200th keystroke: 199 characters were outlined before.
void BM_KeystrokeFullRebuild(benchmark::State& state)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    const std::wstring text = TypedText(200);
    for (auto _ : state)
        benchmark::DoNotOptimize(Outlines(dc, text, nullptr).size());
}

void BM_KeystrokeGlyphCache(benchmark::State& state)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    const std::wstring text = TypedText(200);
    GlyphListCache typed;
    // Called for its effect on typed alone: the outlines are dropped, and the cache stands as it
    // would just before the last keystroke.
    Outlines(dc, text.substr(0, 199), &typed);
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass starts from a fresh copy, since the call gets a writable cache and a shared
        // one could carry the 200th character over from the pass before. The copying is kept out
        // of the measured time.
        GlyphListCache cache = typed;
        state.ResumeTiming();
        benchmark::DoNotOptimize(Outlines(dc, text, &cache).size());
    }
}

// Takes the contours from the font with GGO_NATIVE, ahead of the hole step that CheckHoles
// measures. With n = 50 each character of kKanji comes once; a larger n starts over.
std::vector<PLF_List> RawKanji(size_t n)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    LOGFONTW lf;
    lf.lfHeight = 200;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::wcscpy(lf.lfFaceName, L"IPAGothic");
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    std::vector<PLF_List> out;
    for (size_t i = 0; i < n; ++i) {
        GLYPHMETRICS gm;
        out.push_back(GlyphOutline(&dc, UINT(kKanji[i % kKanji.size()]), gm, GGO_NATIVE));
    }
    return out;
}

void CheckHoles(benchmark::State& state, HoleSearch search)
{
    // Fetched once before the loop, so font access is not timed. One pass covers all 50 glyphs:
    // the time is for the set, not per glyph.
    const std::vector<PLF_List> glyphs = RawKanji(50);
    for (auto _ : state)
        for (const PLF_List& g : glyphs)
            benchmark::DoNotOptimize(PLF_Check_hole(g, search).size());
}
void BM_CheckHoleScan(benchmark::State& state) { CheckHoles(state, HoleSearch::Scan); }
void BM_CheckHoleGrid(benchmark::State& state) { CheckHoles(state, HoleSearch::Grid); }

// A ring of 100,000 points with a bridged hole: 2 reverse pairs.
Vector3List BigOutline()
{
    const int n = 100000;
    Vector3List pts;
    for (int i = 0; i < n - 6; ++i) {
        // Dividing by the number of ring points keeps the loop from repeating the start: i = 0
        // gives (1000, 0), and neighbours lie about 0.063 apart.
        const double a = 2 * M_PI * i / (n - 6);
        pts.push_back({1000 * std::cos(a), 1000 * std::sin(a), 0});
    }
    pts.push_back({500, 0, 0});
    pts.push_back({500, 10, 0});
    pts.push_back({510, 10, 0});
    pts.push_back({500, 0, 0});
    pts.push_back(pts.front());
    return pts;
}

void BM_SegmentWallsScan(benchmark::State& state)
{
    const Vector3List pts = BigOutline();
    for (auto _ : state)
        benchmark::DoNotOptimize(SegmentWallsByScan(pts, 1).size());
}

void BM_SegmentWallsHash(benchmark::State& state)
{
    const Vector3List pts = BigOutline();
    for (auto _ : state)
        benchmark::DoNotOptimize(SegmentWalls(pts, 1).size());
}

} // namespace

BENCHMARK(BM_KeystrokeFullRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeGlyphCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckHoleScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckHoleGrid)->Unit(benchmark::kMillisecond);
// Fixed at one iteration, so the library does not repeat the slow scan to fill its minimum time.
BENCHMARK(BM_SegmentWallsScan)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SegmentWallsHash)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Results are looked up by these strings, so renaming a benchmark function means changing its
    // name here too.
    reporter.PrintRatio("200th keystroke of many-stroke kanji, full rebuild / glyph cache", "BM_KeystrokeFullRebuild",
                        "BM_KeystrokeGlyphCache");
    std::printf("200th keystroke with the glyph cache: %.2f ms (target below 50 ms)\n",
                reporter.Time("BM_KeystrokeGlyphCache"));
    reporter.PrintRatio("PLF_Check_hole of 50 many-stroke kanji, plain sweeps / grid", "BM_CheckHoleScan",
                        "BM_CheckHoleGrid");
    reporter.PrintRatio("SegmentWalls of a 100,000-point outline, scan / hash", "BM_SegmentWallsScan",
                        "BM_SegmentWallsHash");
    benchmark::Shutdown();
    return 0;
}
