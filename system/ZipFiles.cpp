#include "system/ZipFiles.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "platform/FileApi.h"
#include "platform/Process.h"
#include "platform/ZipEngine.h"
#include "system/DelFiles.h"
#include "system/FileContents.h"
#include "system/Files.h"
#include "system/FolderTree.h"
#include "system/LogMessage.h"
#include "system/Paths.h"
#include "system/ReadFailure.h"
#include "system/RunWorkFolder.h"
#include "system/SafeCopy.h"
#include "system/ShellFolder.h"
#include "system/StrTools.h"
#include "system/TempFolders.h"
#include "system/TimeText.h"

namespace {

// A deletion list at exit that several threads may add to.
class GuardedDeletions {
public:
    void Add(std::initializer_list<std::wstring> paths)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::wstring& path : paths)
            m_list.Add(path);
    }

private:
    std::mutex m_mutex;
    DelFF_E m_list;
};

GuardedDeletions& CreateDeletions()
{
    static GuardedDeletions list;
    return list;
}
GuardedDeletions& PackDeletions()
{
    static GuardedDeletions list;
    return list;
}
GuardedDeletions& ExtractDeletions()
{
    static GuardedDeletions list;
    return list;
}

std::atomic<unsigned> g_createCounter{0};

std::wstring TempZipFolder(const std::wstring& sub)
{
    return AddLastSep(GetTempFolder(), L'\\') + L"ZIP.tmp\\" + sub;
}

// WORK\<%Y%m%d> (created)\<%H%M%S> (not created).
std::wstring WorkTimeFolder()
{
    const std::wstring dated = GetToolTempFolder() + L"zip_func\\" + NowToText(L"%Y%m%d");
    CreateFolders(dated);
    return dated + L"\\" + NowToText(L"%H%M%S");
}

std::wstring NameOr(const std::wstring& name)
{
    return name.empty() ? NowToText(L"%H%M%S") : name;
}

void LogSkipped(const std::vector<std::wstring>& skipped)
{
    for (const std::wstring& path : skipped)
        LogMessage((L"ZIP: left out (link or special file)  " + path).c_str());
}

// The archive program's step, in process: the source (a file, or a
// folder's contents) packed into a new archive.
bool PackInto(const std::wstring& source, const std::wstring& archive)
{
    ZipWriter writer;
    const bool added = writer.Open(archive) && writer.Add(source, true);
    LogSkipped(writer.Skipped());
    return added && writer.Commit();
}

// Makes a new folder at the path, or at its first free numbered name when
// another call of the same second has it; the folder's path, or empty.
std::wstring ClaimFolder(const std::wstring& path)
{
    CreateFolders(GetFolder(path));
    for (int tries = 0; tries < 1000; ++tries) {
        const std::wstring free = FreeNumberedName(path, tries > 0);
        if (free.empty())
            break;
        if (CreateDirectoryW(free.c_str()))
            return free;
    }
    return {};
}

// Copies the file to the path, or to its first free numbered name; the
// copy's path, or empty.
std::wstring ClaimCopy(const std::wstring& source, const std::wstring& path)
{
    for (int tries = 0; tries < 1000; ++tries) {
        const std::wstring free = FreeNumberedName(path, tries > 0);
        if (free.empty())
            break;
        if (CopyFileMkDir(source, free, true))
            return free;
        if (GetFileAttributesW(free.c_str()) == INVALID_FILE_ATTRIBUTES)
            break;
    }
    return {};
}

bool HasNonAscii(const std::wstring& text)
{
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c >= 128; });
}

// The items of a source folder in name order, without trailing separators.
std::vector<std::wstring> SortedEntries(const std::wstring& folder)
{
    std::vector<std::wstring> entries;
    for (const std::wstring& entry : ListFolder(folder, true))
        entries.push_back(DelLastSep(entry));
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Fills the archive folder object: a folder's items one by one, each of
// which must show in the item count once CopyHere returns (it works at
// once), or the file.
bool FillArchive(Folder& zip, const std::wstring& source)
{
    if (!IsFolderW(source))
        return zip.CopyHere(source, 20);
    for (const std::wstring& entry : SortedEntries(source))
        if (!zip.CopyHere(entry, 20))
            return false;
    return true;
}

} // namespace

std::wstring MakeZipFile(const std::wstring& source)
{
    const std::wstring folder = WorkTimeFolder();
    const std::wstring archive = FreeNumberedName(folder + L"\\" + NameOr(GetBaseName(source)) + L".zip", false);
    if (archive.empty() || !CreateFolders(folder))
        return {};
    return PackInto(source, archive) ? archive : std::wstring();
}

