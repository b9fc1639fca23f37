// The ear-cutting pass: the outline tests and the pass itself, run on a
// ring of the outline's entries with point and triple indexes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "geometry/LineCircle.h"
#include "geometry/PointOnSegment2D.h"
#include "geometry/Triangulation.h"
#include "system/Message.h"

namespace {

P2 ToP2(const Vector2<double>& v) { return {v.x, v.y}; }
P2 PointAt(const Vector2List& points, int i) { return ToP2(Vector2At(points, i)); }

bool InOrOnTriangle(const P2& p, const P2& a, const P2& b, const P2& c)
{
    const auto v = [](const P2& q) { return Vector2<double>{q.x, q.y}; };
    return PointInTriangle2D(v(p), v(a), v(b), v(c)) || PointOnSegment2D(p, a, b) || PointOnSegment2D(p, b, c) ||
           PointOnSegment2D(p, c, a);
}

Box2 SegmentBox(const P2& p, const P2& q)
{
    return {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
}

bool EdgeMeetsDiagonal(const P2& p, const P2& q, const P2& a, const P2& c)
{
    if (!Box2::Overlaps(SegmentBox(p, q), SegmentBox(a, c)))
        return false;
    const P2 diagonal[2] = {a, c}, edge[2] = {p, q};
    return SegmentsCross2D(diagonal, edge);
}

// Position (1 or 2) of a repeated entry among the first three, else 0.
int RepeatToDrop(int a, int b, int c)
{
    if (a == b)
        return 1;
    if (b == c)
        return 2;
    return c == a ? 1 : 0;
}

// ---- The ring ----

struct Triple {
    int a, b, c;
    bool operator==(const Triple&) const = default;
};

struct TripleHash {
    size_t operator()(const Triple& t) const noexcept
    {
        uint64_t h = uint32_t(t.a) * 0x9E3779B97F4A7C15ull;
        h = (h ^ uint32_t(t.b)) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ uint32_t(t.c)) * 0x94D049BB133111EBull;
        return size_t(h ^ (h >> 31));
    }
};

// The entries of the work outline as a ring of nodes, plus a flag for the
// repeated first entry that a closed outline carries at its end. The linear
// work list is the ring read from its start (then the start again when
// tail is set). Triples and spikes are counted per ring node (its
// predecessor, itself, its successor); the linear list holds every ring
// triple except those centred at its ends, which are corrected for.
// Nodes sit in a grid of cells over their points for the containment test.
class EarRing {
public:
    EarRing(const Vector2List& points, const IndexList& linear, bool closed, bool cyclic)
        : m_points(points), m_closed(closed), m_cyclic(cyclic)
    {
        Reset(linear);
    }

    int Length() const { return m_count + (m_tail ? 1 : 0); }
    int Entry(int pos) const { return m_index[Step(m_start, pos)]; }
    void Turn() { m_start = m_next[m_start]; }
    void RemoveAt(int pos) { Remove(Step(m_start, pos)); }

    IndexList Linear() const
    {
        IndexList w;
        w.reserve(size_t(Length()));
        for (int i = 0, n = m_start; i < m_count; ++i, n = m_next[n])
            w.push_back(m_index[n]);
        if (m_tail)
            w.push_back(m_index[m_start]);
        return w;
    }

    // Whether RemoveSpikes would change the linear list (any spike of the
    // ring when cyclic).
    bool HasSpikes() const
    {
        if (m_cyclic)
            return m_spikes > 0;
        const int len = Length(), s = m_start, p = m_prev[s];
        if (m_tail)
            return (len >= 5 && SpikeAt(s)) || (len >= 4 && m_spikes - SpikeAt(s) > 0);
        if (len >= 5 && m_index[s] == m_index[p] && m_index[m_next[s]] == m_index[m_prev[p]])
            return true;
        return len >= 4 && m_spikes - SpikeAt(s) - SpikeAt(p) > 0;
    }

    void Reset(const IndexList& linear)
    {
        m_tail = m_closed && linear.size() >= 2;
        const int n = int(linear.size()) - (m_tail ? 1 : 0);
        m_index.assign(linear.begin(), linear.begin() + n);
        m_prev.resize(size_t(n));
        m_next.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            m_prev[i] = (i + n - 1) % n;
            m_next[i] = (i + 1) % n;
        }
        m_count = n;
        m_start = 0;
        m_alive.assign(size_t(n), 1);
        m_triples.clear();
        m_spikes = 0;
        m_spikeNodes.clear();
        for (int i = 0; i < n; ++i)
            Count(i, 1);
        BuildGrid();
    }

