#include "conversion/MaPatMerge.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <omp.h>

#include "conversion/DigitMatch.h"
#include "conversion/PatternExport.h"
#include "geometry/FlatTable.h"
#include "pattern/MaPatLoadParts.h"
#include "pattern/MaVertLinker.h"
#include "platform/Exceptions.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/NumberText.h"

namespace {

// The point test of the merge: P3::EqualDigits with 3.
bool Matches(const P3& a, const P3& b) { return EqualDigits3(a, b); }

// A copy of the pattern at a stage, while the debug dump is on.
void StageDump(const MaPat& p, const wchar_t* tag)
{
    if (StageDumpsOn())
        MaPat_DebugDump(p, tag);
}

// Below this many points a loop over them runs on one thread.
constexpr int kMergeParallelFrom = 32768;

// The number of blocks a loop over n elements is cut into: one per thread
// for a large n, else one.
int BlockCount(int n)
{
    return n >= kMergeParallelFrom ? std::max(1, omp_get_max_threads()) : 1;
}

// Calls f(block, from, to) for each of blocks consecutive blocks of [0, n),
// on the threads when there are several.
template <typename F> void ForBlocks(int n, int blocks, F f)
{
#pragma omp parallel for schedule(static, 1) if (blocks > 1)
    for (int b = 0; b < blocks; ++b)
        f(b, int(int64_t(n) * b / blocks), int(int64_t(n) * (b + 1) / blocks));
}

// The points of each key: one chain per key through the points, its head
// in a table of the distinct keys (no allocation per key or point, which a
// map of lists makes a million times over a large model).
template <typename Key, typename Hash> class KeyChains {
public:
    // Room for points keys: the tables never grow while they are filled.
    explicit KeyChains(size_t points) : m_next(points, -1)
    {
        m_ids.Reset(points);
        m_keys.reserve(points);
        m_heads.reserve(points);
    }

    void Add(const Key& key, int point)
    {
        IndexSlot& s = m_ids.Probe(HashOf(key), Matches(key));
        if (!s.Used()) {
            s.at = uint32_t(m_keys.size());
            m_ids.Added();
            m_keys.push_back(key);
            m_heads.push_back(-1);
        }
        m_next[size_t(point)] = m_heads[s.at];
        m_heads[s.at] = point;
    }

    // Calls f with each point of the key (latest added first).
    template <typename F> void ForEach(const Key& key, F f) const
    {
        const IndexSlot* s = m_ids.Find(HashOf(key), Matches(key));
        if (!s)
            return;
        for (int p = m_heads[s->at]; p >= 0; p = m_next[size_t(p)])
            f(p);
    }

private:
    static uint64_t HashOf(const Key& key)
    {
        uint64_t h = Hash()(key);
        h ^= h >> 32;
        h *= 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 29);
    }
    auto Matches(const Key& key) const
    {
        return [this, &key](const IndexSlot& s) { return m_keys[s.at] == key; };
    }

    // Each key's position in m_keys and m_heads.
    FlatTable<IndexSlot> m_ids;
    std::vector<Key> m_keys;
    std::vector<int> m_heads;
    std::vector<int> m_next;
};

// The candidates of EqualDigits(3) among a fixed list of points: equal
// "%.3e" texts of all three coordinates (the digit test; -0 printed as 0,
// as it equals 0) or a cell within 1e-7 on a 1e-6 grid (the near test).
// Beyond 1e9 neighbouring doubles lie more than 1e-7 apart, so there a
// coordinate is near only when equal and its cell is the value itself.
class PointIndex {
public:
    // The keys of a block of points are made on the threads, then added
    // in the points' order.
    explicit PointIndex(const std::vector<const P3*>& points)
        : m_points(points), m_texts(points.size()), m_cells(points.size())
    {
        constexpr size_t kKeyBlock = kMergeParallelFrom;
        std::vector<TextKey> texts(std::min(points.size(), kKeyBlock));
        std::vector<CellKey> cells(texts.size());
        for (size_t first = 0; first < points.size(); first += kKeyBlock) {
            const int count = int(std::min(kKeyBlock, points.size() - first));
            const P3* const* block = points.data() + first;
            ForBlocks(count, BlockCount(count), [&](int, int from, int to) {
                for (int i = from; i < to; ++i)
                    if (const P3* p = block[i]) {
                        texts[size_t(i)] = TextKey(*p);
                        cells[size_t(i)] = CellKey(*p);
                    }
            });
            for (int i = 0; i < count; ++i)
                if (block[i]) {
                    m_texts.Add(texts[size_t(i)], int(first) + i);
                    m_cells.Add(cells[size_t(i)], int(first) + i);
                }
        }
    }

