/*
 * Turns the path or code of a source file into the path of its cached EMF, choosing the folder by
 * file kind, extension, size or code length. The name functions build the folder with
 * TitleCacheFolder and add an encoded file name; those for general files, patterns and blocks also
 * run CheckCachedEMF on the result. TitleMFCacheName asks TitleMFCacheNameImage first for pictures
 * and metafiles, and the pattern function falls back on TitleMFCacheName when no code rule fits.
 * Folders to be deleted later gather in three shared lists, each behind its own lock.
 */
#include "draw2d/TitleCache.h"

#include <mutex>
#include <set>

#include "draw2d/FileKinds.h"
#include "draw2d/PreviewCache.h"
#include "system/DelFiles.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/Profile.h"
#include "system/TempFolders.h"
#include "system/TextConv.h"

namespace {

// A deletion list that takes each folder once.
class FolderList {
public:
    void Register(const CString& folder)
    {
        // Trailing backslashes go first, so a folder written with and without one counts once;
        // letter case still tells entries apart.
        CString path = folder;
        while (!path.IsEmpty() && (path.Right(1) == L"\\"))
            path = path.Left(path.GetLength() - 1);
        // One lock covers both the set and the list, so two threads naming the same folder add it
        // once.
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_seen.insert(path.Std()).second)
            m_list.Add(path);
    }
    // The folder and the one above it.
    void RegisterWithParent(const CString& folder)
    {
        Register(folder);
        // The closing backslash is dropped so that GetFolderCS cuts at the one before it.
        CString path = folder.Left(folder.GetLength() - 1);
        Register(GetFolderCS(path));
    }

private:
    std::mutex m_lock;
    std::set<std::wstring> m_seen;
    DelFileE m_list;
};

// One deletion list per name builder: pictures, product files, patterns.
enum FolderListId { kImageFolders, kNameFolders, kPatternFolders };

FolderList& Folders(FolderListId id)
{
    // Built on first use. The array size must keep pace with FolderListId, whose values index it.
    static FolderList lists[3];
    return lists[id];
}

CString Sized(int value)
{
    CString s;
    // Zero padding gives size folders names of equal length: 300 becomes 00300.
    s.Format(L"%05d", value);
    return s;
}

// The short path of the name, made safe.
CString EncodedShortPath(const wchar_t* path) { return PathToCacheName(ShortenPath(path)); }

CString EmptyNameIn(const wchar_t* file) { return TitleCacheFolder(L"KAVO.tmp", L"CachKAVO", L"Other", L"___") + file; }

// The product cache names by extension (step 4 of TitleMFCacheName).
CString ProductCacheName(const wchar_t* path, const CString& ext, const CString& encoded, CString found)
{
    if (ext == L"tvr")
        return TitleCacheFolder(L"KAVO.tmp", L"CachKAVO", L"TVR", L"Pers") + encoded + L".emf";
    if (ext == L"txf")
        return TitleCacheFolder(L"KAVO.tmp", L"CachKAVO", L"TXF", TitleViewCode(path)) + encoded + L".emf";
    if (ext == L"emf")
        return TitleCacheFolder(L"KAVO.tmp", L"CachKAVO", L"_MF") + encoded;
    // found is still empty when the path is neither picture nor metafile. A picture whose image
    // name is not on disk also moves to the DIB folder of the current width; a metafile keeps its
    // name for the next test.
    if (found.IsEmpty() || (!FileExists(found) && IsPictureExt(path))) {
        const CString folder = TitleCacheFolder(L"KAVO.tmp", L"CachKAVO", L"DIB", Sized(GetDibWidth()));
        Folders(kNameFolders).Register(folder);
        found = folder + encoded + L".emf";
    }
    // Unless a file already exists under the name so far, the answer lies in Other under the
    // extension, so a source that reaches this step without a cached file ends here.
    if (found.IsEmpty() || !FileExists(found)) {
        const CString folder = TitleCacheFolder(L"KAVO.tmp", L"CachKAVO", L"Other", ext);
        Folders(kNameFolders).Register(folder);
        found = folder + encoded + L".emf";
    }
    return found;
}

