// The seven record kinds of a pattern: components, faces, variables, size
// lines, joints, vertices and edges. Each keeps its line of the TVK text
// verbatim (variables, faces, vertices and edges, the big tables, as a
// RecordText) and the fields parsed from it; MakeText rebuilds the line
// from the fields in the layout of the base save version
// (GetPatSaveVersion).
//
// Numbering: components, faces, vertices and edges keep the number written
// in the file (from 1); variables, size lines and joints store it minus 1;
// every vertex, face or variable index inside a record counts from 0.
// Parsing never fails: missing tokens leave the defaults, text that is not a
// number reads as 0. A record built from a line keeps that line (moved in).
// Faces, vertices and edges hold no line MakeText made: it is made again
// from the fields when asked, and held once a field it shows changes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pattern/FaceCorners.h"
#include "pattern/RecordText.h"
#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/Collections.h"
#include "system/P3.h"

// The next face built from a line reads "Debug\MaPat"/"FaceEdit" again
// (tests; otherwise it is read at the first and every 10000th face).
void ResetFaceEditSwitch();

class MaVarS;
// A pattern's variable table as the records hold it (null entries allowed).
using MaVarSArray = std::vector<std::unique_ptr<MaVarS>>;

// The first variable of each name in a table: lookups in loops without a
// scan of the table each time.
class VarNameIndex {
public:
    // Every existing variable (plainOnly: only the plain named ones, up to
    // the first missing record, as MaPat::FindVarByName sees them).
    VarNameIndex(const MaVarSArray& vars, bool plainOnly);
    // The position of the first variable of the name, -1 when none.
    int Find(const std::wstring& name) const;

private:
    std::unordered_map<std::wstring, int> m_first;
};

class MaComp : public CObject {
public:
    MaComp() = default;
    MaComp(const MaComp& other) : CObject() { CopyFrom(other); }
    explicit MaComp(CString line);
    MaComp& operator=(const MaComp&) = delete;
    const char* GetClassName() const override { return "MaComp"; }

    virtual MaComp& CopyFrom(const MaComp& other);
    virtual CString GetText() const { return TextLine; }
    virtual int GetCompNo() const { return CompNo; }
    int GetNumber() const { return GetCompNo(); }
    virtual int GetColor() const { return Color; }
    virtual CString GetName() const { return Name; }
    virtual int GetStyle() const { return Style; }
    virtual int GetType() const { return Type; }
    virtual int GetParaC1() const { return ParaC1; }
    virtual int GetParaC1b() const { return ParaC1; }
    virtual CString GetParaS1() const { return ParaS1; }
    virtual int SetText(const CString& text) { TextLine = text; return 1; }
    virtual int SetColor(int color) { Color = color; return 1; }
    virtual int SetName(const CString& name) { Name = name; return 1; }
    virtual int SetStyle(int style) { Style = style; return 1; }
    // "%d %s %d %d %d %d %s": number, 'name', colour, style, type, ParaC1, 'ParaS1'.
    virtual int MakeText();

private:
    CString TextLine = L"Invalid";
    int CompNo = -1;
    int Color = 0xFF0000;
    CString Name = L"Non";
    int Style = 0;
    int Type = 0;
    int ParaC1 = -1;
    CString ParaS1 = L"---";
};

class MaFace : public CObject {
public:
    MaFace() = default;
    // The normal is not copied.
    MaFace(const MaFace& other) : CObject() { CopyFrom(other); }
    // Also applies the face editing switches of "Debug\MaPat".
    explicit MaFace(CString line);
    MaFace& operator=(const MaFace&) = delete;
    const char* GetClassName() const override { return "MaFace"; }

