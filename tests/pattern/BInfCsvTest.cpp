// The CSV row of a placed part: the written bytes column by column, the
// read-back through the header's codes, the store of single fields, and
// texts that would break or shift a row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pattern/BInfColumns.h"
#include "pattern/DaverErf.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "system/StrToolsCS.h"

namespace {

using Fields = std::vector<std::wstring>;

// Each field followed by ",".
std::wstring Row(const Fields& fields)
{
    std::wstring row;
    for (const auto& f : fields)
        row += f + L",";
    return row;
}

void Append(Fields& to, const Fields& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

Fields Empty(size_t n)
{
    return Fields(n, std::wstring());
}

// "DaverErf\Export"/"CODE_AddQuotM" for one scope.
class AddQuotM {
public:
    explicit AddQuotM(int on) { Set(on); }
    ~AddQuotM() { Set(0); }
    AddQuotM(const AddQuotM&) = delete;
    AddQuotM& operator=(const AddQuotM&) = delete;

private:
    static void Set(int on)
    {
        Env(KAVO_ProfileName()).WriteInt(L"DaverErf\\Export", L"CODE_AddQuotM", on);
        ResetCsvRowSettings();
    }
};

// A placed part with the given number of dimensions (names D1.., formulas
// "<100+i>", values 100+i) and two joints.
DaverErf MakePart(int dims)
{
    DaverErf d;
    d.PartNo = 7;
    d.Balloon = 3;
    d.Name = L"Base A";
    d.UseTVK = 1;
    d.Shape = L"0101";
    d.Color = 9;
    d.InputUnit = 2;
    d.PartUnit = 2;
    d.CutFormula = L"A*B";
    d.CutValue = 1.25;
    d.VolumeFormula = L"A * B * C";
    d.VolumeValue = 0.5;
    d.DimCount = WORD(dims);
    for (int i = 0; i < dims; ++i) {
        d.DimNames[size_t(i)] = CString(L"D" + std::to_wstring(i + 1));
        d.DimFormulas[size_t(i)] = CString(std::to_wstring(100 + i));
        d.DimValues[size_t(i)] = 100 + i;
    }
    d.JointCount = 2;
    d.JointNames[0] = L"MA";
    d.JointFormulas[0] = L"3";
    d.JointValues[0] = 3;
    d.JointNames[1] = L"MH";
    d.JointFormulas[1] = L"1.5";
    d.JointValues[1] = 1.5;
    d.RotXFormula = L"15";
    d.RotX = 15;
    d.RotYFormula = L"0";
    d.RotZFormula = L"0.0";
    d.MoveXFormula = L"0.0";
    d.MoveZFormula = L"A/2";
    d.MoveZ = 12.5;
    d.MirrorX = 1;
    d.KindCode = L"K1";
    d.MaterialCode = L"M1";
    d.CostPrice = 500;
    d.ProcessingFee = 200;
    d.Polish = L"本磨き";
    d.PlacePoint2 = {10, 20, 30};
    d.PartPoint1 = {1, 2, 3};
    d.Place1Part = 4;
    d.Part2Vertex = 6;
    return d;
}

// The row of MakePart, from the column list field by field.
std::wstring ExpectedRow(int dims)
{
    Fields f = {L"7", L"-1", L"-1", L"-1", L"3", L"1"};
    Append(f, {L"Base A", L"1", L"0101", L"13Red     ", L"2", dims <= 10 ? std::to_wstring(dims) : L"10__Max", L"2"});
    Append(f, {L"9Red     ", L"A*B", L"1.25", L"\"A * B * C\"", L"0.5", L"2", L"2"});
    f.push_back(dims <= 30 ? std::to_wstring(dims) : L"30_Max_CanSaveSSCount");
    for (int i = 0; i < 30; ++i)
        Append(f, i < dims ? Fields{L"D" + std::to_wstring(i + 1), std::to_wstring(100 + i), std::to_wstring(100 + i)}
                           : Empty(3));
    Append(f, {L"2", L"MA", L"3", L"3", L"MH", L"1.5", L"1.5"});
    Append(f, Empty(3 * 28));
    // Rotation X "15"; Y "0" empty; Z "0.0" written. Move X "0.0" and Y "" empty.
    Append(f, {L"15", L"15", L"", L"", L"0.0", L"0"});
    Append(f, {L"", L"", L"", L"", L"A/2", L"12.5"});
    Append(f, {L"1", L"", L"", L"K1", L"M1", L"", L"1", L"500", L"200", L"本磨き"});
    Append(f, {L"0", L"0", L"0", L"10", L"20", L"30", L"1", L"2", L"3", L"0", L"0", L"0"});
    Append(f, {L"4", L"-1", L"-1", L"-1", L"-1", L"6"});
    return Row(f) + L" ";
}

// A fresh part read from a row under the written header.
DaverErf ReadBack(const CString& row)
{
    CWordArray codes;
    BInfCsvColumnCodes(GetBInfLinkColumns(), codes);
    DaverErf d;
    d.ImportCsvRow(row, codes);
    return d;
}

int FieldCount(const CString& row)
{
    // The reader's own split: quoted runs stay whole.
    CStringArray fields;
    SplitCS(row, fields, L"\n\r,\t");
    return int(fields.GetSize());
}

} // namespace

TEST(BInfCsv, RowsWithTwelveAndThirtyOneDimensionsAreTheColumnList)
{
    for (int dims : {12, 31}) {
        const CString row = MakePart(dims).ExportCsvRow();
        EXPECT_EQ(ExpectedRow(dims), row.Std()) << dims;
        // Six links and the 236 columns, then the final blank field.
        EXPECT_EQ(243, FieldCount(row)) << dims;
    }
    // The BInf row alone is the same without the link fields.
    const BInf& plain = MakePart(12);
    EXPECT_EQ(ExpectedRow(12).substr(std::wstring(L"7,-1,-1,-1,3,1,").size()), plain.BInf::ExportCsvRow().Std());
}

TEST(BInfCsv, RowReadsBackIntoTheSameRow)
{
    const DaverErf twelve = ReadBack(MakePart(12).ExportCsvRow());
    EXPECT_EQ(12, twelve.GetDimCount());
    EXPECT_EQ(CString(L"D12"), twelve.GetDimName(11));
    EXPECT_EQ(111.0, twelve.GetDimValue(11));
    EXPECT_EQ(9, twelve.GetColor());
    EXPECT_EQ(7, twelve.GetPartNumber());
    EXPECT_EQ(3, twelve.GetBalloon());
    EXPECT_EQ(CString(L"\x672c\x78e8\x304d"), twelve.GetPolish());
    EXPECT_EQ(ExpectedRow(12), twelve.ExportCsvRow().Std());

    // Counts above 30 come back as 30 with the 30 written dimensions.
    const DaverErf many = ReadBack(MakePart(31).ExportCsvRow());
    EXPECT_EQ(30, many.GetDimCount());
    EXPECT_EQ(CString(L"D30"), many.GetDimName(29));
}

TEST(BInfCsv, HeaderRowAndAFreshPartRoundTrip)
{
    const DaverErf fresh;
    const DaverErf read = ReadBack(fresh.ExportCsvRow());
    EXPECT_EQ(fresh.ExportCsvRow(), read.ExportCsvRow());
    EXPECT_EQ(240, read.GetColor());
    EXPECT_EQ(0x7FFF, read.GetPartUnit());
}

// Texts that hold delimiters, quotes or line breaks: the row keeps its 243
// fields and the text reads back (line breaks as blanks).
TEST(BInfCsv, TextsNeverBreakOrShiftTheRow)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* field;
        const wchar_t* readBack;
    };
    const Case cases[] = {
        {L"A B", L"A B", L"A B"},
        {L"A,B", L"\"A,B\"", L"A,B"},
        {L"A\tB", L"\"A\tB\"", L"A\tB"},
        {L"line\r\nbreak", L"line  break", L"line  break"},
        {L"say \"hi\", there", L"'say \"hi\", there'", L"say \"hi\", there"},
        {L"it's \"x\", y\tz", L"\"it's \"x\"  y z\"", L"it's \"x\"  y z"},
        {L"\"open", L"'\"open'", L"\"open"},
        {L"'open", L"\"'open\"", L"'open"},
    };
    for (const Case& c : cases) {
        DaverErf d = MakePart(2);
        d.Name = c.name;
        d.DimNames[0] = c.name;
        d.DimFormulas[1] = c.name;
        d.Polish = c.name;
        d.KindCode = c.name;
        const CString row = d.ExportCsvRow();
        EXPECT_EQ(243, FieldCount(row)) << row.Std();
        EXPECT_EQ(std::wstring(L"7,-1,-1,-1,3,1,") + c.field + L",1,0101,", row.Left(int(15 + std::wcslen(c.field) + 8)).Std());
        const DaverErf read = ReadBack(row);
        EXPECT_EQ(CString(c.readBack), read.GetName()) << c.name;
        EXPECT_EQ(CString(c.readBack), read.GetDimName(0)) << c.name;
        EXPECT_EQ(CString(c.readBack), read.GetPolish()) << c.name;
        EXPECT_EQ(CString(c.readBack), read.GetKindCode()) << c.name;
        EXPECT_EQ(1, read.GetUseTVK());
        EXPECT_EQ(200, read.GetProcessingFee()) << c.name;
        EXPECT_EQ(6, read.GetPart2Vertex()) << c.name;
    }
}

