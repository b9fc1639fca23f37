// The face clean-up: degenerate faces, direction order, joining of coplanar
// neighbours, and the grouping of flat parts.
#include "conversion/FacePipeline.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/PointIndex.h"
#include "parts/Pgon.h"
#include "system/Message.h"
#include "system/Profile.h"

namespace {

constexpr COLORREF kBarColor = 0x008000;
constexpr int kPackGroup = 100;
// Below this many corners of b a side is looked up by a plain scan.
constexpr int kScanCornersUpTo = 16;

// The direction classes in face order; every other value is "other", last.
constexpr int kClassOrder[] = {0x32,   0x31,   0x12,   0x11,   0x22,   0x21,   0x8211, 0x8212, 0x8221,
                               0x8222, 0x8311, 0x8312, 0x8321, 0x8322, 0x8111, 0x8112, 0x8121, 0x8122,
                               0xF111, 0xF112, 0xF121, 0xF122, 0xF211, 0xF212, 0xF221, 0xF222};

int GroupOfClass(int directionClass)
{
    const int* at = std::find(std::begin(kClassOrder), std::end(kClassOrder), directionClass);
    return int(at - std::begin(kClassOrder));
}

bool SamePoint(const P3& a, const P3& b) { return a == b; }

// The bits of a coordinate with -0 taken as 0 (equal values hash equal).
uint64_t CoordBits(double v)
{
    if (v == 0)
        v = 0;
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

uint64_t Mix(uint64_t h, uint64_t v)
{
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xBF58476D1CE4E5B9ull;
}

uint64_t SideHash(const P3& from, const P3& to)
{
    uint64_t h = 0;
    for (double v : {from.x, from.y, from.z, to.x, to.y, to.z})
        h = Mix(h, CoordBits(v));
    return h;
}

bool HasNaN(const P3& p) { return p.x != p.x || p.y != p.y || p.z != p.z; }

// The sides of a closed polygon bc as (hash, index k of bc[k - 1] -> bc[k]),
// ordered, so that the first index of a side is found by a lookup.
class SideIndex {
public:
    explicit SideIndex(const P3A& bc) : m_bc(bc)
    {
        const P3* p = bc.GetData();
        if (bc.GetSize() <= kScanCornersUpTo)
            return;
        m_sides.reserve(size_t(bc.GetSize()));
        for (int k = 1; k < bc.GetSize(); ++k)
            if (!HasNaN(p[k - 1]) && !HasNaN(p[k]))
                m_sides.push_back({SideHash(p[k - 1], p[k]), k});
        std::sort(m_sides.begin(), m_sides.end());
    }

    // The smallest k >= 1 with bc[k - 1] == from and bc[k] == to, or -1.
    int Find(const P3& from, const P3& to) const
    {
        const P3* p = m_bc.GetData();
        if (m_bc.GetSize() <= kScanCornersUpTo) {
            for (int k = 1; k < m_bc.GetSize(); ++k)
                if (SamePoint(p[k], to) && SamePoint(p[k - 1], from))
                    return k;
            return -1;
        }
        const uint64_t h = SideHash(from, to);
        auto at = std::lower_bound(m_sides.begin(), m_sides.end(), std::pair<uint64_t, int>(h, 0));
        for (; at != m_sides.end() && at->first == h; ++at)
            if (SamePoint(p[at->second], to) && SamePoint(p[at->second - 1], from))
                return at->second;
        return -1;
    }

private:
    const P3A& m_bc;
    std::vector<std::pair<uint64_t, int>> m_sides;
};

// b rotated to start at b[k] (k may be b's count: the start itself).
void AppendRotatedInner(P3A& out, const P3A& b, int k)
{
    const int n = b.GetSize();
    const P3* p = b.GetData();
    // The rotation b[k..n-1], b[0..k-1] without its first and last corner.
    const int total = (n - std::min(k, n)) + k;
    for (int r = 1; r + 1 < total; ++r) {
        const int i = k + r < n ? k + r : k + r - n;
        out.Add(p[i]);
    }
}

// Keeps the first corner and each corner that differs from the one kept
// before it, then opens the outline.
void DropRepeats(P3A& out)
{
    if (out.GetSize() <= 2)
        return;
    P3* p = out.GetData();
    int kept = 1;
    for (int i = 1; i < out.GetSize(); ++i)
        if (!SamePoint(p[i], p[kept - 1]))
            p[kept++] = p[i];
    out.SetSize(kept);
    OpenP3A(out);
}

// The rebuild every step ends with: count faces, addFaces(fresh) adding
// them in order, then the part's first text list.
template <typename AddFaces> void RebuildWithFaces(Parts& part, int count, AddFaces addFaces)
{
    Parts fresh;
    // Room for every face at the first one, instead of copies while growing.
    fresh.m_faces.SetSize(0, std::max(1, count));
    addFaces(fresh);
    fresh += part.Text0ToParts();
    part.MoveFrom(fresh);
}

// Polygons this far ahead of the one added have their corners' vertex
// searches asked to load.
constexpr int kPrefetchAhead = 3;

void PrefetchCorners(const Parts& part, const P3A& polygon)
{
    for (const P3& p : std::as_const(polygon))
        P3A::PrefetchSearch(part.m_vertices, p);
}

void RebuildWith(Parts& part, const P3AArray& polygons, const int* attrs)
{
    RebuildWithFaces(part, polygons.GetSize(), [&](Parts& fresh) {
        const int n = int(polygons.GetSize());
        for (int i = 0; i < n; ++i) {
            if (i + kPrefetchAhead < n)
                PrefetchCorners(fresh, polygons[i + kPrefetchAhead]);
            fresh.AddFace(polygons[i], attrs ? attrs[i] : 0);
        }
    });
}

// The faces that are no degenerate: a quadrilateral closed on its first
// corner counts as a triangle (and loses that corner).
void KeptPolygons(const Parts& part, P3AArray& kept)
{
    kept.SetSize(0, part.GetFaceCount());
    for (int i = 0; i < part.GetFaceCount(); ++i) {
        P3A p = part.GetFacePolygon(i);
        int n = p.GetSize();
        if (n < 3)
            continue;
        const P3* c = p.GetData();
        if (n == 4 && SamePoint(c[3], c[0])) {
            p.SetSize(3);
            n = 3;
        }
        if (n == 3 && (SamePoint(c[1], c[0]) || SamePoint(c[2], c[1]) || SamePoint(c[0], c[2])))
            continue;
        kept.Add(std::move(p));
    }
}

// The face indices in direction order, stable within a class.
std::vector<int> DirectionOrder(const P3A& normals)
{
    const int n = normals.GetSize();
    std::vector<int> group(static_cast<size_t>(n)), order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        group[size_t(i)] = GroupOfClass(normals.GetAt(i).DirectionClass());
        order[size_t(i)] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return group[size_t(a)] < group[size_t(b)]; });
    return order;
}

