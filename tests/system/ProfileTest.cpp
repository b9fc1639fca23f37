/*
 * Checks how settings travel between a Profile, its cache and the store behind it, which is the
 * registry or an INI file depending on the application context. The tests change the store
 * directly through m_reg to act as another process, then read through the Profile to see whether
 * the cache or the store answered. Switches below the Debug key are set before the Profile is
 * built, since its setup reads them. Further tests cover the trace log, the log section and the
 * lock around the settings.
 */
#include <gtest/gtest.h>

#include "platform/PrivateProfile.h"
#include "system/CriticalS.h"
#include "system/Profile.h"
#include "tests/system/SettingsFixture.h"

namespace {

using ProfileTest = SettingsFixture;

// The backslash makes this section two nested registry keys, not one key with a long name.
const std::wstring kSec = L"Position\\Dialog_2002_08";

} // namespace

TEST_F(ProfileTest, ValuesLiveBelowTheApplicationKeyAndNullArgumentsTouchNothing)
{
    Profile app;
    EXPECT_EQ(L"Quelt", app.GetStoreName());
    EXPECT_EQ(L"Software\\GorvaIT\\KAVO\\Quelt\\Position\\Dialog_2002_08",
              RegSectionPath(app.GetStoreName(), kSec.c_str()));
    EXPECT_EQ(1, app.WriteInt(kSec.c_str(), L"X", 5));
    EXPECT_EQ(1, app.WriteString(kSec.c_str(), L"Name", L"abc"));
    EXPECT_EQ(5, m_reg.GetInt(HKEY_CURRENT_USER, AppKey(kSec).c_str(), L"X", -1));
    EXPECT_EQ(L"abc", m_reg.GetString(HKEY_CURRENT_USER, AppKey(kSec).c_str(), L"Name", L""));

    Env product(L"KAVO");
    // The stored folder gains a trailing backslash, which both the product lookup and the raw
    // registry value show. A folder that was not set comes back as the current directory.
    EXPECT_EQ(1, product.SetFilePath(L"List", L"\\data\\list"));
    EXPECT_EQ(L"\\data\\list\\", GetProductListFolder());
    EXPECT_EQ(L".\\", GetProductSystemFolder());
    EXPECT_EQ(L"\\data\\list\\", m_reg.GetString(HKEY_CURRENT_USER, L"Software\\GorvaIT\\KAVO\\KAVO\\FilePath",
                                                  L"List", L""));

    // A null section or key makes a read return the caller's default, and a null default comes
    // back as empty text. Writes with a null section report 0, and the 5 stored earlier must
    // survive them.
    EXPECT_EQ(7, app.GetInt(nullptr, L"X", 7));
    EXPECT_EQ(7, app.GetInt(kSec.c_str(), nullptr, 7));
    EXPECT_EQ(L"", app.GetString(kSec.c_str(), nullptr, nullptr));
    EXPECT_EQ(0, app.WriteInt(nullptr, L"X", 1));
    EXPECT_EQ(0, app.WriteString(nullptr, L"X", L"t"));
    EXPECT_EQ(5, app.GetInt(kSec.c_str(), L"X", 0));

    // A null text deletes the value, a null key the section.
    EXPECT_EQ(1, app.WriteString(kSec.c_str(), L"Name", nullptr));
    EXPECT_EQ(L"gone", app.GetString(kSec.c_str(), L"Name", L"gone"));
    EXPECT_EQ(1, app.WriteString(kSec.c_str(), nullptr, nullptr));
    EXPECT_EQ(-1, app.GetInt(kSec.c_str(), L"X", -1));
}

// The cache holds what the store returned, never a caller's default.
TEST_F(ProfileTest, AbsentKeyAnswersEachCallersOwnDefault)
{
    Profile app;
    EXPECT_EQ(7, app.GetInt(L"S", L"Missing", 7));
    EXPECT_EQ(9, app.GetInt(L"S", L"Missing", 9));
    EXPECT_EQ(L"first", app.GetString(L"S", L"MissingText", L"first"));
    EXPECT_EQ(L"second", app.GetString(L"S", L"MissingText", L"second"));
}

