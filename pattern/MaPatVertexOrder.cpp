// The order of a pattern's vertex table: reference vertices first,
// coincident vertices merged, vertices for size-line ends.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "geometry/FlatMap.h"
#include "pattern/MaPat.h"

namespace {

constexpr double kNear = 1e-7;
constexpr WORD kMaxRefVertices = 0xFFFF;

bool Within(const P3& a, const P3& b)
{
    return std::fabs(a.x - b.x) < kNear && std::fabs(a.y - b.y) < kNear && std::fabs(a.z - b.z) < kNear;
}

bool Finite(const P3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

uint64_t Mix(uint64_t h, uint64_t v)
{
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xBF58476D1CE4E5B9ull;
}

// Points bucketed in cubic cells wider than twice the tolerance, so that a
// point within 1e-7 of p lies in p's cell or a neighbour; a query answers
// the indices that pass the exact test, lowest first.
class PointGrid {
public:
    explicit PointGrid(double largest) : m_width(std::max(2e-7 * 1.5, largest * 1e-12)) {}

    void Add(const P3& p, int index)
    {
        if (Finite(p))
            m_cells[Key(Cell(p.x), Cell(p.y), Cell(p.z))].push_back({p, index});
    }

    // The lowest index within 1e-7 of p that accept takes, or -1.
    template <typename Accept> int First(const P3& p, Accept accept) const
    {
        int best = -1;
        ForNear(p, [&](const std::vector<Entry>& cell) {
            for (const Entry& e : cell)
                if ((best < 0 || e.index < best) && Within(e.point, p) && accept(e.index)) {
                    best = e.index;
                    break;
                }
        });
        return best;
    }

    // Every index within 1e-7 of p, ascending.
    void All(const P3& p, std::vector<int>& out) const
    {
        out.clear();
        ForNear(p, [&](const std::vector<Entry>& cell) {
            for (const Entry& e : cell)
                if (Within(e.point, p))
                    out.push_back(e.index);
        });
        std::sort(out.begin(), out.end());
    }

private:
    struct Entry {
        P3 point;
        int index;
    };

    int64_t Cell(double v) const
    {
        const double c = std::floor(v / m_width);
        return int64_t(std::clamp(c, -4e18, 4e18));
    }
    static uint64_t Key(int64_t x, int64_t y, int64_t z) { return Mix(Mix(Mix(0, uint64_t(x)), uint64_t(y)), uint64_t(z)); }

    template <typename Fn> void ForNear(const P3& p, Fn fn) const
    {
        if (!Finite(p))
            return;
        const int64_t cx = Cell(p.x), cy = Cell(p.y), cz = Cell(p.z);
        uint64_t seen[27];
        int count = 0;
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    const uint64_t key = Key(cx + dx, cy + dy, cz + dz);
                    // Two cells whose keys collide share a bucket: visit it once.
                    if (std::find(seen, seen + count, key) != seen + count)
                        continue;
                    seen[count++] = key;
                    auto at = m_cells.find(key);
                    if (at != m_cells.end())
                        fn(at->second);
                }
    }

    double m_width;
    std::unordered_map<uint64_t, std::vector<Entry>> m_cells;
};

double Largest(const P3& p)
{
    double m = 0;
    for (double v : {p.x, p.y, p.z})
        if (std::isfinite(v))
            m = std::max(m, std::fabs(v));
    return m;
}

// The exact key of a vertex for merging: its component and point, -0 as 0.
struct SameKey {
    int comp;
    P3 p;
    bool operator==(const SameKey& o) const { return comp == o.comp && p == o.p; }
};

struct SameKeyHash {
    size_t operator()(const SameKey& k) const
    {
        uint64_t h = Mix(0, uint64_t(uint32_t(k.comp)));
        for (double v : {k.p.x, k.p.y, k.p.z}) {
            if (v == 0)
                v = 0;
            uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            h = Mix(h, bits);
        }
        return size_t(h);
    }
};

bool HasNaN(const P3& p) { return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z); }

bool RefsSet(const MaVert& v)
{
    const Vector3<int> r = v.GetIndices();
    return r.x >= 0 && r.y >= 0 && r.z >= 0;
}

} // namespace

