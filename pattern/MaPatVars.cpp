// The clean-up and sort of a pattern's variable table, and the remapping of
// the variable references of vertices and size lines.
#include <algorithm>
#include <charconv>
#include <iterator>
#include <cmath>
#include <queue>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "calc/ExpText.h"
#include "pattern/MaPat.h"
#include "platform/CrtNumbers.h"
#include "platform/UtfBytes.h"
#include "system/Message.h"
#include "system/Profile.h"

namespace {

// Up to this many variables a loop over their lines runs on one thread.
constexpr int kSerialVarsUpTo = 4096;

const wchar_t* const kSortText = L"変数のソート中．．．";

// Index plus one, as reference texts hold it, written into a buffer the
// caller reuses (setters copy it into the record's own buffer).
const CString& RefText(int index, CString& buffer)
{
    char digits[16];
    const char* const end = std::to_chars(std::begin(digits), std::end(digits), index + 1).ptr;
    buffer.Std().assign(static_cast<const char*>(digits), end);
    return buffer;
}

// "$" and the number, written into a buffer the caller reuses.
const CString& AutomaticName(long long number, CString& buffer)
{
    char digits[24];
    const char* const end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    std::wstring& s = buffer.Std();
    s.assign(1, L'$');
    s.append(static_cast<const char*>(digits), end);
    return buffer;
}

int Remapped(int index, const CArray<int, int>& map)
{
    return index >= 0 && index < map.GetSize() ? map[index] : index;
}

Vector3<int> Remapped(const Vector3<int>& r, const CArray<int, int>& map)
{
    return {Remapped(r.x, map), Remapped(r.y, map), Remapped(r.z, map)};
}

void Mark(std::vector<char>& keep, int index)
{
    if (index >= 0 && size_t(index) < keep.size())
        keep[size_t(index)] = 1;
}

void Mark(std::vector<char>& keep, const Vector3<int>& r)
{
    Mark(keep, r.x);
    Mark(keep, r.y);
    Mark(keep, r.z);
}

// Kept entries numbered 0, 1, ... in order, the others -1.
CArray<int, int> KeptNumbers(const std::vector<char>& keep)
{
    CArray<int, int> map;
    map.SetSize(INT_PTR(keep.size()));
    int next = 0;
    for (size_t i = 0; i < keep.size(); ++i)
        map[INT_PTR(i)] = keep[i] ? next++ : -1;
    return map;
}

// Directions 1, 2 and 3 sort with 'X', 'Y' and 'Z'.
int DirectionKey(int direction) { return direction >= 1 && direction <= 3 ? direction - 1 + 'X' : direction; }

// The text as big-endian UTF-16 bytes: their order is the order of the
// UTF-16 code units formulas compare in.
std::string Utf16Units(const CString& text) { return WideToUtf16(text.Std(), ByteOrder::BigEndian); }

// Below the surrogates every character is one UTF-16 unit of its own value,
// so such texts compare in unit order as they stand.
bool OneUnitEach(const CString& text)
{
    return std::all_of(text.Std().begin(), text.Std().end(), [](wchar_t c) { return c >= 0 && c < 0xD800; });
}

// The names the formula's "@" tokens use; empty when it holds no "@".
std::vector<std::wstring> AtTokens(const CString& formula)
{
    std::vector<std::wstring> names;
    if (formula.Find(L'@') < 0)
        return names;
    CStringArray tokens;
    SplitExpTokens(formula, tokens);
    for (INT_PTR t = 0; t < tokens.GetSize(); ++t)
        if (!tokens[t].IsEmpty() && tokens[t][0] == L'@')
            names.push_back(tokens[t].Std());
    return names;
}

} // namespace

bool MaPat::RemapVarRefs(const CArray<int, int>& map)
{
    // One thread: each record's line is a fresh allocation, and threads
    // spent their time in the allocator and in page faults (slower than one
    // thread on a busy machine).
    const int verts = int(Verts.size()), sizps = int(SizPs.size());
    CString text;
    for (int i = 0; i < verts; ++i) {
        MaVert* v = Verts[size_t(i)].get();
        if (!v)
            continue;
        const Vector3<int> r = Remapped(v->GetIndices(), map);
        v->SetIndices(r);
        v->SetRefX(RefText(r.x, text));
        v->SetRefY(RefText(r.y, text));
        v->SetRefZ(RefText(r.z, text));
        v->MakeText();
    }
    for (int i = 0; i < sizps; ++i) {
        MaSizP* s = SizPs[size_t(i)].get();
        if (!s)
            continue;
        const Vector3<int> a = Remapped(s->GetStartRef(), map), b = Remapped(s->GetEndRef(), map);
        s->SetStartRef(a);
        s->SetEndRef(b);
        s->SetStartX(RefText(a.x, text));
        s->SetStartY(RefText(a.y, text));
        s->SetStartZ(RefText(a.z, text));
        s->SetEndX(RefText(b.x, text));
        s->SetEndY(RefText(b.y, text));
        s->SetEndZ(RefText(b.z, text));
        s->MakeText();
    }
    return true;
}

