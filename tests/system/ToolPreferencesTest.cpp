/*
 * Checks how preferences are found in an ini text and which source supplies a value. The lower
 * tests work on plain lines: a section is located first, then a key inside it. The others write a
 * real preference file through the fixture and read it back by value, by flag or through the
 * product profile, which is asked before the file. The way the file is read is decided once and
 * then kept, so the fixture resets that decision around each test.
 */
#include <gtest/gtest.h>

#include "system/Files.h"
#include "system/Profile.h"
#include "system/SmallUtils.h"
#include "system/StrTools.h"
#include "system/TextFiles.h"
#include "system/ToolPreferences.h"
#include "tests/system/SettingsFixture.h"

namespace {

// Adds the preference file and a fresh read mode to the settings fixture.
class ToolPreferencesTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // The read mode outlives a test, so one left over from an earlier test would decide how
        // this one reads its file.
        ResetPreferenceReadMode();
    }
    void TearDown() override
    {
        // Reset again on the way out, so that tests without this fixture do not inherit the mode
        // either.
        ResetPreferenceReadMode();
        SettingsFixture::TearDown();
    }

    // Writes Wrenkit.ini (UTF-16LE with a mark) from CR LF joined lines.
    void WritePrefFile(const std::vector<std::wstring>& lines)
    {
        // The folder has to exist before the file can be saved in it. A failed assertion here only
        // leaves this helper, not the calling test.
        ASSERT_TRUE(CreateFolders(GetPrefFolder()));
        ASSERT_TRUE(SaveTextUTF16(GetPrefFilePath(), JoinLinesCrLf(lines)));
    }
};

// The tests below refer to these lines by index from 0, so a line added or removed shifts their
// expected numbers. The real headers stand at 2, 9, 11 and 19.
const std::vector<std::wstring> kIni = {
    L"; Wrenkit preferences",
    L";[Preference]",
    L"[Preference]",
    L"is_GPPS_old=1",
    L"  is_GPPS = 0  ",
    L"name = \"  Mixed Case  text \"",
    L"bare",
    L"bare_two",
    L"bare_two=2",
    L"[Other]",
    L"only_other=9",
    L"[preference]  ",
    L"late=1",
    L"[unclosed",
    L"after_unclosed=3",
    L"; [Other]",
    L"after_comment=4",
    L"[Tail)",
    L"after_tail=5",
    L"[Last]",
    L"beyond=6",
};

} // namespace

TEST_F(ToolPreferencesTest, FoldersLieBelowTheCommonDocuments)
{
    EXPECT_EQ(m_env.Wide("/docs/Temp/Wrenkit/_Setting"), GetToolSettingFolder());
    EXPECT_EQ(GetToolSettingFolder(), GetPrefFolder());
    EXPECT_EQ(m_env.Wide("/docs/Temp/Wrenkit/_Setting/Wrenkit.ini"), GetPrefFilePath());
}

TEST(IniTextTest, SectionRangeFollowsTheLastHeader)
{
    // The last "[Preference]" (index 11) runs to "[Last]": lines that only
    // begin with "[" or are comments do not end it.
    const IniLineRange range = FindSectionLines(kIni, L"Preference");
    // The start is the header line itself, not the first key. The header matches although its case
    // differs and blanks follow the bracket.
    EXPECT_EQ(11, range.start);
    EXPECT_EQ(19, range.end);
    const IniLineRange last = FindSectionLines(kIni, L"Last");
    EXPECT_EQ(19, last.start);
    // The last section has no header after it, so its end is the line count, 21, one past the last
    // index.
    EXPECT_EQ(static_cast<int>(kIni.size()), last.end);
    EXPECT_EQ(-1, FindSectionLines(kIni, L"Missing").start);
    EXPECT_EQ(-1, FindSectionLines({}, L"Preference").start);
}

TEST(IniTextTest, KeyLinesMatchTheWholeKey)
{
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        int line;
    };
    // Stops after index 8, so the section at index 2 is the last one of its name here. In the full
    // list the later one at 11 would hide it.
    const std::vector<std::wstring> first(kIni.begin(), kIni.begin() + 9);
    const Case cases[] = {
        {L"Preference", L"is_GPPS", 4},     // not the is_GPPS_old line before it
        {L"PREFERENCE", L"IS_gpps", 4},     // case ignored
        {L"Preference", L"is_GPPS_old", 3},
        {L"Preference", L"bare", -1},       // no "=" after the key
        {L"Preference", L"bare_two", 8},
        {L"Preference", L"name", 5},
        {L"Preference", L"", -1},
        {L"Preference", L"only_other", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section << " / " << c.key);
        EXPECT_EQ(c.line, FindKeyLine(first, c.section, c.key));
    }
    // Only the last occurrence of a section is searched.
    EXPECT_EQ(-1, FindKeyLine(kIni, L"Preference", L"is_GPPS"));
    // The search goes on past the unclosed header at 13 and the commented one at 15, while the key
    // at 20 belongs to the next real section and is not found.
    EXPECT_EQ(16, FindKeyLine(kIni, L"Preference", L"after_comment"));
    EXPECT_EQ(-1, FindKeyLine(kIni, L"Preference", L"beyond"));
}

