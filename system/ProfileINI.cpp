/*
 * Binds a settings object to one INI file and works out whether someone else has written that
 * file. Construction settles the path, compares the stamps and only then converts the file to
 * UTF-16. Each write through WriteInt or WriteString first renews the stamps, and the destructor
 * renews them a last time. A stamp is a readable time, held in both the registry and the file,
 * plus a number of seconds held in the file alone; CheckStamp weighs these against each other and
 * against the file's modification time.
 */
#include "system/ProfileINI.h"

#include "platform/File.h"
#include "platform/MsvcFormat.h"
#include "platform/PrivateProfile.h"
#include "platform/Registry.h"
#include "platform/SysTime.h"
#include "system/DelFiles.h"
#include "system/FileContents.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/RegAccess.h"
#include "system/SettingsLocations.h"
#include "system/StrToolsCS.h"
#include "system/SysInfo.h"
#include "system/TempFolders.h"
#include "system/TimeText.h"

namespace {

constexpr const wchar_t* kStampSection = L"ProfileINI";
constexpr const wchar_t* kStampTime = L"ThisMTimeV";
constexpr int kStampIdLength = 32;

// The INI path of the name: a bare name in the INI base folder, ".ini"
// unless the extension says so, the temporary folder when the folder
// cannot be written.
CString ResolveIniPath(const wchar_t* name)
{
    CString path = name && *name ? CString(name) : GetBaseNameCS(GetModulePath(nullptr)) + L".ini";
    // Absolute paths here begin with a backslash; only a bare name has no folder.
    if (GetFolderCS(path).IsEmpty())
        path = AddLastSepCS(GetIniBaseFolder()) + path;
    // "setup.txt" becomes "setup.txt.ini", while "Main.INI" stays as it is.
    if (GetExtCS(path).CompareNoCase(L"ini") != 0)
        path += L".ini";
    // Creating a scratch file tests for write access. When that fails, only the file name is kept
    // and joined to the temporary folder.
    const CString folder = AddLastSepCS(GetFolderCS(path));
    if (!TryCreateWorkFile((folder + L"WriteTst.tmp").Std()))
        path = AddLastSepCS(GetTempFolderCS()) + GetFileNameCS(path);
    return path;
}

} // namespace

ProfileINI::ProfileINI(const wchar_t* name) : Profile(L"")
{
    m_iniPath = ResolveIniPath(name);
    // Must come before the conversion, which rewrites the file and so would give it a new
    // modification time.
    CheckStamp();
    EnsureUtf16Ini(m_iniPath);
}

ProfileINI::~ProfileINI()
{
    WriteStamp();
}

int ProfileINI::GetInt(const wchar_t* section, const wchar_t* key, int def)
{
    if (!section || !key)
        return def;
    return static_cast<int>(GetPrivateProfileInt(section, key, def, m_iniPath));
}

int ProfileINI::WriteInt(const wchar_t* section, const wchar_t* key, int value)
{
    if (!section || !key)
        return 0;
    return WriteString(section, key, FormatText(L"%d", value).c_str());
}

CString ProfileINI::GetString(const wchar_t* section, const wchar_t* key, const wchar_t* def)
{
    if (!section || !key)
        return CString(def);
    return ReadIniString(section, key, def, m_iniPath);
}

int ProfileINI::WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* text)
{
    // The stamp is taken before the text is written, so the file's modification time may lie
    // slightly after it; the 5 seconds in CheckStamp allow for that.
    WriteStamp();
    if (!section || !key)
        return 0;
    return WritePrivateProfileString(section, key, text, m_iniPath) ? 1 : 0;
}

bool ProfileINI::GetStringIfPresent(const wchar_t* section, const wchar_t* key, CString& value)
{
    return section && key && ReadIniTextIfPresent(section, key, m_iniPath, value);
}

void ProfileINI::SetPath(const wchar_t* path)
{
    m_iniPath = CString(path);
    EnsureUtf16Ini(m_iniPath);
}

