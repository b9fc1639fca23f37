// The variable clean-up and sort and the vertex table order of a pattern,
// with the plain selection and scan forms as yardsticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "calc/ExpText.h"
#include "pattern/MaPat.h"
#include "system/Profile.h"
#include "tests/common/FaceOracle.h"

namespace {

// Compares unequal to itself, so vertices holding it are not merged with one another, and tests
// that expect it back need SameOrBothNaN or a bytewise compare.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A variable whose description carries an id, so that it can be followed
// through renumbering.
void AddVar(MaPat& pat, const std::wstring& name, int direction, const std::wstring& formula, double value = 0,
            const std::wstring& id = L"")
{
    CString line;
    // The line numbers variables from 1 and ends with the quoted id, which becomes the description
    // that Ids reads back. That id is the one field that still tells where a variable stood once
    // sorting has renumbered the automatic names.
    line.Format(L"%d %s 0 %d %s \"%s\"", pat.GetVarCount() + 1, name.c_str(), direction, formula.c_str(),
                id.c_str());
    auto v = std::make_unique<MaVarS>(line);
    // Set after the line was parsed and without MakeText, so the record's value can differ from
    // the one in its text. StaleTable depends on this gap; a MakeText here would close it.
    v->SetValue(value);
    // A variable's own number counts from 0, unlike the number in its line, and equals its index
    // in the table. Vertices and faces below are numbered from 1.
    v->SetNo(pat.GetVarCount());
    pat.AppendVarS(std::move(v));
}

// The references are indexes of variables, one per axis, counted from 0, while the text counts
// from 1 and shows an unset -1 as 0: {0, 2, -1} is written as "1 3 0". The default binds each axis
// to variable 0, so the vertex counts as having its references.
void AddVert(MaPat& pat, const P3& p, Vector3<int> refs = {0, 0, 0}, int comp = -1)
{
    auto v = std::make_unique<MaVert>(CString(L"1 1 1 1 -1 0"));
    v->SetIndices(refs);
    v->SetPosition(p);
    v->SetComp(comp);
    v->SetNo(pat.GetVertCount() + 1);
    // The parsed line is only a valid starting record. The text has to be made after all the
    // setters, or it would still show the placeholder's numbers.
    v->MakeText();
    pat.AppendVert(std::move(v));
}

// Corners are vertex indexes counted from 0; the face text made below shows them counted from 1.
void AddFace(MaPat& pat, std::initializer_list<int> corners)
{
    auto f = std::make_unique<MaFace>();
    CDWordArray list;
    for (int c : corners)
        list.Add(DWORD(c));
    f->SetVertices(list);
    f->SetNo(pat.GetFaceCount() + 1);
    f->MakeText();
    pat.AppendFace(std::move(f));
}

void AddSizP(MaPat& pat, Vector3<int> start, Vector3<int> end, const P3& a = P3(), const P3& b = P3())
{
    // The text is not made again after the setters, so a size line's record and text disagree at
    // first. The remap test therefore sees right texts only if RemapVarRefs writes them.
    auto s = std::make_unique<MaSizP>(CString(L"1 $L 0 1 1 1 1 1 1 1"));
    s->SetStartRef(start);
    s->SetEndRef(end);
    s->SetStartPoint(a);
    s->SetEndPoint(b);
    pat.AppendSizP(std::move(s));
}

// A vector is compared by element and printed by gtest when it differs, which makes a failed
// reference check readable.
std::vector<int> Ints(const Vector3<int>& r) { return {r.x, r.y, r.z}; }

std::vector<std::wstring> Names(const MaPat& pat)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < pat.GetVarCount(); ++i)
        names.push_back(pat.GetVarS(i)->GetName().Std());
    return names;
}

// The corners in face order as vertex indexes from 0; a corner whose vertex was dropped comes back
// as -1.
std::vector<int> Corners(const MaPat& pat, int face)
{
    std::vector<int> out;
    for (int k = 0; k < pat.GetFace(face)->GetVertexCount(); ++k)
        out.push_back(pat.GetFace(face)->GetVertex(k));
    return out;
}

// Sets the sort order setting for the scope.
struct SortOrder {
    // SortVars takes its order from this setting, so the object must exist before the call and
    // live past it. The destructor writes 0 instead of the value found earlier, so the old order
    // is selected after every scope.
    explicit SortOrder(int on) { Profile(L"").WriteInt(L"MaPat", L"VarSSort_New20090215", on); }
    ~SortOrder() { Profile(L"").WriteInt(L"MaPat", L"VarSSort_New20090215", 0); }
};

// Gives the yardstick sort the "@" names a formula refers to, so "@L2+1" yields just "@L2". It
// uses the converter's own tokenizer, so the comparison concerns the order of the variables and
// not how formulas are split.
std::vector<std::wstring> SplitAtTokens(const std::wstring& f)
{
    CStringArray tokens;
    SplitExpTokens(CString(f), tokens);
    std::vector<std::wstring> out;
    for (INT_PTR t = 0; t < tokens.GetSize(); ++t)
        if (!tokens[t].IsEmpty() && tokens[t][0] == L'@')
            out.push_back(tokens[t].Std());
    return out;
}

} // namespace

