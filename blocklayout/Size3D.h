// 3D dimensions of a block layout: a text at a 3D position with a few lines
// that states a measured value of the layout. Five kinds derive from Size3D:
// S3Expr (cut count or volume of a part), S3Line (distance between two
// points of a part), S3Para (parallel dimension between two points), S3Site
// (an edge of the site box) and S3Mark (a symbol on a face). A plain Size3D
// (kind -1) stands for a stored kind outside 0..4.
#pragma once

#include "parts/Parts.h"
#include "pattern/PartsSel1.h"
#include "platform/CString.h"
#include "platform/Collections.h"
#include "system/P3.h"

class CDC;
class DaverErf;
class EyeM;
class Map2D;

// The unit code of a new dimension from three candidates by the setting
// "単位種別": 0..5 that unit; -300 b, c, a in that order of validity; -200
// a, b, c, else a; -100 c, else a; any other a. A code is valid below 6.
int SelectSize3Unit(int a, int b, int c);
// b when "敷地単敷地" is set, else SelectSize3Unit(a, a, b).
int SelectSiteUnit(int a, int b);
// The length in source unit s as the text of a dimension: converted into
// SelectSize3Unit(s, b, c) (shaku by "単位変３"), "小数部桁" decimals,
// trailing zeros trimmed unless "小０付加", the unit name after it with
// "単位付加".
CString FormatSize3Length(int s, double value, int b, int c);
// The same for a site length: the unit is c when valid, else
// SelectSiteUnit(s, b); decimals "Dec"/"敷地", zeros by "敷地０付加", the
// unit name by "敷地単付加".
CString FormatSiteLength(int s, double value, int b, int c);

class Size3D : public PartsSel1 {
public:
    // Kind -1, colour 240 (not yet coloured), unit SelectSize3Unit(a, b, c),
    // decimals and the four view flags from the settings, no part, text
    // position (-100, -100, -100), points at the origin, references -1.
    Size3D(int a, int b, int c);
    // Fields copied; the display geometry starts empty.
    Size3D(const Size3D& other);
    Size3D& operator=(const Size3D& other);
    ~Size3D() override;
    const char* GetClassName() const override { return "Size3D"; }

    // The selectable-part faces: GetRGB, GetColourName, DisplayGeometry.
    COLORREF GetColorRGB() const override { return GetRGB(); }
    CString GetColorName() const override { return GetColourName(); }
    const Parts* GetSelParts() const override { return &m_geometry; }

    // RGB and palette name of the colour.
    virtual COLORREF GetRGB() const;
    virtual CString GetColourName() const;
    // The display geometry itself.
    virtual Parts& DisplayGeometry() { return m_geometry; }
    // 0 for colour 240 or 255, else 1.
    virtual int IsValid() const;
    // Colour of the part; all views with "２Ｄ自動"; part index, part 1 and
    // part 2 <- index; text at the centre of the part's box. 1.
    virtual int AttachToPart(DaverErf& part, int index);
    // Stores CleanCellTextCS of the text. 1.
    virtual int SetText(const CString& text);
    virtual int SetColour(int colour);
    virtual int SetUnit(int unit);
    virtual int SetDecimals(int decimals);
    // External, plan, front and side flags in this order. 1.
    virtual int SetViews(int external, int plan, int front, int side);
    // The value text from a copy of the placed part with the joint choice of
    // the kind: cut count or volume (kind 0), the distance between the two
    // point elements (kinds 1 and 2, the text kept when either is missing);
    // nothing for other kinds. u is the unit of the part's values. 1.
    virtual int Recalculate(const DaverErf& part, int joints, int u);
    // Moves the text away from the layout's centre; nothing here. 1.
    virtual int PlaceText(const P3& centre);
    virtual int SetTextPos(const P3& p);
    virtual int SetPartIndex(int i);
    // Part and point number of point 1 (of point 2).
    virtual int SetRef1(int part, int number);
    virtual int SetPoint1(const P3& p);
    virtual int SetRef2(int part, int number);
    virtual int SetPoint2(const P3& p);
    virtual int SetFaceNumber(int face);
    virtual int SetMarkShape(int shape);

