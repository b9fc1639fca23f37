/*
 * Looks up settings by section and key in an INI file and lets a second store override them. A
 * request made through GetToolPreference, GetIsFlag or GetPreference reaches GetIniString, which
 * either calls the private-profile function or runs ReadIniValue, where the lines are loaded, the
 * section's range is found and the key is searched in it. The choice between the two ways is
 * itself read from the file and then kept in g_readMode for later calls, until
 * ResetPreferenceReadMode drops it.
 */
#include "system/ToolPreferences.h"

#include <atomic>

#include "platform/CrtNumbers.h"
#include "platform/PrivateProfile.h"
#include "system/Brackets.h"
#include "system/Paths.h"
#include "system/Profile.h"
#include "system/SmallUtils.h"
#include "system/StrTools.h"
#include "system/TempFolders.h"
#include "system/TextFiles.h"

namespace {

constexpr const wchar_t* kPreferenceSection = L"Preference";
// The private-profile read passes 1,024 as the size of a larger buffer.
constexpr DWORD kProfileReadSize = 1024;
// Leaves room beyond the 1,024 characters the read may fill; the vector starts as zeros, so the
// text ends within the buffer.
constexpr size_t kProfileBufferLength = 2050;

// -1 undecided, 0 parser, 1 private-profile functions.
std::atomic<int> g_readMode{-1};

bool StartsWithNoCase(const std::wstring& line, const std::wstring& head)
{
    return line.size() >= head.size() && EqualNoCase(line.substr(0, head.size()), head);
}

// Position after the "=" of a trimmed key line, or npos: the key, optional
// blanks, then "=", so that "is_GPPS_old" never answers "is_GPPS".
size_t ValueStart(const std::wstring& line, const std::wstring& key)
{
    // For the key "is_GPPS" and the line "is_GPPS = 1", i starts at 7, skips one blank and meets
    // the "=" at 8, so the result is 9. In "is_GPPS_old=1" it stops at the "_" and gives npos.
    if (key.empty() || !StartsWithNoCase(line, key))
        return std::wstring::npos;
    size_t i = key.size();
    while (i < line.size() && (line[i] == L' ' || line[i] == L'\t'))
        ++i;
    return i < line.size() && line[i] == L'=' ? i + 1 : std::wstring::npos;
}

bool IsComment(const std::wstring& trimmed)
{
    return trimmed.empty() || trimmed[0] == L';';
}

bool IsSectionEnd(const std::wstring& trimmed)
{
    return !trimmed.empty() && trimmed[0] == L'[' && IsBracketed(trimmed);
}

bool ReadsThroughProfileFunctions()
{
    int mode = g_readMode.load();
    if (mode < 0) {
        // Calls the parser directly, because GetIniString would come back here while the mode is
        // still undecided. A missing file or entry gives "1"; a value other than exactly "1" picks
        // the parser. Threads that arrive together may each decide and store a result.
        mode = ReadIniValue(GetPrefFilePath(), kPreferenceSection, L"is_GPPS", L"1") == L"1" ? 1 : 0;
        g_readMode.store(mode);
    }
    return mode == 1;
}

std::wstring ReadThroughProfileFunctions(const std::wstring& section, const std::wstring& key,
                                         const std::wstring& def, const std::wstring& path)
{
    std::vector<wchar_t> buffer(kProfileBufferLength, L'\0');
    GetPrivateProfileString(section.c_str(), key.c_str(), def.c_str(), buffer.data(), kProfileReadSize,
                            path.c_str());
    return std::wstring(buffer.data());
}

} // namespace

std::wstring GetToolSettingFolder()
{
    return UnifyPathSep(GetToolFolder() + L"\\_Setting", L'\\');
}

std::wstring GetPrefFilePath()
{
    return AddLastSep(GetPrefFolder(), L'\\') + L"Wrenkit.ini";
}

IniLineRange FindSectionLines(const std::vector<std::wstring>& lines, const std::wstring& section)
{
    IniLineRange range;
    const std::wstring header = EncloseBracket(section, L'[');
    // One pass: the range of the last header ends at the first section line
    // after it.
    bool open = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::wstring line = Trim(lines[i]);
        if (IsComment(line))
            continue;
        // Tested before the section end, so a repeated header restarts the range instead of
        // closing it. With the lines "[A]", "x=1", "[B]", "[A]", "x=2", section A first gets 0 to
        // 2 and ends up as 3 to 5.
        if (StartsWithNoCase(line, header)) {
            range = {static_cast<int>(i), static_cast<int>(lines.size())};
            open = true;
        } else if (open && IsSectionEnd(line)) {
            range.end = static_cast<int>(i);
            open = false;
        }
    }
    return range;
}

int FindKeyLine(const std::vector<std::wstring>& lines, const std::wstring& section, const std::wstring& key)
{
    if (key.empty() || lines.empty())
        return -1;
    const IniLineRange range = FindSectionLines(lines, section);
    // An absent section has start -1, which fails the first test and skips the loop.
    for (int i = range.start; i >= 0 && i < range.end; ++i)
        if (ValueStart(Trim(lines[static_cast<size_t>(i)]), key) != std::wstring::npos)
            return i;
    return -1;
}

std::wstring ReadIniValue(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                          const std::wstring& def)
{
    if (path.empty() || section.empty() || key.empty())
        return def;
    const std::vector<std::wstring> lines = LoadLines(path);
    const int i = FindKeyLine(lines, section, key);
    if (i < 0)
        return def;
    // Trimmed again because FindKeyLine gives an index into the untrimmed lines, while ValueStart
    // expects the key at position 0. A key with nothing after its "=" does not fall back to def.
    const std::wstring line = Trim(lines[static_cast<size_t>(i)]);
    return UnquoteOnceW(Trim(line.substr(ValueStart(line, key))));
}

std::wstring GetIniString(const std::wstring& section, const std::wstring& key, const std::wstring& def)
{
    const std::wstring path = GetPrefFilePath();
    return ReadsThroughProfileFunctions() ? ReadThroughProfileFunctions(section, key, def, path)
                                          : ReadIniValue(path, section, key, def);
}

std::wstring GetToolPreference(const std::wstring& key, const std::wstring& def)
{
    return GetIniString(kPreferenceSection, key, def);
}

bool GetIsFlag(const std::wstring& name)
{
    // The number is read in base 10 as far as it goes, so "yes" gives 0 and false. "65536" is
    // false too, as its low 16 bits are 0, while "-1" is true.
    const LONG number = WinWcstol(GetToolPreference(L"is_" + name, L"0").c_str(), nullptr, 10);
    return (static_cast<ULONG>(number) & 0xFFFFu) != 0;
}

std::wstring GetIniText(const std::wstring& section, const std::wstring& key, const std::wstring& def)
{
    // The file's answer serves as the default of the profile lookup, so the file is consulted even
    // when the profile holds the key.
    const std::wstring fileValue = GetIniString(section, key, def);
    return GetProductString(section.c_str(), key.c_str(), fileValue.c_str()).Std();
}

std::wstring GetPreference(const std::wstring& key, const std::wstring& def)
{
    return GetIniText(kPreferenceSection, key, def);
}

void ResetPreferenceReadMode()
{
    g_readMode.store(-1);
}
