/*
 * Turns paths into short labels and cache names, drops outdated preview EMFs and keeps a shared
 * list of files. The EMF check works by time stamp: MakeImageCacheEMF gives the cache file its
 * source's modification time, and CheckCachedEMF later compares the two. NoteOtherFile filters
 * repeats inside the process, then hands over to AppendOtherFiles, which merges with the list on
 * disk under a lock file.
 */
#include "productdata/PreviewCache.h"

#include <cstdlib>
#include <mutex>
#include <string>

#include "draw2d/TitleCache.h"
#include "image/ImageAlpha.h"
#include "image/i_DIB.h"
#include "platform/Archive.h"
#include "platform/FileApi.h"
#include "platform/FileLock.h"
#include "platform/MemFile.h"
#include "platform/SafeReplace.h"
#include "system/ArrayPasses.h"
#include "system/FileTime.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/Paths.h"
#include "system/StrFitCS.h"
#include "system/StrToolsCS.h"
#include "system/TextArchive.h"
#include "system/TextConv.h"

namespace {

constexpr int kShortWidth = 100;
constexpr int kOuterWidth = 30;
constexpr INT_PTR kMaxOtherFiles = 1000;

// The name after the last separator of a path.
CString LastName(const CString& path)
{
    // ReverseFind gives -1 without a separator, so cut + 1 is 0 and the whole text is the name;
    // "a\b/c.dxf" gives 3 and "c.dxf".
    const int cut = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
    return path.Mid(cut + 1);
}

// The text of the lines in the program's text encoding, CR LF after each.
std::string ListBytes(const CStringArray& lines)
{
    CString text;
    JoinArrayCS(lines, text, L"\r\n");
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        WriteTextCS(ar, text, false);
        // Closed before the bytes are read, so that nothing is left in the archive's buffer.
        ar.Close();
    }
    const std::vector<BYTE>& bytes = mem.Bytes();
    return std::string(bytes.begin(), bytes.end());
}

struct LastNoted {
    std::mutex lock;
    CString path;
};

LastNoted& LastNotedPath()
{
    static LastNoted last;
    return last;
}

} // namespace

CString ShortenPath(const wchar_t* path)
{
    const CString whole(path ? path : L"");
    if (whole.GetLength() <= kShortWidth && TextDisplayWidth(whole) <= kShortWidth)
        return whole;
    const CString file = LastName(whole);
    // The extra 1 drops the separator, and the max guards a path without one. "C:\a\b\f.dxf" gives
    // "C:\a\b" here, then inner "b" and outer "a".
    const CString innerPath = whole.Left(std::max(whole.GetLength() - file.GetLength() - 1, 0));
    const CString inner = LastName(innerPath);
    const CString outerPath = innerPath.Left(std::max(innerPath.GetLength() - inner.GetLength() - 1, 0));
    CString outer = LastName(outerPath);
    if (TextDisplayWidth(outer) > kOuterWidth)
        outer = FitWidthCS(outer, kOuterWidth, L' ');
    const int fileWidth = TextDisplayWidth(file), innerWidth = TextDisplayWidth(inner);
    if (TextDisplayWidth(outer) + innerWidth + fileWidth < kShortWidth)
        return outer + L"\\" + inner + L"\\" + file;
    if (innerWidth + fileWidth < kShortWidth)
        return inner + L"\\" + file;
    return file;
}

CString PathToCacheName(const wchar_t* text) { return MakeFileNameSafe(CString(text ? text : L"")); }

int CheckCachedEMF(const wchar_t* cache, const wchar_t* source)
{
    if (!cache || GetExtLowerCS(cache) != L"emf")
        return 0;
    // A read-only cache file is kept whatever its age.
    if (!FileExists(cache) || (GetFileAttrCS(cache) & FILE_ATTRIBUTE_READONLY))
        return 1;
    const int64_t sourceTime = FileModTimeOrZero(source ? source : L"").GetTime();
    const int64_t cacheTime = FileModTimeOrZero(cache).GetTime();
    // A difference of exactly 5 s still counts as equal. The 1 returned afterwards does not
    // promise a cache file, so callers must check for it.
    if (std::llabs(cacheTime - sourceTime) > 5)
        DeleteFileW(cache);
    return 1;
}

int NoteOtherFile(const wchar_t* path)
{
    const CString noted(path ? path : L"");
    {
        LastNoted& last = LastNotedPath();
        // Held only for the comparison and the update, so the slow list work below runs without
        // it.
        std::lock_guard<std::mutex> hold(last.lock);
        if (noted == last.path)
            return 1;
        last.path = noted;
    }
    CStringArray paths;
    paths.Add(noted);
    return AppendOtherFiles(paths);
}

int AppendOtherFiles(const CStringArray& paths)
{
    const CString listPath = MakeCMF_OthFilesPath();
    // Taken before the list is read and held until the return, because reading, merging and
    // replacing must be one step.
    FileLockHold lock(std::wstring(listPath) + L".lock");
    CStringArray lines;
    // New paths go in first, so a repeated one moves to the front: "c" added to "a", "c" gives
    // "c", "a".
    lines.Append(paths);
    CStringArray old;
    if (FileExists(listPath) && LoadLinesFileCS(listPath, old) && old.GetSize() < kMaxOtherFiles) {
        lines.Append(old);
    }
    UniqueArrayCS(lines);
    CreateFoldersCS(GetFolderCS(listPath));
    if (!SafeReplace(std::wstring(listPath), ListBytes(lines)))
        LogMessageBox((L"ファイルに保存できません\n" + std::wstring(listPath)).c_str(), 0);
    return 1;
}

CString MakeImageCacheEMF(const wchar_t* source, const Image& image)
{
    const CString cache = TitleMFCacheNameImage(source, 0);
    {
        UndoAttribute attributes(cache.GetString());
        attributes.ClearReadOnly();
        attributes.ClearHidden();
        attributes.ClearSystem();
        WriteImageEMF(i_DIB::FromImage(image), cache.Std());
    }
    // Must follow the write, which sets a new modification time.
    CopyModTimeIfExist(cache, source);
    return cache;
}
