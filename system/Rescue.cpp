/*
 * Maps a path to a mirror folder below TEMP\Rescue and copies files or a live document there.
 * ResolvedComponents does the groundwork by resolving a path as text, and RescueFolderOf and
 * RescuePathCS build the long and the shortened folder from its components. The copying functions
 * add a file name to one of these folders. The Rescue class stores its document through an
 * archive, and its ticks, last backup and counter decide when a backup is written and how the one
 * before it is kept.
 */
#include "system/Rescue.h"

#include <array>
#include <utility>

#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/PathResolve.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/Message.h"
#include "system/Paths.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "system/StrTools.h"
#include "system/StrToolsCS.h"
#include "system/TempFolders.h"
#include "system/TextConv.h"
#include "system/TimeText.h"

namespace {

bool IsDrive(const std::wstring& c) { return c.size() == 2 && c[1] == L':' && iswalpha(c[0]); }

// The components of a path split at any of the separators, with empty and
// "." components dropped and each ".." taking away the component before it.
// The root stays: a ".." above a drive ("X:") or a UNC server and share is
// dropped, so the components never climb above the path's start.
WStrVec ResolvedComponents(const std::wstring& path, const wchar_t* separators)
{
    const std::wstring seps = separators;
    const bool unc = path.size() >= 2 && seps.find(path[0]) != std::wstring::npos &&
                     seps.find(path[1]) != std::wstring::npos;
    // For a UNC path the first two components, server and share, cannot be taken away by ".."; for
    // other paths the root is empty until a drive turns up.
    size_t root = unc ? 2 : 0;
    WStrVec parts;
    // After the last component start becomes size + 1, which ends the loop; a start equal to the
    // size, after a trailing separator, yields one empty component that is dropped.
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find_first_of(seps, start);
        if (end == std::wstring::npos)
            end = path.size();
        std::wstring c = path.substr(start, end - start);
        start = end + 1;
        if (c.empty() || c == L".")
            continue;
        if (c == L"..") {
            if (parts.size() > root)
                parts.pop_back();
            continue;
        }
        parts.push_back(std::move(c));
        // From here on the drive cannot be popped: "X:\a\..\..\b" gives "X:" and "b", the second
        // ".." being dropped.
        if (parts.size() == 1 && !unc && IsDrive(parts[0]))
            root = 1;
    }
    return parts;
}

// The table of the shortened rescue folder.
CString ShortComponent(const CString& safe)
{
    static const std::array<std::pair<const wchar_t*, const wchar_t*>, 5> kShort{{
        {L"Documents_and_Settings", L"D&S"},
        {L"All_Users", L"A_U_"},
        {L"Local_Settings", L"L_S_"},
        {L"Documents", L"Doc"},
        {L"My_Documents", L"MyDoc"},
    }};
    // The comparison is exact, case included, and expects names already treated by
    // MakeFileNameSafe, hence the underscores in the table.
    for (const auto& [name, shortName] : kShort)
        if (safe == name)
            return shortName;
    return safe;
}

// The product profile that holds the "Rescue" settings, made once per run.
Env& RescueProfile()
{
    static Env env(KAVO_ProfileName());
    return env;
}

// Creates the file and stores the document into it through an archive;
// false when it cannot be created or written.
bool StoreDocument(CDocument& document, const CString& target)
{
    CFile file;
    if (!file.Open(target, CFile::modeCreate | CFile::modeWrite))
        return false;
    try {
        CArchive ar(&file, CArchive::store);
        document.Serialize(ar);
        // The archive must be closed before the file, since closing writes out what it still
        // buffers. Both closes stand inside the try so that a failure of this last write also
        // counts as a failed backup.
        ar.Close();
        file.Close();
    } catch (const CFileException&) {
        return false;
    } catch (const CArchiveException&) {
        return false;
    }
    return true;
}

} // namespace

std::wstring RescueRoot()
{
    const std::wstring temp = GetTempFolder();
    return temp.empty() ? std::wstring() : AddLastSep(temp, L'\\') + L"Rescue";
}

