/*
 * Follows rescue copies from the path of a document to the bytes on disk. RescueFolderOf,
 * RescuePathCS and GetRescuePath turn a path into a place below TEMP\Rescue; CopyToRescue and
 * BackupToDatedFolder copy an existing file there, while a Rescue object has its document
 * serialize itself, on every tenth Tick or on request. The numbered files of a Rescue object last
 * only as long as the object, so several tests put it in an inner block and look at the folder
 * again after its destruction. The settings fixture gives each test its own temporary folder.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "platform/EntryIdentity.h"
#include "system/Files.h"
#include "system/Profile.h"
#include "system/ProfileCache.h"
#include "system/Rescue.h"
#include "system/SettingsLocations.h"
#include "system/TempFolders.h"
#include "tests/system/SettingsFixture.h"

namespace {

// A document that stores one number through its archive and counts its
// stores.
class FakeDoc : public CDocument {
public:
    void Serialize(CArchive& ar) override
    {
        ++m_stores;
        ar << m_value;
    }
    // Lets a test tell a backup that was refused before storing from one that ran.
    int m_stores = 0;
    // As a four-byte little-endian integer this gives the file content 2a 00 00 00 that the tests
    // compare with.
    int m_value = 42;
};

class RescueTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        RunSh("mkdir -p \"$0/c\"", {m_env.Sys()});
    }
    // TEMP\Rescue, without a trailing separator.
    static std::wstring Root() { return GetTempFolder() + L"Rescue"; }
    static bool Below(const std::wstring& path, const std::wstring& folder)
    {
        // The separator is part of the comparison, so a sibling such as "Rescue2" does not count
        // as below "Rescue", and neither does the folder itself.
        return path.compare(0, folder.size() + 1, folder + L"\\") == 0;
    }
    static void Put(const std::wstring& path, const std::string& bytes)
    {
        RunSh("mkdir -p \"$(dirname \"$0\")\"", {ToSysPath(path)});
        WriteBytes(path, bytes);
    }
    static std::string Get(const std::wstring& path)
    {
        // The marker keeps a missing file apart from an empty one.
        return FileExistsW(path) ? ReadBytes(path) : "<missing>";
    }
    // The entries of a folder (system listing), one per line, sorted.
    std::string Listing(const std::wstring& folder) const
    {
        const std::string out = m_env.Sys() + "/listing";
        // The listing is written outside the listed folder, so it does not show up in its own
        // result as long as that folder is not the scratch root. The -A option leaves out "." and
        // "..".
        RunSh("ls -1A \"$0\" > \"$1\" 2>/dev/null", {ToSysPath(folder), out});
        return SysFileExists(out) ? ReadSysFile(out) : "";
    }
};

} // namespace

TEST_F(RescueTest, FolderMappingStaysBelowTheRescueRoot)
{
    const std::wstring up12 = [] {
        std::wstring s;
        for (int i = 0; i < 12; ++i)
            s += L"\\..";
        return s;
    }();
    // Drive colons, slashes and percent signs all turn into separators, so C:/a%b\c:d becomes
    // \C\a\b\c\d. The last part is cut off as a file name, which leaves nothing of "f.txt" but the
    // root itself. Steps up stop at the drive, or at server and share: C:\Data\..\..\..\etc keeps
    // its C and gives \C\etc.
    const struct {
        std::wstring path;
        std::wstring mapped; // below TEMP\Rescue
    } cases[] = {
        {L"C:\\Users\\x\\a.tvk", L"\\C\\Users\\x"},
        {L"\\\\srv\\share\\d\\f.txt", L"\\srv\\share\\d"},
        {L"C:/a%b\\c:d\\f.txt", L"\\C\\a\\b\\c\\d"},
        {L"\\home\\u\\.\\a\\..\\b\\f.txt", L"\\home\\u\\b"},
        // A ".." above the root is dropped instead of climbing out.
        {L"C:\\Data\\..\\..\\..\\etc\\f.txt", L"\\C\\etc"},
        {L"\\\\srv\\share\\..\\..\\x\\f.txt", L"\\srv\\share\\x"},
        {L"\\a" + up12 + L"\\etc\\f.txt", L"\\etc"},
        // Steps made by the mapping's own separators were part of a name.
        {L"C:\\x\\a%..%..%..\\f.txt", L"\\C\\x\\a"},
        {L"f.txt", L""},
    };
    for (const auto& c : cases) {
        const std::wstring folder = RescueFolderOf(c.path, false);
        EXPECT_EQ(folder, Root() + c.mapped) << c.path;
        // Passing false only computes the path; nothing may appear on disk.
        EXPECT_FALSE(FolderExistsW(folder)) << c.path;
    }
    // An existing folder maps itself; create makes it.
    const std::wstring docs = m_env.Wide("/c/Docs");
    RunSh("mkdir -p \"$0\"", {ToSysPath(docs)});
    const std::wstring made = RescueFolderOf(docs, true);
    EXPECT_TRUE(Below(made, Root()));
    EXPECT_EQ(made.substr(made.size() - 5), L"\\Docs");
    EXPECT_TRUE(FolderExistsW(made));
}

TEST_F(RescueTest, CopyToRescueNumbersItsCopies)
{
    const std::wstring source = m_env.Wide("/c/Data/a.tvk");
    Put(source, "v1");
    // The scratch path starts with a separator and has no drive, so its mapping is simply the root
    // followed by the path.
    const std::wstring folder = Root() + m_env.Wide("/c/Data");
    // Numbers start at 000 and step over names already taken; without numbering the plain name is
    // used.
    EXPECT_EQ(CopyToRescue(source, true), folder + L"\\a.000.tvk");
    EXPECT_EQ(CopyToRescue(source, true), folder + L"\\a.001.tvk");
    EXPECT_EQ(CopyToRescue(source, false), folder + L"\\a.tvk");
    EXPECT_EQ(Get(folder + L"\\a.001.tvk"), "v1");
    // A source that does not exist yields an empty path instead of the name of a copy.
    EXPECT_EQ(CopyToRescue(m_env.Wide("/c/Data/missing.tvk"), true), L"");
}

TEST_F(RescueTest, CopyToRescueGivesNothingWhenEveryNumberIsTaken)
{
    const std::wstring source = m_env.Wide("/c/Data/a.tvk");
    Put(source, "new");
    const std::wstring folder = Root() + m_env.Wide("/c/Data");
    Put(folder + L"\\a.tvk", "unnumbered");
    // Occupies all numbers from 000 to 999, the whole range that three digits allow.
    for (int i = 0; i < 1000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "/a.%03d.tvk", i);
        WriteSysFile(ToSysPath(folder) + name, "");
    }
    EXPECT_EQ(CopyToRescue(source, true), L"");
    // Running out of numbers must not fall back to the plain name, which would overwrite the older
    // copy.
    EXPECT_EQ(Get(folder + L"\\a.tvk"), "unnumbered");
    // One number free again: that one.
    RunSh("rm \"$0/a.500.tvk\"", {ToSysPath(folder)});
    EXPECT_EQ(CopyToRescue(source, true), folder + L"\\a.500.tvk");
}

TEST_F(RescueTest, CopyOfAPathThatClimbsStaysBelowTheRoot)
{
    // On the system "/.." is "/", so this path names the file below: a
    // mapping that only dropped the climbs would put its copy next to the
    // file itself.
    const std::wstring source = m_env.Wide("/c/x/a.tvk");
    Put(source, "data");
    std::wstring climbing = m_env.Wide("/c/x");
    // 40 steps are more than the scratch folder is deep, so the system ends at "/" and then
    // follows source down again.
    for (int i = 0; i < 40; ++i)
        climbing += L"\\..";
    climbing += source;
    const std::wstring copy = CopyToRescue(climbing, false);
    ASSERT_FALSE(copy.empty());
    EXPECT_TRUE(Below(copy, Root())) << copy;
    // The first steps cancel the scratch folders, the surplus ones are dropped, and the source
    // path is then appended to an empty mapping. The result equals that of the direct path.
    EXPECT_EQ(copy, Root() + source);
    EXPECT_EQ(Get(copy), "data");
}

TEST_F(RescueTest, ShortenedFormOnlyWhereItsFolderExists)
{
    const wchar_t* path = L"C:\\Documents and Settings\\u\\Local Settings\\My Documents\\Documents\\x.tvk";
    const std::wstring mapped = Root() + L"\\C\\Documents and Settings\\u\\Local Settings\\My Documents\\Documents";
    // No shortened folder exists yet, so the long form is used, and the call creates it. This has
    // to come before the shortened folder is made below.
    EXPECT_EQ(RescuePathCS(path, 1), mapped + L"\\");
    EXPECT_TRUE(FolderExistsW(mapped));

    const std::wstring shortened = Root() + L"\\C_\\D&S\\u\\L_S_\\MyDoc\\Doc";
    ASSERT_TRUE(CreateFolders(shortened));
    // Both forms exist now and the shortened one wins.
    EXPECT_EQ(RescuePathCS(path, 1), shortened + L"\\");
    // C_\D&S already exists from the step above, but A_U_ below it does not. A partly existing
    // shortened path is not enough, so the long form is still given.
    EXPECT_EQ(RescuePathCS(L"C:\\Documents and Settings\\All Users\\x.tvk", 0), Root() + L"\\C\\Documents and Settings\\All Users\\");
    ASSERT_TRUE(CreateFolders(Root() + L"\\C_\\D&S\\A_U_"));
    EXPECT_EQ(RescuePathCS(L"C:\\Documents and Settings\\All Users\\x.tvk", 0), Root() + L"\\C_\\D&S\\A_U_\\");
    // Steps up stay below the root: TEMP\Rescue\C_ exists, its parents too.
    EXPECT_EQ(RescuePathCS(L"C:\\a\\..\\..\\..\\..\\x.tvk", 1), Root() + L"\\C_\\");
}

TEST_F(RescueTest, BackupToDatedFolder)
{
    const std::wstring source = m_env.Wide("/c/Data/b.tvk");
    // Must run before the file is written: a missing source makes the backup fail.
    EXPECT_FALSE(BackupToDatedFolder(source.c_str()));
    Put(source, "dated");
    ASSERT_TRUE(BackupToDatedFolder(source.c_str()));
    // Comes with a trailing separator, so the date can be appended directly. The copy lands in
    // folder\YYYYMMDD\HHMMSS\b.tvk.
    const std::wstring folder = RescuePathCS(source.c_str(), 0).Std();
    const std::string dates = Listing(folder);
    // The pattern has to match the whole listing, so this also proves that exactly one entry was
    // made.
    ASSERT_TRUE(std::regex_match(dates, std::regex("20[0-9]{6}\n"))) << dates;
    // The listing ends in a line feed, which must not become part of the path.
    const std::wstring dated = folder + std::wstring(dates.begin(), dates.end() - 1);
    const std::string times = Listing(dated);
    ASSERT_TRUE(std::regex_match(times, std::regex("[0-2][0-9][0-5][0-9][0-6][0-9]\n"))) << times;
    EXPECT_EQ(Get(dated + L"\\" + std::wstring(times.begin(), times.end() - 1) + L"\\b.tvk"), "dated");
}

TEST_F(RescueTest, TicksBackUpEveryTenthAndKeepNumberedCopiesWhileAlive)
{
    FakeDoc doc;
    doc.SetPathName(m_env.Wide("/c/Data/stone.tvk").c_str());
    const std::wstring folder = RescuePathCS(doc.GetPathName(), 1).Std();
    {
        // Lives in its own block so that its destructor has run before the last two expectations.
        Rescue rescue;
        EXPECT_TRUE(rescue.SetDoc(&doc));
        int backups = 0;
        // 25 calls reach the count of ten twice, at the 10th and the 20th, and leave five over:
        // two backups and two stores.
        for (int i = 0; i < 25; ++i)
            backups += rescue.Tick() ? 1 : 0;
        EXPECT_EQ(backups, 2);
        EXPECT_EQ(doc.m_stores, 2);
        EXPECT_EQ(rescue.GetLastBackup(), folder + L"stone.tvk");
        EXPECT_EQ(Get(folder + L"stone.tvk"), std::string("\x2a\0\0\0", 4));
        EXPECT_TRUE(FileExistsW(folder + L"stone.001.tvk"));
        EXPECT_FALSE(FileExistsW(folder + L"stone.002.tvk"));
    }
    // The destructor removes the numbered copy and leaves the plain one in place.
    EXPECT_FALSE(FileExistsW(folder + L"stone.001.tvk"));
    EXPECT_TRUE(FileExistsW(folder + L"stone.tvk"));
}

TEST_F(RescueTest, SaveLeavesATimeStampedCopy)
{
    FakeDoc doc;
    doc.SetPathName(m_env.Wide("/c/Data/save.tvk").c_str());
    const std::wstring folder = RescuePathCS(doc.GetPathName(), 1).Std();
    {
        Rescue rescue;
        rescue.SetDoc(&doc);
        // Nine ticks leave the count one short of a backup. Save starts it again, so the following
        // tick is the first of a new ten and not the tenth.
        for (int i = 0; i < 9; ++i)
            rescue.Tick();
        EXPECT_TRUE(rescue.Save());
        EXPECT_FALSE(rescue.Tick()); // the count restarted
    }
    const std::string names = Listing(folder);
    // After destruction two files remain: the plain copy and one with a 14-digit time stamp. The
    // stamped name sorts first because digits come before letters.
    EXPECT_TRUE(std::regex_match(names, std::regex("save\\.20[0-9]{12}\\.tvk\nsave\\.tvk\n"))) << names;
}

TEST_F(RescueTest, BackupRefusals)
{
    Rescue empty;
    EXPECT_FALSE(empty.Backup(false)); // no document

    // "AutoBackup" 0 stops the automatic backups only.
    Env(KAVO_ProfileName()).WriteInt(L"Rescue", L"AutoBackup", 0);
    // Drops cached reads, so that the setting written just above is the one the Rescue object
    // sees.
    ResetProfileCache();
    FakeDoc doc;
    doc.SetPathName(m_env.Wide("/c/Data/off.tvk").c_str());
    Rescue rescue;
    rescue.SetDoc(&doc);
    EXPECT_FALSE(rescue.Backup(true));
    // The refusal comes before the document is asked to serialize.
    EXPECT_EQ(doc.m_stores, 0);
    EXPECT_TRUE(rescue.Backup(false));

    // A target that cannot be created.
    FakeDoc blocked;
    blocked.SetPathName(m_env.Wide("/c/Data/dir.tvk").c_str());
    // Makes a folder under the very name the backup file would get, so the file cannot be opened
    // for writing.
    ASSERT_TRUE(CreateFolders(rescue.GetRescuePath(blocked.GetPathName()).Std()));
    Rescue rescueBlocked;
    rescueBlocked.SetDoc(&blocked);
    EXPECT_FALSE(rescueBlocked.Backup(false));
    // A failed backup is not recorded as the last one.
    EXPECT_TRUE(rescueBlocked.GetLastBackup().IsEmpty());
}

TEST_F(RescueTest, DocumentWithoutPathUsesTitleAndFilterExtension)
{
    // The fields are separated by line feeds, and the first, the window title, is empty. The
    // extension ".tvk" is the fifth field.
    CDocTemplate docTemplate(L"\nPattern\nPattern\nPattern files (*.tvk)\n.tvk\n");
    FakeDoc doc;
    doc.SetTitle(L"Untitled");
    doc.SetDocTemplate(&docTemplate);
    Rescue rescue;
    rescue.SetDoc(&doc);
    ASSERT_TRUE(rescue.Save());
    // Without a path there is no folder to map, so the file goes directly into the rescue root,
    // named by title plus extension.
    EXPECT_EQ(rescue.GetLastBackup(), Root() + L"\\Untitled.tvk");
    EXPECT_EQ(Get(Root() + L"\\Untitled.tvk"), std::string("\x2a\0\0\0", 4));
    // A whole path used as the name keeps its steps up inside the folder.
    const CString odd = rescue.GetRescuePath(L"..\\..\\..\\x?");
    EXPECT_EQ(odd, Root() + L"\\x?");
}
