// The list rows and labels of a placed part's information.
#include <gtest/gtest.h>

#include <string>

#include "pattern/DaverErf.h"

namespace {

// Ends every text with a bar, the last one too, so an empty text still shows as two bars in a row
// and one string comparison also checks how many texts there are.
std::wstring Joined(const CStringArray& row)
{
    std::wstring text;
    for (INT_PTR i = 0; i < row.GetSize(); ++i)
        text += row[i].Std() + L"|";
    return text;
}

// Twelve dimensions, two more than a row shows, so the cut after ten can be tested. Formula and
// value differ in places (A/2 against 12.5), which tells apart the rows that show the text from
// those that show the number.
DaverErf Sample()
{
    DaverErf d;
    d.Name = L"Base";
    d.Shape = L"0101";
    d.DimCount = 12;
    for (size_t i = 0; i < 12; ++i) {
        d.DimNames[i] = CString(L"D" + std::to_wstring(i + 1));
        d.DimFormulas[i] = CString(std::to_wstring(10 * (i + 1)));
        d.DimValues[i] = 10.0 * double(i + 1);
    }
    d.JointCount = 2;
    d.JointNames[0] = L"MA";
    d.JointFormulas[0] = L"3";
    d.JointValues[0] = 3;
    d.JointNames[1] = L"MH";
    d.JointFormulas[1] = L"1.5";
    d.JointValues[1] = 1.5;
    d.RotZ = 90;
    d.RotZFormula = L"90";
    d.MoveX = 12.5;
    d.MoveXFormula = L"A/2";
    d.MirrorY = 1;
    d.CutFormula = L"A*B";
    d.CutValue = 1.25;
    d.VolumeFormula = L"A*B*C";
    d.VolumeValue = 0.125;
    return d;
}

} // namespace

TEST(BInfValueTexts, PlainRowShowsTenDimensionsAndThirtyTwoTexts)
{
    const DaverErf d = Sample();
    CStringArray row;
    // The qualified call runs BInf's own version; the plain call on a DaverErf gives a longer row
    // of 87 texts.
    EXPECT_EQ(1, d.BInf::AddValueTexts(row));
    ASSERT_EQ(32, row.GetSize());
    // The 32 texts are name and shape, ten name and value pairs, three rotations, three flips,
    // then formula and value of cut and volume. D11, D12 and the 12.5 move do not appear.
    EXPECT_EQ(L"Base|0101|D1| 10.0|D2| 20.0|D3| 30.0|D4| 40.0|D5| 50.0|D6| 60.0|D7| 70.0|D8| 80.0|D9| 90.0|"
              L"D10|100.0|  0.0|  0.0| 90.0|OFF|ON|OFF|A*B|  1.250|A*B*C|  0.125|",
              Joined(row));
    CStringArray two;
    DaverErf small = Sample();
    // Missing dimensions keep their places as empty texts, so later columns do not shift. Index 6
    // is the name of the third dimension (2 + 2 x 2) and 21 the value of the tenth (2 + 2 x 9 +
    // 1).
    small.DimCount = 2;
    small.BInf::AddValueTexts(two);
    EXPECT_EQ(32, two.GetSize());
    EXPECT_EQ(CString(), two[6]);
    EXPECT_EQ(CString(), two[21]);
}

TEST(BInfValueTexts, NoShapeAppendsNothing)
{
    DaverErf d = Sample();
    d.Shape = L"";
    CStringArray row;
    // The row already holds a text, so the count of 1 shows that neither version adds to it or
    // empties it.
    row.Add(L"kept");
    EXPECT_EQ(0, d.BInf::AddValueTexts(row));
    EXPECT_EQ(0, d.AddValueTexts(row));
    EXPECT_EQ(1, row.GetSize());
}

