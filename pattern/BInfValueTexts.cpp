// The value texts of a placed part's information: list rows and labels.
#include <array>

#include "calc/ExpText.h"
#include "pattern/BInf.h"
#include "pattern/DaverErf.h"
#include "pattern/PatValueText.h"
#include "system/EnvKAVO.h"
#include "system/NumberText.h"
#include "system/SettingsLocations.h"

namespace {

// Every row reserves ten size slots and four joint slots whatever the part holds, so the columns
// that follow keep their position from part to part.
constexpr int kRowSizes = 10;
constexpr int kRowJoints = 4;
const wchar_t* const kAxes[] = {L"X", L"Y", L"Z"};

CString Fixed(const wchar_t* format, double value)
{
    CString text;
    text.Format(format, value);
    return text;
}

CString OnOff(int flag)
{
    return flag ? L"ON" : L"OFF";
}

using TextSlots = ItemSlots<CString, kBInfMaxItems>;
using ValueSlots = ItemSlots<double, kBInfMaxItems>;

// Adds three cells (name, formula, value) for each of the shown slots. Slots from count on become
// empty cells and their array entries are not read; items beyond shown are left out of the row.
// With count 3 and shown 10, nine filled cells are followed by 21 empty ones.
void AddTriples(CStringArray& row, int count, int shown, const TextSlots& names, const TextSlots& formulas,
                const ValueSlots& values)
{
    for (int i = 0; i < shown; ++i) {
        const bool present = i < count;
        row.Add(present ? names[size_t(i)] : CString());
        row.Add(present ? formulas[size_t(i)] : CString());
        row.Add(present ? FormatSizeValue(values[size_t(i)]) : CString());
    }
}

// "X", "Y", "Z", each with its formula and formatted value.
void AddAxisTriples(CStringArray& row, std::array<const CString*, 3> formulas, std::array<double, 3> values,
                    CString (*format)(double))
{
    for (size_t k = 0; k < 3; ++k) {
        row.Add(kAxes[k]);
        row.Add(*formulas[k]);
        // The caller supplies the formatter, because rotations are written as angles and moves as
        // lengths.
        row.Add(format(values[k]));
    }
}

CString Money(int value)
{
    return GroupDigits(IntToCStr(value), 3, ',');
}

// "未登録" is the text ApplyMasters stores for a code without a master row. It counts as no name
// here, so DisplayName goes on to its next choice.
bool IsNamed(const CString& name)
{
    return !name.IsEmpty() && name != L"未登録";
}

} // namespace

// The shape test comes before the first Add, so a result of 0 leaves the row untouched. Otherwise
// the row grows by 32 cells: 2 for name and shape, 20 for sizes, 3 angles, 3 flips and 4 for cut
// count and volume.
int BInf::AddValueTexts(CStringArray& row) const
{
    if (Shape.IsEmpty())
        return 0;
    row.Add(Name);
    row.Add(Shape);
    for (int i = 0; i < kRowSizes; ++i) {
        const bool present = ValidIndex(i, DimCount);
        row.Add(present ? DimNames[size_t(i)] : CString());
        // The width of five pads short numbers on the left: 12.34 becomes " 12.3", while 250 fills
        // it as "250.0".
        row.Add(present ? Fixed(L"%5.1f", DimValues[size_t(i)]) : CString());
    }
    for (double angle : {RotX, RotY, RotZ})
        row.Add(Fixed(L"%5.1f", angle));
    for (WORD flag : {MirrorX, MirrorY, MirrorZ})
        row.Add(OnOff(flag));
    row.Add(CutFormula);
    row.Add(Fixed(L"%7.3f", CutValue));
    row.Add(VolumeFormula);
    row.Add(Fixed(L"%7.3f", VolumeValue));
    return 1;
}

int BInf::AddSizeTexts(CStringArray& row) const
{
    AddTriples(row, ClampCount(DimCount), kRowSizes, DimNames, DimFormulas, DimValues);
    return 1;
}

int BInf::AddJointTexts(CStringArray& row) const
{
    // Joints past the fourth still belong to the part but get no cell.
    AddTriples(row, ClampCount(JointCount), kRowJoints, JointNames, JointFormulas, JointValues);
    return 1;
}