    // The indexes of the points that match p, ascending, into out.
    void Find(const P3& p, std::vector<int>& out) const
    {
        out.clear();
        const auto add = [&](int i) {
            if (Matches(*m_points[size_t(i)], p))
                out.push_back(i);
        };
        const TextKey text(p);
        m_texts.ForEach(text, add);
        if (!text.HoldsNear(p))
            AddNear(p, add);
        if (out.size() > 1) {
            std::sort(out.begin(), out.end());
            out.erase(std::unique(out.begin(), out.end()), out.end());
        }
    }

private:
    // Calls add with the points in the cells any coordinate within 1e-7 of
    // p's falls in: a margin of 2e-7 covers the rounding of the subtraction
    // and the product. A big coordinate has one cell (its bits, which may be
    // the largest integer): the loops count cells instead of stepping past it.
    template <typename Add> void AddNear(const P3& p, Add add) const
    {
        const double c[3] = {p.x, p.y, p.z};
        long long lo[3];
        int cells[3];
        CellKey key;
        for (int a = 0; a < 3; ++a) {
            lo[a] = Cell(c[a], key.big[a]);
            cells[a] = 1;
            if (!key.big[a]) {
                const long long hi = std::min(lo[a] + 1, Cell(c[a] + 2e-7));
                lo[a] = std::max(lo[a] - 1, Cell(c[a] - 2e-7));
                cells[a] = int(hi - lo[a]) + 1;
            }
        }
        for (int x = 0; x < cells[0]; ++x)
            for (int y = 0; y < cells[1]; ++y)
                for (int z = 0; z < cells[2]; ++z) {
                    key.cell[0] = lo[0] + x;
                    key.cell[1] = lo[1] + y;
                    key.cell[2] = lo[2] + z;
                    m_cells.ForEach(key, add);
                }
    }

    // "%.3e" of each coordinate, NUL-padded ("-1.234e+308" is the longest).
    struct TextKey {
        std::array<char, 48> text{};
        TextKey() = default;
        explicit TextKey(const P3& p)
        {
            const double c[3] = {p.x + 0.0, p.y + 0.0, p.z + 0.0};
            for (int a = 0; a < 3; ++a) {
                char* at = text.data() + 16 * a;
                std::to_chars(at, at + 16, c[a], std::chars_format::scientific, 3);
            }
        }
        bool operator==(const TextKey& o) const { return text == o.text; }

        // Whether every value within 2e-7 of each of p's coordinates prints
        // as that coordinate (the texts of p): then the points near p share
        // p's texts, and the grid finds none that the texts do not.
        bool HoldsNear(const P3& p) const
        {
            const double c[3] = {p.x + 0.0, p.y + 0.0, p.z + 0.0};
            for (int a = 0; a < 3; ++a)
                if (!Holds(c[a], text.data() + 16 * a))
                    return false;
            return true;
        }

    private:
        // Whether c, below 1e8 and not 0, lies more than 2e-7 inside the
        // values its text "d.ddde+x" stands for: those within half a unit of
        // its last digit; for "1.000" a tenth of that (towards 0 the lower
        // decade's texts begin that soon). The products are exact or far
        // finer than 1e-7.
        static bool Holds(double c, const char* text)
        {
            if (!(std::fabs(c) < 1e8) || c == 0)
                return false;
            const bool negative = text[0] == '-';
            const char* d = text + (negative ? 1 : 0);
            const char* e = d + 5;
            if (*e != 'e')
                return false;
            int exponent = 0;
            const char* from = e + 1 + (e[1] == '+' ? 1 : 0);
            if (std::from_chars(from, text + 16, exponent).ec != std::errc())
                return false;
            const int digits = (d[0] - '0') * 1000 + (d[2] - '0') * 100 + (d[3] - '0') * 10 + (d[4] - '0');
            const double unit = std::pow(10.0, exponent - 3);
            const double value = (negative ? -digits : digits) * unit;
            const double half = (digits == 1000 ? 0.05 : 0.5) * unit;
            return half - std::fabs(c - value) > 3e-7;
        }
    };