    virtual int GetKind() const { return m_kind; }
    virtual CString GetText() const { return m_text; }
    virtual int GetColour() const { return m_colour; }
    virtual int GetUnit() const { return m_unit; }
    virtual int GetDecimals() const { return m_decimals; }
    // The formula of a calculation dimension, the text of any other kind.
    virtual CString GetFormula() const { return m_text; }
    virtual int GetPartIndex() const { return m_partIndex; }
    virtual P3 GetPoint1() const { return m_point1; }
    virtual P3 GetPoint2() const { return m_point2; }
    virtual double GetPoint1X() const { return m_point1.x; }
    virtual double GetPoint1Y() const { return m_point1.y; }
    virtual double GetPoint1Z() const { return m_point1.z; }
    virtual double GetPoint2X() const { return m_point2.x; }
    virtual double GetPoint2Y() const { return m_point2.y; }
    virtual double GetPoint2Z() const { return m_point2.z; }
    virtual int GetPart1() const { return m_part1; }
    virtual int GetPart2() const { return m_part2; }
    virtual int GetPoint1Number() const { return m_point1Number; }
    virtual int GetPoint2Number() const { return m_point2Number; }
    virtual int GetFaceNumber() const { return m_faceNumber; }
    virtual int GetMarkShape() const { return m_markShape; }
    P3 GetTextPos() const { return m_textPos; }
    int GetExternal() const { return m_external; }
    int GetPlan() const { return m_plan; }
    int GetFront() const { return m_front; }
    int GetSide() const { return m_side; }

    // A copy of the display geometry, built first while it holds no vertex.
    virtual Parts GetDisplayGeometry();
    virtual int SetDisplayGeometry(const Parts& geometry);
    // Line point 1 - point 2, a point element at the text position and the
    // text geometry.
    virtual Parts MakeDisplayGeometry() const;
    // The text as one horizontal text at the text position, sized by
    // "文字の幅" and "文字の高".
    virtual Parts MakeTextGeometry() const;
    // Draws the display geometry (built when empty) through eye and map in
    // the colour for the device when the eye's view shows the dimension
    // ('n' plan; 'l', 'r' side; 'f', 'c' front, each on its half of the
    // eye's centre). a switches the first text list, b the 3D faces and the
    // second text list, c the point elements. 1, also when not drawn.
    virtual int Draw(CDC* dc, const EyeM& eye, const Map2D& map, int a, int b, int c);
    // The 27 cells of the dimension's row, each followed by ",", then " ".
    virtual CString MakeRow() const;
    // The row's fields by the column codes (field i with codes[i]); empty
    // fields and fields past the codes are skipped, missing fields keep
    // their values. 1.
    virtual int ImportRow(const CString& row, const CWordArray& codes);
    // One column: codes 1..27 of the dimension row (3, the 16-colour code,
    // is ignored when outside the colour table); other codes nothing. 1.
    virtual int SetField(const CString& text, int code);

protected:
    // The fields but the display geometry, from other.
    void CopyFields(const Size3D& other);
    // Builds the cache in place while it holds no vertex.
    void EnsureDisplayGeometry();
    // Points 1 and 2 <- point elements e1, e2 of the geometry; text at their
    // midpoint; point numbers e1, e2.
    void TakePointElements(const Parts& geometry, int e1, int e2);

    SHORT m_kind = -1;
    SHORT m_colour = 240;
    SHORT m_unit = 0x7fff;
    SHORT m_decimals = 0;
    int m_external = 1;
    int m_plan = 1;
    int m_front = 1;
    int m_side = 1;
    int m_partIndex = -1;
    CString m_text;
    P3 m_textPos{-100, -100, -100};
    CString m_formula;
    P3 m_point1{};
    P3 m_point2{};
    int m_part1 = -1;
    int m_part2 = -1;
    int m_point1Number = -1;
    int m_point2Number = -1;
    int m_faceNumber = -1;
    int m_markShape = -1;
    Parts m_geometry;
};

// Cut count or volume of one placed part.
class S3Expr : public Size3D {
public:
    S3Expr(int a, int b, int c);
    S3Expr(const S3Expr& other) = default;
    S3Expr& operator=(const S3Expr& other) = default;
    const char* GetClassName() const override { return "S3Expr"; }
    // As the base, then with "２Ｄ自動" the views by the box's largest size:
    // x front and plan, y side and plan, z side and front (z over y over x).
    int AttachToPart(DaverErf& part, int index) override;
    CString GetFormula() const override { return m_formula; }
    // Stored unchanged. 1.
    int SetFormula(const CString& formula);
};