// The first holder of a name keeps it and each later one gets "$_" in front. The new names are not
// made unique: the second and third W both become "$_W", next to the "$_W" already in the table.
// Names that are automatic or differ stay as they are.
TEST(MaPatVars, RepeatedNamesRenamed)
{
    MaPat pat;
    for (const wchar_t* name : {L"$0", L"W", L"W", L"$3", L"W", L"@L", L"@L", L"$_W"})
        AddVar(pat, name, 1, L"0");
    EXPECT_TRUE(pat.RenameSameNameVars());
    EXPECT_EQ((std::vector<std::wstring>{L"$0", L"W", L"$_W", L"$3", L"$_W", L"@L", L"$_@L", L"$_W"}), Names(pat));
    // The line has to be rewritten with the record, or the text would still carry the old name.
    EXPECT_TRUE(pat.GetVarText(2).Find(L"$_W") >= 0);
    // The lookup gives the index of the first holder, respects case, and returns -1 when there is
    // none, also on an empty table.
    EXPECT_EQ(1, pat.FindVarIndex(L"W"));
    EXPECT_EQ(-1, pat.FindVarIndex(L"w"));
    EXPECT_EQ(-1, MaPat().FindVarIndex(L"W"));
}

// A negative index in a vertex or size line is none: nothing is marked for
// it, nothing throws, the remap leaves it.
TEST(MaPatVars, UnusedAutomaticVariablesDeleted)
{
    MaPat pat;
    AddVar(pat, L"$0", 1, L"0");
    AddVar(pat, L"A", 1, L"10");
    AddVar(pat, L"$1", 1, L"A");    // used by the vertex
    AddVar(pat, L"$2", 1, L"A*2");  // unused
    AddVar(pat, L"$3", 2, L"A*3");  // used by the size line only
    AddVar(pat, L"$4", 3, L"A*4");  // unused
    AddVar(pat, L"B", 1, L"0");     // named, unused
    AddVert(pat, P3(1, 2, 3), {0, 2, -1});
    // Besides the negative index, 99 lies past the seven variables. Both must come through marking
    // and remapping unchanged, while the 2 between them still marks $1 as used.
    AddVert(pat, P3(1, 2, 3), {-5, 2, 99});
    AddSizP(pat, {4, 0, -1}, {0, 0, 0});
    EXPECT_NO_THROW(pat.DeleteUnusedVars());
    // Variable 0 and the named A and B stay without any user. Old indexes 3 and 5 go, so the
    // variable used by the size line moves from 4 to 3 and its automatic name is renumbered from
    // $3 to $2; its formula A*3 shows that it is the same one.
    EXPECT_EQ((std::vector<std::wstring>{L"$0", L"A", L"$1", L"$2", L"B"}), Names(pat));
    EXPECT_EQ(CString(L"A*3"), pat.GetVarS(3)->GetFormula());
    EXPECT_EQ((std::vector<int>{0, 2, -1}), Ints(pat.GetVert(0)->GetIndices()));
    EXPECT_EQ((std::vector<int>{-5, 2, 99}), Ints(pat.GetVert(1)->GetIndices()));
    EXPECT_EQ(CString(L"1 1 3 0 -1 0"), pat.GetVertText(0));
    EXPECT_EQ(CString(L"0"), pat.GetVert(0)->GetRefZ());
    EXPECT_EQ((std::vector<int>{3, 0, -1}), Ints(pat.GetSizP(0)->GetStartRef()));
    EXPECT_EQ(CString(L"4"), pat.GetSizP(0)->GetStartX());
}