    virtual MaFace& CopyFrom(const MaFace& other);
    virtual int GetVertexCount() const { return int(Vertices.GetSize()); }
    // Vertex index i; -1 outside the list (no vertex, never vertex 0).
    virtual int GetVertex(int i) const;
    virtual CString GetText() const { return TextLine.Line([this] { return MadeLine(); }); }
    virtual int GetNo() const { return No; }
    virtual int GetComp() const { return Comp; }
    virtual int GetArcNo() const { return ArcNo; }
    virtual int GetJointFlag() const { return JointFlag; }
    virtual const FaceCorners& GetVertices() const { return Vertices; }
    virtual int SetText(const CString& text) { TextLine.Assign(text.Std()); return 1; }
    virtual int SetNo(int no) { return Change(No, no); }
    virtual int SetComp(int comp) { return Change(Comp, comp); }
    virtual int SetArcNo(int arcNo) { return Change(ArcNo, arcNo); }
    virtual int SetJointFlag(int flag) { return Change(JointFlag, flag); }
    virtual int SetVertices(const CDWordArray& vertices);
    int SetVertices(const FaceCorners& vertices);
    // "%d %d %d " and the vertex numbers: bare for base 19970920, else in
    // double quotes followed by a comma and the component.
    virtual int MakeText();
    // The same for a given base save version (a writer that rebuilds lines
    // for the version it writes).
    int MakeTextFor(int saveVersion);
    virtual int ReverseVertices();
    // Whether the line is made with the vertex numbers in double quotes (its
    // text then holds a '"' without being made).
    bool MadeQuoted() const { return TextLine.IsMade() && !LineBare; }

    int GetNumber() const { return GetNo(); }
    int GetComponent() const { return GetComp(); }
    const FaceCorners& GetVertexList() const { return GetVertices(); }
    int SetNumber(int no) { return SetNo(no); }
    int SetComponent(int comp) { return SetComp(comp); }
    int SetVertexList(const CDWordArray& vertices) { return SetVertices(vertices); }
    int Reverse() { return ReverseVertices(); }
    virtual P3 GetNormal() const { return Normal; }
    virtual int SetNormal(const P3& normal) { Normal = normal; return 1; }

private:
    // The face editing switches on the list read from a line.
    static void ApplyEditSwitches(CDWordArray& vertices);
    // The line MakeTextFor makes of the fields.
    std::wstring MadeLine() const;
    void KeepLine() { TextLine.Keep([this] { return MadeLine(); }); }
    int Change(int& field, int value) { return TextLine.Change(field, value, [this] { return MadeLine(); }); }

    // Made (see RecordText) after MakeText.
    RecordText TextLine{L"Invalid"};
    // The made line's layout: the vertex numbers bare (base 19970920).
    bool LineBare = false;
    int No = -1;
    int Comp = -1;
    int ArcNo = -1;
    int JointFlag = 0;
    FaceCorners Vertices;
    P3 Normal;
};

class MaVarS : public CObject {
public:
    MaVarS() = default;
    // The note is not copied.
    MaVarS(const MaVarS& other) : CObject() { CopyFrom(other); }
    explicit MaVarS(CString line);
    MaVarS& operator=(const MaVarS&) = delete;
    const char* GetClassName() const override { return "MaVarS"; }