// Distance between two points of one placed part.
class S3Line : public Size3D {
public:
    S3Line(int a, int b, int c);
    S3Line(const S3Line& other) = default;
    S3Line& operator=(const S3Line& other) = default;
    const char* GetClassName() const override { return "S3Line"; }
    // AttachToPart, then points 1 and 2 from point elements e1 and e2 of the
    // part's geometry, both from its placed vertices when either number is
    // past the point elements (a number past those too keeps its element's
    // position); text at the midpoint; views by the direction. 1.
    virtual int AttachPoints(DaverErf& part, int index, int e1, int e2);

protected:
    // The views of an axis-parallel direction (1e-7): with "２Ｄ自動" X front
    // and plan, Y side and plan, Z side and front; without it X clears side,
    // Y front, Z plan.
    void ChooseViewsByDirection();
};

// Parallel dimension between two points of one or two placed parts.
class S3Para : public S3Line {
public:
    S3Para(int a, int b, int c);
    S3Para(const S3Para& other) = default;
    S3Para& operator=(const S3Para& other) = default;
    const char* GetClassName() const override { return "S3Para"; }
    // Colour of p1; all views with "２Ｄ自動"; no part index; point 1 of p1's
    // point element e1, point 2 of p2's e2 (no vertex fallback); text at the
    // midpoint. 1.
    virtual int AttachTwoParts(DaverErf& p1, int i1, int e1, DaverErf& p2, int i2, int e2);
    // The text moved from the midpoint away from centre by "平行間隔" percent
    // of 2 min(centre.x, centre.y), in the axes the modes "平行方向Ｘ/Ｙ/Ｚ"
    // and the views give; the view along the line cleared. A diagonal keeps
    // the midpoint. 1.
    int PlaceText(const P3& centre) override;
    // The base geometry, then the extension lines by the text's offset h
    // from the midpoint: point 1 -> point 1 + h, point 2 -> point 2 + h and
    // between their ends.
    Parts MakeDisplayGeometry() const override;

protected:
    // PlaceText with the percent and the three axis modes.
    int PlaceAway(const P3& centre, int percent, int mx, int my, int mz);
};

// One edge of the site box.
class S3Site : public S3Para {
public:
    // Kind 3, colour 6, unit SelectSiteUnit(a, b), decimals "Dec"/"敷地",
    // external and plan on, front and side off.
    S3Site(int a, int b);
    S3Site(const S3Site& other) = default;
    S3Site& operator=(const S3Site& other) = default;
    const char* GetClassName() const override { return "S3Site"; }
    // As S3Para with "敷地間隔" and every mode 0.
    int PlaceText(const P3& centre) override;
    // The base Draw when the view's own flag is set and the text stands on
    // the eye's side of the site.
    int Draw(CDC* dc, const EyeM& eye, const Map2D& map, int a, int b, int c) override;
};

// A mark symbol on a face of a placed part.
class S3Mark : public Size3D {
public:
    S3Mark(int a, int b, int c);
    // The direction is not copied: a copy has a zero direction.
    S3Mark(const S3Mark& other);
    S3Mark& operator=(const S3Mark& other);
    const char* GetClassName() const override { return "S3Mark"; }
    // AttachToPart with all views (２Ｄ自動); points 1 and 2 the box corners
    // of the face's placed points, the direction their normal, the point
    // numbers the first placed vertices equal to the corners (-1 none); the
    // text the shape's symbol, placed off the face by 0.3 |part box centre|.
    // 1.
    int AttachFace(DaverErf& part, int index, int face, int shape);
    // Midpoint of the points + unit(direction) x |centre| x 0.3; a zero
    // direction leaves the midpoint. 1.
    int PlaceText(const P3& centre) override;
    // A line from the midpoint of the points to the text position, then the
    // text geometry.
    Parts MakeDisplayGeometry() const override;
    P3 GetDirection() const { return m_direction; }
    // The symbol of a shape code: "▲" 0, "∴" 1 ... "◎" 129, "＊" otherwise.
    static CString ShapeText(int shape);

private:
    P3 m_direction{};
};

// A new dimension of the kind (0 S3Expr, 1 S3Line, 2 S3Para, 3 S3Site,
// 4 S3Mark, any other a plain Size3D) with unit candidates 0x7FFF; the
// caller owns it.
Size3D* NewSize3DOfKind(int kind);