// Every reference text follows the remap: index + 1 in decimal, a negative
// or unmapped index left as it is, texts that grow and shrink in place.
TEST(MaPatVars, RemappedReferenceTexts)
{
    std::mt19937 rng(17);
    // The values differ in digit count so that rewritten texts change length. 2000000000 lies
    // beyond every map below and still fits an int after the + 1 of the text.
    const int indices[] = {-7, -1, 0, 1, 9, 99, 999, 12345, 2000000000, 5};
    MaPat pat;
    for (int k = 0; k < 40; ++k) {
        const Vector3<int> r{indices[rng() % 10], indices[rng() % 10], indices[rng() % 10]};
        AddVert(pat, P3(), r, int(rng() % 3) - 1);
        // The end references are the start references rotated, so a mix-up between axes or between
        // the two ends shows in the six texts.
        AddSizP(pat, r, {r.z, r.x, r.y});
    }
    for (int round = 0; round < 4; ++round) {
        CArray<int, int> map;
        // The maps have 1, 5001, 10001 and 15001 entries. The first covers index 0 alone, and an
        // index of 12345 is mapped only in the last round, so the same records are met both
        // unmapped and mapped.
        map.SetSize(1 + round * 5000);
        for (INT_PTR i = 0; i < map.GetSize(); ++i)
            map[i] = int(rng() % 3 == 0 ? rng() % 100000 : rng() % 10);
        // The expectation must be taken before the remap, because each round starts from the
        // references the previous one left.
        std::vector<std::vector<int>> want;
        for (int k = 0; k < pat.GetVertCount(); ++k) {
            std::vector<int> r = Ints(pat.GetVert(k)->GetIndices());
            for (int& i : r)
                i = i >= 0 && i < map.GetSize() ? map[i] : i;
            want.push_back(r);
        }
        ASSERT_TRUE(pat.RemapVarRefs(map));
        for (int k = 0; k < pat.GetVertCount(); ++k) {
            const MaVert* v = pat.GetVert(k);
            const std::vector<int>& r = want[size_t(k)];
            ASSERT_EQ(r, Ints(v->GetIndices())) << round << " " << k;
            EXPECT_EQ(std::to_wstring(r[0] + 1), v->GetRefX().Std()) << round << " " << k;
            EXPECT_EQ(std::to_wstring(r[1] + 1), v->GetRefY().Std()) << round << " " << k;
            EXPECT_EQ(std::to_wstring(r[2] + 1), v->GetRefZ().Std()) << round << " " << k;
            CString line;
            line.Format(L"%d %d %d %d %d %d", v->GetNo(), r[0] + 1, r[1] + 1, r[2] + 1, v->GetComp(), 0);
            EXPECT_EQ(line, pat.GetVertText(k)) << round << " " << k;
            const MaSizP* s = pat.GetSizP(k);
            const CString texts[] = {s->GetStartX(), s->GetStartY(), s->GetStartZ(),
                                     s->GetEndX(),   s->GetEndY(),   s->GetEndZ()};
            // The same rotation as in AddSizP's call above: start x, y, z, then end z, x, y.
            const int refs[] = {r[0], r[1], r[2], r[2], r[0], r[1]};
            for (int t = 0; t < 6; ++t)
                EXPECT_EQ(std::to_wstring(refs[t] + 1), texts[t].Std()) << round << " " << k << " " << t;
            // Only the last reference of the line is checked. The min keeps the start position
            // from wrapping below zero when the line is shorter than the tail, so a short line
            // fails the comparison instead of making substr throw.
            const std::wstring tail = L" " + std::to_wstring(refs[5] + 1), line6 = s->GetText().Std();
            EXPECT_EQ(tail, line6.substr(line6.size() - std::min(line6.size(), tail.size()))) << round << " " << k;
        }
    }
}

TEST(MaPatVars, MergeRunsOfEqualAutomaticVariables)
{
    MaPat pat;
    AddVar(pat, L"$0", 1, L"0");
    AddVar(pat, L"$1", 1, L"A*0.5");
    AddVar(pat, L"$2", 1, L"A*0.5");
    AddVar(pat, L"$3", 2, L"A*0.5");
    AddVar(pat, L"$4", 2, L"A*0.5");
    AddVar(pat, L"$5", 2, L"A*0.5");
    AddVert(pat, P3(), {2, 4, 5});
    EXPECT_TRUE(pat.MergeSameVars());
    // Equal formulas merge only within one direction, so $2 and $3 stay apart. Six variables
    // become four: old index 2 becomes 1, and 4 and 5 both become 3. The run of three thus ends as
    // two variables, not one.
    EXPECT_EQ((std::vector<std::wstring>{L"$0", L"$1", L"$2", L"$3"}), Names(pat));
    EXPECT_EQ((std::vector<int>{1, 3, 3}), Ints(pat.GetVert(0)->GetIndices()));
    EXPECT_EQ(CString(L"1 2 4 4 -1 0"), pat.GetVertText(0));
}

namespace {

// The table of eight variables: $0; $1 (Y, A*0.5); A; $2 (X, B); $@W;
// @L1 (@L2+1); @L2 (5); $3 (X, A).
MaPat EightVariables()
{
    MaPat pat;
    AddVar(pat, L"$0", 1, L"0", 0, L"v0");
    AddVar(pat, L"$1", 2, L"A*0.5", 3, L"v1");
    AddVar(pat, L"A", 1, L"10", 10, L"v2");
    AddVar(pat, L"$2", 1, L"B", 2, L"v3");
    AddVar(pat, L"$@W", 1, L"7", 7, L"v4");
    AddVar(pat, L"@L1", 1, L"@L2+1", 6, L"v5");
    AddVar(pat, L"@L2", 1, L"5", 5, L"v6");
    // Direction 88 groups with direction 1 as X, so this variable sorts next to $2 and ahead of
    // the Y variable $1. The values here are chosen freely and need not agree with the formulas.
    AddVar(pat, L"$3", 88, L"A", 1, L"v7");
    AddVert(pat, P3(), {1, 3, 7});
    return pat;
}

std::vector<std::wstring> Ids(const MaPat& pat)
{
    std::vector<std::wstring> ids;
    for (int i = 0; i < pat.GetVarCount(); ++i)
        ids.push_back(pat.GetVarS(i)->GetDescription().Std());
    return ids;
}

} // namespace

