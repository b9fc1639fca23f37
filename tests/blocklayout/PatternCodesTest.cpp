// Pattern codes of the placed parts sorted into their four classes.
#include <gtest/gtest.h>

#include "blocklayout/BLInf.h"
#include "blocklayout/PatternCodes.h"
#include "system/EnvKAVO.h"
#include "system/SettingsLocations.h"
#include "system/ProfileCache.h"
#include "tests/blocklayout/TextHelpers.h"

namespace {

std::unique_ptr<DaverErf> Part(const wchar_t* shape, SHORT colour = 3)
{
    auto part = std::make_unique<DaverErf>();
    part->SetColor(colour);
    part->SetShape(shape);
    return part;
}

} // namespace

TEST(PatternCodes, ClassOfEachCode)
{
    // The second column is the upper end of class 1: 3600 is class 3 under 3499 but class 1 under
    // 4000. Three-character codes are listed as numbers of five characters: 123 as 00123, and A05
    // as 01005, the A counting as ten hundreds. A:5 comes out as -1, written -0001, and falls to
    // class 2.
    const struct {
        const wchar_t* code;
        int maxTVQ;
        int cls;
        const wchar_t* listed;
    } cases[] = {
        {L"0123", 3499, 1, L"0123"},      {L"123", 3499, 1, L"00123"},  {L"12345", 3499, 4, L"12345"},
        {L"01234", 3499, 1, L"01234"},    {L"A05", 3499, 1, L"01005"},  {L"A:5", 3499, 2, L"-0001"},
        {L"3600", 3499, 3, L"3600"},      {L"3600", 4000, 1, L"3600"},  {L"0099", 3499, 2, L"0099"},
        {L"4000", 3499, 2, L"4000"},      {L"0034BASE", 3499, 4, L"0034BASE"},
        {L"0000BASE", 3499, 2, L"0000BASE"}, {L"", 3499, 2, L""},       {L"..\\..\\ab", 3499, 2, L"..\\..\\ab"},
        {L"0001\\..\\..\\ab", 3499, 4, L"0001\\..\\..\\ab"},
    };
    for (const auto& c : cases) {
        CString listed;
        EXPECT_EQ(c.cls, PatternCodeClass(c.code, c.maxTVQ, &listed)) << c.code << " " << c.maxTVQ;
        EXPECT_EQ(std::wstring(c.listed), listed.Std()) << c.code;
    }
}

TEST(PatternCodes, ValidPartsOutsideCompositesEachCodeOnce)
{
    // 0123 is given twice and listed once, while 123 is listed as 00123, a different text, and so
    // stays beside it.
    BLInf parts;
    parts.AddPart(Part(L"0123"));
    parts.AddPart(Part(L"123"));
    parts.AddPart(nullptr);
    parts.AddPart(Part(L"0123"));
    parts.AddPart(Part(L"3600"));
    parts.AddPart(Part(L"0500", 255));
    parts.AddPart(Part(L"0034BASE"));
    auto member = Part(L"0012STEP");
    member->SetCompoundNo(0);
    parts.AddPart(std::move(member));
    parts.AddPart(Part(L"4500"));

    CStringArray c1, c2, c3, c4;
    // This entry must vanish, in contrast to "kept" below, behind which GetPatternCodes34 appends.
    c1.Add(L"stale");
    ASSERT_EQ(1, ClassifyPatternCodes(parts, &c1, &c2, &c3, &c4));
    EXPECT_EQ((std::vector<std::wstring>{L"0123", L"00123"}), Items(c1)) << "replaced, repeats gone, both spellings";
    EXPECT_EQ((std::vector<std::wstring>{L"4500"}), Items(c2)) << "a deleted part is not listed";
    EXPECT_EQ((std::vector<std::wstring>{L"3600"}), Items(c3));
    EXPECT_EQ((std::vector<std::wstring>{L"0034BASE"}), Items(c4)) << "a composite member is not listed";
    EXPECT_EQ(1, ClassifyPatternCodes(parts, nullptr, nullptr, nullptr, nullptr));

    CStringArray used;
    used.Add(L"kept");
    ASSERT_EQ(1, GetPatternCodes34(parts, used));
    EXPECT_EQ((std::vector<std::wstring>{L"kept", L"3600", L"0034BASE"}), Items(used)) << "appended, class 3 first";
}

TEST(PatternCodes, UpperEndOfClassOneFromTheSettings)
{
    EnvKAVO env(KAVO_ProfileName());
    // Lifts the end of class 1 above 3600, a code that is class 3 when the end is 3499.
    env.WriteInt(L"PatData", L"SettingMaxTVQ", 4000);
    // Settings are read through a cache, so a write needs this reset before the classification can
    // see it.
    ResetProfileCache();
    BLInf parts;
    parts.AddPart(Part(L"3600"));
    CStringArray c1;
    ClassifyPatternCodes(parts, &c1, nullptr, nullptr, nullptr);
    // A null text removes the entry, so that 4000 does not reach later tests. It is done before
    // the check, whose outcome then makes no difference to the cleanup.
    env.WriteString(L"PatData", L"SettingMaxTVQ", nullptr);
    ResetProfileCache();
    EXPECT_EQ((std::vector<std::wstring>{L"3600"}), Items(c1));
}
