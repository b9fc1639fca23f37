/*
 * Lists what lies below a folder and answers a few questions about paths. The deep listings share
 * FolderWalk, which reads one folder at a time, remembers the device and inode of those it has
 * read, and gives an empty list for a folder it meets again. Entries travel as full paths whose
 * trailing backslash marks a folder; the queueing of subfolders and the later pattern filter both
 * rely on that mark. One FolderWalk has to serve a whole listing, because its memory ends with it.
 */
#include "system/FolderTree.h"

#include <algorithm>
#include <set>
#include <utility>

#include "platform/EntryIdentity.h"
#include "platform/File.h"
#include "platform/FileApi.h"
#include "platform/FileFind.h"
#include "platform/PathResolve.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/StrToolsCS.h"

namespace {

bool IsUncPath(const std::wstring& path) { return path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\'; }

// Lists folders at most once each and never through a link. The folder a
// walk starts from may itself be reached through a link.
class FolderWalk {
public:
    // The entries of one folder, dots left out; empty when the folder is not
    // a real folder (or the start folder) or was listed before.
    WStrVec List(const std::wstring& folder, bool isStart = false)
    {
        EntryIdentity id;
        if (!GetEntryIdentity(folder, id, isStart) || !id.isFolder)
            return {};
        // The pair is recorded before the folder is read, so a second path to the same folder
        // still appears as an entry of its parent but yields no contents.
        if (!m_seen.insert({id.device, id.inode}).second)
            return {};
        return Entries(folder);
    }

    // The entries below folder, breadth first.
    WStrVec Breadth(const std::wstring& folder)
    {
        WStrVec list = List(folder);
        WStrVec queue = FilterFolders(list);
        // The queue grows inside this loop, so it is walked by index; a range-for would hold
        // iterators that push_back can invalidate.
        for (size_t i = 0; i < queue.size(); ++i) {
            const WStrVec entries = List(queue[i]);
            for (const std::wstring& e : entries)
                if (IsFolderEntry(e))
                    queue.push_back(e);
            list.insert(list.end(), entries.begin(), entries.end());
        }
        return list;
    }

    static WStrVec Entries(const std::wstring& folder)
    {
        const std::wstring base = AddLastSep(folder, L'\\');
        WStrVec out;
        for (const FolderEntry& e : ListFolderEntries(base))
            out.push_back(base + e.name + (e.isFolder ? L"\\" : L""));
        return out;
    }

private:
    static bool IsFolderEntry(const std::wstring& e) { return !e.empty() && e.back() == L'\\'; }

    std::set<std::pair<uint64_t, uint64_t>> m_seen;
};

} // namespace

bool IsFolderCS(const CString& path)
{
    const CString bare = DelLastSepCS(path);
    if (IsUncPath(bare.Std()))
        return _waccess(bare, 0) == 0;
    // Only the kind of entry counts: no attributes or times are read.
    return IsExistingFolder(bare.Std());
}

CString MakeRelativeName(const wchar_t* basePath, const wchar_t* name)
{
    const CString full = MakeCS(name);
    // The prefix ends with a separator, so with a base file in "C:\data" the name
    // "C:\database\a.bmp" does not count as lying below it.
    const CString prefix = AddLastSepCS(GetFolderCS(basePath));
    if (full.GetLength() >= prefix.GetLength() && full.Left(prefix.GetLength()) == prefix)
        return full.Mid(prefix.GetLength());
    return full;
}

WStrVec ListFolderDeep(const std::wstring& folder)
{
    FolderWalk walk;
    WStrVec result = walk.List(folder, true);
    for (const std::wstring& sub : FilterFolders(result)) {
        const WStrVec below = walk.Breadth(sub);
#pragma omp critical(ListFolderDeep)
        result.insert(result.end(), below.begin(), below.end());
    }
    return result;
}

WStrVec ListFilesMatchDeep(const std::wstring& folder, const std::wstring& pattern)
{
    return FilterFilesMatch(ListFolderDeep(folder), pattern);
}

WStrVec& ListFilesMatchDeepSz(WStrVec& list, const std::wstring& folder, const wchar_t* pattern)
{
    list = ListFilesMatchDeep(folder, pattern ? pattern : L"");
    return list;
}

// This reads the folder directly, without the identity test of FolderWalk::List: only one level is
// listed, so no folder can be walked twice.
WStrVec ListSubfolders(const std::wstring& folder) { return FilterFolders(FolderWalk::Entries(folder)); }

WStrVec ListSubfoldersDeep(const std::wstring& folder)
{
    FolderWalk walk;
    WStrVec list = FilterFolders(walk.List(folder, true));
    for (size_t i = 0; i < list.size(); ++i) {
        const WStrVec below = FilterFolders(walk.List(DelLastSep(list[i])));
        list.insert(list.end(), below.begin(), below.end());
    }
    return list;
}

bool IsRealFolder(const std::wstring& path)
{
    EntryIdentity id;
    return GetEntryIdentity(path, id) && id.isFolder;
}

WStrVec ListFilesMatchBounded(const std::wstring& folder, const std::wstring& pattern, int maxDepth,
                              int maxEntries)
{
    FolderWalk walk;
    WStrVec listed;
    std::vector<std::pair<std::wstring, int>> queue{{folder, 0}};
    // The limit counts folders and files that do not match as well, because the pattern is applied
    // only at the end. With maxEntries 3 and the entries a.txt, b\, c.bmp, d.txt, the pattern
    // "*.txt" gives a.txt alone.
    for (size_t i = 0; i < queue.size() && int(listed.size()) < maxEntries; ++i) {
        // The pair is copied, not referenced: emplace_back below may move the queue's storage
        // while depth is still in use.
        const auto [path, depth] = queue[i];
        for (std::wstring& e : walk.List(path, i == 0)) {
            if (int(listed.size()) >= maxEntries)
                break;
            // A maxDepth of 0 lists the folder's own entries only, 1 adds those of its direct
            // subfolders. The entry is queued before it is moved into listed, which leaves e
            // without a usable value.
            if (depth < maxDepth && !e.empty() && e.back() == L'\\')
                queue.emplace_back(e, depth + 1);
            listed.push_back(std::move(e));
        }
    }
    return FilterFilesMatch(listed, pattern);
}

std::wstring FirstFileMatchDeep(const std::wstring& folder, const std::wstring& pattern)
{
    return FirstFileMatchIn(ListFolderDeep(folder), pattern);
}

std::wstring FirstFileMatchIn(const WStrVec& entries, const std::wstring& pattern)
{
    const WStrVec files = FilterFilesMatch(entries, pattern);
    // Whole paths are compared, so "C:\x\a\z.txt" comes before "C:\x\b.txt" although it lies
    // deeper.
    const auto first = std::min_element(files.begin(), files.end());
    return first == files.end() ? std::wstring() : *first;
}
