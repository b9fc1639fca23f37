/*
 * Checks how numbers, points and rectangles turn into text and back, and how typed settings
 * survive storage. The ValueText test calls the formatting and parsing functions directly. The
 * fixture tests write through Profile or RegAccess, then read back by type or look at the raw
 * entries through m_reg. A typed Profile write leaves several entries for one value, told apart by
 * name suffixes, so both the raw strings and the values read back are compared.
 */
#include <gtest/gtest.h>

#include "system/Profile.h"
#include "system/ValueText.h"
#include "tests/system/SettingsFixture.h"

namespace {

using SettingsValuesTest = SettingsFixture;

// Puts each token in brackets so that empty tokens show up in the comparison.
std::wstring Tokens(const std::wstring& text)
{
    CStringArray tokens;
    SplitAtBlanks(text, tokens);
    std::wstring joined;
    for (INT_PTR i = 0; i < tokens.GetSize(); ++i)
        joined += L"[" + tokens[i].Std() + L"]";
    return joined;
}

} // namespace

TEST(ValueText, QuotingSplittingAndRadixes)
{
    EXPECT_EQ(L"'a b'", QuoteText(L"a b", L'\''));
    // A comma or a tab calls for quotes just as a blank does.
    EXPECT_EQ(L"\"a,b\"", QuoteIfSpaced(L"a,b"));
    EXPECT_EQ(L"\"a\tb\"", QuoteIfSpaced(L"a\tb"));
    EXPECT_EQ(L"ab", QuoteIfSpaced(L"ab"));
    // Both ends must carry the same quote character, and a lone quote cannot serve as both ends.
    struct {
        const wchar_t* text;
        bool quoted;
    } quotes[] = {{L"\"", false}, {L"\"a'", false}, {L"''", true}, {L"\"x\"", true}, {L"xx", false}};
    for (const auto& q : quotes)
        EXPECT_EQ(q.quoted, IsQuoted(q.text)) << q.text;
    EXPECT_EQ(L"x", Unquote(L"\"x\""));
    EXPECT_EQ(L"\"x'", Unquote(L"\"x'"));

    EXPECT_EQ(L"[1][2]", Tokens(L"1 2"));
    // Blanks are not merged: two in a row enclose an empty token, and empty text still gives one
    // token.
    EXPECT_EQ(L"[1][][2]", Tokens(L"1  2"));
    EXPECT_EQ(L"[]", Tokens(L""));

    // Radix 1 is handled as 2, so 5 = 4 + 1 gives 101. Radix 40 still gives z, the base 36 digit
    // for 35.
    EXPECT_EQ(L"101", Int64ToText(5, 1));
    EXPECT_EQ(L"z", Int64ToText(35, 40));
    EXPECT_EQ(L"-9223372036854775808", Int64ToText(INT64_MIN, 10));
    // Base 16 prints the 64 bits without a sign, while base 10 above keeps the minus.
    EXPECT_EQ(L"ffffffffffffffff", Int64ToText(-1, 16));

    // ParseRect drops the outer quotes, and numbers that are absent become 0.
    EXPECT_EQ(CRect(5, 6, 0, 0), ParseRect(L"\"5 6\""));
    EXPECT_EQ(CPoint(12, 0), ParsePointXY(L"12x abc"));
}

TEST_F(SettingsValuesTest, TypedWritersStoreBothForms)
{
    Profile app;
    const std::wstring key = AppKey(L"T");
    ASSERT_EQ(1, app.WritePointXY(L"T", L"Pos", CPoint(12, -3)));
    EXPECT_EQ(L"\"12 -3\"", m_reg.GetString(HKEY_CURRENT_USER, key.c_str(), L"Pos_L_XY", L""));
    // The plain form pads each number with zeros to nine characters, counting the minus sign.
    EXPECT_EQ(L"000000012 -00000003", m_reg.GetString(HKEY_CURRENT_USER, key.c_str(), L"Pos", L""));
    EXPECT_EQ(CPoint(12, -3), app.GetPointXY(L"T", L"Pos", CPoint()));

    // 2^32 + 2 is 4294967298, so the high half is 1 and the low half 2. Different halves would
    // expose a swap.
    const int64_t big = (int64_t{1} << 32) | 2;
    ASSERT_EQ(1, app.WriteInt64(L"T", L"N", big));
    EXPECT_EQ(L"4294967298", m_reg.GetString(HKEY_CURRENT_USER, key.c_str(), L"N_I64_", L""));
    EXPECT_EQ(1, m_reg.GetInt(HKEY_CURRENT_USER, key.c_str(), L"N_H", 0));
    EXPECT_EQ(2, m_reg.GetInt(HKEY_CURRENT_USER, key.c_str(), L"N_L", 0));
    EXPECT_EQ(big, app.GetInt64(L"T", L"N", 0));
    EXPECT_EQ(int64_t{-5}, app.GetInt64(L"T", L"Missing", -5));

    ASSERT_EQ(1, app.WritePoint3(L"T", L"P", Vector3<double>{0.5, 1, 2}));
    EXPECT_EQ(L"\"0.5 1 2\"", m_reg.GetString(HKEY_CURRENT_USER, key.c_str(), L"P_P_3_", L""));
    EXPECT_EQ(L"0.500000 1.000000 2.000000", m_reg.GetString(HKEY_CURRENT_USER, key.c_str(), L"P", L""));

    ASSERT_EQ(1, app.WriteRect(L"T", L"R", CRect(1, -2, 3, 4)));
    EXPECT_EQ(L"\"1 -2 3 4\"", m_reg.GetString(HKEY_CURRENT_USER, key.c_str(), L"R_LTRB", L""));
    EXPECT_EQ(CRect(1, -2, 3, 4), app.GetRect(L"T", L"R", CRect()));
}

