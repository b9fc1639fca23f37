/*
 * Checks the table of file versions and the choice of the version to save in. ChooseTvrCandidates
 * turns the year and three flags into a newest and an older version, ChooseTvrVersion picks one of
 * the two, and ChooseTvrVersionNow does both from the clock and the stored settings. Some of that
 * state lasts for a run, so the fixture resets it around its tests.
 */
#include <gtest/gtest.h>

#include "blocklayout/TvrVersion.h"
#include "platform/SysTime.h"
#include "system/EnvKAVO.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "tests/system/SettingsFixture.h"

TEST(TvrVersionTest, HistoryRowsInOrder)
{
    const auto& history = TvrVersionHistory();
    ASSERT_EQ(22u, history.size());
    EXPECT_EQ(CString(L"Non"), history.front().GetName());
    EXPECT_EQ(CString(L"-.-"), history.front().GetVersion());
    EXPECT_EQ(CString(L"6.7"), history.back().GetVersion());
    EXPECT_EQ(CString(L"2016.11.30 2017.01-       "), TvrVersionRow(L"3.0").GetRemark()) << "seven blanks kept";
    EXPECT_EQ(CString(L"全てにクラス情報の追加\t（デバッグ用）"), TvrVersionRow(L"0.7").GetComment());
    EXPECT_EQ(CString(L"-.-"), TvrVersionRow(L"9.9").GetVersion());
    // The pairs compared are rows (1, 2) to (19, 20) of 22: the placeholder "-.-" at 0 and the
    // last row at 21 stay outside the rising order.
    for (size_t i = 2; i + 1 < history.size(); ++i)
        EXPECT_LT(history[i - 1].VersionValue(), history[i].VersionValue()) << i;
}

TEST(TvrVersionTest, CandidatesByYearAndSettings)
{
    struct Case {
        int year;
        bool quot, pattern2007, emptyGroup;
        const wchar_t* newest;
        const wchar_t* older;
    };
    // The year sets the pair, and quot lifts 2017 and 2018 to 3.0 and 2.5. The empty group lowers
    // the older version from 1.4 to 1.3 where the newest is 2.4, and changes nothing in the rows
    // with a higher newest.
    const Case cases[] = {
        {2017, false, false, false, L"2.4", L"1.4"},
        {2017, false, true, false, L"2.4", L"1.4"}, // 2.3 raised to the floor
        {2017, false, true, true, L"2.4", L"1.3"},
        {2017, true, false, true, L"3.0", L"2.5"},
        {2018, false, false, false, L"2.5", L"2.4"},
        {2018, false, false, true, L"2.5", L"2.4"},
        {2018, true, false, false, L"3.0", L"2.5"},
        {2019, false, false, false, L"3.0", L"2.5"},
        {2019, false, true, true, L"3.0", L"2.5"},
        {2024, true, true, true, L"3.0", L"2.5"},
        {-1, false, false, true, L"2.4", L"1.3"}, // no local time
    };
    for (const auto& c : cases) {
        const TvrCandidates got = ChooseTvrCandidates({c.year, c.quot, c.pattern2007, c.emptyGroup});
        EXPECT_STREQ(c.newest, got.newest) << c.year << c.quot << c.pattern2007 << c.emptyGroup;
        EXPECT_STREQ(c.older, got.older) << c.year << c.quot << c.pattern2007 << c.emptyGroup;
    }
}

TEST(TvrVersionTest, TextFormFromMajorOne)
{
    EXPECT_FALSE(IsTvrTextForm(TvrVersionRow(L"0.7")));
    for (const wchar_t* v : {L"1.0", L"1.3", L"1.4", L"2.4", L"2.5", L"3.0", L"6.7"})
        EXPECT_TRUE(IsTvrTextForm(TvrVersionRow(v))) << v;
}

// Resets the run's settings before and after a test, so a value or an answer kept for the run does
// not pass from one test to the next.
class TvrAskTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        ResetTvrRunSettings();
    }
    void TearDown() override
    {
        ResetTvrRunSettings();
        SettingsFixture::TearDown();
    }
    int QuestionsLogged() const
    {
        const std::wstring log = ReadLog();
        int n = 0;
        for (size_t at = log.find(L"いいえを選択すると"); at != std::wstring::npos;
             at = log.find(L"いいえを選択すると", at + 1))
            ++n;
        return n;
    }
};

TEST_F(TvrAskTest, AskedOncePerRunAndHeadlessAnswerIsNo)
{
    const TvrCandidates c{L"3.0", L"2.5"};
    EXPECT_STREQ(L"3.0", ChooseTvrVersion(c, 1, 0));
    EXPECT_STREQ(L"2.5", ChooseTvrVersion(c, 0, 0));
    EXPECT_EQ(0, QuestionsLogged()) << "no question without the setting";
    // The third argument asks for the question. Unanswered it counts as no, which gives the older
    // version although the second argument prefers the newest; the repeat gets the same answer
    // without a second log entry.
    EXPECT_STREQ(L"2.5", ChooseTvrVersion(c, 1, 1));
    EXPECT_STREQ(L"2.5", ChooseTvrVersion(c, 1, 1));
    EXPECT_EQ(1, QuestionsLogged());
}

int64_t Noon2017() { return 1497441600; } // 2017-06-14 12:00 UTC

TEST_F(TvrAskTest, SettingsReadOncePerRun)
{
    SetWallClockSource(Noon2017);
    Env env(KAVO_ProfileName());
    env.WriteInt(L"DaverErf\\Export", L"CODE_AddQuotM", 1);
    EXPECT_STREQ(L"3.0", ChooseTvrVersionNow(false, false));
    env.WriteInt(L"DaverErf\\Export", L"CODE_AddQuotM", 0);
    EXPECT_STREQ(L"3.0", ChooseTvrVersionNow(false, false)) << "the first value serves the run";
    // This setting acts without a reset, unlike the quotation mark one: the pair is still 3.0 and
    // 2.5, and 0 picks the older.
    env.WriteInt(L"BlockLay\\2006_08_16", L"SaveTypeNewest", 0);
    EXPECT_STREQ(L"2.5", ChooseTvrVersionNow(false, false));
    ResetTvrRunSettings();
    // After the reset the quotation mark setting is read again as 0, so 2017 gives 2.4 and 1.3,
    // and SaveTypeNewest is still 0.
    EXPECT_STREQ(L"1.3", ChooseTvrVersionNow(true, true));
    // The clock source is global and would carry 2017 into later tests.
    SetWallClockSource(nullptr);
}
