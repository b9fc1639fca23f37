// Cutting a counter-clockwise outline on which ear cutting stalled: coincident
// points merged, local self-intersections cured, the rest split along valid
// diagonals and each part cut again; a fan of counter-clockwise triangles
// only for what still remains.
#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <utility>

#include "geometry/PointIndex.h"
#include "geometry/Triangulation.h"

namespace {

using V2 = Vector2<double>;

double Cross(const V2& a, const V2& b, const V2& c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

int Sign(double v) { return (v > 0) - (v < 0); }

// p on the closed segment a-b (exact arithmetic on the given coordinates).
bool OnSegment(const V2& p, const V2& a, const V2& b)
{
    return Cross(a, b, p) == 0 && std::fmin(a.x, b.x) <= p.x && p.x <= std::fmax(a.x, b.x) &&
           std::fmin(a.y, b.y) <= p.y && p.y <= std::fmax(a.y, b.y);
}

bool SamePoint(const V2& p, const V2& q) { return p.x == q.x && p.y == q.y; }

// Whether the outline edge u-v blocks the diagonal a-b: the two cross, an end
// of the edge lies on the diagonal other than at its ends, or the diagonal
// runs along the edge. An edge that passes through an end of the diagonal
// does not block it: which side the diagonal leaves on is the local test's
// business.
bool BlocksDiagonal(const V2& u, const V2& v, const V2& a, const V2& b)
{
    const auto onOpen = [&](const V2& p) { return !SamePoint(p, a) && !SamePoint(p, b) && OnSegment(p, a, b); };
    if (onOpen(u) || onOpen(v))
        return true;
    if (OnSegment(a, u, v) && OnSegment(b, u, v))
        return true;
    const int s1 = Sign(Cross(a, b, u)), s2 = Sign(Cross(a, b, v)), s3 = Sign(Cross(u, v, a)),
              s4 = Sign(Cross(u, v, b));
    return s1 * s2 < 0 && s3 * s4 < 0;
}

// Segments a-b and c-d cross at a point inside both.
bool CrossProperly(const V2& a, const V2& b, const V2& c, const V2& d)
{
    return Sign(Cross(a, b, c)) * Sign(Cross(a, b, d)) < 0 && Sign(Cross(c, d, a)) * Sign(Cross(c, d, b)) < 0;
}

// The work of one stalled outline. Rings are open index lists (no closing
// repeat), counter-clockwise; after the merge, equal indices mean equal points.
class Finisher {
public:
    Finisher(const Vector2List& points, TriangleList& triangles, size_t budget)
        : m_points(points), m_triangles(triangles), m_budget(budget)
    {
    }

    bool Run(const IndexList& outline)
    {
        std::vector<IndexList> work{Merge(outline)};
        bool simple = true;
        while (!work.empty()) {
            IndexList ring = RemoveRingSpikes(std::move(work.back()));
            work.pop_back();
            if (ring.size() < 3)
                continue;
            Spend(ring.size());
            EarCut cut = EarClipOutline(m_points, ring, true);
            m_triangles.insert(m_triangles.end(), cut.triangles.begin(), cut.triangles.end());
            ring = RemoveRingSpikes(std::move(cut.rest));
            if (ring.size() < 3)
                continue;
            if (CureLocalIntersections(ring)) {
                work.push_back(std::move(ring));
                continue;
            }
            if (const auto d = FindDiagonal(ring)) {
                work.push_back(IndexList(ring.begin() + long(d->first), ring.begin() + long(d->second) + 1));
                IndexList other(ring.begin() + long(d->second), ring.end());
                other.insert(other.end(), ring.begin(), ring.begin() + long(d->first) + 1);
                work.push_back(std::move(other));
                continue;
            }
            simple = false;
            AppendFan(ring);
        }
        return simple;
    }

private:
    V2 At(int i) const { return Vector2At(m_points, i); }

    // Every entry replaced by the first entry of the outline at exactly the same
    // point, so that touching corners become one corner visited twice.
    IndexList Merge(IndexList ring) const
    {
        std::unordered_map<point_index::Key<2>, int, point_index::KeyHash<2>> first;
        for (int& i : ring) {
            auto key = point_index::KeyOf(At(i));
            if (point_index::Normalize(key))
                i = first.try_emplace(key, i).first->second;
        }
        return ring;
    }

    // Where the ring runs a, p, q, b and the edges a-p and q-b cross, p and q
    // are taken out; the triangle a, p, b is kept when it turns
    // counter-clockwise. Walks round the ring until a whole round changes
    // nothing or the budget is spent; true when the ring changed.
    bool CureLocalIntersections(IndexList& ring)
    {
        const int n = int(ring.size());
        if (n < 4)
            return false;
        IndexList prev(static_cast<size_t>(n)), next(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            prev[size_t(k)] = (k + n - 1) % n;
            next[size_t(k)] = (k + 1) % n;
        }
        const auto corner = [&](int k, int target) {
            return LocallyInside(At(ring[size_t(prev[size_t(k)])]), At(ring[size_t(k)]),
                                 At(ring[size_t(next[size_t(k)])]), At(target));
        };
        std::vector<bool> gone(size_t(n), false);
        int left = n;
        for (int p = 0, steps = 0; left >= 4 && steps <= left && m_budget > 0; ++steps) {
            Spend(1);
            const int pa = prev[size_t(p)], pq = next[size_t(p)], pb = next[size_t(pq)];
            const int a = ring[size_t(pa)], b = ring[size_t(pb)];
            if (a != b && CrossProperly(At(a), At(ring[size_t(p)]), At(ring[size_t(pq)]), At(b)) &&
                corner(pa, b) && corner(pb, a)) {
                if (Cross(At(a), At(ring[size_t(p)]), At(b)) > 0)
                    m_triangles.push_back({a, ring[size_t(p)], b});
                gone[size_t(p)] = gone[size_t(pq)] = true;
                next[size_t(pa)] = pb;
                prev[size_t(pb)] = pa;
                left -= 2;
                steps = 0;
                p = pb;
                continue;
            }
            p = next[size_t(p)];
        }
        if (left == n)
            return false;
        IndexList kept;
        for (int k = 0; k < n; ++k)
            if (!gone[size_t(k)])
                kept.push_back(ring[size_t(k)]);
        ring = std::move(kept);
        return true;
    }

    // Whether the direction from corner a (between prev and next) towards
    // target leaves strictly into the inside of the corner.
    static bool LocallyInside(const V2& prev, const V2& a, const V2& next, const V2& target)
    {
        if (Cross(prev, a, next) > 0)
            return Cross(a, next, target) > 0 && Cross(a, target, prev) > 0;
        return !(Cross(a, prev, target) >= 0 && Cross(a, target, next) >= 0);
    }

    bool LocallyInside(const IndexList& ring, size_t k, const V2& target) const
    {
        const size_t n = ring.size();
        return LocallyInside(At(ring[(k + n - 1) % n]), At(ring[k]), At(ring[(k + 1) % n]), target);
    }

    // Even-odd test of the diagonal's middle against the ring.
    bool MiddleInside(const IndexList& ring, const V2& a, const V2& b) const
    {
        const V2 m{(a.x + b.x) / 2, (a.y + b.y) / 2};
        bool inside = false;
        for (size_t k = 0, n = ring.size(); k < n; ++k) {
            const V2 p = At(ring[k]), q = At(ring[(k + 1) % n]);
            if ((p.y > m.y) != (q.y > m.y) && m.x < (q.x - p.x) * (m.y - p.y) / (q.y - p.y) + p.x)
                inside = !inside;
        }
        return inside;
    }

    void Spend(size_t work) { m_budget = m_budget > work ? m_budget - work : 0; }

    bool BlockedByAnEdge(const IndexList& ring, const V2& a, const V2& b)
    {
        const size_t n = ring.size();
        Spend(n);
        for (size_t k = 0; k < n; ++k)
            if (BlocksDiagonal(At(ring[k]), At(ring[(k + 1) % n]), a, b))
                return true;
        return false;
    }

    // Positions i < j of a diagonal inside the ring that meets no edge, or
    // none. The search gives up when the budget is spent.
    std::optional<std::pair<size_t, size_t>> FindDiagonal(const IndexList& ring)
    {
        const size_t n = ring.size();
        for (size_t i = 0; i < n && m_budget > 0; ++i)
            for (size_t j = i + 2; j < n && m_budget > 0; ++j) {
                Spend(1);
                if (ring[i] == ring[j] || (i == 0 && j == n - 1))
                    continue;
                const V2 a = At(ring[i]), b = At(ring[j]);
                if (!std::isfinite(a.x + a.y + b.x + b.y) || !LocallyInside(ring, i, b) || !LocallyInside(ring, j, a))
                    continue;
                if (!BlockedByAnEdge(ring, a, b) && (Spend(n), MiddleInside(ring, a, b)))
                    return std::pair{i, j};
            }
        return std::nullopt;
    }

    // A fan from the first entry that keeps only counter-clockwise triangles.
    void AppendFan(const IndexList& ring)
    {
        for (size_t i = 1; i + 1 < ring.size(); ++i) {
            const int a = ring[0], b = ring[i], c = ring[i + 1];
            if (a != b && b != c && c != a && Cross(At(a), At(b), At(c)) > 0)
                m_triangles.push_back({a, b, c});
        }
    }

    const Vector2List& m_points;
    TriangleList& m_triangles;
    size_t m_budget;
};

} // namespace

bool CutStalledOutline(const Vector2List& points, const IndexList& outline, TriangleList& triangles)
{
    // Steps of the repeated cuts, the cures and the diagonal search (pairs
    // tried, edges tested): n log n in the size of the outline beyond a floor that small
    // outlines never reach.
    const size_t n = outline.size();
    const size_t budget = (size_t(1) << 20) + 64 * n * size_t(std::log2(double(n) + 1) + 1);
    return Finisher(points, triangles, budget).Run(outline);
}
