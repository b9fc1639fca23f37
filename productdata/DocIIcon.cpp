// Icons of files by type and version: the name rules and the icon lookup.
#include <cwchar>

#include "draw2d/FileInf.h"
#include "platform/Resources.h"
#include "platform/ShellIcons.h"
#include "productdata/DocI.h"
#include "system/EnvKAVO.h"
#include "system/FileContents.h"
#include "system/Files.h"
#include "system/MutexS.h"
#include "system/Paths.h"
#include "system/SettingsLocations.h"
#include "system/StrToolsCS.h"

namespace {

// Empty when the file is there and has the extension; else the missing-file
// text, or "-" for another extension (callers answer empty then).
bool Checked(const wchar_t* path, const wchar_t* ext, const wchar_t* type, CString& answer)
{
    // The existence test comes first, so a missing file answers with the missing-file text
    // whatever its extension. The extension is compared exactly, so ext must be given in lower
    // case and without a dot.
    if (!FileExists(path)) {
        answer = MissingFileText(type);
        return false;
    }
    if (GetExtLowerCS(path) != ext) {
        answer.Empty();
        return false;
    }
    return true;
}

// One row of a descending table: from is the inclusive lower bound. An empty name marks a range
// that has no versioned icon.
struct Step {
    double from;
    const wchar_t* name;
};

// The name of the first step whose bound the value reaches; empty below all.
CString FirstReached(double v, const Step* steps, size_t count)
{
    // The first match wins, so the rows must run from the highest bound down; a lower bound placed
    // earlier would hide the rows after it.
    for (size_t i = 0; i < count; ++i)
        if (v >= steps[i].from)
            return steps[i].name;
    return L"";
}

// True when the setting is nonzero. It is read while the named mutex is held, and the mutex is
// released before the value is used.
bool IsMajorTvkIcon()
{
    _MutexS_ mutex(L"DocI_KAVO_TVK_GetIconName");
    mutex.Lock(0xFFFFFFFF);
    const int major = EnvKAVO_GetInt(L"MaPat", L"IconTVK_is_Major", 1);
    mutex.Unlock();
    return major != 0;
}

// Reads the number behind the first nine characters of the client text; 10 characters or fewer
// give 0. If the rest is longer than five characters and reads as 2000 or more, its first four
// characters are dropped as well: a rest of "2007 1.57" reads as 2007, is cut to " 1.57" and gives
// 1.57.
double ClientNumber(CString client)
{
    if (client.GetLength() <= 10)
        return 0;
    client = client.Mid(9);
    if (client.GetLength() > 5 && std::wcstod(client, nullptr) >= 2000)
        client = client.Mid(4);
    return std::wcstod(client, nullptr);
}

} // namespace

CString TvrIconNameOf(double v)
{
    if (v >= 9.9)
        return L"";
    // This exact match must stand before the table, where 6.7 would reach the 3.2 row and get no
    // name.
    if (v == 6.7)
        return L"ICON_TVR_V67";
    // The empty rows close ranges: 2.8 reaches 2.7 and gets no name, while 1.7 reaches 1.5 and
    // gets ICON_TVR_V15. Below 0.2 the name is empty too.
    static const Step steps[] = {
        {3.2, L""},             {3.1, L"ICON_TVR_V31"}, {3.0, L"ICON_TVR_V30"}, {2.7, L""},
        {2.6, L"ICON_TVR_V26"}, {2.5, L"ICON_TVR_V25"}, {2.4, L"ICON_TVR_V24"}, {2.3, L"ICON_TVR_V23"},
        {2.2, L"ICON_TVR_V22"}, {2.1, L"ICON_TVR_V21"}, {2.0, L"ICON_TVR_V20"}, {1.5, L"ICON_TVR_V15"},
        {1.4, L"ICON_TVR_V14"}, {1.3, L"ICON_TVR_V13"}, {1.2, L"ICON_TVR_V12"}, {1.1, L"ICON_TVR_V11"},
        {1.0, L"ICON_TVR_V10"}, {0.6, L"ICON_TVR_V06"}, {0.5, L"ICON_TVR_V05"}, {0.4, L"ICON_TVR_V04"},
        {0.3, L"ICON_TVR_V03"}, {0.2, L"ICON_TVR_V02"},
    };
    return FirstReached(v, steps, std::size(steps));
}

CString TxfIconNameOf(double v)
{
    // From 1.2 up, and from 0.8 to below 1.0, there is no name. The last row catches what lies
    // from 0.0 to below 0.4, so 0.3 gives ICON_TXF_V__; a negative version gives an empty name.
    static const Step steps[] = {
        {9.9, L""},             {1.2, L""},             {1.1, L"ICON_TXF_V11"}, {1.0, L"ICON_TXF_V10"},
        {0.8, L""},             {0.7, L"ICON_TXF_V07"}, {0.6, L"ICON_TXF_V06"}, {0.5, L"ICON_TXF_V05"},
        {0.4, L"ICON_TXF_V04"}, {0.0, L"ICON_TXF_V__"},
    };
    return FirstReached(v, steps, std::size(steps));
}

