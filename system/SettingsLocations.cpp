#include "system/SettingsLocations.h"

#include <mutex>

#include "platform/FileStamp.h"
#include "platform/Registry.h"
#include "platform/SettingsSnapshot.h"
#include "platform/SpecialFolders.h"
#include "platform/SysPath.h"
#include "system/AppContext.h"
#include "system/CriticalS.h"
#include "system/DelFiles.h"
#include "system/DiskInfo.h"
#include "system/FileContents.h"
#include "system/Files.h"
#include "system/FolderTree.h"
#include "system/Paths.h"
#include "system/RegAccess.h"
#include "system/StrToolsCS.h"
#include "system/TextArchive.h"
#include "system/TimeText.h"

namespace {

constexpr const wchar_t* kOldProductKey = L"Software\\GorvaNetrel\\KAVOWin32\\KAVO\\FilePath";

struct RegKeyBaseState {
    std::mutex mutex;
    CString base;
    bool notChosen = true;
};

RegKeyBaseState& BaseState()
{
    // Never destroyed, as the settings lock.
    static RegKeyBaseState& state = *new RegKeyBaseState;
    return state;
}

// Set once the list of the run's settings folders has done its work at
// exit; a profile built later still gets its folder, which then stays.
bool g_runFoldersGone = false;

struct RunFolders {
    DelFileE list;
    ~RunFolders() { g_runFoldersGone = true; }
};

// Settings folders made for this run only, removed at exit when empty; null
// once the list is gone.
DelFileE* SettingsFolderDeletion()
{
    static RunFolders folders;
    return g_runFoldersGone ? nullptr : &folders.list;
}

// Hands the folder and those above it, up to docs, to the list.
void RemoveAtExit(const CString& folder, const CString& docs)
{
    DelFileE* deletion = SettingsFolderDeletion();
    if (!deletion)
        return;
    deletion->Add(folder);
    CString above = folder;
    for (int level = 0; level < 10; ++level) {
        above = GetFolderCS(DelLastSepCS(above));
        if (above.IsEmpty() || above == docs)
            break;
        deletion->Add(above);
    }
}

CString ProgramBaseName()
{
    return GetBaseNameCS(GetModulePath(nullptr));
}

// The dated comment header of a converted INI file.
CString ConversionHeader()
{
    const CString dashes = CString(L";") + CString(std::wstring(69, L'-')) + L"\r\n";
    return dashes + L";\t" + CString(NowToText(L"%Y/%m/%d %H:%M:%S")) + L"\r\n" + dashes;
}

// Rewrites an INI file that has no UTF-16 mark as UTF-16LE with a mark and
// the dated header in front. Written in one step: a text written as
// Shift-JIS and read again could be taken for UTF-8. A file whose text
// cannot be read keeps its bytes.
void ConvertIniWithHeader(const wchar_t* path)
{
    CString text;
    if (!ReadTextFileCS(path, text) && FileExists(path, true))
        return;
    SaveTextFileCS(path, ConversionHeader() + text, true);
}

// INI files found with a UTF-16 mark, by path, with the stamp they had: a
// file with the same stamp needs neither its folder made nor a conversion,
// so one stat stands for the folder test, the existence test and the
// opening of the file.
StampedCache<std::wstring, bool>& CheckedInis()
{
    // Never destroyed, as the settings lock.
    static auto& files = *new StampedCache<std::wstring, bool>(64);
    return files;
}

} // namespace

CString KAVO_ProfileName()
{
    return L"KAVO";
}

CString KAVO_FolderName()
{
    return L"KAVO";
}

CString CompanyProductKey()
{
    return JoinRelPath(L"GorvaIT", KAVO_FolderName());
}

CString OldCompanyKey()
{
    return L"GorvaNetrel\\KAVOWin32";
}

CString GetSettingsSubfolder()
{
    return JoinRelPath(CompanyProductKey(), L"\\_Setting");
}

// ---- registry base -----------------------------------------------------------

CString GetRegKeyBase()
{
    RegKeyBaseState& state = BaseState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.base.IsEmpty() && state.notChosen) {
        state.notChosen = false;
        state.base = FindRegKeyBase();
    }
    return state.base;
}

void ResetRegKeyBase()
{
    RegKeyBaseState& state = BaseState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.base.Empty();
    state.notChosen = true;
}

CString FindRegKeyBase()
{
    const CString chosen = ChooseCompanyKey();
    const CString path = CString(L"Software\\") + chosen;
    RegAccess reg;
    const std::wstring redirect = reg.GetString(HKEY_CURRENT_USER, path, L"", L"");
    const CString key = redirect.empty() ? chosen : CString(redirect);
    reg.SetString(HKEY_CURRENT_USER, path, L"RegKey_Base は", key);
    return key;
}

CString ChooseCompanyKey()
{
    RegAccess reg;
    if (!reg.GetString(HKEY_CURRENT_USER, kOldProductKey, L"KAVO_System", L"").empty()
        && reg.GetInt(HKEY_CURRENT_USER, kOldProductKey, L"UseOldGN", 1) != 0)
        return OldCompanyKey();
    return CompanyProductKey();
}

