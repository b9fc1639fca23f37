/*
 * Checks how output file names are drawn from counters kept in the settings store. A draw reads
 * the counter of its kind, carries it to a code that ends in three decimal digits, passes over
 * codes already in use on disk and joins the result to the output folder. With consume set, the
 * value after it is stored for the next draw; otherwise the counter stays on the code given. The
 * conversions are tested alone first, then whole draws against scratch folders and stored values
 * that the tests prepare.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/OutputNames.h"
#include "platform/Utf8.h"
#include "system/EnvKAVO.h"
#include "system/Paths.h"
#include "system/TempFolders.h"
#include "tests/common/Scratch.h"
#include "tests/system/SettingsFixture.h"

TEST(OutputCounterTest, TextAndValue)
{
    EXPECT_EQ(0, CounterFromText(L"0000"));
    // The text is a base-36 number: "c" is 12, and the first of four places weighs 36 * 36 * 36 =
    // 46656.
    EXPECT_EQ(12 * 46656, CounterFromText(L"c000")) << "lower case reads as upper";
    EXPECT_EQ(CounterFromText(L"3999"), CounterFromText(L"xx3999")) << "the last four characters";
    EXPECT_EQ(kCounterMax, CounterFromText(L"ZZZZ"));
    EXPECT_EQ(L"ZZZZ", CounterToText(kCounterMax));
    EXPECT_EQ(L"Over", CounterToText(kCounterMax + 1));
    EXPECT_EQ(L"309A", CounterToText(CounterFromText(L"309A")));

    struct Case {
        const wchar_t* from;
        int kind;
        const wchar_t* normalised;
    };
    // A letter may stand in the first place; further right it becomes 0 and carries one to the
    // left, so "309A" passes through "30A0" to "3100". The single-use modulo applies to the value
    // before the carry: "1000" turns into "0000", while "099A" ends as "1000".
    const Case cases[] = {
        {L"3999", kCounterConvert, L"3999"}, {L"399A", kCounterConvert, L"4000"},
        {L"309A", kCounterConvert, L"3100"}, {L"30A0", kCounterConvert, L"3100"},
        {L"3A00", kCounterConvert, L"4000"}, {L"0999", kCounterOnce, L"0999"},
        {L"099A", kCounterOnce, L"1000"},    {L"1000", kCounterOnce, L"0000"},
        {L"Z99A", kCounterConvert, L"Over"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.normalised, CounterToText(NormalizeCounter(CounterFromText(c.from), c.kind))) << c.from;
    // One past the maximum starts again at 0. A single-use value is taken modulo 46656, which
    // leaves 1000 here.
    EXPECT_EQ(0, ClampCounter(kCounterMax + 1, kCounterConvert));
    EXPECT_EQ(1000, ClampCounter(46656 + 1000, kCounterOnce));
    EXPECT_EQ(46656 + 1000, ClampCounter(46656 + 1000, 7)) << "other kinds have no modulo";
}

namespace {

class OutputNamesTest : public SettingsFixture {
protected:
    ScratchFolder m_folders;
    std::wstring m_user, m_make;
    const std::wstring m_path = L"Software\\GorvaIT\\KAVO\\KAVO\\PartsCnvTV\\2005_11_30";

    void SetUp() override
    {
        SettingsFixture::SetUp();
        RunSh("mkdir -p \"$0/user\" \"$0/make\"", {m_folders.Path()});
        m_user = m_folders.WidePath("/user");
        m_make = m_folders.WidePath("/make");
        SetUser_PatData(m_user.c_str());
        SetUser_PatMake(m_make.c_str());
    }
    // A missing value reads as "-", so a test can tell it from a stored counter.
    std::wstring Stored(const wchar_t* key) { return m_reg.GetString(HKEY_CURRENT_USER, m_path.c_str(), key, L"-"); }
    std::wstring Code(const std::wstring& path) { return GetBaseName(GetFileName(path)); }
};

} // namespace

// The first values land in the store the profile reads: on a fresh store
// the convert counter reads "c000" at once, and two presses give -000, -001.
TEST_F(OutputNamesTest, DefaultsAreReadAtOnce)
{
    // A single-use code shows "-" in place of its first character. The two draws use 0000 and
    // 0001, which leaves 0002 stored.
    const std::wstring first = NextOutputName(kCounterOnce, true);
    EXPECT_EQ(m_user + L"\\-000.tvk", first);
    EXPECT_EQ(L"-001", Code(NextOutputName(kCounterOnce, true)));
    EXPECT_EQ(L"0002", Stored(L"PostNo_Once___"));
    EXPECT_EQ(L"c000", Stored(L"PostNo_Convert"));
    EXPECT_EQ(L"c000", Stored(L"PostNo_Change_"));
    EXPECT_EQ(L"A000", Stored(L"PostNo_Combine"));
    // The fallback of -1 tells a missing flag from the stored 0 that marks the defaults as
    // written.
    EXPECT_EQ(0, m_reg.GetInt(HKEY_CURRENT_USER, m_path.c_str(), L"_Call_RegDefault_Yet_", -1));
    EXPECT_EQ(L"C000", Code(NextOutputName(kCounterConvert, false)));
}

// Missing values only: a stored counter is never overwritten, once the
// defaults ran nothing is written again.
TEST_F(OutputNamesTest, RegDefaultWritesOnlyMissingValues)
{
    m_reg.SetString(HKEY_CURRENT_USER, m_path.c_str(), L"PostNo_Convert", L"3500");
    EXPECT_EQ(1, WriteCounterDefaults());
    EXPECT_EQ(L"3500", Stored(L"PostNo_Convert"));
    EXPECT_EQ(L"A000", Stored(L"PostNo_Combine"));
    m_reg.DeleteValue(HKEY_CURRENT_USER, m_path.c_str(), L"PostNo_Combine");
    // The flag keeps this second run from restoring the deleted value, yet the call returns 1 as
    // before: the result does not say whether anything was written.
    EXPECT_EQ(1, WriteCounterDefaults());
    EXPECT_EQ(L"-", Stored(L"PostNo_Combine")) << "the defaults are written once per user";

    // These two calls do tell: 1 when the value was written, 0 when one was already there and
    // stays.
    RegDefault reg;
    EXPECT_EQ(1, reg.WriteIntIfMissing(HKEY_CURRENT_USER, L"Software\\T", L"n", 7));
    EXPECT_EQ(0, reg.WriteIntIfMissing(HKEY_CURRENT_USER, L"Software\\T", L"n", 9));
    EXPECT_EQ(7, m_reg.GetInt(HKEY_CURRENT_USER, L"Software\\T", L"n", 0));
    EXPECT_EQ(1, reg.WriteStringIfMissing(HKEY_CURRENT_USER, L"Software\\T", L"s", L"x"));
    EXPECT_EQ(0, reg.WriteStringIfMissing(HKEY_CURRENT_USER, L"Software\\T", L"s", L"y"));
    EXPECT_EQ(L"x", m_reg.GetString(HKEY_CURRENT_USER, L"Software\\T", L"s", L""));
}

// Taken codes in any of the four places are skipped; without consume the
// counter stays on the code handed out.
TEST_F(OutputNamesTest, TakenCodesAreSkipped)
{
    // Each searched place holds a different code, one of them under another extension, so 4 is the
    // first free number only if all four are searched.
    RunSh("mkdir -p \"$0/user/_\" && touch \"$0/user/_/-000.tvk\" \"$0/user/-001.tvk\" \"$0/make/-002.tfd\"",
          {m_folders.Path()});
    const std::string staged = ToSysPath(std::wstring(GetProductTempFolderCS().GetString()) + L"BL_PCTV.tmp");
    RunSh("mkdir -p \"$0\" && touch \"$0/-003.tvk\"", {staged});
    // An existing "_" folder below the user folder also becomes the output folder; without it,
    // names go straight into m_user.
    EXPECT_EQ(m_user + L"\\_\\-004.tvk", NextOutputName(kCounterOnce, false));
    EXPECT_EQ(L"0004", Stored(L"PostNo_Once___"));
    EXPECT_EQ(L"-004", Code(NextOutputName(kCounterOnce, true)));
    EXPECT_EQ(L"0005", Stored(L"PostNo_Once___"));
}

// With no user pattern folder set, patterns go to the program's own
// folder below the data home, made private and logged, never to the
// current folder; taken codes there are skipped. A folder set is used again.
TEST_F(OutputNamesTest, UnsetUserFolderGivesTheProgramsOwnFolder)
{
    EnvOverride data{"QUELT_COMMON_APPDATA", m_folders.Path() + "/data"};
    // An empty stored path counts as no folder set.
    EnvKAVO(KAVO_ProfileName()).SetKAVOPath(L"User_PatData", L"");
    const std::string ownSys = m_folders.Path() + "/data/quelt/patterns";
    const std::wstring own = m_folders.WidePath("/data/quelt/patterns") + L"\\";
    EXPECT_EQ(own, GetOutputFolder());
    EXPECT_EQ("700\n", RunShOutput("stat -c %a \"$0\"", {ownSys}));
    EXPECT_NE(std::wstring::npos, ReadLog().find(Utf8ToWide(ownSys))) << WideToUtf8(ReadLog());
    RunSh("touch \"$0/-000.tvk\"", {ownSys});
    EXPECT_EQ(own + L"-001.tvk", NextOutputName(kCounterOnce, true));
    SetUser_PatData(m_user.c_str());
    EXPECT_EQ(m_user + L"\\", GetOutputFolder());
}

TEST_F(OutputNamesTest, SingleUseCodesWrapAfter999)
{
    m_reg.SetString(HKEY_CURRENT_USER, m_path.c_str(), L"PostNo_Once___", L"0999");
    EXPECT_EQ(L"-999", Code(NextOutputName(kCounterOnce, true)));
    // The counter is stored past the range and wraps when the next draw reads it.
    EXPECT_EQ(L"1000", Stored(L"PostNo_Once___"));
    EXPECT_EQ(L"-000", Code(NextOutputName(kCounterOnce, true)));

    // A convert counter past Z999 gives "Over" once, then starts at 0000.
    m_reg.SetString(HKEY_CURRENT_USER, m_path.c_str(), L"PostNo_Convert", L"ZA00");
    // The "A" in "ZA00" carries into the "Z" and passes the maximum, which has no four-character
    // text. The value stored after it is clamped to 0.
    EXPECT_EQ(L"Over", Code(NextOutputName(kCounterConvert, true)));
    EXPECT_EQ(L"0000", Stored(L"PostNo_Convert"));
    EXPECT_EQ(L"0000", Code(NextOutputName(kCounterConvert, true)));
}

// Two drawers at once never take the same code.
TEST_F(OutputNamesTest, ConcurrentDrawsGetDistinctCodes)
{
    // The draws create no files, so the search for taken codes cannot keep them apart; reading and
    // advancing the stored counter must act as one step. Each thread fills its own vector, read
    // after the joins.
    std::vector<std::wstring> a, b;
    auto draw = [](std::vector<std::wstring>& out) {
        for (int i = 0; i < 15; ++i)
            out.push_back(NextOutputName(kCounterOnce, true));
    };
    std::thread t1(draw, std::ref(a)), t2(draw, std::ref(b));
    t1.join();
    t2.join();
    // A code repeated within or between the threads would merge in the set and leave fewer than
    // 30.
    std::set<std::wstring> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    EXPECT_EQ(30u, all.size());
}
