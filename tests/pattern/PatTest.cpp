// Legacy block patterns: record defaults, element access with indices from
// files, the face record's references, copies, and the value solver
// against a straightforward pass-by-pass solver.
#include <gtest/gtest.h>

#include <random>

#include "pattern/Pat.h"

namespace {

// Mark keeps its default. An item counts as given as long as Mark is not -1, so its value comes
// through solving unchanged.
PatPItem Given(double v)
{
    PatPItem item;
    item.Value = v;
    return item;
}

// Mark -1 makes the item one to be worked out. For op 1 to 4 the operands count from 1; for op 0
// and below first counts from 0 and second is unused. v is the value held before solving, which
// stays where the operation sets none.
PatPItem Derived(int op, int first, int second, double v = 0.0)
{
    PatPItem item;
    item.Mark = -1;
    item.Op = int16_t(op);
    item.First = int16_t(first);
    item.Second = int16_t(second);
    item.Value = v;
    return item;
}

// Passes over the items until all are solved, as the tables were first
// solved; false when a pass solves nothing new. Operands outside the table
// fail here too.
bool PassSolve(std::vector<PatPItem>& items)
{
    const int n = int(items.size());
    std::vector<bool> solved(size_t(n), false);
    const auto inside = [n](int i) { return i >= 0 && i < n; };
    int left = n;
    while (left > 0) {
        // Counts the items solved in this pass. A solved item is usable at once, so a table whose
        // operands all stand earlier needs a single pass.
        int now = 0;
        for (int i = 0; i < n; ++i) {
            PatPItem& it = items[size_t(i)];
            if (solved[size_t(i)])
                continue;
            // These count as solved without a look at their operands, so Derived(5, 99, -4, 6)
            // passes although 99 and -4 lie outside the table.
            if (it.Mark != -1 || it.Op > 4) {
                // given, or left as it is
            } else if (it.Op <= 0) {
                // Here First is a 0-based index and only decides when the item is solved; the
                // item's own value is kept or negated, not the operand's. Derived(-1, 1, 0, 3)
                // waits for item 1 and then turns 3 into -3.
                if (!inside(it.First))
                    return false;
                if (!solved[size_t(it.First)])
                    continue;
                if (it.Op < 0)
                    it.Value = -it.Value;
            } else {
                // Arithmetic operands count from 1, so operand 0 becomes -1 and fails, while
                // operand n names the last item.
                const int a = it.First - 1, b = it.Second - 1;
                if (!inside(a) || !inside(b))
                    return false;
                if (!solved[size_t(a)] || !solved[size_t(b)])
                    continue;
                const double x = items[size_t(a)].Value, y = items[size_t(b)].Value;
                if (it.Op == 1) it.Value = x + y;
                if (it.Op == 2) it.Value = x - y;
                if (it.Op == 3) it.Value = x * y;
                // A zero divisor leaves the old value, yet the item is marked solved below, so
                // items that depend on it can go on.
                if (it.Op == 4 && y != 0.0) it.Value = x / y;
            }
            solved[size_t(i)] = true;
            ++now;
        }
        // The items left wait on each other or on themselves. This also bounds the loop, since a
        // pass that goes on has solved at least one item. Values changed up to here stay changed.
        if (now == 0)
            return false;
        left -= now;
    }
    return true;
}

} // namespace

TEST(Pat, RecordDefaults)
{
    const PatSfItem face;
    EXPECT_EQ(-1, face.Id);
    EXPECT_EQ(0, face.Kind);
    EXPECT_EQ(0, face.GetVertexCount());
    for (int k = 0; k < kPatFaceRefs; ++k) {
        EXPECT_EQ(1, face.GetRef(k).Flag);
        EXPECT_EQ(0, face.GetRef(k).Index);
    }
    const PatEdge edge;
    for (int r : edge.Refs)
        EXPECT_EQ(-1, r);
    EXPECT_EQ(1, edge.Visible);
    EXPECT_EQ('V', edge.Disp);
    EXPECT_TRUE(edge.IsV());
    EXPECT_FALSE(edge.IsShown());
    EXPECT_EQ(0, PatB().FaceCount);
}