// The plain form keeps six digits; the exact suffixed form wins when stored.
TEST_F(SettingsValuesTest, DoublesAndPointsReadBackExactly)
{
    Profile app;
    // More digits than the plain form holds: GetDoubleText sees 0.123457, GetDouble the full
    // value.
    const double searchMM = 0.123456789012345;
    ASSERT_EQ(1, app.WriteDouble(L"Mouse", L"SearchMM", searchMM));
    EXPECT_EQ(searchMM, app.GetDouble(L"Mouse", L"SearchMM", 0));
    EXPECT_EQ(0.123457, app.GetDoubleText(L"Mouse", L"SearchMM", 0));
    EXPECT_EQ(2.5, app.GetDouble(L"Mouse", L"Absent", 2.5));

    // With six decimals x would read back as 0 and y as -2, so equality needs the exact entry.
    const Vector3<double> tiny{1e-9, -2.000000001, 3};
    ASSERT_EQ(1, app.WritePoint3(L"T", L"Tiny", tiny));
    const Vector3<double> back = app.GetPoint3(L"T", L"Tiny", Vector3<double>{});
    EXPECT_EQ(tiny.x, back.x);
    EXPECT_EQ(tiny.y, back.y);

    RegAccess reg;
    const double third = 1.0 / 3.0;
    ASSERT_EQ(1, reg.WriteDouble(HKEY_CURRENT_USER, L"Software\\T", L"D", third));
    EXPECT_EQ(third, reg.GetDouble(HKEY_CURRENT_USER, L"Software\\T", L"D", 0));
    EXPECT_EQ(third, reg.GetDouble(HKEY_CURRENT_USER, L"Software\\T", L"Missing", third));
    // A double cannot hold this value, so a detour through floating point would lose the 7.
    ASSERT_EQ(1, reg.WriteInt64(HKEY_CURRENT_USER, L"Software\\T", L"I", INT64_MIN + 7));
    EXPECT_EQ(INT64_MIN + 7, reg.GetInt64(HKEY_CURRENT_USER, L"Software\\T", L"I", 0));
    ASSERT_EQ(1, reg.WritePointXY(HKEY_CURRENT_USER, L"Software\\T", L"XY", CPoint(-4, 9)));
    EXPECT_EQ(CPoint(-4, 9), reg.GetPointXY(HKEY_CURRENT_USER, L"Software\\T", L"XY", CPoint()));
    EXPECT_EQ(CRect(1, 2, 3, 4), reg.GetRect(HKEY_CURRENT_USER, L"Software\\T", L"None", CRect(1, 2, 3, 4)));
}

TEST_F(SettingsValuesTest, PlainTextsReadWithoutFallingBackToTheDefault)
{
    Profile app;
    const std::wstring key = AppKey(L"T");
    // An empty entry counts as stored and gives zeros, not the default. The plain reader keeps
    // quotes: "5 starts with no digit and gives 0, while 6" gives 6. A fifth number is ignored.
    struct {
        const wchar_t* stored;
        CRect rect;
    } cases[] = {
        {L"5 6", CRect(5, 6, 0, 0)},
        {L"", CRect(0, 0, 0, 0)},
        {L"\"5 6\"", CRect(0, 6, 0, 0)},
        {L"000000001 000000002 000000003 000000004 9", CRect(1, 2, 3, 4)},
    };
    for (const auto& c : cases) {
        m_reg.SetString(HKEY_CURRENT_USER, key.c_str(), L"Plain", c.stored);
        // The entry was changed behind Profile's back, so cached values are dropped before each
        // read.
        ResetProfileCache();
        EXPECT_EQ(c.rect, app.GetRectText(L"T", L"Plain", CRect(9, 9, 9, 9))) << c.stored;
    }
    EXPECT_EQ(CRect(9, 9, 9, 9), app.GetRect(L"T", L"Absent", CRect(9, 9, 9, 9)));
    EXPECT_EQ(CRect(9, 9, 9, 9), app.GetRect(nullptr, L"Plain", CRect(9, 9, 9, 9)));
    EXPECT_EQ(0, app.WriteRect(L"T", nullptr, CRect()));
}