bool NegativeZero(double v) { return v == 0 && std::signbit(v); }

// Corners equal to an earlier one (0 and -0 alike) take its coordinates,
// as a rebuild's vertex search gives them.
void UnifySignedZeros(P3AArray& polygons)
{
    bool any = false;
    for (int i = 0; i < polygons.GetSize() && !any; ++i) {
        const P3* c = polygons[i].GetData();
        for (int k = 0; k < polygons[i].GetSize(); ++k)
            any = any || NegativeZero(c[k].x) || NegativeZero(c[k].y) || NegativeZero(c[k].z);
    }
    if (!any)
        return;
    std::unordered_map<point_index::Key<3>, P3, point_index::KeyHash<3>> first;
    for (int i = 0; i < polygons.GetSize(); ++i) {
        P3* c = polygons[i].GetData();
        for (int k = 0; k < polygons[i].GetSize(); ++k) {
            point_index::Key<3> key = point_index::KeyOf(c[k]);
            if (point_index::Normalize<3>(key))
                c[k] = first.emplace(key, c[k]).first->second;
        }
    }
}

// The working list of the join runs: faces in slots linked in list order (a
// joined face takes the slot of the first of its pair, so slot order is
// list order), with the slots the last pass made. The polygons stay where
// they were given; a slot names its polygon by index.
class JoinList {
public:
    explicit JoinList(const Parts& part)
    {
        P3A normals;
        Parts_GetFacePolygons(part, m_polygons, normals);
        std::vector<int> order(size_t(m_polygons.GetSize())), attrs(order.size());
        for (int i = 0; i < m_polygons.GetSize(); ++i) {
            order[size_t(i)] = i;
            attrs[size_t(i)] = part.GetFace(i).m_attr;
        }
        Fill(normals, order, attrs);
    }

