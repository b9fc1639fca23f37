/*
 * Keeps the input data of one part: its shape code, dimensions, joints, placement and formulas.
 * DimCount and JointCount say how much of the parallel name, formula and value arrays is in use;
 * the getters check an index against them, and copying and evaluation clamp them first.
 * EvalFormula registers the dimensions as variables, so their names and values must be filled in
 * before it is called. NormalizeShape rewrites Shape and UseTVK in place. Pattern is left out of
 * copying, so a copied object does not take over the other's loaded pattern.
 */
#include "pattern/BInf.h"

#include <cwctype>

#include "calc/VarCnv.h"
#include "geometry/LenUnit.h"
#include "pattern/PatFile.h"
#include "platform/CodePage.h"
#include "platform/CrtNumbers.h"
#include "system/EnvKAVO.h"

BInf::BInf() = default;

// The base part is default constructed and CopyFields does not touch Pattern, so neither takes
// anything from other.
BInf::BInf(const BInf& other) : PartsSel1()
{
    CopyFields(other);
}

BInf& BInf::operator=(const BInf& other)
{
    if (&other == this)
        return *this;
    CopyFields(other);
    const CString otherName = other.Pattern.GetName();
    // The pattern held here is dropped only when the other's name has at least three characters
    // and differs. An other with no pattern name leaves this one loaded.
    if (otherName.GetLength() >= 3 && otherName != Pattern.GetName())
        Pattern.Reset();
    return *this;
}

BInf::~BInf() = default;

void BInf::CopyFields(const BInf& other)
{
    Name = other.Name;
    Shape = other.Shape;
    UseTVK = other.UseTVK;
    Color = other.Color;
    InputUnit = other.InputUnit;
    PartUnit = other.PartUnit;
    CutFormula = other.CutFormula;
    VolumeFormula = other.VolumeFormula;
    CutValue = other.CutValue;
    VolumeValue = other.VolumeValue;
    DimCount = other.DimCount;
    // The count is copied as it is, but only a clamped number of entries is read, so an odd count
    // cannot run past the arrays.
    const size_t dims = size_t(ClampCount(other.DimCount));
    DimNames.AssignFirst(other.DimNames, dims);
    DimFormulas.AssignFirst(other.DimFormulas, dims);
    DimValues.AssignFirst(other.DimValues, dims);
    JointCount = other.JointCount;
    const size_t joints = size_t(ClampCount(other.JointCount));
    JointNames.AssignFirst(other.JointNames, joints);
    JointFormulas.AssignFirst(other.JointFormulas, joints);
    JointValues.AssignFirst(other.JointValues, joints);
    RotXFormula = other.RotXFormula;
    RotX = other.RotX;
    RotYFormula = other.RotYFormula;
    RotY = other.RotY;
    RotZFormula = other.RotZFormula;
    RotZ = other.RotZ;
    MoveXFormula = other.MoveXFormula;
    MoveX = other.MoveX;
    MoveYFormula = other.MoveYFormula;
    MoveY = other.MoveY;
    MoveZFormula = other.MoveZFormula;
    MoveZ = other.MoveZ;
    MirrorX = other.MirrorX;
    MirrorY = other.MirrorY;
    MirrorZ = other.MirrorZ;
    KindCode = other.KindCode;
    MaterialCode = other.MaterialCode;
    GoodsCode = other.GoodsCode;
    Tally = other.Tally;
    CostPrice = other.CostPrice;
    ProcessingFee = other.ProcessingFee;
    Polish = other.Polish;
    PlacePoint1 = other.PlacePoint1;
    PlacePoint2 = other.PlacePoint2;
    PartPoint1 = other.PartPoint1;
    PartPoint2 = other.PartPoint2;
    Place1Part = other.Place1Part;
    Place2Part = other.Place2Part;
    Place1Vertex = other.Place1Vertex;
    Place2Vertex = other.Place2Vertex;
    Part1Vertex = other.Part1Vertex;
    Part2Vertex = other.Part2Vertex;
}

bool BInf::HasColorAndSizes() const
{
    // Colours 240 and 255 fail the test whatever the dimensions are.
    return Color != 240 && Color != 255 && DimCount > 0;
}

CString BInf::GetDimName(int i) const
{
    // An index rejected against the count gives an empty text, or 0.0 in the value getters,
    // without reading the array.
    return ValidIndex(i, DimCount) ? DimNames[size_t(i)] : CString();
}

CString BInf::GetDimFormula(int i) const
{
    return ValidIndex(i, DimCount) ? DimFormulas[size_t(i)] : CString();
}

double BInf::GetDimValue(int i) const
{
    return ValidIndex(i, DimCount) ? DimValues[size_t(i)] : 0.0;
}

CString BInf::GetJointName(int i) const
{
    return ValidIndex(i, JointCount) ? JointNames[size_t(i)] : CString();
}

CString BInf::GetJointFormula(int i) const
{
    return ValidIndex(i, JointCount) ? JointFormulas[size_t(i)] : CString();
}

