// The pattern model: copies, reset, the add operations and their numbers,
// the automatic variable names, the format tests, face normals and the
// edge display classes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "parts/Pgon.h"
#include "pattern/MaPat.h"
#include "tests/pattern/PatternSettings.h"

namespace {

// Gives the table a record to own, for AppendVarS, which stores it under the name it was written
// with. AddVarS instead takes a record to copy and renames automatic ones.
std::unique_ptr<MaVarS> Var(const wchar_t* line) { return std::make_unique<MaVarS>(line); }

// A unit cube's top and two sides: vertices 1..8 at the corners.
void AddCube(MaPat& p)
{
    // The lines supply the record fields only. The corner positions are set by hand from the
    // second array, since no recalculation runs here.
    const wchar_t* verts[] = {L"1 1 1 1 1 0", L"2 2 1 1 1 0", L"3 2 2 1 1 0", L"4 1 2 1 1 0",
                              L"5 1 1 2 1 0", L"6 2 1 2 1 0", L"7 2 2 2 1 0", L"8 1 2 2 1 0"};
    // Faces name vertices counted from one, so "5 6 7 8" means at[4] to at[7], the corners with z
    // = 1. Their order sets the direction of the normal: "1 2 6 5" goes (0,0,0), (1,0,0), (1,0,1),
    // (0,0,1), which gives -y.
    const P3 at[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int i = 0; i < 8; ++i) {
        auto v = std::make_unique<MaVert>(verts[i]);
        v->SetPosition(at[i]);
        p.AppendVert(std::move(v));
    }
    p.AppendFace(std::make_unique<MaFace>(L"1 0 0 \"5 6 7 8\",1")); // top, +z
    p.AppendFace(std::make_unique<MaFace>(L"2 0 0 \"1 2 6 5\",1")); // front, -y
    // Shares its normal with the first face, so an edge between faces 0 and 2 has the same normal
    // on both sides; ClassifyEdgesRebuildsChangedEdges depends on that.
    p.AppendFace(std::make_unique<MaFace>(L"3 0 0 \"5 6 7 8\",1")); // top again
}

} // namespace

TEST(MaPat, CopyKeepsContentsButNotPath)
{
    MaPat p;
    p.SetPath(L"\\pat\\a.tvk");
    p.SetUnit(2);
    p.SetHistory(L"h\r\n");
    p.SetComment(L";c\r\n");
    p.SetVersion(20070000);
    p.AppendComp(std::make_unique<MaComp>(L"1 'A' 255 0 0 -1 '---'"));
    p.AppendVarS(Var(L"1 A 10 1 10"));
    AddCube(p);
    const MaPat copy(p);
    EXPECT_EQ(CString(L""), copy.GetPath());
    EXPECT_EQ(p.GetFaceCount(), copy.GetFaceCount());
    EXPECT_EQ(p.GetVertCount(), copy.GetVertCount());
    // Different addresses show that the copy made its own face records; the text check after it
    // shows that their contents agree.
    EXPECT_NE(p.GetFace(0), copy.GetFace(0));
    EXPECT_EQ(p.GetFaceText(1), copy.GetFaceText(1));
    EXPECT_EQ(20070000, copy.GetVersion());
    EXPECT_EQ(2, copy.GetUnit());
    EXPECT_EQ(CString(L"h\r\n"), copy.GetHistory());
    EXPECT_EQ(CString(L";c\r\n"), copy.GetComment());

    MaPat other;
    other.SetPath(L"\\keep.tvk");
    other.CopyFrom(p);
    EXPECT_EQ(CString(L"\\keep.tvk"), other.GetPath());
    EXPECT_EQ(1, other.GetCompCount());

    // The result is 1 for a filled pattern as well as for the fresh one below, so it does not tell
    // whether anything was removed. The unit goes to 0x7FFF, while the path survives.
    EXPECT_EQ(1, other.RemoveAll());
    EXPECT_EQ(0x7FFF, other.GetUnit());
    EXPECT_EQ(0, other.GetFaceCount());
    EXPECT_EQ(CString(L"\\keep.tvk"), other.GetPath());
    EXPECT_EQ(1, MaPat().RemoveAll());
}

