// The 3D dimension record: construction, copying, setters and its row.
#include "blocklayout/Size3D.h"

#include "blocklayout/EnvSize3.h"
#include "blocklayout/RecordSection.h"
#include "draw2d/Color16.h"
#include "platform/CrtNumbers.h"
#include "system/NumberText.h"
#include "system/StrToolsCS.h"

Size3D::Size3D(int a, int b, int c)
{
    EnvSize3& env = TheEnvSize3();
    // The setting decides among the candidates. Under -200, for example, (0x7FFF, 2, 3) gives 2,
    // since a code is valid only below 6.
    m_unit = SHORT(SelectSize3Unit(a, b, c));
    m_decimals = SHORT(env.Decimals());
    m_external = env.ExternalView();
    m_plan = env.PlanView();
    m_front = env.FrontView();
    m_side = env.SideView();
}

Size3D::Size3D(const Size3D& other) : PartsSel1(other)
{
    CopyFields(other);
}

Size3D& Size3D::operator=(const Size3D& other)
{
    if (this != &other)
        CopyFields(other);
    return *this;
}

Size3D::~Size3D() = default;

// The copy constructor and the assignment both rely on this list, so a new field left out here
// would keep its default in a copy. The display geometry is left out because it can be rebuilt
// from these fields.
void Size3D::CopyFields(const Size3D& other)
{
    m_kind = other.m_kind;
    m_colour = other.m_colour;
    m_unit = other.m_unit;
    m_decimals = other.m_decimals;
    m_external = other.m_external;
    m_plan = other.m_plan;
    m_front = other.m_front;
    m_side = other.m_side;
    m_partIndex = other.m_partIndex;
    m_text = other.m_text;
    m_textPos = other.m_textPos;
    m_formula = other.m_formula;
    m_point1 = other.m_point1;
    m_point2 = other.m_point2;
    m_part1 = other.m_part1;
    m_part2 = other.m_part2;
    m_point1Number = other.m_point1Number;
    m_point2Number = other.m_point2Number;
    m_faceNumber = other.m_faceNumber;
    m_markShape = other.m_markShape;
}

COLORREF Size3D::GetRGB() const
{
    return Color32ToRGB(m_colour);
}

CString Size3D::GetColourName() const
{
    return Color32NameOf(m_colour);
}

// 240 is the initial colour, so a new dimension turns valid only once it gets a colour, from a
// part, from the S3Site constructor or from an imported row.
int Size3D::IsValid() const
{
    return m_colour != 255 && m_colour != 240;
}

int Size3D::SetText(const CString& text)
{
    m_text = CleanCellTextCS(text);
    return 1;
}

int Size3D::SetColour(int colour)
{
    m_colour = SHORT(colour);
    return 1;
}

int Size3D::SetUnit(int unit)
{
    m_unit = SHORT(unit);
    return 1;
}

int Size3D::SetDecimals(int decimals)
{
    m_decimals = SHORT(decimals);
    return 1;
}

int Size3D::SetViews(int external, int plan, int front, int side)
{
    m_external = external;
    m_plan = plan;
    m_front = front;
    m_side = side;
    return 1;
}

// Calculation and line dimensions use this version, so their text stays where Refresh or the
// attach methods put it. S3Para, S3Site and S3Mark override it.
int Size3D::PlaceText(const P3&)
{
    return 1;
}

int Size3D::SetTextPos(const P3& p)
{
    m_textPos = p;
    return 1;
}

// Names the part whose copy Refresh passes to Recalculate. With -1 that step is skipped.
int Size3D::SetPartIndex(int i)
{
    m_partIndex = i;
    return 1;
}

// For site edges the part is -1 and the number is a corner 0..7 of the site box, not a point
// element.
int Size3D::SetRef1(int part, int number)
{
    m_part1 = part;
    m_point1Number = number;
    return 1;
}

int Size3D::SetPoint1(const P3& p)
{
    m_point1 = p;
    return 1;
}

int Size3D::SetRef2(int part, int number)
{
    m_part2 = part;
    m_point2Number = number;
    return 1;
}

int Size3D::SetPoint2(const P3& p)
{
    m_point2 = p;
    return 1;
}

// Changes only the stored number. Points and direction follow at the next Refresh, which hands the
// number to AttachFace when the part is found.
int Size3D::SetFaceNumber(int face)
{
    m_faceNumber = face;
    return 1;
}

int Size3D::SetMarkShape(int shape)
{
    m_markShape = shape;
    return 1;
}

Parts Size3D::GetDisplayGeometry()
{
    EnsureDisplayGeometry();
    return m_geometry;
}

// Geometry that holds a vertex is used as it stands; an empty one makes the next
// GetDisplayGeometry build it from the fields.
int Size3D::SetDisplayGeometry(const Parts& geometry)
{
    m_geometry = geometry;
    return 1;
}

// ---- Row ----

namespace {

// Negative values wrap to 16 bits: kind -1 is written as 65535, and the SHORT cast in SetField
// turns 65535 back into -1.
CString UnsignedShort(int value)
{
    return IntToCStr(WORD(value));
}

void PutPoint(CString& row, const P3& p)
{
    PutRealCell(row, p.x);
    PutRealCell(row, p.y);
    PutRealCell(row, p.z);
}

} // namespace

