#include "system/SearchFF.h"

#include <set>
#include <utility>
#include <vector>

#include "platform/EntryIdentity.h"
#include "platform/File.h"
#include "platform/FileFind.h"
#include "system/ArrayPasses.h"
#include "system/Files.h"
#include "system/Message.h"
#include "system/Paths.h"
#include "system/StrToolsCS.h"

namespace {

// folder\pattern; an empty folder stands for the current one.
CString InFolder(const CString& folder, const wchar_t* pattern)
{
    return folder.IsEmpty() ? CString(pattern) : AddLastSepCS(folder) + pattern;
}

// Calls take(find) for every entry the finder gives for the pattern.
template <class Take>
void ForEachEntry(const CString& pattern, Take take)
{
    CFileFind find;
    BOOL more = find.FindFile(pattern);
    while (more) {
        more = find.FindNextFile();
        take(find);
    }
}

bool IsLink(const CString& path)
{
    EntryIdentity id;
    return GetEntryIdentity(DelLastSepCS(path).Std(), id) && id.isLink;
}

} // namespace

void SearchFF::Clear()
{
    m_results.RemoveAll();
    m_patternPath.Empty();
    m_startFolder.Empty();
    m_mask.Empty();
    m_depth = 0;
}

bool SearchFF::GetResult(CStringArray& output, bool filesOnly, bool keepOrder) const
{
    output.RemoveAll();
    for (INT_PTR i = 0; i < m_results.GetSize(); ++i) {
        CFileStatus status;
        const bool folder = CFile::GetStatus(m_results[i], status) && (status.m_attribute & CFile::directory);
        if (!filesOnly || !folder)
            output.Add(m_results[i]);
    }
    if (!keepOrder) {
        UniqueArrayCS(output);
        SortArrayCS(output);
    }
    return true;
}

CString SearchFF::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_results[index] : CString();
}

bool SearchFF::Search(const wchar_t* path, int) { return SetStart(path); }

void SearchFile::Clear()
{
    SearchFF::Clear();
    m_folders.RemoveAll();
}

bool SearchFile::SetStart(const wchar_t* path)
{
    m_startFolder = GetFolderCS(path);
    m_mask = GetFileNameCS(path);
    m_results.RemoveAll();
    m_folders.RemoveAll();
    m_folders.Add(m_startFolder);
    m_depth = -1;
    return Search(path, -1);
}

bool SearchFile::Search(const wchar_t* path, int depth)
{
    if (depth != m_depth) {
        m_startFolder = GetFolderCS(path);
        m_mask = GetFileNameCS(path);
        ForEachEntry(InFolder(m_startFolder, L"*.*"), [&](const CFileFind& find) {
            if (find.IsDirectory())
                m_folders.Add(find.GetFilePath());
        });
        if (depth > 1)
            SearchStep(depth - 1, 0);
    }
    if (m_folders.IsEmpty())
        m_folders.Add(m_startFolder);
    m_patternPath = path ? path : L"";
    m_depth = depth;
    m_results.RemoveAll();
    for (INT_PTR i = 0; i < m_folders.GetSize(); ++i)
        ForEachEntry(InFolder(m_folders[i], m_mask), [&](const CFileFind& find) { m_results.Add(find.GetFilePath()); });
    return !m_results.IsEmpty();
}

void SearchFile::SearchStep(int levels, int from)
{
    // One round per level, as a loop: a large depth must not deepen the stack.
    for (; levels >= 0; --levels) {
        const INT_PTR count = m_folders.GetSize();
        if (from >= count)
            return;
        for (INT_PTR i = from; i < count; ++i)
            ForEachEntry(InFolder(m_folders[i], L"*.*"), [&](const CFileFind& find) {
                if (find.IsDirectory() && !find.IsDots())
                    m_folders.Add(find.GetFilePath());
            });
        from = static_cast<int>(count);
    }
}

bool SearchFolder::SetStart(const wchar_t* path)
{
    m_startFolder = GetFolderCS(path);
    m_mask = GetFileNameCS(path);
    m_results.RemoveAll();
    ForEachEntry(path, [&](const CFileFind& find) {
        if (find.IsDirectory() && !find.IsDots())
            m_results.Add(AddLastSepCS(find.GetFilePath()));
    });
    return true;
}