CString TvkIconNameOf(int g, bool major)
{
    if (g >= 20070000)
        return L"ICON_TVK_2007_00";
    if (g >= 20060000)
        return L"ICON_TVK_2006_00";
    if (g >= 20051605)
        return L"ICON_TVK_2005_65";
    CString name;
    // With major set, 20051601 to 20051604 share one icon, and numbers below 20051600 fall through
    // to the coarse steps at the end: 20051533 gives ICON_TVK_2005_12.
    if (major) {
        if (g >= 20051601)
            return L"ICON_TVK_2005_61";
        if (g >= 20051600)
            return L"ICON_TVK_2005_60";
    } else if (g >= 20051600) {
        // Numbers from 20051605 up have already returned, so the suffix runs from 60 to 64;
        // 20051602 gives ICON_TVK_2005_62.
        name.Format(L"ICON_TVK_2005_%02d", 60 + (g - 20051600));
        return name;
    } else if (g >= 20051533) {
        return L"ICON_TVK_2005_33";
    } else if (g >= 20051513) {
        // Here g lies between 20051513 and 20051532, so the suffix runs from 13 to 32.
        name.Format(L"ICON_TVK_2005_%02d", g - 20051500);
        return name;
    }
    if (g >= 20051510)
        return L"ICON_TVK_2005_12";
    if (g >= 20050000)
        return L"ICON_TVK_2005_11";
    return L"ICON_TVK_1997_09";
}

CString UptIconNameOf(int n)
{
    // The last bound is the smallest 32-bit int, so each n finds a name. For example, 70000
    // reaches 60208 and gives ICON_UPT_2006_02.
    static const Step steps[] = {
        {90000, L"ICON_UPT_20_____"}, {81117, L"ICON_UPT_2008_11"}, {60208, L"ICON_UPT_2006_02"},
        {20813, L"ICON_UPT_2002_08"}, {-2147483648.0, L"ICON_UPT_2000_00"},
    };
    return FirstReached(n, steps, std::size(steps));
}

CString DocI_KAVO_TPG_GetIconName(const wchar_t* path)
{
    CString answer;
    // Only UTF-16 files have an icon of their own; for others the name stays empty and GetIcon
    // turns to the shell.
    if (Checked(path, L"tpg", L"TPG", answer) && IsUtf16FileCS(path))
        answer = L"ICON_TPG_WIDE";
    return answer;
}

CString DocI_KAVO_TGW_GetIconName(const wchar_t* path)
{
    CString answer;
    if (Checked(path, L"tgw", L"TGW", answer) && IsUtf16FileCS(path))
        answer = L"ICON_TGW_WIDE";
    return answer;
}

CString DocI_KAVO_TVR_GetIconName(const wchar_t* path)
{
    CString answer;
    if (Checked(path, L"tvr", L"TVR", answer))
        answer = TvrIconNameOf(GetFileInfVersion(path));
    return answer;
}

CString DocI_KAVO_TXF_GetIconName(const wchar_t* path)
{
    CString answer;
    if (Checked(path, L"txf", L"TXF", answer))
        answer = TxfIconNameOf(GetFileInfVersion(path));
    return answer;
}

CString DocI_KAVO_TVK_GetIconName(const wchar_t* path)
{
    CString answer;
    if (!Checked(path, L"tvk", L"TVK", answer))
        return answer;
    const CString take = FindTextHeadings(path, {{L";バージョン\r\n", 100}})[0];
    if (take.IsEmpty())
        return L"";
    CStringArray lines;
    SplitByTextCS(take, lines, L"\r\n");
    // With no second line, or one that doesn't start with a number, g is 0 and the name becomes
    // ICON_TVK_1997_09.
    const int g = lines.GetSize() > 1 ? static_cast<int>(std::wcstol(lines[1], nullptr, 10)) : 0;
    return TvkIconNameOf(g, IsMajorTvkIcon());
}

CString DocI_UPT_GetIconName(const wchar_t* path)
{
    CString answer;
    if (!Checked(path, L"upt", L"UPT", answer))
        return answer;
    const CString head(LoadTextHead(path, 10));
    const int at = head.Find(L"Upt");
    if (at < 0)
        return L"";
    // Base 10 is given explicitly, so a leading zero isn't taken as octal: "Upt081117" reads as
    // 81117 and gives ICON_UPT_2008_11.
    return UptIconNameOf(static_cast<int>(std::wcstol(head.Mid(at + 3), nullptr, 10)));
}

