#include "system/SearchFF.h"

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

CString FindFileNearby(const wchar_t* path, int levels)
{
    CString name = GetFileNameCS(path);
    CString folder = GetFolderCS(path) + L"\\";
    if (name.Left(1) == L"?") {
        name = path ? path : L"";
        folder.Empty();
    }
    static const wchar_t* const kUp[] = {L".\\", L"..\\", L"..\\..\\", L"..\\..\\..\\"};
    SearchFile search;
    bool found = false;
    for (int level = 1; level <= 4 && !found && (level == 1 || level <= levels); ++level)
        found = search.Search(folder + kUp[level - 1] + name, level);
    return found ? search.GetAt(0) : CString(path ? path : L"");
}