TEST(MaPatVars, SortNewAndOldOrder)
{
    {
        SortOrder order(1);
        MaPat pat = EightVariables();
        EXPECT_TRUE(pat.SortVars());
        // $@W comes before the "@" variables, and @L2 before @L1 because the formula of @L1 uses
        // it. The old order below leaves @L1 ahead of @L2 and puts $@W after both.
        EXPECT_EQ((std::vector<std::wstring>{L"v0", L"v2", L"v4", L"v6", L"v5", L"v7", L"v3", L"v1"}), Ids(pat));
        EXPECT_EQ((std::vector<std::wstring>{L"$0", L"A", L"$@W", L"@L2", L"@L1", L"$1", L"$2", L"$3"}), Names(pat));
        // The vertex referred to v1, v3 and v7, which now stand at 7, 6 and 5. The references
        // follow the variables, while the automatic names are dealt out again in table order.
        EXPECT_EQ((std::vector<int>{7, 6, 5}), Ints(pat.GetVert(0)->GetIndices()));
    }
    {
        SortOrder order(0);
        MaPat pat = EightVariables();
        EXPECT_TRUE(pat.SortVars());
        // X by value (2 then 1 ... value 1 first), then Y.
        EXPECT_EQ((std::vector<std::wstring>{L"v0", L"v2", L"v5", L"v6", L"v4", L"v7", L"v3", L"v1"}), Ids(pat));
    }
}

namespace {

// A random table: named sizes, input sizes, "@" chains (some reversed, some
// circular, some naming nothing), automatic variables with repeated
// directions, formulas (some above U+FFFF) and values (some NaN, some -0).
std::vector<oracle::Var> RandomTable(std::mt19937& rng, int n)
{
    std::vector<oracle::Var> vars{{L"$0", 1, L"0", 0}};
    // "A" and "a" check case. In UTF-16 units U+1F600 begins with D83D and sorts before U+FF21, by
    // code point it sorts after it, so the two tell these ways of comparing text apart.
    const std::wstring formulas[] = {L"A", L"B", L"A*2", L"a", L"\U0001F600", L"\uFF21", L"A+1", L"Z"};
    const int directions[] = {1, 2, 3, 88, 89, 90, 97};
    // The repeated 2 and the pair 0 and -0 make ties, which show whether the sort is stable. NaN
    // is neither less than nor equal to anything, so a plain "less" on the values would not give a
    // consistent order.
    const double values[] = {0, -0.0, 1, 2, kNaN, -3, 2};
    for (int i = 1; i < n; ++i) {
        oracle::Var v;
        const int kind = int(rng() % 10);
        v.direction = directions[rng() % 7];
        v.value = values[rng() % 7];
        if (kind == 0) {
            v.name = L"S" + std::to_wstring(i);
            v.formula = L"1";
        } else if (kind == 1) {
            v.name = L"$@I" + std::to_wstring(i);
            v.formula = L"2";
        } else if (kind <= 3) {
            v.name = L"@L" + std::to_wstring(i);
            // The target may be the variable itself, a later one, one of another kind or a number
            // past the table. That is how the reversed, circular and dangling references arise.
            const int target = int(rng() % (n + 3));
            v.formula = rng() % 4 == 0 ? L"5" : L"@L" + std::to_wstring(target) + L"+1";
        } else {
            v.name = L"$" + std::to_wstring(i);
            v.formula = formulas[rng() % 8];
        }
        vars.push_back(v);
    }
    return vars;
}

} // namespace

// The stable sorts and the dependency queue give the selection loops' order.
TEST(MaPatVars, SortMatchesTheSelectionLoops)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 60; ++round)
        for (int newOrder : {0, 1}) {
            const std::vector<oracle::Var> vars = RandomTable(rng, 2 + int(rng() % 40));
            MaPat pat;
            for (size_t i = 0; i < vars.size(); ++i)
                AddVar(pat, vars[i].name, vars[i].direction, vars[i].formula, vars[i].value,
                       L"v" + std::to_wstring(i));
            SortOrder order(newOrder);
            pat.SortVars();
            std::vector<std::wstring> expected;
            // The yardstick returns the original indexes in sorted order. Since the ids carry the
            // same indexes, two variables alike in all sorted fields still fail the test if they
            // change places.
            for (int i : oracle::SortVars(vars, newOrder != 0, SplitAtTokens))
                expected.push_back(L"v" + std::to_wstring(i));
            ASSERT_EQ(expected, Ids(pat)) << round << " " << newOrder;
        }
}