TEST(Pat, EdgeDisplayCodes)
{
    // Codes 0 to 3 each have their own letter, while 4 and the out-of-range -1 both give 'V'. Only
    // 'A' and 'W' count as shown.
    const struct {
        int code;
        char disp;
        bool shown;
    } cases[] = {{0, 'A', true}, {1, 'H', false}, {2, 'W', true}, {3, 'N', false}, {4, 'V', false}, {-1, 'V', false}};
    for (const auto& c : cases) {
        PatEdge e;
        e.Disp = PatEdge::DispFromCode(c.code);
        EXPECT_EQ(c.disp, e.Disp) << c.code;
        EXPECT_EQ(c.shown, e.IsShown()) << c.code;
    }
}

// Indices come from files: an empty table or an index past it answers a
// default item, never memory outside the table.
TEST(Pat, AccessOutsideATableGivesADefaultItem)
{
    PatSf faces;
    EXPECT_EQ(-1, faces.GetAt(0).Id);
    EXPECT_EQ(-1, faces.GetAt(-1).Id);
    PatSfItem item;
    item.Id = 7;
    faces.Add(item);
    EXPECT_EQ(7, faces.GetAt(0).Id);
    EXPECT_EQ(-1, faces.GetAt(1).Id);
    EXPECT_FALSE(faces.SetAt(1, item));

    PatP values;
    EXPECT_EQ(0.0, values.GetAt(65535).Value);
    PatSeg seg;
    EXPECT_EQ(P3(), seg.GetAt(3));
    PatSSeg outline;
    EXPECT_EQ(P3(), outline.GetAt(0));
}

TEST(Pat, FaceReferencesStayWithinTheFifteen)
{
    PatSfItem face;
    face.VertexCount = 40; // more vertices than references, as a file may say
    // A signed reference counts from 1 and its sign becomes the flag: 5 gives flag 1 and index 4,
    // -3 gives flag 0 and index 2.
    face.Refs[0] = PatVRef::FromSigned(5);
    face.Refs[1] = PatVRef::FromSigned(-3);
    face.Refs[14] = PatVRef::FromSigned(0);
    EXPECT_EQ(15, face.GetVertexCount());
    EXPECT_EQ(1, face.GetRef(0).Flag);
    EXPECT_EQ(4, face.GetRef(0).Index);
    EXPECT_EQ(0, face.GetRef(1).Flag);
    EXPECT_EQ(2, face.GetRef(1).Index);
    // A zero reference is not positive: flag 0, index -1.
    EXPECT_EQ(0, face.GetRef(14).Flag);
    EXPECT_EQ(-1, face.GetRef(14).Index);
    // Past the fifteen: the default reference.
    EXPECT_EQ(1, face.GetRef(15).Flag);
    EXPECT_EQ(0, face.GetRef(39).Index);
    EXPECT_EQ(0, face.GetRef(-1).Index);
    face.VertexCount = -2;
    EXPECT_EQ(0, face.GetVertexCount());
}