TEST(BInfCsv, AddQuotMQuotesShapeAndCodesEvenWhenEmpty)
{
    const AddQuotM on(1);
    DaverErf d = MakePart(0);
    d.GoodsCode = L"";
    const std::wstring row = d.ExportCsvRow().Std();
    EXPECT_NE(std::wstring::npos, row.find(L",1,\"0101\",13Red     ,")) << row;
    EXPECT_NE(std::wstring::npos, row.find(L",1,,,\"K1\",\"M1\",\"\",1,500,200,")) << row;
    const DaverErf read = ReadBack(CString(row));
    EXPECT_EQ(CString(), read.GetGoodsCode());
    EXPECT_EQ(CString(L"K1"), read.GetKindCode());
    EXPECT_EQ(CString(L"0101"), read.GetShape());
}

TEST(BInfCsv, StoreOneFieldByCode)
{
    struct Case {
        const wchar_t* text;
        WORD code;
        int (*get)(const DaverErf&);
        int expected;
    };
    auto flipX = [](const DaverErf& d) { return int(d.MirrorX); };
    auto colour = [](const DaverErf& d) { return int(d.Color); };
    auto part = [](const DaverErf& d) { return d.PartNo; };
    auto place = [](const DaverErf& d) { return d.Place1Part; };
    auto dims = [](const DaverErf& d) { return int(d.DimCount); };
    auto unit = [](const DaverErf& d) { return int(d.PartUnit); };
    const Case cases[] = {
        {L"ON", 206, flipX, 1},
        {L"1", 206, flipX, 1},
        {L"on", 206, flipX, 0},
        {L"\"ON\"", 206, flipX, 1},
        {L"2Navy    ", 5, colour, 5},
        {L"R", 5, colour, 1},         // letter R: colour code 5, palette index 1
        {L"99", 5, colour, 242},      // an unknown code on an unset colour
        {L"12", 4, colour, 12},
        {L"\"42\"", 245, part, 0},    // a quoted link number reads 0
        {L"42", 245, part, 42},
        {L"abc", 228, place, 0},
        {L"\"-5\"", 228, place, -5},
        {L"12", 12, dims, 12},
        {L"10__Max", 12, dims, 10},
        {L"30_Max_CanSaveSSCount", 12, dims, 30},
        {L"", 6, unit, 0x7FFF},
        {L"3", 0, unit, 0x7FFF},      // code 0 stores nothing
    };
    for (const Case& c : cases) {
        DaverErf d;
        d.PartUnit = 0x7FFF;
        if (c.code == 6)
            d.PartUnit = 2;
        EXPECT_EQ(1, d.SetByColumnCodeFwd(c.text, c.code));
        EXPECT_EQ(c.expected, c.get(d)) << c.text << " code " << c.code;
    }
}