    struct CellKey {
        long long cell[3] = {0, 0, 0};
        bool big[3] = {false, false, false};
        CellKey() = default;
        // The cell of the point itself.
        explicit CellKey(const P3& p)
        {
            const double c[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; ++a)
                cell[a] = Cell(c[a], big[a]);
        }
        bool operator==(const CellKey& o) const
        {
            return cell[0] == o.cell[0] && cell[1] == o.cell[1] && cell[2] == o.cell[2] && big[0] == o.big[0] &&
                   big[1] == o.big[1] && big[2] == o.big[2];
        }
    };

    static size_t Mix(size_t h, uint64_t v)
    {
        v *= 0x9E3779B97F4A7C15ull;
        return (h ^ size_t(v ^ (v >> 29))) * 0x100000001B3ull;
    }

    struct HashText {
        size_t operator()(const TextKey& k) const
        {
            return std::hash<std::string_view>()(std::string_view(k.text.data(), k.text.size()));
        }
    };

    struct HashCell {
        size_t operator()(const CellKey& k) const
        {
            size_t h = 0;
            for (int a = 0; a < 3; ++a)
                h = Mix(h, uint64_t(k.cell[a]) * 2 + (k.big[a] ? 1 : 0));
            return h;
        }
    };

    // The cell of a coordinate below 1e9; beyond, the value's bits (big).
    static long long Cell(double c, bool& big)
    {
        big = !(std::fabs(c) < 1e9);
        if (!big)
            return (long long)std::floor(c * 1e6);
        long long bits;
        std::memcpy(&bits, &c, sizeof bits);
        return bits;
    }

    static long long Cell(double c) { return (long long)std::floor(c * 1e6); }

    const std::vector<const P3*> m_points;
    KeyChains<TextKey, HashText> m_texts;
    KeyChains<CellKey, HashCell> m_cells;
};

// The positions of the pattern's vertices (null for a missing vertex); they
// stay valid while the vertex table is not changed.
struct VertexPoints {
    std::vector<P3> points;
    std::vector<const P3*> refs;
    explicit VertexPoints(const MaPat& p)
    {
        points.resize(size_t(p.GetVertCount()));
        refs.resize(points.size());
        for (int i = 0; i < p.GetVertCount(); ++i)
            if (const MaVert* v = p.GetVert(i)) {
                points[size_t(i)] = v->GetPosition();
                refs[size_t(i)] = &points[size_t(i)];
            }
    }
};

// The vertices of P that match point q, in P's order.
class VertexMatcher {
public:
    explicit VertexMatcher(const MaPat& P) : m_vertices(P), m_index(m_vertices.refs) {}

    std::vector<int> All(const P3& q) const
    {
        std::vector<int> out;
        All(q, out);
        return out;
    }

    // The same into out.
    void All(const P3& q, std::vector<int>& out) const
    {
        m_index.Find(q, out);
    }

    const VertexPoints& Points() const { return m_vertices; }

private:
    VertexPoints m_vertices;
    PointIndex m_index;
};

// The previous file's vertices as the merge reads them: the references of
// each line read as it comes (three numbers; the rare line whose references
// are not plain numbers kept whole) and linked once the previous pattern is
// evaluated, or the pattern's own records when the file is read whole.
class PreviousVertices {
public:
    void AddLine(std::wstring_view line)
    {
        Vector3<int> numbers;
        if (!MaVert::PlainRefs(line, numbers))
            m_lines.emplace_back(m_numbers.size(), line);
        m_numbers.push_back(numbers);
    }

    bool HasLines() const { return !m_numbers.empty(); }

    // Every vertex's position and indexes as O's Relink gives them (call
    // after O.Recalc): each vertex linked as O links its own, on the
    // threads (a line kept whole through its record); the references are
    // then dropped.
    void Link(const MaPat& O)
    {
        if (!HasLines()) {
            TakeRecords(O);
            return;
        }
        const int n = int(m_numbers.size());
        m_points.assign(size_t(n), P3());
        m_indices.assign(size_t(n), Vector3<int>());
        m_present.assign(size_t(n), 1);
        const MaVertLinker linker(O.GetVersion(), O.GetVarArray());
        ForBlocks(n, BlockCount(n), [&](int, int from, int to) {
            for (int i = from; i < to; ++i) {
                if (linker.ByNumber()) {
                    linker.LinkNumbers(m_numbers[size_t(i)], m_points[size_t(i)], m_indices[size_t(i)]);
                    continue;
                }
                const Vector3<int>& r = m_numbers[size_t(i)];
                MaVert v;
                v.SetRefs(CString(std::to_wstring(r.x)), CString(std::to_wstring(r.y)), CString(std::to_wstring(r.z)));
                LinkRecord(linker, v, i);
            }
        });
        for (const auto& [i, line] : m_lines) {
            MaVert v{CString(line)};
            LinkRecord(linker, v, int(i));
        }
        std::vector<Vector3<int>>().swap(m_numbers);
        std::vector<std::pair<size_t, std::wstring>>().swap(m_lines);
    }

