// The seven pattern records: fields parsed from TVK lines and the lines
// rebuilt from the fields under each base save version.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pattern/MaRecords.h"
#include "pattern/MaVertLinker.h"
#include "platform/CrtNumbers.h"
#include "system/NumberText.h"
#include "system/StrTools.h"
#include "system/ValueText.h"
#include "tests/pattern/PatternSettings.h"

namespace {

template <typename List> std::vector<int> Indices(const List& list)
{
    std::vector<int> out;
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        out.push_back(int(list[i]));
    return out;
}

std::vector<int> JointFaces(const MaMeji& j)
{
    std::vector<int> out;
    for (int i = 0; i < j.GetFaceCount(); ++i)
        out.push_back(j.GetFace(i));
    return out;
}

// A record line as the plain tokenizer reads it: SplitAny over the line
// without its trailing white space, numbers by WinWtoi.
struct PlainFields {
    std::vector<std::wstring> t;
    explicit PlainFields(const std::wstring& text)
    {
        CString line(text);
        line.TrimRight();
        t = SplitAny(line.Std(), L" \r\n,");
    }
    int Int(size_t position, int otherwise) const
    {
        return t.size() >= position ? WinWtoi(t[position - 1].c_str()) : otherwise;
    }
    CString Text(size_t position) const { return t.size() >= position ? CString(t[position - 1]) : CString(); }
};

void AddIndices(const std::vector<std::wstring>& tokens, size_t from, std::vector<int>& out)
{
    for (size_t i = from; i < tokens.size(); ++i)
        if (const int n = WinWtoi(tokens[i].c_str()); n >= 1)
            out.push_back(n - 1);
}

// Lines of numbers (signs, leading zeros, nine digits and past the int
// range), blanks, commas, quotes, tabs and line ends.
std::wstring RandomLine(std::mt19937& rng)
{
    static const wchar_t* const kPieces[] = {L"1",      L"12",  L"-3",    L"0",         L"2147483647", L"x7",
                                             L" ",      L"  ",  L",",     L"\"",        L"'",          L"\t",
                                             L"\r",     L"\n", L"\u3000", L"\"1 2,3\"", L"'a b'",      L"\"\"",
                                             L"\"4 0 5\"", L"9",  L"+5",    L"-",         L"007",
                                             L"123456789", L"-987654321", L"99999999999", L"-2147483648"};
    std::wstring line;
    const int n = int(rng() % 14);
    for (int i = 0; i < n; ++i)
        line += kPieces[rng() % std::size(kPieces)];
    return line;
}

} // namespace

// The vertex, edge and face readers take their fields from views into the
// line: on any line they read what the plain tokenizer reads.
TEST(MaRecords, FieldsMatchThePlainTokenizer)
{
    std::mt19937 rng(37);
    for (int k = 0; k < 4000; ++k) {
        const std::wstring line = RandomLine(rng);
        const PlainFields t(line);
        const MaVert v{CString(line)};
        EXPECT_EQ(t.Int(1, -1), v.GetNo()) << k;
        EXPECT_EQ(t.Text(2), v.GetRefX()) << k;
        EXPECT_EQ(t.Text(3), v.GetRefY()) << k;
        EXPECT_EQ(t.Text(4), v.GetRefZ()) << k;
        EXPECT_EQ(t.Int(5, -1), v.GetComp()) << k;
        EXPECT_EQ(t.Int(6, 0), v.GetSharp()) << k;

        const MaEdge e{CString(line)};
        const auto zeroBased = [&t](size_t position) {
            const int n = t.Int(position, 0);
            return t.t.size() < position ? -1 : n == INT_MIN ? n : n - 1;
        };
        EXPECT_EQ(t.Int(1, -1), e.GetNo()) << k;
        EXPECT_EQ(zeroBased(2), e.GetStart()) << k;
        EXPECT_EQ(zeroBased(3), e.GetEnd()) << k;
        EXPECT_EQ(t.Int(4, -1), e.GetDispFlag()) << k;
        EXPECT_EQ(t.Int(5, -1), e.GetLeftFace()) << k;
        EXPECT_EQ(t.Int(6, -1), e.GetRightFace()) << k;
        EXPECT_EQ(t.Int(7, -1), e.GetComp()) << k;
        EXPECT_EQ(t.Int(8, 0), e.GetSharp()) << k;

        const MaFace f{CString(line)};
        std::vector<int> vertices;
        int comp = -1;
        if (t.t.size() >= 4) {
            const std::wstring& list = t.t[3];
            if (!list.empty() && list.front() == L'"' && list.back() == L'"') {
                AddIndices(SplitAny(Unquote(list), L" \r\n,"), 0, vertices);
                comp = t.Int(5, -1);
            } else {
                AddIndices(t.t, 3, vertices);
            }
        }
        EXPECT_EQ(t.Int(1, -1), f.GetNo()) << k;
        EXPECT_EQ(t.Int(2, -1), f.GetArcNo()) << k;
        EXPECT_EQ(t.Int(3, 0), f.GetJointFlag()) << k;
        EXPECT_EQ(comp, f.GetComp()) << k;
        EXPECT_EQ(vertices, Indices(f.GetVertices())) << k;
    }
}

