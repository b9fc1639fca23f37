/*
 * Checks paths, lists folders, and creates, copies, moves and opens files on top of the Windows,
 * CFile and C runtime calls. One family of functions works on std::wstring, another on wchar_t
 * pointers and CString, and the two differ in detail, so they are not interchangeable. The status
 * and existence checks come first; the folder makers and listings build on them, and the copy and
 * move functions combine all of these. Results come back as return values, and the folder makers
 * also log the folder creation that failed.
 */
#include "system/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/File.h"
#include "platform/FileFind.h"
#include "platform/LastError.h"
#include "platform/MsvcFormat.h"
#include "platform/SpecialFolders.h"
#include "platform/SysTime.h"
#include "system/FileWait.h"
#include "system/FolderTree.h"
#include "system/LogMessage.h"
#include "system/Message.h"
#include "system/Paths.h"
#include "system/StrTools.h"
#include "system/StrToolsCS.h"

// --- F_Stat, F_Attribute, UndoAttribute -----------------------------------------

F_Stat::F_Stat(const wchar_t* path)
{
    // A null path is passed on as an empty string, so that the call never receives a null pointer.
    if (_wstat64(path ? path : L"", &m_stat) == 0)
        return;
    m_error = errno;
    CFileStatus status;
    // Only EINVAL gets a second try through CFile::GetStatus. Any other error, such as a missing
    // file, is final and stays in m_error, as does EINVAL when the second try fails too.
    if (m_error != EINVAL || !CFile::GetStatus(path, status))
        return;
    // Rebuilds the record from the CFile status. Fields not set below stay zero, and the mode gets
    // only the file or folder type, without permission bits.
    m_stat = {};
    m_stat.st_size = static_cast<int64_t>(status.m_size);
    m_stat.st_atime = status.m_atime.GetTime();
    m_stat.st_mtime = status.m_mtime.GetTime();
    m_stat.st_ctime = status.m_ctime.GetTime();
    m_stat.st_mode = (status.m_attribute & CFile::directory) ? _S_IFDIR : _S_IFREG;
    m_error = 0;
}

uint64_t F_Stat::GetSize() const { return static_cast<uint64_t>(m_stat.st_size); }
int64_t F_Stat::GetATime() const { return m_stat.st_atime; }
int64_t F_Stat::GetMTime() const { return m_stat.st_mtime; }
int64_t F_Stat::GetCTime() const { return m_stat.st_ctime; }
uint16_t F_Stat::GetMode() const { return m_stat.st_mode; }

F_Attribute::F_Attribute(const wchar_t* path)
{
    const std::wstring normal = DelLastSep(UnifyPathSep(path ? path : L"", L'\\'));
    m_attributes = GetFileAttributesW(normal.c_str());
    // m_path is filled only when the attributes could be read, so it stays empty for a path that
    // failed.
    if (m_attributes != INVALID_FILE_ATTRIBUTES)
        m_path = normal;
}

// ClearBits and SetBits both start from the attributes read at construction and leave m_attributes
// as it was, because UndoAttribute restores from it. With 0x21 read, ClearBits(0x01) writes 0x20,
// and a SetBits(0x02) after it writes 0x23.
bool F_Attribute::ClearBits(DWORD mask) { return SetFileAttributesW(m_path.c_str(), m_attributes & ~mask) != FALSE; }
bool F_Attribute::SetBits(DWORD mask) { return SetFileAttributesW(m_path.c_str(), m_attributes | mask) != FALSE; }

// Puts back the attributes read at construction, whoever changed them since, and writes only when
// the current ones differ.
UndoAttribute::~UndoAttribute()
{
    if (!IsError() && GetFileAttributesW(m_path.c_str()) != m_attributes)
        SetFileAttributesW(m_path.c_str(), m_attributes);
}

// --- Existence and emptiness ---------------------------------------------------