bool SearchFolder::SearchStep(const wchar_t* folder, bool recursive, bool first)
{
    CString start = folder ? folder : L"";
    if (IsFolderW(start.Std()))
        start = AddLastSepCS(start);
    if (first) {
        m_startFolder = GetFolderCS(start + L"*");
        m_mask = L"*";
        m_results.RemoveAll();
    }
    m_results.Add(start);
    const CString shown = start + L" を検索中...";
    Message progress(shown);
    SearchFolder inner;
    inner.SetStart(start + L"*");
    if (!recursive)
        return true;
    for (int i = 0; i < inner.GetCount(); ++i) {
        const CString sub = inner.GetAt(i);
        // A link to a folder above would make the walk endless.
        if (IsLink(sub))
            m_results.Add(sub);
        else
            SearchStep(sub, true, false);
    }
    return true;
}

CString SearchFilesQuoted(const wchar_t* path)
{
    SearchFile search;
    search.SetStart(path);
    CString quoted;
    for (int i = 0; i < search.GetCount(); ++i)
        quoted += L"\"" + search.GetAt(i) + L"\" ";
    return quoted;
}

namespace {

// The searches of FindFileNearby give the same first result as
// SearchFile::Search called level after level on one object, without its
// repeats: that folder list keeps every folder of the levels before, expands
// all of them again, and reaches the same folder under several spellings
// (start\.\sub, start\sub, start\..\start\sub). A folder met again later in
// the list is expanded no deeper than where it was first met, so only its
// first spelling is searched and expanded; and folders of an earlier level
// found nothing there already. Stops at the first folder with a match.
class NearbySearch {
public:
    explicit NearbySearch(const CString& mask) : m_mask(mask) {}

    // The first match of the level whose start folder is given and whose
    // folder list is expanded the given number of rounds; empty for none.
    CString Level(const CString& start, int rounds)
    {
        std::vector<CString> layer = m_list;
        const size_t searchedBefore = layer.size();
        ForEachEntry(InFolder(start, L"*.*"), [&](const CFileFind& find) {
            if (find.IsDirectory())
                layer.push_back(find.GetFilePath());
        });
        if (layer.empty())
            layer.push_back(start);
        m_list.clear();
        m_seen.clear();
        for (int round = 0; round <= rounds && !layer.empty(); ++round) {
            std::vector<CString> next;
            for (size_t i = 0; i < layer.size(); ++i) {
                if (!FirstMeeting(layer[i]))
                    continue;
                m_list.push_back(layer[i]);
                CString found;
                if ((round > 0 || i >= searchedBefore) && !(found = FirstMatch(layer[i])).IsEmpty())
                    return found;
                if (round < rounds)
                    ForEachEntry(InFolder(layer[i], L"*.*"), [&](const CFileFind& find) {
                        if (find.IsDirectory() && !find.IsDots())
                            next.push_back(find.GetFilePath());
                    });
            }
            layer = std::move(next);
        }
        return {};
    }

private:
    bool FirstMeeting(const CString& folder)
    {
        EntryIdentity id;
        if (!GetEntryIdentity(folder.Std(), id, true))
            return true;
        return m_seen.insert({id.device, id.inode}).second;
    }
    CString FirstMatch(const CString& folder) const
    {
        CString found;
        CFileFind find;
        if (find.FindFile(InFolder(folder, m_mask))) {
            find.FindNextFile();
            found = find.GetFilePath();
        }
        return found;
    }

    CString m_mask;
    std::vector<CString> m_list;
    std::set<std::pair<uint64_t, uint64_t>> m_seen;
};

} // namespace

CString FindFileNearby(const wchar_t* path, int levels)
{
    CString name = GetFileNameCS(path);
    CString folder = GetFolderCS(path) + L"\\";
    if (name.Left(1) == L"?") {
        name = path ? path : L"";
        folder.Empty();
    }
    static const wchar_t* const kUp[] = {L".\\", L"..\\", L"..\\..\\", L"..\\..\\..\\"};
    NearbySearch search(name);
    for (int level = 1; level <= 4 && (level == 1 || level <= levels); ++level) {
        // SearchFile::Search at depth d lists the start folder, then d more rounds when d > 1.
        const CString found = search.Level(GetFolderCS(folder + kUp[level - 1] + name), level > 1 ? level : 0);
        if (!found.IsEmpty())
            return found;
    }
    return path ? path : L"";
}