TEST(BInfValueTexts, TriplesFillAbsentEntriesWithEmptyTexts)
{
    const DaverErf d = Sample();
    CStringArray row;
    d.AddJointTexts(row);
    // Four joint triples of name, formula and value: two are filled and two are six empty texts.
    EXPECT_EQ(L"MA|3|3.00|MH|1.5|1.50|||||||", Joined(row));
    row.RemoveAll();
    d.AddRotationTexts(row);
    EXPECT_EQ(L"X||0.000|Y||0.000|Z|90|90.000|", Joined(row));
    row.RemoveAll();
    d.AddMoveTexts(row);
    EXPECT_EQ(L"X|A/2|12.50|Y||0.00|Z||0.00|", Joined(row));
    row.RemoveAll();
    d.AddSizeTexts(row);
    EXPECT_EQ(30, row.GetSize());
    EXPECT_EQ(CString(L"D10"), row[27]);
}

TEST(DaverErfValueTexts, RowOfAPlacedPart)
{
    DaverErf d = Sample();
    d.Color = 9;
    d.PartNo = 7;
    d.Balloon = 2;
    d.InputUnit = 2;
    d.KindCode = L"K";
    d.NameTexts = {L"kind", L"granite", L"未登録"};
    d.CostUnitPrice = 1234567;
    d.CostAmount = -1000;
    d.PriceAmount = 999;
    CStringArray row;
    EXPECT_EQ(1, d.AddValueTexts(row));
    // 10 leading texts, 30 + 12 + 9 + 9 triples, 3 flips, 6 codes and names,
    // tally and linkable, 6 money figures.
    ASSERT_EQ(10 + 60 + 3 + 6 + 2 + 6, row.GetSize());
    EXPECT_EQ(CString(L"RD007"), row[0]);
    EXPECT_EQ(CString(L"2"), row[1]);
    EXPECT_EQ(CString(L"Base"), row[2]);
    EXPECT_EQ(CString(L"0101"), row[4]);
    // With only the kind code set, the material and goods codes are empty texts before their
    // names. Should the search text be absent, substr throws and the test fails.
    EXPECT_EQ(L"OFF|ON|OFF|K|kind||granite||未登録|1|1|1,234,567|0|-1,000|0|0|999|",
              Joined(row).substr(Joined(row).find(L"OFF|ON|OFF|K")));
}

TEST(DaverErfValueTexts, ColorNumberTagAndDisplayName)
{
    struct Tag {
        SHORT color;
        int number;
        const wchar_t* tag;
    };
    // The number is padded to three digits but never cut, as 1234 shows. The backslash in the
    // expected text keeps two question marks and a dash from being read as a trigraph.
    for (const Tag& t : {Tag{9, 7, L"RD007"}, Tag{241, 12, L"SEL012"}, Tag{40, 12, L"?\?-012"}, Tag{0, 0, L"BK000"},
                         Tag{31, 1234, L"WB1234"}, Tag{-1, 5, L"?\?-005"}}) {
        DaverErf d;
        d.Color = t.color;
        d.PartNo = t.number;
        EXPECT_EQ(CString(t.tag), d.ColorNumberTag()) << t.color;
    }

    struct Name {
        const wchar_t* name;
        const wchar_t* type;
        const wchar_t* goods;
        std::wstring shown;
    };
    // The name wins, then the goods name after one space, then the type name after two. The text
    // 未登録 is passed over like an empty one, and with nothing left ten full-width spaces are shown.
    const Name names[] = {
        {L"Base", L"T", L"G", L"Base"},
        {L"", L"T", L"G", L" G"},
        {L"", L"T", L"未登録", L"  T"},
        {L"", L"", L"", std::wstring(10, L'\x3000')},
        {L"", L"未登録", L"未登録", std::wstring(10, L'\x3000')},
    };
    for (const Name& n : names) {
        DaverErf d;
        d.Name = n.name;
        d.NameTexts[0] = n.type;
        d.NameTexts[2] = n.goods;
        EXPECT_EQ(n.shown, d.DisplayName().Std());
    }
}