    virtual MaVarS& CopyFrom(const MaVarS& other);
    virtual CString GetText() const { return TextLine.Get(); }
    virtual int GetNo() const { return No; }
    virtual CString GetName() const { return Name.Get(); }
    virtual double GetValue() const { return Value; }
    virtual int GetDirection() const { return Direction; }
    virtual CString GetFormula() const { return Formula.Get(); }
    virtual CString GetDescription() const { return Description.Get(); }
    virtual CString GetNote() const { return Note.Get(); }
    // The texts as held: compared and read without a copy.
    const RecordText& NameText() const { return Name; }
    const RecordText& FormulaText() const { return Formula; }
    const RecordText& NoteText() const { return Note; }
    // The name read as a number after its first character (as WinWtoi
    // reads it); the name has more than one character.
    int NameNumber() const;
    virtual int SetText(const CString& text) { TextLine.Assign(text.Std()); return 1; }
    // Every field read from the line, which the record then holds: the
    // record built from the line. 1.
    int SetLine(std::wstring_view line);
    virtual int SetNo(int no) { No = no; return 1; }
    virtual int SetName(const CString& name);
    virtual int SetValue(double value) { Value = value; return 1; }
    virtual int SetDirection(int direction) { Direction = direction; return 1; }
    // An empty description first takes the old formula; the note is cleared.
    virtual int SetFormula(const CString& formula);
    virtual int SetDescription(const CString& text) { Description.Assign(text.Std()); return 1; }
    virtual int SetNote(const CString& note) { Note.Assign(note.Std()); return 1; }
    // The name of a size variable, the formula of an automatic one.
    virtual CString GetLabel() const;
    // The file version the line's field count implies (the pieces of the
    // line with CR LF appended, less one): 20051020 for six or more fields,
    // 19970720 for five, 19970620 for four, else 0.
    virtual int LineVersion() const;
    virtual int MakeText();
    // The line in the layout of the given base save version.
    int MakeTextFor(int saveVersion);
    // Every field read again from the record's own line, as a record built
    // from that line has them (the note cleared); the fields' buffers are
    // reused. 1.
    int RereadText();
    virtual bool IsNamed() const;
    virtual bool IsInputSize() const;
    virtual bool IsUnderscored() const;
    virtual bool IsSizeVar() const { return IsNamed() || IsInputSize() || IsUnderscored(); }
    virtual bool IsAutomatic() const { return !IsSizeVar(); }
    virtual bool IsNonLength() const;

    int GetNumber() const { return GetNo(); }
    int SetNumber(int no) { return SetNo(no); }
    CString GetDisplayText() const { return GetLabel(); }
    int GetLineVersion() const { return LineVersion(); }
    bool IsPlainName() const { return IsNamed(); }
    bool IsInputName() const { return IsInputSize(); }
    bool IsUnderscoreName() const { return IsUnderscored(); }
    bool IsUserVar() const { return IsSizeVar(); }
    bool IsAutoVar() const { return IsAutomatic(); }
    bool IsMarkedName() const { return IsNonLength(); }

    // Bumped by every change of any variable's name (the patterns' caches of
    // the highest automatic number compare it).
    static unsigned NameGeneration();

private:
    // The fields read from a line (TextLine untouched).
    void ReadFields(std::wstring_view line);
    void NameChanged();

    RecordText TextLine{L"Invalid"};
    int No = -1;
    int Direction = -1;
    double Value = 0;
    RecordText Name;
    RecordText Formula;
    RecordText Description;
    RecordText Note;
};

class MaSizP : public CObject {
public:
    MaSizP() = default;
    MaSizP(const MaSizP& other) : CObject() { CopyFrom(other); }
    explicit MaSizP(CString line);
    MaSizP& operator=(const MaSizP&) = delete;
    const char* GetClassName() const override { return "MaSizP"; }

    virtual MaSizP& CopyFrom(const MaSizP& other);
    virtual CString GetText() const { return TextLine; }
    virtual int GetNo() const { return No; }
    virtual CString GetName() const { return Name; }
    virtual double GetValue() const { return Value; }
    virtual int GetDirection() const { return Direction; }
    virtual CString GetStartX() const { return Refs[0]; }
    virtual CString GetStartY() const { return Refs[1]; }
    virtual CString GetStartZ() const { return Refs[2]; }
    virtual CString GetEndX() const { return Refs[3]; }
    virtual CString GetEndY() const { return Refs[4]; }
    virtual CString GetEndZ() const { return Refs[5]; }
    virtual Vector3<int> GetStartRef() const { return StartRef; }
    virtual Vector3<int> GetEndRef() const { return EndRef; }
    virtual P3 GetStartPoint() const { return StartPoint; }
    virtual P3 GetEndPoint() const { return EndPoint; }
    virtual int SetText(const CString& text) { TextLine = text; return 1; }
    virtual int SetNo(int no) { No = no; return 1; }
    virtual int SetName(const CString& name) { Name = name; return 1; }
    virtual int SetValue(double value) { Value = value; return 1; }
    virtual int SetDirection(int direction) { Direction = direction; return 1; }
    virtual int SetStartX(const CString& s) { Refs[0] = s; return 1; }
    virtual int SetStartY(const CString& s) { Refs[1] = s; return 1; }
    virtual int SetStartZ(const CString& s) { Refs[2] = s; return 1; }
    virtual int SetEndX(const CString& s) { Refs[3] = s; return 1; }
    virtual int SetEndY(const CString& s) { Refs[4] = s; return 1; }
    virtual int SetEndZ(const CString& s) { Refs[5] = s; return 1; }
    virtual int SetStartRef(const Vector3<int>& r) { StartRef = r; return 1; }
    virtual int SetEndRef(const Vector3<int>& r) { EndRef = r; return 1; }
    virtual int SetStartPoint(const P3& p) { StartPoint = p; return 1; }
    virtual int SetEndPoint(const P3& p) { EndPoint = p; return 1; }
    // "%d $%s %s %d %s %s %s %s %s %s".
    virtual int MakeText();
    virtual bool IsInputSize() const { return !Name.IsEmpty() && Name[0] != L'@'; }
    virtual bool IsHiddenSize() const { return !Name.IsEmpty() && Name[0] == L'@'; }
    // Each of the six texts read as a number n gives the index n - 1, or 0
    // when that is negative (stored files write "0" for the first variable);
    // an index naming an existing variable sets that coordinate to its
    // value, the others keep theirs. 1.
    virtual int LinkByNumber(const MaVarSArray& vars);