namespace {

// The pattern's vertices that take accepts, in cells wide enough for them
// and the points.
PointGrid VertexGridOf(const MaPat& pat, const P3A& points, const std::function<bool(int)>& take)
{
    double largest = 0;
    for (int k = 0; k < points.GetSize(); ++k)
        largest = std::max(largest, Largest(points.GetAt(k)));
    for (int i = 0; i < pat.GetVertCount(); ++i)
        if (const MaVert* v = pat.GetVert(i))
            largest = std::max(largest, Largest(v->GetPosition()));
    PointGrid grid(largest);
    for (int i = 0; i < pat.GetVertCount(); ++i)
        if (const MaVert* v = pat.GetVert(i); v && take(i))
            grid.Add(v->GetPosition(), i);
    return grid;
}

// Up to this many points a scan of the vertices costs less than a grid.
constexpr int kScanPointsUpTo = 32;

double LargestOf(const P3A& points)
{
    double largest = 0;
    for (int k = 0; k < points.GetSize(); ++k)
        largest = std::max(largest, Largest(points.GetAt(k)));
    return largest;
}

// For each point whether a vertex lies within 1e-7 of it: each vertex
// tested against the points (a few scanned, more in a grid of the points).
std::vector<char> EndsNearVertices(const MaPat& pat, const P3A& points)
{
    const int n = points.GetSize();
    std::vector<char> near(size_t(n), 0);
    if (n == 0)
        return near;
    PointGrid grid(LargestOf(points));
    for (int k = 0; k < n; ++k)
        grid.Add(points.GetAt(k), k);
    std::vector<int> found;
    for (int i = 0; i < pat.GetVertCount(); ++i) {
        const MaVert* v = pat.GetVert(i);
        if (!v)
            continue;
        const P3 p = v->GetPosition();
        if (n <= kScanPointsUpTo) {
            for (int k = 0; k < n; ++k)
                near[size_t(k)] |= Within(points.GetAt(k), p);
            continue;
        }
        grid.All(p, found);
        for (int k : found)
            near[size_t(k)] = 1;
    }
    return near;
}

// For each point the lowest index of the vertices that take within 1e-7 of
// it, or -1.
std::vector<int> FirstVerticesNear(const MaPat& pat, const P3A& points, const std::function<bool(int)>& take)
{
    const int n = points.GetSize();
    std::vector<int> first(size_t(n), -1);
    if (n == 0)
        return first;
    if (n > kScanPointsUpTo) {
        const PointGrid grid = VertexGridOf(pat, points, take);
        for (int k = 0; k < n; ++k)
            first[size_t(k)] = grid.First(points.GetAt(k), [](int) { return true; });
        return first;
    }
    // One pass over the vertices in order, each held against the points
    // not found yet: no copy of the table's positions.
    int open = n;
    for (int i = 0; i < pat.GetVertCount() && open > 0; ++i) {
        const MaVert* v = pat.GetVert(i);
        if (!v || !take(i))
            continue;
        const P3 at = v->GetPosition();
        for (int k = 0; k < n; ++k)
            if (first[size_t(k)] < 0 && Within(at, points.GetAt(k))) {
                first[size_t(k)] = i;
                --open;
            }
    }
    return first;
}

} // namespace

bool MaPat::IsProtectedVertex(int i) const
{
    const MaVert* v = GetVert(i);
    if (!v || v->GetComp() < 0 || v->GetComp() >= GetCompCount())
        return false;
    const MaComp* comp = GetComp(v->GetComp());
    return !comp || comp->GetType() == 1;
}

void MaPat::ReplaceVerts(std::vector<std::unique_ptr<MaVert>> verts)
{
    Verts = std::move(verts);
    const int n = int(Verts.size());
    for (int i = 0; i < n; ++i) {
        Verts[size_t(i)]->SetNo(i + 1);
        Verts[size_t(i)]->MakeText();
    }
}

bool MaPat::RemapVertexRefs(const CArray<int, int>& map)
{
    auto remap = [&](int v) { return v >= 0 && v < map.GetSize() ? map[v] : v; };
    // One thread: each record's line is a fresh allocation, and threads
    // spent their time in the allocator and in page faults (slower than one
    // thread on a busy machine).
    const int faces = int(Faces.size()), edges = int(Edges.size());
    // One buffer for the corners of every face: the face copies it into its own.
    CDWordArray corners;
    for (int i = 0; i < faces; ++i) {
        MaFace* f = Faces[size_t(i)].get();
        if (!f)
            continue;
        const FaceCorners& list = f->GetVertices();
        corners.SetSize(list.GetSize());
        std::copy(list.begin(), list.end(), corners.GetData());
        for (INT_PTR k = 0; k < corners.GetSize(); ++k)
            corners[k] = DWORD(remap(int(corners[k])));
        f->SetVertices(corners);
        f->MakeText();
    }
    for (int i = 0; i < edges; ++i) {
        MaEdge* e = Edges[size_t(i)].get();
        if (!e)
            continue;
        e->SetStart(remap(e->GetStart()));
        e->SetEnd(remap(e->GetEnd()));
        e->MakeText();
    }
    return true;
}

