// Title-picture cache names below a temporary folder the test sets, and the
// kinds of files by extension with the product INI's lists.
#include <gtest/gtest.h>

#include <string>

#include "draw2d/FileKinds.h"
#include "draw2d/PreviewCache.h"
#include "draw2d/TitleCache.h"
#include "platform/FileTimes.h"
#include "system/FileTime.h"
#include "system/Files.h"
#include "system/ProfileINI.h"
#include "system/SettingsLocations.h"
#include "system/TempFolders.h"
#include "system/TextFiles.h"
#include "tests/system/TempEnv.h"

namespace {

// The name without the temporary folder before it ("!" when it is not
// below it).
std::wstring Below(const CString& name)
{
    // The folder must end in its separator, so that what remains starts with a folder name such as
    // KAVO.tmp.
    const CString temp = GetTempFolderCS();
    // A name shorter than the folder path comes back whole from Left, differs from it and so takes
    // the "!" branch.
    if (name.Left(temp.GetLength()) != temp)
        return L"!" + name.Std();
    return name.Mid(temp.GetLength()).Std();
}

// The text goes into the INI as it stands, with line ends spelled as a backslash and a letter.
// They turn into real line breaks when the list is read, as the check on GetTextExtList below
// shows.
void WriteDocIBList(const wchar_t* key, const wchar_t* escaped)
{
    ProfileINI ini(KAVO_ProfileName());
    ini.WriteString(L"DocIB", key, escaped);
}

} // namespace