    int GetNumber() const { return GetNo(); }
    int SetNumber(int no) { return SetNo(no); }
    Vector3<int> GetStartIndexes() const { return GetStartRef(); }
    Vector3<int> GetEndIndexes() const { return GetEndRef(); }
    int SetStartIndexes(const Vector3<int>& r) { return SetStartRef(r); }
    int SetEndIndexes(const Vector3<int>& r) { return SetEndRef(r); }
    bool IsAtName() const { return IsHiddenSize(); }

private:
    CString TextLine = L"Invalid";
    int No = -1;
    CString Name;
    double Value = 0;
    int Direction = -1;
    CString Refs[6];
    Vector3<int> StartRef;
    Vector3<int> EndRef;
    P3 StartPoint;
    P3 EndPoint;
};

class MaMeji : public CObject {
public:
    MaMeji() = default;
    MaMeji(const MaMeji& other) : CObject() { CopyFrom(other); }
    explicit MaMeji(CString line);
    MaMeji& operator=(const MaMeji&) = delete;
    const char* GetClassName() const override { return "MaMeji"; }

    virtual MaMeji& CopyFrom(const MaMeji& other);
    virtual CString GetText() const { return TextLine; }
    virtual int GetNo() const { return No; }
    virtual CString GetName() const { return Name; }
    virtual int GetDirection() const { return Direction; }
    // Face index i; -1 outside the list.
    virtual int GetFace(int i) const;
    virtual int GetLastFace() const { return LastFace; }
    virtual int GetFaceCount() const { return int(Faces.GetSize()); }
    virtual int SetText(const CString& text) { TextLine = text; return 1; }
    virtual int SetNo(int no) { No = no; return 1; }
    virtual int SetName(const CString& name) { Name = name; return 1; }
    virtual int SetDirection(int direction) { Direction = direction; return 1; }
    // Face index at position i; the list grows (with zeros) to reach it.
    virtual int SetFace(int i, int face);
    virtual int SetLastFace(int face) { LastFace = face; return 1; }
    // "%d $%s %d %d %s": the face list is LastFace + 1 for at most one face,
    // else the face numbers in double quotes.
    virtual int MakeText();

    int GetNumber() const { return GetNo(); }
    int SetNumber(int no) { return SetNo(no); }

private:
    CString TextLine = L"Invalid";
    int No = -1;
    CString Name;
    int Direction = -1;
    int LastFace = -1;
    CDWordArray Faces;
};

class MaVert : public CObject {
public:
    MaVert() = default;
    MaVert(const MaVert& other) : CObject() { CopyFrom(other); }
    explicit MaVert(CString line);
    MaVert& operator=(const MaVert&) = delete;
    const char* GetClassName() const override { return "MaVert"; }

