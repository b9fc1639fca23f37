// GlyphOutlinePoints of a 1,000-character Japanese text in IPA Gothic
// against the same glyphs loaded and walked with FreeType directly: the
// overhead of the layer (fontconfig lookup, native records written and
// parsed twice per character, flattening, layout) as a ratio.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdio>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "geometry/GlyphOutline.h"

namespace {

// Em size in pixels for both benchmarks. FreeType gets it in 1/64 points at 72 dpi, where a point
// is a pixel; the layer gets it negated, the Windows way to ask for the em height instead of the
// cell height.
constexpr int kEm = 48;

// Kana and kanji, with a line break now and then.
std::wstring JapaneseText()
{
    const std::wstring phrase = L"日本語の文章を変換して漢字と仮名の輪郭を作る。";
    std::wstring text;
    // Each round adds one character of the phrase and one ideograph, and every 40th round a line
    // break. As 37 and 6000 have no common factor, the added ideographs do not repeat within 6000
    // rounds; i = 1 gives 0x4E25. 494 rounds make 988 characters and 12 breaks, exactly 1000.
    for (int i = 0; text.size() < 1000; ++i) {
        text += phrase[i % phrase.size()];
        text += wchar_t(0x4E00 + (i * 37) % 6000);
        if (i % 40 == 39)
            text += L'\n';
    }
    // Cuts the overshoot that another length or break interval could leave.
    text.resize(1000);
    return text;
}

void BM_FreeTypeDirect(benchmark::State& state)
{
    const std::wstring text = JapaneseText();
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    // The face is opened once, outside the timed loop, and only after the library has started.
    if (FT_Init_FreeType(&lib) != 0 ||
        FT_New_Face(lib, "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 0, &face) != 0) {
        state.SkipWithError("IPA Gothic is not installed");
        return;
    }
    // The size is in 1/64 points, so 48 becomes 3072; a width of 0 means the same as the height.
    FT_Set_Char_Size(face, 0, kEm * 64, 72, 72);
    FT_Outline_Funcs funcs{};
    // FreeType takes plain function pointers, so the lambdas capture nothing and reach the vector
    // through the user pointer. Returning 0 lets the walk go on; another value would stop it.
    funcs.move_to = [](const FT_Vector* to, void* u) {
        static_cast<std::vector<FT_Vector>*>(u)->push_back(*to);
        return 0;
    };
    funcs.line_to = funcs.move_to;
    funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* u) {
        auto* v = static_cast<std::vector<FT_Vector>*>(u);
        v->push_back(*c);
        v->push_back(*to);
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
        auto* v = static_cast<std::vector<FT_Vector>*>(u);
        v->insert(v->end(), {*c1, *c2, *to});
        return 0;
    };
    for (auto _ : state) {
        std::vector<FT_Vector> points;
        for (const wchar_t ch : text) {
            // Without hinting and embedded bitmaps the slot holds the plain scaled outline. Line
            // breaks and glyphs that fail to load add no points.
            if (ch == L'\n' || FT_Load_Char(face, FT_ULong(ch), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
                continue;
            // The outline belongs to the face's single glyph slot, so it must be walked before the
            // next character is loaded.
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &points);
        }
        benchmark::DoNotOptimize(points.data());
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

void BM_GlyphOutlinePoints(benchmark::State& state)
{
    const std::wstring text = JapaneseText();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    for (auto _ : state) {
        CUIntArray counts;
        P2A points;
        // The ratio is meaningful only while this face name leads to the same IPA Gothic font that
        // the direct run opens by its path.
        GlyphOutlinePoints(&dc, {0, 0}, 0, text, L"ＭＳ ゴシック", counts, points, -kEm, 0, 0, 0, FW_NORMAL);
        benchmark::DoNotOptimize(points.GetSize());
    }
}

} // namespace

BENCHMARK(BM_FreeTypeDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlyphOutlinePoints)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double direct = reporter.Time("BM_FreeTypeDirect"), layer = reporter.Time("BM_GlyphOutlinePoints");
    // Without two positive times no ratio is printed, which also keeps the division away from
    // zero.
    if (direct > 0 && layer > 0)
        std::printf("GlyphOutlinePoints, 1,000 Japanese characters: layer / FreeType direct = %.2f\n", layer / direct);
    benchmark::Shutdown();
    return 0;
}