namespace {

// The first kept record at each (component, exact point): positions in the
// kept list, the keys read from the records there.
class FirstAtKey {
public:
    FirstAtKey(const std::vector<std::unique_ptr<MaVert>>& kept, size_t count) : m_kept(kept) { m_table.Reset(count); }
    // The position of the first record of the key; -1, the key noted as
    // at's, when there is none yet.
    int FindOrAdd(const SameKey& key, int at)
    {
        IndexSlot& s = m_table.Probe(SpreadHash64(SameKeyHash()(key)), [this, &key](const IndexSlot& s) {
            const MaVert& v = *m_kept[s.at];
            return SameKey{v.GetComp(), v.GetPosition()} == key;
        });
        if (s.Used())
            return int(s.at);
        s.at = uint32_t(at);
        m_table.Added();
        return -1;
    }

private:
    const std::vector<std::unique_ptr<MaVert>>& m_kept;
    FlatTable<IndexSlot> m_table;
};

// The vertices with their references set, those of one component at one
// exact point merged into the first: the kept records moved to the front
// of verts in order and the rest dropped, map from the old positions to the
// kept ones (-1 for a record dropped). Answers how many of the first r were
// merged away.
int MergeCoincident(std::vector<std::unique_ptr<MaVert>>& verts, int r, CArray<int, int>& map)
{
    const int n = int(verts.size());
    int merged = 0;
    map.SetSize(n);
    FirstAtKey first(verts, verts.size());
    size_t kept = 0;
    for (int a = 0; a < n; ++a) {
        map[a] = -1;
        const MaVert* v = verts[size_t(a)].get();
        if (!v || !RefsSet(*v))
            continue;
        const SameKey key{v->GetComp(), v->GetPosition()};
        const int at = HasNaN(key.p) ? -1 : first.FindOrAdd(key, int(kept));
        if (at >= 0) {
            map[a] = at;
            merged += a < r ? 1 : 0;
            continue;
        }
        map[a] = int(kept);
        // kept <= a: the front holds the kept records alone.
        if (kept != size_t(a))
            verts[kept] = std::move(verts[size_t(a)]);
        ++kept;
    }
    verts.resize(kept);
    return merged;
}

} // namespace

bool MaPat::MergeSameVertices()
{
    const int r = WORD(RefVertexCount);
    CArray<int, int> map;
    RefVertexCount = SHORT(WORD(r - MergeCoincident(Verts, r, map)));
    ReplaceVerts(std::move(Verts));
    RemapVertexRefs(map);
    ClearCaches();
    return true;
}

bool MaPat::OrderVertices(const P3A& points)
{
    const int r = WORD(RefVertexCount);
    const int v = GetVertCount(), n = points.GetSize();
    RefVertexCount = SHORT(WORD(std::min<int>(r + n, kMaxRefVertices)));
    CArray<int, int> map;
    map.SetSize(v + n);
    for (int i = 0; i < v + n; ++i)
        map[i] = -1;
    const std::vector<int> firstNear = FirstVerticesNear(*this, points, [this](int i) { return !IsProtectedVertex(i); });
    std::vector<std::unique_ptr<MaVert>> order;
    // Each point may place a vertex a second time.
    order.reserve(size_t(v) + size_t(n));
    // A record moves to its first place; a vertex placed again is a copy.
    auto copy = [&](int i) {
        std::unique_ptr<MaVert> record = Verts[size_t(i)] ? std::move(Verts[size_t(i)])
                                                          : std::make_unique<MaVert>(*order[size_t(map[i])]);
        map[i] = int(order.size());
        order.push_back(std::move(record));
    };
    for (int i = 0; i < r && i < v; ++i)
        if (Verts[size_t(i)])
            copy(i);
    for (int k = 0; k < n; ++k)
        if (firstNear[size_t(k)] >= 0)
            copy(firstNear[size_t(k)]);
    for (int i = 0; i < v; ++i)
        if (map[i] < 0 && Verts[size_t(i)])
            copy(i);
    // The merge of coincident vertices runs on the new order before any
    // line is made: the records and the faces and edges are written once,
    // through both maps.
    const int refs = WORD(RefVertexCount);
    // Every record now lives in order.
    Records<MaVert>().swap(Verts);
    CArray<int, int> merge;
    RefVertexCount = SHORT(WORD(refs - MergeCoincident(order, refs, merge)));
    for (int i = 0; i < v + n; ++i)
        if (map[i] >= 0 && map[i] < merge.GetSize())
            map[i] = merge[map[i]];
    ReplaceVerts(std::move(order));
    RemapVertexRefs(map);
    if (WORD(RefVertexCount) > GetVertCount())
        RefVertexCount = SHORT(WORD(GetVertCount()));
    ClearCaches();
    return true;
}