    virtual MaVert& CopyFrom(const MaVert& other);
    virtual CString GetText() const { return TextLine.Line([this] { return MadeLine(); }); }
    virtual int GetNo() const { return No; }
    virtual int GetComp() const { return Comp; }
    virtual int GetSharp() const { return Sharp; }
    virtual CString GetRefX() const { return RefX.Get(); }
    virtual CString GetRefY() const { return RefY.Get(); }
    virtual CString GetRefZ() const { return RefZ.Get(); }
    virtual Vector3<int> GetIndices() const { return Index; }
    virtual P3 GetPosition() const { return Position; }
    virtual int SetText(const CString& text) { TextLine.Assign(text.Std()); return 1; }
    virtual int SetNo(int no) { return Change(No, no); }
    virtual int SetComp(int comp) { return Change(Comp, comp); }
    virtual int SetSharp(int sharp) { return Change(Sharp, sharp); }
    virtual int SetRefX(const CString& s) { RefX.Assign(s.Std()); return 1; }
    virtual int SetRefY(const CString& s) { RefY.Assign(s.Std()); return 1; }
    virtual int SetRefZ(const CString& s) { RefZ.Assign(s.Std()); return 1; }
    // The three reference texts moved in.
    int SetRefs(CString x, CString y, CString z);
    virtual int SetIndices(const Vector3<int>& index);
    virtual int SetPosition(const P3& p) { Position = p; return 1; }
    // "%d %d %d %d %d %d": number, the three indices + 1, component, sharp.
    virtual int MakeText();

    // The references as variable names: "0" is none (index -1, coordinate
    // 0); a name found gives its position and value; an unknown name gives
    // -1 and keeps the coordinate. The index, when given, answers the
    // lookups (the first variable of each name). 1.
    virtual int LinkByName(const MaVarSArray& vars);
    int LinkByName(const MaVarSArray& vars, const VarNameIndex& index);
    // The references as variable numbers from 1: index n - 1, the value of
    // an existing variable there as the coordinate; a number outside the
    // table is none (-1, coordinate kept). 1.
    virtual int LinkByNumber(const MaVarSArray& vars);
    // The three references of a vertex line (its second to fourth fields)
    // as numbers, when each is the decimal text of its number as MakeText
    // writes it ("0", "12", "-1"): a record built from the line holds the
    // texts of those numbers. False for any other line.
    static bool PlainRefs(std::wstring_view line, Vector3<int>& numbers);
    // The first existing variable named exactly name: its value and
    // position, true; else position -1, false.
    static bool FindVarByName(const MaVarSArray& vars, const CString& name, double& value, int& position);

    int GetNumber() const { return GetNo(); }
    int GetComponent() const { return GetComp(); }
    int SetNumber(int no) { return SetNo(no); }
    int SetComponent(int comp) { return SetComp(comp); }
    Vector3<int> GetVarIndexes() const { return GetIndices(); }
    int SetVarIndexes(const Vector3<int>& index) { return SetIndices(index); }
    P3 GetPoint() const { return GetPosition(); }
    int SetPoint(const P3& p) { return SetPosition(p); }

private:
    // The line MakeText makes of the fields.
    std::wstring MadeLine() const;
    void KeepLine() { TextLine.Keep([this] { return MadeLine(); }); }
    int Change(int& field, int value) { return TextLine.Change(field, value, [this] { return MadeLine(); }); }

    // Made (see RecordText) after MakeText.
    RecordText TextLine{L"Invalid"};
    int No = -1;
    int Comp = -1;
    int Sharp = 0;
    // Beside the ints: no padding before the texts.
    Vector3<int> Index;
    RecordText RefX, RefY, RefZ;
    P3 Position;
};

class MaEdge : public CObject {
public:
    MaEdge() = default;
    MaEdge(const MaEdge& other) : CObject() { CopyFrom(other); }
    explicit MaEdge(CString line);
    MaEdge& operator=(const MaEdge&) = delete;
    const char* GetClassName() const override { return "MaEdge"; }

    // The display character of a flag: 0 'N', 1 'h', 2 'w', 3 'e', any
    // other value its own code; and the flag of a character, the reverse.
    static char CharOfFlag(int flag);
    static int FlagOfChar(char c);