    int Count() const { return int(m_points.size()); }
    // Vertex i's position, null when there is no vertex i.
    const P3* Position(int i) const
    {
        return i >= 0 && i < Count() && m_present[size_t(i)] ? &m_points[size_t(i)] : nullptr;
    }
    const Vector3<int>& Indices(int i) const { return m_indices[size_t(i)]; }

private:
    void LinkRecord(const MaVertLinker& linker, MaVert& v, int i)
    {
        linker.Link(v);
        m_points[size_t(i)] = v.GetPosition();
        m_indices[size_t(i)] = v.GetIndices();
    }

    void TakeRecords(const MaPat& O)
    {
        const int n = O.GetVertCount();
        m_points.assign(size_t(n), P3());
        m_indices.assign(size_t(n), Vector3<int>());
        m_present.assign(size_t(n), 0);
        for (int i = 0; i < n; ++i)
            if (const MaVert* v = O.GetVert(i)) {
                m_points[size_t(i)] = v->GetPosition();
                m_indices[size_t(i)] = v->GetIndices();
                m_present[size_t(i)] = 1;
            }
    }

    std::vector<Vector3<int>> m_numbers;
    // The lines kept whole, after their positions.
    std::vector<std::pair<size_t, std::wstring>> m_lines;
    std::vector<P3> m_points;
    std::vector<Vector3<int>> m_indices;
    std::vector<char> m_present;
};

// An edge of the previous pattern that carries its display to P's edges.
struct PreviousEdge {
    int start;
    int end;
    char c;
};

// The edge, unless it is shown 'a' (which changes nothing).
void KeepEdge(const MaEdge& e, std::vector<PreviousEdge>& edges)
{
    if (e.GetDispChar() != 'a')
        edges.push_back({e.GetStart(), e.GetEnd(), e.GetDispChar()});
}

// A file that is not a pattern (no variables and no vertices read) counts
// as not loaded. The merge reads no face of O and only the ends of O's edges
// that carry a display: those are read into edges, not into O, and the
// vertex lines into vertices (the stage dumps read the whole file).
bool LoadPrevious(MaPatE& O, const wchar_t* path, PreviousVertices& vertices, std::vector<PreviousEdge>& edges)
{
    edges.clear();
    // A new output name has no previous pattern: nothing to merge, no fault.
    if (!path || !FileExistsW(path))
        return false;
    const bool whole = StageDumpsOn();
    MaPatLoadParts parts;
    parts.faces = false;
    parts.edgeLine = [&edges](std::wstring_view line) {
        const MaEdge::LineEnds e = MaEdge::ReadLineEnds(line);
        if (e.display != 'a')
            edges.push_back({e.start, e.end, e.display});
    };
    parts.vertLine = [&vertices](std::wstring_view line) { vertices.AddLine(line); };
    bool loaded = false;
    try {
        loaded = (whole ? O.Load(path) : MaPat_LoadParts(O, path, parts)) &&
                 (O.GetVarCount() > 0 || O.GetVertCount() > 0 || vertices.HasLines());
    } catch (const CException& e) {
        WriteLogLine(L"MaPat_MergePrevious: the previous pattern cannot be read: " + e.GetErrorText());
    }
    if (!loaded) {
        edges.clear();
        return false;
    }
    for (int i = 0; i < O.GetEdgeCount(); ++i)
        if (const MaEdge* e = O.GetEdge(i))
            KeepEdge(*e, edges);
    return true;
}

// Step 4: O's input sizes set on P's variables of the same names.
void CarryInputSizes(MaPatE& O, MaPatE& P)
{
    O.Recalc();
    for (int i = 0; i < int(static_cast<uint16_t>(O.CountInputSizes())); ++i)
        P.SetVarValueByName(O.GetSizPVarName(i), O.GetSizPValue(i), false);
    P.Recalc();
    P.UpdateSizPLengths();
}