bool MaPat::SetReferenceVertices(const P3A& points)
{
    RefVertexCount = 0;
    return OrderVertices(points);
}

bool MaPat::AddSizPEndVertices()
{
    P3A added, ends;
    for (const auto& s : SizPs)
        if (s) {
            ends.Add(s->GetStartPoint());
            ends.Add(s->GetEndPoint());
        }
    // The vertices pass once over the few ends; those added here are found
    // in a grid of their own.
    const std::vector<char> atVertex = EndsNearVertices(*this, ends);
    PointGrid grid(LargestOf(ends));
    auto any = [](int) { return true; };
    int next = 0;
    const auto near = [&](const P3& p) { return atVertex[size_t(next++)] || grid.First(p, any) >= 0; };
    for (int k = 0; k < GetSizPCount(); ++k) {
        const MaSizP* s = SizPs[size_t(k)].get();
        if (!s)
            continue;
        const bool atStart = near(s->GetStartPoint());
        const bool atEnd = near(s->GetEndPoint());
        if (atStart && atEnd)
            continue;
        const P3 ends[2] = {s->GetStartPoint(), s->GetEndPoint()};
        const Vector3<int> refs[2] = {s->GetStartRef(), s->GetEndRef()};
        const bool missing[2] = {!atStart, !atEnd};
        const int count = GetVertCount();
        for (int e = 0; e < 2; ++e) {
            if (!missing[e])
                continue;
            CString line;
            line.Format(L"%d %d %d %d", count + 1 + e, refs[e].x + 1, refs[e].y + 1, refs[e].z + 1);
            MaVert record(line);
            record.SetIndices(refs[e]);
            record.SetPosition(ends[e]);
            record.MakeText();
            AddVert(record);
            Verts.back()->SetPosition(ends[e]);
            grid.Add(ends[e], GetVertCount() - 1);
            added.Add(ends[e]);
        }
    }
    if (!added.IsEmpty()) {
        Relink();
        OrderVertices(added);
    }
    ClearCaches();
    return !added.IsEmpty();
}

bool MaPat::FindVerticesAt(const P3A& points, CArray<int, int>& found) const
{
    found.RemoveAll();
    const PointGrid grid = VertexGridOf(*this, points, [](int) { return true; });
    std::vector<int> near;
    for (int k = 0; k < points.GetSize(); ++k) {
        grid.All(points.GetAt(k), near);
        for (int i : near)
            found.Add(i);
    }
    return found.GetSize() > 0;
}

bool MaPat::CollectPartsPoints(const PartsA& parts, P3A& points)
{
    points.RemoveAll();
    std::unordered_set<SameKey, SameKeyHash> seen;
    bool any = false;
    for (int i = 0; i < parts.GetCount(); ++i) {
        const Parts1& part = parts.m_parts.GetData()[i];
        for (int k = 0; k < part.GetPointCount(); ++k) {
            any = true;
            const P3 p = part.GetPointPos(k);
            if (HasNaN(p) || seen.insert(SameKey{0, p}).second)
                points.Add(p);
        }
    }
    return any;
}

bool MaPat::FindPartsVertices(const PartsA& parts, CArray<int, int>& found) const
{
    found.RemoveAll();
    if (parts.GetCount() == 0)
        return false;
    P3A points;
    if (!CollectPartsPoints(parts, points))
        return false;
    return FindVerticesAt(points, found);
}

bool MaPat::SetVerticesSharp(const CArray<int, int>& vertices, int flag)
{
    for (INT_PTR k = 0; k < vertices.GetSize(); ++k)
        if (MaVert* v = GetVert(vertices[k])) {
            v->SetSharp(flag);
            v->MakeText();
        }
    ClearCaches();
    return true;
}
