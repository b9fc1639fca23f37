/*
 * Gathers face names by enumerating fonts on the screen context, resolves them to installed
 * spellings and merges them into one list without repeats. The callbacks receive their target, a
 * string, a list or a FontKinds, as a pointer in the LPARAM. BuildFontChoices joins three sources
 * in order of preference and lets the first of equal names win, so that order decides what the
 * user sees on top. The recent faces come from a text file that LoadRecentFonts creates when
 * missing and AddRecentFont rewrites with the chosen face in front.
 */
#include "app/FontChoices.h"

#include <algorithm>
#include <unordered_set>

#include "platform/CDC.h"
#include "platform/Controls.h"
#include "platform/FontEnum.h"
#include "system/Browse.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/StrTools.h"
#include "system/TempFolders.h"
#include "system/TextFiles.h"

namespace {

// LOGFONTW holds 32 characters for the face, and the last must stay free for the ending NUL.
constexpr size_t kFaceChars = 31;
constexpr size_t kRecentKept = 10;

// One enumeration on the screen context; nothing without one.
void EnumScreenFonts(const LOGFONTW* lf, FONTENUMPROCW proc, void* data)
{
    HDC dc = GetDC(nullptr);
    if (!dc)
        return;
    EnumFontFamiliesExW(dc, lf, proc, LPARAM(data), 0);
    ReleaseDC(nullptr, dc);
}

// The structure starts zeroed, so a name cut to 31 characters still ends with a NUL.
LOGFONTW CharsetFont(BYTE charset, const std::wstring& face)
{
    LOGFONTW lf{};
    lf.lfCharSet = charset;
    std::copy_n(face.begin(), std::min(face.size(), kFaceChars), lf.lfFaceName);
    return lf;
}

std::wstring FaceOf(const LOGFONTW* lf) { return std::wstring(lf->lfFaceName, wcsnlen(lf->lfFaceName, kFaceChars)); }

bool StartsWithAt(const std::wstring& s) { return !s.empty() && s[0] == L'@'; }
std::wstring WithoutAt(const std::wstring& s) { return StartsWithAt(s) ? s.substr(1) : s; }

int FirstFaceNameProc(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM data)
{
    *reinterpret_cast<std::wstring*>(data) = FaceOf(lf);
    // Returning 0 stops the enumeration at the first match. With no match the callback does not
    // run and the caller's string stays empty.
    return 0;
}

int ShiftJisFontsProc(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM data)
{
    const std::wstring name = FaceOf(lf);
    // The raster flag rules a font out even when another flag is set. "@" faces are left out
    // because ResolveFaceNames adds the "@" itself when it is wanted.
    if (!(type & RASTER_FONTTYPE) && (type & (TRUETYPE_FONTTYPE | DEVICE_FONTTYPE)) && !name.empty() &&
        !StartsWithAt(name))
        reinterpret_cast<FaceNames*>(data)->push_back(name);
    return 1;
}

struct FontKinds {
    FaceNames raster, trueType, device, other;
};

int EnumAllFontsProc(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM data)
{
    FontKinds& k = *reinterpret_cast<FontKinds*>(data);
    // The first flag that matches decides: a font marked both raster and device lands in raster,
    // and so stays out of EnumFontFaces' result.
    FaceNames& list = type & RASTER_FONTTYPE     ? k.raster
                      : type & TRUETYPE_FONTTYPE ? k.trueType
                      : type & DEVICE_FONTTYPE   ? k.device
                                                 : k.other;
    list.push_back(FaceOf(lf));
    return 1;
}

void Append(FaceNames& to, const FaceNames& more) { to.insert(to.end(), more.begin(), more.end()); }

} // namespace

const FaceNames& CalligraphyFontNames()
{
    static const FaceNames names = {
        L"", L"HTT-白舟行書N R", L"HTT-白舟匠楷書N E", L"HTT-白舟草書N R", L"HTT-白舟太隷書N B",
        L"STT-栄泉楷行書爽 R", L"STT-栄泉楷書爽 R", L"", L"HOT-白舟極太楷書教漢 E", L"HOT-白舟行書教漢 R",
        L"HOT-白舟楷書教漢 R", L"", L"衡山毛筆フォント", L"衡山毛筆フォント行書", L"衡山毛筆フォント草書",
        L"青柳衡山フォントT", L"青柳疎石フォント2", L"青柳隷書SIMO2_T", L"", L"TA優美筆行書_AM", L"TA林正楷書",
        L"", L"AR行楷書体L", L"AR楷書体M", L"", L"CPコーパス行書体", L"", L"Kamon01", L"kamon001",
        L"ＳＰかもん", L"ＳＰかもん３", L""};
    return names;
}

const FaceNames& CommonFontNames()
{
    static const FaceNames names = {
        L"Yu Gothic", L"Yu Gothic UI", L"Meiryo", L"Meiryo UI", L"MS UI Gothic", L"MS Gothic", L"MS PGothic",
        L"MS Mincho", L"MS PMincho", L"", L"GFKaishokk-E", L"Kaishokk-R", L"Gyoshokk-R", L"", L"HGGothicM",
        L"HGSGothicM", L"HGGyoshotai", L"HGSGyoshotai", L"", L"KodomoRounded", L""};
    return names;
}

FaceNames DefaultRecentFonts()
{
    FaceNames all = CalligraphyFontNames();
    Append(all, CommonFontNames());
    return all;
}

