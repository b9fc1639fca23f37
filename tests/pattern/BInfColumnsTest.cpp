// Part-information column names and codes: primary names, older spellings,
// the link names, the written header mapped back, and the header reader.
#include <gtest/gtest.h>

#include <vector>

#include "pattern/BInfColumns.h"

TEST(BInfColumns, NamesAndCodes)
{
    // Each size takes three codes from 13 on, so size n has its name at 13 + 3(n - 1) and its
    // value two further: the value of size 9 is 13 + 24 + 2 = 39. Joints follow the same pattern
    // from 104: the value of joint 4 is 104 + 9 + 2 = 115. Code 0 means that the name is no
    // column, and the link names 245 to 250 are known to the second list only.
    const struct {
        const wchar_t* name;
        WORD bInf;
        WORD daverErf;
    } cases[] = {
        {L"名称", 1, 1},         {L"形状", 2, 2},           {L"TVK使用", 3, 3},       {L"形状変換", 3, 3},
        {L"部材色", 4, 4},       {L"色", 5, 5},             {L"部材名", 5, 5},        {L"部材単位", 6, 6},
        {L"入力単位", 7, 7},     {L"単位", 7, 7},           {L"切数式", 8, 8},        {L"切数計算式", 8, 8},
        {L"体積式", 9, 9},       {L"切数値", 10, 10},       {L"体積値", 11, 11},      {L"寸法の数", 12, 12},
        {L"寸法数", 12, 12},     {L"寸法１名", 13, 13},     {L"寸法_1名", 13, 13},    {L"寸法値１", 15, 15},
        {L"寸法９値", 39, 39},   {L"寸法10名", 40, 40},     {L"寸法１０名", 40, 40},  {L"寸法値１０", 42, 42},
        {L"寸法30値", 102, 102}, {L"目地の数", 103, 103},   {L"目地数", 103, 103},    {L"目地１名", 104, 104},
        {L"目地_9値", 130, 130}, {L"目地値４", 115, 115},   {L"目地10名", 131, 131},  {L"目地30値", 193, 193},
        {L"回転Ｘ式", 194, 194}, {L"回転式Ｘ", 194, 194},   {L"回転Ｘ", 195, 195},    {L"回転Ｚ値", 199, 199},
        {L"移動値Ｙ", 203, 203}, {L"移動式Ｚ", 204, 204},   {L"移動Ｚ値", 205, 205},  {L"反転Ｙ", 207, 207},
        {L"種別コード", 209, 209}, {L"商品", 211, 211},     {L"磨き", 215, 215},      {L"配置１Ｘ", 216, 216},
        {L"部材２Ｚ", 227, 227}, {L"配置１部材", 228, 228}, {L"部材２頂点", 233, 233},
        {L"部材番号", 0, 245},   {L"複合番号", 0, 246},     {L"複合ＩＤ", 0, 247},    {L"対称ＩＤ", 0, 248},
        {L"バルーン", 0, 249},   {L"連結可＿", 0, 250},
        // Not columns: two digits after the underscore, past 30, a trailing
        // blank, another width or case, full-width digits past 10.
        {L"寸法_10名", 0, 0},    {L"寸法31名", 0, 0},       {L"名称 ", 0, 0},         {L"tvk使用", 0, 0},
        {L"ＴＶＫ使用", 0, 0},   {L"寸法１１名", 0, 0},     {L"目地値５", 0, 0},      {L"", 0, 0},
        {L"連結可_", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.bInf, GetBInfColumnCode(c.name)) << c.name;
        EXPECT_EQ(c.daverErf, GetDaverErfColumnCode(c.name)) << c.name;
        // BInfColumnCode has to agree with the wider list, the one that includes the link names.
        EXPECT_EQ(c.daverErf, BInfColumnCode(c.name)) << c.name;
    }
    EXPECT_EQ(0, GetBInfColumnCode(nullptr));
    EXPECT_EQ(0, GetDaverErfColumnCode(nullptr));
}

TEST(BInfColumns, WrittenHeaderMapsBackToEveryCode)
{
    const CString header = GetBInfLinkColumns();
    CWordArray codes;
    EXPECT_EQ(1, BInfCsvColumnCodes(header, codes));
    // Codes follow the order of the written header, not their own. 7, 12 and 103 occur twice
    // because the header names those columns twice.
    std::vector<WORD> expected = {245, 246, 247, 248, 249, 250, 1, 3, 2, 5, 7, 12, 103, 4, 8, 10, 9, 11, 6, 7, 12};
    for (WORD c = 13; c <= 102; ++c)
        expected.push_back(c);
    expected.push_back(103);
    for (WORD c = 104; c <= 233; ++c)
        expected.push_back(c);
    // The header ends with a column named by a single full-width blank, which maps to no code.
    expected.push_back(0);
    ASSERT_EQ(INT_PTR(expected.size()), codes.GetSize());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i], codes.GetAt(INT_PTR(i))) << i;
    EXPECT_EQ(CString(L"\x3000"), header.Right(1));
    // The link names stand in front of the header but are not part of the plain column list.
    EXPECT_EQ(-1, GetBInfColumns().Find(L"部材番号"));
    EXPECT_EQ(0, header.Find(L"部材番号,複合番号,複合ＩＤ,対称ＩＤ,バルーン,連結可＿,名称,"));
}

TEST(BInfColumns, HeaderReader)
{
    // A header has one column more than it has separators: ",,," gives four, and an empty header
    // still gives one. An empty or unknown name keeps its place with code 0, so later codes stay
    // aligned with their columns.
    const struct {
        const wchar_t* header;
        std::vector<WORD> codes;
    } cases[] = {
        {L"部材番号,複合番号", {245, 246}},
        {L"名称,,形状", {1, 0, 2}},
        {L"名称,形状\r\n", {1, 2}},
        {L"名称\t形状", {1, 2}},
        {L"形状", {2}},
        {L"", {0}},
        // Columns are counted by commas and tabs only: a line break inside
        // gives an empty name, and the names after it are never reached.
        {L"名称\r\n形状,色", {1, 0}},
        {L"名称,形状\t色", {1, 2, 5}},
        {L"形状\r,", {2, 0}},
        {L"名称,", {1, 0}},
        {L",,,", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        CWordArray codes;
        // A leftover entry shows that the reader empties the array before filling it; otherwise
        // the sizes would differ by one.
        codes.Add(99);
        BInfCsvColumnCodes(c.header, codes);
        // Stops here on a wrong size, since the loop below would read past the end of a shorter
        // array.
        ASSERT_EQ(INT_PTR(c.codes.size()), codes.GetSize()) << c.header;
        for (size_t i = 0; i < c.codes.size(); ++i)
            EXPECT_EQ(c.codes[i], codes.GetAt(INT_PTR(i))) << c.header << " " << i;
    }
}