int ProfileINI::CheckStamp()
{
    const int stamp = GetInt(kStampSection, kStampTime, 0);
    const int withOne = GetInt(kStampSection, kStampTime, 1);
    const int withTwo = GetInt(kStampSection, kStampTime, 2);
    m_changedByOther = 0;
    // Two reads with different defaults differ only when no number is stored. There is then
    // nothing to compare with, and the flag stays 0.
    if (withOne != withTwo)
        return 1;
    CFileStatus status;
    if (!CFile::GetStatus(m_iniPath, status))
        return 0;
    // Going through uint32_t keeps a number past 2038 positive: -2147483648 counts as 2147483648.
    // With a stamp of 1000 the limit is 1005, so a modification time of 1005 passes and 1006 sets
    // the flag.
    const int64_t stampLimit = static_cast<int64_t>(static_cast<uint32_t>(stamp)) + 5;
    if (status.m_mtime.GetTime() <= stampLimit) {
        const CString name = StampValueName(m_iniPath);
        const std::wstring inRegistry = RegAccess().GetString(HKEY_CURRENT_USER, StampRegPath(), name, L"");
        const CString inFile = GetString(kStampSection, name, L"");
        // A text missing on either side is no evidence of a change; only two differing texts set
        // the flag.
        if (!inRegistry.empty() && !inFile.IsEmpty() && inRegistry != inFile.Std())
            m_changedByOther = 1;
    } else {
        m_changedByOther = 1;
    }
    // The null text deletes the key. WriteString renews all stamps first, so the readable times
    // stay behind and only the number goes.
    WriteString(kStampSection, kStampTime, nullptr);
    return 1;
}

int ProfileINI::WriteStamp()
{
    const int64_t now = Time64Now();
    const CString timeText(TimeToText(now, L"%Y/%m/%d %H:%M:%S"));
    const CString number(FormatText(L"%d", static_cast<int32_t>(static_cast<uint32_t>(now))));
    const CString name = StampValueName(m_iniPath);
    RegAccess().SetString(HKEY_CURRENT_USER, StampRegPath(), name, timeText);
    // Writing an entry would create a missing file, hence the test. The two writes bypass
    // WriteString, which calls this method and would recurse without end.
    if (FileExists(m_iniPath)) {
        WritePrivateProfileString(kStampSection, name, timeText, m_iniPath);
        WritePrivateProfileString(kStampSection, kStampTime, number, m_iniPath);
    }
    return 1;
}

int EnsureUtf16Ini(const wchar_t* path)
{
    return IsUtf16FileCS(path) ? 1 : ConvertIniToUtf16(path);
}

int ConvertIniToUtf16(const wchar_t* path)
{
    if (!IsUtf16FileCS(path) && FileExists(path, true))
        ConvertToUtf16FileCS(path);
    return 1;
}

// The id is cut from the front part, so the program name survives whole. For "App.exe" the tail
// "_App.exe_" has 9 characters and leaves 23: computer "PC" and user "Ann" give "PC_Ann_" and 16
// underscores. The 51 underscores make sure there is enough to cut from; a tail of 32 or more
// characters is used alone and uncut. The path goes in as spelled, so another spelling of the same
// file has its own stamp.
CString StampValueName(const wchar_t* iniPath)
{
    const CString tail = CString(L"_") + GetFileNameCS(GetModulePath(nullptr)) + L"_";
    const CString head = GetComputerNameCS() + L"_" + GetUserNameCS() + L"_" + CString(std::wstring(51, L'_'));
    const int keep = kStampIdLength - tail.GetLength();
    const CString id = keep > 0 ? head.Left(keep) + tail : tail;
    return CString(L"ThisMTimeS_") + id + CString(iniPath);
}

CString StampRegPath()
{
    return CString(L"Software\\") + ProductRegKey() + L"\\ProfileINI";
}
