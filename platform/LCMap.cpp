/*
 * Converts text between hiragana and katakana and between full-width and half-width forms.
 * LCMapText applies the kana step first and hands its result to ToHalfWidth or ToFullWidth, which
 * look characters up in a shared WidthTables. Tables builds that object on its first call as a
 * function-local static, and later calls only read it. One full-width character can become two
 * half-width ones and the reverse, so the length of the text may change.
 */
#include "platform/LCMap.h"

#include <cstdint>
#include <unordered_map>
#include <utility>

namespace {

constexpr wchar_t kVoiced = 0xFF9E;     // half-width voiced mark
constexpr wchar_t kSemiVoiced = 0xFF9F; // half-width semi-voiced mark

struct WidthTables {
    // full-width character -> half-width character and optional mark
    std::unordered_map<wchar_t, std::pair<wchar_t, wchar_t>> toHalf;
    // half-width character -> full-width character
    std::unordered_map<wchar_t, wchar_t> toFull;
    // half-width base and mark -> voiced full-width katakana
    std::unordered_map<uint64_t, wchar_t> joined;

    // Packs both characters into one integer, the base in the high 32 bits and the mark in the low
    // 32, so two different pairs never share a key: 0xFF76 with 0xFF9E gives 0x0000FF760000FF9E.
    static uint64_t Key(wchar_t base, wchar_t mark)
    {
        return (uint64_t(uint32_t(base)) << 32) | uint32_t(mark);
    }
    void Pair(wchar_t full, wchar_t half)
    {
        toHalf[full] = {half, 0};
        toFull.emplace(half, full);
    }
    // toFull is left alone here: the base by itself must go on mapping to its unvoiced katakana,
    // so the voiced form is reached through joined.
    void Voiced(wchar_t full, wchar_t half, wchar_t mark)
    {
        toHalf[full] = {half, mark};
        joined[Key(half, mark)] = full;
    }
    // A katakana with its voiced form at +1 and, for the ha row, the
    // semi-voiced form at +2.
    void Kana(wchar_t full, wchar_t half, int marks)
    {
        Pair(full, half);
        if (marks >= 1)
            Voiced(wchar_t(full + 1), half, kVoiced);
        if (marks >= 2)
            Voiced(wchar_t(full + 2), half, kSemiVoiced);
    }

    WidthTables()
    {
        for (wchar_t c = 0x21; c <= 0x7E; ++c)
            Pair(wchar_t(0xFF01 + (c - 0x21)), c);
        Pair(0x3000, L' ');
        const std::pair<wchar_t, wchar_t> signs[] = {
            {0xFFE0, 0xA2}, {0xFFE1, 0xA3}, {0xFFE2, 0xAC}, {0xFFE3, 0xAF},
            {0xFFE4, 0xA6}, {0xFFE5, 0xA5}, {0xFFE6, 0x20A9},
        };
        for (auto [full, half] : signs)
            Pair(full, half);
        AddKatakana();
    }