namespace {

// A table whose lines partly disagree with their records (a value or a
// name set after the line was made), with odd automatic names; the vertices
// use the variables marked in used.
MaPat StaleTable(std::mt19937& rng, int n, std::vector<char>& used)
{
    MaPat pat;
    const std::wstring names[] = {L"$", L"$7x", L"$12", L"$-3", L"A", L"_u", L"$@I", L"$99999"};
    used.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const std::wstring name = i == 0 ? L"$0" : names[rng() % 8];
        // The index in the formula tells records apart even when names repeat, and a value in
        // thirds has no finite decimal form, so the text of a line cannot hold it exactly.
        AddVar(pat, name, int(1 + rng() % 3), L"A*" + std::to_wstring(i), double(rng() % 7) / 3,
               L"v" + std::to_wstring(i));
        MaVarS* v = pat.GetVarS(i);
        if (rng() % 3 == 0)
            v->MakeText();
        // A rename after the line was made can turn an automatic variable into a named one or the
        // reverse, while its text still shows the former name.
        if (rng() % 5 == 0)
            v->SetName(rng() % 2 ? L"Named" : L"$5");
    }
    for (int k = 0; k < n / 2; ++k) {
        // Indexes stay below n, and n is at least 2, so marking them in used needs no range check.
        const Vector3<int> refs{int(rng() % n), int(rng() % n), int(rng() % n)};
        used[size_t(refs.x)] = used[size_t(refs.y)] = used[size_t(refs.z)] = 1;
        AddVert(pat, P3(), refs);
    }
    return pat;
}

} // namespace

// The table is rebuilt where it stands; it comes out as appending copies
// of the kept records through AddVarS makes it: lines, names, numbers.
TEST(MaPatVars, RebuiltTableMatchesAppendingThroughAddVarS)
{
    std::mt19937 rng(23);
    for (int round = 0; round < 60; ++round) {
        std::vector<char> used;
        // The first table is large enough for the parallel loops.
        MaPat pat = StaleTable(rng, round == 0 ? 9000 : 2 + int(rng() % 30), used);
        MaPat plain;
        // Written out, this is the rule of what survives: variable 0, whatever a vertex refers to,
        // and the user's variables. The copies must be taken before DeleteUnusedVars below changes
        // the table they come from.
        for (int i = 0; i < pat.GetVarCount(); ++i)
            if (i == 0 || used[size_t(i)] || pat.GetVarS(i)->IsUserVar())
                plain.AddVarS(*pat.GetVarS(i));
        pat.DeleteUnusedVars();
        ASSERT_EQ(plain.GetVarCount(), pat.GetVarCount()) << round;
        for (int i = 0; i < pat.GetVarCount(); ++i) {
            ASSERT_EQ(plain.GetVarText(i), pat.GetVarText(i)) << round << " " << i;
            ASSERT_EQ(plain.GetVarS(i)->GetName(), pat.GetVarS(i)->GetName()) << round << " " << i;
            ASSERT_EQ(i, pat.GetVarS(i)->GetNo()) << round << " " << i;
        }
        // The next automatic number follows the rebuilt table.
        pat.AddVarS(MaVarS(CString(L"1 $1 0 1 A")));
        plain.AddVarS(MaVarS(CString(L"1 $1 0 1 A")));
        EXPECT_EQ(plain.GetVarText(plain.GetVarCount() - 1), pat.GetVarText(pat.GetVarCount() - 1)) << round;
    }
}

TEST(MaPatVertices, OrderIntoTheReferenceBlock)
{
    MaPat pat;
    for (int i = 0; i < 8; ++i)
        AddVert(pat, P3(i, 0, 0));
    AddFace(pat, {4, 5, 6});
    pat.SetRefVertexCount(4);
    P3A points;
    points.Add(P3(6, 0, 0));
    // The point is 5e-8 off vertex 5, which still counts as a match; the exact compare of
    // MergeSameVertices would keep the two apart.
    points.Add(P3(5, 0, 5e-8));
    EXPECT_TRUE(pat.OrderVertices(points));
    EXPECT_EQ(6, pat.GetRefVertexCount());
    // The matched vertices move to the end of the reference block in the order of the points, 6
    // before 5, and the count grows from 4 to 6. The others keep their order behind them, so the
    // face's {4, 5, 6} becomes {6, 5, 4}.
    const double expected[] = {0, 1, 2, 3, 6, 5, 4, 7};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(expected[i], pat.GetVert(i)->GetPosition().x) << i;
        EXPECT_EQ(i + 1, pat.GetVert(i)->GetNo());
    }
    EXPECT_EQ((std::vector<int>{6, 5, 4}), Corners(pat, 0));

    // A point at reference vertex 0: copied again, merged back.
    P3A again;
    again.Add(P3(0, 0, 0));
    pat.OrderVertices(again);
    EXPECT_EQ(6, pat.GetRefVertexCount());
    EXPECT_EQ(8, pat.GetVertCount());

    EXPECT_TRUE(pat.SetReferenceVertices(P3A()));
    EXPECT_EQ(0, pat.GetRefVertexCount());
}