std::wstring InstalledFaceName(const std::wstring& name)
{
    const LOGFONTW lf = CharsetFont(DEFAULT_CHARSET, name);
    std::wstring found;
    EnumScreenFonts(&lf, FirstFaceNameProc, &found);
    return found;
}

FaceNames ShiftJisFontFaces()
{
    const LOGFONTW lf = CharsetFont(SHIFTJIS_CHARSET, L"");
    FaceNames out;
    EnumScreenFonts(&lf, ShiftJisFontsProc, &out);
    return out;
}

FaceNames EnumFontFaces(bool vertical)
{
    FontKinds kinds;
    EnumScreenFonts(nullptr, EnumAllFontsProc, &kinds);
    // Each kind is filtered and sorted by itself, which keeps TrueType faces ahead of device
    // faces.
    FaceNames out = FilterFaceNames(kinds.trueType, vertical);
    Append(out, FilterFaceNames(kinds.device, vertical));
    return out;
}

FaceNames FilterFaceNames(const FaceNames& list, bool vertical)
{
    FaceNames kept;
    for (const std::wstring& n : list)
        if (!n.empty() && StartsWithAt(n) == vertical)
            kept.push_back(n);
    return SortUnique(kept);
}

FaceNames ResolveFaceNames(const FaceNames& list, bool vertical)
{
    FaceNames out;
    for (const std::wstring& n : list) {
        if (n.empty())
            continue;
        // The "@" is taken off before one is added, so "@Meiryo" asks for "@Meiryo" when vertical
        // and not for "@@Meiryo". Each name costs one enumeration. Two entries may resolve to the
        // same face; the callers here remove such repeats.
        const std::wstring installed = InstalledFaceName(vertical ? L"@" + WithoutAt(n) : WithoutAt(n));
        if (!installed.empty())
            out.push_back(installed);
    }
    return out;
}

FaceNames BuildFontChoices(const FaceNames& recent, bool vertical)
{
    FaceNames all = ResolveFaceNames(recent, vertical);
    // Sorted without repeats before resolving, which saves an enumeration for each repeated name.
    Append(all, ResolveFaceNames(SortUnique(ShiftJisFontFaces()), vertical));
    Append(all, EnumFontFaces(vertical));
    return RemoveDuplicateStrings(all);
}

FaceNames ToVerticalChoices(const FaceNames& list) { return RemoveDuplicateStrings(ResolveFaceNames(list, true)); }

FaceNames HorizontalFontChoices() { return BuildFontChoices(LoadRecentFonts(), false); }

// Starts from the horizontal list, so it too reads the recent-fonts file and writes it when
// missing.
FaceNames VerticalFontChoices() { return ToVerticalChoices(HorizontalFontChoices()); }

std::wstring RecentFolder() { return AddLastSep(GetToolFolder(), L'\\') + L"Recent"; }

std::wstring RecentFontsPath() { return RecentFolder() + L"\\" + L"fontlist.ifl"; }

FaceNames LoadRecentFonts()
{
    const std::wstring path = RecentFontsPath();
    if (FileExistsW(path))
        return LoadLines(path);
    // The defaults are returned whether or not they could be saved.
    const FaceNames defaults = DefaultRecentFonts();
    SaveRecentFonts(path, defaults);
    return defaults;
}

bool AddRecentFont(const std::wstring& name)
{
    FaceNames old = LoadLines(RecentFontsPath());
    if (old.empty())
        old = CommonFontNames();
    FaceNames list = {WithoutAt(name)};
    for (size_t i = 0; i < old.size(); ++i) {
        if (old[i].empty())
            continue;
        list.push_back(old[i]);
        // Ten is no upper limit: the loop stops early only at the last two old entries. With 12
        // non-empty old names, i = 10 brings the list to 12 and the twelfth old name is dropped;
        // with 5, all are kept and the list grows to 6. Writing i + 2 avoids a subtraction that
        // would wrap for a list of one.
        if (list.size() >= kRecentKept && i + 2 >= old.size())
            break;
    }
    // The new face stands first, so removing repeats drops its older entry and the face moves to
    // the front.
    SaveRecentFonts(RecentFontsPath(), RemoveDuplicateStrings(list));
    return true;
}

bool SaveRecentFonts(const std::wstring& path, const FaceNames& list)
{
    const size_t sep = path.find_last_of(L"\\/");
    // A path without a separator has no folder to make and goes straight to the write.
    if (sep != std::wstring::npos && !CreateFolders(path.substr(0, sep)))
        return false;
    return SaveTextUTF16(path, list.empty() ? std::wstring() : JoinLinesCrLf(list));
}

FaceNames RemoveDuplicateStrings(const FaceNames& list)
{
    FaceNames out;
    std::unordered_set<std::wstring> seen;
    // Only the lookup key is lowered; the kept name retains its own spelling and its place in the
    // order.
    for (const std::wstring& s : list)
        if (seen.insert(ToLower(s)).second)
            out.push_back(s);
    return out;
}

int FillComboBox(const FaceNames& list, CComboBox* combo)
{
    if (!combo || !combo->GetSafeHwnd())
        return 0;
    // Redrawing is off while the list is refilled, so the box does not repaint for every name.
    combo->SetRedraw(FALSE);
    combo->ResetContent();
    for (const std::wstring& n : list)
        combo->AddString(n.c_str());
    combo->SetRedraw(TRUE);
    return FitComboDropWidth(combo);
}