bool PackFolderOnto(const std::wstring& folder, const std::wstring& archiveName, const std::wstring& outputPath)
{
    const std::wstring archive = AddLastSep(folder, L'\\') + archiveName;
    return PackInto(folder, archive) && CopyFileSafe(archive, outputPath);
}

namespace {

// WORK\unpack\ (not created).
std::wstring UnpackRoot() { return GetToolTempFolder() + L"zip_func\\unpack\\"; }

// ExtractInto for an archive whose signature was looked at.
std::wstring UnpackInto(const std::wstring& parent, const std::wstring& archive, uint64_t maxBytes,
                        uint64_t* inflated, const ZipHoldPick* pick = nullptr, ZipHeld* held = nullptr,
                        FillingBytes* filling = nullptr)
{
    if (inflated)
        *inflated = 0;
    if (parent.empty())
        return {};
    const std::wstring folder = FreeNumberedName(parent + L"\\" + NameOr(GetFileName(archive)), false);
    if (folder.empty() || !CreateFolders(parent))
        return {};
    const ZipUnpackResult unpacked =
        pick ? ZipUnpackHolding(archive, parent, maxBytes, *pick, *held, filling) : ZipUnpack(archive, parent, maxBytes);
    if (inflated)
        *inflated = unpacked.inflated;
    if (!unpacked.ok) {
        LogMessage((L"ZIP: refused  " + archive + L"  " + unpacked.problem).c_str());
        CString format(GetExtLower(archive).c_str());
        ReportReadFailure(format.MakeUpper(), L"パッケージ（ZIP）を展開できません（" + unpacked.problem + L"）");
        return {};
    }
    if (MoveFileW(unpacked.folder.c_str(), folder.c_str()))
        return folder;
    DeleteTree(unpacked.folder);
    if (held)
        *held = ZipHeld();
    return {};
}

std::wstring ExtractInto(const std::wstring& parent, const std::wstring& archive, uint64_t maxBytes,
                         uint64_t* inflated, const ZipHoldPick* pick = nullptr, ZipHeld* held = nullptr,
                         FillingBytes* filling = nullptr)
{
    if (!IsZipFile(archive.c_str())) {
        if (inflated)
            *inflated = 0;
        return {};
    }
    return UnpackInto(parent, archive, maxBytes, inflated, pick, held, filling);
}

} // namespace

std::wstring ExtractZipFile(const std::wstring& archive)
{
    return ExtractInto(WorkTimeFolder(), archive, GetZipLimits().maxBytes, nullptr);
}

std::wstring ExtractZipFile(const std::wstring& archive, uint64_t maxBytes, uint64_t* inflated)
{
    return ExtractInto(ImportUnpackFolder(), archive, maxBytes, inflated);
}

bool ExtractZipFileIfArchive(const std::wstring& archive, uint64_t maxBytes, uint64_t* inflated, std::wstring& folder)
{
    if (!IsZipFile(archive.c_str()))
        return false;
    folder = UnpackInto(ImportUnpackFolder(), archive, maxBytes, inflated);
    return true;
}

std::wstring ExtractZipFileHoldingWhile(const std::wstring& archive, uint64_t maxBytes, uint64_t* inflated,
                                        const ZipHoldPick& pick, ZipHeld& held,
                                        const std::function<void(FillingBytes&)>& read)
{
    held = ZipHeld();
    FillingBytes filling;
    std::wstring folder;
    std::exception_ptr failure;
    // Reasons are heard on each thread and told here after the unpacking's
    // end, the archive's first: a refused archive names the fault.
    ReadFailure unpackWhy, readWhy;
    const auto unpack = [&](FillingBytes* shown) {
        ReadFailureScope why;
        try {
            folder = ExtractInto(ImportUnpackFolder(), archive, maxBytes, inflated, &pick, &held, shown);
        } catch (...) {
            failure = std::current_exception();
        }
        unpackWhy = why.Failure();
        filling.End(false);
    };
    std::thread unpacking;
    try {
        unpacking = std::thread(unpack, &filling);
    } catch (const std::system_error&) {
        // Without a second thread the bytes are unpacked first and never shown.
        unpack(nullptr);
    }
    {
        // However read ends, the unpacking is let go on and waited for.
        struct Joined {
            FillingBytes& filling;
            std::thread& thread;
            ~Joined()
            {
                filling.LetGo();
                if (thread.joinable())
                    thread.join();
            }
        } joined{filling, unpacking};
        ReadFailureScope why;
        read(filling);
        readWhy = why.Failure();
    }
    ReportReadFailure(unpackWhy);
    ReportReadFailure(readWhy);
    if (failure)
        std::rethrow_exception(failure);
    return folder;
}