// The first of P's vertices that matches q, or -1.
int FirstMatch(const MaPat& P, const P3& q)
{
    for (int i = 0; i < P.GetVertCount(); ++i)
        if (const MaVert* v = P.GetVert(i); v && Matches(v->GetPosition(), q))
            return i;
    return -1;
}

// Step 6: P's vertices at O's reference points become reference vertices.
// The few reference points of a converted pattern are looked up by a scan;
// an index is built only for many.
void CarryReferenceVertices(const MaPatE& O, const PreviousVertices& previous, MaPatE& P)
{
    constexpr int kScannedRefs = 64;
    P3A list;
    list.SetSize(0);
    {
        const int refs = int(static_cast<uint16_t>(O.GetRefVertexCount()));
        std::unique_ptr<VertexMatcher> match;
        if (refs > kScannedRefs)
            match = std::make_unique<VertexMatcher>(P);
        for (int i = 0; i < refs; ++i) {
            const P3* v = previous.Position(i);
            if (!v)
                continue;
            int found = -1;
            if (match) {
                const std::vector<int> all = match->All(*v);
                found = all.empty() ? -1 : all.front();
            } else {
                found = FirstMatch(P, *v);
            }
            if (found >= 0)
                list.Add(P.GetVert(found)->GetPosition());
        }
    }
    P.OrderVertices(list);
}

bool NamedOneOf(const MaVarS& v, std::initializer_list<const wchar_t*> names)
{
    return std::any_of(names.begin(), names.end(), [&v](const wchar_t* name) { return v.NameText().Equals(name); });
}

// Step 7: O's variables appended behind P's ("A", "B", "H" bound to P's own
// by name; O's joint variables set aside): O's records themselves, each made
// into the record AddVarS appends for it, on the threads, the automatic
// ones numbered in order from P's next number. O is left without variables.
void AppendPreviousVars(MaPatE& O, MaPatE& P)
{
    MaVarSArray vars = O.TakeVars();
    std::erase_if(vars, [](const std::unique_ptr<MaVarS>& v) { return !v; });
    for (const std::unique_ptr<MaVarS>& v : vars) {
        const bool size = NamedOneOf(*v, {L"A", L"B", L"H"});
        const bool joint = NamedOneOf(*v, {L"MA1", L"MA2", L"MB1", L"MB2", L"MH1", L"MH2"});
        if (!size && !joint)
            continue;
        const CString name = v->GetName();
        if (size)
            v->SetFormula(name);
        else
            v->SetName(L"$Del_" + name);
        v->MakeText();
    }
    const int n = int(vars.size());
    const int first = P.GetVarCount();
    std::vector<long long> numbers(vars.size(), 0);
    long long next = P.NextAutoVarNumber();
    for (int i = 0; i < n; ++i)
        if (vars[size_t(i)]->IsAutomatic())
            numbers[size_t(i)] = next++;
    ForBlocks(n, BlockCount(n), [&](int, int from, int to) {
        for (int i = from; i < to; ++i)
            MaPat::MakeVarRecordOf(*vars[size_t(i)], first + i, numbers[size_t(i)]);
    });
    P.AppendVars(std::move(vars));
}

// An index of O moved behind P's first k variables; an unset index stays
// unset, and 0 at an exact 0 coordinate stays 0.
int Shifted(int index, double coordinate, int k)
{
    if (index < 0)
        return index;
    if (index == 0 && coordinate == 0)
        return 0;
    return index + k;
}

// index + 1 in decimal (without the wide printf of std::to_wstring), into
// text's own buffer: one text serves every reference of the bindings.
const CString& RefText(int index, CString& text)
{
    char digits[16];
    char* const end = std::to_chars(digits, digits + sizeof digits, index + 1).ptr;
    text.Std().assign(digits, end);
    return text;
}

