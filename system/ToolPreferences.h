// Preferences of the Wrenkit tool family: Wrenkit.ini in the tool family's
// settings folder, section "Preference", and the product profile. The file is read either through
// the private-profile functions or by the INI text parser below; the file's
// own "is_GPPS" (default "1") picks the way once per process. Nothing here
// writes the file.
#pragma once

#include <string>
#include <vector>

// <common documents>\Temp\Wrenkit\_Setting, without a trailing backslash.
std::wstring GetToolSettingFolder();
// GetPrefFolder()\Wrenkit.ini.
std::wstring GetPrefFilePath();

// The INI text parser. Lines are trimmed before they are looked at; empty
// lines and lines starting with ";" are no headers. A section header is a
// line that starts with "[" + section + "]" (case ignored); the last header
// of a section counts, and its range ends at the next line that starts with
// "[" and IsBracketed. A key line is a line of that range (header included)
// that starts with the key (case ignored), then optional blanks, then "=".

// Header index and end of the section's range; (-1, -1) when absent.
struct IniLineRange {
    int start = -1;
    int end = -1;
};
IniLineRange FindSectionLines(const std::vector<std::wstring>& lines, const std::wstring& section);
// Index of the first key line of the section, or -1 (also for an empty key).
int FindKeyLine(const std::vector<std::wstring>& lines, const std::wstring& section, const std::wstring& key);
// The key's value: the text after its "=", trimmed, one pair of enclosing
// quotes removed. The default when the path, section or key is empty, or
// the file, section or key is missing.
std::wstring ReadIniValue(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                          const std::wstring& def);

// The key's value in the preference file by the file's read mode; the
// private-profile read keeps at most 1,023 characters.
std::wstring GetIniString(const std::wstring& section, const std::wstring& key, const std::wstring& def);
// GetIniString of section "Preference".
std::wstring GetToolPreference(const std::wstring& key, const std::wstring& def);
// "is_" + name read as a decimal number (default "0"): true when its low 16
// bits are not all 0.
bool GetIsFlag(const std::wstring& name);
// The key from the product profile, with the preference file's value (else
// def) as its default: a value in the product profile wins, one in neither
// gives def. Values of secret keys are masked in the profile's traces.
std::wstring GetIniText(const std::wstring& section, const std::wstring& key, const std::wstring& def);
// GetIniText of section "Preference".
std::wstring GetPreference(const std::wstring& key, const std::wstring& def);

// Makes the next GetIniString decide the read mode again (tests).
void ResetPreferenceReadMode();