    virtual MaEdge& CopyFrom(const MaEdge& other);
    // 'N', 'w' or 'l'.
    virtual bool IsDrawnLine() const { return DispChar == 'N' || DispChar == 'w' || DispChar == 'l'; }
    virtual bool IsN() const { return DispChar == 'N'; }
    virtual bool IsL() const { return DispChar == 'l'; }
    virtual bool IsA() const { return DispChar == 'a'; }
    virtual bool IsW() const { return DispChar == 'w'; }
    virtual bool IsH() const { return DispChar == 'h'; }
    virtual bool IsE() const { return DispChar == 'e'; }
    virtual bool IsDash() const { return DispChar == '-'; }
    virtual CString GetText() const { return TextLine.Line([this] { return MadeLine(); }); }
    virtual int GetNo() const { return No; }
    virtual int GetComp() const { return Comp; }
    virtual int GetSharp() const { return Sharp; }
    virtual int GetStart() const { return Start; }
    virtual int GetEnd() const { return End; }
    virtual int GetDispFlag() const { return DispFlag; }
    virtual char GetDispChar() const { return DispChar; }
    virtual int GetLeftFace() const { return LeftFace; }
    virtual int GetRightFace() const { return RightFace; }
    virtual int SetText(const CString& text) { TextLine.Assign(text.Std()); return 1; }
    virtual int SetNo(int no) { return Change(No, no); }
    virtual int SetComp(int comp) { return Change(Comp, comp); }
    virtual int SetSharp(int sharp) { return Change(Sharp, sharp); }
    virtual int SetStart(int start) { return Change(Start, start); }
    virtual int SetEnd(int end) { return Change(End, end); }
    virtual int SetDispFlag(int flag) { return Change(DispFlag, flag); }
    // The character alone: the line shows the flag.
    virtual int SetDispChar(char c) { DispChar = c; return 1; }
    virtual int SetLeftFace(int face) { return Change(LeftFace, face); }
    virtual int SetRightFace(int face) { return Change(RightFace, face); }
    // "%d %d %d %d %d %d %d %d"; the flag is derived from the character and
    // stored back.
    virtual int MakeText();

    // The ends (from 0, -1 when missing) and the display character of a
    // record built from the line, read without the record.
    struct LineEnds {
        int start;
        int end;
        char display;
    };
    static LineEnds ReadLineEnds(std::wstring_view line);

    bool IsDrawnEdge() const { return IsDrawnLine(); }
    bool IsDisplayN() const { return IsN(); }
    bool IsDisplayL() const { return IsL(); }
    bool IsDisplayA() const { return IsA(); }
    bool IsDisplayW() const { return IsW(); }
    bool IsDisplayH() const { return IsH(); }
    bool IsDisplayE() const { return IsE(); }
    bool IsDisplayDash() const { return IsDash(); }
    int GetNumber() const { return GetNo(); }
    int GetComponent() const { return GetComp(); }
    int GetDisplayCode() const { return GetDispFlag(); }
    char GetDisplayChar() const { return GetDispChar(); }
    char GetDisp() const { return GetDispChar(); }
    int SetNumber(int no) { return SetNo(no); }
    int SetComponent(int comp) { return SetComp(comp); }
    int SetDisplayCode(int flag) { return SetDispFlag(flag); }
    int SetDisplayChar(char c) { return SetDispChar(c); }

private:
    // The line MakeText makes of the fields.
    std::wstring MadeLine() const;
    void KeepLine() { TextLine.Keep([this] { return MadeLine(); }); }
    int Change(int& field, int value) { return TextLine.Change(field, value, [this] { return MadeLine(); }); }

    // Made (see RecordText) after MakeText.
    RecordText TextLine{L"Invalid"};
    int No = -1;
    int Comp = -1;
    int Sharp = 0;
    int Start = -1;
    int End = -1;
    int DispFlag = -1;
    char DispChar = 'V';
    int LeftFace = -1;
    int RightFace = -1;
};