// Edge and face lines are built without a format: the same text as the
// printf form, down to the extreme numbers.
TEST(MaRecords, BuiltLinesMatchThePrintfForm)
{
    const int values[] = {0, 1, -1, 97, INT_MAX, INT_MIN + 1, 123456789};
    for (int a : values)
        for (int b : values) {
            MaEdge e;
            e.SetNo(a);
            e.SetStart(b / 2);
            e.SetEnd(a / 2);
            e.SetDispChar('l');
            e.SetLeftFace(b);
            e.SetRightFace(-a);
            e.SetComp(b / 3);
            e.SetSharp(a % 5);
            e.MakeText();
            CString expected;
            expected.Format(L"%d %d %d %d %d %d %d %d", a, b / 2 + 1, a / 2 + 1, 108, b, -a, b / 3, a % 5);
            EXPECT_EQ(expected, e.GetText()) << a << " " << b;

            MaFace f;
            f.SetNo(a);
            f.SetArcNo(b);
            f.SetJointFlag(a % 7);
            f.SetComp(b);
            CDWordArray list;
            list.Add(DWORD(a));
            list.Add(DWORD(b));
            list.Add(0xFFFFFFFFu);
            f.SetVertices(list);
            for (int base : {19970920, 20052000}) {
                f.MakeTextFor(base);
                CString numbers;
                numbers.Format(L"%d %d %d", int(unsigned(a) + 1u), int(unsigned(b) + 1u), 0);
                CString head;
                head.Format(L"%d %d %d ", a, b, a % 7);
                CString tail;
                tail.Format(L"\"%s\",%d", numbers.GetString(), b);
                EXPECT_EQ(head + (base == 19970920 ? numbers : tail), f.GetText()) << a << " " << b << " " << base;
            }
        }
}

TEST(MaRecords, DefaultsAndEmptyLines)
{
    const MaComp none;
    EXPECT_EQ(CString(L"Invalid"), none.GetText());
    EXPECT_EQ(0xFF0000, none.GetColor());
    EXPECT_EQ(CString(L"Non"), none.GetName());
    EXPECT_EQ(CString(L"---"), none.GetParaS1());
    const MaEdge empty(L"");
    EXPECT_EQ(CString(L""), empty.GetText());
    EXPECT_EQ(-1, empty.GetDispFlag());
    EXPECT_EQ(0xFF, (unsigned char)empty.GetDispChar());
    EXPECT_EQ('V', MaEdge().GetDispChar());
    EXPECT_EQ(-1, MaVarS(L"").GetDirection());
}

TEST(MaRecords, FaceLists)
{
    const struct {
        const wchar_t* line;
        int no, arc, joint, comp;
        std::vector<int> vertices;
    } cases[] = {
        {L"1 0 0 \"1 2 3 4\",2", 1, 0, 0, 2, {0, 1, 2, 3}},
        {L"1 0 0 1 2 3 4", 1, 0, 0, -1, {0, 1, 2, 3}},
        // A vertex number 0 and an empty entry are skipped.
        {L"3 0 1 \"1 0 2  4\",1", 3, 0, 1, 1, {0, 1, 3}},
        {L"3 0 1 1 0 2  4", 3, 0, 1, -1, {0, 1, 3}},
        {L"7 -1 2", 7, -1, 2, -1, {}},
        {L"5 0 0 \"9\"", 5, 0, 0, -1, {8}},
    };
    for (const auto& c : cases) {
        const MaFace f(c.line);
        EXPECT_EQ(CString(c.line), f.GetText());
        EXPECT_EQ(c.no, f.GetNo()) << c.line;
        EXPECT_EQ(c.arc, f.GetArcNo()) << c.line;
        EXPECT_EQ(c.joint, f.GetJointFlag()) << c.line;
        EXPECT_EQ(c.comp, f.GetComp()) << c.line;
        EXPECT_EQ(c.vertices, Indices(f.GetVertices())) << c.line;
    }
    EXPECT_EQ(-1, MaFace(L"1 0 0 5 6").GetVertex(2));
}

// A face's vertex list reads back exactly as it was stored, in place (up
// to four) and in its own block (more), through copies, moves, assignments
// from one form to the other and a reversal; the whole DWORD range
// survives, and reading past the end throws as CDWordArray does.
TEST(MaRecords, FaceVertexListsReadBackExactly)
{
    const std::vector<std::vector<DWORD>> lists = {
        {}, {7}, {0, 1, 2}, {3, 2, 1, 0}, {0, 1, 2, 3, 4}, {0xFFFFFFFFu, 0x80000000u, 5, 6, 7, 8, 9, 10, 11}};
    const auto array = [](const std::vector<DWORD>& list) {
        CDWordArray a;
        for (DWORD v : list)
            a.Add(v);
        return a;
    };
    const auto values = [](const FaceCorners& c) { return std::vector<DWORD>(c.begin(), c.end()); };
    for (const auto& list : lists) {
        MaFace face;
        face.SetVertices(array(list));
        EXPECT_EQ(list, values(face.GetVertices())) << list.size();
        ASSERT_EQ(INT_PTR(list.size()), face.GetVertices().GetSize());
        for (size_t k = 0; k < list.size(); ++k) {
            EXPECT_EQ(list[k], face.GetVertices()[INT_PTR(k)]);
            EXPECT_EQ(int(list[k]), face.GetVertex(int(k)));
        }
        EXPECT_THROW(face.GetVertices()[INT_PTR(list.size())], CInvalidArgException);
        EXPECT_THROW(face.GetVertices().GetAt(-1), CInvalidArgException);
        EXPECT_EQ(list, values(MaFace(face).GetVertices())) << list.size();
        EXPECT_EQ(list, values(FaceCorners(FaceCorners(array(list)).ToArray()))) << list.size();
        for (const auto& other : lists) {
            FaceCorners to(array(other)), moved(array(other));
            FaceCorners from(array(list));
            to = from;
            EXPECT_EQ(list, values(to)) << other.size() << " <- " << list.size();
            EXPECT_EQ(list, values(from));
            moved = std::move(from);
            EXPECT_EQ(list, values(moved)) << other.size() << " <- " << list.size();
            EXPECT_TRUE(from.IsEmpty());
            FaceCorners taken(std::move(moved));
            EXPECT_EQ(list, values(taken));
        }
        face.ReverseVertices();
        EXPECT_EQ(std::vector<DWORD>(list.rbegin(), list.rend()), values(face.GetVertices())) << list.size();
    }
    // The made line of a list in its own block, as the line read gives it.
    MaFace face;
    face.SetNo(4);
    face.SetComp(2);
    face.SetVertices(array({0, 1, 2, 3, 4, 5}));
    face.MakeTextFor(20051020);
    EXPECT_EQ(CString(L"4 -1 0 \"1 2 3 4 5 6\",2"), face.GetText());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), Indices(MaFace(face.GetText()).GetVertices()));
}