    // As Reset(RemoveRingSpikes(Linear())), changing the ring only about
    // its spikes and repeats: the list is reduced until no entry repeats the
    // one before it or the one before that (the later copies go, as a stack
    // pass drops them; the reduced list is the same in whatever order the
    // spots are reduced), then trimmed at its seam.
    void RemoveRingSpikesInPlace()
    {
        if (Length() < kWholeResetBelow) {
            Reset(RemoveRingSpikes(Linear()));
            return;
        }
        std::vector<int> work = m_spikeNodes;
        while (!work.empty()) {
            const int n = work.back();
            work.pop_back();
            if (m_alive[n])
                ReduceAt(n, work);
        }
        TrimRingSeam();
        if (Length() < 3) {
            Reset({});
            return;
        }
        KeepLiveSpikeNodes();
    }

    // As Reset(RemoveSpikes(Linear())), changing the ring only about its
    // spikes: the same seam trim, then the same one pass from the start,
    // which drops a spike's centre with the entry after it and goes on
    // after them, never looking back.
    void RemoveLinearSpikes()
    {
        if (Length() < kWholeResetBelow) {
            Reset(RemoveSpikes(Linear()));
            return;
        }
        TrimSeam();
        if (Length() < 4)
            return;
        std::vector<int> centres = SpikesInOrder();
        for (const int c : centres)
            if (m_alive[c] && c != m_start)
                DropSpikesFrom(c);
        KeepLiveSpikeNodes();
    }

    bool IsEar() const
    {
        const int a = Entry(0), b = Entry(1), c = Entry(2);
        const P2 pa = Point(a), pb = Point(b), pc = Point(c);
        if (!CornerIsConvex(pa, pb, pc))
            return false;
        if (Length() < 4)
            return true;
        return !ContainsPoint(a, b, c, pa, pb, pc) && !ReversedTriple(a, b, c) && !Crosses(a, c, pa, pc);
    }

private:
    // Rings shorter than this are rebuilt whole, which costs no more.
    static constexpr int kWholeResetBelow = 16;

    P2 Point(int index) const { return PointAt(m_points, index); }

    // RemoveSpikes' first loop: while the list is closed over a spike at its
    // seam, its first and last entries go.
    void TrimSeam()
    {
        while (Length() >= 5) {
            const int s = m_start, last = m_prev[s];
            const bool closed = m_tail || m_index[s] == m_index[last];
            const int before = m_tail ? last : m_prev[last];
            if (!closed || m_index[m_next[s]] != m_index[before])
                return;
            Remove(s);
            Remove(last);
        }
    }

    // Whether node n's entry repeats in the node after it.
    bool RepeatAt(int n) const { return m_index[n] == m_index[m_next[n]]; }

    // One reduction of the linear list at node n, if one applies: n's
    // successor when it repeats n, or n with its successor when n is a
    // spike. The nodes whose surroundings changed go onto work.
    void ReduceAt(int n, std::vector<int>& work)
    {
        const int last = m_prev[m_start], next = m_next[n];
        if (n != last && RepeatAt(n)) {
            Remove(next);
            work.push_back(n);
            work.push_back(m_next[n]);
            return;
        }
        if (n == m_start || n == last || !SpikeAt(n))
            return;
        const int p = m_prev[n];
        Remove(n);
        Remove(next);
        work.push_back(p);
        work.push_back(m_next[p]);
        if (p != m_start)
            work.push_back(m_prev[p]);
    }

    // RemoveRingSpikes' loop over the seam of a reduced list: the last
    // entry goes while it repeats the first; the last two while the one
    // before the last repeats the first; the last and the first while the
    // last repeats the second.
    void TrimRingSeam()
    {
        while (Length() >= 3) {
            const int s = m_start, last = m_prev[s];
            if (m_index[last] == m_index[s]) {
                Remove(last);
            } else if (m_index[m_prev[last]] == m_index[s]) {
                const int before = m_prev[last];
                Remove(last);
                Remove(before);
            } else if (m_index[last] == m_index[m_next[s]]) {
                Remove(last);
                Remove(s);
            } else {
                return;
            }
        }
    }