CString DocI_QEW_GetIconName(const wchar_t* path)
{
    CString answer;
    if (!Checked(path, L"qew", L"QEW", answer))
        return answer;
    CStringArray lines;
    SplitByTextCS(DocI_QEW_ReadHeader(path), lines, L"\r\n");
    CString versionText, client;
    // The results aren't tested: an empty version or client text simply counts as 0 in the steps
    // further down.
    QewEntryValue(lines, L"version", L"Version", true, versionText);
    QewEntryValue(lines, L"client", L"Client", true, client);
    // The bare "TFWQ" must stay last, since the other tags contain it. A tag found here decides
    // the name before either number is looked at.
    static const wchar_t* const tags[][2] = {
        {L"1.57.TFWQ", L"ICON_QEW_157_VR"}, {L"1.51.TFWQ", L"ICON_QEW_151_VR"}, {L"1.32.TFWQ", L"ICON_QEW_132_VR"},
        {L"1.30.TFWQ", L"ICON_QEW_130_VR"}, {L"1.28.TFWQ", L"ICON_QEW_128_VR"}, {L"1.27.TFWQ", L"ICON_QEW_127_VR"},
        {L"TFWQ", L"ICON_QEW_0_0_VR"},
    };
    for (const auto& tag : tags)
        if (client.Find(tag[0]) > 0)
            return tag[1];
    const double version = std::wcstod(versionText, nullptr);
    const double number = ClientNumber(client);
    // Rows are tried in order, each against the version or the client number. Version 1.25 with
    // client number 1.54 gives ICON_QEW_154_07; with client number 0 it falls through to
    // ICON_QEW_125_02.
    static const struct {
        bool byVersion;
        double from;
        const wchar_t* name;
    } steps[] = {
        {true, 3.0, L"ICON_QEW_300___"},   {true, 2.0, L"ICON_QEW_200_07"},   {false, 1.57, L"ICON_QEW_157_08"},
        {false, 1.54, L"ICON_QEW_154_07"}, {false, 1.53, L"ICON_QEW_153_07"}, {false, 1.52, L"ICON_QEW_152_06"},
        {false, 1.50, L"ICON_QEW_150_06"}, {false, 1.32, L"ICON_QEW_132_05"}, {false, 1.30, L"ICON_QEW_130_04"},
        {true, 1.25, L"ICON_QEW_125_02"},  {true, 1.17, L"ICON_QEW_117_01"},  {true, 1.10, L"ICON_QEW_110_00"},
        {true, 1.00, L"ICON_QEW_100_00"},
    };
    for (const auto& s : steps)
        if ((s.byVersion ? version : number) >= s.from)
            return s.name;
    return L"ICON_QEW_0_0_00";
}

// These three types have no version rule: the file isn't opened, and the empty name leads GetIcon
// to the shell's icon.
CString DocI_KAVO_TWN_GetIconName(const wchar_t*) { return L""; }
CString DocI_KAVO_TJE_GetIconName(const wchar_t*) { return L""; }
CString DocI_KAVO_TFH_GetIconName(const wchar_t*) { return L""; }

// Picks the rule by lower-case extension; a new type needs a row here, or its rule is never
// reached from GetIcon.
CString DocI_KAVO_GetIconName(const wchar_t* path)
{
    static const struct {
        const wchar_t* ext;
        CString (*rule)(const wchar_t*);
    } rules[] = {
        {L"tpg", DocI_KAVO_TPG_GetIconName}, {L"tvr", DocI_KAVO_TVR_GetIconName},
        {L"twn", DocI_KAVO_TWN_GetIconName}, {L"tvk", DocI_KAVO_TVK_GetIconName},
        {L"txf", DocI_KAVO_TXF_GetIconName}, {L"tfh", DocI_KAVO_TFH_GetIconName},
        {L"tje", DocI_KAVO_TJE_GetIconName}, {L"tgw", DocI_KAVO_TGW_GetIconName},
        {L"upt", DocI_UPT_GetIconName},      {L"qew", DocI_QEW_GetIconName},
    };
    const CString ext = GetExtLowerCS(path);
    for (const auto& r : rules)
        if (ext == r.ext)
            return r.rule(path);
    return L"";
}

HICON DocI::GetIcon(int size) const
{
    const CString path = GetFilePath();
    // This test must precede the name lookup, because a rule answers a missing file with a message
    // text, not an empty name.
    if (!FileExists(path))
        return nullptr;
    const CString name = DocI_KAVO_GetIconName(path);
    // A name whose icon can't be loaded ends in the shell's icon just like an empty one. The size
    // matters only for the shell's icon.
    HICON icon = name.IsEmpty() ? nullptr : LoadIconByNameW(name.Std());
    return icon ? icon : GetShellIcon(size);
}

HICON DocI::GetShellIcon(int size) const
{
    const CString path = GetFilePath();
    if (!FileExistsW(path.Std()))
        return nullptr;
    SHFILEINFOW info;
    // Only two sizes are asked for: small up to 16 pixels, else the large icon, which is what the
    // shell gives without the small flag.
    SHGetFileInfoW(path, 0, &info, sizeof info, SHGFI_ICON | (size <= 16 ? SHGFI_SMALLICON : 0));
    return info.hIcon;
}