namespace {

// The header values and every record's line of a pattern, in table order.
std::wstring TableContents(const MaPat& p)
{
    // The path is left out on purpose: copies and moves do not carry it, so including it would
    // make equal patterns compare as different.
    std::wstring out = std::to_wstring(p.GetVersion()) + L'|' + std::to_wstring(p.GetUnit()) + L'|' +
                       p.GetPartName().Std() + L'|' + p.GetHistory().Std() + L'|' + p.GetComment().Std() + L'|' +
                       std::to_wstring(p.GetRefVertexCount()) + L'\n';
    const auto add = [&out](int count, const auto& text) {
        for (int i = 0; i < count; ++i)
            out += text(i).Std() + L'\n';
        // The mark closes each table even when it is empty, so a record that lands in the wrong
        // table changes the text.
        out += L"--\n";
    };
    add(p.GetCompCount(), [&](int i) { return p.GetCompText(i); });
    add(p.GetFaceCount(), [&](int i) { return p.GetFaceText(i); });
    add(p.GetVarCount(), [&](int i) { return p.GetVarText(i); });
    add(p.GetSizPCount(), [&](int i) { return p.GetSizPText(i); });
    add(p.GetMejiCount(), [&](int i) { return p.GetMejiText(i); });
    add(p.GetVertCount(), [&](int i) { return p.GetVertText(i); });
    add(p.GetEdgeCount(), [&](int i) { return p.GetEdgeText(i); });
    return out;
}

// Sets a value in each header field that TableContents prints and in four of the tables. The
// variable $7 matters for the numbering checks: the next automatic name after it must be $8.
void FillForMove(MaPat& p)
{
    p.SetPath(L"\\pat\\a.tvk");
    p.SetUnit(2);
    p.SetHistory(L"h\r\n");
    p.SetComment(L";c\r\n");
    p.SetVersion(20070000);
    p.SetRefVertexCount(3);
    p.AppendComp(std::make_unique<MaComp>(L"1 'A' 255 0 0 -1 '---'"));
    p.AppendVarS(Var(L"1 A 10 1 10"));
    p.AppendVarS(Var(L"2 $7 1 1 1"));
    AddCube(p);
}

// The counts cannot be negative, so a sum of zero means that these four tables are all empty. The
// path is not looked at, because a moved-from pattern keeps it.
bool IsEmptied(const MaPat& p)
{
    return p.GetCompCount() + p.GetFaceCount() + p.GetVarCount() + p.GetVertCount() == 0 && p.GetUnit() == 0x7FFF &&
           p.GetHistory().IsEmpty() && p.GetComment().IsEmpty() && p.GetVersion() == 0;
}

} // namespace

// A move gives what a copy gives (the path stays behind, as the copy does
// not take it), takes the records themselves, and leaves the source empty
// and usable; both go on numbering automatic variables from their own tables.
TEST(MaPat, MovesGiveWhatCopiesGiveAndLeaveAnEmptySource)
{
    PatSaveSettings s(20070000);
    MaPat p;
    FillForMove(p);
    const std::wstring contents = TableContents(p);
    // Only the address is kept. After the move the same face must be found in the new pattern,
    // which proves that the record was handed over and not copied.
    const MaFace* face = p.GetFace(0);

    MaPat moved(std::move(p));
    EXPECT_EQ(contents, TableContents(moved));
    EXPECT_EQ(contents, TableContents(MaPat(moved)));
    EXPECT_EQ(face, moved.GetFace(0));
    EXPECT_EQ(CString(L""), moved.GetPath());
    EXPECT_TRUE(IsEmptied(p));
    EXPECT_EQ(CString(L"\\pat\\a.tvk"), p.GetPath());
    // The moved table holds A and $7, so the new variable becomes $8 at index 2. The emptied
    // source starts again, and the same line gives $0 there.
    moved.AddVarS(MaVarS(L"1 $0 5 1 5"));
    EXPECT_EQ(CString(L"$8"), moved.GetVarS(2)->GetName());
    p.AddVarS(MaVarS(L"1 $0 5 1 5"));
    EXPECT_EQ(CString(L"$0"), p.GetVarS(0)->GetName());

    // Assignment: as CopyFrom, the target keeps its path.
    MaPat target;
    target.SetPath(L"\\keep.tvk");
    // $99 is there to be lost: if the target kept its old maximum through the assignment, the add
    // below would give $100 instead of $9.
    target.AppendVarS(Var(L"1 $99 1 1 1"));
    AddCube(target);
    const std::wstring movedContents = TableContents(moved);
    // The generation has to change when the tables are replaced, or a holder of the old number
    // could not tell that the contents are different.
    const unsigned generation = target.GetDisplayGeneration();
    target = std::move(moved);
    EXPECT_EQ(movedContents, TableContents(target));
    EXPECT_EQ(CString(L"\\keep.tvk"), target.GetPath());
    EXPECT_NE(generation, target.GetDisplayGeneration());
    EXPECT_TRUE(IsEmptied(moved));
    target.AddVarS(MaVarS(L"1 $0 5 1 5"));
    EXPECT_EQ(CString(L"$9"), target.GetVarS(3)->GetName());
    // Moving a pattern onto itself must not empty it: A, $7, $8 and $9 are still there afterwards.
    MaPat& same = target;
    target = std::move(same);
    EXPECT_EQ(4, target.GetVarCount());
}