CString GetProductRegRoot()
{
    return CString(L"Software\\") + ProductRegKey() + L"\\";
}

CString ProductRegKey()
{
    return GetRegKeyBase() + L"\\" + KAVO_ProfileName();
}

// ---- folders and INI paths ------------------------------------------------------

CString GetSettingsFolder()
{
    const CString docs = GetShellFolder(CSIDL_COMMON_DOCUMENTS);
    // Without a documents folder nothing is made (it would land below the
    // current folder).
    if (docs.IsEmpty())
        return CString();
    CString folder = AddLastSepCS(docs) + GetSettingsSubfolder();
    if (!IsFolderCS(folder))
        folder = AddLastSepCS(docs) + L"Temp\\" + GetSettingsSubfolder();
    if (IsFolderCS(folder))
        return folder;
    CreateFoldersCS(folder);
    RemoveAtExit(folder, docs);
    return folder;
}

CString GetIniBaseFolder()
{
    CString folder = GetSettingsFolder();
    const CString key = CString(L"Software\\") + ProductRegKey();
    RegAccess reg;
    const std::wstring named = reg.GetString(HKEY_CURRENT_USER, key, L"IniFullBase", L"");
    if (!named.empty())
        folder = named;
    // Recorded only when it changed: every INI path of a bare name passes here.
    if (reg.GetString(HKEY_CURRENT_USER, key, L"IniFullBase は", L"") != folder.Std())
        reg.SetString(HKEY_CURRENT_USER, key, L"IniFullBase は", folder);
    return folder;
}

namespace {

CString CheckedIniPath(const wchar_t* name)
{
    const CString given = name && *name ? CString(name) : ProgramBaseName();
    CString path = given.Find(L'\\') < 0 ? AddLastSepCS(GetIniBaseFolder()) + given : given;
    if (GetExtCS(path).CompareNoCase(L"ini") != 0)
        path += L".ini";
    SettingsLockHold hold;
    const std::string sysPath = ToSysPath(path.Std());
    if (CheckedInis().Find(path.Std(), SysStampOf(sysPath)))
        return path;
    // The exact name only: a name found in another case is checked in full.
    const auto before = SysStampOf(sysPath);
    const CString folder = GetFolderCS(path);
    if (!folder.IsEmpty() && !IsFolderCS(folder))
        CreateFoldersCS(folder);
    const bool exists = FileExists(path);
    const bool utf16 = exists && IsUtf16FileCS(path);
    if (exists && !utf16)
        ConvertIniWithHeader(path);
    else if (utf16 && before && before->IsFile() && IsSettled(*before) && SysStampOf(sysPath) == before)
        CheckedInis().Keep(path.Std(), *before, true);
    return path;
}

} // namespace

CString IniPathForName(const wchar_t* name)
{
    // Profiles are made again and again in one stretch of work: inside a
    // settings snapshot a name's folder and file are checked once.
    static auto& kept = *new SnapshotMemo<std::wstring, std::wstring>;
    return CString(kept.Get(name ? name : L"", [name] { return CheckedIniPath(name).Std(); }));
}

CString IniPathByDrive(const wchar_t* folder, const wchar_t* name)
{
    const CString base = name ? CString(name) : ProgramBaseName();
    if (!folder || !*folder)
        return base + L".ini";
    const UINT type = DiskInfo(folder).GetDriveType();
    if (type == 2 || type == 4 || type == 6) {
        const CString own = AddLastSepCS(folder) + L"ProgData\\" + KAVO_FolderName() + L"\\" + base + L".ini";
        if (FileExists(own))
            return own;
        return AddLastSepCS(folder) + L"Document\\Temp\\" + GetSettingsSubfolder() + L"\\" + base + L".ini";
    }
    return AddLastSepCS(GetIniBaseFolder()) + base + L".ini";
}

int UseIniForAppProfile()
{
    const AppContext app = GetAppContext();
    if (!app.exists)
        return 0;
    CString name(app.profileName);
    if (name.Find(L'\\', 1) > 0)
        name = GetFileNameCS(name);
    SetAppProfileName(IniPathForName(name).Std());
    return 1;
}

// ---- relative paths --------------------------------------------------------------

CString JoinRelPath(const wchar_t* a, const wchar_t* b)
{
    const CString left = TrimRelPath(a);
    const CString right = TrimRelPath(b);
    return !left.IsEmpty() && !right.IsEmpty() ? left + L"\\" + right : left + right;
}

CString TrimRelPath(const wchar_t* text)
{
    CString trimmed = CString(text);
    for (int round = 0; round < 10000; ++round) {
        const CString next = DropLeadingSep(DelLastSepCS(trimmed));
        if (next == trimmed)
            break;
        trimmed = next;
    }
    return trimmed;
}

bool IsRootedPath(const wchar_t* text)
{
    return text && (text[0] == L'\\' || text[0] == L'/');
}

CString DropLeadingSep(const wchar_t* text)
{
    return IsRootedPath(text) ? CString(text + 1) : CString(text);
}