// The folder of a TVK or TVQ code base; empty for no rule.
CString PatternFolder(const CString& base, bool tvq)
{
    // The length of the base picks the tree: "AB12" goes to TVK.Sys\A\AB, "ABC12" as tvq to
    // TVQ.Sys\AB\ABC, "ABCD1234" to TVK.Usr\ABCD\12. For lengths 4 and 8 the flag plays no part.
    const int m = base.GetLength();
    if (m == 4)
        return TitleCacheFolder(L"KAVO.tmp", L"CachKAVO", L"TVK.Sys", base.Left(1), base.Left(2));
    if (m == 3 && tvq)
        return TitleCacheFolder(L"KAVO.tmp", L"CachKAVO", L"TVQ.Sys", base.Left(1), base.Left(2));
    if (m == 5 && tvq)
        return TitleCacheFolder(L"KAVO.tmp", L"CachKAVO", L"TVQ.Sys", base.Left(2), base.Left(3));
    if (m == 8)
        return TitleCacheFolder(L"KAVO.tmp", L"CachKAVO", L"TVK.Usr", base.Left(4), base.Mid(4, 2));
    return CString();
}

// The folder of a TGx key.
CString BlockFolder(const CString& key)
{
    const int k = key.GetLength();
    switch (k) {
    case 4: return TitleCacheFolder(L"KAVO.tmp", L"CachKAVO", L"TGx.Sys", key.Left(1), key.Left(2));
    case 3: return TitleCacheFolder(L"KAVO.tmp", L"CachKAVO", L"TGx.Sys", L"_", key.Left(1));
    case 5: return TitleCacheFolder(L"KAVO.tmp", L"CachKAVO", L"TGx.Sys", L"_", key.Left(3));
    case 8: return TitleCacheFolder(L"KAVO.tmp", L"CachKAVO", L"TGx.Usr", key.Left(4), key.Mid(4, 2));
    default:
        // Six characters "ABCDEF" give TGx.Usr\ABC\ABCD. With two or fewer both parts are empty
        // and TitleCacheFolder leaves them out.
        return TitleCacheFolder(L"KAVO.tmp", L"CachKAVO", L"TGx.Usr", k > 3 ? key.Left(k - 3) : CString(),
                                k > 2 ? key.Left(k - 2) : CString());
    }
}

} // namespace

CString TitleCacheFolder(const wchar_t* first, const wchar_t* second, const wchar_t* third, const wchar_t* fourth,
                         const wchar_t* fifth)
{
    const CString temp = GetTempFolderCS();
    CString path = temp + first;
    for (const wchar_t* part : {second, third, fourth, fifth})
        if (part && *part)
            path += CString(L"\\") + part;
    if (IsFolderW(path.Std()) || CreateFoldersCS(path))
        return path + L"\\";
    return temp + first + L"\\";
}

CString TitleMFCacheNameImage(const wchar_t* path, UINT size)
{
    CString ext = GetExtCS(path);
    // A question mark is not allowed in a Windows folder name.
    if (ext == L"???")
        ext = L"___";
    ext.MakeUpper();
    const CString s = Sized(size <= 10 ? 256 : int(size));
    const CString encoded = EncodedShortPath(path);
    if (IsPictureExt(path)) {
        const CString folderA = TitleCacheFolder(L"Cache.tmp", L"CachMF", L"DIB", ext, s);
        Folders(kImageFolders).RegisterWithParent(folderA);
        const CString a = folderA + encoded + L".emf";
        // The name by extension and shortened path wins if its file exists. The second name, built
        // from the path as given, is used only for a file already there; with neither on disk the
        // first is returned.
        if (FileExists(a))
            return a;
        const CString folderB = TitleCacheFolder(L"Cache.tmp", L"CachMF", L"DIB", s);
        Folders(kImageFolders).Register(folderB);
        const CString b = folderB + PathToCacheName(path) + L".emf";
        return FileExists(b) ? b : a;
    }
    const bool metafile = IsMetafileExt(path);
    const CString folder = TitleCacheFolder(L"Cache.tmp", L"CachMF", metafile ? L"_MF" : L"Other", ext);
    Folders(kImageFolders).Register(folder);
    return folder + encoded + (metafile ? L"" : L".emf");
}