TEST_F(ToolPreferencesTest, ParserValuesAreTrimmedAndUnquotedOnce)
{
    // The value of twice carries two pairs of quotes to show that one pair goes and the inner pair
    // stays. Blanks around a bare value are dropped, those inside quotes are kept.
    WritePrefFile({L"[Preference]", L"is_GPPS_old=1", L"is_GPPS = 0", L"name = \"  Mixed Case  text \"",
                   L"twice=\"\"x\"\"", L"empty=", L"[Other]", L"is_x=1"});
    const std::wstring path = GetPrefFilePath();
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
    };
    // A key that is present with nothing after the sign gives an empty text, not the default. The
    // default comes back for a key of another section and for an empty section or key name.
    const Case cases[] = {
        {L"Preference", L"is_GPPS", L"0"},
        {L"Preference", L"name", L"  Mixed Case  text "},
        {L"Preference", L"twice", L"\"x\""},
        {L"Preference", L"empty", L""},
        {L"Preference", L"is_x", L"dflt"},
        {L"Other", L"is_x", L"1"},
        {L"", L"is_x", L"dflt"},
        {L"Other", L"", L"dflt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section << " / " << c.key);
        EXPECT_EQ(c.value, ReadIniValue(path, c.section, c.key, L"dflt"));
    }
    EXPECT_EQ(L"dflt", ReadIniValue(L"", L"Preference", L"is_GPPS", L"dflt"));
    EXPECT_EQ(L"dflt", ReadIniValue(path + L".missing", L"Preference", L"is_GPPS", L"dflt"));
}

TEST_F(ToolPreferencesTest, FlagsByTheirLow16Bits)
{
    // is_GPPS 0 makes the parser read the file; a prefix key does not turn
    // it back.
    WritePrefFile({L"[Preference]", L"is_GPPS_old=1", L"is_GPPS=0", L"is_big=65536", L"is_one=1",
                   L"is_minus=-1", L"is_two= 2", L"is_word=yes", L"is_lead=12abc", L"is_zero=0",
                   L"is_over=65537"});
    struct Case {
        const wchar_t* name;
        bool on;
    };
    // The names lack the is_ prefix, which GetIsFlag puts in front. A value is read as a number
    // and cut to 16 bits: 65536 leaves 0 and is off, 65537 leaves 1 and is on, -1 leaves 65535 and
    // is on. Text after leading digits is ignored, so 12abc counts as 12, and a word counts as 0.
    const Case cases[] = {{L"big", false},  {L"one", true},  {L"minus", true},   {L"two", true},
                          {L"word", false}, {L"lead", true}, {L"zero", false},   {L"over", true},
                          {L"absent", false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.on, GetIsFlag(c.name)) << c.name;
    EXPECT_EQ(L"  kept ", GetToolPreference(L"absent", L"  kept "));
}

TEST_F(ToolPreferencesTest, ProfileFunctionsCutLongValues)
{
    // Without "is_GPPS" the private-profile functions read, keeping 1,023
    // characters.
    const std::wstring longValue(1500, L'v');
    WritePrefFile({L"[Preference]", L"long=" + longValue, L"is_on=1"});
    EXPECT_EQ(longValue.substr(0, 1023), GetToolPreference(L"long", L""));
    EXPECT_TRUE(GetIsFlag(L"on"));

    // The read mode stays as decided for the run.
    WritePrefFile({L"[Preference]", L"is_GPPS=0", L"long=" + longValue});
    // The file now asks for the parser, but the mode chosen at the first read still cuts 1,500
    // characters to 1,023. The reset that follows makes the next read decide anew and return the
    // full text.
    EXPECT_EQ(1023u, GetToolPreference(L"long", L"").size());
    ResetPreferenceReadMode();
    EXPECT_EQ(longValue, GetToolPreference(L"long", L""));
}

TEST_F(ToolPreferencesTest, MissingFileGivesEveryDefault)
{
    EXPECT_EQ(L"d", GetIniString(L"Preference", L"path_system", L"d"));
    EXPECT_FALSE(GetIsFlag(L"GPPS"));
}

TEST_F(ToolPreferencesTest, ProductProfileValueWinsOverThePreferenceFile)
{
    WritePrefFile({L"[Preference]", L"is_GPPS=0", L"server=//file.example", L"path_system=file"});
    // The profile holds only the server, so that key shows the profile winning, path_system shows
    // the fall back to the file, and absent shows the default.
    Env product(KAVO_ProfileName());
    ASSERT_TRUE(product.WriteString(L"Preference", L"server", L"//product.example"));
    EXPECT_EQ(L"//product.example", GetPreference(L"server", L"d"));
    EXPECT_EQ(L"file", GetPreference(L"path_system", L"d"));
    EXPECT_EQ(L"d", GetPreference(L"absent", L"d"));
    EXPECT_EQ(L"file", GetToolPreference(L"path_system", L"d"));
}

TEST_F(ToolPreferencesTest, SecretPreferencesStayOutOfTheTrace)
{
    WritePrefFile({L"[Preference]", L"upload_Password=from-file-1234"});
    Env product(KAVO_ProfileName());
    // Turns the trace on; the log read below would otherwise have nothing to show.
    ASSERT_TRUE(product.WriteInt(L"Debug", L"Log", 1));
    ASSERT_TRUE(product.WriteString(L"Preference", L"upload_Password", L"from-profile-5678"));
    ASSERT_TRUE(product.WriteString(L"Preference", L"upload_host", L"host-in-clear"));
    ResetProfileCache(); // traces show store reads
    EXPECT_EQ(L"from-profile-5678", GetPreference(L"upload_Password", L""));
    EXPECT_EQ(L"host-in-clear", GetPreference(L"upload_host", L""));
    const std::wstring log = ReadLog();
    // The key name and the harmless host value must appear, which proves that the reads were
    // traced. Without that, the two searches for the secret digits would pass on an empty log.
    EXPECT_NE(std::wstring::npos, log.find(L"upload_Password"));
    EXPECT_NE(std::wstring::npos, log.find(L"host-in-clear"));
    EXPECT_EQ(std::wstring::npos, log.find(L"1234"));
    EXPECT_EQ(std::wstring::npos, log.find(L"5678"));
}
