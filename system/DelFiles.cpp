#include "system/DelFiles.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/FileApi.h"
#include "platform/FileTimes.h"
#include "platform/SysTime.h"
#include "system/Paths.h"
#include "system/SysInfo.h"
#include "system/ArrayPasses.h"
#include "system/Files.h"
#include "system/FolderTree.h"
#include "system/TimeText.h"

namespace {

// Code points ordered as their UTF-16 units are: U+E000..U+FFFF after the
// surrogate pairs of U+10000 and above.
uint32_t Utf16Key(wchar_t c)
{
    const uint32_t cp = static_cast<uint32_t>(c);
    return cp >= 0xE000 && cp <= 0xFFFF ? cp + 0x110000 : cp;
}

bool Utf16Less(const std::wstring& a, const std::wstring& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](wchar_t x, wchar_t y) { return Utf16Key(x) < Utf16Key(y); });
}

// Removes one entry: a real folder only when empty, anything else (a link
// included) itself.
bool RemoveEntry(const std::wstring& path)
{
    switch (GetEntryInfo(path).kind) {
    case EntryKind::Missing:
        return false;
    case EntryKind::Folder:
        return RemoveDirectoryW(path.c_str());
    default:
        return DeleteFileW(path.c_str());
    }
}

// Makes the folder and its missing parents without reporting anything: the
// process-wide lists run this at exit, when the log may be gone already.
bool MakeFoldersQuietly(const std::wstring& folder)
{
    const std::wstring path = DelLastSep(folder);
    if (path.empty() || FolderExistsW(path))
        return true;
    const std::wstring parent = GetFolder(path);
    if (parent.size() < path.size() && !parent.empty() && !MakeFoldersQuietly(parent))
        return false;
    CreateDirectoryW(path.c_str());
    return FolderExistsW(path);
}

// Copies when the file exists; false when it exists and cannot be copied.
bool CopyBeforeDelete(const std::wstring& path, const std::wstring& target)
{
    if (path.empty() || target.empty() || !FileExistsW(path))
        return true;
    const std::wstring folder = GetFolder(target);
    if (!folder.empty() && !MakeFoldersQuietly(folder))
        return false;
    return CopyFileW(path.c_str(), target.c_str(), FALSE);
}

// The process-wide lists act during the program's exit. Their destructors
// use only the platform's file calls and plain string helpers: no log, no
// window and no other object with a static lifetime, so the order in which
// statics are destroyed cannot harm them.
DelFF_E& SharedList()
{
    static DelFF_E list;
    return list;
}

// Queues the files of the pattern that pass the test (given the file and
// its age in seconds); true when none was.
template <class Test>
bool QueueMatching(const std::wstring& path, DelFF_E& list, Test test)
{
    WStrList queued;
    const std::wstring folder = GetFolder(path);
    const std::wstring pattern = GetBaseName(path) + L"*." + GetExt(path);
    for (const auto& file : ListFilesMatch(folder, pattern)) {
        const F_Stat status(file);
        if (!status.IsError() && test(file, status, Time64Now() - status.GetMTime()))
            queued.push_back(file);
    }
    if (!queued.empty() && !list.AddListedBelow(folder, queued))
        list.AddList(queued);
    return queued.empty();
}

// Adds to the shared list what a walk of the folder listed.
void AddSharedBelow(const std::wstring& folder, const WStrList& entries)
{
    DelFF_E& list = SharedList();
#pragma omp critical(DelFF_E_Shared)
    list.AddListedBelow(folder, entries);
}

} // namespace

DelFF_E::~DelFF_E()
{
    CopyPairs();
    DeleteAll();
}

bool DelFF_E::Add(const std::wstring& path)
{
    m_paths.push_back(path);
    return true;
}

bool DelFF_E::AddList(const WStrList& paths)
{
    m_paths.insert(m_paths.end(), paths.begin(), paths.end());
    return true;
}

bool DelFF_E::AddWithCopy(const std::wstring& path, const std::wstring& target)
{
    m_paths.push_back(path);
    m_targets.resize(m_paths.size());
    m_targets.back() = target;
    return true;
}

void DelFF_E::CopyPairs()
{
    const size_t n = std::min(m_paths.size(), m_targets.size());
    for (size_t i = 0; i < n; ++i)
        if (!CopyBeforeDelete(m_paths[i], m_targets[i]))
            m_paths[i].clear();
    m_targets.clear();
}