CString TitleMFCacheName(const wchar_t* path)
{
    if (!path || !*path)
        return EmptyNameIn(L"FileNameIsEmpty.emf");
    const CString ext = GetExtLowerCS(path);
    CString found;
    if (IsPictureExt(path) || IsMetafileExt(path))
        found = TitleMFCacheNameImage(path, UINT(GetDibWidth()));
    found = ProductCacheName(path, ext, EncodedShortPath(path), found);
    CheckCachedEMF(found, path);
    return found;
}

CString TitleMFCacheNameTVK(const wchar_t* name, wchar_t letter)
{
    if (!name || !*name)
        return EmptyNameIn(L"TVx_NameIsEmpty.emf");
    const CString given(name);
    const CString ext = GetExtLowerCS(name);
    const int n = given.GetLength();
    // Any text of 3 to 8 characters is taken as a code, whatever its extension; other lengths need
    // tvk or tvq to stay here.
    const bool coded = n >= 3 && n <= 8;
    if (ext != L"tvk" && ext != L"tvq" && !coded)
        return TitleMFCacheName(name);
    const CString base = coded ? given : GetBaseNameCS(name);
    // For a code the length stands in for the extension: 3 and 5 mean tvq, matching the rules in
    // PatternFolder.
    const bool tvq = coded ? (n == 3 || n == 5) : ext == L"tvq";
    const int m = base.GetLength();
    CString file = base + (m <= 6 ? L"_" : L".") + CString(letter, 1);
    const CString userFolder = GetUser_PatData();
    // An eight-character base whose path does not begin with the user's pattern folder is named
    // from the path, since the base alone could be the same in two folders.
    if (m == 8 && given.Left(userFolder.GetLength()).CompareNoCase(userFolder) != 0)
        file = EncodedShortPath(name) + L"." + CString(letter, 1);
    const CString folder = PatternFolder(base, tvq);
    // Lengths without a rule, such as 6 and 7, are handled as ordinary files.
    if (folder.IsEmpty())
        return TitleMFCacheName(name);
    Folders(kPatternFolders).RegisterWithParent(folder);
    const CString result = folder + file + L".emf";
    CheckCachedEMF(result, name);
    return result;
}

CString TitleMFCacheNameTGx(const wchar_t* codeName, const wchar_t* source, wchar_t letter)
{
    CString o(codeName ? codeName : L"");
    if (o.Right(4).CompareNoCase(L".emf") == 0)
        o = o.Left(o.GetLength() - 4);
    if (o.IsEmpty())
        return EmptyNameIn(L"TGx_NameIsEmpty.emf");
    const int cut = o.Find(L'_');
    // The key is the text before the first underscore: "AB12_7" with letter x gives key AB12 and
    // file AB12_7-x.emf. Without an underscore the key Err_ has four characters and leads to
    // TGx.Sys\E\Er.
    const CString key = cut < 0 ? CString(L"Err_") : o.Left(cut);
    const CString file = o + (key.GetLength() <= 6 ? L"-" : L".") + CString(letter, 1);
    const CString result = BlockFolder(key) + file + L".emf";
    CheckCachedEMF(result, source);
    return result;
}

// Creates the folder when it is missing, but not the text file.
CString MakeCMF_OthFilesPath() { return TitleCacheFolder(L"KAVO.tmp", L"CachKAVO", L"MakeCMF") + L"OthFiles.txt"; }

CString TitleViewCode(const wchar_t* path)
{
    const CString title = GetBaseNameCS(path);
    // From "Wallprs1" this takes "prs1" and then "prs". The comparison ignores case, and v keeps
    // the spelling of the title.
    const CString v = title.Right(4).Left(3);
    for (const wchar_t* code : {L"prs", L"prc", L"pln", L"rgt", L"frt", L"lft", L"bck"})
        if (v.CompareNoCase(code) == 0)
            return v;
    return L"___";
}

int GetDibWidth() { return GetProductInt(L"PlnCtrl", L"DIB_WIDTH", 300); }