TEST(MaPat, AccessOutOfRangeAndTexts)
{
    MaPat p;
    p.AppendEdge(std::make_unique<MaEdge>(L"1 1 2 0 0 1 1 0   "));
    EXPECT_EQ(nullptr, p.GetEdge(-1));
    // With one edge in the table, index 1 is the first one past the end. The text call answers the
    // same index with an empty string.
    EXPECT_EQ(nullptr, p.GetEdge(1));
    EXPECT_EQ(CString(L"1 1 2 0 0 1 1 0"), p.GetEdgeText(0));
    EXPECT_EQ(CString(L""), p.GetEdgeText(1));
    P3A points;
    EXPECT_FALSE(p.GetFacePoints(0, points));
    // A face that does not exist gives P3(), unlike an existing face without area, which gives (0,
    // 0, 1).
    EXPECT_EQ(P3(), p.GetFaceNormal(3));
}

TEST(MaPat, AddOperationsNumberTheirRecords)
{
    PatSaveSettings s(20070000);
    MaPat p;
    // All ten faces carry the number 1, so the 11 expected for the added face can only come from
    // the row count plus one, not from the highest number plus one.
    for (int i = 0; i < 10; ++i)
        p.AppendFace(std::make_unique<MaFace>(L"1 0 0 1 2 3"));
    p.AddFace(MaFace(L"99 0 0 \"1 2 3\",2"));
    EXPECT_EQ(11, p.GetFace(10)->GetNo());
    EXPECT_EQ(CString(L"11 0 0 \"1 2 3\",2"), p.GetFaceText(10));

    p.AppendMeji(std::make_unique<MaMeji>(L"1 $MA1 0 1 2"));
    p.AppendMeji(std::make_unique<MaMeji>(L"2 $MA2 0 1 3"));
    p.AddMeji(MaMeji(L"9 $MB1 0 2 \"4 5\""));
    // GetNo counts from zero for this record while its line counts from one: row 2 is written as
    // 3. A face's GetNo matches its line.
    EXPECT_EQ(2, p.GetMeji(2)->GetNo());
    EXPECT_EQ(CString(L"3 $MB1 0 2 \"4 5\""), p.GetMejiText(2));

    MaVert source(L"9 1 1 1 1 0");
    // Indices are held from zero and written from one, so 4, 5, 6 appear in the line as 5, 6, 7.
    source.SetIndices({4, 5, 6});
    p.AddVert(source);
    EXPECT_EQ(CString(L"1 5 6 7 1 0"), p.GetVertText(0));

    MaSizP size(L"7 $W 80 1 1 2 3 4 5 6");
    // The end point is not part of the line, so it is checked separately: the add must copy it
    // from the source record.
    size.SetEndPoint(P3(1, 2, 3));
    p.AddSizP(size);
    EXPECT_EQ(CString(L"1 $W 80 1 1 2 3 4 5 6"), p.GetSizPText(0));
    EXPECT_EQ(P3(1, 2, 3), p.GetSizP(0)->GetEndPoint());

    // A component keeps its own number, 4, even as the first row; the edge added next is
    // renumbered from 9 to 1.
    p.AddComp(MaComp(L"4 'B' 1 0 0 -1 '---'"));
    EXPECT_EQ(4, p.GetComp(0)->GetCompNo());
    p.AddEdge(MaEdge(L"9 1 2 2 1 2 1 0"));
    EXPECT_EQ(CString(L"1 1 2 2 1 2 1 0"), p.GetEdgeText(0));
}