    // The polygons (taken over) in the given order with their normals and
    // attributes (by polygon index).
    JoinList(P3AArray&& polygons, const P3A& normals, const std::vector<int>& order, const std::vector<int>& attrs)
        : m_polygons(std::move(polygons))
    {
        Fill(normals, order, attrs);
    }

    int Count() const { return m_count; }

    // The two runs of passes; true when a pass ran.
    bool Runs()
    {
        Message progress;
        bool ran = false;
        for (int run = 0; run < 2; ++run)
            for (int counter = 0; counter < Count(); ++counter) {
                ran = ran || Count() >= 2;
                if (!Pass(progress))
                    break;
            }
        return ran;
    }

    // One pass; true when a pair joined.
    bool Pass(Message& progress)
    {
        if (m_count < 2)
            return false;
        const std::vector<int> starts = PairStarts();
        progress.SetTextRange(L"面を結合中 ...", int(starts.size()), kBarColor);
        std::vector<int> made;
        int consumed = -1;
        for (int i : starts) {
            progress.Step();
            if (i == consumed || m_faces[size_t(i)].next < 0)
                continue;
            const int j = m_faces[size_t(i)].next;
            if (!JoinAt(i, j))
                continue;
            made.push_back(i);
            consumed = j;
        }
        m_made = std::move(made);
        return !m_made.empty();
    }

    // The part rebuilt from the list.
    void Rebuild(Parts& part) const
    {
        RebuildWithFaces(part, m_count, [&](Parts& fresh) {
            int ahead = m_count > 0 ? 0 : -1;
            for (int k = 0; k < kPrefetchAhead && ahead >= 0; ++k)
                ahead = m_faces[size_t(ahead)].next;
            for (int i = m_count > 0 ? 0 : -1; i >= 0; i = m_faces[size_t(i)].next) {
                if (ahead >= 0) {
                    PrefetchCorners(fresh, m_polygons[m_faces[size_t(ahead)].polygon]);
                    ahead = m_faces[size_t(ahead)].next;
                }
                fresh.AddFace(m_polygons[m_faces[size_t(i)].polygon], m_faces[size_t(i)].attr);
            }
        });
    }

private:
    struct Slot {
        int polygon = -1;
        P3 normal;
        int attr = 0;
        int next = -1;
        int prev = -1;
    };

    void Fill(const P3A& normals, const std::vector<int>& order, const std::vector<int>& attrs)
    {
        const int n = int(order.size());
        m_faces.clear();
        m_faces.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            const int k = order[size_t(i)];
            m_faces.push_back({k, normals.GetAt(k), attrs[size_t(k)], i + 1, i - 1});
        }
        if (n > 0)
            m_faces.back().next = -1;
        m_count = n;
        m_made.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            m_made[size_t(i)] = i;
    }

    // The first slots of the pairs to test, in list order: every pair that
    // holds a face the last pass made.
    std::vector<int> PairStarts() const
    {
        std::vector<int> starts;
        starts.reserve(m_made.size() * 2);
        for (int s : m_made) {
            const int prev = m_faces[size_t(s)].prev;
            if (prev >= 0 && (starts.empty() || starts.back() != prev))
                starts.push_back(prev);
            if (starts.empty() || starts.back() != s)
                starts.push_back(s);
        }
        return starts;
    }

    bool JoinAt(int i, int j)
    {
        Slot& a = m_faces[size_t(i)];
        Slot& b = m_faces[size_t(j)];
        P3A joined;
        if (!JoinFacePair(m_polygons[a.polygon], a.normal, m_polygons[b.polygon], b.normal, joined))
            return false;
        a.normal = PolygonNormal(joined);
        a.attr = joined.GetSize() > 4 ? 1 : 0;
        m_polygons[a.polygon] = std::move(joined);
        a.next = b.next;
        if (b.next >= 0)
            m_faces[size_t(b.next)].prev = i;
        m_polygons[b.polygon] = P3A();
        b = Slot();
        --m_count;
        return true;
    }

    P3AArray m_polygons;
    std::vector<Slot> m_faces;
    int m_count = 0;
    // Slots made by the last pass, ascending (at the start: every slot).
    std::vector<int> m_made;
};

} // namespace