int MaPat::FindVarIndex(const CString& name) const
{
    for (size_t i = 0; i < Vars.size(); ++i)
        if (Vars[i] && Vars[i]->NameText().Equals(name.Std()))
            return int(i);
    return -1;
}

void MaPat::RebuildVars(const std::vector<size_t>& keep, Message* progress)
{
    // What appending copies through AddVarS gives, in three steps: each
    // record read again from its line, the automatic ones
    // numbered in order after the highest number so far, every line made
    // again. The kept records are reused: a copy read from
    // the line has nothing of the record but its line.
    const int n = int(keep.size());
    std::vector<std::unique_ptr<MaVarS>> fresh(keep.size());
    std::vector<char> automatic(keep.size(), 0);
    for (int i = 0; i < n; ++i) {
        fresh[size_t(i)] = std::move(Vars[keep[size_t(i)]]);
        automatic[size_t(i)] = fresh[size_t(i)]->IsAutomatic();
    }
    // Each record's line is its own: read and made on the threads.
#pragma omp parallel for schedule(static) if (n > kSerialVarsUpTo)
    for (int i = 0; i < n; ++i) {
        fresh[size_t(i)]->RereadText();
        fresh[size_t(i)]->SetNo(i);
    }
    bool any = false;
    long long max = 0;
    CString name;
    for (int i = 0; i < n; ++i) {
        MaVarS& r = *fresh[size_t(i)];
        if (automatic[size_t(i)])
            r.SetName(AutomaticName(any ? max + 1 : 0, name));
        if (r.IsAutomatic() && r.NameText().Length() > 1) {
            const long long number = r.NameNumber();
            max = any ? std::max(max, number) : number;
            any = true;
        }
        if (progress)
            progress->Step();
    }
#pragma omp parallel for schedule(static) if (n > kSerialVarsUpTo)
    for (int i = 0; i < n; ++i)
        fresh[size_t(i)]->MakeText();
    Vars = std::move(fresh);
    m_autoVars = {true, any, max, Vars.size(), MaVarS::NameGeneration()};
    ClearCaches();
}

bool MaPat::RenameSameNameVars()
{
    std::unordered_set<std::wstring> seen;
    for (auto& v : Vars) {
        if (!v || v->NameText().StartsWith(L"$"))
            continue;
        if (seen.insert(v->GetName().Std()).second)
            continue;
        v->SetName(L"$_" + v->GetName());
        v->MakeText();
    }
    return true;
}

bool MaPat::DeleteUnusedVars()
{
    std::vector<char> keep(Vars.size(), 0);
    Mark(keep, 0);
    for (size_t i = 0; i < Vars.size(); ++i)
        if (Vars[i] && Vars[i]->IsUserVar())
            keep[i] = 1;
    for (const auto& v : Verts)
        if (v)
            Mark(keep, v->GetIndices());
    for (const auto& s : SizPs)
        if (s) {
            Mark(keep, s->GetStartRef());
            Mark(keep, s->GetEndRef());
        }
    RemapVarRefs(KeptNumbers(keep));
    std::vector<size_t> kept;
    for (size_t i = 0; i < Vars.size(); ++i)
        if (keep[i] && Vars[i])
            kept.push_back(i);
    Message progress;
    progress.SetTextRange(kSortText, int(kept.size()), 0x80C0FF);
    RebuildVars(kept, &progress);
    return true;
}

