// The tabular pattern report: its sections' cells, the check marks, the
// use counts, the orderings, and a report that leaves the pattern as it was.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "calc/VarCnv.h"
#include "pattern/MapReportSink.h"
#include "system/TextEncoding.h"
#include "tests/common/Scratch.h"
#include "tests/pattern/EditPattern.h"

namespace {

// Keeps every section's cells; refuses the sections named in refuse.
class CellSink : public MapReportSink {
public:
    // One entry for each accepted section, in opening order: its name and its cells in the order
    // they were written.
    std::vector<std::pair<CString, std::vector<CString>>> sections;
    std::vector<CString> refuse;
    // Counts Reset calls, so that a test can tell a finished report from a refused one.
    int resets = 0;

    bool OpenSection(const CString& name) override
    {
        // A refused name leaves the sections untouched, so the last section is still the one
        // opened before it.
        for (const CString& r : refuse)
            if (r == name)
                return false;
        sections.push_back({name, {}});
        return true;
    }
    void Reset() override { ++resets; }
    // Needs an accepted OpenSection first, since the cell goes to the last section of the vector.
    void AddCell(const CString& text) override { sections.back().second.push_back(text); }

    const std::vector<CString>& Cells() const { return sections.back().second; }
    // The last section laid out in rows of n cells: tabs between cells, a
    // line feed after each row, UTF-8.
    std::string Rows(size_t n) const
    {
        std::wstring text;
        const std::vector<CString>& cells = Cells();
        // With n = 3, cells 0 and 1 are followed by a tab and cell 2 by a line feed. A cell count
        // that is no multiple of n ends in a tab, which makes a comparison with a fixture fail. n
        // must not be 0.
        for (size_t i = 0; i < cells.size(); ++i)
            text += cells[i].Std() + ((i + 1) % n == 0 ? L"\n" : L"\t");
        return ToUtf8(text.c_str());
    }
};

// Two input sizes, five variables and two vertices on W and D.
void SmallPattern(MaPat& p)
{
    // The order fixes the indexes: the vertices below refer to W as 0 and D as 1. D agrees with
    // its formula, 100*0.25 = 25, and F with 5*2 = 10, while E holds 10.5 against a formula of 10,
    // so the tables also include a mismatch.
    AddTestVar(p, L"W", 100, 1, L"100");
    AddTestVar(p, L"D", 25, 2, L"W*0.25");
    AddTestVar(p, L"E", 10.5, 1, L"10");
    AddTestVar(p, L"@L", 5, 1, L"5");
    AddTestVar(p, L"F", 10, 1, L"@L*2");
    p.AppendSizP(std::make_unique<MaSizP>(L"1 $W 100 1 1 1 1 1 1 1"));
    p.AppendSizP(std::make_unique<MaSizP>(L"2 $D 25 2 1 1 1 1 1 1"));
    AddTestVert(p, P3(100, 25, 0), 0, 1, -1);
    AddTestVert(p, P3(100, 0, 0), 0, -1, -1);
}

std::string ReportFixture(const char* name)
{
    // The file is compared as a whole, so its tabs, line feeds and encoding must match what Rows
    // produces.
    return ReadSysFile(std::string(QUELT_TEST_DATA) + "/pattern_report/" + name);
}

} // namespace

TEST(PatternReport, ListAndVariableCellsAsTheTablesLayThemOut)
{
    MaPat p;
    SmallPattern(p);
    CellSink sink;
    ASSERT_TRUE(p.ReportList(sink));
    EXPECT_EQ(CString(L"MAP_LST"), sink.sections.back().first);
    // Header, two sizes, eight blank rows, separator, five variables.
    EXPECT_EQ(size_t(3 * 17), sink.Cells().size());
    EXPECT_EQ(ReportFixture("MAP_LST.txt"), sink.Rows(3));

    ASSERT_TRUE(p.ReportVars(sink));
    EXPECT_EQ(CString(L"MAP_VARS"), sink.sections.back().first);
    EXPECT_EQ(ReportFixture("MAP_VARS.txt"), sink.Rows(13));
    // Each of the two reports has called Reset once.
    EXPECT_EQ(2, sink.resets);
}