int OpenP3A(P3A& points)
{
    const int n = points.GetSize();
    if (n < 2)
        return 0;
    if (SamePoint(points.GetData()[n - 1], points.GetData()[0]))
        points.SetSize(n - 1);
    return 1;
}

int P3A_RotateToEdge(P3A& bc, const P3A& b, const P3& p, const P3& q)
{
    const int k = SideIndex(bc).Find(q, p);
    if (k < 0)
        return -1;
    P3A rotated;
    rotated.SetSize(0, b.GetSize());
    const P3* src = b.GetData();
    for (int i = k; i < b.GetSize(); ++i)
        rotated.Add(src[i]);
    for (int i = 0; i < k && i < b.GetSize(); ++i)
        rotated.Add(src[i]);
    bc = rotated;
    return k;
}

int P3A_JoinAtSharedEdge(const P3A& a, const P3A& b, P3A& out)
{
    P3A ac(a), bc(b);
    CloseP3A(ac);
    CloseP3A(bc);
    const SideIndex sides(bc);
    out.RemoveAll();
    out.SetSize(0, a.GetSize() + b.GetSize());
    const P3* pa = ac.GetData();
    for (int k = 1; k < ac.GetSize(); ++k) {
        const P3 p = pa[k - 1], q = pa[k];
        const int m = sides.Find(q, p);
        if (m < 0) {
            out.Add(p);
            continue;
        }
        out.Add(p);
        AppendRotatedInner(out, b, m);
        out.Add(q);
        for (int i = k; i < a.GetSize(); ++i)
            out.Add(a.GetData()[i]);
        DropRepeats(out);
        return 0;
    }
    return 1;
}

P3 PolygonNormal(const P3A& polygon) { return polygon.GetAreaVector().Unit(); }

int Parts_GetFacePolygons(const Parts& part, P3AArray& polygons, P3A& normals)
{
    const int n = part.GetFaceCount();
    polygons.SetSize(n);
    normals.SetSize(n);
    if (n == 0)
        return 0;
    for (int i = 0; i < n; ++i) {
        polygons[i] = part.GetFacePolygon(i);
        normals.GetData()[i] = PolygonNormal(polygons[i]);
    }
    return 1;
}

int Parts_AddFaces(Parts& part, const P3AArray& polygons)
{
    for (int i = 0; i < polygons.GetSize(); ++i)
        part.AddFace(polygons[i], 0);
    return 1;
}

void RebuildFromFaces(Parts& part, const P3AArray& polygons, const CArray<int, int>& attrs)
{
    RebuildWith(part, polygons, attrs.GetData());
}

int Parts_DropDegenerateFaces(Parts& part)
{
    P3AArray kept;
    KeptPolygons(part, kept);
    RebuildWith(part, kept, nullptr);
    return 1;
}

int Parts_SortFacesByDirection(Parts& part)
{
    P3AArray polygons;
    P3A normals;
    Parts_GetFacePolygons(part, polygons, normals);
    P3AArray sorted;
    sorted.SetSize(0, polygons.GetSize());
    for (int i : DirectionOrder(normals))
        sorted.Add(std::move(polygons[i]));
    RebuildWith(part, sorted, nullptr);
    return 1;
}

bool JoinFacePair(const P3A& a, const P3& na, const P3A& b, const P3& nb, P3A& joined)
{
    if (!na.IsNear(nb))
        return false;
    if (P3A_JoinAtSharedEdge(a, b, joined) != 0)
        return false;
    Pgon outline(joined);
    if (!outline.m_planar || !outline.m_convex)
        return false;
    OpenP3A(joined);
    return true;
}