    // The candidate list cut to the nodes that are spikes or repeats now.
    void KeepLiveSpikeNodes()
    {
        std::erase_if(m_spikeNodes, [this](int n) { return !m_alive[n] || !(SpikeAt(n) || RepeatAt(n)); });
        std::sort(m_spikeNodes.begin(), m_spikeNodes.end());
        m_spikeNodes.erase(std::unique(m_spikeNodes.begin(), m_spikeNodes.end()), m_spikeNodes.end());
    }

    // The nodes that are spikes now, in the order of the linear list.
    std::vector<int> SpikesInOrder() const
    {
        const int size = int(m_index.size());
        std::vector<int> spikes;
        for (const int n : m_spikeNodes)
            if (m_alive[n] && SpikeAt(n))
                spikes.push_back(n);
        const auto rank = [&](int n) { return (n - m_start + size) % size; };
        std::sort(spikes.begin(), spikes.end(), [&](int a, int b) { return rank(a) < rank(b); });
        spikes.erase(std::unique(spikes.begin(), spikes.end()), spikes.end());
        return spikes;
    }

    // The pass from centre c (not the first entry) on: while the centre is
    // a spike it goes with the entry after it, and the entry after those is
    // the next centre. In a closed list the entry after the last node is
    // the repeated first: dropped with it, the node before takes its place
    // as the list's last entry.
    void DropSpikesFrom(int c)
    {
        for (;;) {
            const int p = m_prev[c], n = m_next[c];
            if (!m_tail && c == p)
                return;
            if (!m_tail && n == m_start)
                return;
            if (m_index[p] != m_index[n])
                return;
            if (m_tail && n == m_start) {
                Remove(c);
                if (p == m_start)
                    m_tail = false;
                else
                    Remove(p);
                return;
            }
            const int after = m_next[n];
            Remove(c);
            Remove(n);
            if (after == m_start || (!m_tail && m_next[after] == m_start))
                return;
            c = after;
        }
    }

    int Step(int n, int pos) const
    {
        for (int i = 0; i < pos; ++i)
            n = m_next[n];
        return n;
    }

    Triple TripleAt(int n) const { return {m_index[m_prev[n]], m_index[n], m_index[m_next[n]]}; }
    int SpikeAt(int n) const { return m_index[m_prev[n]] == m_index[m_next[n]] ? 1 : 0; }

    void Count(int n, int sign)
    {
        const auto it = m_triples.try_emplace(TripleAt(n), 0).first;
        if ((it->second += sign) == 0)
            m_triples.erase(it);
        m_spikes += sign * SpikeAt(n);
        if (sign > 0 && (SpikeAt(n) || RepeatAt(n)))
            m_spikeNodes.push_back(n);
    }

    void Remove(int x)
    {
        const int p = m_prev[x], n = m_next[x];
        Count(x, -1);
        if (p != x)
            Count(p, -1);
        if (n != x && n != p)
            Count(n, -1);
        DropEdge(x);
        if (p != x)
            DropEdge(p);
        m_next[p] = n;
        m_prev[n] = p;
        m_alive[x] = 0;
        --m_count;
        GridRemove(x);
        if (m_start == x)
            m_start = n;
        if (m_count == 0)
            return;
        AddEdge(p);
        Count(p, 1);
        if (n != p)
            Count(n, 1);
    }

    bool ReversedTriple(int a, int b, int c) const
    {
        const Triple reversed{c, b, a};
        const auto it = m_triples.find(reversed);
        int found = it == m_triples.end() ? 0 : it->second;
        if (m_cyclic)
            return found > 0;
        found -= TripleAt(m_start) == reversed ? 1 : 0;
        if (!m_tail)
            found -= TripleAt(m_prev[m_start]) == reversed ? 1 : 0;
        return found > 0;
    }

    bool EdgeCrosses(int n, int a, int c, const P2& pa, const P2& pc) const
    {
        const int u = m_index[n], v = m_index[m_next[n]];
        return u != a && u != c && v != a && v != c && EdgeMeetsDiagonal(Point(u), Point(v), pa, pc);
    }

    bool Crosses(int a, int c, const P2& pa, const P2& pc) const
    {
        if (!Finite(pa) || !Finite(pc)) {
            for (int i = 0, n = m_start; i < m_count; ++i, n = m_next[n])
                if (EdgeCrosses(n, a, c, pa, pc))
                    return true;
            return false;
        }
        const Range r = CellRange({pa, pc});
        const auto hit = [&](const std::vector<EdgeEntry>& entries) {
            for (const EdgeEntry& e : entries)
                if (e.version == m_edgeVersion[e.node] && EdgeCrosses(e.node, a, c, pa, pc))
                    return true;
            return false;
        };
        for (int row = r.r0; row <= r.r1; ++row)
            for (int col = r.c0; col <= r.c1; ++col)
                if (hit(m_edgeCells[row * m_columns + col]))
                    return true;
        return hit(m_longEdges);
    }