// The vertices of P that match each vertex of O, as lists one after the
// other (P's vertices keep their points through steps 8 to 10).
class PreviousMatches {
public:
    // Blocks of O's vertices are matched on the threads and joined in order.
    PreviousMatches(const PreviousVertices& O, const VertexMatcher& match) : m_first(size_t(O.Count()) + 1, 0)
    {
        const int n = O.Count();
        std::vector<std::vector<int>> found(size_t(BlockCount(n)));
        // Mostly one match each: the lists are made here, not on the threads.
        for (size_t b = 0; b < found.size(); ++b)
            found[b].reserve(size_t(n) / found.size() + 64);
        ForBlocks(n, int(found.size()), [&](int b, int from, int to) {
            std::vector<int> one;
            for (int i = from; i < to; ++i)
                if (const P3* v = O.Position(i)) {
                    match.All(*v, one);
                    found[size_t(b)].insert(found[size_t(b)].end(), one.begin(), one.end());
                    m_first[size_t(i) + 1] = int(one.size());
                }
        });
        for (size_t i = 1; i < m_first.size(); ++i)
            m_first[i] += m_first[i - 1];
        m_all.reserve(size_t(m_first.back()));
        for (const std::vector<int>& block : found)
            m_all.insert(m_all.end(), block.begin(), block.end());
    }

    // The matches of O's vertex i, ascending.
    std::pair<const int*, const int*> Of(int i) const
    {
        if (i < 0 || size_t(i) + 1 >= m_first.size())
            return {nullptr, nullptr};
        return {m_all.data() + m_first[size_t(i)], m_all.data() + m_first[size_t(i) + 1]};
    }

private:
    std::vector<int> m_first;
    std::vector<int> m_all;
};

// The bindings r of O's vertex at p, moved behind P's first k variables,
// given to P's vertex target (ref: a text to build the references in).
void Bind(const P3& p, const Vector3<int>& r, int k, MaVert& target, CString& ref)
{
    const Vector3<int> s{Shifted(r.x, p.x, k), Shifted(r.y, p.y, k), Shifted(r.z, p.z, k)};
    target.SetIndices(s);
    target.SetRefX(RefText(s.x, ref));
    target.SetRefY(RefText(s.y, ref));
    target.SetRefZ(RefText(s.z, ref));
    target.MakeText();
}

// Step 8: P's vertices at O's vertices take O's (shifted) bindings, O's
// vertices in order (the last that matches a vertex of P stays): so each
// vertex of P is bound once, by that last one, on the threads.
void CarryVertexBindings(const PreviousVertices& O, MaPatE& P, const PreviousMatches& matches, int k)
{
    std::vector<int> last(size_t(P.GetVertCount()), -1);
    for (int i = 0; i < O.Count(); ++i)
        if (O.Position(i))
            for (auto [j, end] = matches.Of(i); j != end; ++j)
                last[size_t(*j)] = i;
    const int n = int(last.size());
    ForBlocks(n, BlockCount(n), [&](int, int from, int to) {
        CString ref;
        for (int j = from; j < to; ++j)
            if (const int i = last[size_t(j)]; i >= 0)
                Bind(*O.Position(i), O.Indices(i), k, *P.GetVert(j), ref);
    });
}

// The indexes the walk over P's vertices gives one end of a size line: it
// stops at the vertex where both ends have been found, and a later match
// before that replaces an earlier one.
bool EndIndexes(const MaPatE& P, const std::vector<int>& ends, int stop, Vector3<int>& out)
{
    int last = -1;
    for (int j : ends)
        if (j <= stop)
            last = j;
    if (last < 0)
        return false;
    out = P.GetVert(last)->GetIndices();
    return true;
}

// An end without a vertex keeps O's indexes moved by k (unset ones stay).
Vector3<int> PlusK(const Vector3<int>& r, int k)
{
    const auto move = [k](int i) { return i < 0 ? i : i + k; };
    return {move(r.x), move(r.y), move(r.z)};
}