// The reference count stops at 65535 instead of wrapping.
TEST(MaPatVertices, ReferenceCountStopsAtItsLargestValue)
{
    MaPat pat;
    for (int i = 0; i < 66000; ++i)
        AddVert(pat, P3(i, 0, 0));
    // The count is held in a signed 16-bit type but read as unsigned: 65000 goes in as a negative
    // SHORT, and the cast to WORD gives 65000 back.
    pat.SetRefVertexCount(SHORT(WORD(65000)));
    P3A points;
    for (int i = 0; i < 1000; ++i)
        points.Add(P3(65000 + i, 0, 0));
    // All 1000 points match vertices outside the block, which would make 66000 reference vertices.
    // The count is held at 65535, and no vertex is lost.
    pat.OrderVertices(points);
    EXPECT_EQ(65535, WORD(pat.GetRefVertexCount()));
    EXPECT_EQ(66000, pat.GetVertCount());
}

TEST(MaPatVertices, MergeSameVertices)
{
    MaPat pat;
    AddVert(pat, P3(0, 0, 0));
    AddVert(pat, P3(-0.0, 0, 0));         // merged: -0 equals 0
    AddVert(pat, P3(1e-9, 0, 0));         // kept
    AddVert(pat, P3(0, 0, 0), {0, 0, 0}, 1); // another component
    AddVert(pat, P3(kNaN, 0, 0));
    AddVert(pat, P3(kNaN, 0, 0));         // NaN equals nothing
    AddVert(pat, P3(5, 5, 5), {0, -1, 0}); // unset reference: dropped
    AddFace(pat, {1, 2, 6, 3});
    pat.SetRefVertexCount(3);
    EXPECT_TRUE(pat.MergeSameVertices());
    EXPECT_EQ(5, pat.GetVertCount());
    // Of the three reference vertices, the second merges into the first, which leaves two.
    EXPECT_EQ(2, pat.GetRefVertexCount());
    // Old vertex 1 merges into 0, 2 becomes 1, 6 is dropped and 3 becomes 2. The dropped corner
    // keeps its place as -1, so the face still has four corners.
    EXPECT_EQ((std::vector<int>{0, 1, -1, 2}), Corners(pat, 0));
    // The dropped corner is written as none.
    EXPECT_TRUE(pat.GetFaceText(0).Find(L"\"1 2 0 3\"") >= 0) << pat.GetFaceText(0).Std().size();
    P3A corners;
    // Reading the points of a face must cope with the -1 corner left by the merge.
    EXPECT_NO_THROW(pat.GetFacePoints(0, corners));
}

// Many records on few keys (three components, 0 and -0, NaN, records
// without their references) in random order: the first record of each key
// is kept, in order, and every corner names its key's first, as a scan over
// the records kept finds them.
TEST(MaPatVertices, MergeSameVerticesKeepsTheFirstOfEachKey)
{
    std::mt19937 rng(416);
    const double xs[] = {0, -0.0, 1, 2.5, kNaN};
    struct Record {
        P3 p;
        int comp;
    };
    const auto same = [](const Record& a, const Record& b) { return a.comp == b.comp && a.p == b.p; };
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        MaPat pat;
        const int n = 3000, r = 100;
        std::vector<Record> kept;
        std::vector<int> expected;
        CDWordArray all;
        int merged = 0;
        for (int a = 0; a < n; ++a) {
            // Without NaN there are 3 * 3 * 7 * 3 = 189 different keys, as 0 and -0 are one, so
            // most of the 3000 records find an earlier equal. About a fifth have NaN in x, and
            // each of those is a key of its own.
            const Record record{P3(xs[rng() % 5], xs[rng() % 4], double(rng() % 7)), int(rng() % 3) - 1};
            const bool dropped = rng() % 50 == 0;
            AddVert(pat, record.p, {0, dropped ? -1 : 0, 0}, record.comp);
            // One face with every record as a corner turns the merge's whole renumbering into a
            // list that can be compared at the end.
            all.Add(DWORD(a));
            if (dropped) {
                expected.push_back(-1);
                continue;
            }
            const auto first = std::find_if(kept.begin(), kept.end(), [&](const Record& k) { return same(k, record); });
            if (first != kept.end()) {
                expected.push_back(int(first - kept.begin()));
                // Only a record merged within the first r lowers the expected reference count; a
                // dropped one has already left the loop body above and does not.
                merged += a < r ? 1 : 0;
                continue;
            }
            expected.push_back(int(kept.size()));
            kept.push_back(record);
        }
        auto face = std::make_unique<MaFace>();
        face->SetVertices(all);
        face->SetNo(1);
        face->MakeText();
        pat.AppendFace(std::move(face));
        pat.SetRefVertexCount(SHORT(r));
        EXPECT_TRUE(pat.MergeSameVertices());
        ASSERT_EQ(int(kept.size()), pat.GetVertCount());
        EXPECT_EQ(r - merged, pat.GetRefVertexCount());
        for (size_t i = 0; i < kept.size(); ++i) {
            const P3 p = pat.GetVert(int(i))->GetPosition();
            // Compared by bytes because == cannot tell -0 from 0 and fails on NaN. The kept
            // position must be the first record's own, down to the sign of zero.
            EXPECT_EQ(0, std::memcmp(&p, &kept[i].p, sizeof p)) << i;
            EXPECT_EQ(kept[i].comp, pat.GetVert(int(i))->GetComp()) << i;
        }
        EXPECT_EQ(expected, Corners(pat, 0));
    }
}