TEST(MaPat, AddVarSNamesAutomaticVariables)
{
    PatSaveSettings s(20070000);
    MaPat p;
    p.AddVarS(MaVarS(L"1 $9 5 1 5"));
    EXPECT_EQ(CString(L"$0"), p.GetVarS(0)->GetName());
    // Appended names stay as they are. The highest number is now 3, and the bare "$" does not
    // raise it, so the next automatic variable is $4 at index 5.
    for (const wchar_t* line : {L"1 $3 1 1 1", L"1 $1 1 1 1", L"1 A 10 1 10", L"1 $ 1 1 1"})
        p.AppendVarS(Var(line));
    p.AddVarS(MaVarS(L"1 $77 2 1 2"));
    EXPECT_EQ(CString(L"$4"), p.GetVarS(5)->GetName());
    EXPECT_EQ(5, p.GetVarS(5)->GetNo());
    EXPECT_EQ(CString(L"6 $4 2 1 '2' \"\""), p.GetVarText(5));
    // A size variable keeps its name and does not count.
    p.AddVarS(MaVarS(L"1 $@H 100 3 100"));
    EXPECT_EQ(CString(L"$@H"), p.GetVarS(6)->GetName());
    // Renaming a variable in place is seen by the next add.
    p.GetVarS(1)->SetName(L"$40");
    p.AddVarS(MaVarS(L"1 $0 0 1 0"));
    EXPECT_EQ(CString(L"$41"), p.GetVarS(7)->GetName());
}

// Records made apart and appended together, their automatic numbers run on
// from the next one, give the table AddVarS gives one by one: from a table
// without automatic variables, with one, and with a renamed copy among the
// sources ("$Del_" names are automatic too).
TEST(MaPat, AppendedVarRecordsMatchAddVarS)
{
    PatSaveSettings s(20070000);
    std::vector<std::unique_ptr<MaVarS>> sources;
    for (const wchar_t* line :
         {L"1 $9 5 1 5", L"2 A 10 1 10", L"3 $@H 100 3 100", L"4 MA1 0 1 0 \"j\"", L"5 $ 1 1 A*0.5", L"6 _x 2 2 B"})
        sources.push_back(Var(line));
    sources[3]->SetName(L"$Del_MA1");
    sources[3]->MakeText();
    // The three tables start the automatic numbers at 0, 0 and 13; in the last one the highest
    // number, 12, is not in the last row.
    const std::vector<const wchar_t*> starts[] = {{}, {L"1 B 3 2 3"}, {L"1 $12 3 2 3", L"2 $4 1 1 1"}};
    for (size_t t = 0; t < std::size(starts); ++t) {
        MaPat one, together;
        for (const wchar_t* line : starts[t]) {
            one.AppendVarS(Var(line));
            together.AppendVarS(Var(line));
        }
        for (const auto& v : sources)
            one.AddVarS(*v);
        // Asked once, because the new records are not in the table until AppendVars; asking again
        // inside the loop would return the same number each time.
        long long next = together.NextAutoVarNumber();
        std::vector<std::unique_ptr<MaVarS>> records;
        for (const auto& v : sources)
            records.push_back(
                MaPat::MadeVarRecord(*v, together.GetVarCount() + int(records.size()), v->IsAutomatic() ? next++ : 0));
        together.AppendVars(std::move(records));
        ASSERT_EQ(one.GetVarCount(), together.GetVarCount()) << t;
        for (int i = 0; i < one.GetVarCount(); ++i)
            EXPECT_EQ(one.GetVarText(i), together.GetVarText(i)) << t << " " << i;
        // Equal texts are not enough: the appended names must also count towards the next
        // automatic number.
        EXPECT_EQ(one.NextAutoVarNumber(), together.NextAutoVarNumber()) << t;
    }
}