namespace {

// Only backslashes count here; a path starting with two forward slashes is handled as an ordinary
// one.
bool IsUncPath(std::wstring_view path) { return path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\'; }

// Mode 0 asks for existence alone, not for read or write permission.
bool AccessExists(const std::wstring& path) { return _waccess(path.c_str(), 0) == 0; }

std::wstring WithSep(const std::wstring& folder) { return AddLastSep(folder, L'\\'); }

} // namespace

bool FileExistsW(const std::wstring& path, bool nonEmpty)
{
    if (IsUncPath(path))
        return AccessExists(path);
    const F_Stat status(path);
    if (status.IsError())
        return false;
    // The size matters for regular files only, so a folder counts as existing even when nonEmpty
    // is set.
    return !(nonEmpty && status.IsFile() && status.GetSize() == 0);
}

bool FolderExistsW(const std::wstring& path)
{
    const std::wstring folder = DelLastSep(path);
    if (IsUncPath(folder))
        return AccessExists(folder);
    const F_Stat status(folder);
    return !status.IsError() && status.IsFolder();
}

bool FileExists(const wchar_t* path, bool nonEmpty)
{
    const std::wstring p = path ? path : L"";
    // The short check cannot tell the size, so a UNC path takes it only when nonEmpty is not asked
    // for.
    if (IsUncPath(p) && !nonEmpty)
        return AccessExists(p);
    CFileStatus status;
    if (!CFile::GetStatus(p.c_str(), status))
        return false;
    // Folders are answered before the size test, so nonEmpty never rejects one.
    if (status.m_attribute & CFile::directory)
        return true;
    return !(nonEmpty && status.m_size == 0);
}

bool IsFolderW(const std::wstring& path) { return F_Stat(path).IsFolder(); }

BYTE GetFileAttrCS(const wchar_t* path)
{
    CFileStatus status;
    // A path without status gives 0, so a caller testing the directory bit, such as
    // CopyOrMoveFilesCS, goes on as if it were a file.
    return CFile::GetStatus(DelLastSepCS(path), status) ? status.m_attribute : BYTE(0);
}

bool IsFolderEmpty(const std::wstring& folder)
{
    CFileFind find;
    BOOL more = find.FindFile((WithSep(folder) + L"*.*").c_str());
    while (more) {
        // FindNextFile has to run before an entry can be read, and it returns whether another one
        // follows. The entry is therefore checked even when more has just become false; otherwise
        // the last one would be missed.
        more = find.FindNextFile();
        if (!find.IsDots())
            return false;
    }
    // Also reached when the search finds nothing at all, so a folder that cannot be searched
    // counts as empty.
    return true;
}

bool IsFolderEmptyOf(const std::wstring& path)
{
    const std::wstring p = DelLastSep(path);
    // A path that is not a folder is taken as a file, and its enclosing folder is checked instead.
    return IsFolderEmpty(F_Stat(p).IsFolder() ? p : GetFolder(p));
}

bool IsFolderEmptyCS(const wchar_t* folder) { return IsFolderEmpty(folder ? folder : L""); }

std::wstring GetCurrentFolder() { return GetCurrentDirectoryW(); }

// --- Folders and listings ------------------------------------------------------

namespace {

bool IsSep(wchar_t c) { return c == L'\\' || c == L'/'; }

// "\\server" or "\\server\share" (either separator): never created.
bool IsUncServerOrShare(std::wstring_view path)
{
    if (path.size() < 2 || !IsSep(path[0]) || path[1] != path[0])
        return false;
    const std::wstring_view rest = path.substr(2);
    // Counts the separators after the leading pair: "\\server\share" has one and qualifies,
    // "\\server\share\dir" has two and is an ordinary folder that may be created.
    return std::count(rest.begin(), rest.end(), path[0]) <= 1;
}

// A partial path the folder walk does not create.
bool SkippedInWalk(const std::wstring& partial)
{
    // The empty test must come first, since back() needs a character. For "\\srv\share\a" the
    // partials are "", "\", "\\srv", "\\srv\share" and the full path; the first four are skipped
    // by their form alone.
    return partial.empty() || partial == L"\\" || partial == L"/" || partial.back() == L':' ||
           IsUncServerOrShare(partial) || FolderExistsW(partial);
}

// Empty pieces from leading or doubled backslashes are kept, so that joining the pieces with
// backslashes gives the same path again.
std::vector<std::wstring> SplitAtBackslash(const std::wstring& path)
{
    std::vector<std::wstring> pieces;
    size_t start = 0;
    for (size_t at = path.find(L'\\'); at != std::wstring::npos; at = path.find(L'\\', start)) {
        pieces.push_back(path.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(path.substr(start));
    return pieces;
}

// The finder's entries of one search, dots left out when asked.
template <typename Visit> void ForEachFound(const std::wstring& search, bool skipDots, Visit visit)
{
    CFileFind find;
    BOOL more = find.FindFile(search.c_str());
    while (more) {
        more = find.FindNextFile();
        if (!(skipDots && find.IsDots()))
            visit(find);
    }
}

// The length every title must have for a pattern such as "????.txt"; -1 when
// the pattern fixes none.
int FixedTitleLength(const std::wstring& pattern)
{
    const size_t dot = pattern.find(L'.');
    if (dot == std::wstring::npos || dot < 1 || dot > 80)
        return -1;
    return std::all_of(pattern.begin(), pattern.begin() + std::ptrdiff_t(dot), [](wchar_t c) { return c == L'?'; })
               ? static_cast<int>(dot)
               : -1;
}

} // namespace

bool CreateFolders(const std::wstring& path)
{
    if (FolderExistsW(path))
        return true;
    const std::vector<std::wstring> pieces = SplitAtBackslash(DelLastSep(UnifyPathSep(path, L'\\')));
    std::vector<std::wstring> partials(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i)
        partials[i] = i == 0 ? pieces[0] : partials[i - 1] + L"\\" + pieces[i];
    // The folders are made below the deepest one that is there (or a drive,
    // root or share, which is never made).
    size_t first = partials.size();
    // Walks up from the full path and stops at the first partial that needs no creation. For
    // "C:\a\b\c" with "C:\a" present, first ends at 2, and "C:\a\b" and "C:\a\b\c" are made in
    // that order, parents before children.
    while (first > 0 && !SkippedInWalk(partials[first - 1]))
        --first;
    for (size_t i = first; i < partials.size(); ++i) {
        // Another process may have made it meanwhile.
        if (!CreateDirectoryW(partials[i].c_str()) && !FolderExistsW(partials[i])) {
            LogLine((L"Can't create " + partials[i]).c_str());
            // Folders already made in this call stay in place.
            return false;
        }
    }
    return true;
}

std::vector<std::wstring> ListFolder(const std::wstring& path, bool skipDots)
{
    std::wstring folder = DelLastSep(path);
    // The attributes are asked as well, in case the stat call does not report a folder. A path
    // that neither takes for a folder is treated as a file, and the folder around it is listed.
    if (!F_Stat(folder).IsFolder() && !F_Attribute(folder).Has(FILE_ATTRIBUTE_DIRECTORY))
        folder = GetFolder(folder);
    const std::wstring prefix = WithSep(folder);
    std::vector<std::wstring> entries;
    ForEachFound(prefix + L"*.*", skipDots, [&](const CFileFind& find) {
        // The trailing backslash marks an entry as a folder; FilterFilesMatch relies on it to drop
        // folders without another disk access.
        entries.push_back(prefix + find.GetFileName().Std() + (find.IsDirectory() ? L"\\" : L""));
    });
    return entries;
}

std::vector<std::wstring> ListFilesMatch(const std::wstring& folder, const std::wstring& pattern)
{
    return FilterFilesMatch(ListFolder(folder, true), pattern);
}

std::vector<std::wstring> FilterFilesMatch(const std::vector<std::wstring>& entries, const std::wstring& pattern)
{
    std::vector<std::wstring> kept;
    for (const std::wstring& entry : entries)
        if (!entry.empty() && !IsSep(entry.back()) && MatchWildcard(entry, pattern))
            kept.push_back(entry);
    return kept;
}

bool MatchWildcard(const std::wstring& path, const std::wstring& pattern)
{
    // Only the last part of the path is compared, and both sides are lowered so that case does not
    // matter.
    const std::wstring name = ToLower(GetFileName(path));
    const std::wstring pat = ToLower(pattern);
    if (pat.empty() || pat == L"*")
        return true;
    // Unlike in a Windows file search, "*.*" requires a dot here: "readme" does not match.
    if (pat == L"*.*")
        return name.find(L'.') != std::wstring::npos;
    // Without a star the names must be equal; a question mark has no special meaning in this
    // function.
    if (pat.find(L'*') == std::wstring::npos)
        return name == pat;
    const WStrVec pieces = DropEmpty(SplitText(pat, true, L"*"));
    size_t pos = 0;
    for (const std::wstring& piece : pieces) {
        // Each piece is searched behind the end of the one before, so pieces cannot overlap:
        // "ab*ba" does not match "aba", because after "ab" the search for "ba" starts at 2.
        const size_t at = name.find(piece, pos);
        if (at == std::wstring::npos)
            return false;
        pos = at + piece.size();
    }
    // A pattern of stars alone, such as "**", leaves no pieces and matches every name.
    if (pieces.empty())
        return true;
    // The loop accepts the pieces anywhere, so a pattern that does not start or end with a star is
    // tied to that end of the name here. "a*.txt" thus rejects "ba.txt", although both pieces were
    // found in order.
    if (pat.front() != L'*' && !name.starts_with(pieces.front()))
        return false;
    return pat.back() == L'*' || name.ends_with(pieces.back());
}

// Appends the full paths of the matches, matching subfolders included, and returns their number. A
// null list only counts them.
int GetFileList(const wchar_t* folder, CStringArray* list, const wchar_t* pattern, bool skipDots)
{
    const std::wstring pat = pattern ? pattern : L"";
    const int titleLength = FixedTitleLength(pat);
    int count = 0;
    ForEachFound(AddLastSepCS(folder, L'\\').Std() + pat, skipDots, [&](const CFileFind& find) {
        if (titleLength >= 0 && find.GetFileTitle().GetLength() != titleLength)
            return;
        if (list)
            list->Add(find.GetFilePath());
        ++count;
    });
    return count;
}

int ListFolderTreeCS(const wchar_t* folder, CStringArray& list)
{
    const std::wstring top = DelLastSepCS(folder).Std();
    if (!FolderExistsW(top))
        return 0;
    list.Add(CString(top));
    const WStrVec below = ListSubfoldersDeep(top);
    for (const std::wstring& sub : below)
        list.Add(CString(DelLastSep(sub)));
    // Counts the top folder and everything below it, not entries the list held before the call.
    return static_cast<int>(below.size()) + 1;
}

bool CreateFoldersCS(const wchar_t* path)
{
    const CString target = path;
    if (IsFolderCS(target))
        return true;
    // The enclosing folders, from the path itself up.
    std::vector<CString> chain;
    CString p = target;
    // The step limit ends the loop even if GetFolderCS gives back the same path; a path that loses
    // at least one character per step never reaches it.
    for (int step = 0; step <= target.GetLength() && !p.IsEmpty() && p != L"\\"; ++step) {
        chain.push_back(p);
        p = GetFolderCS(p);
    }
    // Goes from the outermost folder inwards, because CreateDirectoryW makes only the last level
    // of a path.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const std::wstring& e = it->Std();
        // The chain holds no empty strings, so back() has a character to return.
        if (e == L"/" || e.back() == L':' || IsUncServerOrShare(e) || IsFolderCS(*it))
            continue;
        // The second folder check accepts a folder that appeared after the first one, for instance
        // made by another process.
        if (!CreateDirectoryW(e.c_str()) && !IsFolderCS(*it)) {
            LogMessage((L"フォルダが作成できません" + target.Std()).c_str());
            return false;
        }
    }
    return true;
}

int GetFilesOfFolders(const CStringArray& folders, CStringArray& list, const wchar_t* pattern)
{
    int count = 0;
    // A folder given twice is listed and counted twice.
    for (const CString& folder : folders)
        count += GetFileList(folder, &list, pattern, true);
    return count;
}

// --- Copy, move, create and remove -------------------------------------------------

namespace {

// The preconditions of the copy and move, and the target's folder.
bool PrepareTransfer(const std::wstring& source, const std::wstring& target, bool failIfExists)
{
    if (!FileExistsW(source) || (failIfExists && FileExistsW(target)))
        return false;
    const std::wstring folder = GetFolder(target);
    // An empty folder means that the target is a bare name in the current folder, so there is
    // nothing to create.
    return folder.empty() || CreateFolders(folder);
}

} // namespace

bool CopyFileMkDir(const std::wstring& source, const std::wstring& target, bool failIfExists)
{
    // failIfExists is handed to CopyFileW as well, since the target may appear after the check in
    // PrepareTransfer.
    return PrepareTransfer(source, target, failIfExists) && CopyFileW(source.c_str(), target.c_str(), failIfExists);
}

bool MoveFileMkDir(const std::wstring& source, const std::wstring& target, bool failIfExists)
{
    if (!PrepareTransfer(source, target, failIfExists))
        return false;
    if (MoveFileW(source.c_str(), target.c_str()))
        return true;
    // MoveFileW does not replace an existing file, so with failIfExists unset this copy overwrites
    // the target instead. The source is removed only after the copy succeeded; if the removal
    // fails, the result is false and both files exist.
    return CopyFileMkDir(source, target, failIfExists) && _wremove(source.c_str()) == 0;
}

// FALSE covers a failure as well as a target that needed no copying, so callers cannot tell the
// two apart by the result.
BOOL CopyFileCS(const wchar_t* source, const wchar_t* target)
{
    const CString src = source;
    // A file is not copied onto itself; the paths are compared as text without regard to case.
    if (src.IsEmpty() || !FileExists(src) || src.CompareNoCase(target) == 0)
        return FALSE;
    CreateFoldersCS(GetFolderCS(target));
    // A target as new as the source or newer stays.
    if (FileExists(target) && F_Stat(target).GetMTime() >= F_Stat(source).GetMTime())
        return FALSE;
    // The target is missing or older at this point, so it may be overwritten.
    return CopyFileW(source, target, FALSE);
}

bool CopyOrMoveFilesCS(const wchar_t* source, const wchar_t* destination, bool move, bool failIfExists)
{
    const CString src = source;
    if (src.IsEmpty())
        return false;
    const CString destFolder = DelLastSepCS(destination);
    const bool isFolder = (GetFileAttrCS(src) & CFile::directory) != 0;
    const CString srcFolder = isFolder ? DelLastSepCS(src) : GetFolderCS(src);
    // A single file becomes a search for its own name in its folder, so one loop serves files and
    // folders alike.
    const CString pattern = isFolder ? CString(L"*.*") : GetFileNameCS(src);
    if (srcFolder == destFolder || !IsFolderCS(srcFolder))
        return false;
    if (!IsFolderCS(destFolder) && !CreateFoldersCS(destFolder))
        return false;
    CStringArray entries;
    GetFileList(srcFolder, &entries, pattern, true);
    for (const CString& entry : entries) {
        const CString target = AddLastSepCS(destFolder, L'\\') + GetFileNameCS(entry);
        // The source goes only after its own copy succeeded. An entry whose copy fails, such as a
        // subfolder or an existing target with failIfExists set, stays where it is and does not
        // change the function's result.
        if (CopyFileW(entry, target, failIfExists) && move)
            CFile::Remove(entry);
    }
    return true;
}

bool CopyOrMoveFiles(const std::wstring& source, const std::wstring& destination, bool move, bool recursive)
{
    if (source.empty() || destination.empty())
        return false;
    std::wstring srcFolder = DelLastSep(source);
    std::wstring pattern = L"*.*";
    const std::wstring destFolder = DelLastSep(destination);
    // A source that is not a folder is split into its folder and its name, and the name then
    // serves as the pattern.
    if (!F_Stat(srcFolder).IsFolder()) {
        pattern = GetFileName(srcFolder);
        srcFolder = GetFolder(srcFolder);
    }
    if (srcFolder == destFolder || !FolderExistsW(srcFolder))
        return false;
    // The list is complete before the first copy, so files written during the run are not picked
    // up, and the progress display knows its total.
    const std::vector<std::wstring> files =
        recursive ? ListFilesMatchDeep(srcFolder, pattern) : ListFilesMatch(srcFolder, pattern);
    MessageMFC progress(move ? L"ファイルの移動中 ..." : L"ファイルのコピー中 ...", static_cast<UINT>(files.size()));
    bool allDone = true;
    for (const std::wstring& file : files) {
        progress.Step();
        // A file that has gone since the listing is passed over and does not count as a failure.
        if (!FileExistsW(file))
            continue;
        // The substr below cuts off srcFolder by its length alone, so an entry that does not begin
        // with that folder would get a wrong target path.
        if (!file.starts_with(WithSep(srcFolder))) {
            allDone = false;
            continue;
        }
        // Keeps the layout below the source: with "C:\a" and "D:\z", the file "C:\a\b\x.txt" goes
        // to "D:\z\b\x.txt".
        const std::wstring target = destFolder + file.substr(srcFolder.size());
        // The order of the terms matters: the folder is made first, then the copy, and the source
        // is removed only when both worked. A failure clears allDone, but the remaining files are
        // still handled.
        const bool done = CreateFolders(GetFolder(target)) && CopyFileW(file.c_str(), target.c_str(), FALSE) &&
                          (!move || _wremove(file.c_str()) == 0);
        allDone = allDone && done;
    }
    progress.Clear();
    return allDone;
}

std::wstring CannotSaveText(const std::wstring& path) { return L"ファイルに保存できません\n" + path; }

bool CreateEmptyFileCS(const wchar_t* path)
{
    CreateFoldersCS(GetFolderCS(path));
    CFile file;
    // Waits while another program holds an existing file. Once opened, that file loses its
    // contents.
    if (FileWait::OpenWrite(path, file, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive)) {
        try {
            file.SetLength(0);
            file.Close();
            return true;
        } catch (const CFileException&) {
            // Abort closes the file without throwing, unlike Close, so control reaches the message
            // below.
            file.Abort();
        }
    }
    LogMessageBox(CannotSaveText(path ? path : L"").c_str(), 0);
    return false;
}

// Unlike CreateEmptyFileCS, this tries the open just once and shows no message.
bool CreateEmptyFile(const std::wstring& path)
{
    const std::wstring p = UnifyPathSep(path, L'\\');
    const std::wstring folder = GetFolder(p);
    // The result of CreateFolders is not needed: when the folder is missing, the open below fails
    // and reports it.
    if (!folder.empty())
        CreateFolders(folder);
    CFile file;
    if (!file.Open(p.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
        return false;
    try {
        file.Close();
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

// True means that both times could be read, not that the derived file was removed.
bool RemoveUnlessSameTime(const wchar_t* derived, const wchar_t* source)
{
    const F_Stat d(derived);
    const F_Stat s(source);
    if (d.IsError() || s.IsError())
        return false;
    // Differences of up to 3 seconds in either direction count as the same time: 100 against 103
    // keeps the file, 100 against 104 removes it.
    if (std::llabs(d.GetMTime() - s.GetMTime()) > 3)
        CFile::Remove(derived);
    return true;
}

std::wstring FreeNumberedName(const std::wstring& path, bool force)
{
    // With force set, the plain path is never returned, even when it is free.
    if (!force && !FileExistsW(path))
        return path;
    const std::wstring base = DelExt(path);
    const std::wstring ext = GetExt(path);
    for (int n = 0; n < 1000; ++n) {
        // For "a.txt" the candidates are "a.000.txt", "a.001.txt" and so on up to "a.999.txt"; a
        // path without an extension ends in the number.
        std::wstring candidate = base + FormatText(L".%03d", n);
        if (!ext.empty())
            candidate += L"." + ext;
        if (!FileExistsW(candidate))
            return candidate;
    }
    // Every number is taken: no name, so that no caller overwrites a file.
    return {};
}

// --- Opening ---------------------------------------------------------------------

FILE* OpenFileRetry(const std::wstring& path, const wchar_t* mode, int seconds)
{
    if (path.empty())
        return nullptr;
    // Ten attempts per second of waiting, and at least one when seconds is 0 or negative. The
    // product is formed in long long so that a large value cannot overflow an int.
    const long long attempts = std::max(1LL, static_cast<long long>(seconds) * 10);
    for (long long i = 0; i < attempts; ++i) {
        FILE* stream = nullptr;
        // The GetLastError test below reads the code left by this open, so no other system call
        // may come between them.
        if (_wfopen_s(&stream, path.c_str(), mode) == 0 && stream)
            return stream;
        // Only another program's hold ends by waiting: a missing file or
        // folder, a denied permission or a folder in the file's place does
        // not.
        if (GetLastError() != ERROR_SHARING_VIOLATION)
            break;
        // There is no pause after the last attempt: 2 seconds give 20 attempts and 19 pauses.
        if (i + 1 < attempts)
            Sleep(100);
    }
    return nullptr;
}