// Step 9: O's size lines of names P does not have, bound to P's vertices at
// their ends.
void CarrySizeLines(const MaPatE& O, MaPatE& P, const VertexMatcher& match, int k)
{
    for (int i = 0; i < O.GetSizPCount(); ++i) {
        const MaSizP* line = O.GetSizP(i);
        if (!line)
            continue;
        bool taken = false;
        for (int j = 0; j < P.GetSizPCount() && !taken; ++j)
            taken = P.GetSizP(j) && P.GetSizP(j)->GetName() == line->GetName();
        if (taken)
            continue;
        const std::vector<int> starts = match.All(line->GetStartPoint());
        const std::vector<int> ends = match.All(line->GetEndPoint());
        const int stop = starts.empty() || ends.empty() ? P.GetVertCount() : std::max(starts.front(), ends.front());
        Vector3<int> s = PlusK(line->GetStartRef(), k), e = PlusK(line->GetEndRef(), k);
        EndIndexes(P, starts, stop, s);
        EndIndexes(P, ends, stop, e);
        CString text;
        text.Format(L"%d %s %s %d %d %d %d %d %d %d", line->GetNo() + 1, (L"$" + line->GetName()).GetString(),
                    DoubleToCStr(line->GetValue(), 15).GetString(), line->GetDirection(), s.x + 1, s.y + 1, s.z + 1,
                    e.x + 1, e.y + 1, e.z + 1);
        MaSizP record(text);
        record.SetStartRef(s);
        record.SetEndRef(e);
        P.AddSizP(record);
    }
}

bool EdgeEnds(const PreviousVertices& O, int start, int end, P3& s, P3& t)
{
    const P3* a = O.Position(start);
    const P3* b = O.Position(end);
    if (!a || !b)
        return false;
    s = *a;
    t = *b;
    return true;
}

bool Coincide(const P3& s, const P3& e, const P3& s2, const P3& e2)
{
    return (s2 == s && e2 == e) || (s2 == e && e2 == s) || (Matches(s, s2) && Matches(e, e2)) ||
           (Matches(s, e2) && Matches(e, s2));
}

void ShowEdge(MaEdge& edge, char c)
{
    edge.SetDispChar(c);
    edge.MakeText();
}

// P's edges in flat tables (the ends' points, the display characters, kept
// in step) and the edges at each vertex, ascending, as lists one after the
// other.
class EdgeTable {
public:
    // The edge records are read once, on the threads.
    EdgeTable(const MaPat& P, const VertexPoints& points)
        : m_first(size_t(P.GetVertCount()) + 1, 0), m_ends(size_t(P.GetEdgeCount()), {nullptr, nullptr}),
          m_chars(m_ends.size(), 0)
    {
        const int n = P.GetVertCount(), count = P.GetEdgeCount();
        const auto inTable = [n](int v) { return v >= 0 && v < n; };
        // The vertices each edge is listed at: its start, its end unless
        // equal; -1 for none.
        std::vector<std::pair<int, int>> at(size_t(count), {-1, -1});
        ForBlocks(count, BlockCount(count), [&](int, int from, int to) {
            for (int j = from; j < to; ++j)
                if (const MaEdge* e = P.GetEdge(j)) {
                    const int a = e->GetStart(), b = e->GetEnd();
                    m_ends[size_t(j)] = {inTable(a) ? points.refs[size_t(a)] : nullptr,
                                         inTable(b) ? points.refs[size_t(b)] : nullptr};
                    m_chars[size_t(j)] = e->GetDispChar();
                    at[size_t(j)] = {inTable(a) ? a : -1, inTable(b) && b != a ? b : -1};
                }
        });
        const auto each = [&](auto f) {
            for (int j = 0; j < count; ++j)
                for (int v : {at[size_t(j)].first, at[size_t(j)].second})
                    if (v >= 0)
                        f(v, j);
        };
        each([&](int v, int) { ++m_first[size_t(v) + 1]; });
        for (size_t v = 1; v < m_first.size(); ++v)
            m_first[v] += m_first[v - 1];
        m_all.resize(size_t(m_first.back()));
        std::vector<int> next(m_first.begin(), m_first.end() - 1);
        each([&](int v, int j) { m_all[size_t(next[size_t(v)]++)] = j; });
    }

    // The edges that may coincide with an edge starting at a point the
    // vertices [begin, end) match, ascending, into out.
    void Collect(const int* begin, const int* end, std::vector<int>& out) const
    {
        out.clear();
        for (const int* v = begin; v != end; ++v)
            out.insert(out.end(), m_all.begin() + m_first[size_t(*v)], m_all.begin() + m_first[size_t(*v) + 1]);
        if (end - begin > 1) {
            std::sort(out.begin(), out.end());
            out.erase(std::unique(out.begin(), out.end()), out.end());
        }
    }

    // Whether edge j, not yet shown c, coincides with the edge s to e.
    bool Takes(int j, char c, const P3& s, const P3& e) const
    {
        const auto [s2, e2] = m_ends[size_t(j)];
        return s2 && e2 && m_chars[size_t(j)] != c && Coincide(s, e, *s2, *e2);
    }