int BInf::AddRotationTexts(CStringArray& row) const
{
    AddAxisTriples(row, {&RotXFormula, &RotYFormula, &RotZFormula}, {RotX, RotY, RotZ}, FormatAngleValue);
    return 1;
}

int BInf::AddMoveTexts(CStringArray& row) const
{
    AddAxisTriples(row, {&MoveXFormula, &MoveYFormula, &MoveZFormula}, {MoveX, MoveY, MoveZ}, FormatSizeValue);
    return 1;
}

// Appends 87 cells in a fixed order: 10 leading ones, 60 from the four group calls (30, 12, 9 and
// 9), 3 flips, 6 codes and names, 2 flags and 6 amounts. A reader that addresses columns by
// position depends on this order.
int DaverErf::AddValueTexts(CStringArray& row) const
{
    if (Shape.IsEmpty())
        return 0;
    row.Add(ColorNumberTag());
    row.Add(IntToCStr(Balloon));
    row.Add(DisplayName());
    row.Add(Polish);
    row.Add(Shape);
    row.Add(UnitNameCS(InputUnit));
    row.Add(FormulaDisplayText(CutFormula));
    row.Add(FormatCutCountValue(CutValue));
    row.Add(FormulaDisplayText(VolumeFormula));
    row.Add(FormatVolumeValue(VolumeValue));
    AddSizeTexts(row);
    AddJointTexts(row);
    AddRotationTexts(row);
    AddMoveTexts(row);
    for (WORD flag : {MirrorX, MirrorY, MirrorZ})
        row.Add(OnOff(flag));
    // The codes stand in the order in which ApplyMasters fills NameTexts (type, material, goods),
    // so one index pairs each code with its name.
    const CString codes[] = {KindCode, MaterialCode, GoodsCode};
    for (size_t k = 0; k < 3; ++k) {
        row.Add(codes[k]);
        row.Add(NameTexts[k]);
    }
    row.Add(IntToCStr(Tally));
    row.Add(IntToCStr(Linkable));
    for (int money : {CostUnitPrice, CostPrice, CostAmount, PriceUnitPrice, ProcessingFee, PriceAmount})
        row.Add(Money(money));
    return 1;
}

CString DaverErf::DisplayName() const
{
    // The goods and type names come from NameTexts, which is empty in a new or copied record.
    // Until ApplyMasters has run, an unnamed part therefore shows only the ideographic spaces.
    if (!Name.IsEmpty())
        return Name;
    if (IsNamed(GetGoodsName()))
        return L" " + GetGoodsName();
    if (IsNamed(GetTypeName()))
        return L"  " + GetTypeName();
    return CString(std::wstring(10, L'\x3000'));
}

CString DaverErf::ColorNumberTag() const
{
    static const wchar_t* const tags[] = {L"BK", L"MR", L"OL", L"GR", L"TL", L"NV", L"PP", L"SL",
                                          L"GY", L"RD", L"YL", L"LM", L"AQ", L"BL", L"FC", L"WH",
                                          L"BA", L"MA", L"OA", L"GA", L"TA", L"NA", L"PA", L"SA",
                                          L"GB", L"RB", L"YB", L"LB", L"AB", L"BB", L"FB", L"WB"};
    // Only indices 0 to 31 may reach the table; 241 has a tag of its own. The backslash keeps the
    // two question marks and the minus from being read as a trigraph, which would turn them into
    // "~".
    const CString tag = Color >= 0 && Color < 32 ? CString(tags[Color]) : Color == 241 ? CString(L"SEL") : CString(L"?\?-");
    CString number;
    // Three digits are a minimum, not a limit: colour 1 with part 7 gives "MR007", and part 1234
    // keeps all four digits.
    number.Format(L"%03d", PartNo);
    return tag + number;
}

CString DaverErf::JointWidthText() const
{
    const int decimals = EnvKAVO(KAVO_ProfileName()).DecSize();
    CString text;
    for (wchar_t axis : {L'A', L'B', L'H'}) {
        const double sum = SumJointWidths(axis);
        if (sum == 0)
            continue;
        CString part;
        // The precision is taken from the decimals argument. Sums of 10, 0 and 5.5 with one
        // decimal give "A10.0 H5.5".
        part.Format(L"%c%.*f", axis, decimals, sum);
        text += text.IsEmpty() ? part : L" " + part;
    }
    return text.IsEmpty() ? CString(L" ") : text;
}