    void AddKatakana()
    {
        const std::pair<wchar_t, wchar_t> plain[] = {
            {0x3002, 0xFF61}, {0x300C, 0xFF62}, {0x300D, 0xFF63}, {0x3001, 0xFF64}, {0x30FB, 0xFF65},
            {0x30F2, 0xFF66}, {0x30A1, 0xFF67}, {0x30A3, 0xFF68}, {0x30A5, 0xFF69}, {0x30A7, 0xFF6A},
            {0x30A9, 0xFF6B}, {0x30E3, 0xFF6C}, {0x30E5, 0xFF6D}, {0x30E7, 0xFF6E}, {0x30C3, 0xFF6F},
            {0x30FC, 0xFF70}, {0x30A2, 0xFF71}, {0x30A4, 0xFF72}, {0x30A6, 0xFF73}, {0x30A8, 0xFF74},
            {0x30AA, 0xFF75}, {0x30E4, 0xFF94}, {0x30E6, 0xFF95}, {0x30E8, 0xFF96}, {0x30EF, 0xFF9C},
            {0x30F3, 0xFF9D}, {0x309B, kVoiced}, {0x309C, kSemiVoiced},
        };
        for (auto [full, half] : plain)
            Pair(full, half);
        // The step of 2 leaves room for the voiced form after each base; i = 11 gives 0x30C1 and
        // 0xFF81. The small tsu at 0x30C3 breaks the step, so the next run starts afresh at
        // 0x30C4.
        for (int i = 0; i < 12; ++i) // ka ki ku ke ko sa shi su se so ta chi
            Kana(wchar_t(0x30AB + 2 * i), wchar_t(0xFF76 + i), 1);
        for (int i = 0; i < 3; ++i) // tsu te to
            Kana(wchar_t(0x30C4 + 2 * i), wchar_t(0xFF82 + i), 1);
        for (int i = 0; i < 5; ++i) { // na..no, ma..mo, ra..ro, ha..ho
            Pair(wchar_t(0x30CA + i), wchar_t(0xFF85 + i));
            Pair(wchar_t(0x30DE + i), wchar_t(0xFF8F + i));
            Pair(wchar_t(0x30E9 + i), wchar_t(0xFF97 + i));
            Kana(wchar_t(0x30CF + 3 * i), wchar_t(0xFF8A + i), 2);
        }
        Voiced(0x30F4, 0xFF73, kVoiced); // vu
        Voiced(0x30F7, 0xFF9C, kVoiced); // va
        Voiced(0x30FA, 0xFF66, kVoiced); // vo
        // Entered in toHalf alone, so the way back from a half-width mark gives 0x309B or 0x309C,
        // not the combining form.
        toHalf[0x3099] = {kVoiced, 0};   // combining marks
        toHalf[0x309A] = {kSemiVoiced, 0};
    }
};

const WidthTables& Tables()
{
    static const WidthTables tables;
    return tables;
}

wchar_t ToKatakana(wchar_t c)
{
    if ((c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E)
        return wchar_t(c + 0x60);
    return c;
}

wchar_t ToHiragana(wchar_t c)
{
    if ((c >= 0x30A1 && c <= 0x30F6) || c == 0x30FD || c == 0x30FE)
        return wchar_t(c - 0x60);
    return c;
}

std::wstring ToHalfWidth(std::wstring_view text)
{
    const auto& map = Tables().toHalf;
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        const auto it = map.find(c);
        if (it == map.end()) {
            out += c;
            continue;
        }
        out += it->second.first;
        if (it->second.second)
            out += it->second.second;
    }
    return out;
}

std::wstring ToFullWidth(std::wstring_view text)
{
    const WidthTables& t = Tables();
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (i + 1 < text.size()) {
            // The pair is tried before the single character, or the base would be converted alone
            // and its mark left separate. 0xFF76 0xFF9E gives 0x30AC and uses up both; 0xFF71
            // 0xFF9E has no entry, so it gives 0x30A2 and then 0x309B.
            const auto joined = t.joined.find(WidthTables::Key(text[i], text[i + 1]));
            if (joined != t.joined.end()) {
                out += joined->second;
                ++i;
                continue;
            }
        }
        const auto it = t.toFull.find(text[i]);
        out += it == t.toFull.end() ? text[i] : it->second;
    }
    return out;
}

} // namespace

std::wstring LCMapText(DWORD flags, std::wstring_view text)
{
    // The kana step must come first because the width tables hold no hiragana: with LCMAP_KATAKANA
    // and LCMAP_HALFWIDTH, 0x304B becomes 0x30AB and then 0xFF76. If both flags of a pair are set,
    // katakana and half-width win.
    std::wstring out(text);
    if (flags & LCMAP_KATAKANA)
        for (wchar_t& c : out)
            c = ToKatakana(c);
    else if (flags & LCMAP_HIRAGANA)
        for (wchar_t& c : out)
            c = ToHiragana(c);
    if (flags & LCMAP_HALFWIDTH)
        out = ToHalfWidth(out);
    else if (flags & LCMAP_FULLWIDTH)
        out = ToFullWidth(out);
    return out;
}