// Writes 27 cells in a fixed order: 5 for kind, colours, unit and decimals, 5 for views and part
// index, then text, text position, formula, both points and 6 references. Adding or moving a cell
// also changes which column code belongs to it on import.
CString Size3D::MakeRow() const
{
    CString row;
    PutCell(row, UnsignedShort(m_kind));
    PutCell(row, UnsignedShort(Color32ToColorCode(m_colour)) + Color32ToName(m_colour));
    PutCell(row, IntToCStr(m_colour) + Color32ToName(m_colour));
    PutCell(row, UnsignedShort(m_unit));
    PutCell(row, UnsignedShort(m_decimals));
    for (int value : {m_external, m_plan, m_front, m_side, m_partIndex})
        PutIntCell(row, value);
    PutTextCell(row, m_text);
    PutPoint(row, m_textPos);
    // GetFormula is virtual: S3Expr writes its formula, while the other kinds write their text a
    // second time.
    PutTextCell(row, GetFormula());
    PutPoint(row, m_point1);
    PutPoint(row, m_point2);
    for (int value : {m_part1, m_part2, m_point1Number, m_point2Number, m_faceNumber, m_markShape})
        PutIntCell(row, value);
    return EndRow(row);
}

int Size3D::ImportRow(const CString& row, const CWordArray& codes)
{
    // The column code, not the cell's position, selects the field. Cells are applied one by one,
    // so when both colour columns are present the later one wins.
    ReadRowCells(row, codes, [this](const CString& cell, WORD code) { SetField(cell, code); });
    return 1;
}

int Size3D::SetField(const CString& text, int code)
{
    // Both conversions run for every cell, text cells included; each case uses just the form it
    // needs.
    const int n = WinWtoi(text);
    const double x = WinWcstod(text);
    switch (code) {
    // Changes the kind number but not the C++ class, so the object should already come from
    // NewSize3DOfKind with the same kind. Refresh casts to S3Mark on the strength of this number.
    case 1: m_kind = SHORT(n); break;
    case 2: SetColour(n); break;
    case 3: {
        // A code outside the colour table keeps the colour.
        const int colour = ColorCodeToColor32(n);
        if (colour != 242)
            SetColour(colour);
        break;
    }
    case 4: SetUnit(n); break;
    case 5: SetDecimals(n); break;
    case 6: m_external = n; break;
    case 7: m_plan = n; break;
    case 8: m_front = n; break;
    case 9: m_side = n; break;
    case 10: m_partIndex = n; break;
    case 11: SetText(text); break;
    case 12: m_textPos.x = x; break;
    case 13: m_textPos.y = x; break;
    case 14: m_textPos.z = x; break;
    // Stored as read, whereas the text in code 11 goes through the cleaning in SetText.
    case 15: m_formula = text; break;
    case 16: m_point1.x = x; break;
    case 17: m_point1.y = x; break;
    case 18: m_point1.z = x; break;
    case 19: m_point2.x = x; break;
    case 20: m_point2.y = x; break;
    case 21: m_point2.z = x; break;
    case 22: m_part1 = n; break;
    case 23: m_part2 = n; break;
    case 24: m_point1Number = n; break;
    case 25: m_point2Number = n; break;
    case 26: m_faceNumber = n; break;
    case 27: m_markShape = n; break;
    default: break;
    }
    return 1;
}

// ---- Kinds ----

S3Expr::S3Expr(int a, int b, int c) : Size3D(a, b, c)
{
    m_kind = 0;
}

int S3Expr::SetFormula(const CString& formula)
{
    m_formula = formula;
    return 1;
}

S3Line::S3Line(int a, int b, int c) : Size3D(a, b, c)
{
    m_kind = 1;
}

S3Para::S3Para(int a, int b, int c) : S3Line(a, b, c)
{
    // Runs after the S3Line constructor has set 1, so the most derived constructor decides the
    // kind.
    m_kind = 2;
}

S3Site::S3Site(int a, int b) : S3Para(a, b, b)
{
    m_kind = 3;
    m_colour = 6;
    // Replaces the unit and decimals that the Size3D constructor took from the general settings
    // with those for site dimensions.
    m_unit = SHORT(SelectSiteUnit(a, b));
    m_decimals = SHORT(TheEnvSize3().DecSite());
    SetViews(1, 1, 0, 0);
}

S3Mark::S3Mark(int a, int b, int c) : Size3D(a, b, c)
{
    m_kind = 4;
}

// The direction starts at zero, so PlaceText leaves a copied mark's text at the midpoint until
// AttachFace computes the direction again.
S3Mark::S3Mark(const S3Mark& other) : Size3D(other) {}

S3Mark& S3Mark::operator=(const S3Mark& other)
{
    Size3D::operator=(other);
    return *this;
}

// Codes 16 to 21 are the counterparts of 0 to 5, so adding 16 switches the symbol: 2 is "●" and 18
// is "○". Unlisted codes, including the initial -1, give "＊".
CString S3Mark::ShapeText(int shape)
{
    switch (shape) {
    case 0: return L"▲";
    case 1: return L"∴";
    case 2: return L"●";
    case 3: return L"◆";
    case 4: return L"■";
    case 5: return L"★";
    case 16: return L"△";
    case 17: return L"∵";
    case 18: return L"○";
    case 19: return L"◇";
    case 20: return L"□";
    case 21: return L"☆";
    case 128: return L"×";
    case 129: return L"◎";
    default: return L"＊";
    }
}

// 0x7fff is no valid unit, so the unit stays 0x7fff unless the settings name one, until SetUnit or
// an imported row supplies it. A kind outside 0..4 gives an object whose kind is -1, whatever
// number was passed.
Size3D* NewSize3DOfKind(int kind)
{
    switch (kind) {
    case 0: return new S3Expr(0x7fff, 0x7fff, 0x7fff);
    case 1: return new S3Line(0x7fff, 0x7fff, 0x7fff);
    case 2: return new S3Para(0x7fff, 0x7fff, 0x7fff);
    case 3: return new S3Site(0x7fff, 0x7fff);
    case 4: return new S3Mark(0x7fff, 0x7fff, 0x7fff);
    default: return new Size3D(0x7fff, 0x7fff, 0x7fff);
    }
}
