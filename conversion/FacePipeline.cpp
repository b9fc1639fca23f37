// The face clean-up: degenerate faces, direction order, joining of coplanar
// neighbours, and the grouping of flat parts.
#include "conversion/FacePipeline.h"

#include <omp.h>

#include <algorithm>
#include <iterator>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/EqualPoints.h"
#include "geometry/ExactRoom.h"
#include "geometry/P3ASearch.h"
#include "parts/PgonOutline.h"
#include "system/Message.h"
#include "system/MessageSteps.h"
#include "system/TeamLoop.h"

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

// Below this many faces a loop over them runs on one thread.
constexpr int kFacesParallelFrom = 32768;

// Polygons in one block of corners: polygon i is corners[first[i]] up to
// corners[first[i + 1]]. A model's million faces cost two allocations
// instead of one list each.
struct PolygonBlock {
    std::vector<P3> corners;
    std::vector<size_t> first{0};

    int Count() const { return int(first.size()) - 1; }
    const P3* Corners(int i) const { return corners.data() + first[size_t(i)]; }
    // Appends the polygon; its index.
    int Add(const P3* p, int n)
    {
        corners.insert(corners.end(), p, p + n);
        first.push_back(corners.size());
        return Count() - 1;
    }
    int Size(int i) const { return int(first[size_t(i) + 1] - first[size_t(i)]); }
    P3A ToP3A(int i) const
    {
        P3A out;
        out.SetSize(0, std::max(1, Size(i)));
        for (int k = 0; k < Size(i); ++k)
            out.Add(Corners(i)[k]);
        return out;
    }
};

bool NegativeZero(double v) { return v == 0 && std::signbit(v); }

bool HasNegativeZero(const P3& p) { return NegativeZero(p.x) || NegativeZero(p.y) || NegativeZero(p.z); }

// Corner positions of a face as GetFacePolygon reads them: the origin for a
// vertex index outside the table.
class FaceCornerList {
public:
    explicit FaceCornerList(const Parts& part)
        : m_table(std::as_const(part.m_vertices).GetData()), m_count(part.m_vertices.GetSize())
    {
    }
    // Moved only: a unified table stays where it is when its vector moves.
    FaceCornerList(const FaceCornerList&) = delete;
    FaceCornerList(FaceCornerList&&) = default;

    P3 operator()(int v) const { return v >= 0 && v < m_count ? m_table[v] : m_origin; }

    // Corners equal to an earlier one of the faces' kept corners (kept[f]
    // leading corners of face f, in face order; 0 and -0 alike) take its
    // coordinates, as a rebuild's vertex search gives them. All corners of
    // one vertex take the same, so a vertex is looked up once, into a table
    // of its own.
    void UnifySignedZeros(const Face* faces, const std::vector<int>& kept)
    {
        if (!std::any_of(m_table, m_table + m_count, HasNegativeZero))
            return;
        m_own.assign(m_table, m_table + m_count);
        // The places of the table, and the origin after them, in the order
        // of their first corner: each takes the position of the first place
        // so visited that is equal to it (the classes of equal points by
        // FirstEqualPoints, worked bucket by bucket), which keeps its own.
        const size_t origin = size_t(m_count);
        const std::vector<int> equal = FirstEqualPoints(m_own.data(), m_count, &m_origin, 1);
        const auto point = [&](size_t at) -> P3& { return at < origin ? m_own[at] : m_origin; };
        std::vector<unsigned char> done(origin + 1, 0);
        std::vector<int> firstVisited(origin + 1, -1);
        for (size_t f = 0; f < kept.size(); ++f) {
            const int* v = faces[f].m_vertices.GetData();
            for (int k = 0; k < kept[f]; ++k) {
                const size_t at = v[k] >= 0 && v[k] < m_count ? size_t(v[k]) : origin;
                if (done[at])
                    continue;
                done[at] = 1;
                int& chosen = firstVisited[size_t(equal[at])];
                if (chosen < 0)
                    chosen = int(at);
                point(at) = point(size_t(chosen));
            }
        }
        m_table = m_own.data();
    }