// The cached maximum against the plain scan over random adds, renames,
// appends and removals of whole tables.
TEST(MaPat, AddVarSCacheMatchesTheScan)
{
    PatSaveSettings s(20070000);
    // The fixed seed makes a run repeatable, so the step printed on failure leads back to the same
    // state.
    std::mt19937 rng(24);
    MaPat p;
    for (int step = 0; step < 1500; ++step) {
        // Of 20 values, 10 add, 5 rename, 4 append and 1 empties and refills the table.
        const int action = int(rng() % 20);
        if (action < 10) {
            long long max = 0;
            // The scan must run before the add, since its result predicts the new name: a maximum
            // of 41 means $42, and no automatic variable means $0.
            const bool any = p.ScanAutoVarMax(max);
            p.AddVarS(MaVarS(rng() % 4 ? L"1 $5 1 1 1" : L"1 B 1 1 1"));
            const CString name = p.GetVarS(p.GetVarCount() - 1)->GetName();
            if (name != L"B") {
                ASSERT_EQ(CString(L"$" + std::to_wstring(any ? max + 1 : 0)), name) << step;
            }
        } else if (action < 15 && p.GetVarCount() > 0) {
            // The count test above guards this remainder against division by zero; on an empty
            // table, actions 10 to 14 go on to the append instead.
            const int i = int(rng() % unsigned(p.GetVarCount()));
            // The numbers run from -100 to 4899, and renaming the highest variable can lower the
            // maximum, which a cache that only ever grows would miss.
            p.GetVarS(i)->SetName(CString(L"$" + std::to_wstring(int(rng() % 5000) - 100)));
        } else if (action < 19) {
            p.AppendVarS(Var(CString(L"1 $" + std::to_wstring(rng() % 9000) + L" 1 1 1")));
        } else {
            MaPat copy(p);
            // Emptying and refilling gives the same contents back, so the maximum must be right
            // again after both calls.
            p.RemoveAll();
            p.CopyFrom(copy);
        }
    }
}

TEST(MaPat, FormatTests)
{
    MaPat p;
    EXPECT_FALSE(p.NeedsFormat2007());
    EXPECT_EQ(20051600, p.MinFormulaVersion());
    p.AppendVarS(Var(L"1 A 1 1 'min(B,C)'"));
    EXPECT_EQ(20051601, p.MinFormulaVersion());
    // The variables stay in the table, so the highest need of all formulas counts. The same holds
    // within one formula: max is outweighed here by get_r_ch.
    p.AppendVarS(Var(L"2 B 1 1 'get_r_ch(C)+max(D,E)'"));
    EXPECT_EQ(20051602, p.MinFormulaVersion());
    p.AppendVarS(Var(L"3 C 1 1 'get_py_(A)'"));
    EXPECT_EQ(20051604, p.MinFormulaVersion());

    MaPat comps;
    comps.AppendComp(std::make_unique<MaComp>(L"1 'A' 1 0 0 -1 '---'"));
    EXPECT_FALSE(comps.NeedsFormat2007());
    comps.AppendComp(std::make_unique<MaComp>(L"2 'B' 1 0 0 -1 '---'"));
    EXPECT_TRUE(comps.HasSeveralComps() && comps.NeedsFormat2007());
    // A single component is enough when its type is 1; the type is the field before the -1.
    MaPat type1;
    type1.AppendComp(std::make_unique<MaComp>(L"1 'A' 1 0 1 -1 '---'"));
    EXPECT_TRUE(type1.HasCompType1() && type1.NeedsFormat2007());
    MaPat edges;
    edges.AppendEdge(std::make_unique<MaEdge>(L"1 1 2 2 0 1 1 0"));
    EXPECT_FALSE(edges.NeedsFormat2007());
    edges.AppendEdge(std::make_unique<MaEdge>(L"2 1 2 97 0 1 1 0"));
    EXPECT_TRUE(edges.HasLineEdges() && edges.NeedsFormat2007());
}

TEST(MaPat, FaceNormalsAreWorkedOutOnceAndStored)
{
    MaPat p;
    AddCube(p);
    EXPECT_EQ(P3(0, 0, 1), p.GetFaceNormal(0));
    EXPECT_EQ(P3(0, 0, 1), p.GetFace(0)->GetNormal());
    EXPECT_EQ(P3(0, -1, 0), p.GetFaceNormal(1));
    // This face lies in the z = 1 plane, yet the normal set by hand comes back: a stored normal is
    // not worked out again from the points.
    p.GetFace(2)->SetNormal(P3(1, 0, 0));
    EXPECT_EQ(P3(1, 0, 0), p.GetFaceNormal(2));
    // A face without area gets (0, 0, 1).
    p.AppendFace(std::make_unique<MaFace>(L"4 0 0 \"1 1 1\",1"));
    EXPECT_EQ(P3(0, 0, 1), p.GetFaceNormal(3));
    P3A points;
    ASSERT_TRUE(p.GetFacePoints(1, points));
    EXPECT_EQ(4, points.GetSize());
    EXPECT_EQ(P3(1, 0, 1), points.GetAt(2));
    EXPECT_EQ(8, p.GetVertexPoints().GetSize());
}