TEST(MaRecords, EdgesVariablesSizeLinesVertices)
{
    const MaEdge e(L"5 1 2 2 3 4 1 0");
    EXPECT_EQ(0, e.GetStart());
    EXPECT_EQ(1, e.GetEnd());
    EXPECT_EQ(2, e.GetDispFlag());
    EXPECT_EQ('w', e.GetDispChar());
    EXPECT_TRUE(e.IsW() && e.IsDrawnLine());
    EXPECT_EQ(3, e.GetLeftFace());
    EXPECT_EQ(4, e.GetRightFace());
    EXPECT_EQ(1, e.GetComp());
    EXPECT_EQ(7, MaEdge(L"1 1 2 7").GetDispChar());

    const struct {
        const wchar_t* token;
        int direction;
    } directions[] = {{L"Y", 89}, {L"X", 88}, {L"0", 48}, {L"3", 3}, {L"-2", -2}};
    for (const auto& d : directions)
        EXPECT_EQ(d.direction, MaVarS(CString(L"1 A 10 ") + d.token + L" 10").GetDirection()) << d.token;

    const MaVarS v(L"4 $@W 12.5 1 'A*2,0' \"old\"");
    EXPECT_EQ(3, v.GetNo());
    EXPECT_EQ(CString(L"$@W"), v.GetName());
    EXPECT_DOUBLE_EQ(12.5, v.GetValue());
    EXPECT_EQ(CString(L"A*2,0"), v.GetFormula());
    EXPECT_EQ(CString(L"old"), v.GetDescription());
    EXPECT_TRUE(v.IsInputSize() && v.IsSizeVar());

    const MaSizP s(L"2 $W 80 1 1 2 3 4 5 6");
    EXPECT_EQ(1, s.GetNo());
    EXPECT_EQ(CString(L"W"), s.GetName());
    EXPECT_EQ(CString(L"6"), s.GetEndZ());
    EXPECT_EQ(CString(L""), MaSizP(L"1 $ 0 1").GetName());
    EXPECT_TRUE(MaSizP(L"1 $@VMINX 0 1").IsHiddenSize());

    const MaVert vert(L"3 1 2 3 2 1");
    EXPECT_EQ(3, vert.GetNo());
    EXPECT_EQ(CString(L"2"), vert.GetRefY());
    EXPECT_EQ(2, vert.GetComp());
    EXPECT_EQ(1, vert.GetSharp());

    const MaComp c(L"2 '台 石' 255 1 1 4 'x'");
    EXPECT_EQ(CString(L"台 石"), c.GetName());
    EXPECT_EQ(255, c.GetColor());
    EXPECT_EQ(1, c.GetType());
    EXPECT_EQ(CString(L"x"), c.GetParaS1());
}

TEST(MaRecords, JointFaceListsSkipEmptyEntries)
{
    const struct {
        const wchar_t* line;
        const wchar_t* name;
        int last;
        std::vector<int> faces;
    } cases[] = {
        {L"1 $MA1 0 1 \"2 5\"", L"MA1", 4, {1, 4}},
        // Two blanks in a row: faces 1 and 4, no 0 between them.
        {L"1 $MA1 0 1 \"2  5\"", L"MA1", 4, {1, 4}},
        {L"1 $MA1 0 1 \"2 0 5\"", L"MA1", 4, {1, 4}},
        {L"2 $ 0 2 3", L"", 2, {2}},
        {L"2 $MB2 0 2", L"MB2", -1, {}},
    };
    for (const auto& c : cases) {
        const MaMeji j(c.line);
        EXPECT_EQ(CString(c.name), j.GetName()) << c.line;
        EXPECT_EQ(c.last, j.GetLastFace()) << c.line;
        EXPECT_EQ(c.faces, JointFaces(j)) << c.line;
    }
    EXPECT_EQ(-1, MaMeji(L"1 $MA1 0 1 \"2 5\"").GetFace(2));
}