bool MaPat::MergeSameVars()
{
    const int n = GetVarCount();
    CArray<int, int> map;
    map.SetSize(n);
    std::vector<char> keep(size_t(n), 0);
    int start = -1, direction = -1;
    CString formula;
    for (int i = 0; i < n; ++i) {
        map[i] = i;
        const MaVarS* v = Vars[size_t(i)].get();
        if (!v)
            continue;
        keep[size_t(i)] = 1;
        if (v->GetFormula() != formula) {
            start = i, direction = v->GetDirection(), formula = v->GetFormula();
        } else if (v->GetDirection() != direction || v->IsUserVar()) {
            start = i, direction = v->GetDirection();
            formula.Empty();
        } else {
            keep[size_t(i)] = 0;
            map[i] = start;
        }
    }
    // Merged into the run's first, then numbered among the kept: one pass
    // through both maps.
    const CArray<int, int> numbers = KeptNumbers(keep);
    for (int i = 0; i < n; ++i)
        map[i] = Remapped(map[i], numbers);
    RemapVarRefs(map);
    std::vector<size_t> kept;
    for (int i = 0; i < n; ++i)
        if (keep[size_t(i)])
            kept.push_back(size_t(i));
    RebuildVars(kept, nullptr);
    return true;
}

namespace {

// The order SortVars places variables in: a list of indices, with the
// position of each.
class VarPlacement {
public:
    VarPlacement(const std::vector<std::unique_ptr<MaVarS>>& vars, Message& progress)
        : m_vars(vars), m_position(vars.size(), 0), m_placed(vars.size(), 0), m_progress(progress)
    {
    }

    bool Placed(size_t i) const { return m_placed[i] != 0; }
    const MaVarS* Var(size_t i) const { return m_vars[i].get(); }
    size_t Size() const { return m_vars.size(); }

    void Place(size_t i, bool step = true)
    {
        m_position[i] = int(m_order.size());
        m_placed[i] = 1;
        m_order.push_back(i);
        if (step)
            m_progress.Step();
    }

    // Places every unplaced variable from 1 on that passes the test.
    template <typename Test> void PlaceEach(Test test)
    {
        for (size_t i = 1; i < Size(); ++i)
            if (Var(i) && !Placed(i) && test(*Var(i)))
                Place(i);
    }