TEST(MaPatVertices, SizeLineEndsBecomeVertices)
{
    MaPat pat;
    AddVar(pat, L"$0", 1, L"0");
    AddVert(pat, P3(0, 0, 0));
    AddVert(pat, P3(1, 0, 0));
    AddSizP(pat, {0, 0, 0}, {0, 0, 0}, P3(0, 0, 0), P3(1, 0, 5e-8));
    pat.SetRefVertexCount(1);
    // The start lies on vertex 0 and the end 5e-8 from vertex 1, so both ends already have a
    // vertex and the call reports that nothing was added.
    EXPECT_FALSE(pat.AddSizPEndVertices());
    EXPECT_EQ(2, pat.GetVertCount());
}

// Size-line ends near a vertex (within 1e-7), near an end added before,
// or neither, with few ends (a scan) and many (a grid): the vertices added
// are those a search over every vertex and every end added finds missing.
TEST(MaPatVertices, SizeLineEndsAddTheVerticesASearchFindsMissing)
{
    // Only 1 and 1 + 5e-8 are within 1e-7 of each other; 1 + 2e-7 is 1.5e-7 from the nearer one.
    // The same numbers serve as the variables' values, so a position always agrees with its
    // references.
    const double values[] = {0, 1, 1 + 5e-8, 1 + 2e-7, 2, 3};
    const auto within = [](const P3& a, const P3& b) {
        return std::fabs(a.x - b.x) < 1e-7 && std::fabs(a.y - b.y) < 1e-7 && std::fabs(a.z - b.z) < 1e-7;
    };
    std::mt19937 rng(354);
    for (int c = 0; c < 200; ++c) {
        SCOPED_TRACE(c);
        MaPat pat;
        for (int i = 0; i < 6; ++i)
            AddVar(pat, L"$" + std::to_wstring(i), 1, L"0", values[i]);
        const auto refs = [&] { return Vector3<int>{int(rng() % 6), int(rng() % 6), int(rng() % 6)}; };
        const auto at = [&](const Vector3<int>& r) { return P3(values[r.x], values[r.y], values[r.z]); };
        std::vector<P3> points;
        for (int n = int(rng() % 40); n > 0; --n) {
            const Vector3<int> r = refs();
            // Exact repeats are skipped because the merge would join them and upset the count.
            // Close neighbours such as 1 and 1 + 5e-8 both stay.
            if (std::find(points.begin(), points.end(), at(r)) != points.end())
                continue;
            CString line;
            line.Format(L"%d %d %d %d -1 0", pat.GetVertCount() + 1, r.x + 1, r.y + 1, r.z + 1);
            auto v = std::make_unique<MaVert>(line);
            v->SetIndices(r);
            v->SetPosition(at(r));
            pat.AppendVert(std::move(v));
            points.push_back(at(r));
        }
        bool added = false;
        for (int n = 1 + int(rng() % 30); n > 0; --n) {
            const Vector3<int> a = refs(), b = refs();
            AddSizP(pat, a, b, at(a), at(b));
            const auto found = [&](const P3& p) {
                return std::any_of(points.begin(), points.end(), [&](const P3& q) { return within(p, q); });
            };
            // Both ends are looked up before either is added, so they do not see each other: ends
            // at 1 and 1 + 5e-8 with no vertex near both get one. A later line does find them.
            const bool atStart = found(at(a)), atEnd = found(at(b));
            for (const auto& [missing, p] : {std::pair{!atStart, at(a)}, std::pair{!atEnd, at(b)}})
                if (missing) {
                    points.push_back(p);
                    added = true;
                }
        }
        // Sorting brings exact duplicates together so that unique can remove them; near ones stay
        // separate, as the merge is exact.
        std::sort(points.begin(), points.end(), [](const P3& p, const P3& q) {
            return std::tie(p.x, p.y, p.z) < std::tie(q.x, q.y, q.z);
        });
        // Two ends of one line at one missing point both get a vertex, merged.
        const int distinct = int(std::unique(points.begin(), points.end()) - points.begin());
        EXPECT_EQ(added, pat.AddSizPEndVertices());
        EXPECT_EQ(distinct, pat.GetVertCount());
    }
}