    // The table's vertex count and its points (the origin standing for an
    // index outside them).
    int Count() const { return m_count; }
    const P3* Table() const { return m_table; }
    const P3& Origin() const { return m_origin; }

private:
    const P3* m_table;
    int m_count;
    P3 m_origin;
    std::vector<P3> m_own;
};

// The corners of a face that stay when degenerate faces go, 0 when it goes:
// fewer than 3 corners go, a quadrilateral closed on its first corner counts
// as a triangle (and loses that corner), a triangle with two equal corners
// goes.
int KeptCornerCount(const Face& face, const FaceCornerList& at)
{
    int n = int(face.m_vertices.GetSize());
    if (n < 3)
        return 0;
    const int* v = face.m_vertices.GetData();
    if (n == 4 && SamePoint(at(v[3]), at(v[0])))
        n = 3;
    if (n == 3 && (SamePoint(at(v[1]), at(v[0])) || SamePoint(at(v[2]), at(v[1])) || SamePoint(at(v[0]), at(v[2]))))
        return 0;
    return n;
}

// Every corner of a face, also of one without corners.
int AllCornerCount(const Face& face, const FaceCornerList&) { return int(face.m_vertices.GetSize()); }

// The leading corners of each face that stay, by keep(face, corners).
template <typename Keep> std::vector<int> KeptCounts(const Parts& part, const FaceCornerList& at, Keep keep)
{
    const int n = part.GetFaceCount();
    const Face* faces = std::as_const(part.m_faces).GetData();
    std::vector<int> kept(static_cast<size_t>(n));
    ForEachIndex(n, kFacesParallelFrom, [&](int i) { kept[size_t(i)] = keep(faces[i], at); });
    return kept;
}

// The faces' polygons in face order; keep(face, corners) gives how many
// leading corners of a face stay, 0 dropping the face (with dropEmpty).
template <typename Keep> PolygonBlock FacePolygons(const Parts& part, Keep keep, bool dropEmpty)
{
    const int n = part.GetFaceCount();
    const Face* faces = std::as_const(part.m_faces).GetData();
    const FaceCornerList at(part);
    const std::vector<int> kept = KeptCounts(part, at, keep);
    PolygonBlock block;
    std::vector<size_t> from(static_cast<size_t>(n));
    block.first.reserve(size_t(n) + 1);
    for (int i = 0; i < n; ++i) {
        from[size_t(i)] = block.first.back();
        if (!dropEmpty || kept[size_t(i)] > 0)
            block.first.push_back(block.first.back() + size_t(kept[size_t(i)]));
    }
    block.corners.resize(block.first.back());
    ForEachIndex(n, kFacesParallelFrom, [&](int i) {
        const int* v = faces[i].m_vertices.GetData();
        P3* out = block.corners.data() + from[size_t(i)];
        for (int k = 0; k < kept[size_t(i)]; ++k)
            out[k] = at(v[k]);
    });
    return block;
}

// The faces that are no degenerate, as P3A lists.
void KeptPolygons(const Parts& part, P3AArray& kept)
{
    const PolygonBlock block = FacePolygons(part, KeptCornerCount, true);
    kept.SetSize(0, std::max(1, block.Count()));
    for (int i = 0; i < block.Count(); ++i)
        kept.Add(block.ToP3A(i));
}

// The place of a normal's direction class in the face order.
unsigned char DirectionGroup(const P3& normal) { return static_cast<unsigned char>(GroupOfClass(normal.DirectionClass())); }

// The indices in the order of their direction groups, stable within a
// group (a counting sort over the groups).
std::vector<int> GroupOrder(const std::vector<unsigned char>& group)
{
    constexpr int kGroups = int(std::size(kClassOrder)) + 1;
    const int n = int(group.size());
    std::vector<int> start(kGroups + 1, 0);
    for (unsigned char g : group)
        ++start[size_t(g) + 1];
    for (int g = 1; g <= kGroups; ++g)
        start[size_t(g)] += start[size_t(g) - 1];
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(start[group[size_t(i)]]++)] = i;
    return order;
}