TEST_F(ProfileTest, CacheClearsOnlyOnAnAddAfterTenSecondsAndMatchesIgnoringCase)
{
    Profile app;
    ASSERT_EQ(1, app.WriteInt(L"Position", L"Left", 1));
    m_reg.SetInt(HKEY_CURRENT_USER, AppKey(L"Position").c_str(), L"Left", 2); // another process
    // Still 1 although the registry already holds 2, which proves that the cache answered, and
    // that it matched the names in another case.
    EXPECT_EQ(1, app.GetInt(L"position", L"LEFT", 0));
    AdvanceSeconds(60); // lookups alone never clear
    EXPECT_EQ(1, app.GetInt(L"Position", L"Left", 0));
    // Sixty seconds have passed, but an absent key adds nothing to the cache, so nothing is
    // cleared. The absence is not remembered either, or the 3 stored next would not be found.
    EXPECT_EQ(0, app.GetInt(L"Other", L"Key", 0)); // absent: nothing added
    m_reg.SetInt(HKEY_CURRENT_USER, AppKey(L"Other").c_str(), L"Key", 3);
    EXPECT_EQ(3, app.GetInt(L"Other", L"Key", 0)); // an add: the cache is cleared first
    // The entry was dropped when the other key was added, so this read reaches the store and sees
    // 2 at last.
    EXPECT_EQ(2, app.GetInt(L"Position", L"Left", 0));
}

TEST_F(ProfileTest, CacheSwitchAtZeroCachesNothing)
{
    m_reg.SetInt(HKEY_CURRENT_USER, AppKey(L"Debug\\2009_09").c_str(), L"UseProfileCache", 0);
    Profile app;
    EXPECT_EQ(0, GetProfileCacheSwitch());
    EXPECT_TRUE(IsProfileCacheSwitchPending()); // the unnamed profile keeps reading it
    app.WriteInt(L"S", L"K", 1);
    m_reg.SetInt(HKEY_CURRENT_USER, AppKey(L"S").c_str(), L"K", 2);
    // With caching on, the earlier write would have answered 1 here.
    EXPECT_EQ(2, app.GetInt(L"S", L"K", 0));
    // Nothing is taken into the cache, so the call reports 0 and the lookup after it finds no
    // entry, which is -1.
    EXPECT_EQ(0, app.CacheInt(L"S", L"K", 5));
    EXPECT_EQ(-1, app.FindCachedInt(L"S", L"K"));
    Profile named(L"KAVO");
    EXPECT_FALSE(IsProfileCacheSwitchPending());
}

// A write the store refused leaves the cached value as it was.
TEST_F(ProfileTest, FailedWriteLeavesTheCacheUnchanged)
{
    SetAppContext(AppContext{true, L"", L"Quelt"}); // INI mode, cache in use
    Profile app;
    ASSERT_EQ(1, app.WriteString(L"S", L"K", L"old"));
    EXPECT_EQ(L"old", app.GetString(L"S", L"K", L""));
    EXPECT_EQ(0, app.WriteString(L"S", L"K", L"line\nbreak")); // the INI writer refuses line breaks
    EXPECT_EQ(L"old", app.GetString(L"S", L"K", L""));
    // An equals sign in a key cannot be stored, because it separates key and value in an INI line.
    // The read that follows must give the default, which shows that the refused 5 did not slip
    // into the cache.
    EXPECT_EQ(0, app.WriteInt(L"S", L"a=b", 5));
    EXPECT_EQ(-1, app.GetInt(L"S", L"a=b", -1));
}

// The store decides, whatever the cache holds.
TEST_F(ProfileTest, WriteIfAbsentTestsTheStoreItself)
{
    Profile app;
    EXPECT_EQ(L"d", app.GetString(L"S", L"T", L"d"));
    EXPECT_EQ(1, app.WriteStringIfAbsent(L"S", L"T", L"v"));
    EXPECT_EQ(0, app.WriteStringIfAbsent(L"S", L"T", L"w"));
    EXPECT_EQ(L"v", app.GetString(L"S", L"T", L"d"));
    // Cached, then deleted behind the cache's back.
    m_reg.DeleteValue(HKEY_CURRENT_USER, AppKey(L"S").c_str(), L"T");
    // The cache may still hold the old text, but the value is gone from the store, so the write
    // must go through and report 1.
    EXPECT_EQ(1, app.WriteStringIfAbsent(L"S", L"T", L"x"));
    EXPECT_EQ(L"x", m_reg.GetString(HKEY_CURRENT_USER, AppKey(L"S").c_str(), L"T", L""));

    EXPECT_EQ(0, app.GetInt(L"S", L"N", 0));
    EXPECT_EQ(1, app.WriteIntIfAbsent(L"S", L"N", 4));
    EXPECT_EQ(0, app.WriteIntIfAbsent(L"S", L"N", 5));
    EXPECT_EQ(4, app.GetInt(L"S", L"N", 0));
}

TEST_F(ProfileTest, WriteBackSwitchCreatesReadKeys)
{
    // With write-back on, reading an absent key stores the caller's default.
    m_reg.SetInt(HKEY_CURRENT_USER, AppKey(L"Debug").c_str(), L"Write", 1);
    Profile app;
    EXPECT_EQ(1, app.GetWriteBack());
    // Building the profile read this switch too and thereby created it as 0; a result of -1 would
    // mean that it is still absent.
    EXPECT_EQ(0, m_reg.GetInt(HKEY_CURRENT_USER, AppKey(L"Debug").c_str(), L"Log", -1));
    EXPECT_EQ(L"dflt", app.GetString(L"S", L"New", L"dflt"));
    EXPECT_EQ(L"dflt", m_reg.GetString(HKEY_CURRENT_USER, AppKey(L"S").c_str(), L"New", L""));
}