    // ---- Point grid ----

    static bool Finite(const P2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

    int Cell(double v, double low, double scale, int cells) const
    {
        const double f = std::floor((v - low) * scale);
        if (!(f > 0))
            return 0;
        return f >= cells - 1 ? cells - 1 : int(f);
    }

    int CellOf(const P2& p) const
    {
        if (!Finite(p))
            return m_columns * m_rows;
        return Cell(p.y, m_low.y, m_scale.y, m_rows) * m_columns + Cell(p.x, m_low.x, m_scale.x, m_columns);
    }

    void BuildGrid()
    {
        Box2 box{};
        bool any = false;
        for (int n = 0; n < m_count; ++n) {
            const P2 p = Point(m_index[n]);
            if (!Finite(p))
                continue;
            box = any ? Box2{std::min(box.minX, p.x), std::min(box.minY, p.y), std::max(box.maxX, p.x),
                             std::max(box.maxY, p.y)}
                      : Box2{p.x, p.y, p.x, p.y};
            any = true;
        }
        const int side = std::max(1, int(std::sqrt(double(m_count))));
        m_columns = m_rows = side;
        m_low = P2(box.minX, box.minY);
        const auto scale = [side](double range) { return range > 0 && std::isfinite(range) ? side / range : 0.0; };
        m_scale = P2(scale(box.maxX - box.minX), scale(box.maxY - box.minY));
        m_cells.assign(size_t(side) * side + 1, {});
        m_cellOf.assign(size_t(m_count), 0);
        m_slotOf.assign(size_t(m_count), 0);
        for (int n = 0; n < m_count; ++n) {
            const int cell = CellOf(Point(m_index[n]));
            m_cellOf[n] = cell;
            m_slotOf[n] = int(m_cells[cell].size());
            m_cells[cell].push_back(n);
        }
        BuildEdges();
    }

    void GridRemove(int x)
    {
        auto& cell = m_cells[m_cellOf[x]];
        const int last = cell.back();
        cell[m_slotOf[x]] = last;
        m_slotOf[last] = m_slotOf[x];
        cell.pop_back();
    }

    bool CellHit(int cell, int a, int b, int c, const P2& pa, const P2& pb, const P2& pc) const
    {
        for (const int n : m_cells[cell]) {
            const int i = m_index[n];
            if (i != a && i != b && i != c && InOrOnTriangle(Point(i), pa, pb, pc))
                return true;
        }
        return false;
    }

    struct Range {
        int c0, c1, r0, r1;
    };

    // The cells that meet the box of the points widened past the 1e-7
    // tolerance of the on-side and box-overlap tests (all finite).
    Range CellRange(std::initializer_list<P2> points) const
    {
        double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL, far = 0;
        for (const P2& p : points) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            far = std::max({far, std::fabs(p.x), std::fabs(p.y)});
        }
        const double margin = 1e-6 + far * 1e-12;
        return {Cell(x0 - margin, m_low.x, m_scale.x, m_columns), Cell(x1 + margin, m_low.x, m_scale.x, m_columns),
                Cell(y0 - margin, m_low.y, m_scale.y, m_rows), Cell(y1 + margin, m_low.y, m_scale.y, m_rows)};
    }

    // Any ring node whose index is none of a, b, c inside or on the triangle.
    // Only cells that meet the triangle's box are read, plus the cell of
    // points that are not finite.
    bool ContainsPoint(int a, int b, int c, const P2& pa, const P2& pb, const P2& pc) const
    {
        const int loose = m_columns * m_rows;
        if (!Finite(pa) || !Finite(pb) || !Finite(pc)) {
            for (int cell = 0; cell <= loose; ++cell)
                if (CellHit(cell, a, b, c, pa, pb, pc))
                    return true;
            return false;
        }
        const Range r = CellRange({pa, pb, pc});
        for (int row = r.r0; row <= r.r1; ++row)
            for (int col = r.c0; col <= r.c1; ++col)
                if (CellHit(row * m_columns + col, a, b, c, pa, pb, pc))
                    return true;
        return CellHit(loose, a, b, c, pa, pb, pc);
    }

