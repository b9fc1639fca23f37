// Where settings live: the registry base below HKEY_CURRENT_USER\Software
// (the company key, or the old group-company key while the old product is
// installed), the settings folder with the INI files below the common
// documents folder, and the full path of an INI file.
#pragma once

#include "platform/CString.h"

// "KAVO": the product profile's name and the product folder.
CString KAVO_ProfileName();
CString KAVO_FolderName();
// "GorvaIT\KAVO", "GorvaNetrel\KAVOWin32", "GorvaIT\KAVO\_Setting".
CString CompanyProductKey();
CString OldCompanyKey();
CString GetSettingsSubfolder();

// The registry base, chosen once per process (FindRegKeyBase).
CString GetRegKeyBase();
// Forgets the chosen base, so that the next GetRegKeyBase chooses again
// (tests).
void ResetRegKeyBase();
// ChooseCompanyKey, redirected by the default value of its key when that is
// not empty; "RegKey_Base は" below the chosen key records the result.
CString FindRegKeyBase();
// OldCompanyKey while "KAVO_System" of the old product's "FilePath" key is
// set and its "UseOldGN" (default 1) is not 0; else CompanyProductKey.
CString ChooseCompanyKey();
// "Software\" + base + "\KAVO\" and base + "\KAVO".
CString GetProductRegRoot();
CString ProductRegKey();

// <common documents>\GorvaIT\KAVO\_Setting, else its copy below Temp
// (created and handed to the deletion at exit). No trailing backslash.
CString GetSettingsFolder();
// The settings folder, or the registry's "IniFullBase" when set; the folder
// used is recorded under "IniFullBase は".
CString GetIniBaseFolder();
// The INI path of a name: an empty name is the program's base name, a bare
// name lies in the INI base folder, a name with a backslash is a path;
// ".ini" is appended unless the extension is "ini" in any case. The folder
// is created, and a file without a UTF-16 mark is converted once (with a
// dated comment header). Under the settings lock.
CString IniPathForName(const wchar_t* name);
// The INI path of a name (null: the program's base name) next to a folder
// on a removable, network or RAM drive; elsewhere in the INI base folder.
CString IniPathByDrive(const wchar_t* folder, const wchar_t* name);
// Turns the application's own profile into an INI profile in the INI base
// folder; 0 without an application object, else 1.
int UseIniForAppProfile();

// The two parts trimmed of separators, joined with one backslash when both
// are non-empty.
CString JoinRelPath(const wchar_t* a, const wchar_t* b);
// Leading and trailing separators removed.
CString TrimRelPath(const wchar_t* text);
// The first character is a backslash or a slash.
bool IsRootedPath(const wchar_t* text);
// Without the first character when IsRootedPath.
CString DropLeadingSep(const wchar_t* text);