TEST(PatternReport, ReportLeavesNotesAndGivesTheSameCellsTwice)
{
    MaPat p;
    SmallPattern(p);
    CellSink first;
    CellSink second;
    p.ReportVars(first);
    for (int i = 0; i < p.GetVarCount(); ++i)
        EXPECT_TRUE(p.GetVarS(i)->GetNote().IsEmpty()) << i;
    // Anything the first run left behind in the pattern would show up as a difference between the
    // two tables.
    p.ReportVars(second);
    EXPECT_EQ(first.Rows(13), second.Rows(13));
}

TEST(PatternReport, CheckMarks)
{
    // The mark compares the stored value with the result of the formula. Equal values give an
    // empty cell; a gap of 0.5 gives a star, 0.001 a minus and 0.0000001 a dot, while 3e10 against
    // 2e10 gives a plus.
    const struct {
        double value;
        const wchar_t* formula;
        const wchar_t* mark;
    } cases[] = {
        {7, L"7", L""},
        {7.5, L"7", L"*"},
        {3e10, L"20000000000", L"+"},
        {1.5, L"1.501", L"-"},
        {1.0000001, L"1", L"."},
    };
    for (const auto& c : cases) {
        MaPat p;
        AddTestVar(p, L"V", c.value, 1, c.formula);
        CellSink sink;
        // ReportVar writes the cells of one variable and opens no section itself, so the test must
        // do it.
        sink.OpenSection(L"t");
        VarCnv calc = p.GetVarCnv();
        ASSERT_TRUE(p.ReportVar(sink, 0, calc));
        ASSERT_EQ(size_t(13), sink.Cells().size());
        // The mark is the seventh of the thirteen cells.
        EXPECT_EQ(CString(c.mark), sink.Cells()[6]) << c.value;
    }
    MaPat empty;
    CellSink sink;
    sink.OpenSection(L"t");
    VarCnv calc = empty.GetVarCnv();
    // An index without a variable returns false but still writes one cell, so the row is not
    // silently lost.
    EXPECT_FALSE(empty.ReportVar(sink, 3, calc));
    EXPECT_EQ(std::vector<CString>{L"Error"}, sink.Cells());
}

TEST(PatternReport, OrderingsOfVariableIndexes)
{
    MaPat p;
    AddTestVar(p, L"Y1", 1, 2, L"2");
    AddTestVar(p, L"Q", 0, 5, L"1");
    AddTestVar(p, L"X1", 3, 1, L"3");
    AddTestVar(p, L"X2", 2, 'X', L"3");
    CArray<int, int> list;
    for (int i : {0, 1, 2, 3, 9})
        list.Add(i);
    p.SortVarIndicesByValue(list);
    // X2 and X1, of kinds 'X' and 1, come before Y1 of kind 2, although Y1 has the smallest value
    // of the three; within the X pair 2 goes before 3. Q with kind 5 and the index 9, which has no
    // variable, drop out of the list.
    EXPECT_EQ((std::vector<int>{3, 2, 0}), std::vector<int>(list.GetData(), list.GetData() + list.GetSize()));
    // The sort changed the list in place, so it is filled again.
    list.RemoveAll();
    for (int i : {0, 1, 2, 3})
        list.Add(i);
    p.SortVarIndicesByFormula(list);
    // This order keeps Q. It is not ascending by the formulas' numbers, which read 1, 3, 3, 2 in
    // the result.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 0}), std::vector<int>(list.GetData(), list.GetData() + list.GetSize()));

    CellSink sink;
    CArray<int, int> order;
    ASSERT_TRUE(p.ReportVarsSorted(sink, 1, &order));
    // Three of the four variables remain, as in the ordering by value, and each takes thirteen
    // cells.
    EXPECT_EQ(3, order.GetSize());
    EXPECT_EQ(size_t(3 * 13), sink.Cells().size());
    // Order 0 is the plain report, in a section of its own.
    ASSERT_TRUE(p.ReportVarsSorted(sink, 0, &order));
    EXPECT_EQ(size_t(3), sink.sections.size());
    // The plain report covers all four variables, Q included.
    EXPECT_EQ(size_t(4 * 13), sink.Cells().size());
}