double BInf::GetJointValue(int i) const
{
    return ValidIndex(i, JointCount) ? JointValues[size_t(i)] : 0.0;
}

namespace {

P3 Mid(const P3& a, const P3& b)
{
    return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0};
}

bool HasUpper(const CString& text)
{
    for (int i = 0; i < text.GetLength(); ++i)
        if (std::iswupper(wint_t(text[i])))
            return true;
    return false;
}

bool HasLetter(const CString& text)
{
    for (int i = 0; i < text.GetLength(); ++i)
        if (std::iswalpha(wint_t(text[i])))
            return true;
    return false;
}

CString Numbered(const wchar_t* format, int n)
{
    CString s;
    s.Format(format, n);
    return s;
}

} // namespace

P3 BInf::GetPlaceMid() const
{
    return Mid(PlacePoint1, PlacePoint2);
}

P3 BInf::GetPartMid() const
{
    return Mid(PartPoint1, PartPoint2);
}

double BInf::EvalFormula(const wchar_t* formula, const VarCnv* variables, int unit) const
{
    // A null formula is treated like an empty one, and both give 0.0.
    const CString text = formula ? formula : L"";
    if (text.IsEmpty())
        return 0.0;
    // The dimensions are registered in a local object, not through the caller's pointer, which may
    // be null.
    VarCnv calc = variables ? *variables : VarCnv();
    for (size_t k = 0; k < size_t(ClampCount(DimCount)); ++k)
        calc.Reg(DimNames[k], DimValues[k], 0);
    calc.Exp(text, 0, 1);
    const double value = calc.Calc();
    // One upper case letter anywhere means the result is returned unconverted: "W+10" stays as
    // calculated, while "w+10" is converted from InputUnit to unit.
    if (HasUpper(text))
        return value;
    const int shaku = EnvKAVO_GetInt(L"DaverErf\\BlockBAPat", L"UnitCnv3Input", 0);
    return LenUnit::LenUnit_Flag(InputUnit, unit, shaku).Convert(value);
}

bool BInf::NormalizeShape()
{
    if (UseTVK)
        return true;
    const int length = Shape.GetLength();
    if (length == 0)
        return false;
    const wchar_t first = Shape[0];
    // The range test comes first, so the cast to BYTE loses nothing. This and an empty shape are
    // the only cases that return false.
    if (first > 255 || IsDBCSLeadByte(BYTE(first)))
        return false;
    const int number = WinWtoi(Shape);
    // These shapes are kept as they are: more than seven characters, four characters with a letter
    // among them, or a number outside 0 to 3999.
    if (length > 7 || (length == 4 && HasLetter(Shape)) || number > 3999 || number < 0)
        return true;
    // Without dimensions the shape becomes a four-digit number and is marked as TVK, so a later
    // call returns at the top.
    if (DimCount == 0) {
        Shape = Numbered(L"%04d", PatCodeToNumber(Shape));
        UseTVK = 1;
        return true;
    }
    if (length > 4)
        return true;
    if (length == 4 && number >= 101 && number <= 1899) {
        // Shape "0150" with dimensions is compared as "0150" and "00150". If FindPatFile answers
        // differently for the two, the five-digit form is taken; if the answers are equal, Shape
        // stays.
        const CString five = Numbered(L"%05d", number);
        if (FindPatFile(Numbered(L"%04d", number)) != FindPatFile(five)) {
            Shape = five;
            UseTVK = 0;
        }
    }
    return true;
}

CString BInf::AxisLabel(int axis)
{
    static const wchar_t* const kLabels[] = {L"X", L"Y", L"Z"};
    return axis >= 0 && axis < 3 ? CString(kLabels[axis]) : CString();
}

CString BInf::GetRotationFormula(int axis) const
{
    // Pointers are collected so that only the chosen text is copied. An axis outside 0 to 2 gives
    // an empty text, or 0.0 in the value getters.
    const CString* formulas[] = {&RotXFormula, &RotYFormula, &RotZFormula};
    return axis >= 0 && axis < 3 ? *formulas[axis] : CString();
}

double BInf::GetRotationValue(int axis) const
{
    const double values[] = {RotX, RotY, RotZ};
    return axis >= 0 && axis < 3 ? values[axis] : 0.0;
}

CString BInf::GetMoveFormula(int axis) const
{
    const CString* formulas[] = {&MoveXFormula, &MoveYFormula, &MoveZFormula};
    return axis >= 0 && axis < 3 ? *formulas[axis] : CString();
}

double BInf::GetMoveValue(int axis) const
{
    const double values[] = {MoveX, MoveY, MoveZ};
    return axis >= 0 && axis < 3 ? values[axis] : 0.0;
}

CString BInf::GetFlipText(int axis) const
{
    const WORD flags[] = {MirrorX, MirrorY, MirrorZ};
    // The flag is returned as a decimal number, so 1 gives "1", and a bad axis gives an empty text
    // rather than "0".
    return axis >= 0 && axis < 3 ? Numbered(L"%d", flags[axis]) : CString();
}
