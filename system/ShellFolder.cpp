/*
 * Gives folder objects over plain folders and zip archives. NameSpace picks the kind from the
 * path. Packing opens a writer at the first CopyHere of an item, and Release commits what the
 * writer has gathered. Unpacking first fills a separate folder, then MoveTreeInto carries the
 * result to the destination and the emptied folders are removed.
 */
#include "system/ShellFolder.h"

#include "platform/FileApi.h"
#include "system/FileContents.h"
#include "system/Files.h"
#include "system/FolderTree.h"
#include "system/LogMessage.h"
#include "system/Paths.h"

namespace {

void LogSkipped(const std::vector<std::wstring>& skipped)
{
    for (const std::wstring& path : skipped)
        LogMessage((L"ZIP: left out (link or special file)  " + path).c_str());
}

// Replaces the target file by the source file; the target's bits are
// cleared first so that a read-only target goes too.
bool ReplaceFile(const std::wstring& source, const std::wstring& target)
{
    if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
        F_Attribute(target).ClearRHS();
        DeleteFileW(target.c_str());
    }
    // MoveFileW does not overwrite, so a target that could not be deleted above makes the move
    // fail and the result false.
    return CreateFolders(GetFolder(target)) && MoveFileW(source.c_str(), target.c_str());
}

// Removes the folders below root and root itself, deepest first, where
// they are empty.
void RemoveEmptyFolders(const std::wstring& root)
{
    const WStrVec entries = ListFolderDeep(root);
    // RemoveDirectoryW refuses a folder that still holds something, so a file whose move failed
    // stays, together with its folders.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->ends_with(L'\\'))
            RemoveDirectoryW(DelLastSep(*it).c_str());
    RemoveDirectoryW(DelLastSep(root).c_str());
}

} // namespace

bool MoveTreeInto(const std::wstring& source, const std::wstring& destination)
{
    const std::wstring from = AddLastSep(source, L'\\');
    const std::wstring to = AddLastSep(destination, L'\\');
    bool ok = true;
    for (const std::wstring& entry : ListFolderDeep(from)) {
        if (!entry.starts_with(from))
            continue;
        const std::wstring target = to + entry.substr(from.size());
        if (entry.ends_with(L'\\'))
            ok = CreateFolders(DelLastSep(target)) && ok;
        else
            ok = ReplaceFile(entry, target) && ok;
    }
    return ok;
}

Folder::~Folder() = default;

std::unique_ptr<FolderItems> Folder::Items()
{
    int count = -1;
    if (!m_isArchive)
        count = IsFolderW(m_path) ? int(ListFolder(m_path, true).size()) : -1;
    else
        count = m_writer ? m_writer->TopLevelCount() : ZipTopLevelCount(m_path);
    if (count < 0)
        return nullptr;
    return std::make_unique<FolderItems>(m_path, m_isArchive, count);
}

bool Folder::CopyHere(const std::wstring& item, int)
{
    if (!m_isArchive)
        return false;
    // One writer serves all calls until Release; a failed open drops it again, so the next call
    // makes a new attempt.
    if (!m_writer) {
        m_writer = std::make_unique<ZipWriter>();
        if (!m_writer->Open(m_path)) {
            m_writer.reset();
            return false;
        }
    }
    // The skipped list grows over the writer's life; the old size marks where this call's entries
    // begin, so earlier ones are not logged twice.
    const size_t skippedBefore = m_writer->Skipped().size();
    const bool ok = m_writer->Add(DelLastSep(item));
    LogSkipped({m_writer->Skipped().begin() + long(skippedBefore), m_writer->Skipped().end()});
    return ok;
}

bool Folder::CopyHere(const FolderItems& items, int)
{
    if (m_isArchive || !items.IsArchive())
        return false;
    const ZipUnpackResult unpacked = ZipUnpack(items.Path(), m_path);
    if (!unpacked.ok) {
        LogMessage((L"ZIP: refused  " + items.Path() + L"  " + unpacked.problem).c_str());
        return false;
    }
    const bool moved = MoveTreeInto(unpacked.folder, m_path);
    RemoveEmptyFolders(unpacked.folder);
    return moved;
}

bool Folder::Release()
{
    if (!m_writer)
        return true;
    const bool ok = m_writer->Commit();
    // The writer goes even when the commit failed, so a second Release returns true without
    // writing.
    m_writer.reset();
    if (!ok)
        LogMessage((L"ZIP: cannot write  " + m_path).c_str());
    return ok;
}

std::unique_ptr<Folder> IShellDispatch::NameSpace(const std::wstring& path)
{
    if (IsFolderW(path))
        return std::unique_ptr<Folder>(new Folder(DelLastSep(path), false));
    if (FileExistsW(path) && IsZipFile(path.c_str()))
        return std::unique_ptr<Folder>(new Folder(path, true));
    return nullptr;
}

std::unique_ptr<IShellDispatch> CreateShellDispatch()
{
    return std::make_unique<IShellDispatch>();
}

int ShellFolderItemCount(Folder* folder)
{
    if (!folder)
        return -1;
    // A result of 0 therefore means an empty list, not a failure.
    const auto items = folder->Items();
    return items ? items->Count() : -1;
}
