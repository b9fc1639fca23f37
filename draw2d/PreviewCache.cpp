/*
 * Maps a source file to the name of its cached EMF picture, drops cached pictures whose time does
 * not match the source, and keeps a text list of noted files. GetPreviewCacheName strips quotes,
 * picks a folder by kind and extension, and turns the abbreviated path into a name below it.
 * NoteOtherFile stops immediate repeats with a last path shared by the whole process and passes
 * the rest to AppendOtherFiles, which merges and rewrites the list under a file lock.
 */
#include "draw2d/PreviewCache.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <initializer_list>
#include <mutex>
#include <string>

#include "draw2d/FileKinds.h"
#include "draw2d/TitleCache.h"
#include "platform/Archive.h"
#include "platform/FileApi.h"
#include "platform/FileLock.h"
#include "platform/MemFile.h"
#include "platform/SafeReplace.h"
#include "system/ArrayPasses.h"
#include "system/FileTime.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/PathServices.h"
#include "system/Paths.h"
#include "system/StrFitCS.h"
#include "system/StrToolsCS.h"
#include "system/TempFolders.h"
#include "system/TextArchive.h"
#include "system/TextConv.h"

namespace {

constexpr int kShortWidth = 100;
constexpr int kOuterWidth = 30;
constexpr INT_PTR kMaxOtherFiles = 1000;

// The name after the last separator of a path.
CString LastName(const CString& path)
{
    // ReverseFind gives -1 when a separator is absent, so a bare name has cut -1 and comes back
    // whole from Mid(0).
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
        // The archive buffers its output, so it is closed before the memory file's bytes are read.
        CArchive ar(&mem, CArchive::store);
        WriteTextCS(ar, text, false);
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

bool ExtIn(const std::wstring& path, std::initializer_list<const wchar_t*> list)
{
    const std::wstring ext = GetExtLower(path);
    return std::any_of(list.begin(), list.end(), [&](const wchar_t* e) { return ext == e; });
}

void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text cannot loop.
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::wstring WithoutEnclosingQuotes(std::wstring path)
{
    while (path.size() >= 2 && path.front() == L'"' && path.back() == L'"')
        path = path.substr(1, path.size() - 2);
    return path;
}

} // namespace

CString ShortenPath(const wchar_t* path)
{
    const CString whole(path ? path : L"");
    if (whole.GetLength() <= kShortWidth && TextDisplayWidth(whole) <= kShortWidth)
        return whole;
    const CString file = LastName(whole);
    // The extra 1 drops the separator, and max keeps a bare file name from giving a negative
    // length. "C:\a\b\f.txt" yields inner path "C:\a\b", inner "b", outer path "C:\a" and outer
    // "a".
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
    if (!FileExists(cache) || (GetFileAttrCS(cache) & FILE_ATTRIBUTE_READONLY))
        return 1;
    const int64_t sourceTime = FileModTimeOrZero(source ? source : L"").GetTime();
    const int64_t cacheTime = FileModTimeOrZero(cache).GetTime();
    // The difference counts in both directions, so a cache file much newer than its source goes
    // too: against a source time of 1000, cache times 995 to 1005 stay and 1006 is deleted.
    if (std::llabs(cacheTime - sourceTime) > 5)
        DeleteFileW(cache);
    return 1;
}

int NoteOtherFile(const wchar_t* path)
{
    const CString noted(path ? path : L"");
    {
        // The mutex guards only the compare and store and is released before the file work. The
        // path is stored before it is written, so a second thread noting the same path returns at
        // once. Paths noted in the order A, B, A all pass; AppendOtherFiles drops the repeat.
        LastNoted& last = LastNotedPath();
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
    FileLockHold lock(std::wstring(listPath) + L".lock");
    CStringArray lines;
    // New paths go in first because UniqueArrayCS keeps the first of equal lines; a path already
    // listed thus moves to the front.
    lines.Append(paths);
    CStringArray old;
    // The limit is tested on the old lines alone: 999 old lines and one new path are written as
    // 1000, and the next call then keeps only its own paths.
    if (FileExists(listPath) && LoadLinesFileCS(listPath, old) && old.GetSize() < kMaxOtherFiles) {
        lines.Append(old);
    }
    UniqueArrayCS(lines);
    CreateFoldersCS(GetFolderCS(listPath));
    if (!SafeReplace(std::wstring(listPath), ListBytes(lines)))
        LogMessageBox(CannotSaveText(std::wstring(listPath)).c_str(), 0);
    return 1;
}

bool IsImageFileExt(const std::wstring& path)
{
    return ExtIn(path, {L"bmp", L"tga", L"ajp", L"prw", L"jpg", L"pcx", L"ppm", L"pgm", L"pbm", L"png", L"tif",
                        L"epx", L"epp", L"itx"});
}

bool Is3DFileExt(const std::wstring& path)
{
    return ExtIn(path, {L"3ds", L"3mf", L"ac", L"amf", L"dae", L"ey7", L"eqa", L"efk", L"ew7", L"model", L"mqo",
                        L"mtl", L"obj", L"ply", L"stl", L"wrl", L"x3d", L"zae"});
}

std::wstring PreviewKindFolder(const std::wstring& path)
{
    if (IsImageFileExt(path))
        return L"DIB";
    if (IsMetafileExt(path.c_str()))
        return L"_MF";
    if (Is3DFileExt(path))
        return L"_3D";
    return L"Ohter";
}

std::wstring ToUpperText(const std::wstring& text)
{
    std::wstring upper = text;
    for (wchar_t& c : upper)
        c = wchar_t(std::towupper(wint_t(c)));
    return upper;
}

std::wstring ToNetworkPath(const std::wstring& path) { return path; }

std::wstring GetPreviewCacheName(const std::wstring& original)
{
    // Quotes must go before the extension is taken, or the closing quote would become part of it
    // and spoil the kind and folder.
    const std::wstring path = ToNetworkPath(WithoutEnclosingQuotes(original));
    const std::wstring ext = GetExt(path);
    const std::wstring folder = GetTempFolder() + L"\\Cache.tmp\\" + PreviewKindFolder(path) + L"\\" +
                                (ext.empty() ? L"___" : ToUpperText(ext));
    std::wstring name = AbbreviatePath(path, 100);
    // The longer patterns must be replaced before the last pass turns the remaining backslashes
    // into underscores. "D:\pics\a.bmp" becomes "D/pics_a.bmp", and "\\srv\pub\a.bmp" becomes
    // "/_srv_pub_a.bmp".
    ReplaceAll(name, L"\\...\\", L"_---/");
    ReplaceAll(name, L":\\", L"/");
    ReplaceAll(name, L"\\\\", L"/_");
    std::replace(name.begin(), name.end(), L'\\', L'_');
    return UnifyPathSep(folder + L"\\" + name + L".emf", L'\\');
}