    const std::vector<size_t>& Order() const { return m_order; }
    CArray<int, int> PositionMap() const
    {
        CArray<int, int> map;
        map.SetSize(INT_PTR(m_position.size()));
        for (size_t i = 0; i < m_position.size(); ++i)
            map[INT_PTR(i)] = m_position[i];
        return map;
    }

private:
    const std::vector<std::unique_ptr<MaVarS>>& m_vars;
    std::vector<int> m_position;
    std::vector<char> m_placed;
    std::vector<size_t> m_order;
    Message& m_progress;
};

// The dependency passes of the new order: variable i is placed in pass p
// when every "@" name of its formula was placed before (an earlier pass, or
// this pass at a lower index). Passes run while the loop over j finds
// variable j unplaced, until one places nothing.
void PlaceAtDependencies(VarPlacement& placing)
{
    const size_t n = placing.Size();
    using Time = std::pair<int, size_t>;
    std::vector<std::vector<std::wstring>> deps(n);
    std::vector<int> pending(n, 0), pass(n, 0);
    std::unordered_map<std::wstring, std::vector<size_t>> waiting;
    std::priority_queue<Time, std::vector<Time>, std::greater<Time>> ready;
    for (size_t i = 1; i < n; ++i) {
        const MaVarS* v = placing.Var(i);
        if (!v || placing.Placed(i) || !v->IsUserVar())
            continue;
        deps[i] = AtTokens(v->GetFormula());
        std::sort(deps[i].begin(), deps[i].end());
        deps[i].erase(std::unique(deps[i].begin(), deps[i].end()), deps[i].end());
        pending[i] = int(deps[i].size());
        pass[i] = 1;
        for (const std::wstring& name : deps[i])
            waiting[name].push_back(i);
        if (pending[i] == 0)
            ready.push({1, i});
    }
    // Each variable's pass, in placement order.
    std::vector<Time> order;
    while (!ready.empty()) {
        const auto [p, i] = ready.top();
        ready.pop();
        order.push_back({p, i});
        auto w = waiting.find(placing.Var(i)->GetName().Std());
        if (w == waiting.end())
            continue;
        for (size_t k : w->second) {
            pass[k] = std::max(pass[k], k > i ? p : p + 1);
            if (--pending[k] == 0)
                ready.push({pass[k], k});
        }
        waiting.erase(w);
    }
    std::vector<int> placedIn(n + 2, 0);
    for (const Time& t : order)
        ++placedIn[size_t(t.first)];
    int passes = 0;
    size_t next = 0;
    for (size_t j = 1; j < n && passes + 1 < int(placedIn.size()); ++j) {
        if (placing.Placed(j))
            continue;
        if (placedIn[size_t(passes + 1)] == 0)
            break;
        ++passes;
        for (; next < order.size() && order[next].first == passes; ++next)
            placing.Place(order[next].second);
    }
}

// Directions ascending, then formula texts (new order) or values (old
// order); equal ones keep their index order. In the old order a value that
// compares with nothing (NaN) stays where the selection leaves it: placed
// when it is the first unplaced of its direction.
std::vector<size_t> AutomaticOrder(const VarPlacement& placing, bool newOrder)
{
    std::vector<size_t> autos;
    for (size_t i = 1; i < placing.Size(); ++i)
        if (placing.Var(i) && !placing.Placed(i) && placing.Var(i)->IsAutoVar())
            autos.push_back(i);
    // The keys read once, not in every comparison.
    std::vector<int> direction(placing.Size(), 0);
    std::vector<double> value(placing.Size(), 0);
    for (size_t i : autos) {
        direction[i] = DirectionKey(placing.Var(i)->GetDirection());
        value[i] = placing.Var(i)->GetValue();
    }
    auto key = [&](size_t i) { return direction[i]; };
    if (newOrder) {
        // Converted only when some formula needs it: the table of a large
        // model holds millions of plain ones.
        const bool plain = std::all_of(autos.begin(), autos.end(),
                                       [&](size_t i) { return OneUnitEach(placing.Var(i)->GetFormula()); });
        std::vector<std::string> units(plain ? 0 : placing.Size());
        if (!plain)
            for (size_t i : autos)
                units[i] = Utf16Units(placing.Var(i)->GetFormula());
        const auto before = [&](size_t a, size_t b) {
            return plain ? placing.Var(a)->FormulaText().Compare(placing.Var(b)->FormulaText()) < 0
                         : units[a] < units[b];
        };
        std::stable_sort(autos.begin(), autos.end(),
                         [&](size_t a, size_t b) { return key(a) != key(b) ? key(a) < key(b) : before(a, b); });
        return autos;
    }
    std::stable_sort(autos.begin(), autos.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
    std::vector<size_t> out;
    out.reserve(autos.size());
    std::vector<char> taken(placing.Size(), 0);
    for (size_t g = 0; g < autos.size();) {
        size_t end = g;
        while (end < autos.size() && key(autos[end]) == key(autos[g]))
            ++end;
        // One direction: the lowest unplaced index when its value is NaN,
        // else the smallest number (lowest index among equals).
        std::vector<size_t> numbers;
        for (size_t k = g; k < end; ++k)
            if (!std::isnan(value[autos[k]]))
                numbers.push_back(autos[k]);
        std::stable_sort(numbers.begin(), numbers.end(), [&](size_t a, size_t b) { return value[a] < value[b]; });
        size_t first = g, smallest = 0;
        for (size_t placed = 0; placed < end - g; ++placed) {
            while (taken[autos[first]])
                ++first;
            size_t pick = autos[first];
            if (!std::isnan(value[pick])) {
                while (taken[numbers[smallest]])
                    ++smallest;
                pick = numbers[smallest];
            }
            taken[pick] = 1;
            out.push_back(pick);
        }
        g = end;
    }
    return out;
}

} // namespace

bool MaPat::SortVars()
{
    const bool newOrder = Profile(L"").GetInt(L"MaPat", L"VarSSort_New20090215", 0) != 0;
    const int n = GetVarCount();
    Message progress;
    progress.SetTextRange(kSortText, 2 * n, 0x008000);
    VarPlacement placing(Vars, progress);
    if (n > 0 && Vars[0])
        placing.Place(0, false);
    auto inputSize = [](const MaVarS& v) { return v.IsInputSize(); };
    if (newOrder) {
        placing.PlaceEach([](const MaVarS& v) { return v.IsPlainName() && v.NameText().At(0) != L'@'; });
        placing.PlaceEach(inputSize);
        PlaceAtDependencies(placing);
    } else {
        placing.PlaceEach([](const MaVarS& v) { return v.IsPlainName(); });
        placing.PlaceEach(inputSize);
    }
    placing.PlaceEach([](const MaVarS& v) { return v.IsUserVar(); });
    for (size_t i : AutomaticOrder(placing, newOrder))
        placing.Place(i);
    for (size_t i = 1; i < placing.Size(); ++i)
        if (placing.Var(i) && !placing.Placed(i))
            placing.Place(i, false);
    const CArray<int, int> map = placing.PositionMap();
    RebuildVars(placing.Order(), &progress);
    RemapVarRefs(map);
    ClearCaches();
    return true;
}