TEST(BInfCsv, TextFieldsLoseOneOrTwoPairsOfQuotes)
{
    DaverErf d;
    d.SetByColumnCode(L"\"'name'\"", 1);
    d.SetByColumnCode(L"\"'shape'\"", 2);
    EXPECT_EQ(CString(L"name"), d.GetName());
    EXPECT_EQ(CString(L"'shape'"), d.GetShape());
}

TEST(BInfCsv, ImportTakesFieldsUpToTheShorterOfRowAndCodes)
{
    CWordArray codes;
    BInfCsvColumnCodes(L"名称,部材色,寸法の数", codes);
    DaverErf d;
    // Surplus fields are ignored; empty fields keep the defaults.
    d.ImportCsvRow(L"Stone,,1,extra,more", codes);
    EXPECT_EQ(CString(L"Stone"), d.GetName());
    EXPECT_EQ(240, d.GetColor());
    EXPECT_EQ(1, d.GetDimCount());
    // Codes beyond the row's fields are left alone.
    DaverErf e;
    e.ImportCsvRow(L"Rock", codes);
    EXPECT_EQ(3, e.GetDimCount());
    // The colour row: 色 from its code first, then 部材色 decides.
    BInfCsvColumnCodes(L"色,部材色", codes);
    DaverErf f;
    f.ImportCsvRow(L"5Maroon  ,5", codes);
    EXPECT_EQ(5, f.GetColor());
}