// The face indices in direction order, stable within a class.
std::vector<int> DirectionOrder(const P3* normals, int n)
{
    std::vector<unsigned char> group(static_cast<size_t>(n));
    ForEachIndex(n, kFacesParallelFrom, [&](int i) { group[size_t(i)] = DirectionGroup(normals[i]); });
    return GroupOrder(group);
}

// The working list of the join runs: faces in slots linked in list order (a
// joined face takes the slot of the first of its pair, so slot order is
// list order), with the slots the last pass made. The given polygons are
// the leading corners of the part's faces, read where they stand (the part
// stays unchanged while the list lives); a slot names its polygon by index,
// a face's index or, at or above the face count, an outline made by a join.
class JoinList {
public:
    // Every face of the part with every corner and its own attribute, in
    // face order.
    explicit JoinList(const Parts& part) : JoinList(part, AllCornerCount)
    {
        const int n = int(m_kept.size());
        std::vector<int> faces(static_cast<size_t>(n)), attrs(faces.size());
        for (int i = 0; i < n; ++i) {
            faces[size_t(i)] = i;
            attrs[size_t(i)] = m_faceData[i].m_attr;
        }
        Fill(faces, faces, attrs);
    }

    // The faces that are no degenerate (KeptCornerCount) in direction
    // order, every attribute 0, their corners' zero signs unified: the
    // list the drop, sort and join steps would leave to the join.
    static JoinList Cleaning(const Parts& part)
    {
        JoinList list(part, KeptCornerCount);
        list.m_at.UnifySignedZeros(list.m_faceData, list.m_kept);
        std::vector<int> faces;
        faces.reserve(list.m_kept.size());
        for (size_t i = 0; i < list.m_kept.size(); ++i)
            if (list.m_kept[i] > 0)
                faces.push_back(int(i));
        const std::vector<int> order = GroupOrder(list.DirectionGroups(faces));
        list.Fill(faces, order, std::vector<int>(faces.size(), 0));
        return list;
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

    // One pass; true when a pair joined. Whether a pair joins depends on
    // its two outlines alone, and a pair's outlines stay until its first
    // slot is reached (a join changes only its own pair), so with threads
    // to spare the pairs are tested up front, in parallel, and joined in
    // list order.
    bool Pass(Message& progress)
    {
        if (m_count < 2)
            return false;
        const std::vector<int> starts = PairStarts();
        progress.SetTextRange(L"面を結合中 ...", int(starts.size()), kBarColor);
        const bool ahead = int(starts.size()) >= kFacesParallelFrom && omp_get_max_threads() > 1 && !omp_in_parallel();
        std::vector<Found> found;
        std::vector<FoundAt> joining;
        if (ahead)
            joining = JoiningPairs(starts, found);
        std::vector<int> made;
        int consumed = -1;
        size_t at = 0;
        P3A scratchA, scratchB, own;
        MessageSteps steps(progress);
        for (size_t k = 0; k < starts.size(); ++k) {
            steps.Step();
            const int i = starts[k];
            const FoundAt* ready = nullptr;
            if (ahead && at < joining.size() && joining[at].start == int(k))
                ready = &joining[at++];
            if (i == consumed || m_faces[size_t(i)].next < 0)
                continue;
            const int next = m_faces[size_t(i)].next;
            if (ready) {
                const Found& from = found[size_t(ready->thread)];
                const int o = ready->outline;
                Join(i, from.outlines.Corners(o), from.outlines.Size(o));
            } else if (!ahead && Joins(i, own, scratchA, scratchB)) {
                Join(i, own.GetData(), own.GetSize());
            } else {
                continue;
            }
            consumed = next;
            made.push_back(i);
        }
        steps.Flush();
        m_made = std::move(made);
        return !m_made.empty();
    }

    // The part rebuilt from the list through AddFace.
    void Rebuild(Parts& part) const
    {
        RebuildWithFaces(part, m_count, [&](Parts& fresh) {
            P3A scratch;
            for (int i = m_count > 0 ? 0 : -1; i >= 0; i = m_faces[size_t(i)].next)
                fresh.AddFace(Outline(m_faces[size_t(i)].polygon, scratch), m_faces[size_t(i)].attr);
        });
    }

    // The faces of the part Rebuild makes, its vertices numbered in corner
    // order through an exact-match hash: the answers of AddFace's searches
    // on a table without a window, whose points are all different. The
    // calling thread's search state moves as those searches move it, window
    // standing for the window setting read at the clean-up's start.
    struct Numbered {
        std::vector<P3> vertices;
        std::vector<int> corners, first{0}, attrs;
    };
    // The corners were read from a table of tableSize vertices (the origin
    // standing for an index outside it): room for that many at once.
    Numbered Number(int window, int tableSize) const
    {
        Numbered out;
        size_t corners = 0;
        for (int i = m_count > 0 ? 0 : -1; i >= 0; i = m_faces[size_t(i)].next)
            corners += size_t(Size(m_faces[size_t(i)].polygon));
        out.corners.reserve(corners);
        out.first.reserve(size_t(m_count) + 1);
        out.attrs.reserve(size_t(m_count));
        const size_t distinct = std::min(corners, size_t(tableSize) + 1);
        out.vertices.reserve(distinct);
        // Every point a corner reads (the table, then the origin and the
        // joined outlines' corners) and the first equal one of each, found
        // bucket by bucket: an index of the vertices made would cost a cache
        // miss a vertex. A vertex is made at the first corner of its
        // position.
        const size_t tableCount = size_t(m_at.Count());
        std::vector<P3> more;
        more.reserve(1 + m_joined.corners.size());
        more.push_back(m_at.Origin());
        more.insert(more.end(), m_joined.corners.begin(), m_joined.corners.end());
        const std::vector<int> firstEqual = FirstEqualPoints(m_at.Table(), int(tableCount), more.data(), int(more.size()));
        const auto pointAt = [&](size_t at) -> const P3& { return at < tableCount ? m_at.Table()[at] : more[at - tableCount]; };
        std::vector<int> made(firstEqual.size(), -1);
        for (int i = m_count > 0 ? 0 : -1; i >= 0; i = m_faces[size_t(i)].next) {
            ForEachCornerPoint(m_faces[size_t(i)].polygon, [&](size_t at) {
                const int before = int(out.vertices.size());
                const P3& p = pointAt(at);
                // A NaN equals nothing: each of its corners makes a vertex.
                int* known = HasNaN(p) ? nullptr : &made[size_t(firstEqual[at])];
                FollowP3ASearch(before, known ? *known : -1, window);
                if (!known || *known < 0) {
                    out.vertices.push_back(p);
                    if (known)
                        *known = before;
                }
                out.corners.push_back(known ? *known : before);
            });
            out.first.push_back(int(out.corners.size()));
            out.attrs.push_back(m_faces[size_t(i)].attr);
        }
        return out;
    }

    // The part made of the numbered faces, as Rebuild makes it; the faces
    // are written over those of room (as many or more), whose spare room
    // goes back when it outweighs the faces. The part takes the numbered
    // vertices' list itself, its spare room given back unless a sliver of
    // a long list (a small part keeps exactly its vertices).
    static void RebuildNumbered(Parts& part, Numbered&& numbered, std::vector<Face>&& room)
    {
        const int count = int(numbered.attrs.size());
        RebuildWithFaces(part, count, [&](Parts& fresh) {
            const int nv = int(numbered.vertices.size());
            std::vector<P3>& vertices = fresh.m_vertices.Items().Vector();
            vertices = std::move(numbered.vertices);
            if (vertices.capacity() - vertices.size() > vertices.size() / 64)
                vertices.shrink_to_fit();
            SetSizeExactly(fresh.m_vertexFlags, nv);
            std::fill_n(fresh.m_vertexFlags.GetData(), nv, DWORD(1));
            std::vector<Face>& list = fresh.m_faces.Items().Vector();
            list = std::move(room);
            list.resize(size_t(count));
            TrimSpareRoom(fresh.m_faces);
            Face* faces = list.data();
            const int* first = numbered.first.data();
            ForEachIndex(count, kFacesParallelFrom, [&](int f) {
                const int n = first[f + 1] - first[f];
                faces[f].m_attr = numbered.attrs[size_t(f)];
                faces[f].m_extra = -1;
                faces[f].m_vertices.SetSize(n);
                faces[f].m_edges.SetSize(n);
                std::copy_n(numbered.corners.data() + first[f], n, faces[f].m_vertices.GetData());
                std::fill_n(faces[f].m_edges.GetData(), n, -1);
            });
        });
    }

private:
    // No normal: a slot's is its outline's, worked out where a pair is
    // tested, which keeps the list at 16 bytes a face.
    struct Slot {
        int polygon = -1;
        int attr = 0;
        int next = -1;
        int prev = -1;
    };
    static_assert(sizeof(Slot) == 4 * sizeof(int));

    // The faces' kept corner counts by keep(face, corners); no slots yet.
    template <typename Keep>
    JoinList(const Parts& part, Keep keep)
        : m_faceData(std::as_const(part.m_faces).GetData()), m_at(part), m_kept(KeptCounts(part, m_at, keep))
    {
    }

    // Slot i holds face faces[order[i]] with attribute attrs[order[i]].
    void Fill(const std::vector<int>& faces, const std::vector<int>& order, const std::vector<int>& attrs)
    {
        const int n = int(order.size());
        m_faces.clear();
        m_faces.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            const size_t k = size_t(order[size_t(i)]);
            m_faces.push_back({faces[k], attrs[k], i + 1, i - 1});
        }
        if (n > 0)
            m_faces.back().next = -1;
        m_count = n;
        m_made.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            m_made[size_t(i)] = i;
    }

