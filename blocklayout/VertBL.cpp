/*
 * Keeps the join points of a layout, draws them, lists them and carries them through CSV text and
 * archives. A VertS1 has two sides with two ends each, and the midpoint of a side's ends plus its
 * move gives the source or destination point. Its display parts are derived from these fields and
 * cached in m_display. VertBL owns the points in order, passes drawing and listing on to them, and
 * wraps their rows into a section with a header and a title row. On reading, the title row is
 * turned into column codes first, and SetColumn then stores each cell by its code, which lets
 * older column layouts load too.
 */
#include "blocklayout/VertBL.h"

#include "blocklayout/MemberLines.h"
#include "blocklayout/RecordSection.h"

#include <cmath>
#include <string>

#include "draw2d/Color16.h"
#include "draw2d/List.h"
#include "gl/OpGL.h"
#include "platform/CDC.h"
#include "platform/CrtNumbers.h"
#include "platform/GL.h"
#include "platform/GdiObjects.h"
#include "system/Message.h"
#include "system/NumberText.h"
#include "system/ShellExec.h"

namespace {

// Factor from degrees to radians; the rotations are held in degrees.
constexpr double kDegree = 3.14159265358979323846 / 180.0;
constexpr COLORREF kBarColor = RGB(128, 255, 128);
const wchar_t* const kSectionName = L"VertBL";
const wchar_t* const kSectionVersion = L"1.0";
const wchar_t* const kSectionComment = L"結合基準点";

// Indexed by the kind, 0 to 10, so the order is tied to the numbers written to files.
const wchar_t* const kKindCsv[] = {L"TypeInvalid", L"TypeSrc____", L"TypeDst____", L"TypeSrc_1_1",
                                   L"TypeDst_1_1", L"TypeSrc_1_2", L"TypeDst_1_2", L"TypeSrc_2_1",
                                   L"TypeDst_2_1", L"TypeSrc_2_2", L"TypeDst_2_2"};

// The title columns in row order.
const wchar_t* const kTitles[VertS1::kColumnCount] = {
    L"頂点種別",   L"頂点名称",   L"部材１１",   L"部材１２",   L"部材２１",   L"部材２２",   L"頂点１１",
    L"頂点１２",   L"頂点２１",   L"頂点２２",   L"配置１１Ｘ", L"配置１１Ｙ", L"配置１１Ｚ", L"配置１２Ｘ",
    L"配置１２Ｙ", L"配置１２Ｚ", L"配置２１Ｘ", L"配置２１Ｙ", L"配置２１Ｚ", L"配置２２Ｘ", L"配置２２Ｙ",
    L"配置２２Ｚ", L"移動１Ｘ式", L"移動１Ｘ値", L"移動１Ｙ式", L"移動１Ｙ値", L"移動１Ｚ式", L"移動１Ｚ値",
    L"移動２Ｘ式", L"移動２Ｘ値", L"移動２Ｙ式", L"移動２Ｙ値", L"移動２Ｚ式", L"移動２Ｚ値", L"回転１Ｘ式",
    L"回転１Ｘ値", L"回転１Ｙ式", L"回転１Ｙ値", L"回転１Ｚ式", L"回転１Ｚ値", L"回転２Ｘ式", L"回転２Ｘ値",
    L"回転２Ｙ式", L"回転２Ｙ値", L"回転２Ｚ式", L"回転２Ｚ値"};

// Column codes by name: the 46 of the title row, then the single
// columns of older files.
const SectionColumn kColumns[] = {
    {L"頂点種別", 1}, {L"頂点名称", 2}, {L"移動１Ｘ式", 3}, {L"移動１Ｘ値", 4},
    {L"移動１Ｙ式", 5}, {L"移動１Ｙ値", 6}, {L"移動１Ｚ式", 7}, {L"移動１Ｚ値", 8},
    {L"移動２Ｘ式", 9}, {L"移動２Ｘ値", 10}, {L"移動２Ｙ式", 11}, {L"移動２Ｙ値", 12},
    {L"移動２Ｚ式", 13}, {L"移動２Ｚ値", 14}, {L"回転１Ｘ式", 15}, {L"回転１Ｘ値", 16},
    {L"回転１Ｙ式", 17}, {L"回転１Ｙ値", 18}, {L"回転１Ｚ式", 19}, {L"回転１Ｚ値", 20},
    {L"回転２Ｘ式", 21}, {L"回転２Ｘ値", 22}, {L"回転２Ｙ式", 23}, {L"回転２Ｙ値", 24},
    {L"回転２Ｚ式", 25}, {L"回転２Ｚ値", 26}, {L"配置１１Ｘ", 27}, {L"配置１１Ｙ", 28},
    {L"配置１１Ｚ", 29}, {L"配置１２Ｘ", 30}, {L"配置１２Ｙ", 31}, {L"配置１２Ｚ", 32},
    {L"配置２１Ｘ", 33}, {L"配置２１Ｙ", 34}, {L"配置２１Ｚ", 35}, {L"配置２２Ｘ", 36},
    {L"配置２２Ｙ", 37}, {L"配置２２Ｚ", 38}, {L"部材１１", 39}, {L"部材１２", 40},
    {L"部材２１", 41}, {L"部材２２", 42}, {L"頂点１１", 43}, {L"頂点１２", 44},
    {L"頂点２１", 45}, {L"頂点２２", 46}, {L"移動Ｘ式", 47}, {L"移動Ｘ値", 48},
    {L"移動Ｙ式", 49}, {L"移動Ｙ値", 50}, {L"移動Ｚ式", 51}, {L"移動Ｚ値", 52},
    {L"回転Ｘ式", 53}, {L"回転Ｘ値", 54}, {L"回転Ｙ式", 55}, {L"回転Ｙ値", 56},
    {L"回転Ｚ式", 57}, {L"回転Ｚ値", 58}, {L"配置１Ｘ", 59}, {L"配置１Ｙ", 60},
    {L"配置１Ｚ", 61}, {L"配置２Ｘ", 62}, {L"配置２Ｙ", 63}, {L"配置２Ｚ", 64},
    {L"配置１部材", 65}, {L"配置２部材", 66}, {L"配置１頂点", 67}, {L"配置２頂点", 68},
};

// Written directly behind the number in a cell, as in "5lb11". SetColumn cuts no tag off; it gives
// the cell text as it comes to the number conversion.
const wchar_t* const kPartTags[4] = {L"lb11", L"lb12", L"lb21", L"lb22"};
const wchar_t* const kVertexTags[4] = {L"lv11", L"lv12", L"lv21", L"lv22"};
const wchar_t* const kPositionTags[4] = {L"p11", L"p12", L"p21", L"p22"};
const wchar_t* const kMoveTags[3] = {L"mx", L"my", L"mz"};
const wchar_t* const kRotateTags[3] = {L"rx", L"ry", L"rz"};

double& Axis(P3& p, int axis)
{
    // Returns a reference into p, so callers also write through it. An axis other than 0 or 1
    // means z.
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

P3 VertMidpoint(const P3& a, const P3& b)
{
    return (a + b).Scale(0.5);
}


CString Int(int value)
{
    return CString(IntToWStrDec(value).c_str());
}

// Lines from base to base + the unit direction of each non-zero angle.
void AddRotationMarks(Parts& parts, const P3& base, const P3& degrees)
{
    // Rotations that are all close to zero leave no marks.
    if (degrees.IsNear(P3()))
        return;
    const double angles[3] = {degrees.x, degrees.y, degrees.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (angles[axis] == 0.0)
            continue;
        // The unit vector (1, 0) turned by the angle is laid into the plane across the axis: y and
        // z for axis 0, x and z for axis 1, x and y for axis 2. With 180 degrees on axis 2 the
        // line ends at base + (-1, 0, 0).
        const P2 cs = P2().Rotate(P2(1, 0), angles[axis] * kDegree);
        const P3 tip = axis == 0 ? P3(0, cs.x, cs.y) : axis == 1 ? P3(cs.x, 0, cs.y) : P3(cs.x, cs.y, 0);
        parts.AddLine(base, base + tip);
    }
}

// The two ends of a side, the three-step move path from their midpoint and
// the side's point.
void AddSidePath(Parts& parts, const P3& a, const P3& b, const P3& move, const P3& end)
{
    // The move is drawn one axis at a time. For ends (0, 0, 0) and (4, 0, 0) and the move (1, 2,
    // 3), the path goes (2, 0, 0), (3, 0, 0), (3, 2, 0) and ends at (3, 2, 3), the point the
    // caller computed from the same midpoint and move.
    const P3 c = VertMidpoint(a, b);
    const P3 cx = c + P3(move.x, 0, 0);
    const P3 cxy = c + P3(move.x, move.y, 0);
    parts.AddLine(a, b);
    parts.AddLine(c, cx);
    parts.AddLine(cx, cxy);
    parts.AddLine(cxy, end);
    parts.AddPoint(end);
}

// Formula and tagged value of each axis of both sides.
void PutFormulaCells(CString& row, const CString (&formulas)[6], const P3 (&values)[2],
                     const wchar_t* const (&tags)[3])
{
    for (int side = 0; side < 2; ++side)
        for (int axis = 0; axis < 3; ++axis) {
            PutTextCell(row, formulas[side * 3 + axis]);
            // A copy, because Axis needs an object it may change and the values are const.
            P3 value = values[side];
            PutCell(row, DoubleToCStr(Axis(value, axis), 15) + tags[axis]);
        }
}

} // namespace

CString VertKindCsvText(int kind)
{
    // A kind outside the table gets a marker text instead of an access beyond its end.
    return kind >= 0 && kind <= 10 ? CString(kKindCsv[kind]) : CString(L"Type__Bug__");
}

CString VertKindListText(int kind)
{
    // Only kinds 1 and 2 have their own wording in the list; the others show their CSV text.
    if (kind == 1)
        return L"結合基準点";
    if (kind == 2)
        return L"結合先頂点";
    return VertKindCsvText(kind);
}

CString VertTitleRow()
{
    // The titles stand in the order in which MakeCsvRow writes its cells; both have to change
    // together, or cells load under the wrong code.
    return TitleRow(kTitles, std::size(kTitles));
}

int VertColumnCode(const CString& name)
{
    for (const SectionColumn& column : kColumns)
        if (name == column.name)
            return column.code;
    // 0 is no column code, and SetColumn ignores it, so unknown columns are passed over on
    // reading.
    return 0;
}

// ---------------------------------------------------------------- VertS1

VertS1::VertS1() : m_name(L"頂点情報名称\u3000タイプ未設定") {}

VertS1::VertS1(const VertS1& other) : CObject()
{
    // The display parts are not copied; the new point starts without any and builds them at the
    // first drawing.
    CopyFields(other);
}

VertS1& VertS1::operator=(const VertS1& other)
{
    if (this != &other) {
        CopyFields(other);
        // The old display belongs to the replaced values; emptying it makes the next drawing build
        // a new one.
        m_display = Parts();
    }
    return *this;
}

VertS1::~VertS1() = default;

// Copies each stored value but leaves m_display to the callers. A new field has to be added here,
// or copies of a point lose it.
void VertS1::CopyFields(const VertS1& other)
{
    m_kind = other.m_kind;
    m_name = other.m_name;
    for (int i = 0; i < 4; ++i) {
        m_part[i] = other.m_part[i];
        m_vertex[i] = other.m_vertex[i];
        m_position[i] = other.m_position[i];
    }
    for (int i = 0; i < 6; ++i) {
        m_moveFormula[i] = other.m_moveFormula[i];
        m_rotateFormula[i] = other.m_rotateFormula[i];
    }
    m_move[0] = other.m_move[0];
    m_move[1] = other.m_move[1];
    m_rotate[0] = other.m_rotate[0];
    m_rotate[1] = other.m_rotate[1];
}

int VertS1::SetKind(int kind)
{
    m_kind = kind;
    return 1;
}

int VertS1::SetName(const wchar_t* name)
{
    // A null name is stored as an empty one.
    m_name = name ? name : L"";
    return 1;
}

int VertS1::SetAllParts(int part)
{
    SetParts1(part);
    return SetParts2(part);
}

int VertS1::SetParts1(int part)
{
    // Both ends of the side get the same part, which is also how the single part column of older
    // files is loaded.
    m_part[k11] = m_part[k12] = part;
    return 1;
}

int VertS1::SetParts2(int part)
{
    m_part[k21] = m_part[k22] = part;
    return 1;
}

int VertS1::SetPart11(int part)
{
    m_part[k11] = part;
    return 1;
}

int VertS1::SetPart12(int part)
{
    m_part[k12] = part;
    return 1;
}

int VertS1::SetPart21(int part)
{
    m_part[k21] = part;
    return 1;
}

int VertS1::SetPart22(int part)
{
    m_part[k22] = part;
    return 1;
}

int VertS1::SetAllVertices(int vertex)
{
    SetVertices1(vertex);
    return SetVertices2(vertex);
}

// Ties both ends of side 1 to one vertex of one part. The positions are not looked up here and
// have to be set separately.
int VertS1::SetEnds1(int part, int vertex)
{
    SetParts1(part);
    return SetVertices1(vertex);
}

int VertS1::SetVertices1(int vertex)
{
    m_vertex[k11] = m_vertex[k12] = vertex;
    return 1;
}

int VertS1::SetEnds2(int part, int vertex)
{
    SetParts2(part);
    return SetVertices2(vertex);
}

int VertS1::SetVertices2(int vertex)
{
    m_vertex[k21] = m_vertex[k22] = vertex;
    return 1;
}

// Changes one end only, so the two ends of a side can belong to different parts.
int VertS1::SetEnd11(int part, int vertex)
{
    m_part[k11] = part;
    return SetVertex11(vertex);
}

int VertS1::SetVertex11(int vertex)
{
    m_vertex[k11] = vertex;
    return 1;
}

int VertS1::SetEnd12(int part, int vertex)
{
    m_part[k12] = part;
    return SetVertex12(vertex);
}

int VertS1::SetVertex12(int vertex)
{
    m_vertex[k12] = vertex;
    return 1;
}

int VertS1::SetEnd21(int part, int vertex)
{
    m_part[k21] = part;
    return SetVertex21(vertex);
}

int VertS1::SetVertex21(int vertex)
{
    m_vertex[k21] = vertex;
    return 1;
}

int VertS1::SetEnd22(int part, int vertex)
{
    m_part[k22] = part;
    return SetVertex22(vertex);
}

int VertS1::SetVertex22(int vertex)
{
    m_vertex[k22] = vertex;
    return 1;
}

int VertS1::SetPositions1(const P3& p)
{
    // With both ends at one place the midpoint of the side is that place itself.
    m_position[k11] = m_position[k12] = p;
    return 1;
}

int VertS1::SetPositions2(const P3& p)
{
    m_position[k21] = m_position[k22] = p;
    return 1;
}

int VertS1::SetPosition11(const P3& p)
{
    m_position[k11] = p;
    return 1;
}

int VertS1::SetPosition12(const P3& p)
{
    m_position[k12] = p;
    return 1;
}

int VertS1::SetPosition21(const P3& p)
{
    m_position[k21] = p;
    return 1;
}

int VertS1::SetPosition22(const P3& p)
{
    m_position[k22] = p;
    return 1;
}

// Makes one setter for each side and axis. The formula goes to slot SIDE * 3 + AXIS and the value
// to the matching coordinate; the formula is not evaluated, so the caller supplies a value that
// fits it. A null formula becomes an empty one.
#define QUELT_VERT_MOVE_ROTATE(NAME, FORMULAS, VALUES, SIDE, AXIS)                                                    \
    int VertS1::NAME(const wchar_t* formula, double value)                                                           \
    {                                                                                                                \
        FORMULAS[SIDE * 3 + AXIS] = formula ? formula : L"";                                                         \
        Axis(VALUES[SIDE], AXIS) = value;                                                                            \
        return 1;                                                                                                    \
    }
// Sides and axes count from 0 here: SetMove2Z has side 1 and axis 2 and so fills formula slot 5.
QUELT_VERT_MOVE_ROTATE(SetMove1X, m_moveFormula, m_move, 0, 0)
QUELT_VERT_MOVE_ROTATE(SetMove1Y, m_moveFormula, m_move, 0, 1)
QUELT_VERT_MOVE_ROTATE(SetMove1Z, m_moveFormula, m_move, 0, 2)
QUELT_VERT_MOVE_ROTATE(SetMove2X, m_moveFormula, m_move, 1, 0)
QUELT_VERT_MOVE_ROTATE(SetMove2Y, m_moveFormula, m_move, 1, 1)
QUELT_VERT_MOVE_ROTATE(SetMove2Z, m_moveFormula, m_move, 1, 2)
QUELT_VERT_MOVE_ROTATE(SetRotate1X, m_rotateFormula, m_rotate, 0, 0)
QUELT_VERT_MOVE_ROTATE(SetRotate1Y, m_rotateFormula, m_rotate, 0, 1)
QUELT_VERT_MOVE_ROTATE(SetRotate1Z, m_rotateFormula, m_rotate, 0, 2)
QUELT_VERT_MOVE_ROTATE(SetRotate2X, m_rotateFormula, m_rotate, 1, 0)
QUELT_VERT_MOVE_ROTATE(SetRotate2Y, m_rotateFormula, m_rotate, 1, 1)
QUELT_VERT_MOVE_ROTATE(SetRotate2Z, m_rotateFormula, m_rotate, 1, 2)
#undef QUELT_VERT_MOVE_ROTATE

P3 VertS1::GetSourcePoint() const
{
    // Ends at (0, 0, 0) and (4, 0, 0) with the move (1, 2, 3) give (3, 2, 3). The rotation has no
    // part in it.
    return VertMidpoint(m_position[k11], m_position[k12]) + m_move[0];
}

P3 VertS1::GetDestinationPoint() const
{
    return VertMidpoint(m_position[k21], m_position[k22]) + m_move[1];
}

P3 VertS1::GetJoinPoint() const
{
    // Halfway between the two moved points, so it lies on both of them when they coincide.
    return VertMidpoint(GetSourcePoint(), GetDestinationPoint());
}

Parts VertS1::MakeDisplayParts()
{
    const P3* p = m_position;
    const P3 s = GetSourcePoint();
    const P3 d = GetDestinationPoint();
    Parts parts;
    // Ends that coincide get an additional point, as do source and destination points that meet.
    if (p[k11].IsNear(p[k12]))
        parts.AddPoint(p[k11]);
    if (p[k21].IsNear(p[k22]))
        parts.AddPoint(p[k21]);
    if (s.IsNear(d))
        parts.AddPoint(s);
    AddRotationMarks(parts, s, m_rotate[0]);
    AddRotationMarks(parts, d, m_rotate[1]);
    AddSidePath(parts, p[k11], p[k12], m_move[0], s);
    AddSidePath(parts, p[k21], p[k22], m_move[1], d);
    for (int i = 0; i < 4; ++i)
        parts.AddPoint(p[i]);
    // Replaces the cache even when it is filled, so this is the call that brings the display up to
    // date after a change; the caller gets its own copy.
    m_display = parts;
    return parts;
}

Parts VertS1::GetDisplayParts()
{
    // Builds only when there is nothing yet. A filled cache is returned as it stands, even if
    // fields were set since.
    if (m_display.GetVertexCount() == 0)
        MakeDisplayParts();
    return m_display;
}

int VertS1::DrawColorIndex() const
{
    // The index serves both outputs: DrawDC turns it into an RGB value, DrawGL hands it to
    // SetColor16.
    switch (m_kind) {
    case 0: return 12;
    case 1: return 13;
    case 2: return 3;
    default: return 9;
    }
}

int VertS1::DrawDC(CDC* dc, const EyeM& eye, const Map2D& map)
{
    if (m_display.GetVertexCount() == 0)
        MakeDisplayParts();
    const COLORREF colour = Color32ToRGB(DrawColorIndex());
    // Each channel is mirrored, so (200, 50, 0) gives (55, 205, 255), and the fill stands out from
    // the lines.
    const COLORREF complement =
        RGB(255 - GetRValue(colour), 255 - GetGValue(colour), 255 - GetBValue(colour));
    const COLORREF oldText = dc->SetTextColor(RGB(241, 0, 0));
    CPen pen(PS_DOT, 2, colour);
    CBrush brush(complement);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    m_display.DrawDC(dc, eye, map, -1);
    // Pen and brush are locals, so the old ones are selected again before the destructors delete
    // them.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    dc->SetTextColor(oldText);
    return 1;
}

int VertS1::DrawGL(OpGL& gl, int a, int b)
{
    if (m_display.GetVertexCount() == 0)
        MakeDisplayParts();
    gl.SetColor16(DrawColorIndex());
    m_display.DrawGL(gl, a, b);
    // Leaves colour 15 set, so the colour of this point does not carry over to what is drawn next.
    gl.SetColor16(15);
    return 1;
}

int VertS1::AddListTexts(List& list)
{
    auto add = [&list](const CString& text) { list.AddItem(text); };
    auto point = [&add](const P3& p) { add(CString(P3::ToText(p, 6).c_str())); };
    // The order of the items is the column order of the list. Unlike the CSV row it goes side by
    // side: parts and vertices of side 1, then those of side 2.
    add(Int(m_kind));
    add(m_name);
    add(VertKindListText(m_kind));
    for (int entry : {k11, k12})
        add(Int(m_part[entry]));
    for (int entry : {k11, k12})
        add(Int(m_vertex[entry]));
    for (int entry : {k21, k22})
        add(Int(m_part[entry]));
    for (int entry : {k21, k22})
        add(Int(m_vertex[entry]));
    for (const P3& p : m_position)
        point(p);
    for (int side = 0; side < 2; ++side) {
        for (int axis = 0; axis < 3; ++axis)
            add(m_moveFormula[side * 3 + axis]);
        point(m_move[side]);
    }
    for (int side = 0; side < 2; ++side) {
        for (int axis = 0; axis < 3; ++axis)
            add(m_rotateFormula[side * 3 + axis]);
        point(m_rotate[side]);
    }
    // The two computed points close the row; they are not stored and have no CSV column.
    point(GetSourcePoint());
    point(GetDestinationPoint());
    return 1;
}

int VertS1::SetColumn(const wchar_t* text, int code)
{
    // A null text leaves the field as it was, whereas an empty text clears a name or formula.
    if (!text)
        return 1;
    const auto integer = [text] { return WinWtoi(text); };
    const auto real = [text] { return WinWcstod(text); };
    if (code == 1) {
        m_kind = integer();
    } else if (code == 2) {
        m_name = text;
    } else if (code >= 3 && code <= 26) {
        // Move 1, move 2, rotation 1, rotation 2: formula and value per axis.
        const int group = (code - 3) / 6;
        // Each group has six codes, two for each axis. Code 18 gives 15 after the subtraction:
        // group 2, axis 1 and an odd remainder, so it is the y value of rotation 1.
        const int axis = (code - 3) % 6 / 2;
        const bool value = (code - 3) % 2 == 1;
        CString* formulas = group < 2 ? m_moveFormula : m_rotateFormula;
        P3* values = group < 2 ? m_move : m_rotate;
        const int side = group % 2;
        if (value)
            Axis(values[side], axis) = real();
        else
            formulas[side * 3 + axis] = text;
    } else if (code >= 27 && code <= 38) {
        // Three codes for each end in the order 11, 12, 21, 22. Code 35 gives 8, which is entry 2
        // and axis 2: z of end 21.
        Axis(m_position[(code - 27) / 3], (code - 27) % 3) = real();
    } else if (code >= 39 && code <= 42) {
        m_part[code - 39] = integer();
    } else if (code >= 43 && code <= 46) {
        m_vertex[code - 43] = integer();
    } else if (code >= 47 && code <= 58) {
        // Older files: one formula or value for both sides.
        const int axis = (code - 47) % 6 / 2;
        // The same pairing of formula and value as above. Code 56 gives 9, thus axis 1 and a
        // value, and being 53 or more it sets the y rotation of both sides.
        const bool value = (code - 47) % 2 == 1;
        CString* formulas = code < 53 ? m_moveFormula : m_rotateFormula;
        P3* values = code < 53 ? m_move : m_rotate;
        for (int side = 0; side < 2; ++side) {
            if (value)
                Axis(values[side], axis) = real();
            else
                formulas[side * 3 + axis] = text;
        }
    } else if (code >= 59 && code <= 64) {
        // One position stands for both ends of a side. Code 63 picks side 2 and axis 1, so y is
        // written to ends 21 and 22. This relies on the second end of a side following the first
        // in the array.
        const int first = code < 62 ? k11 : k21;
        const double v = real();
        Axis(m_position[first], (code - 59) % 3) = v;
        Axis(m_position[first + 1], (code - 59) % 3) = v;
    } else if (code == 65) {
        SetParts1(integer());
    } else if (code == 66) {
        SetParts2(integer());
    } else if (code == 67) {
        SetVertices1(integer());
    } else if (code == 68) {
        SetVertices2(integer());
    }
    // Codes outside 1 to 68 change nothing and still return 1.
    return 1;
}

// ---------------------------------------------------------------- rows

CString VertS1::MakeCsvRow() const
{
    CString row;
    // The number and its text share one cell, as in "1TypeSrc____".
    PutCell(row, Int(m_kind) + VertKindCsvText(m_kind));
    PutTextCell(row, m_name);
    for (int entry = 0; entry < 4; ++entry)
        PutCell(row, Int(m_part[entry]) + kPartTags[entry]);
    for (int entry = 0; entry < 4; ++entry)
        PutCell(row, Int(m_vertex[entry]) + kVertexTags[entry]);
    for (int entry = 0; entry < 4; ++entry) {
        // Only the x cell carries the position tag; y and z are plain numbers.
        PutCell(row, DoubleToCStr(m_position[entry].x, 15) + kPositionTags[entry]);
        PutRealCell(row, m_position[entry].y);
        PutRealCell(row, m_position[entry].z);
    }
    PutFormulaCells(row, m_moveFormula, m_move, kMoveTags);
    PutFormulaCells(row, m_rotateFormula, m_rotate, kRotateTags);
    return EndRow(row);
}

int VertS1::ReadCsvRow(const wchar_t* row, const CWordArray& codes)
{
    // The codes come from the title row, so the cells may stand in an order other than that of
    // MakeCsvRow. Fields without a column keep their present values.
    ReadRowCells(row ? row : L"", codes, [this](const CString& cell, WORD code) { SetColumn(cell, code); });
    return 1;
}

// ---------------------------------------------------------------- VertBL

VertBL::VertBL() = default;

VertBL::VertBL(const VertBL& other) : CObject()
{
    *this = other;
}

VertBL& VertBL::operator=(const VertBL& other)
{
    if (this == &other)
        return *this;
    // The copies are made in a separate list first, so a failed allocation leaves this object
    // unchanged.
    std::vector<std::unique_ptr<VertS1>> items;
    items.reserve(other.m_items.size());
    for (const auto& item : other.m_items)
        items.push_back(item ? std::make_unique<VertS1>(*item) : nullptr);
    m_items = std::move(items);
    return *this;
}

VertBL::~VertBL() = default;

int VertBL::RemoveAll()
{
    // Deletes the points, so pointers obtained from GetAt must not be used afterwards.
    m_items.clear();
    return 1;
}

int VertBL::CountKind(int kind) const
{
    int count = 0;
    // The comparison adds 0 or 1; an empty slot adds 0.
    for (const auto& item : m_items)
        count += item && item->GetKind() == kind;
    return count;
}

int VertBL::CountName(const wchar_t* name) const
{
    // A null name is searched as an empty one and so counts the points without a name.
    const CString wanted = name ? name : L"";
    int count = 0;
    for (const auto& item : m_items)
        count += item && item->GetName() == wanted;
    return count;
}

int VertBL::FindName(const wchar_t* name) const
{
    const CString wanted = name ? name : L"";
    // The first match wins when several points share a name; -1 means none was found.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] && m_items[i]->GetName() == wanted)
            return static_cast<int>(i);
    return -1;
}

VertS1* VertBL::GetAt(int i) const
{
    // Null can mean an index out of range or an empty slot. The list keeps the ownership of the
    // point.
    return i >= 0 && i < GetCount() ? m_items[i].get() : nullptr;
}

bool VertBL::RemoveAt(int i)
{
    if (i < 0 || i >= GetCount())
        return false;
    // Deletes the point and moves the later ones down by one index.
    m_items.erase(m_items.begin() + i);
    return true;
}

int VertBL::Add(std::unique_ptr<VertS1> point)
{
    // The list takes the ownership. A null pointer is stored as an empty slot, which the loops of
    // this class pass over.
    m_items.push_back(std::move(point));
    return 1;
}

int VertBL::InsertAt(int i, std::unique_ptr<VertS1> point)
{
    // The index is clamped, not refused: with three points, -2 inserts at the front and 9 appends
    // at the end.
    const int at = i < 0 ? 0 : i > GetCount() ? GetCount() : i;
    m_items.insert(m_items.begin() + at, std::move(point));
    return 1;
}

int VertBL::DrawDC(CDC* dc, const EyeM& eye, const Map2D& map)
{
    Message progress;
    progress.SetTextRange(L"表示データ生成中．．．", GetCount(), kBarColor);
    for (const auto& item : m_items) {
        // Stepped before the test for an empty slot, so the number of steps matches the count
        // given to the progress display.
        progress.Step();
        if (item)
            item->DrawDC(dc, eye, map);
    }
    return 1;
}

int VertBL::DrawGL(OpGL& gl, int a, int b)
{
    Message progress;
    progress.SetTextRange(L"表示データ生成中．．．", GetCount(), kBarColor);
    // Lighting is still off when this method returns; a caller that needs it has to enable it
    // again.
    glDisable(GL_LIGHTING);
    for (const auto& item : m_items) {
        progress.Step();
        if (item)
            item->DrawGL(gl, a, b);
    }
    gl.SetColor16(15);
    return 1;
}

bool VertBL::AddListTexts(List& list)
{
    // If the list cannot be selected, nothing is cleared or added.
    if (!list.Select(L"VTL_LST"))
        return false;
    list.Clear();
    // An empty list shows one row saying that nothing is registered instead of staying blank.
    if (m_items.empty()) {
        for (const wchar_t* cell : {L"---", L"登録されていません", L"---", L"---"})
            list.AddItem(cell);
        return true;
    }
    for (const auto& item : m_items)
        if (item)
            item->AddListTexts(list);
    return true;
}

// ---------------------------------------------------------------- sections

CString VertBL::SectionHeader() const
{
    // The line count includes the title row: three points give 4.
    return SectionHeaderLine(kSectionName, kSectionVersion, GetCount() + 1, kSectionComment);
}

int VertBL::MakeCSVLines(CStringArray& lines) const
{
    Message progress;
    progress.SetTextRange(L"CSV 書き込み中．．．", GetCount(), kBarColor);
    lines.Add(VertTitleRow() + L"\r\n");
    for (const auto& item : m_items) {
        // An empty slot is written as a blank line, because the header has counted it.
        lines.Add((item ? item->MakeCsvRow() : CString()) + L"\r\n");
        progress.Step();
    }
    return 1;
}

bool VertBL::ExportCSV(CStringArray& lines) const
{
    lines.Add(SectionHeader());
    MakeCSVLines(lines);
    return true;
}

bool VertBL::ImportCSV(const CStringArray& rows)
{
    // Without a title row the columns cannot be assigned, so an empty input is refused.
    if (rows.GetSize() == 0)
        return false;
    const CWordArray codes = ColumnCodes(rows[0], kColumns, std::size(kColumns));
    // Points are appended to those already present; a caller that wants to replace them clears the
    // list first, as Serialize does. Each row after the titles makes a point.
    for (INT_PTR i = 1; i < rows.GetSize(); ++i) {
        auto point = std::make_unique<VertS1>();
        point->ReadCsvRow(rows[i], codes);
        m_items.push_back(std::move(point));
    }
    return true;
}

int VertBL::ImportCSV(const CStringArray& lines, int index)
{
    TextSection section;
    // An unread section counts as 0 lines, so the walk over the sections moves on by the header
    // alone.
    if (!ReadTextSection(lines, index, L"VertBL::ImportCSV", section))
        return 0;
    ImportCSV(section.rows);
    // Never more than the lines that follow: the caller steps on by it.
    return static_cast<int>(section.rows.GetSize());
}

int VertBL::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // An empty list leaves no record at all, which is why loading has to cope with finding
        // another record in its place.
        if (m_items.empty())
            return 0;
        CStringArray lines;
        MakeCSVLines(lines);
        // The leading :: is needed because the member SectionHeader hides the free function of
        // that name.
        return StoreMemberSection(
            ar, ::SectionHeader(kSectionName, kSectionVersion, GetCount() + 1, kSectionComment), lines);
    }
    // Cleared before the header is looked at, so the list is empty when the record is missing or
    // belongs to another class.
    RemoveAll();
    ClassInf header;
    if (!header.Serialize(ar))
        return 0;
    // Name and version must both match; a section of another version is left unread as well.
    if (header.GetName() != kSectionName || header.GetVersion() != kSectionVersion) {
        // Another record: the next reader takes it.
        header.SeekBack(ar);
        return 0;
    }
    // The stored count includes the title row, so the first loaded line supplies the column codes.
    ImportCSV(LoadStoredMemberLines(ar, header.GetLineCount()));
    return 1;
}
