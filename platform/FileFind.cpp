/*
 * Lists folders and looks up single entries with Windows name rules. FindFile splits its argument
 * into folder and pattern, then fills m_entries through ListFolder when the pattern has a
 * wildcard, else through FindOne. FindNextFile just moves m_next over that snapshot, and the
 * getters read the entry Current points at, so later changes in the folder go unnoticed.
 * ListFolderEntries is a lighter listing that shares the sort order but keeps no state.
 */
#include "platform/FileFind.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

#include "platform/FileApi.h"
#include "platform/LastError.h"
#include "platform/PathResolve.h"
#include "platform/SysPath.h"

bool MatchFileName(std::wstring_view name, std::wstring_view pattern)
{
    // What every listing asks: the table below is built for nothing.
    if (pattern == L"*" || pattern == L"*.*")
        return true;
    const std::wstring n = FoldCase(name);
    const std::wstring p = FoldCase(pattern);
    // The table bounds the work by name length times pattern length, however many stars the
    // pattern has.
    const size_t N = n.size(), P = p.size();
    // ok[i][j]: the name from i matches the pattern from j; filled backwards.
    std::vector<std::vector<char>> ok(N + 1, std::vector<char>(P + 1, 0));
    ok[N][P] = 1;
    for (size_t j = P; j-- > 0;) {
        // The name index must run downwards too, because a star reads ok[i + 1][j] of the same
        // column. For "a" against "a.*", the star matches the empty rest, the dot matches the end
        // of the name, and then "a" matches, so ok[0][0] is set.
        for (size_t i = N + 1; i-- > 0;) {
            const wchar_t c = p[j];
            const bool more = i < N;
            bool r;
            if (c == L'*')
                r = ok[i][j + 1] || (more && ok[i + 1][j]);
            else if (c == L'?')
                r = (more && ok[i + 1][j + 1]) || ((!more || n[i] == L'.') && ok[i][j + 1]);
            else if (c == L'.')
                r = (more && n[i] == L'.' && ok[i + 1][j + 1]) || (!more && ok[i][j + 1]);
            else
                r = more && n[i] == c && ok[i + 1][j + 1];
            ok[i][j] = r;
        }
    }
    return ok[0][0];
}

namespace {

bool HasWildcard(std::wstring_view s) { return s.find_first_of(L"*?") != std::wstring_view::npos; }

int Rank(const std::wstring& name) { return name == L"." ? 0 : (name == L".." ? 1 : 2); }

std::wstring WithSeparator(std::wstring folder)
{
    // A root already ends in a backslash and must not get a second one.
    if (folder.empty() || folder.back() != L'\\')
        folder += L'\\';
    return folder;
}

// "." and ".." first, then by the folded name, equal folds by the name;
// each name folded once, not twice per comparison.
template <typename Entry> void SortByFoldedName(std::vector<Entry>& entries)
{
    std::vector<std::wstring> folded(entries.size());
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        folded[i] = FoldCase(entries[i].name);
        order[i] = i;
    }
    // Sorts indexes instead of entries, so that the folded names stay aligned with them. The last
    // comparison by exact name gives names differing in case alone a fixed order.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const std::wstring &na = entries[a].name, &nb = entries[b].name;
        if (Rank(na) != Rank(nb))
            return Rank(na) < Rank(nb);
        return folded[a] != folded[b] ? folded[a] < folded[b] : na < nb;
    });
    std::vector<Entry> sorted;
    sorted.reserve(order.size());
    // The order holds each index once, so no entry is moved from twice.
    for (size_t i : order)
        sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

// The folder opened at its exact path, else at the path that matches it
// ignoring case; null when neither opens.
DIR* OpenFolder(const std::wstring& folder, std::string& sys)
{
    sys = ToSysPath(folder);
    if (DIR* dir = opendir(sys.c_str()))
        return dir;
    // Only a missing path is searched again ignoring case; a folder that refuses access fails at
    // once. sys is left at the path last tried, which the caller needs to build entry paths.
    return errno == ENOENT && ResolveExistingPath(folder, sys) ? opendir(sys.c_str()) : nullptr;
}