    int FaceCount() const { return int(m_kept.size()); }

    // The corner count of polygon k.
    int Size(int k) const
    {
        return k < FaceCount() ? m_kept[size_t(k)] : m_joined.Size(k - FaceCount());
    }

    // Calls fn with each corner of polygon k in order.
    template <typename Fn> void ForEachCorner(int k, Fn fn) const
    {
        if (k >= FaceCount()) {
            const int j = k - FaceCount();
            std::for_each(m_joined.Corners(j), m_joined.Corners(j) + m_joined.Size(j), fn);
            return;
        }
        const int* v = m_faceData[k].m_vertices.GetData();
        for (int c = 0; c < m_kept[size_t(k)]; ++c)
            fn(m_at(v[c]));
    }

    // Calls fn with the place of each corner of polygon k, in order, among
    // the table's points, the origin after them and the joined outlines'
    // corners after it.
    template <typename Fn> void ForEachCornerPoint(int k, Fn fn) const
    {
        const size_t count = size_t(m_at.Count());
        if (k >= FaceCount()) {
            const int j = k - FaceCount();
            const size_t from = count + 1 + m_joined.first[size_t(j)];
            for (int c = 0; c < m_joined.Size(j); ++c)
                fn(from + size_t(c));
            return;
        }
        const int* v = m_faceData[k].m_vertices.GetData();
        for (int c = 0; c < m_kept[size_t(k)]; ++c)
            fn(v[c] >= 0 && size_t(v[c]) < count ? size_t(v[c]) : count);
    }