// Secrets never reach the log in clear: neither in read traces nor in cache dumps.
TEST_F(ProfileTest, TraceMasksSecretValues)
{
    m_reg.SetInt(HKEY_CURRENT_USER, AppKey(L"Debug").c_str(), L"Log", 1);
    m_reg.SetString(HKEY_CURRENT_USER, AppKey(L"Net").c_str(), L"UploadPassWord", L"hunter2");
    m_reg.SetString(HKEY_CURRENT_USER, AppKey(L"Net").c_str(), L"Host", L"example.org");
    {
        Profile app;
        ASSERT_EQ(1, app.GetTrace());
        // Masking applies to the log alone; the caller gets the real text.
        EXPECT_EQ(L"hunter2", app.GetString(L"Net", L"UploadPassWord", L"dflt"));
        EXPECT_EQ(L"example.org", app.GetString(L"Net", L"Host", L""));
        // Eleven seconds exceed the ten-second limit, so the next write, which adds an entry,
        // clears the cache and triggers the dump checked below.
        AdvanceSeconds(11);
        app.WriteInt(L"Net", L"Port", 80); // clears and dumps the cache
    }
    const std::wstring log = ReadLog();
    EXPECT_EQ(std::wstring::npos, log.find(L"hunter2"));
    // Both the default and the value are masked, while the host line shows them in clear.
    EXPECT_NE(std::wstring::npos, log.find(L"GetStr\t Quelt\t Net\t UploadPassWord\t ********\t ********"));
    EXPECT_NE(std::wstring::npos, log.find(L"GetStr\t Quelt\t Net\t Host\t \t example.org"));
    EXPECT_NE(std::wstring::npos, log.find(L"Cache \t Quelt\t Net\t UploadPassWord\t ********\t ********\t 0"));
    EXPECT_NE(std::wstring::npos, log.find(L"Cache \t Quelt\t Net\t Host\t 0\t example.org\t 0"));
}

TEST_F(ProfileTest, IniModeWithoutRegistryKey)
{
    // Without a registry key in the context, the store name is the path of an INI file named after
    // the profile.
    SetAppContext(AppContext{true, L"", L"Quelt"});
    Profile comp(L"Comp");
    const std::wstring ini = m_env.Wide("/docs/Temp/GorvaIT/KAVO/_Setting/Comp.ini");
    EXPECT_EQ(ini, comp.GetStoreName());
    EXPECT_EQ(1, comp.WriteInt(L"S", L"K", 42));
    EXPECT_EQ(42, comp.GetInt(L"S", L"K", 0));
    // Reads the file without the Profile, so a value that sat only in the cache would fail here.
    EXPECT_EQ(42, static_cast<int>(GetPrivateProfileInt(L"S", L"K", 0, ini.c_str())));

    Log log;
    // The log section is the application name of the context, and ErrorLog when the context is
    // empty.
    EXPECT_EQ(L"Quelt", log.GetSection());
    SetAppContext(AppContext{});
    EXPECT_EQ(L"ErrorLog", Log().GetSection());
}

TEST_F(ProfileTest, LogWritesIntoItsSection)
{
    // The last argument chooses: true writes the text, false deletes the value, so the second read
    // falls back to its default.
    Log_WriteOrDelete(L"Grid_SetFlatStart_1", L"flat", true);
    const wchar_t* key = L"Software\\GorvaIT\\KAVO\\Log\\Quelt";
    EXPECT_EQ(L"flat", m_reg.GetString(HKEY_CURRENT_USER, key, L"Grid_SetFlatStart_1", L""));
    Log_WriteOrDelete(L"Grid_SetFlatStart_1", L"flat", false);
    EXPECT_EQ(L"-", m_reg.GetString(HKEY_CURRENT_USER, key, L"Grid_SetFlatStart_1", L"-"));
}

TEST_F(ProfileTest, SettingsLockIsReentrant)
{
    _CriticalS_ lock;
    // Unlocking a lock that is not held reports 0 and must not upset the count. Two locks then
    // need two unlocks, and after the first it is still held.
    EXPECT_EQ(0, lock.Unlock());
    EXPECT_EQ(1, lock.Lock());
    EXPECT_EQ(1, lock.Lock());
    EXPECT_EQ(1, lock.Unlock());
    EXPECT_EQ(1, lock.IsLocked());
    EXPECT_EQ(1, lock.Unlock());
    EXPECT_EQ(0, lock.IsLocked());
}