bool IsPathInFolder(const std::wstring& path, const std::wstring& folder)
{
    if (folder.empty())
        return false;
    const WStrVec p = ResolvedComponents(path, L"\\/");
    const WStrVec f = ResolvedComponents(folder, L"\\/");
    // A folder that resolves to no component, such as "\", would otherwise match every path.
    if (f.empty() || p.size() < f.size())
        return false;
    // Comparing whole components keeps "C:\ab" out of "C:\a", which a comparison of leading
    // characters would let in.
    for (size_t i = 0; i < f.size(); ++i)
        if (!EqualNoCase(p[i], f[i]))
            return false;
    return true;
}

std::wstring RescueFolderOf(const std::wstring& path, bool create)
{
    const std::wstring temp = GetTempFolder();
    if (temp.empty())
        return {};
    const std::wstring folder = F_Stat(path).IsFolder() ? path : GetFolder(path);
    std::wstring result = AddLastSep(temp, L'\\') + L"Rescue";
    // The drive colon is removed by the inner split: "C:" leaves "C" and an empty piece that is
    // skipped.
    for (const std::wstring& component : ResolvedComponents(folder, L"\\/"))
        for (const std::wstring& piece : SplitAny(component, L"/:%"))
            // A "." or ".." made by the split was part of a name, not a step.
            if (!piece.empty() && piece != L"." && piece != L"..")
                result += L'\\' + piece;
    if (create && !FolderExistsW(result))
        CreateFolders(result);
    return result;
}

CString RescuePathCS(const wchar_t* path, int create)
{
    const CString temp = GetTempFolderCS();
    CString folder;
    if (!temp.IsEmpty()) {
        folder = temp + L"Rescue";
        if (FolderExistsW(folder.Std()))
            folder += L"\\";
        CStringArray pieces;
        SplitByTextCS(path, pieces, L"\\");
        CString above;
        // The last piece is the file name and is left out: "C:\a\b.txt" gives "C:\a\".
        for (INT_PTR i = 0; i + 1 < pieces.GetSize(); ++i)
            above += pieces[i] + L"\\";
        for (const std::wstring& component : ResolvedComponents(above.Std(), L"\\"))
            folder += ShortComponent(MakeFileNameSafe(CString(component.c_str()))) + L"\\";
    }
    // The shortened folder is only ever used, not created here; when it is missing, the long form
    // takes over, and create applies to that one alone.
    if (temp.IsEmpty() || !FolderExistsW(folder.Std()))
        folder = RescueFolderOf(path ? path : L"", create != 0).c_str();
    return folder.IsEmpty() ? folder : AddLastSepCS(folder);
}

std::wstring CopyToRescue(const std::wstring& path, bool numbered)
{
    if (!FileExistsW(path))
        return {};
    const std::wstring folder = RescueFolderOf(path, true);
    if (folder.empty())
        return {};
    std::wstring target = folder + L"\\" + GetFileName(path);
    if (numbered)
        target = FreeNumberedName(target, true);
    // FreeNumberedName answers with an empty text when all numbers are taken, and without this
    // test the copy would be tried with no target.
    if (target.empty())
        return {};
    return CopyFileMkDir(path, target, false) ? target : std::wstring();
}

bool RescueCopy(const wchar_t* path)
{
    // A folder is first flattened to a list of its files, so each call coming back through
    // RescueCopyList meets a file and the recursion goes no deeper.
    if (IsFolderW(path ? path : L"")) {
        CStringArray folders, files;
        ListFolderTreeCS(path, folders);
        GetFilesOfFolders(folders, files, L"*.*");
        return RescueCopyList(files);
    }
    const CString folder = RescuePathCS(path, 1);
    if (folder.IsEmpty())
        return false;
    return CopyFileMkDir(path, (folder + GetFileNameCS(path)).Std(), false);
}

bool RescueCopyList(const CStringArray& paths)
{
    // The result of each copy is dropped, so one failure does not stop the others, and the
    // caller's true does not mean that every file was copied.
    for (INT_PTR i = 0; i < paths.GetSize(); ++i)
        RescueCopy(paths[i]);
    return true;
}