    // Polygon k copied into scratch.
    const P3A& Outline(int k, P3A& scratch) const
    {
        // Copied over the scratch list's own room: a loop reusing it
        // allocates only for a longer polygon.
        scratch.SetSize(Size(k));
        P3* out = scratch.GetData();
        ForEachCorner(k, [&out](const P3& p) { *out++ = p; });
        return scratch;
    }

    // The direction group of each face named, by its PolygonNormal (the
    // normals themselves are not kept: a byte a face instead of 24).
    std::vector<unsigned char> DirectionGroups(const std::vector<int>& faces) const
    {
        const int n = int(faces.size());
        std::vector<unsigned char> group(static_cast<size_t>(n));
        ForEachIndexWith<P3A>(n, kFacesParallelFrom, [&](int i, P3A& scratch) {
            group[size_t(i)] = DirectionGroup(PolygonNormal(Outline(faces[size_t(i)], scratch)));
        });
        return group;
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

    // Whether slot i joins the slot after it; joined receives the outline.
    // The scratch lists hold given polygons while they are tested.
    bool Joins(int i, P3A& joined, P3A& scratchA, P3A& scratchB) const
    {
        const Slot& a = m_faces[size_t(i)];
        const Slot& b = m_faces[size_t(a.next)];
        const P3 na = PolygonNormal(Outline(a.polygon, scratchA)), nb = PolygonNormal(Outline(b.polygon, scratchB));
        return JoinFacePair(scratchA, na, scratchB, nb, joined);
    }

    // The pairs one thread found joining: positions in starts and outlines,
    // in the order found.
    struct Found {
        std::vector<int> starts;
        PolygonBlock outlines;
    };
    // A joining pair: its position in starts and where its outline is.
    struct FoundAt {
        int start;
        int thread;
        int outline;
    };

    // The pairs that join, ascending by position in starts; found receives
    // their outlines.
    std::vector<FoundAt> JoiningPairs(const std::vector<int>& starts, std::vector<Found>& found) const
    {
        const int n = int(starts.size());
        found.assign(n < kFacesParallelFrom ? 1 : size_t(std::max(1, omp_get_max_threads())), Found());
        // The lists grow with the pairs found: most models join few of
        // their faces, and room for every pair is a model's size again.
        struct Scratch {
            P3A a, b, joined;
        };
        ForEachIndexWith<Scratch>(n, kFacesParallelFrom, [&](int k, Scratch& s) {
            if (m_faces[size_t(starts[size_t(k)])].next < 0 || !Joins(starts[size_t(k)], s.joined, s.a, s.b))
                return;
            // A short list runs outside any region, on found's one entry.
            Found& mine = n < kFacesParallelFrom ? found[0] : found[size_t(omp_get_thread_num()) % found.size()];
            mine.starts.push_back(k);
            mine.outlines.Add(s.joined.GetData(), s.joined.GetSize());
        });
        std::vector<FoundAt> all;
        for (size_t t = 0; t < found.size(); ++t)
            for (size_t o = 0; o < found[t].starts.size(); ++o)
                all.push_back({found[t].starts[o], int(t), int(o)});
        // The threads' static shares come in order; sorted only otherwise.
        const auto byStart = [](const FoundAt& x, const FoundAt& y) { return x.start < y.start; };
        if (!std::is_sorted(all.begin(), all.end(), byStart))
            std::sort(all.begin(), all.end(), byStart);
        return all;
    }

    // The corners of the joined outline slot s names, 0 for a given polygon.
    int JoinedSize(const Slot& s) const
    {
        return s.polygon >= FaceCount() ? m_joined.Size(s.polygon - FaceCount()) : 0;
    }

    // Slot i and the slot after it become one face of the outline p (n
    // corners).
    void Join(int i, const P3* p, int n)
    {
        Slot& a = m_faces[size_t(i)];
        const int j = a.next;
        Slot& b = m_faces[size_t(j)];
        m_live += size_t(n) - size_t(JoinedSize(a)) - size_t(JoinedSize(b));
        a.attr = n > 4 ? 1 : 0;
        a.polygon = FaceCount() + m_joined.Add(p, n);
        a.next = b.next;
        if (b.next >= 0)
            m_faces[size_t(b.next)].prev = i;
        b = Slot();
        --m_count;
        // Outlines replaced by later joins stay in the block until they
        // outweigh both the live ones and the slots.
        if (m_joined.corners.size() > 2 * std::max(m_live, m_faces.size()))
            Compact();
    }

    // The joined outlines the slots still name, alone in the block.
    void Compact()
    {
        PolygonBlock kept;
        for (Slot& s : m_faces)
            if (s.polygon >= FaceCount()) {
                const int j = s.polygon - FaceCount();
                s.polygon = FaceCount() + kept.Add(m_joined.Corners(j), m_joined.Size(j));
            }
        m_joined = std::move(kept);
    }

    const Face* m_faceData;
    FaceCornerList m_at;
    // The leading corners of each face that the list reads.
    std::vector<int> m_kept;
    // The outlines made by joins, those replaced since included.
    PolygonBlock m_joined;
    // The corners of the outlines the slots name.
    size_t m_live = 0;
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
    // Closed copies in lists of the calling thread, whose room is kept.
    thread_local P3A ac, bc;
    ac = a;
    bc = b;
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
    for (int i : DirectionOrder(normals.GetData(), normals.GetSize()))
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
    if (!IsPlanarConvexOutline(joined))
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
// which the list's corner table does here; so the result is the steps' own.
// The last rebuild numbers the vertices by a hash (the search has no window
// here).
void CleanFaces(Parts1& part, int window)
{
    JoinList::Numbered numbered;
    {
        JoinList list = JoinList::Cleaning(part);
        list.Runs();
        numbered = list.Number(window, part.m_vertices.GetSize());
    }
    // The part's faces, read no more, lend their room to the rebuilt ones.
    JoinList::RebuildNumbered(part, std::move(numbered), std::move(part.m_faces.Items().Vector()));
}

} // namespace

int PartsA_JoinFaces(PartsA& model)
{
    const int n = model.GetCount();
    // A limited vertex search window can keep equal vertices apart, so that
    // the steps' own rebuilds decide the corners: then they run one by one.
    const int window = P3ASearchWindowSetting();
    const bool fused = window < 0;
    Message progress;
    progress.SetTextRange(L"面の結合中 ...", n, kBarColor);
    // The parts are cleaned where they stand; taken once so that no worker
    // touches the list's change stamp.
    Parts1* parts = model.m_parts.GetData();
    // One part (the converter merges its parts into one) starts no team,
    // whose idle members would only spin beside the worker.
    ForEachOnTeam(n, [&](int i) {
        progress.Step();
        Parts1& work = parts[i];
        if (fused) {
            CleanFaces(work, window);
            return;
        }
        Parts_DropDegenerateFaces(work);
        Parts_SortFacesByDirection(work);
        Parts_JoinCoplanarFaces(work);
    });
    return 1;
}

bool FaceCleanupReadsCornersAlone() { return P3ASearchWindowSetting() < 0; }

namespace {

bool SameBits(const P3& a, const P3& b) { return std::memcmp(&a, &b, sizeof(P3)) == 0; }

bool SameFaceCorners(const Parts& a, const Parts& b)
{
    const int n = a.GetFaceCount();
    if (n != b.GetFaceCount())
        return false;
    const Face* facesA = std::as_const(a.m_faces).GetData();
    const Face* facesB = std::as_const(b.m_faces).GetData();
    const FaceCornerList atA(a), atB(b);
    for (int i = 0; i < n; ++i) {
        const SmallIntArray& ca = facesA[i].m_vertices;
        const SmallIntArray& cb = facesB[i].m_vertices;
        if (ca.GetSize() != cb.GetSize())
            return false;
        for (int k = 0; k < int(ca.GetSize()); ++k)
            if (!SameBits(atA(ca.GetData()[k]), atB(cb.GetData()[k])))
                return false;
    }
    return true;
}

bool SameText0(const Parts& a, const Parts& b)
{
    if (a.GetText0Count() != b.GetText0Count())
        return false;
    for (int i = 0; i < a.GetText0Count(); ++i)
        if (!SameBits(a.GetText0Pos(i), b.GetText0Pos(i)) || a.GetText0(i).m_text != b.GetText0(i).m_text)
            return false;
    return true;
}

} // namespace

bool Parts_SameCleanupInput(const Parts& a, const Parts& b) { return SameFaceCorners(a, b) && SameText0(a, b); }

PartsA PartsA_Pack(const PartsA& model)
{
    PartsA result;
    Parts1 flat;
    int merged = 0;
    Message progress;
    progress.SetTextRange(L"面の整理中 ...", model.GetCount(), kBarColor);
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