TEST(TitleCacheNames, GoldenTable)
{
    // Must come before the table, because its names are computed while the array is initialised
    // and already contain the temporary folder.
    TempEnv env;
    struct Case {
        CString name;
        const wchar_t* expected;
    };
    // Widths 0 and 10 fall back to folder 00256, while 11 gives 00011. Separators, blanks and
    // question marks of the source path become underscores, so \d\a b.XYZ ends as _d_a_b.XYZ.emf.
    // For the TVK names the length of the code picks the folder: 4 characters go to TVK.Sys, 3 or
    // 5 to TVQ.Sys and 8 to TVK.Usr, where 12345678 is split into 1234\56. For the TGx names the
    // part before the underscore decides in the same way, and noscore, which has none, lands in
    // E\Er.
    const Case cases[] = {
        {TitleMFCacheNameImage(L"\\d\\a.bmp", 0), L"Cache.tmp\\CachMF\\DIB\\BMP\\00256\\_d_a.bmp.emf"},
        {TitleMFCacheNameImage(L"\\d\\a.bmp", 10), L"Cache.tmp\\CachMF\\DIB\\BMP\\00256\\_d_a.bmp.emf"},
        {TitleMFCacheNameImage(L"\\d\\a.bmp", 11), L"Cache.tmp\\CachMF\\DIB\\BMP\\00011\\_d_a.bmp.emf"},
        {TitleMFCacheNameImage(L"\\d\\a.bmp", 512), L"Cache.tmp\\CachMF\\DIB\\BMP\\00512\\_d_a.bmp.emf"},
        {TitleMFCacheNameImage(L"\\d\\a.???", 0), L"Cache.tmp\\CachMF\\Other\\___\\_d_a.___.emf"},
        {TitleMFCacheNameImage(L"\\d\\m.emf", 0), L"Cache.tmp\\CachMF\\_MF\\EMF\\_d_m.emf"},
        {TitleMFCacheNameImage(L"\\d\\m.Wmf", 0), L"Cache.tmp\\CachMF\\_MF\\WMF\\_d_m.Wmf"},
        {TitleMFCacheName(L""), L"KAVO.tmp\\CachKAVO\\Other\\___\\FileNameIsEmpty.emf"},
        {TitleMFCacheName(L"\\d\\p.tvr"), L"KAVO.tmp\\CachKAVO\\TVR\\Pers\\_d_p.tvr.emf"},
        {TitleMFCacheName(L"\\d\\xfrt1.txf"), L"KAVO.tmp\\CachKAVO\\TXF\\frt\\_d_xfrt1.txf.emf"},
        {TitleMFCacheName(L"\\d\\xFRT1.txf"), L"KAVO.tmp\\CachKAVO\\TXF\\FRT\\_d_xFRT1.txf.emf"},
        {TitleMFCacheName(L"\\d\\abc.txf"), L"KAVO.tmp\\CachKAVO\\TXF\\___\\_d_abc.txf.emf"},
        {TitleMFCacheName(L"\\d\\m.emf"), L"KAVO.tmp\\CachKAVO\\_MF\\_d_m.emf"},
        {TitleMFCacheName(L"\\d\\a.bmp"), L"KAVO.tmp\\CachKAVO\\Other\\bmp\\_d_a.bmp.emf"},
        {TitleMFCacheName(L"\\d\\a b.XYZ"), L"KAVO.tmp\\CachKAVO\\Other\\xyz\\_d_a_b.XYZ.emf"},
        {TitleMFCacheNameTVK(L"1234", L'P'), L"KAVO.tmp\\CachKAVO\\TVK.Sys\\1\\12\\1234_P.emf"},
        {TitleMFCacheNameTVK(L"12345678", L'P'), L"KAVO.tmp\\CachKAVO\\TVK.Usr\\1234\\56\\12345678.P.emf"},
        {TitleMFCacheNameTVK(L"123", L'P'), L"KAVO.tmp\\CachKAVO\\TVQ.Sys\\1\\12\\123_P.emf"},
        {TitleMFCacheNameTVK(L"12345", L'S'), L"KAVO.tmp\\CachKAVO\\TVQ.Sys\\12\\123\\12345_S.emf"},
        {TitleMFCacheNameTVK(L"\\p\\abcd.tvk", L'P'), L"KAVO.tmp\\CachKAVO\\TVK.Sys\\a\\ab\\abcd_P.emf"},
        {TitleMFCacheNameTVK(L"\\p\\abc.tvq", L'P'), L"KAVO.tmp\\CachKAVO\\TVQ.Sys\\a\\ab\\abc_P.emf"},
        {TitleMFCacheNameTVK(L"\\pat\\abcdefgh.tvk", L'P'),
         L"KAVO.tmp\\CachKAVO\\TVK.Usr\\abcd\\ef\\_pat_abcdefgh.tvk.P.emf"},
        {TitleMFCacheNameTVK(L"", L'P'), L"KAVO.tmp\\CachKAVO\\Other\\___\\TVx_NameIsEmpty.emf"},
        {TitleMFCacheNameTGx(L"A123_x", L"", L'S'), L"KAVO.tmp\\CachKAVO\\TGx.Sys\\A\\A1\\A123_x-S.emf"},
        {TitleMFCacheNameTGx(L"A123_x.EMF", L"", L'S'), L"KAVO.tmp\\CachKAVO\\TGx.Sys\\A\\A1\\A123_x-S.emf"},
        {TitleMFCacheNameTGx(L"noscore", L"", L'S'), L"KAVO.tmp\\CachKAVO\\TGx.Sys\\E\\Er\\noscore-S.emf"},
        {TitleMFCacheNameTGx(L"abc_1", L"", L'S'), L"KAVO.tmp\\CachKAVO\\TGx.Sys\\_\\a\\abc_1-S.emf"},
        {TitleMFCacheNameTGx(L"abcde_1", L"", L'S'), L"KAVO.tmp\\CachKAVO\\TGx.Sys\\_\\abc\\abcde_1-S.emf"},
        {TitleMFCacheNameTGx(L"abcdefgh_1", L"", L'S'), L"KAVO.tmp\\CachKAVO\\TGx.Usr\\abcd\\ef\\abcdefgh_1.S.emf"},
        {TitleMFCacheNameTGx(L"abcdefg_1", L"", L'S'), L"KAVO.tmp\\CachKAVO\\TGx.Usr\\abcd\\abcde\\abcdefg_1.S.emf"},
        {TitleMFCacheNameTGx(L"ab_1", L"", L'S'), L"KAVO.tmp\\CachKAVO\\TGx.Usr\\ab_1-S.emf"},
        {TitleMFCacheNameTGx(L".emf", L"", L'S'), L"KAVO.tmp\\CachKAVO\\Other\\___\\TGx_NameIsEmpty.emf"},
        {MakeCMF_OthFilesPath(), L"KAVO.tmp\\CachKAVO\\MakeCMF\\OthFiles.txt"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Below(k.name), k.expected);
    // Naming made the folders of the names.
    EXPECT_TRUE(FolderExistsW((GetTempFolderCS() + L"KAVO.tmp\\CachKAVO\\TVK.Usr\\1234\\56").Std()));
    // A code of no rule's length is named as any file.
    EXPECT_EQ(TitleMFCacheNameTVK(L"123456", L'P'), TitleMFCacheName(L"123456"));
    // The extension counts along with the length: three characters with .tvq have a rule in the
    // table above, but with .tvk they have none.
    EXPECT_EQ(TitleMFCacheNameTVK(L"\\p\\abc.tvk", L'P'), TitleMFCacheName(L"\\p\\abc.tvk"));
}

// The code is found anywhere in the file name, at its start as in bck9 or inside it as in xlftz,
// and keeps the case it is written in. A name without a known code gives three underscores.
TEST(TitleCacheNames, ViewCodes)
{
    const struct {
        const wchar_t* path;
        const wchar_t* code;
    } cases[] = {{L"\\d\\aprs1.txf", L"prs"}, {L"\\d\\aPln2.txf", L"Pln"}, {L"\\d\\bck9.txf", L"bck"},
                 {L"\\d\\abc.txf", L"___"},   {L"\\d\\frt.txf", L"frt"},  {L"\\d\\xlftz.txf", L"lft"}};
    for (const auto& k : cases)
        EXPECT_EQ(TitleViewCode(k.path), k.code) << k.path;
}

TEST(TitleCacheNames, ExistingPictureCachesWin)
{
    TempEnv env;
    // The source has to exist on disk, since the lookup compares its time with that of the cached
    // picture.
    const std::wstring source = env.Wide("/a.bmp");
    ASSERT_TRUE(SaveTextUTF8(source, L"x", false));
    // Cached under the picture root at the DIB width: that name wins.
    const CString a = TitleMFCacheNameImage(source.c_str(), 300);
    ASSERT_TRUE(SaveTextUTF8(a.Std(), L"emf", false));
    // Gives the cached file the time of the source, which makes it count as current. Its content
    // is no metafile, and the lookup accepts it all the same.
    CopyModTime(a, source.c_str());
    EXPECT_EQ(TitleMFCacheName(source.c_str()), a);
    // Stale (time far from the source's): removed; the next lookup names
    // the file in the product cache's "Other" folder.
    F_Time(a.Std()).SetMTime(FileModTime(source.c_str()).GetTime() - 600);
    // The cached file is now 600 seconds older than its source. The lookup that notices this
    // deletes it but still answers with the old name; only the call after it moves on to another
    // folder.
    EXPECT_EQ(TitleMFCacheName(source.c_str()), a);
    EXPECT_FALSE(FileExists(a));
    const CString name = TitleMFCacheName(source.c_str());
    EXPECT_EQ(name.Left(GetTempFolderCS().GetLength() + 24), GetTempFolderCS() + L"KAVO.tmp\\CachKAVO\\Other\\");
}

TEST(TitleCacheNames, FolderThatCannotBeMadeGivesNoGluedName)
{
    TempEnv env;
    const CString temp = GetTempFolderCS();
    // The temporary folder itself may not exist yet, and the file below needs it. The path is
    // passed without its closing separator.
    CreateFoldersCS(temp.Left(temp.GetLength() - 1));
    // A plain file takes the name Blocked, so no folder of that name can be made.
    ASSERT_TRUE(SaveTextUTF8((temp + L"Blocked").Std(), L"a file", false));
    // The part x is dropped, and the result still ends in a separator, so a file name can be
    // appended to it directly.
    EXPECT_EQ(TitleCacheFolder(L"Blocked", L"x"), temp + L"Blocked\\");
    // The empty part is skipped and leaves no doubled separator.
    EXPECT_EQ(TitleCacheFolder(L"Fine", L"x", L"", L"y"), temp + L"Fine\\x\\y\\");
}

TEST(FileKinds, FixedLists)
{
    // Case is ignored, but the extension has to match as a whole: emf2 is not taken for emf, nor
    // jpeg for a listed type.
    EXPECT_TRUE(IsPictureExt(L"\\d\\A.BMP"));
    EXPECT_TRUE(IsPictureExt(L"\\d\\a.itx"));
    EXPECT_FALSE(IsPictureExt(L"\\d\\a.jpeg"));
    EXPECT_FALSE(IsPictureExt(L"\\d\\a.gif"));
    EXPECT_TRUE(IsMetafileExt(L"\\d\\a.WMF"));
    EXPECT_FALSE(IsMetafileExt(L"\\d\\a.emf2"));
    EXPECT_TRUE(IsCsvExt(L"\\d\\a.CSV"));
    EXPECT_TRUE(IsTextExt(L"\\d\\a.txt"));
}

TEST(FileKinds, ListsFromTheProductIni)
{
    // These keys stay in the product INI until the end of the test deletes them, so every check in
    // between depends on them.
    WriteDocIBList(L"File_C_SV_Ext", L"dat\\r\\n");
    WriteDocIBList(L"File_Text_Ext", L"Txt\\r\\nlog\\r\\n");
    WriteDocIBList(L"File_ShellExt", L"stl\\r\\n\\r\\nobj\\r\\n");
    EXPECT_TRUE(IsCsvExt(L"\\d\\a.dat"));
    EXPECT_TRUE(IsCsvExt(L"\\d\\a.tsv")); // the fixed part
    EXPECT_TRUE(IsTextExt(L"\\d\\a.log"));
    EXPECT_TRUE(IsTextExt(L"\\d\\a.TXT"));
    EXPECT_FALSE(IsTextExt(L"\\d\\a.ini")); // no longer listed
    EXPECT_TRUE(IsShellExt(L"\\d\\noext"));  // the list holds an empty line
    // The list comes back as written, with Txt in its own case, although the comparison above
    // accepts TXT.
    EXPECT_EQ(GetTextExtList(), L"Txt\r\nlog\r\n");

    // Unchanged file: the cached lists answer. (Every read of the product
    // INI stamps the file, so the list read above counts as a change once.)
    IsCsvExt(L"\\d\\a.dat");
    // Taken after the extra call above has used up the pending change; taken earlier, the count
    // would rise by one within the loop.
    const int reads = FileKindListReads();
    for (int i = 0; i < 20; ++i)
        IsCsvExt(L"\\d\\a.dat");
    EXPECT_EQ(FileKindListReads(), reads);
    // A change shows at the next call.
    WriteDocIBList(L"File_C_SV_Ext", L"tbl\\r\\n");
    // The new list replaces the old one, so dat is gone while tbl is known.
    EXPECT_FALSE(IsCsvExt(L"\\d\\a.dat"));
    EXPECT_TRUE(IsCsvExt(L"\\d\\a.tbl"));

    // Failed EXPECT checks do not leave the test, so this clean-up runs even after one of them.
    ProfileINI ini(KAVO_ProfileName());
    // A null value deletes the key, after which the lists fall back to their built-in defaults.
    for (const wchar_t* key : {L"File_C_SV_Ext", L"File_Text_Ext", L"File_ShellExt"})
        ini.WriteString(L"DocIB", key, nullptr);
    EXPECT_FALSE(IsCsvExt(L"\\d\\a.tbl"));
    EXPECT_TRUE(IsShellExt(L"\\d\\a.tga")); // the defaults again
    EXPECT_FALSE(IsShellExt(L"\\d\\noext"));
    EXPECT_EQ(GetCsvExtList(), L"csv\r\ntsv\r\nssv\r\n");
}