TEST(Pat, CopyIsDeepAndKeepsTwentyFormulaCharacters)
{
    Pat a;
    a.GetBlocks().FaceCount = 3;
    a.GetBlocks().SizeInts[9] = 5;
    PatSfItem face;
    face.Id = 4;
    a.Faces.Add(face);
    a.Values.Add(Given(2.5));
    a.Values.SizeCount = 1;
    a.Key[19] = 0xAB;
    a.Header[31] = 0x11;
    a.SetFormulaText(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(CString(L"ABCDEFGHIJKLMNOPQRST"), a.GetFormulaText());

    Pat b(a);
    // Changing b after the copy shows whether the two share their blocks: a has to keep its 3.
    b.GetBlocks().FaceCount = 9;
    EXPECT_EQ(3, a.GetBlocks().FaceCount);
    EXPECT_EQ(5, b.GetBlocks().SizeInts[9]);
    EXPECT_EQ(4, b.Faces.GetAt(0).Id);
    EXPECT_EQ(2.5, b.Values.GetAt(0).Value);
    EXPECT_EQ(1, b.Values.SizeCount);
    EXPECT_EQ(0xAB, b.Key[19]);
    EXPECT_EQ(0x11, b.Header[31]);
    EXPECT_EQ(a.GetFormulaText(), b.GetFormulaText());

    Pat c;
    c = b;
    // Self-assignment must leave the content whole; clearing the target before reading the source
    // would lose the 9.
    c = c;
    EXPECT_EQ(9, c.GetBlocks().FaceCount);
    EXPECT_EQ(1, c.Faces.GetCount());
}

TEST(PatValueSolver, Examples)
{
    // values is compared only where ok is true. In "needs several passes" item 1 first becomes 4 *
    // 0.5 = 2, and only then can item 0 become 2 - 4 = -2.
    const struct {
        const char* what;
        std::vector<PatPItem> items;
        bool ok;
        std::vector<double> values;
    } cases[] = {
        {"sum then product", {Given(2), Given(3), Derived(1, 1, 2), Derived(3, 3, 1)}, true, {2, 3, 5, 10}},
        {"needs several passes", {Derived(2, 2, 3), Derived(3, 3, 4), Given(4), Given(0.5)}, true, {-2, 2, 4, 0.5}},
        {"division", {Given(9), Given(2), Derived(4, 1, 2)}, true, {9, 2, 4.5}},
        {"division by zero keeps the value", {Given(9), Given(0), Derived(4, 1, 2, 7)}, true, {9, 0, 7}},
        {"operation above 4 keeps the value", {Derived(5, 99, -4, 6)}, true, {6}},
        {"operation 0 keeps, below 0 negates", {Given(1), Derived(0, 0, 0, 3), Derived(-1, 1, 0, 3)}, true, {1, 3, -3}},
        {"mutual reference fails", {Given(1), Derived(1, 3, 1), Derived(1, 2, 1)}, false, {}},
        {"self reference fails", {Derived(3, 1, 1)}, false, {}},
        {"operand past the table fails", {Given(1), Derived(1, 1, 3)}, false, {}},
        {"operand 0 of an arithmetic item fails", {Given(1), Derived(2, 0, 1)}, false, {}},
        {"negative 0-based operand fails", {Derived(0, -1, 0)}, false, {}},
        {"empty table", {}, true, {}},
    };
    for (const auto& c : cases) {
        std::vector<PatPItem> items = c.items;
        EXPECT_EQ(c.ok, SolvePatValues(items)) << c.what;
        for (size_t i = 0; c.ok && i < c.values.size(); ++i)
            EXPECT_DOUBLE_EQ(c.values[i], items[i].Value) << c.what << " item " << i;
    }
    PatP table;
    table.Add(Given(2));
    table.Add(Derived(1, 1, 1));
    // Both operands of the second item are 1, the given 2 in the count from 1, so it becomes 2 + 2
    // = 4.
    EXPECT_TRUE(table.Solve());
    EXPECT_EQ(4.0, table.GetAt(1).Value);
}

TEST(PatValueSolver, AgreesWithPassByPassSolving)
{
    std::mt19937 rng(25);
    for (int round = 0; round < 2000; ++round) {
        const int n = 1 + int(rng() % 12);
        std::vector<PatPItem> items;
        // About a third are given. Ops run from -1 to 5 and operands from -1 to n, which reaches
        // outside the table at both ends when they count from 0. Small whole values make zero
        // divisors likely.
        for (int i = 0; i < n; ++i) {
            if (rng() % 3 == 0)
                items.push_back(Given(double(rng() % 7)));
            else
                items.push_back(Derived(int(rng() % 7) - 1, int(rng() % (n + 2)) - 1, int(rng() % (n + 2)) - 1,
                                        double(rng() % 5)));
        }
        std::vector<PatPItem> expected = items;
        const bool ok = PassSolve(expected);
        // The solvers must agree on failure too. Values are compared only after success, since a
        // failed pass-by-pass run leaves the table partly solved.
        ASSERT_EQ(ok, SolvePatValues(items)) << "round " << round;
        for (int i = 0; ok && i < n; ++i)
            ASSERT_DOUBLE_EQ(expected[size_t(i)].Value, items[size_t(i)].Value) << "round " << round;
    }
}
