/*
 * Pins down the conversions and lookups behind the 3MF records. Fixed tables cover hex colours,
 * texture references and the bracket helpers, with edge cases such as short, malformed and empty
 * text. The id counter outlives a single test, so only the distance between successive ids is
 * compared. The lookup test fills random colour and material lists from a fixed seed, which makes
 * a failure repeatable, and compares the indexed answers with a plain first-match scan.
 */
#include <random>

#include <gtest/gtest.h>

#include "system/Brackets.h"
#include "xmlformats/ThreeMFRecords.h"

namespace {

TEST(ThreeMFRecords, HexColoursAndTextureReferences)
{
    // Red sits in the lowest byte and alpha in the highest, so "ff000080" becomes 0x800000FF.
    // Digits are taken in pairs: a missing pair counts as FF, and a pair ends at its first non-hex
    // digit. "123" therefore gives red 12, green 03, blue FF, alpha FF.
    const struct {
        const wchar_t* hex;
        uint32_t color;
    } colours[] = {
        {L"ff0000", 0xFF0000FF},   {L"ff000080", 0x800000FF}, {L"FF0000", 0xFF0000FF},
        {L"123", 0xFFFF0312},      {L"gg0000ff", 0xFF000000}, {L"", 0xFFFFFFFF},
        {L"c0c0c000", 0x00C0C0C0}, {L"c0c0c0ff", 0xFFC0C0C0}, {L"1g2h3i4j", 0x04030201},
    };
    for (const auto& c : colours)
        EXPECT_EQ(c.color, tMF_HexToColor(c.hex)) << c.hex;

    // Three characters are dropped whatever follows them, then matching outer brackets go.
    // "texture(3)" keeps "ture(3)" because its remainder does not start with a bracket.
    const struct {
        const wchar_t* value;
        const wchar_t* id;
    } refs[] = {{L"tex(5)", L"5"},         {L"tex((5))", L"5"}, {L"tex5", L"5"},  {L"tex[5]", L"5"},
                {L"texture(3)", L"ture(3)"}, {L"te", L""},       {L"tex()", L""}, {L"tex(5]", L"(5]"}};
    for (const auto& r : refs)
        EXPECT_EQ(r.id, tMF_TextureRefId(r.value)) << r.value;

    // Only the first and last characters decide, without balancing: "(()" counts as bracketed and
    // loses one pair, leaving a lone "(" that is no pair any more.
    const struct {
        const wchar_t* text;
        bool bracketed;
        const wchar_t* all;
    } brackets[] = {{L"()", true, L""},     {L"<>", true, L""},      {L"(]", false, L"(]"}, {L"(", false, L"("},
                    {L"[{x}]", true, L"x"}, {L"(()", true, L"("}, {L"{(a)}b", false, L"{(a)}b"},
                    {L"", false, L""}};
    for (const auto& b : brackets) {
        EXPECT_EQ(b.bracketed, IsBracketed(b.text)) << b.text;
        EXPECT_EQ(b.all, StripAllBrackets(b.text)) << b.text;
    }

    EXPECT_EQ(L"#c0c0c000", tMF_ColorToHex(0x00C0C0C0));
    EXPECT_EQ(L"#ff000000", tMF_ColorToHex(0x000000FF));
    EXPECT_EQ(L"#ffffffff", tMF_ColorToHex(0xFFFFFFFF));
    EXPECT_EQ(L"tex(7)", tMF_TextureRef(L"7"));
}

TEST(ThreeMFRecords, IdsCountOnAcrossCalls)
{
    const unsigned first = unsigned(std::stoul(tMF_RunIds().Next()));
    EXPECT_EQ(std::to_wstring(first + 1), tMF_RunIds().Next());
    EXPECT_EQ(std::to_wstring(first + 2), tMF_RunIds().Next());
}

// The indexed lookups answer as a scan of the lists in order does, on ids
// with repeats and the empty id.
TEST(ThreeMFRecords, LookupsMatchTheListScan)
{
    std::mt19937 rng(7);
    // Twelve numbers plus the empty id for lists of up to 14 entries make repeats, misses and
    // dangling colour ids common.
    const auto id = [&] { return rng() % 9 == 0 ? std::wstring() : std::to_wstring(rng() % 12); };
    for (int round = 0; round < 50; ++round) {
        std::vector<tMF_Color> colors(rng() % 15);
        for (tMF_Color& c : colors) {
            c.SetId(id());
            c.SetColor(rng());
            c.SetText(std::to_wstring(rng() % 3));
        }
        std::vector<tMF_Material> materials(rng() % 15);
        for (tMF_Material& m : materials) {
            m.SetId(id());
            m.SetColorId(id());
        }
        tMF_Materials indexed;
        indexed.SetColors(colors);
        indexed.SetMaterials(materials);
        const auto scanColor = [&](const std::wstring& i) {
            for (const tMF_Color& c : colors)
                if (c.GetId() == i)
                    return c;
            return tMF_Color();
        };
        // The first material with the id settles the answer, even if its colour id is unknown and
        // yields the default colour.
        const auto scanMaterial = [&](const std::wstring& i) {
            for (const tMF_Material& m : materials)
                if (m.GetId() == i)
                    return scanColor(m.GetColorId());
            return tMF_Color();
        };
        for (int k = 0; k < 30; ++k) {
            const std::wstring i = id();
            const tMF_Color a = indexed.FindColor(i), b = scanColor(i);
            EXPECT_EQ(b.GetId(), a.GetId());
            EXPECT_EQ(b.GetColor(), a.GetColor());
            EXPECT_EQ(b.GetText(), a.GetText());
            const tMF_Color m = indexed.ColorOfMaterial(i), n = scanMaterial(i);
            EXPECT_EQ(n.GetColor(), m.GetColor());
            EXPECT_EQ(n.GetText(), m.GetText());
        }
    }
    // With nothing to find, the default is white with a zero alpha byte.
    EXPECT_EQ(0x00FFFFFFu, tMF_Materials().FindColor(L"").GetColor());
}

} // namespace
