#include <gtest/gtest.h>

#include <vector>

#include "blocklayout/VertBL.h"
#include "draw2d/List.h"

namespace {

// Records the cells a list receiver is given.
class CellRecorder : public List {
public:
    int Select(const wchar_t* name) override
    {
        selected = name;
        return known;
    }
    int Clear() override
    {
        cells.clear();
        return 1;
    }
    int AddItem(const wchar_t* text) override
    {
        cells.emplace_back(text);
        return 1;
    }
    int known = 1;
    CString selected;
    std::vector<CString> cells;
};

VertS1 PointWith(const P3& p11, const P3& p12, const P3& p21, const P3& p22)
{
    VertS1 v;
    v.SetPosition11(p11);
    v.SetPosition12(p12);
    v.SetPosition21(p21);
    v.SetPosition22(p22);
    return v;
}

} // namespace

TEST(VertS1Test, NumbersAreReadFromTheLeadingTextOfTaggedCells)
{
    struct Case {
        const wchar_t* text;
        int code;
        int kind, part11, part12, vertex22;
        double move1x, move2x, position12x;
    };
    const Case cases[] = {
        {L"3TypeSrc_1_1", 1, 3, -1, -1, -1, 0, 0, 0},
        {L"5lb11", 39, 0, 5, -1, -1, 0, 0, 0},
        {L"-7lv22", 46, 0, -1, -1, -7, 0, 0, 0},
        {L"12.5mx", 4, 0, -1, -1, -1, 12.5, 0, 0},
        {L"4.25p12", 30, 0, -1, -1, -1, 0, 0, 4.25},
        {L"tag", 1, 0, -1, -1, -1, 0, 0, 0},
        // Older files: one column for both sides.
        {L"10", 48, 0, -1, -1, -1, 10, 10, 0},
        {L"2", 65, 0, 2, 2, -1, 0, 0, 0},
        {L"6.5", 59, 0, -1, -1, -1, 0, 0, 6.5},
    };
    for (const Case& c : cases) {
        VertS1 v;
        v.SetColumn(c.text, c.code);
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        EXPECT_EQ(c.kind, v.GetKind());
        EXPECT_EQ(c.part11, v.GetPart11());
        EXPECT_EQ(c.part12, v.GetPart12());
        EXPECT_EQ(c.vertex22, v.GetVertex22());
        EXPECT_DOUBLE_EQ(c.move1x, v.GetMove1().x);
        EXPECT_DOUBLE_EQ(c.move2x, v.GetMove2().x);
        EXPECT_DOUBLE_EQ(c.position12x, v.GetPosition12X());
    }
}