// The stored normal is the polygon normal of the face's points, bit for
// bit: bent and repeated corners, corners off the table, one corner and none.
TEST(MaPat, FaceNormalIsThePolygonNormalOfItsPoints)
{
    MaPat p;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-3, 3);
    for (int i = 0; i < 12; ++i) {
        auto v = std::make_unique<MaVert>(L"1 1 1 1 1 0");
        // The tiny z values make the faces nearly flat, where a different order of arithmetic
        // would show, and the last vertex brings in negative zeros. The order in which the three
        // coordinates are drawn is up to the compiler, but both normals come from the same
        // vertices.
        v->SetPosition(i == 11 ? P3(-0.0, 0.0, -0.0) : P3(coord(rng), coord(rng), coord(rng) * 1e-9));
        p.AppendVert(std::move(v));
    }
    const wchar_t* faces[] = {L"\"1 2 3\"",        L"\"1 2 3 4 5 6\"", L"\"4 4 7 9 4\"", L"\"1 99 2 0 3\"",
                              L"\"12 1 12 2\"",    L"\"5\"",           L"\"\"",          L"\"99 98 97\"",
                              L"\"10 11 12 1 2\""};
    for (int f = 0; f < int(std::size(faces)); ++f) {
        p.AppendFace(std::make_unique<MaFace>(CString(L"1 0 0 ") + faces[f] + L",1"));
        Pgon polygon;
        ASSERT_TRUE(p.GetFacePoints(f, polygon.m_points));
        // The points were filled in directly, so the polygon's count has to be set to match before
        // its normal is taken.
        polygon.m_count = polygon.m_points.GetSize();
        P3 expected = polygon.GetNormal();
        if (expected == P3())
            expected = P3(0, 0, 1);
        const P3 got = p.GetFaceNormal(f);
        // Comparing bytes tells 0.0 from -0.0 and catches a difference in the last bit, also where
        // == on doubles would see none.
        EXPECT_EQ(0, std::memcmp(&expected, &got, sizeof got)) << f;
    }
}

TEST(MaPat, ClassifyEdgesRebuildsChangedEdges)
{
    PatSaveSettings s(20070000);
    MaPat p;
    AddCube(p);
    // Same normal: 'e'; top and front: 90 degrees, so the character stays;
    // a missing face keeps it.
    p.AppendEdge(std::make_unique<MaEdge>(L"1 5 6 0 0 2 1 0"));
    p.AppendEdge(std::make_unique<MaEdge>(L"2 5 6 2 0 1 1 0"));
    p.AppendEdge(std::make_unique<MaEdge>(L"3 5 6 2 0 -1 1 0"));
    EXPECT_TRUE(p.ClassifyEdges());
    EXPECT_EQ('e', p.GetEdge(0)->GetDispChar());
    // The display character 'e' is written as 3 in the fourth field. The two fields after it are
    // face indices from zero, here 0 and 2.
    EXPECT_EQ(CString(L"1 5 6 3 0 2 1 0"), p.GetEdgeText(0));
    EXPECT_EQ(CString(L"2 5 6 2 0 1 1 0"), p.GetEdgeText(1));
    EXPECT_EQ(CString(L"3 5 6 2 0 -1 1 0"), p.GetEdgeText(2));
}

TEST(MaPat, RunTimeClass)
{
    MaPat p;
    ASSERT_NE(nullptr, p.GetRuntimeClass());
    EXPECT_STREQ("MaPat", p.GetRuntimeClass()->m_lpszClassName);
    EXPECT_EQ(0, p.GetRuntimeClass()->m_wSchema);
    // Compares addresses: the lookup by name must find the very same class object, not one with
    // equal contents.
    EXPECT_EQ(p.GetRuntimeClass(), CRuntimeClass::FromName("MaPat"));
    // The caller owns the created object. It is held as a CObject, and the cast below checks that
    // a MaPat was really made.
    std::unique_ptr<CObject> made(p.GetRuntimeClass()->CreateObject());
    EXPECT_NE(nullptr, dynamic_cast<MaPat*>(made.get()));
}