bool DelFF_E::AddListedBelow(const std::wstring& folder, const WStrList& entries)
{
    RemovalAnchor anchor;
    if (!TakeRemovalAnchor(folder, anchor))
        return false;
    const std::wstring prefix = DelLastSep(folder) + L"\\";
    m_anchors.push_back(anchor);
    for (const auto& entry : entries) {
        m_paths.push_back(entry);
        const std::wstring path = DelLastSep(entry);
        if (path.size() > prefix.size() && path.starts_with(prefix))
            m_anchorOf[path] = m_anchors.size() - 1;
    }
    return true;
}

bool DelFF_E::RemoveListed(const std::wstring& path, std::vector<std::unique_ptr<RemovalRoot>>& roots) const
{
    const auto found = m_anchorOf.find(path);
    if (found == m_anchorOf.end())
        return RemoveEntry(path);
    // One handle per walked folder, taken at its first entry and held to the end.
    const RemovalAnchor& anchor = m_anchors[found->second];
    auto& root = roots[found->second];
    if (!root)
        root = std::make_unique<RemovalRoot>(anchor);
    return root->Remove(std::wstring_view(path).substr(DelLastSep(anchor.folder).size() + 1));
}

void DelFF_E::ForgetBelow(const std::wstring& folder)
{
    const std::wstring top = DelLastSep(folder);
    if (top.empty())
        return;
    const auto below = [&top](const std::wstring& entry) {
        const std::wstring path = DelLastSep(entry);
        return path.starts_with(top) && (path.size() == top.size() || path[top.size()] == L'\\');
    };
    // The copy targets run beside the paths (an empty one copies nothing).
    if (!m_targets.empty())
        m_targets.resize(m_paths.size());
    // An entry moves down only over removed ones: moved onto itself, a
    // string would be left empty.
    size_t kept = 0;
    for (size_t i = 0; i < m_paths.size(); ++i) {
        if (below(m_paths[i]))
            continue;
        if (kept != i) {
            if (!m_targets.empty())
                m_targets[kept] = std::move(m_targets[i]);
            m_paths[kept] = std::move(m_paths[i]);
        }
        ++kept;
    }
    m_targets.resize(std::min(m_targets.size(), kept));
    m_paths.resize(kept);
    std::erase_if(m_anchorOf, [&below](const auto& entry) { return below(entry.first); });
    // The walks of removed folders go; the entries left keep theirs, renumbered.
    std::vector<size_t> renumbered(m_anchors.size(), SIZE_MAX);
    size_t anchors = 0;
    for (size_t i = 0; i < m_anchors.size(); ++i)
        if (!below(m_anchors[i].folder)) {
            renumbered[i] = anchors;
            if (anchors != i)
                m_anchors[anchors] = std::move(m_anchors[i]);
            ++anchors;
        }
    m_anchors.resize(anchors);
    for (auto& entry : m_anchorOf)
        entry.second = renumbered[entry.second];
}

void DelFF_E::DeleteAll()
{
    std::vector<std::unique_ptr<RemovalRoot>> roots(m_anchors.size());
    for (const auto& entry : ReverseList(SortUnique(m_paths)))
        if (!entry.empty())
            RemoveListed(DelLastSep(entry), roots);
    m_paths.clear();
    m_anchors.clear();
    m_anchorOf.clear();
}

DelFileE::~DelFileE()
{
    CopyPairs();
    DeleteAll();
}

bool DelFileE::Add(const CString& path)
{
    const CString entry(DelLastSep(path.Std()));
#pragma omp critical(DelFileE_Add)
    m_files.Add(entry);
    return true;
}

bool DelFileE::AddArray(const CStringArray& paths)
{
#pragma omp critical(DelFileE_Add)
    m_files.Append(paths);
    return true;
}

bool DelFileE::AddWithCopy(const CString& path, const CString& target)
{
#pragma omp critical(DelFileE_Add)
    {
        const INT_PTR at = m_files.Add(path);
        m_copies.SetAtGrow(at, target);
    }
    return true;
}

void DelFileE::CopyPairs()
{
    const INT_PTR n = std::min(m_files.GetSize(), m_copies.GetSize());
    for (INT_PTR i = 0; i < n; ++i)
        if (!CopyBeforeDelete(m_files[i].Std(), m_copies[i].Std()))
            m_files[i].Empty();
    m_copies.RemoveAll();
}