TEST(PatternReport, VerticesAtPointsSmallestXFirst)
{
    MaPat p;
    AddTestVert(p, P3(2, 0, 0), -1, -1, -1);
    AddTestVert(p, P3(1, 5, 5), -1, -1, -1);
    AddTestVert(p, P3(1, 5, 5), -1, -1, -1);
    const P3A points = TestPoints({P3(2, 0, 0), P3(1, 5, 5)});
    CellSink sink;
    CArray<int, int> list;
    ASSERT_TRUE(p.ReportVertsAt(sink, points, &list));
    // Vertices 1 and 2 share one point and are both listed, in index order. They precede vertex 0
    // because x = 1 is less than 2, although the point at x = 2 was passed first.
    EXPECT_EQ((std::vector<int>{1, 2, 0}), std::vector<int>(list.GetData(), list.GetData() + list.GetSize()));
    EXPECT_EQ(size_t(3 * 6), sink.Cells().size());
    EXPECT_EQ(CString(P3::ToText(P3(1, 5, 5), 6)), sink.Cells()[4]);

    // The variables of the vertices at points: none gives false.
    CArray<int, int> vars;
    // The vertices carry -1 on all axes, so there is no variable to report.
    EXPECT_FALSE(p.ReportVarsOfPoints(sink, points, 0x11, &vars));
}

TEST(PatternReport, SectionsWriteFixedCellsAndStopWhenRefused)
{
    MaPat p;
    SmallPattern(p);
    p.AppendFace(std::make_unique<MaFace>(L"1 1 0 1 2"));
    p.AppendMeji(std::make_unique<MaMeji>(L"1 $J 1 0 1"));
    p.AppendEdge(std::make_unique<MaEdge>(L"1 1 0 1 9 0 -1 -1"));
    // A null edge still takes a place in the list, which gives the edge report its one extra cell.
    p.AppendEdge(nullptr);
    CellSink sink;
    // The reports share one signature, so a single loop can call them through member pointers.
    // Products in the last column are rows times cells per row: two size lines of 11, two vertices
    // of 6.
    const struct {
        bool (MaPat::*report)(MapReportSink&);
        const wchar_t* name;
        size_t cells;
    } sections[] = {
        {&MaPat::ReportOther, L"MAP_OTHE", 15},
        {&MaPat::ReportFaces, L"MAP_FACE", 4},
        {&MaPat::ReportJoints, L"MAP_MEJI", 4},
        {&MaPat::ReportSizPs, L"MAP_SIZP", 2 * 11},
        {&MaPat::ReportEdges, L"MAP_EDGE", 7 + 1},
        {&MaPat::ReportVerts, L"MAP_VERT", 2 * 6},
    };
    for (const auto& s : sections) {
        ASSERT_TRUE((p.*s.report)(sink)) << CStringA(s.name);
        EXPECT_EQ(CString(s.name), sink.sections.back().first);
        EXPECT_EQ(s.cells, sink.Cells().size()) << CStringA(s.name);
        CellSink refusing;
        refusing.refuse.push_back(s.name);
        // A refused section makes the report return false before it reaches Reset.
        EXPECT_FALSE((p.*s.report)(refusing));
        EXPECT_EQ(0, refusing.resets);
    }
    // The edge to a missing vertex shows (-1, -1, -1); the missing edge "Error".
    sink.sections.clear();
    p.ReportEdges(sink);
    EXPECT_EQ(CString(P3::ToText(P3(-1, -1, -1), 6)), sink.Cells()[3]);
    EXPECT_EQ(CString(L"Error"), sink.Cells().back());
    // Other header rows: shape, unit, cut count, volume, vertices.
    sink.sections.clear();
    p.ReportOther(sink);
    EXPECT_EQ(CString(L"形状 "), sink.Cells()[0]);
    // The fifteen cells form five rows of three, so index 12 starts the fifth row.
    EXPECT_EQ(CString(L"頂点 "), sink.Cells()[12]);
    EXPECT_EQ(CString(L"0"), sink.Cells()[13]);
}