TEST(MaRecords, LinesByBaseSaveVersion)
{
    MaFace face(L"3 0 1 \"1 2 3 4\",1");
    MaVarS spaced(L"1 A 100 1 \"B * 2,1\" \"width\"");
    MaVarS empty(L"2 $0 0 1");
    {
        PatSaveSettings s(20070000);
        face.MakeText();
        EXPECT_EQ(CString(L"3 0 1 \"1 2 3 4\",1"), face.GetText());
        spaced.MakeText();
        EXPECT_EQ(CString(L"1 A 100 1 'B*2,1' \"width\""), spaced.GetText());
        empty.MakeText();
        EXPECT_EQ(CString(L"2 $0 0 1 '0' \"\""), empty.GetText());
    }
    {
        PatSaveSettings s(19970920);
        face.MakeText();
        EXPECT_EQ(CString(L"3 0 1 1 2 3 4"), face.GetText());
        spaced.MakeText();
        EXPECT_EQ(CString(L"1 A 100 1 B*2,1"), spaced.GetText());
    }
    {
        PatSaveSettings s(20051020);
        spaced.MakeText();
        EXPECT_EQ(CString(L"1 A 100 1 B*2,1 \"width\""), spaced.GetText());
    }
    {
        // No setting: 20052000, which quotes a formula only for a comma or tab.
        PatSaveSettings s(0);
        EXPECT_EQ(20052000, GetPatSaveVersion());
        spaced.MakeText();
        EXPECT_EQ(CString(L"1 A 100 1 \"B*2,1\" \"width\""), spaced.GetText());
        MaVarS plain(L"1 A 0.25 1 B/4 \"\"");
        plain.MakeText();
        EXPECT_EQ(CString(L"1 A 0.25 1 B/4 \"\""), plain.GetText());
    }
    {
        // A date between the accepted ones is not accepted.
        PatSaveSettings s(20080000);
        EXPECT_EQ(20052000, GetPatSaveVersion());
    }
}

// Face and edge lines at the ends of their fields: no corners, a corner
// that reads as negative, the smallest and largest numbers.
TEST(MaRecords, LinesOfExtremeFields)
{
    const struct {
        int saveVersion;
        std::vector<DWORD> corners;
        int no, comp;
        const wchar_t* line;
    } faces[] = {
        {20052000, {}, 3, -1, L"3 -1 0 \"\",-1"},
        {19970920, {}, 3, -1, L"3 -1 0 "},
        {20052000, {0xFFFFFFFEu, 0, 41}, -7, 2, L"-7 -1 0 \"-1 1 42\",2"},
        {19970920, {0x7FFFFFFEu}, INT_MIN, 0, L"-2147483648 -1 0 2147483647"},
    };
    for (const auto& f : faces) {
        PatSaveSettings s(f.saveVersion);
        MaFace face(L"1 -1 0 \"1\",0");
        CDWordArray corners;
        for (DWORD c : f.corners)
            corners.Add(c);
        face.SetVertices(corners);
        face.SetNo(f.no);
        face.SetComp(f.comp);
        face.MakeText();
        EXPECT_EQ(CString(f.line), face.GetText()) << f.line;
    }
    MaEdge edge(L"1 1 2 0 -1 -1 -1 0");
    edge.SetNo(INT_MAX);
    edge.SetStart(-1);
    edge.SetEnd(INT_MIN + 1);
    edge.SetLeftFace(INT_MIN);
    edge.SetSharp(-3);
    edge.MakeText();
    EXPECT_EQ(CString(L"2147483647 0 -2147483646 0 -2147483648 -1 -1 -3"), edge.GetText());
}

// A record remade in place takes a shorter or a longer line whole: lines
// are built in a buffer kept between records and copied into the record's
// own, so neither may keep a tail of the line before.
TEST(MaRecords, LinesRemadeInPlace)
{
    const int fields[] = {INT_MIN + 1, 7, 123456789, -1, 0, 41};
    MaVert vert;
    MaEdge edge;
    MaFace face;
    for (int a : fields)
        for (int b : fields) {
            vert.SetNo(a);
            vert.SetIndices({b, a / 2, -1});
            vert.SetComp(b);
            vert.SetSharp(1);
            vert.MakeText();
            CString expected;
            expected.Format(L"%d %d %d %d %d %d", a, b + 1, a / 2 + 1, 0, b, 1);
            EXPECT_EQ(expected, vert.GetText()) << a << " " << b;

            edge.SetNo(b);
            edge.SetStart(a / 3);
            edge.SetEnd(b / 5);
            edge.SetDispChar('e');
            edge.SetLeftFace(a);
            edge.SetRightFace(b);
            edge.SetComp(-1);
            edge.SetSharp(0);
            edge.MakeText();
            expected.Format(L"%d %d %d %d %d %d %d %d", b, a / 3 + 1, b / 5 + 1, 3, a, b, -1, 0);
            EXPECT_EQ(expected, edge.GetText()) << a << " " << b;

            CDWordArray corners;
            for (int k = 0; k < (a & 7); ++k)
                corners.Add(DWORD(b + k));
            face.SetVertices(corners);
            face.SetNo(a);
            face.MakeTextFor(20052000);
            CString list;
            for (int k = 0; k < (a & 7); ++k)
                list += CString(std::to_wstring(int(unsigned(b + k) + 1u)) + (k + 1 < (a & 7) ? L" " : L""));
            expected.Format(L"%d -1 0 \"%s\",-1", a, list.GetString());
            EXPECT_EQ(expected, face.GetText()) << a << " " << b;
        }
}