void DelFileE::DeleteAll()
{
    // No progress display: a process-wide list runs this at exit.
    if (m_files.GetSize() > 1)
        UniqueArrayQuiet(m_files);
    WStrList remembered;
    for (INT_PTR i = 0; i < m_files.GetSize(); ++i) {
        const std::wstring path = DelLastSep(m_files[i].Std());
        if (path.empty())
            continue;
        if (!RemoveEntry(path) && GetEntryInfo(path).kind == EntryKind::Folder)
            remembered.push_back(path);
    }
    m_files.RemoveAll();
    for (const auto& folder : remembered)
        RemoveEntry(folder);
    for (auto it = remembered.rbegin(); it != remembered.rend(); ++it)
        RemoveEntry(*it);
}

bool DelFF_E_DeleteShared(const std::wstring& path)
{
    DelFF_E& list = SharedList();
    bool added = false;
#pragma omp critical(DelFF_E_Shared)
    added = list.Add(path);
    return added;
}

bool DeleteAllShared(const WStrList& paths)
{
    for (const auto& path : paths)
        DelFF_E_DeleteShared(path);
    return true;
}

namespace {

// The deletion at exit of the folder and, when it is a real folder, of the
// entries list() gives.
template <typename List> bool QueueTree(const std::wstring& folder, const List& list)
{
    if (IsRealFolder(folder))
        AddSharedBelow(folder, list());
    DelFF_E_DeleteShared(folder);
    return true;
}

} // namespace

bool DeleteTree(const std::wstring& folder)
{
    return QueueTree(folder, [&folder] { return ListFolderDeep(folder); });
}

bool DeleteTreeListed(const std::wstring& folder, const WStrList& entries)
{
    return QueueTree(folder, [&entries]() -> const WStrList& { return entries; });
}

bool DeleteTreeNow(const std::wstring& folder)
{
    {
        // The list deletes as it goes out of scope.
        DelFF_E list;
        if (IsRealFolder(folder))
            list.AddListedBelow(folder, ListFolderDeep(folder));
        list.Add(folder);
    }
    if (FolderExistsW(folder))
        return false;
    DelFF_E& shared = SharedList();
#pragma omp critical(DelFF_E_Shared)
    shared.ForgetBelow(folder);
    return true;
}

size_t SharedDeletionCount()
{
    size_t count = 0;
#pragma omp critical(DelFF_E_Shared)
    count = SharedList().Paths().size();
    return count;
}

bool DeleteFoldersShared(const std::wstring& folder)
{
    if (!IsRealFolder(folder))
        return false;
    AddSharedBelow(folder, ListSubfoldersDeep(folder));
    DelFF_E_DeleteShared(folder);
    return true;
}

bool DeleteOldFiles(const std::wstring& pathPattern, int days)
{
    static DelFF_E list;
    const int64_t age = int64_t(days) * 86400;
    return QueueMatching(pathPattern, list,
                         [age](const std::wstring& file, const F_Stat&, int64_t old) {
                             return !(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY) && old >= age;
                         });
}

bool DeleteEmptyOldFiles(const std::wstring& pathPattern)
{
    static DelFF_E list;
    return QueueMatching(pathPattern, list,
                         [](const std::wstring&, const F_Stat& status, int64_t old) {
                             return status.GetSize() == 0 && old > 863999;
                         });
}

bool TryCreateWorkFile(const std::wstring& path)
{
    static DelFF_E previous;
    static DelFF_E atExit;
    static int counter = 0;
    static int renamedCalls = 0;
    static std::atomic<bool> first{true};

    std::wstring candidate = path;
    if (FileExistsW(candidate))
        candidate = path + L".tmp";
    if (FileExistsW(candidate))
        candidate = path + L"." + GetBaseName(GetModulePathW()) + L".tmp";
    for (int i = 0; i < 100 && FileExistsW(candidate); ++i)
        candidate += L"." + NowToText(L"%H%M%S") + L"." + std::to_wstring(++counter) + L".tmp";

    if (first.exchange(false))
        DeleteEmptyOldFiles(path);
    if (candidate != path && renamedCalls < 5) {
        ++renamedCalls;
        DeleteEmptyOldFiles(path);
    }
    previous.DeleteAll();
    previous.Add(candidate);
    atExit.Add(candidate);
    return CreateEmptyFile(candidate);
}

WStrList SortUnique(const WStrList& items)
{
    WStrList out(items);
    std::stable_sort(out.begin(), out.end(), Utf16Less);
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

WStrList ReverseList(const WStrList& items)
{
    return WStrList(items.rbegin(), items.rend());
}