    // ---- Edge grid ----
    // The edge from a node to its successor sits in every cell its box
    // meets, or in the list of long edges when that is more than a row of
    // cells or a point is not finite. A changed edge gets a new version;
    // entries of older versions are skipped and, in the long list, swept out.

    struct EdgeEntry {
        int node;
        unsigned version;
    };

    void AddEdge(int x)
    {
        const P2 a = Point(m_index[x]), b = Point(m_index[m_next[x]]);
        const EdgeEntry entry{x, m_edgeVersion[x]};
        m_edgeLong[x] = true;
        if (Finite(a) && Finite(b)) {
            const Range r = CellRange({a, b});
            if ((r.c1 - r.c0 + 1) * (r.r1 - r.r0 + 1) <= std::max(16, m_columns)) {
                for (int row = r.r0; row <= r.r1; ++row)
                    for (int col = r.c0; col <= r.c1; ++col)
                        m_edgeCells[row * m_columns + col].push_back(entry);
                m_edgeLong[x] = false;
                return;
            }
        }
        m_longEdges.push_back(entry);
    }

    void DropEdge(int x)
    {
        ++m_edgeVersion[x];
        if (!m_edgeLong[x] || 2 * ++m_longStale <= int(m_longEdges.size()) + 16)
            return;
        std::erase_if(m_longEdges, [this](const EdgeEntry& e) { return e.version != m_edgeVersion[e.node]; });
        m_longStale = 0;
    }

    void BuildEdges()
    {
        m_edgeCells.assign(size_t(m_columns) * m_rows, {});
        m_longEdges.clear();
        m_longStale = 0;
        m_edgeVersion.assign(size_t(m_count), 0);
        m_edgeLong.assign(size_t(m_count), false);
        for (int n = 0; n < m_count; ++n)
            AddEdge(n);
    }

    const Vector2List& m_points;
    const bool m_closed, m_cyclic;
    bool m_tail = false;
    IndexList m_index, m_prev, m_next;
    int m_count = 0;
    int m_start = 0;
    std::unordered_map<Triple, int, TripleHash> m_triples;
    int m_spikes = 0;
    // Every node that was a spike or repeated in its successor when its
    // triple was last counted (some may be no longer, or gone); every node
    // that is one now is among them.
    std::vector<int> m_spikeNodes;
    std::vector<char> m_alive;
    int m_columns = 1, m_rows = 1;
    P2 m_low, m_scale;
    std::vector<IndexList> m_cells;
    IndexList m_cellOf, m_slotOf;
    std::vector<std::vector<EdgeEntry>> m_edgeCells;
    std::vector<EdgeEntry> m_longEdges;
    std::vector<unsigned> m_edgeVersion;
    std::vector<bool> m_edgeLong;
    int m_longStale = 0;
};

bool IsClosedOutline(const IndexList& outline) { return outline.size() >= 4 && outline.front() == outline.back(); }

// Outlines of this many entries show their progress, every so many turns.
constexpr size_t kProgressFrom = 16384;
constexpr size_t kProgressEvery = 4096;

} // namespace

bool CornerIsConvex(const P2& a, const P2& b, const P2& c)
{
    const P2 s1[2] = {a, b}, s2[2] = {b, c};
    const double inner = 180 - TurnAngle2D(s1, s2) * 180 / M_PI;
    if (!(inner > 0 && inner < 180))
        return false;
    return !PointOnSegment2D(a, b, c) && !PointOnSegment2D(b, a, c) && !PointOnSegment2D(c, a, b);
}

bool PointInTriangle2D(const Vector2<double>& p, const Vector2<double>& a, const Vector2<double>& b,
                       const Vector2<double>& c)
{
    using V = Vector2<double>;
    if (V::IsNear(p, a) || V::IsNear(p, b) || V::IsNear(p, c))
        return false;
    if (V::IsNear(a, b) || V::IsNear(b, c) || V::IsNear(c, a))
        return false;
    return InsideByBarycentric(P2(p.x, p.y), P2(a.x, a.y), P2(b.x, b.y), P2(c.x, c.y));
}

bool EarContainsPoint(const Vector2List& points, const IndexList& w)
{
    if (w.size() < 4)
        return false;
    const P2 a = PointAt(points, w[0]), b = PointAt(points, w[1]), c = PointAt(points, w[2]);
    for (size_t i = 2; i < w.size(); ++i)
        if (w[i] != w[0] && w[i] != w[1] && w[i] != w[2] && InOrOnTriangle(PointAt(points, w[i]), a, b, c))
            return true;
    return false;
}