// Whether the listed entry is a real folder; a file system that leaves the
// kind out of its listing is asked without following a link.
bool IsListedFolder(const std::string& folder, const dirent& d)
{
    // A link is reported as its own kind, so a link to a folder answers false here.
    if (d.d_type != DT_UNKNOWN)
        return d.d_type == DT_DIR;
    struct stat st;
    const std::string full = folder + (folder.back() == '/' ? "" : "/") + d.d_name;
    return lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::vector<FolderEntry> ListFolderEntries(const std::wstring& folder)
{
    std::string sys;
    DIR* dir = OpenFolder(folder.empty() ? L"." : folder, sys);
    if (!dir)
        return {};
    std::vector<FolderEntry> entries;
    while (const dirent* d = readdir(dir)) {
        const std::string_view name = d->d_name;
        FolderEntry e;
        if (name == "." || name == ".." || !FromSysPath(name, e.name))
            continue;
        e.isFolder = IsListedFolder(sys, *d);
        entries.push_back(std::move(e));
    }
    closedir(dir);
    SortByFoldedName(entries);
    return entries;
}

BOOL CFileFind::FindFile(LPCTSTR name, DWORD)
{
    // Clears an earlier search first, since the listing appends to m_entries.
    Close();
    std::wstring wanted = (name && *name) ? name : L"*.*";
    for (wchar_t& c : wanted)
        if (c == L'/')
            c = L'\\';
    const size_t cut = wanted.rfind(L'\\');
    // A separator at the very start is kept as the root folder: "\*.txt" gives "\" and "*.txt",
    // while "data\*.txt" gives "data" and "*.txt". Without a separator the folder is empty,
    // meaning the current one.
    const std::wstring folder = cut == std::wstring::npos ? L"" : wanted.substr(0, cut == 0 ? 1 : cut);
    const std::wstring pattern = cut == std::wstring::npos ? wanted : wanted.substr(cut + 1);
    m_root = WithSeparator(FullProgramPath(folder));
    const bool found = HasWildcard(pattern) ? ListFolder(folder, pattern) : FindOne(wanted);
    // Close touches members alone, so the last error set by the failed search remains for the
    // caller.
    if (!found)
        Close();
    return found ? TRUE : FALSE;
}

bool CFileFind::FindOne(const std::wstring& path)
{
    std::string sys;
    struct stat st;
    if (!ResolveExistingPath(path, sys) || stat(sys.c_str(), &st) != 0) {
        SetLastError(MissingPathError(sys));
        return false;
    }
    std::wstring resolved = FromSysPath(sys);
    // Trailing separators go first, or the name after the last one would be empty: "\data\sub\"
    // gives "sub".
    while (resolved.size() > 1 && resolved.back() == L'\\')
        resolved.pop_back();
    const size_t cut = resolved.rfind(L'\\');
    Entry e;
    e.name = cut == std::wstring::npos ? resolved : resolved.substr(cut + 1);
    e.attributes = GetFileAttributesW(path.c_str());
    e.size = S_ISDIR(st.st_mode) ? 0 : ULONGLONG(st.st_size);
    e.mtime = st.st_mtim.tv_sec;
    m_entries.push_back(std::move(e));
    return true;
}

bool CFileFind::ListFolder(const std::wstring& folder, std::wstring_view pattern)
{
    std::string sys;
    if (!ResolveExistingPath(folder.empty() ? L"." : folder, sys)) {
        // An unusable folder gives a different error from a folder in which nothing matches, which
        // is set after the loop.
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    DIR* dir = opendir(sys.c_str());
    if (!dir) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    while (const dirent* d = readdir(dir)) {
        Entry e;
        if (!FromSysPath(d->d_name, e.name) || !MatchFileName(e.name, pattern))
            continue;
        const std::string full = sys + (sys.back() == '/' ? "" : "/") + d->d_name;
        struct stat st;
        // Describes a link by its target. When the target is gone, the link's own status is used,
        // so the entry is still listed; an entry that vanished meanwhile is skipped.
        const bool linked = stat(full.c_str(), &st) == 0;
        if (!linked && lstat(full.c_str(), &st) != 0)
            continue;
        // The status just read gives the attributes; a link to nothing has none.
        e.attributes = linked ? FileAttributesOf(full, st) : INVALID_FILE_ATTRIBUTES;
        if (S_ISDIR(st.st_mode))
            e.attributes |= 0x10;
        e.size = S_ISDIR(st.st_mode) ? 0 : ULONGLONG(st.st_size);
        e.mtime = st.st_mtim.tv_sec;
        m_entries.push_back(std::move(e));
    }
    closedir(dir);
    SortByFoldedName(m_entries);
    if (m_entries.empty())
        SetLastError(ERROR_FILE_NOT_FOUND);
    return !m_entries.empty();
}

BOOL CFileFind::FindNextFile()
{
    // With three entries, the calls answer TRUE, TRUE, FALSE, the last one already standing on the
    // third entry. A further call sets the error and stays there, so callers must process the
    // entry after the first FALSE.
    if (m_next >= m_entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    ++m_next;
    return m_next < m_entries.size() ? TRUE : FALSE;
}

void CFileFind::Close()
{
    m_entries.clear();
    m_next = 0;
    m_root.clear();
}

const CFileFind::Entry* CFileFind::Current() const
{
    // m_next counts from one: 0 means FindNextFile has not been called yet, and there is no
    // current entry.
    return (m_next >= 1 && m_next <= m_entries.size()) ? &m_entries[m_next - 1] : nullptr;
}

CString CFileFind::GetFileName() const
{
    const Entry* e = Current();
    return e ? CString(e->name) : CString();
}

CString CFileFind::GetFilePath() const
{
    const Entry* e = Current();
    return e ? CString(m_root + e->name) : CString();
}

CString CFileFind::GetFileTitle() const
{
    const Entry* e = Current();
    if (!e)
        return CString();
    const size_t dot = e->name.rfind(L'.');
    // A leading dot does not start an extension: ".profile" stays whole, while "a.tar.gz" gives
    // "a.tar".
    return CString(dot == std::wstring::npos || dot == 0 ? e->name : e->name.substr(0, dot));
}

BOOL CFileFind::IsDots() const
{
    const Entry* e = Current();
    return e && (e->attributes & 0x10) && (e->name == L"." || e->name == L"..");
}

BOOL CFileFind::MatchesMask(DWORD mask) const
{
    const Entry* e = Current();
    // One common bit is enough; the mask need not match in full.
    return e && (e->attributes & mask) != 0;
}

ULONGLONG CFileFind::GetLength() const
{
    const Entry* e = Current();
    return e ? e->size : 0;
}

BOOL CFileFind::GetLastWriteTime(CTime& time) const
{
    const Entry* e = Current();
    // Without a current entry the caller's time is left untouched.
    if (!e)
        return FALSE;
    time = CTime(e->mtime);
    return TRUE;
}