std::wstring ImportUnpackFolder()
{
    const std::wstring folder = UnpackRoot() + std::to_wstring(CurrentProcessId());
    return CreateFolders(folder) ? folder : std::wstring();
}

int RemoveStaleUnpackFolders() { return RemoveEndedProcessFolders(UnpackRoot()); }

bool ShellZipCreate(const std::wstring& source, const std::wstring& archive)
{
    const std::wstring src = DelLastSep(source);
    std::wstring work = archive;
    if (GetExtLower(archive) != L"zip")
        work += L".zip";
    if (HasNonAscii(GetFileName(archive))) {
        const std::wstring folder = TempZipFolder(L"Create.___");
        CreateFolders(folder);
        CreateDeletions().Add({folder});
        wchar_t number[16];
        swprintf(number, 16, L"%08u", ++g_createCounter);
        work = folder + L"\\" + number + L".zip";
    }
    if (!ShellZipPack(src, work))
        return false;
    if (work == archive)
        return true;
    F_Attribute(archive).ClearRHS();
    DeleteFileW(archive.c_str());
    // A failed move leaves no archive at the path: not a success.
    return MoveFileMkDir(work, archive, false);
}

bool ShellZipPack(const std::wstring& source, const std::wstring& archive)
{
    if (!CreateFolders(GetFolder(archive)))
        return false;
    const std::wstring staging = TempZipFolder(L"Create.tmp\\") + NowToText(L"%Y%m%d");
    CreateFolders(staging);
    const std::wstring stagingArchive = staging + L"\\" + GetFileName(archive);
    PackDeletions().Add({stagingArchive, staging, GetFolder(staging)});
    if (!CreateEmptyZip(stagingArchive) || GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    const auto shell = CreateShellDispatch();
    auto zip = shell->NameSpace(stagingArchive);
    if (!zip)
        return false;
    const bool filled = FillArchive(*zip, source);
    // Written only now, and only when every item went in.
    const bool written = filled && zip->Release();
    zip.reset();
    return written && CopyFileMkDir(stagingArchive, archive, false);
}

bool CreateEmptyZip(const std::wstring& path)
{
    if (!CreateEmptyFile(path))
        return false;
    FILE* file = OpenFileRetry(path, L"wb", 10);
    if (!file)
        return false;
    const bool written = fwrite(kEmptyZip, 1, sizeof kEmptyZip, file) == sizeof kEmptyZip;
    return fclose(file) == 0 && written;
}

bool ShellZipExtract(const std::wstring& archive, const std::wstring& destination)
{
    if (GetFileAttributesW(archive.c_str()) == INVALID_FILE_ATTRIBUTES || IsFolderW(archive))
        return false;
    std::wstring source = archive;
    std::wstring copy;
    if (GetExtLower(archive) != L"zip") {
        const std::wstring folder = TempZipFolder(L"Extract.cpy\\") + NowToText(L"%Y%m%d");
        // Calls of the same second each get a copy of their own.
        copy = ClaimCopy(archive, folder + L"\\" + NowToText(L"%H%M%S") + L".zip");
        if (copy.empty())
            return false;
        ExtractDeletions().Add({copy, folder, GetFolder(folder)});
        source = copy;
    }
    if (GetFileAttributesW(destination.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (!CreateFolders(destination))
            return false;
        ExtractDeletions().Add({destination});
    }
    if (!IsFolderW(destination))
        return false;
    // Calls of the same second each get a staging folder of their own, so
    // none moves another's files.
    const std::wstring staging = ClaimFolder(TempZipFolder(L"Extract.tmp\\") + NowToText(L"%Y%m%d\\%H%M%S"));
    if (staging.empty())
        return false;
    ExtractDeletions().Add({staging, GetFolder(staging), GetFolder(GetFolder(staging))});
    bool unpacked = false;
    {
        const auto shell = CreateShellDispatch();
        const auto zip = shell->NameSpace(source);
        const auto target = shell->NameSpace(staging);
        const auto items = zip ? zip->Items() : nullptr;
        unpacked = items && target && target->CopyHere(*items, 20);
    }
    if (!copy.empty())
        DeleteFileW(copy.c_str());
    if (!unpacked)
        return false;
    WStrVec files;
    for (const std::wstring& file : ListFilesMatchDeepSz(files, staging, L"*.*"))
        F_Attribute(file).ClearRHS();
    // A file that could not be moved is lost to the caller: not a success.
    return MoveTreeInto(staging, destination);
}