// A line MakeText made is what GetText gives until the next MakeText or
// SetText, whatever field changes between: the record holds it once a field
// the line shows changes, and a copy takes the line as it stands.
TEST(MaRecords, MadeLinesStayUntilMadeAgain)
{
    MaEdge edge(CString(L""));
    edge.SetNo(5);
    edge.SetStart(1);
    edge.SetEnd(2);
    edge.SetDispChar('w');
    edge.MakeText();
    const CString edgeLine(L"5 2 3 2 -1 -1 -1 0");
    EXPECT_EQ(edgeLine, edge.GetText());
    edge.SetDispChar('e');  // the line shows the flag alone
    edge.SetStart(1);       // unchanged
    EXPECT_EQ(edgeLine, edge.GetText());
    const std::function<void(MaEdge&)> edgeChanges[] = {
        [](MaEdge& e) { e.SetNo(6); },       [](MaEdge& e) { e.SetStart(9); },
        [](MaEdge& e) { e.SetEnd(9); },      [](MaEdge& e) { e.SetDispFlag(0); },
        [](MaEdge& e) { e.SetLeftFace(4); }, [](MaEdge& e) { e.SetRightFace(4); },
        [](MaEdge& e) { e.SetComp(3); },     [](MaEdge& e) { e.SetSharp(1); },
    };
    for (const auto& change : edgeChanges) {
        MaEdge e(edge);
        change(e);
        EXPECT_EQ(edgeLine, e.GetText());
        EXPECT_EQ(edgeLine, MaEdge(e).GetText());
        e.MakeText();
        EXPECT_NE(edgeLine, e.GetText());
    }
    edge.SetText(L"x");
    EXPECT_EQ(CString(L"x"), edge.GetText());

    MaVarSArray vars;
    for (const wchar_t* line : {L"1 A 10 1 0", L"2 B 20 1 0"})
        vars.push_back(std::make_unique<MaVarS>(CString(line)));
    MaVert vert(CString(L""));
    vert.SetNo(3);
    vert.SetRefs(L"1", L"2", L"1");
    vert.SetIndices({0, 1, 0});
    vert.MakeText();
    const CString vertLine(L"3 1 2 1 -1 0");
    EXPECT_EQ(vertLine, vert.GetText());
    vert.LinkByNumber(vars);  // the same indices
    EXPECT_EQ(vertLine, vert.GetText());
    EXPECT_EQ(P3(10, 20, 10), vert.GetPosition());
    vert.SetRefs(L"2", L"2", L"2");
    vert.LinkByNumber(vars);
    EXPECT_EQ(1, vert.GetIndices().x);
    EXPECT_EQ(vertLine, vert.GetText());
    vert.MakeText();
    EXPECT_EQ(CString(L"3 2 2 2 -1 0"), vert.GetText());
    vert.SetComp(7);
    vert.SetSharp(1);
    EXPECT_EQ(CString(L"3 2 2 2 -1 0"), MaVert(vert).GetText());

    MaFace face;
    CDWordArray corners;
    for (DWORD v : {0u, 1u, 2u})
        corners.Add(v);
    face.SetNo(4);
    face.SetVertices(corners);
    face.MakeTextFor(19970920);
    const CString bare(L"4 -1 0 1 2 3");
    EXPECT_EQ(bare, face.GetText());
    face.ReverseVertices();
    EXPECT_EQ(bare, face.GetText());
    face.MakeTextFor(20052000);
    EXPECT_EQ(CString(L"4 -1 0 \"3 2 1\",-1"), face.GetText());
    face.SetVertices(corners);
    face.SetJointFlag(1);
    EXPECT_EQ(CString(L"4 -1 0 \"3 2 1\",-1"), MaFace(face).GetText());
}

TEST(MaRecords, LinesOfTheOtherKinds)
{
    const struct {
        const wchar_t* dispChar;
        char c;
        const wchar_t* line;
    } edges[] = {
        {L"N", 'N', L"7 3 4 0 2 5 1 0"}, {L"w", 'w', L"7 3 4 2 2 5 1 0"},
        {L"l", 'l', L"7 3 4 108 2 5 1 0"}, {L"a", 'a', L"7 3 4 97 2 5 1 0"},
    };
    for (const auto& e : edges) {
        MaEdge edge(L"7 3 4 3 2 5 1 0");
        edge.SetDispChar(e.c);
        edge.MakeText();
        EXPECT_EQ(CString(e.line), edge.GetText()) << e.dispChar;
        EXPECT_EQ(MaEdge::FlagOfChar(e.c), edge.GetDispFlag());
    }

    MaMeji one(L"1 $MA1 0 1 5");
    one.MakeText();
    EXPECT_EQ(CString(L"1 $MA1 0 1 5"), one.GetText());
    MaMeji two(L"1 $MA1 7 1 \"5 7\"");
    two.MakeText();
    EXPECT_EQ(CString(L"1 $MA1 0 1 \"5 7\""), two.GetText());

    MaComp comp(L"1 '本体' 255 0 0 -1 '---'");
    comp.MakeText();
    EXPECT_EQ(CString(L"1 '本体' 255 0 0 -1 '---'"), comp.GetText());

    MaSizP size(L"1 $W 0.1 1 1 2 3 4 5 6");
    size.MakeText();
    EXPECT_EQ(CString(L"1 $W 0.1 1 1 2 3 4 5 6"), size.GetText());

    MaVert vert(L"4 9 9 9 1 0");
    vert.SetIndices({0, -1, 2});
    vert.MakeText();
    EXPECT_EQ(CString(L"4 1 0 3 1 0"), vert.GetText());
}