TEST(VertS1Test, ColumnCodesFollowTheTitleNamesAndIgnoreOthers)
{
    struct Case {
        const wchar_t* name;
        int code;
    };
    const Case cases[] = {{L"頂点種別", 1},    {L"頂点名称", 2},    {L"移動１Ｘ式", 3},  {L"回転２Ｚ値", 26},
                          {L"配置１１Ｘ", 27}, {L"配置２２Ｚ", 38}, {L"部材１１", 39},   {L"頂点２２", 46},
                          {L"移動Ｘ式", 47},   {L"回転Ｚ値", 58},   {L"配置２Ｚ", 64},   {L"配置２頂点", 68},
                          {L"\u3000", 0},      {L"頂点種別 ", 0},   {L"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.code, VertColumnCode(c.name)) << CStringA(c.name).GetString();
}

TEST(VertS1Test, DisplayGeometryMarksCoincidentEndsAndRotations)
{
    struct Case {
        const char* what;
        VertS1 point;
        int points, lines;
    };
    VertS1 rotated = PointWith({0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 1, 0});
    rotated.SetRotate1X(L"90", 90);
    VertS1 bothRotations = PointWith({0, 0, 0}, {2, 0, 0}, {5, 0, 0}, {7, 0, 0});
    bothRotations.SetRotate1Y(L"", 30);
    bothRotations.SetRotate1Z(L"", 45);
    bothRotations.SetRotate2Z(L"", 1e-9);
    const Case cases[] = {
        // Both sides collapse and S = D: three extra points.
        {"new point", VertS1(), 3 + 2 + 4, 8},
        {"side 2 coincides, one rotation", rotated, 1 + 2 + 4, 8 + 1},
        // Rotation 2 within 1e-7 of zero adds nothing.
        {"two angles on side 1", bothRotations, 2 + 4, 8 + 2},
    };
    for (const Case& c : cases) {
        VertS1 point = c.point;
        const Parts parts = point.MakeDisplayParts();
        EXPECT_EQ(c.points, parts.GetPointCount()) << c.what;
        EXPECT_EQ(c.lines, parts.GetLineCount()) << c.what;
    }
    // The X angle turns in the YZ plane: 90 degrees points along +Z.
    const Parts parts = rotated.MakeDisplayParts();
    EXPECT_EQ(P3(1, 0, 0), parts.GetLineStart(0));
    EXPECT_EQ(P3(1, 0, 1), parts.GetLineEnd(0));
}

TEST(VertS1Test, SidePathMovesAlongXThenYThenToThePoint)
{
    VertS1 v = PointWith({0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {0, 4, 0});
    v.SetMove1X(L"", 3);
    v.SetMove1Y(L"", 5);
    v.SetMove1Z(L"", 7);
    EXPECT_EQ(P3(4, 5, 7), v.GetSourcePoint());
    EXPECT_EQ(P3(2, 4.5, 3.5), v.GetJoinPoint());
    const Parts parts = v.MakeDisplayParts();
    // Lines: P11-P12, C1-(C1+x), -(C1+xy), -S; side 2 follows.
    const std::vector<std::pair<P3, P3>> side1 = {
        {{0, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {4, 0, 0}}, {{4, 0, 0}, {4, 5, 0}}, {{4, 5, 0}, {4, 5, 7}}};
    for (size_t i = 0; i < side1.size(); ++i) {
        EXPECT_EQ(side1[i].first, parts.GetLineStart(static_cast<int>(i))) << i;
        EXPECT_EQ(side1[i].second, parts.GetLineEnd(static_cast<int>(i))) << i;
    }
}

TEST(VertS1Test, CopiesTakeFieldsButNotTheDisplayGeometry)
{
    VertS1 v = PointWith({0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {1, 4, 0});
    v.SetKind(2);
    v.SetName(L"a");
    v.SetEnd21(3, 9);
    v.SetRotate2Y(L"W/2", 15);
    v.MakeDisplayParts();
    VertS1 copy(v);
    VertS1 assigned;
    assigned.MakeDisplayParts();
    assigned = v;
    for (const VertS1* c : {&copy, &assigned}) {
        EXPECT_EQ(2, c->GetKind());
        EXPECT_EQ(CString(L"a"), c->GetName());
        EXPECT_EQ(3, c->GetPart21());
        EXPECT_EQ(9, c->GetVertex21());
        EXPECT_EQ(CString(L"W/2"), c->GetRotateFormula2Y());
        EXPECT_EQ(P3(0, 15, 0), c->GetRotate2());
    }
    // The first GetDisplayParts builds what the copy left empty.
    VertS1 rebuilt(v);
    EXPECT_EQ(v.MakeDisplayParts().GetVertexCount(), rebuilt.GetDisplayParts().GetVertexCount());
}

TEST(VertS1Test, ListCellsOfAPoint)
{
    VertS1 v = PointWith({1, 2, 3}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    v.SetKind(1);
    v.SetEnds1(4, 7);
    v.SetMove2Z(L"H", 2.5);
    CellRecorder list;
    EXPECT_EQ(1, v.AddListTexts(list));
    ASSERT_EQ(33u, list.cells.size());
    EXPECT_EQ(CString(L"1"), list.cells[0]);
    EXPECT_EQ(CString(L"結合基準点"), list.cells[2]);
    EXPECT_EQ(CString(L"4"), list.cells[3]);
    EXPECT_EQ(CString(L"7"), list.cells[6]);
    EXPECT_EQ(CString(L"-1"), list.cells[7]);
    EXPECT_EQ(CString(L"(     1,     2,     3)"), list.cells[11]);
    EXPECT_EQ(CString(L"H"), list.cells[21]);
    EXPECT_EQ(CString(L"(     0,     0,   2.5)"), list.cells[22]);
    EXPECT_EQ(CString(L"(   0.5,     1,   1.5)"), list.cells[31]);
}

TEST(VertBLTest, ListBlockOfTheLayout)
{
    CellRecorder list;
    VertBL empty;
    EXPECT_TRUE(empty.AddListTexts(list));
    EXPECT_EQ(CString(L"VTL_LST"), list.selected);
    EXPECT_EQ((std::vector<CString>{L"---", L"登録されていません", L"---", L"---"}), list.cells);

    VertBL points;
    points.Add(std::make_unique<VertS1>());
    points.Add(nullptr);
    EXPECT_TRUE(points.AddListTexts(list));
    EXPECT_EQ(33u, list.cells.size()) << "the null entry adds nothing";

    list.known = 0;
    list.cells.clear();
    EXPECT_FALSE(points.AddListTexts(list));
    EXPECT_TRUE(list.cells.empty());
}

TEST(VertBLTest, LookupsSkipNullEntries)
{
    VertBL list;
    auto point = [](int kind, const wchar_t* name) {
        auto v = std::make_unique<VertS1>();
        v->SetKind(kind);
        v->SetName(name);
        return v;
    };
    list.Add(nullptr);
    list.Add(point(1, L"a"));
    list.Add(point(2, L"b"));
    list.Add(nullptr);
    list.Add(point(1, L"b"));
    EXPECT_EQ(2, list.CountReferencePoints());
    EXPECT_EQ(1, list.CountDestinationVertices());
    EXPECT_EQ(0, list.CountKind(0));
    EXPECT_EQ(2, list.CountName(L"b"));
    EXPECT_EQ(2, list.FindName(L"b"));
    EXPECT_EQ(-1, list.FindName(L"c"));
    EXPECT_EQ(nullptr, list.GetAt(5));
    EXPECT_EQ(nullptr, list.GetAt(-1));

    VertBL copy(list);
    ASSERT_EQ(5, copy.GetCount());
    EXPECT_EQ(nullptr, copy.GetAt(0));
    EXPECT_NE(list.GetAt(1), copy.GetAt(1)) << "deep copy";
    EXPECT_EQ(CString(L"a"), copy.GetAt(1)->GetName());

    EXPECT_TRUE(list.RemoveAt(0));
    EXPECT_FALSE(list.RemoveAt(4));
    EXPECT_EQ(CString(L"a"), list.GetAt(0)->GetName());
    list.InsertAt(0, point(2, L"c"));
    EXPECT_EQ(0, list.FindName(L"c"));
}
