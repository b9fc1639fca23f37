/*
 * Gives the pattern records bounded reads, solves the derived values of the value table and copies
 * whole patterns. SolvePatValues first asks Operands what each item waits for, then runs Derive on
 * an item once those operands are final, which lets Derive index the table without checks of its
 * own. Point and reference reads outside their range answer a default instead of failing.
 */
#include "pattern/Pat.h"

#include <cstdlib>

PatVRef PatVRef::FromSigned(int reference)
{
    // 3 gives flag 1 and index 2, -3 gives flag 0 and index 2. 0 gives index -1, which lies
    // outside any table, so EdgePoints and BuildWires refuse it.
    return {reference > 0 ? 1 : 0, std::abs(reference) - 1};
}

int PatSfItem::GetVertexCount() const
{
    return VertexCount < 0 ? 0 : VertexCount > kPatFaceRefs ? kPatFaceRefs : VertexCount;
}

PatVRef PatSfItem::GetRef(int k) const
{
    return k >= 0 && k < kPatFaceRefs ? Refs[size_t(k)] : PatVRef();
}

char PatEdge::DispFromCode(int code)
{
    static const char kChars[] = {'A', 'H', 'W', 'N'};
    return code >= 0 && code < 4 ? kChars[code] : 'V';
}

// --- Value solver -------------------------------------------------------------------

namespace {

// The 0-based positions an item waits for (none, one or two); false when
// an operand lies outside the table.
bool Operands(const PatPItem& item, int count, int out[2], int& n)
{
    n = 0;
    // Given items and operations above 4 wait for nothing and are ready at once.
    if (item.Mark != -1 || item.Op > 4)
        return true;
    const auto inside = [count](int i) { return i >= 0 && i < count; };
    // Operations of 0 and below still wait for First, although Derive works from the item's own
    // value; a First outside the table fails the solve.
    if (item.Op <= 0) {
        out[n++] = item.First;
        return inside(item.First);
    }
    out[n++] = item.First - 1;
    out[n++] = item.Second - 1;
    return inside(out[0]) && inside(out[1]);
}

void Derive(PatPItem& item, const std::vector<PatPItem>& items)
{
    if (item.Mark != -1 || item.Op > 4)
        return;
    if (item.Op <= 0) {
        // Keeps the item's own value, negated for a negative operation.
        if (item.Op < 0)
            item.Value = -item.Value;
        return;
    }
    const double a = items[size_t(item.First - 1)].Value;
    const double b = items[size_t(item.Second - 1)].Value;
    switch (item.Op) {
    case 1: item.Value = a + b; break;
    case 2: item.Value = a - b; break;
    case 3: item.Value = a * b; break;
    case 4:
        // A zero divisor leaves the item's earlier value in place, and the item still counts as
        // solved.
        if (b != 0.0)
            item.Value = a / b;
        break;
    }
}

} // namespace

// An item's value depends only on its operands' final values, so solving
// in dependency order (Kahn) gives what repeated passes give, in linear time.
bool SolvePatValues(std::vector<PatPItem>& items)
{
    const int count = int(items.size());
    std::vector<int> waiting(size_t(count), 0);
    std::vector<std::vector<int>> dependents(static_cast<size_t>(count));
    std::vector<int> ready;
    for (int i = 0; i < count; ++i) {
        int ops[2];
        int n = 0;
        // All operands are checked here before the first Derive, so this failure leaves the values
        // untouched.
        if (!Operands(items[size_t(i)], count, ops, n))
            return false;
        // An item using the same operand twice is entered twice and waits for 2, so both
        // decrements below are needed to release it.
        for (int k = 0; k < n; ++k)
            dependents[size_t(ops[k])].push_back(i);
        waiting[size_t(i)] = n;
        if (n == 0)
            ready.push_back(i);
    }
    int solved = 0;
    while (!ready.empty()) {
        const int i = ready.back();
        ready.pop_back();
        Derive(items[size_t(i)], items);
        ++solved;
        for (int d : dependents[size_t(i)])
            if (--waiting[size_t(d)] == 0)
                ready.push_back(d);
    }
    // Items on a cycle, or depending on one, never reach zero and are missing from the count.
    // Items solved before that keep their new values.
    return solved == count;
}

bool PatP::Solve()
{
    return SolvePatValues(m_items);
}

// --- Segments -----------------------------------------------------------------------

P3 PatSeg::GetAt(int i) const
{
    return i >= 0 && size_t(i) < Points.size() ? Points[size_t(i)] : P3();
}

void PatSeg::RemoveAll()
{
    Points.clear();
    Extra.clear();
}

P3 PatSSeg::GetAt(int i) const
{
    return i >= 0 && size_t(i) < Points.size() ? Points[size_t(i)] : P3();
}

// --- Pat ----------------------------------------------------------------------------

Pat::Pat() : Blocks(std::make_unique<PatB>()) {}

// Delegating to the default constructor creates Blocks, which the assignment then writes through.
Pat::Pat(const Pat& other) : Pat()
{
    *this = other;
}

// Blocks is copied by content, so two patterns never share a header record. BuildCount is left
// out: it counts the builds of this object.
Pat& Pat::operator=(const Pat& other)
{
    if (&other == this)
        return *this;
    Header = other.Header;
    HeaderCount = other.HeaderCount;
    *Blocks = *other.Blocks;
    FaceCap = other.FaceCap;
    Faces = other.Faces;
    EdgeCap = other.EdgeCap;
    Edges = other.Edges;
    CompCap = other.CompCap;
    Comps = other.Comps;
    VertCap = other.VertCap;
    Verts = other.Verts;
    ValueCount = other.ValueCount;
    Sizes = other.Sizes;
    Joints = other.Joints;
    Values = other.Values;
    ShortCount = other.ShortCount;
    Segments = other.Segments;
    Points = other.Points;
    SizeLines = other.SizeLines;
    Outline = other.Outline;
    SetFormulaText(other.FormulaText);
    Field = other.Field;
    Key = other.Key;
    Rotation = other.Rotation;
    Mirror = other.Mirror;
    Position = other.Position;
    Offset = other.Offset;
    Origin = other.Origin;
    Translation = other.Translation;
    ExtentMin = other.ExtentMin;
    ExtentMax = other.ExtentMax;
    DivideSetting = other.DivideSetting;
    return *this;
}

Pat::~Pat() = default;

void Pat::SetFormulaText(const CString& text)
{
    FormulaText = text.Left(kPatFormulaMax);
}