TEST(MaRecords, VariableKindsAndLineVersions)
{
    const struct {
        const wchar_t* name;
        bool named, input, underscored, automatic, nonLength;
    } kinds[] = {
        {L"A", true, false, false, false, false},   {L"$@W", false, true, false, false, false},
        {L"_A", true, false, true, false, false},   {L"$3", false, false, false, true, false},
        {L"$_A", false, false, false, true, false}, {L"T1", true, false, false, false, true},
        {L"@VK2", true, false, false, false, true}, {L"", false, false, false, true, false},
        // Names held wide, and names as short as a prefix.
        {L"台", true, false, false, false, false},  {L"$@台", false, true, false, false, false},
        {L"_台", true, false, true, false, false},  {L"T台", true, false, false, false, true},
        {L"$", false, false, false, true, false},   {L"@V", true, false, false, false, false},
    };
    for (const auto& k : kinds) {
        MaVarS v;
        v.SetName(k.name);
        EXPECT_EQ(k.named, v.IsNamed()) << k.name;
        EXPECT_EQ(k.input, v.IsInputSize()) << k.name;
        EXPECT_EQ(k.underscored, v.IsUnderscored()) << k.name;
        EXPECT_EQ(k.automatic, v.IsAutomatic()) << k.name;
        EXPECT_EQ(k.nonLength, v.IsNonLength()) << k.name;
    }
    // The field count with the break after the line: the 1997 layout's
    // five fields, the 2005 layout's six (a trailing comma ends one more
    // field, an open quote swallows the break).
    const struct {
        const wchar_t* line;
        int version;
    } versions[] = {
        {L"1 A 10 10", 19970620},          {L"1 A 10 1 10", 19970720},       {L"1 A 10 1 10 ", 19970720},
        {L"1 $0 0 48 0 \"$0=0\"", 20051020}, {L"1 A 10 1 'A, B' \"\"", 20051020}, {L"1 A 10 1 10 x y", 20051020},
        {L"1 A 10 1,", 19970720},          {L"1 A 10 1 'open", 19970620},    {L"1 A 10", 0},
        {L"", 0},
    };
    for (const auto& c : versions)
        EXPECT_EQ(c.version, MaVarS(c.line).LineVersion()) << c.line;

    MaVarS f(L"1 A 10 1 B+1");
    f.SetNote(L"prepared");
    f.SetFormula(L"C");
    EXPECT_EQ(CString(L"B+1"), f.GetDescription());
    EXPECT_EQ(CString(L""), f.GetNote());
    MaVarS copy(f);
    EXPECT_EQ(CString(L"C"), copy.GetFormula());
}

namespace {

// The vertices of a face read with the face editing switches set.
std::vector<int> EditedFace(int lastSet, int inverse, const wchar_t* line)
{
    Env env(KAVO_ProfileName());
    env.WriteInt(L"Debug\\MaPat", L"FaceEdit", lastSet || inverse);
    env.WriteInt(L"Debug\\MaPat", L"FaceLastSet", lastSet);
    env.WriteInt(L"Debug\\MaPat", L"FaceInverse", inverse);
    ResetFaceEditSwitch();
    return Indices(MaFace(line).GetVertices());
}

} // namespace

TEST(MaRecords, FaceEditingSwitches)
{
    // Closing the ring; reversing it; reversing a closed ring keeps it closed.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 0}), EditedFace(1, 0, L"1 0 0 1 2 3"));
    EXPECT_EQ((std::vector<int>{2, 1, 0}), EditedFace(0, 1, L"1 0 0 1 2 3"));
    EXPECT_EQ((std::vector<int>{2, 1, 0, 2}), EditedFace(1, 1, L"1 0 0 1 2 3"));
    // Switched off again: lines are read as they stand.
    EXPECT_EQ((std::vector<int>{0, 1, 2}), EditedFace(0, 0, L"1 0 0 1 2 3"));
}

// Texts for the held form: empty, ASCII at and around the lengths where
// its room ends (15 in place, 63 read on the stack), long, past ASCII.
std::vector<std::wstring> HeldTexts()
{
    const std::wstring longRun(300, L'7');
    return {
        L"",
        L"1 2 3 4 1 0",
        L"1234567",               // 7 characters: the room in place
        L"12345678",              // 8 characters: the first held in a block
        L"123456789012345",       // 15 characters
        L"12345678901234 5",      // 16 characters
        std::wstring(63, L'x'),   // the longest read through the stack
        std::wstring(64, L'x'),
        L"1 " + longRun + L" 3",  // past the references' read buffer
        L"1 台石 3 4 1 0",
        L"é",                     // a wide character's 4 bytes and the mark in place
        L"éé",                    // 9 bytes: in a block
        std::wstring(15, L'a') + L"é",
        std::wstring(1, wchar_t(0xFF)) + L" 1",  // the wide form's own mark as a character
        std::wstring(1, wchar_t(0x7F)),
        std::wstring(1, wchar_t(0x80)),
        std::wstring(L"1 ") + wchar_t(0xD800) + L" " + wchar_t(0x10FFFF),
        std::wstring(L"a\0b", 3),
    };
}

// Face, vertex, edge and variable records hold their lines and texts in a
// narrow form where the text is ASCII: every text reads back exactly,
// whatever its characters or length.
TEST(MaRecords, TextsReadBackExactly)
{
    for (const std::wstring& text : HeldTexts()) {
        const CString line(text);
        EXPECT_EQ(line, MaFace(line).GetText()) << text.size();
        EXPECT_EQ(line, MaEdge(line).GetText()) << text.size();
        const MaVert v(line);
        EXPECT_EQ(line, v.GetText()) << text.size();
        EXPECT_EQ(line, MaVert(v).GetText()) << text.size();

        MaEdge e;
        e.SetText(line);
        EXPECT_EQ(line, e.GetText()) << text.size();
        MaVert refs;
        refs.SetRefs(line, CString(), line);
        EXPECT_EQ(line, refs.GetRefX()) << text.size();
        EXPECT_EQ(CString(), refs.GetRefY()) << text.size();
        refs.SetRefY(line);
        EXPECT_EQ(line, refs.GetRefY()) << text.size();

        const MaVarS read(line);
        EXPECT_EQ(line, read.GetText()) << text.size();
        EXPECT_EQ(line, MaVarS(read).GetText()) << text.size();
        MaVarS var;
        var.SetName(line);
        var.SetFormula(line);
        var.SetDescription(line);
        var.SetNote(line);
        var.SetText(line);
        for (const CString& held : {var.GetName(), var.GetFormula(), var.GetDescription(), var.GetNote(),
                                    var.GetText(), MaVarS(var).GetName(), MaVarS(var).GetFormula()})
            EXPECT_EQ(line, held) << text.size();
        EXPECT_TRUE(var.NameText().Equals(text)) << text.size();
    }
    // A reference keeps the token as read, quotes and all.
    const MaVert quoted(L"1 'é' \"台\" x");
    EXPECT_EQ(CString(L"'é'"), quoted.GetRefX());
    EXPECT_EQ(CString(L"\"台\""), quoted.GetRefY());
    EXPECT_EQ(CString(L"x"), quoted.GetRefZ());
}