namespace {

struct VertexCase {
    std::vector<oracle::Vert> verts;
    std::vector<P3> points;
    int refs = 0;
};

// For positions that should come back unchanged: a NaN must answer a NaN, while 0 and -0 count as
// equal.
bool SameOrBothNaN(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// many: more points than a scan serves (the grid's road); up to most
// vertices.
VertexCase RandomVertices(std::mt19937& rng, bool many, int most = 60)
{
    VertexCase c;
    const int n = 1 + int(rng() % unsigned(most));
    const double coords[] = {0, -0.0, 1, 1 + 5e-8, 1 + 2e-7, 2, kNaN, 1e-9};
    auto coord = [&] { return coords[rng() % 8]; };
    for (int i = 0; i < n; ++i) {
        oracle::Vert v;
        v.point = P3(coord(), coord(), rng() % 2 ? 0.0 : 1.0);
        v.comp = int(rng() % 3) - 1;
        v.refsSet = rng() % 9 != 0;
        c.verts.push_back(v);
    }
    // Gives 33 to 72 points when many is set, otherwise 0 to 7, so the empty list occurs too.
    for (int k = many ? 33 + int(rng() % 40) : int(rng() % 8); k > 0; --k)
        c.points.push_back(P3(coord(), coord(), rng() % 2 ? 0.0 : 1.0));
    // The block may be empty or take in all n vertices, both ends of the range included.
    c.refs = int(rng() % (n + 1));
    return c;
}

} // namespace

// The grid and hash forms give the scans' order, numbering, count and corners.
TEST(MaPatVertices, OrderMatchesTheScans)
{
    std::mt19937 rng(9);
    // The last rounds fill the merge's hash table with long runs of equal keys.
    for (int round = 0; round < 408; ++round) {
        // Rounds 0 to 299 use few points, 300 to 399 many, and the last eight many points with up
        // to 2000 vertices.
        VertexCase c = RandomVertices(rng, round >= 300, round < 400 ? 60 : 2000);
        MaPat pat;
        // Component 1 exists with type 1: its vertices are protected.
        pat.AddComp(MaComp(CString(L"1 'a' 0 0 0 0 ''")));
        pat.AddComp(MaComp(CString(L"2 'b' 0 0 1 0 ''")));
        for (oracle::Vert& v : c.verts) {
            v.isProtected = v.comp == 1;
            AddVert(pat, v.point, v.refsSet ? Vector3<int>{0, 0, 0} : Vector3<int>{0, -1, 0}, v.comp);
        }
        const int n = int(c.verts.size());
        // The last corner names no vertex, to show what the renumbering does with an index outside
        // the table.
        AddFace(pat, {0, n / 2, n - 1, n + 3});
        pat.SetRefVertexCount(SHORT(c.refs));
        P3A points;
        for (const P3& p : c.points)
            points.Add(p);
        pat.OrderVertices(points);
        int count = 0;
        std::vector<int> finalOf;
        // order gives the original index for each final place, finalOf the final place for each
        // original vertex; the first checks the table, the second the face's corners.
        const std::vector<int> order = oracle::OrderVertices(c.verts, c.refs, c.points, count, finalOf);
        ASSERT_EQ(int(order.size()), pat.GetVertCount()) << round;
        EXPECT_EQ(count, pat.GetRefVertexCount()) << round;
        for (size_t i = 0; i < order.size(); ++i) {
            const P3 want = c.verts[size_t(order[i])].point, got = pat.GetVert(int(i))->GetPosition();
            ASSERT_TRUE(SameOrBothNaN(want.x, got.x) && SameOrBothNaN(want.y, got.y) && SameOrBothNaN(want.z, got.z))
                << round << " " << i;
            ASSERT_EQ(c.verts[size_t(order[i])].comp, pat.GetVert(int(i))->GetComp()) << round;
        }
        // The points count as if put into the table for a while, so the range of renumbered
        // indexes is n plus their number. With n = 10 and 8 points, 13 < 18 and the corner becomes
        // -1; with 2 points, 13 is past 12 and stays.
        const int beyond = n + 3 < n + int(c.points.size()) ? -1 : n + 3;
        EXPECT_EQ((std::vector<int>{finalOf[0], finalOf[size_t(n / 2)], finalOf[size_t(n - 1)], beyond}), Corners(pat, 0))
            << round;

        CArray<int, int> found;
        // The result lists the matches point by point, vertices ascending within each, so a vertex
        // near two points appears twice. The grid must keep that order, not only the set.
        pat.FindVerticesAt(points, found);
        std::vector<int> plain;
        for (const P3& p : c.points)
            for (int i = 0; i < pat.GetVertCount(); ++i)
                if (oracle::Within(pat.GetVert(i)->GetPosition(), p))
                    plain.push_back(i);
        ASSERT_EQ(int(plain.size()), found.GetSize()) << round;
        for (size_t k = 0; k < plain.size(); ++k)
            EXPECT_EQ(plain[k], found[INT_PTR(k)]) << round;
    }
}