bool BackupToDatedFolder(const wchar_t* path)
{
    if (!FileExistsW(path ? path : L""))
        return false;
    const CString folder = RescuePathCS(path, 1);
    if (folder.IsEmpty())
        return false;
    // The time is resolved to one second, so two copies of the same file within a second share a
    // target and the later one replaces the earlier.
    const std::wstring target = folder.Std() + NowToText(L"%Y%m%d\\%H%M%S") + L"\\" + GetFileNameCS(path).Std();
    return CopyFileMkDir(path, target, false);
}

bool Rescue::SetDoc(CDocument* document)
{
    m_document = document;
    return true;
}

bool Rescue::Tick()
{
    ++m_ticks;
    // The result is also false on the nine ticks out of ten when no backup is due, so false alone
    // does not mean a failure. Without a Save, backups fall on ticks 10, 20, 30 and so on.
    return m_ticks % 10 == 0 ? Backup(true) : false;
}

bool Rescue::Save()
{
    // Restarting the count puts the next automatic backup ten ticks after this save.
    m_ticks = 0;
    return Backup(false);
}

bool Rescue::Backup(bool automatic)
{
    if (!m_document) {
        LogMessageBox(L"Rescue の Doc が初期化されていない", 0);
        return false;
    }
    if (automatic) {
        // A missing setting counts as 1, so automatic backups are on unless switched off; when
        // off, the return is silent.
        if (RescueProfile().GetInt(L"Rescue", L"AutoBackup", 1) == 0)
            return false;
        // The previous backup must be moved away before the new one is written to the same path.
        // The second automatic backup of a.tvk thus turns the first into a.001.tvk and then writes
        // a.tvk. The result is ignored because the first run has nothing to move.
        RotateCopy(true);
    }
    CString name = m_document->GetPathName();
    if (name.IsEmpty()) {
        CString ext;
        if (const CDocTemplate* docTemplate = m_document->GetDocTemplate())
            docTemplate->GetDocString(ext, CDocTemplate::filterExt);
        // Without a template ext stays empty and the title alone becomes the name.
        name = m_document->GetTitle() + ext;
    }
    const CString target = GetRescuePath(name);
    if (target.IsEmpty() || !StoreDocument(*m_document, target)) {
        MessageAlert((L"ファイルに保存できません " + target.Std()).c_str(), 500);
        return false;
    }
    m_lastBackup = target;
    // A manual backup is copied after the write, since the time-stamped copy is to hold the state
    // just saved; RotateCopy finds it through m_lastBackup, set above.
    if (!automatic)
        RotateCopy(false);
    return true;
}

CString Rescue::GetRescuePath(const wchar_t* path)
{
    const CString folder = RescuePathCS(path, 1);
    // Backup takes the empty path as a failure and tells the user.
    if (folder.IsEmpty())
        return folder;
    const CString name = GetFileNameCS(path);
    if (!name.IsEmpty() && name.Find(L'?') < 0)
        return folder + name;
    // The whole path below the rescue folder: its steps up must stay inside.
    return folder + JoinText(ResolvedComponents(path ? path : L"", L"\\/"), L"\\").c_str();
}

bool Rescue::RotateCopy(bool automatic)
{
    if (m_lastBackup.IsEmpty() || !FileExists(m_lastBackup))
        return false;
    const CString stem = GetFolderCS(m_lastBackup) + L"\\" + GetBaseNameCS(m_lastBackup);
    const CString ext = GetExtCS(m_lastBackup);
    CString mark;
    if (automatic)
        mark.Format(L".%03d", m_counter);
    else
        mark = NowToText(L".%Y%m%d%H%M%S").c_str();
    const CString rotated = stem + mark + L"." + ext;
    try {
        // An existing target is removed first because a rename does not replace a file.
        if (FileExists(rotated))
            CFile::Remove(rotated);
        // The manual branch returns before the list and the counter are touched, so its copy is
        // not among those that go with the Rescue.
        if (!automatic)
            return CopyFileW(m_lastBackup, rotated, FALSE) != FALSE;
        CFile::Rename(m_lastBackup, rotated);
    } catch (const CFileException&) {
        return false;
    }
    m_numberedCopies.Add(rotated);
    // Counts only after a successful move, so a failed one leaves its number for the next try.
    // Numbers above 999 simply grow longer, as %03d sets a minimum width.
    ++m_counter;
    return true;
}