    void Show(MaPat& P, int j, char c)
    {
        m_chars[size_t(j)] = c;
        ShowEdge(*P.GetEdge(j), c);
    }

private:
    std::vector<int> m_first;
    std::vector<int> m_all;
    std::vector<std::pair<const P3*, const P3*>> m_ends;
    std::vector<char> m_chars;
};

// Step 10: P's edges at O's edges take O's display characters, in the
// order of O's edges; the candidates of an edge of O are P's edges at the
// vertices its start matches.
void CarryEdgeDisplays(const PreviousVertices& O, const std::vector<PreviousEdge>& edges, MaPatE& P,
                       const VertexMatcher& match, const PreviousMatches& matches)
{
    EdgeTable table(P, match.Points());
    std::vector<int> candidates;
    for (const PreviousEdge& edge : edges) {
        P3 s, e;
        if (!EdgeEnds(O, edge.start, edge.end, s, e))
            continue;
        const auto [begin, end] = matches.Of(edge.start);
        table.Collect(begin, end, candidates);
        for (int j : candidates)
            if (table.Takes(j, edge.c, s, e))
                table.Show(P, j, edge.c);
    }
}

// Step 12: the clean-up the "PartsCnvTV\2010_12_24" switches leave on.
void FinalCleanUp(MaPatE& P)
{
    const wchar_t* section = L"PartsCnvTV\\2010_12_24";
    const int changeD = EnvKAVO_GetInt(section, L"SkipVarS_ChangeD", 0);
    const int del = EnvKAVO_GetInt(section, L"SkipVarS_Delete", 1);
    const int delSame = EnvKAVO_GetInt(section, L"SkipVarS_DelSame", 0);
    const int sort = EnvKAVO_GetInt(section, L"SkipVarS_Sort", 0);
    if (changeD == 0) {
        P.RenameSameNameVars();
        StageDump(P, L"Var1_");
    }
    if (del == 0) {
        P.DeleteUnusedVars();
        StageDump(P, L"VarD_");
    }
    if (delSame == 0) {
        P.SortVars();
        P.MergeSameVars();
        StageDump(P, L"VDlS_");
    }
    if (sort == 0) {
        P.SortVars();
        StageDump(P, L"VSrt_");
    }
}

} // namespace

MaPatE MaPat_MergePrevious(const MaPatE& N, const wchar_t* path, const StageSink& stages)
{
    return MaPat_MergePrevious(MaPatE(N), path, stages);
}

MaPatE MaPat_MergePrevious(MaPatE&& N, const wchar_t* path, const StageSink& stages)
{
    const auto lap = [&stages](const char* stage) { EndStage(stages, stage); };
    MaPatE P(std::move(N));
    MaPatE O;
    PreviousVertices previous;
    std::vector<PreviousEdge> edges;
    if (!LoadPrevious(O, path, previous, edges))
        return P;
    lap("load previous");
    StageDump(O, L"OrgMP");
    StageDump(P, L"Yet__");
    P.RenameSameNameVars();
    P.DeleteUnusedVars();
    StageDump(P, L"VDel_");
    lap("clean up new");
    const int k = P.GetVarCount();
    CarryInputSizes(O, P);
    previous.Link(O);
    StageDump(P, L"Size_");
    lap("input sizes");
    CarryReferenceVertices(O, previous, P);
    StageDump(P, L"SVrt_");
    lap("reference vertices");
    AppendPreviousVars(O, P);
    StageDump(P, L"VarS_");
    lap("variables");
    {
        const VertexMatcher match(P);
        lap("vertex index");
        const PreviousMatches matches(previous, match);
        lap("vertex matches");
        CarryVertexBindings(previous, P, matches, k);
        StageDump(P, L"Vert_");
        lap("vertex bindings");
        CarrySizeLines(O, P, match, k);
        StageDump(P, L"SizP_");
        StageDump(P, L"EdgC_");
        lap("size lines");
        CarryEdgeDisplays(previous, edges, P, match, matches);
        StageDump(P, L"Edge_");
        lap("edge displays");
    }
    P.Recalc();
    StageDump(P, L"Rclc_");
    lap("Recalc");
    P.AddSizPEndVertices();
    StageDump(P, L"SzPV_");
    lap("AddSizPEndVertices");
    FinalCleanUp(P);
    lap("final clean-up");
    return P;
}