int Parts_JoinFacesPass(Parts1& part)
{
    const int f = part.GetFaceCount();
    if (f < 2)
        return 0;
    Message progress;
    progress.SetTextRange(L"面を結合中 ...", f, part.GetPenColor());
    P3AArray polygons, out;
    P3A normals;
    Parts_GetFacePolygons(part, polygons, normals);
    CArray<int, int> attrs;
    bool joined = false;
    for (int i = 0, j = 1; j < f; ++i, ++j) {
        progress.Step();
        P3A c;
        if (JoinFacePair(polygons[i], normals.GetAt(i), polygons[j], normals.GetAt(j), c)) {
            joined = true;
            out.Add(c);
            attrs.Add(c.GetSize() > 4 ? 1 : 0);
            ++i, ++j;
            // The last face after a joined pair keeps its own attribute.
            if (j == f - 1) {
                out.Add(polygons[j]);
                attrs.Add(part.GetFace(j).m_attr);
            }
            continue;
        }
        out.Add(polygons[i]);
        attrs.Add(part.GetFace(i).m_attr);
        if (j == f - 1) {
            out.Add(polygons[j]);
            attrs.Add(part.GetFace(j).m_attr);
        }
    }
    RebuildFromFaces(part, out, attrs);
    return joined ? 1 : 0;
}

int Parts_JoinCoplanarFaces(Parts1& part)
{
    JoinList list(part);
    if (list.Runs())
        list.Rebuild(part);
    return 1;
}

namespace {

// Drop, sort and join with one rebuild at the end. The rebuilds between the
// steps only renumber the vertices (the last one numbers them anew) and
// give corners equal to an earlier one its coordinates (the zero signs),
// which UnifySignedZeros does here; so the result is the steps' own.
void CleanFaces(Parts1& part)
{
    P3AArray polygons;
    KeptPolygons(part, polygons);
    UnifySignedZeros(polygons);
    const int n = polygons.GetSize();
    P3A normals;
    normals.SetSize(n);
    for (int i = 0; i < n; ++i)
        normals.GetData()[i] = PolygonNormal(polygons[i]);
    const std::vector<int> order = DirectionOrder(normals);
    JoinList list(std::move(polygons), normals, order, std::vector<int>(size_t(n), 0));
    list.Runs();
    list.Rebuild(part);
}

} // namespace

int PartsA_JoinFaces(PartsA& model)
{
    const int n = model.GetCount();
    // A limited vertex search window can keep equal vertices apart, so that
    // the steps' own rebuilds decide the corners: then they run one by one.
    const bool fused = GetProductInt(L"Parts", L"P3A::Search__MaxSearch", -1) < 0;
    Message progress;
    progress.SetTextRange(L"面の結合中 ...", n, kBarColor);
    // The parts are cleaned where they stand; taken once so that no worker
    // touches the list's change stamp.
    Parts1* parts = model.m_parts.GetData();
    // One part (the converter merges its parts into one) starts no team,
    // whose idle members would only spin beside the worker.
#pragma omp parallel for schedule(static) if (n > 1)
    for (int i = 0; i < n; ++i) {
        progress.Step();
        Parts1& work = parts[i];
        if (fused) {
            CleanFaces(work);
            continue;
        }
        Parts_DropDegenerateFaces(work);
        Parts_SortFacesByDirection(work);
        Parts_JoinCoplanarFaces(work);
    }
    return 1;
}

PartsA PartsA_Pack(const PartsA& model)
{
    PartsA result;
    Parts1 flat;
    int merged = 0;
    Message progress;
    progress.SetTextRange(L"Pack ...", model.GetCount(), kBarColor);
    for (int i = 0; i < model.GetCount(); ++i) {
        const Parts1 part = model.GetAt(i);
        const Box3 box = part.GetExtent();
        const double volume = (box.max.x - box.min.x) * (box.max.y - box.min.y) * (box.max.z - box.min.z);
        if (volume == 0) {
            flat.Append(part);
            if (++merged > kPackGroup - 1) {
                result.Add(flat);
                flat = Parts1();
                merged = 0;
            }
        } else {
            result.Add(part);
        }
        progress.Step();
    }
    result.Add(flat);
    return result;
}
