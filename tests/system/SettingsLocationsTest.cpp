/*
 * Covers where settings live and how their files are kept: the choice of the registry base, the
 * settings folder, the path of an INI file, its conversion to UTF-16, and the stamps by which
 * ProfileINI notices other writers. The base and the state of INI files are remembered between
 * calls, so tests call ResetRegKeyBase, open a snapshot or shift the clock to decide when a fresh
 * look is taken. IniPathForName does more than build a name: it also creates folders and converts
 * files. The fixture keeps the registry, documents and temporary folders of each test in a scratch
 * home.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/PrivateProfile.h"
#include "platform/SettingsSnapshot.h"
#include "system/Profile.h"
#include "system/ProfileINI.h"
#include "tests/common/ClockAhead.h"
#include "tests/system/SettingsFixture.h"

namespace {

using SettingsLocationsTest = SettingsFixture;

constexpr const wchar_t* kOld = L"Software\\GorvaNetrel\\KAVOWin32\\KAVO\\FilePath";

} // namespace

TEST_F(SettingsLocationsTest, RegistryBaseChoice)
{
    struct Case {
        const wchar_t* system; // "KAVO_System" of the old product, null: none
        int useOld;            // "UseOldGN", -1: missing
        const wchar_t* base;
    } cases[] = {
        {nullptr, -1, L"GorvaIT\\KAVO"},
        {L"", 1, L"GorvaIT\\KAVO"},
        {L"C:\\KAVO", -1, L"GorvaNetrel\\KAVOWin32"},
        {L"C:\\KAVO", 0, L"GorvaIT\\KAVO"},
        {L"C:\\KAVO", 2, L"GorvaNetrel\\KAVOWin32"},
    };
    // The old base is taken only if KAVO_System is present and not empty and UseOldGN is not 0. A
    // missing UseOldGN counts as consent: C:\KAVO with -1 selects the old base, with 0 the new
    // one, and an empty text stays with the new one even for 1.
    for (const Case& c : cases) {
        m_reg.SetString(HKEY_CURRENT_USER, L"Software\\GorvaNetrel\\KAVOWin32\\KAVO", nullptr, nullptr);
        // A null name deletes the key, so the values of the previous case cannot leak into this
        // one.
        m_reg.SetString(HKEY_CURRENT_USER, kOld, nullptr, nullptr);
        if (c.system)
            m_reg.SetString(HKEY_CURRENT_USER, kOld, L"KAVO_System", c.system);
        if (c.useOld >= 0)
            m_reg.SetInt(HKEY_CURRENT_USER, kOld, L"UseOldGN", c.useOld);
        // The base is remembered after the first call; without the reset later cases would see the
        // first answer.
        ResetRegKeyBase();
        EXPECT_EQ(c.base, GetRegKeyBase()) << c.useOld;
        // Choosing a base also records it as a value below the chosen key.
        EXPECT_EQ(c.base, m_reg.GetString(HKEY_CURRENT_USER, (std::wstring(L"Software\\") + c.base).c_str(),
                                          L"RegKey_Base は", L""));
    }
    // A default value redirects; the record stays below the chosen key.
    m_reg.SetString(HKEY_CURRENT_USER, kOld, nullptr, nullptr);
    // An empty value name addresses the default value of the key. The old product's key is deleted
    // before this, since the last case left it selecting the old base.
    m_reg.SetString(HKEY_CURRENT_USER, L"Software\\GorvaIT\\KAVO", L"", L"Other\\Key");
    ResetRegKeyBase();
    EXPECT_EQ(L"Other\\Key", GetRegKeyBase());
    EXPECT_EQ(L"Other\\Key", m_reg.GetString(HKEY_CURRENT_USER, L"Software\\GorvaIT\\KAVO", L"RegKey_Base は", L""));
    EXPECT_EQ(L"Software\\Other\\Key\\KAVO\\", GetProductRegRoot());
    EXPECT_EQ(L"Software\\Other\\Key\\KAVO\\ProfileINI", StampRegPath());
}

// An INI profile used by the destructor of a static object made before the
// settings folder, so after the run's folder list removed it at exit: only
// as the child of ProfileBuiltAtExitFindsItsFolder.
TEST(SettingsChild, ProfileAtExit)
{
    // In an ordinary run the variable is missing and the test passes without doing anything.
    if (!std::getenv("QUELT_SETTINGS_CHILD"))
        return;
    struct LateWriter {
        ~LateWriter() { Profile(L"Late").WriteInt(L"S", L"K", 2); }
    };
    // Static objects are destroyed in the reverse order of their construction. Made before the
    // settings folder is first asked for, this one outlives the list that removes the folder, and
    // its destructor then has to write where no folder is left.
    static LateWriter writer;
    SetAppContext(AppContext{true, L"", L"Quelt"});
    // Made for the run and empty: removed at exit before the writer runs.
    EXPECT_FALSE(GetSettingsFolder().IsEmpty());
}

TEST_F(SettingsLocationsTest, ProfileBuiltAtExitFindsItsFolder)
{
    ASSERT_TRUE(RunChildTest(L"SettingsChild.ProfileAtExit", L"QUELT_SETTINGS_CHILD=1"));
    // Looked at only after the child has ended. The value 2 can come from nowhere but the late
    // destructor, because the default given is 0.
    const std::wstring ini = m_env.Wide("/docs/Temp/GorvaIT/KAVO/_Setting/Late.ini");
    EXPECT_EQ(2u, GetPrivateProfileInt(L"S", L"K", 0, ini.c_str()));
}

TEST_F(SettingsLocationsTest, RelativePathJoins)
{
    // Separators of both kinds are stripped from the outer ends of each part and one backslash
    // joins them. An empty part adds no separator.
    EXPECT_EQ(L"a\\b", JoinRelPath(L"\\a\\", L"/b"));
    EXPECT_EQ(L"b", JoinRelPath(L"", L"/b/"));
    EXPECT_EQ(L"a", JoinRelPath(L"\\\\a//", L""));
    EXPECT_EQ(L"GorvaIT\\KAVO\\_Setting", GetSettingsSubfolder());
    EXPECT_FALSE(IsRootedPath(L"a\\"));
    EXPECT_EQ(L"x", DropLeadingSep(L"/x"));
}

TEST_F(SettingsLocationsTest, IniPathsAndTheSettingsFolder)
{
    const std::wstring temp = m_env.Wide("/docs/Temp/GorvaIT/KAVO/_Setting");
    // The first call does the work: it creates the folder below Temp, because the real settings
    // folder does not exist yet, and records it in the registry.
    EXPECT_EQ(temp + L"\\KAVO.ini", IniPathForName(L"KAVO"));
    EXPECT_TRUE(Exists(temp));
    EXPECT_EQ(temp, m_reg.GetString(HKEY_CURRENT_USER, L"Software\\GorvaIT\\KAVO\\KAVO", L"IniFullBase は", L""));
    // An .ini extension is recognized in any case and kept; another extension is not replaced but
    // gets .ini appended.
    EXPECT_EQ(temp + L"\\A.INI", IniPathForName(L"A.INI"));
    EXPECT_EQ(temp + L"\\x.txt.ini", IniPathForName(L"x.txt"));
    const std::wstring own = m_env.Wide("/own/deep/p");
    // A rooted path bypasses the settings folder, but still gets the extension and has its parent
    // folder created.
    EXPECT_EQ(own + L".ini", IniPathForName(own.c_str()));
    EXPECT_TRUE(Exists(m_env.Wide("/own/deep")));

    // Once the real settings folder exists it is used; "IniFullBase" overrides both.
    RunSh("mkdir -p \"$0/docs/GorvaIT/KAVO/_Setting\"", {m_env.Sys()});
    EXPECT_EQ(m_env.Wide("/docs/GorvaIT/KAVO/_Setting"), GetSettingsFolder());
    // This name is the override that is read. The record checked further up has one more character
    // at its end and is a separate value.
    m_reg.SetString(HKEY_CURRENT_USER, L"Software\\GorvaIT\\KAVO\\KAVO", L"IniFullBase", m_env.Wide("/base").c_str());
    EXPECT_EQ(m_env.Wide("/base\\KAVO.ini"), IniPathForName(L"KAVO"));
}

// Inside a settings snapshot a name's folder and file are checked once: a
// folder another process removes is made again in the next snapshot; an
// "IniFullBase" this process writes counts at once.
TEST_F(SettingsLocationsTest, SnapshotChecksAnIniPathOnce)
{
    const std::wstring path = m_env.Wide("/snap/a.ini");
    const std::wstring temp = m_env.Wide("/docs/Temp/GorvaIT/KAVO/_Setting");
    {
        const SettingsSnapshot snapshot;
        // Making the folder is a write of this process: the second call checks again.
        ASSERT_EQ(path, IniPathForName(path.c_str()));
        // This call finds the folder in place and settles the answer for the rest of the snapshot.
        ASSERT_EQ(path, IniPathForName(path.c_str()));
        ASSERT_TRUE(Exists(m_env.Wide("/snap")));
        RunSh("rm -r \"$0/snap\"", {m_env.Sys()});
        // The folder was removed by a shell, which the snapshot does not notice: the path is still
        // given and the folder stays missing.
        EXPECT_EQ(path, IniPathForName(path.c_str()));
        EXPECT_FALSE(Exists(m_env.Wide("/snap")));
        EXPECT_EQ(temp + L"\\KAVO.ini", IniPathForName(L"KAVO"));
        // The folder for KAVO was settled a moment ago, yet a registry write by this process takes
        // effect at once, even inside the snapshot.
        m_reg.SetString(HKEY_CURRENT_USER, L"Software\\GorvaIT\\KAVO\\KAVO", L"IniFullBase",
                        m_env.Wide("/base").c_str());
        EXPECT_EQ(m_env.Wide("/base\\KAVO.ini"), IniPathForName(L"KAVO"));
    }
    // The snapshot ended with the block, so the folder is checked again and made anew.
    EXPECT_EQ(path, IniPathForName(path.c_str()));
    EXPECT_TRUE(Exists(m_env.Wide("/snap")));
}

TEST_F(SettingsLocationsTest, AnsiIniConvertsOnceWithAHeader)
{
    const std::wstring path = m_env.Wide("/ini/old.ini");
    RunSh("mkdir -p \"$0/ini\"", {m_env.Sys()});
    // There is no byte order mark, so the file counts as ANSI text and is due for conversion.
    WriteBytes(path, "[S]\r\nK=abc\r\n");
    ASSERT_EQ(path, IniPathForName(path.c_str()));
    const std::string bytes = ReadBytes(path);
    ASSERT_EQ("\xFF\xFE", bytes.substr(0, 2));
    const std::wstring text = Utf16ToWide(bytes.substr(2), ByteOrder::LittleEndian);
    // One semicolon and 69 dashes give a line of 70 characters. The header opens and closes with
    // this line, and the old content follows directly after the second one.
    const std::wstring dashes = L";" + std::wstring(69, L'-') + L"\r\n";
    EXPECT_EQ(0u, text.find(dashes + L";\t"));
    EXPECT_NE(std::wstring::npos, text.find(L"\r\n" + dashes + L"[S]\r\nK=abc"));
    EXPECT_EQ(L"abc", ReadIniString(L"S", L"K", L"", path.c_str()));
    IniPathForName(path.c_str());
    // The file now starts with the byte order mark, so a second call must leave it as it is and
    // not add another header.
    EXPECT_EQ(bytes, ReadBytes(path));
}

// A settled UTF-16 file is looked at again only when its stamp changes: a
// removed folder is made again, and a rewrite that keeps the size and puts
// the modification time back is still converted.
TEST_F(SettingsLocationsTest, RememberedIniIsCheckedAgainAfterAChange)
{
    const std::wstring gone = m_env.Wide("/gone/a.ini");
    const std::wstring rewritten = m_env.Wide("/rewritten/b.ini");
    RunSh("mkdir -p \"$0/gone\" \"$0/rewritten\"", {m_env.Sys()});
    const std::string ansi = "[S]\r\nK=abcdefghijklm\r\n";
    std::string utf16 = "\xFF\xFE";
    // Builds UTF-16 little endian by hand: each ASCII character is followed by a zero byte.
    for (char c : std::string("[S]\r\nK=1\r\n"))
        utf16 += std::string{c, '\0'};
    // Both texts must have the same size or the change would show in the length: 5 + 15 + 2 = 22
    // bytes of ANSI against 2 + 2 * 10 = 22 with the mark.
    ASSERT_EQ(ansi.size(), utf16.size());
    WriteBytes(gone, utf16);
    WriteBytes(rewritten, utf16);
    struct stat before {};
    // Taken before the rewrite, so that the old times can be put back afterwards.
    ASSERT_EQ(0, ::stat(ToSysPath(rewritten).c_str(), &before));
    // Settled at once: the clock the program reads runs ahead.
    const ClockAhead ahead;
    for (const std::wstring& path : {gone, rewritten}) {
        ASSERT_EQ(path, IniPathForName(path.c_str()));
        ASSERT_EQ(utf16, ReadBytes(path));
    }

    RunSh("rm -r \"$0/gone\"", {m_env.Sys()});
    EXPECT_EQ(gone, IniPathForName(gone.c_str()));
    EXPECT_TRUE(Exists(m_env.Wide("/gone")));

    WriteBytes(rewritten, ansi);
    // Size and modification time now agree with the remembered file. The change time still
    // differs, since utimensat cannot set it back.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(0, utimensat(AT_FDCWD, ToSysPath(rewritten).c_str(), times, 0));
    EXPECT_EQ(rewritten, IniPathForName(rewritten.c_str()));
    EXPECT_EQ("\xFF\xFE", ReadBytes(rewritten).substr(0, 2));
    EXPECT_EQ(L"abcdefghijklm", ReadIniString(L"S", L"K", L"", rewritten.c_str()));
}

TEST_F(SettingsLocationsTest, UseIniForAppProfileMovesTheAppProfile)
{
    SetAppContext(AppContext{});
    EXPECT_EQ(0, UseIniForAppProfile());
    // Only the last part of the profile name is used for the file: "\x\Quelt" becomes Quelt.ini,
    // and the full path is stored in the application context.
    SetAppContext(AppContext{true, L"", L"\\x\\Quelt"});
    EXPECT_EQ(1, UseIniForAppProfile());
    EXPECT_EQ(m_env.Wide("/docs/Temp/GorvaIT/KAVO/_Setting/Quelt.ini"), GetAppContext().profileName);
}

TEST_F(SettingsLocationsTest, ProfileIniReadsWritesAndNoticesOtherWriters)
{
    const std::wstring folder = m_env.Wide("/docs/Temp/GorvaIT/KAVO/_Setting");
    {
        // The block ends the object's life, because the stamps examined below are written by the
        // destructor.
        ProfileINI kavo(L"KAVO");
        EXPECT_EQ(folder + L"\\KAVO.ini", kavo.GetStoreName());
        EXPECT_EQ(0, kavo.IsChangedByOther());
        EXPECT_EQ(1, kavo.WriteInt(L"S", L"K", 12));
        EXPECT_EQ(1, kavo.WriteDouble(L"S", L"D", 0.1234567891));
        EXPECT_EQ(12, kavo.GetInt(L"S", L"K", 0));
        EXPECT_EQ(0.1234567891, kavo.GetDouble(L"S", L"D", 0));
        // A null value name is refused with 0.
        EXPECT_EQ(0, kavo.WriteString(L"S", nullptr, L"x"));
    }
    const std::wstring ini = folder + L"\\KAVO.ini";
    const std::wstring stampName = StampValueName(ini.c_str()).Std();
    // The name consists of the 11-character prefix, 32 more characters and the full path of the
    // file, so each path has its own stamp.
    EXPECT_EQ(L"ThisMTimeS_", stampName.substr(0, 11));
    EXPECT_EQ(ini, stampName.substr(11 + 32));
    EXPECT_NE(0u, GetPrivateProfileInt(L"ProfileINI", L"ThisMTimeV", 0, ini.c_str()));
    {
        ProfileINI again(L"KAVO");
        EXPECT_EQ(0, again.IsChangedByOther());
        // The default 7 comes back, so the entry that was there before is gone while the profile
        // is open. Its destructor runs at the end of this block.
        EXPECT_EQ(7, static_cast<int>(GetPrivateProfileInt(L"ProfileINI", L"ThisMTimeV", 7, ini.c_str())));
    }
    // Another writer's stamp in the file.
    WritePrivateProfileString(L"ProfileINI", stampName.c_str(), L"1999/01/01 00:00:00", ini.c_str());
    ProfileINI changed(L"KAVO");
    EXPECT_EQ(1, changed.IsChangedByOther());

    EXPECT_EQ(folder + L"\\x.txt.ini", ProfileINI(L"x.txt").GetStoreName());
}

TEST_F(SettingsLocationsTest, ProfileIniConvertsANonUnicodeFile)
{
    const std::wstring path = m_env.Wide("/own/conv.ini");
    RunSh("mkdir -p \"$0/own\"", {m_env.Sys()});
    WriteBytes(path, "[S]\r\nK=\x82\xA0\r\n"); // Shift-JIS hiragana a
    ProfileINI conv(path.c_str());
    // The constructor has already converted the file, so the two Shift-JIS bytes are read as the
    // single character U+3042.
    EXPECT_EQ(L"\x3042", conv.GetString(L"S", L"K", L""));
    EXPECT_EQ("\xFF\xFE", ReadBytes(path).substr(0, 2));
    // An empty file is left alone by the constructor: it gets neither a byte order mark nor a
    // header.
    const std::wstring empty = m_env.Wide("/own/empty.ini");
    WriteBytes(empty, "");
    ProfileINI untouched(empty.c_str());
    EXPECT_TRUE(ReadBytes(empty).empty()); // stamped only at destruction
}