// The held form answers length, characters, equality, prefixes and order
// as the wide texts do, across its narrow and wide forms, and a text
// assigned over another (longer, shorter, of the other form) reads back
// alone.
TEST(MaRecords, HeldTextsCompareAsWideTexts)
{
    const std::vector<std::wstring> texts = HeldTexts();
    const auto sign = [](int n) { return n < 0 ? -1 : n > 0 ? 1 : 0; };
    for (const std::wstring& a : texts) {
        const RecordText held(a);
        ASSERT_EQ(a.size(), held.Length());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(a[i], held.At(i)) << a.size() << " at " << i;
        EXPECT_EQ(a, held.Read([](std::wstring_view v) {
            EXPECT_EQ(L'\0', v.data()[v.size()]);
            return std::wstring(v);
        }));
        for (size_t n = 0; n <= a.size(); ++n)
            EXPECT_TRUE(held.StartsWith(std::wstring_view(a).substr(0, n))) << a.size() << " " << n;
        EXPECT_FALSE(held.StartsWith(a + L"x"));
        for (const std::wstring& b : texts) {
            const RecordText other(b);
            EXPECT_EQ(a == b, held.Equals(b)) << a.size() << " " << b.size();
            EXPECT_EQ(a == b, held == other) << a.size() << " " << b.size();
            EXPECT_EQ(sign(a.compare(b)), sign(held.Compare(other))) << a.size() << " " << b.size();
            RecordText over(a);
            over.Assign(b);
            EXPECT_EQ(CString(b), over.Get()) << a.size() << " " << b.size();
            EXPECT_TRUE(over == other) << a.size() << " " << b.size();
        }
    }
}

// Copies and moves of every form (in place, in a block, wide, made) into
// every other give the source's text or mark; a moved-from text is empty
// and still assignable; self-assignment keeps the text.
TEST(MaRecords, HeldTextsCopyAndMoveInEveryForm)
{
    std::vector<RecordText> forms;
    for (const std::wstring& text : HeldTexts())
        forms.emplace_back(text);
    forms.emplace_back();
    forms.back().MarkMade();
    const auto same = [](const RecordText& a, const RecordText& b) {
        return a.IsMade() == b.IsMade() && a == b && a.Get() == b.Get();
    };
    for (const RecordText& a : forms) {
        const RecordText copy(a);
        EXPECT_TRUE(same(a, copy)) << a.Length();
        RecordText source(a);
        const RecordText moved(std::move(source));
        EXPECT_TRUE(same(a, moved)) << a.Length();
        EXPECT_TRUE(source.IsEmpty() && !source.IsMade()) << a.Length();
        source.Assign(L"after a move");
        EXPECT_EQ(CString(L"after a move"), source.Get());
        RecordText self(a);
        const RecordText& alias = self;
        self = alias;
        EXPECT_TRUE(same(a, self)) << a.Length();
        for (const RecordText& b : forms) {
            RecordText assigned(b);
            assigned = a;
            EXPECT_TRUE(same(a, assigned)) << a.Length() << " over " << b.Length();
            RecordText taken(b), from(a);
            taken = std::move(from);
            EXPECT_TRUE(same(a, taken)) << a.Length() << " over " << b.Length();
            EXPECT_TRUE(from.IsEmpty() && !from.IsMade()) << a.Length() << " over " << b.Length();
        }
    }
}

// The references link by number and by name from the held form as they
// did from wide texts: long numbers, names past ASCII, "0" and empty ones.
namespace {
std::array<int, 3> Ints(const Vector3<int>& v) { return {v.x, v.y, v.z}; }
} // namespace

TEST(MaRecords, ReferencesLinkFromTheHeldForm)
{
    MaVarSArray vars;
    for (const wchar_t* line : {L"1 A 10 1 0", L"2 台 20 1 0", L"3 é 30 1 0"})
        vars.push_back(std::make_unique<MaVarS>(CString(line)));
    const std::wstring zeros(100, L'0');
    const struct {
        std::wstring x, y, z;
        std::array<int, 3> byNumber;
        P3 position;
    } cases[] = {
        {L"1", L"2", L"3", {0, 1, 2}, {10, 20, 30}},
        {zeros + L"2", L"+3", L"4", {1, 2, -1}, {20, 30, 5}},
        {L"0", L"-1", L"x", {-1, -1, -1}, {5, 5, 5}},
    };
    for (const auto& c : cases) {
        MaVert v;
        v.SetPosition({5, 5, 5});
        v.SetRefs(c.x, c.y, c.z);
        v.LinkByNumber(vars);
        EXPECT_EQ(c.byNumber, Ints(v.GetIndices())) << c.x.size();
        EXPECT_EQ(c.position, v.GetPosition()) << c.x.size();
    }
    MaVert named;
    named.SetPosition({5, 5, 5});
    named.SetRefs(L"台", L"0", L"é");
    named.LinkByName(vars);
    EXPECT_EQ((std::array<int, 3>{1, -1, 2}), Ints(named.GetIndices()));
    EXPECT_EQ(P3(20, 0, 30), named.GetPosition());
    const VarNameIndex index(vars, false);
    MaVert indexed;
    indexed.SetRefs(L"é", L"", L"A");
    indexed.LinkByName(vars, index);
    EXPECT_EQ((std::array<int, 3>{2, -1, 0}), Ints(indexed.GetIndices()));
}