bool HasReversedTriple(const IndexList& w)
{
    if (w.size() < 4)
        return false;
    for (size_t k = 0; k + 2 < w.size(); ++k)
        if (w[k] == w[2] && w[k + 1] == w[1] && w[k + 2] == w[0])
            return true;
    return false;
}

bool DiagonalCrosses(const Vector2List& points, const IndexList& w)
{
    if (w.size() < 4)
        return false;
    const P2 a = PointAt(points, w[0]), c = PointAt(points, w[2]);
    for (size_t i = 2; i < w.size(); ++i) {
        const int u = w[i - 1], v = w[i];
        if (u != w[0] && u != w[2] && v != w[0] && v != w[2] &&
            EdgeMeetsDiagonal(PointAt(points, u), PointAt(points, v), a, c))
            return true;
    }
    return false;
}

IndexList RemoveSpikes(const IndexList& input)
{
    IndexList w = input;
    while (w.size() >= 5 && w.front() == w.back() && w[1] == w[w.size() - 2]) {
        w.pop_back();
        w.erase(w.begin());
    }
    if (w.size() < 4)
        return w;
    IndexList kept{w[0]};
    size_t i = 2;
    bool dropped = false;
    while (i < w.size()) {
        if (w[i - 2] == w[i]) {
            dropped = true;
            i += 2;
        } else {
            kept.push_back(w[i - 1]);
            ++i;
        }
    }
    if (!dropped)
        return w;
    // A walk that ends on a jump past the second to last entry never visits the last.
    if (i == w.size())
        kept.push_back(w.back());
    return kept;
}

IndexList RemoveRingSpikes(const IndexList& ring)
{
    IndexList kept;
    kept.reserve(ring.size());
    for (const int i : ring) {
        kept.push_back(i);
        // A spike or repeat at the end of what is kept.
        for (bool again = true; again;) {
            const size_t n = kept.size();
            again = false;
            if (n >= 2 && kept[n - 1] == kept[n - 2]) {
                kept.pop_back();
                again = true;
            } else if (n >= 3 && kept[n - 1] == kept[n - 3]) {
                kept.resize(n - 2);
                again = true;
            }
        }
    }
    // The same across the seam between the end and the start.
    size_t front = 0;
    for (bool again = true; again && kept.size() - front >= 3;) {
        const size_t n = kept.size();
        again = false;
        if (kept[n - 1] == kept[front]) {
            kept.pop_back();
            again = true;
        } else if (kept[n - 2] == kept[front]) {
            kept.pop_back();
            kept.pop_back();
            again = true;
        } else if (kept[n - 1] == kept[front + 1]) {
            kept.pop_back();
            ++front;
            again = true;
        }
    }
    kept.erase(kept.begin(), kept.begin() + long(front));
    if (kept.size() < 3)
        return {};
    return kept;
}

EarCut EarClipOutline(const Vector2List& points, const IndexList& outline, bool cyclic)
{
    EarRing w(points, outline, !cyclic && IsClosedOutline(outline), cyclic);
    EarCut cut;
    // A long outline shows how far the cutting is, and a cancel reaches it
    // there.
    std::optional<MessageMFC> progress;
    if (outline.size() >= kProgressFrom)
        progress.emplace(L"面を三角形に分割中 ...", UINT(outline.size()));
    for (size_t tries = 0, turns = 0; tries < 3 * size_t(w.Length()); ++tries) {
        if (progress && ++turns % kProgressEvery == 0)
            progress->SetPos(UINT(outline.size() - size_t(w.Length())));
        if (w.Length() > 2 && w.HasSpikes()) {
            if (cyclic)
                w.RemoveRingSpikesInPlace();
            else
                w.RemoveLinearSpikes();
        }
        if (w.Length() <= 2)
            continue;
        const int a = w.Entry(0), b = w.Entry(1), c = w.Entry(2);
        if (const int drop = RepeatToDrop(a, b, c)) {
            w.RemoveAt(drop);
        } else if (w.IsEar()) {
            cut.triangles.push_back({a, b, c});
            tries = 0;
            w.RemoveAt(1);
        }
        if (w.Length() > 2)
            w.Turn();
    }
    cut.rest = w.Linear();
    return cut;
}
