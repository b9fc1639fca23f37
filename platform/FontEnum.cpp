/*
 * Reads the installed font families from fontconfig once per process, then replays that list to a
 * callback, filtered by face name and character set. EnumFontFamiliesExW gets the matching faces
 * from Offers, which walks the vector cached by Families; the first call to Families fills it
 * through ListFamilies. Each offer points into that vector, which is not changed once filled, so
 * enumerations read it without a lock.
 */
#include "platform/FontEnum.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Utf8.h"

namespace {

struct Family {
    std::vector<std::wstring> names;
    bool scalable = false;
    bool japanese = false;
};

// Fonts are grouped into families by their first family name; each
// family keeps every name its fonts carry.
std::vector<Family> ListFamilies()
{
    // Ordered by the wide characters' code values, not by locale; this order becomes the
    // enumeration order.
    std::map<std::wstring, Family> byName;
    // A configuration of its own, freed here: the font engine owns (and
    // finishes at exit) the process's current one.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return {};
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SCALABLE, FC_LANG, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcChar8* name = nullptr;
        if (FcPatternGetString(font, FC_FAMILY, 0, &name) != FcResultMatch)
            continue;
        Family& f = byName[Utf8ToWide(reinterpret_cast<const char*>(name))];
        // Fontconfig numbers a font's family names from 0, and the first index without a match
        // ends the loop.
        for (int k = 0; FcPatternGetString(font, FC_FAMILY, k, &name) == FcResultMatch; ++k) {
            const std::wstring n = Utf8ToWide(reinterpret_cast<const char*>(name));
            if (std::find(f.names.begin(), f.names.end(), n) == f.names.end())
                f.names.push_back(n);
        }
        FcBool scalable = FcFalse;
        // One scalable font is enough to mark the whole family scalable; the "ja" flag below
        // gathers in the same way.
        f.scalable |= FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable;
        FcLangSet* langs = nullptr;
        f.japanese |= FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch &&
                      FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcConfigDestroy(config);
    std::vector<Family> out;
    for (auto& entry : byName) {
        const std::wstring& key = entry.first;
        Family& f = entry.second;
        // The first name leads: it is the one the family is listed under.
        std::stable_partition(f.names.begin(), f.names.end(), [&](const std::wstring& n) { return n == key; });
        out.push_back(std::move(f));
    }
    return out;
}

const std::vector<Family>& Families()
{
    // Fonts installed after the first call are not seen until the process restarts.
    static std::once_flag once;
    static std::vector<Family> families;
    std::call_once(once, [] { families = ListFamilies(); });
    return families;
}

// Compares one character at a time in the current C locale, so names of different length never
// match.
bool SameIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(wint_t(a[i])) != std::towlower(wint_t(b[i])))
            return false;
    return true;
}

struct Offer {
    std::wstring name;
    const Family* family;
};

// The faces the LOGFONTW asks for, in enumeration order.
std::vector<Offer> Offers(const LOGFONTW* lf)
{
    // The length is bounded because a face name filling the whole array has no terminator.
    const std::wstring asked = lf ? std::wstring(lf->lfFaceName, wcsnlen(lf->lfFaceName, LF_FACESIZE)) : L"";
    const bool japaneseOnly = lf && lf->lfCharSet == SHIFTJIS_CHARSET;
    const bool vertical = !asked.empty() && asked[0] == L'@';
    const std::wstring plain = vertical ? asked.substr(1) : asked;
    std::vector<Offer> out;
    for (const Family& f : Families()) {
        if (japaneseOnly && !f.japanese)
            continue;
        if (asked.empty()) {
            out.push_back({f.names.front(), &f});
            if (f.japanese)
                out.push_back({L"@" + f.names.front(), &f});
            continue;
        }
        if (vertical && !f.japanese)
            continue;
        for (const std::wstring& n : f.names)
            if (SameIgnoringCase(n, plain)) {
                // The family's own spelling is offered, not the caller's: "@ipagothic" gives
                // "@IPAGothic". The break keeps a family to one offer even if several of its names
                // differ only in case.
                out.push_back({vertical ? L"@" + n : n, &f});
                break;
            }
    }
    return out;
}

} // namespace

int EnumFontFamiliesExW(HDC dc, const LOGFONTW* lf, FONTENUMPROCW proc, LPARAM lParam, DWORD)
{
    if (!dc || !proc)
        return 0;
    int last = 0;
    for (const Offer& o : Offers(lf)) {
        LOGFONTW face{};
        // A longer name is cut to leave room for the terminator, which the zeroed face already
        // holds.
        const size_t n = std::min<size_t>(o.name.size(), LF_FACESIZE - 1);
        std::copy_n(o.name.begin(), n, face.lfFaceName);
        face.lfCharSet = o.family->japanese ? SHIFTJIS_CHARSET : DEFAULT_CHARSET;
        face.lfWeight = FW_NORMAL;
        // Only the character set is filled in; the callback sees zero for the other metrics.
        TEXTMETRICW tm{};
        tm.tmCharSet = face.lfCharSet;
        last = proc(&face, &tm, o.family->scalable ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE, lParam);
        // The callback's 0 is also what the caller gets back, the same value as for an empty
        // enumeration.
        if (last == 0)
            break;
    }
    return last;
}