namespace {

// Number texts: the save's forms of random doubles, long and short digit
// runs with and without points and exponents, signs, and what is no plain
// number (hexadecimal, infinities, cut exponents, tabs).
std::wstring RandomNumberText(std::mt19937_64& rng)
{
    static const wchar_t* const kPieces[] = {L"0", L"1", L"9", L"5", L"12345678901234567890", L".", L"e", L"E",
                                             L"-", L"+", L"e-", L"e+3", L"e308", L"e-320", L"e400", L"0x1p",
                                             L"inf", L"nan", L"\t", L"x", L"00", L"7"};
    const double value = std::ldexp(double(rng() % 1000000007) - 5e8, int(rng() % 120) - 60);
    switch (rng() % 4) {
    case 0: return DoubleToCStr(value, 15).Std();
    case 1: return DoubleToCStr20g(value).Std();
    default: {
        std::wstring text;
        const int n = 1 + int(rng() % 6);
        for (int i = 0; i < n; ++i)
            text += kPieces[rng() % std::size(kPieces)];
        return text;
    }
    }
}

bool SameValueBitsOrNan(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// A variable's value is what WinWcstod reads of its token, to the bit:
// the plain decimal tokens that are read another way, the edges of the
// doubles' range, and random texts.
TEST(MaRecords, VariableValuesAreTheRunTimesReading)
{
    std::vector<std::wstring> tokens = {L"0", L"-0", L"1.5", L"-1.25e-05", L".5", L"5.", L"-.5e+3", L"+1",
                                        L"1e308", L"1.7976931348623157e308", L"1.7976931348623159e308", L"1e309",
                                        L"2.2250738585072014e-308", L"2.2250738585072011e-308", L"4.9e-324",
                                        L"1e-400", L"0.1", L"123456789012345678901234567890.5e-3", L"1e", L"1e+",
                                        L"--1", L"1.2.3", L"12abc", L"\t5", L"0x1p3", L"inf", L"-nan", L"",
                                        L"0.30000000000000004", L"9007199254740993", L"1e23", L"8.5e-323"};
    std::mt19937_64 rng(43);
    for (int k = 0; k < 20000; ++k)
        tokens.push_back(RandomNumberText(rng));
    for (const std::wstring& token : tokens) {
        const MaVarS v{CString(L"1 V " + token + L" 1 0")};
        EXPECT_TRUE(SameValueBitsOrNan(WinWcstod(token.c_str()), v.GetValue())) << testing::PrintToString(token);
    }
}

// The merge's readers of vertex and edge lines give what the records built
// from the lines give: an edge's ends and display character, and a vertex's
// references where they are plain numbers, linked by number as the record
// links them; every line MakeText makes has plain references.
TEST(MaRecords, LineReadersAgreeWithTheRecords)
{
    MaVarSArray vars;
    for (const wchar_t* line : {L"1 A 10 1 0", L"2 B 20 1 0", L"3 C 30 1 0"})
        vars.push_back(std::make_unique<MaVarS>(CString(line)));
    vars.push_back(nullptr);
    const MaVertLinker linker(20052000, vars);
    ASSERT_TRUE(linker.ByNumber());
    EXPECT_FALSE(MaVertLinker(19970620, vars).ByNumber());
    EXPECT_FALSE(MaVertLinker(0, vars).ByNumber());
    std::mt19937 rng(47);
    int plain = 0;
    for (int k = 0; k < 6000; ++k) {
        std::wstring line = RandomLine(rng);
        if (k % 3 == 0) {
            // A vertex line as a save writes it, references in and beyond the table.
            MaVert made;
            made.SetNo(k);
            made.SetIndices({int(rng() % 7) - 2, int(rng() % 7) - 2, int(rng() % 7) - 2});
            made.MakeText();
            line = made.GetText().Std();
        }
        const MaEdge e{CString(line)};
        const MaEdge::LineEnds ends = MaEdge::ReadLineEnds(line);
        EXPECT_EQ(e.GetStart(), ends.start) << k;
        EXPECT_EQ(e.GetEnd(), ends.end) << k;
        EXPECT_EQ(e.GetDispChar(), ends.display) << k;

        MaVert v{CString(line)};
        Vector3<int> numbers;
        const bool isPlain = MaVert::PlainRefs(line, numbers);
        EXPECT_TRUE(isPlain || k % 3 != 0) << k;
        if (!isPlain)
            continue;
        ++plain;
        EXPECT_EQ(CString(std::to_wstring(numbers.x)), v.GetRefX()) << k;
        EXPECT_EQ(CString(std::to_wstring(numbers.y)), v.GetRefY()) << k;
        EXPECT_EQ(CString(std::to_wstring(numbers.z)), v.GetRefZ()) << k;
        linker.Link(v);
        P3 position;
        Vector3<int> indices;
        linker.LinkNumbers(numbers, position, indices);
        EXPECT_EQ(Ints(v.GetIndices()), Ints(indices)) << k;
        EXPECT_EQ(v.GetPosition(), position) << k;
    }
    EXPECT_GE(plain, 2000);
}
