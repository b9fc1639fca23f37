// Edge generation: the edges where the 3D faces of a part meet (shared sides
// with the kind of their joint, border sides as creases), the edge indices
// along each face and the edges at each second point.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "geometry/EqualPoints.h"
#include "geometry/ExactRoom.h"
#include "geometry/P3ASearch.h"
#include "parts/FaceArea.h"
#include "parts/Parts.h"
#include "system/Message.h"
#include "system/MessageSteps.h"
#include "system/TeamLoop.h"

namespace {

constexpr int kEdgeFromLine = 'l';
constexpr int kFlatJoint = 'e';
constexpr int kSmoothJoint = 'h';
constexpr int kEdgeCrease = 'N';

constexpr int kParallelFacesFrom = 1000;
// Faces per block of the normals loop: some milliseconds of work.
constexpr int kNormalsBlock = 1 << 16;
constexpr int kShowListAbove = 1000;
constexpr int kShowWorkingAbove = 2000;

const wchar_t* const kEdgesText = L"稜線情報生成中 ...";

// Shows text over count steps in colour when count is above the limit.
void ShowProgress(Message& progress, const wchar_t* text, int count, int above, COLORREF colour)
{
    if (count > above)
        progress.SetTextRange(text, count, colour);
}

// Calls fn(t, a, b, face) for each side (a, b) with a != b of faces
// first..last - 1 whose normal is not near zero, numbering the sides t =
// t0, t0 + 1, ... in face and corner order.
template <typename Fn> void ForEachSideOf(const FaceA& faces, const P3A& normals, int first, int last, int t0, Fn&& fn)
{
    const Face* list = faces.GetData();
    const P3* normal = normals.GetData();
    int t = t0;
    for (int i = first; i < last; ++i) {
        if (normal[i].IsNear(P3()))
            continue;
        const Face& face = list[i];
        for (int j = 0; j < face.GetSideCount(); ++j) {
            const int a = face.GetSideStart(j), b = face.GetSideEnd(j);
            if (a != b)
                fn(t++, a, b, i);
        }
    }
}

// ForEachSideOf every face, the sides numbered from 0.
template <typename Fn> void ForEachSide(const FaceA& faces, const P3A& normals, Fn&& fn)
{
    ForEachSideOf(faces, normals, 0, faces.GetSize(), 0, fn);
}

// Dense numbers for the vertex indices the sides start from (every side's
// end starts a later side of its face, round the corner cycle): the index
// less the smallest while their range is no wider than the vertex table or
// twice the sides, else (indices of a damaged part far apart) the rank
// among the distinct indices.
class VertexSlots {
public:
    VertexSlots(const FaceA& faces, const P3A& normals, int sides, int vertexCount)
    {
        int low = INT_MAX, high = INT_MIN;
        ForEachSide(faces, normals, [&](int, int a, int, int) {
            low = std::min(low, a);
            high = std::max(high, a);
        });
        if (sides == 0)
            return;
        const int64_t range = int64_t(high) - low + 1;
        if (range <= std::max<int64_t>(vertexCount, 2 * int64_t(sides)) + 1024) {
            m_low = low;
            m_count = int(range);
            return;
        }
        m_distinct.reserve(size_t(sides));
        ForEachSide(faces, normals, [&](int, int a, int, int) { m_distinct.push_back(a); });
        std::sort(m_distinct.begin(), m_distinct.end());
        m_distinct.erase(std::unique(m_distinct.begin(), m_distinct.end()), m_distinct.end());
        m_count = int(m_distinct.size());
    }

    int Of(int v) const
    {
        if (m_distinct.empty())
            return v - m_low;
        return int(std::lower_bound(m_distinct.begin(), m_distinct.end(), v) - m_distinct.begin());
    }
    int Count() const { return m_count; }

private:
    int m_low = 0;
    int m_count = 0;
    std::vector<int> m_distinct;
};

// The sides of the faces bucketed by their start: bucket s holds, from
// m_first[s] up to m_first[s + 1], an entry (end slot << 32 | side) per side
// starting at slot s, ascending, so that the sides running one way form a
// run ordered by side number.
class SidesByStart {
public:
    SidesByStart(const FaceA& faces, const P3A& normals, int vertexCount)
        : m_faceFirst(size_t(faces.GetSize()) + 1, 0),
          m_slots(faces, normals, CountSides(faces, normals), vertexCount)
    {
        m_first.assign(size_t(m_slots.Count()) + 1, 0);
        ForEachSide(faces, normals, [&](int, int a, int, int) { ++m_first[size_t(m_slots.Of(a)) + 1]; });
        for (size_t s = 1; s < m_first.size(); ++s)
            m_first[s] += m_first[s - 1];
        m_entries.resize(size_t(m_first.back()));
        std::vector<int> next(m_first.begin(), m_first.end() - 1);
        ForEachSide(faces, normals, [&](int t, int a, int b, int) {
            m_entries[size_t(next[size_t(m_slots.Of(a))]++)] = Entry(m_slots.Of(b), t);
        });
        for (size_t s = 0; s + 1 < m_first.size(); ++s)
            std::sort(m_entries.begin() + m_first[s], m_entries.begin() + m_first[s + 1]);
    }

    int Count() const { return int(m_entries.size()); }

    // The face side t belongs to.
    int FaceOf(int t) const
    {
        return int(std::upper_bound(m_faceFirst.begin(), m_faceFirst.end(), t) - m_faceFirst.begin()) - 1;
    }

    // Takes out the first side after side t that runs from a to b and is
    // still in, and answers it; -1 when there is none. A side taken out
    // reads as side 0 of its run: every later search starts after it, and
    // the run stays ordered for them, since a search always takes the first
    // side after its own, so that all the run before a taken side is side
    // numbers at or below the current one.
    int TakeFirstAfter(int a, int b, int t)
    {
        const size_t s = size_t(m_slots.Of(a));
        const uint64_t run = Entry(m_slots.Of(b), 0);
        const auto end = m_entries.begin() + m_first[s + 1];
        const auto at = std::lower_bound(m_entries.begin() + m_first[s], end, run | uint32_t(t + 1));
        if (at == end || (*at & kRunMask) != run)
            return -1;
        const int u = int(uint32_t(*at));
        *at = run;
        return u;
    }

private:
    static constexpr uint64_t kRunMask = ~uint64_t(0xFFFFFFFFu);

    static uint64_t Entry(int endSlot, int side) { return (uint64_t(uint32_t(endSlot)) << 32) | uint32_t(side); }

    // Records each face's first side number; the number of sides.
    int CountSides(const FaceA& faces, const P3A& normals)
    {
        int count = 0;
        ForEachSide(faces, normals, [&](int, int, int, int face) {
            ++count;
            m_faceFirst[size_t(face) + 1] = count;
        });
        for (size_t i = 1; i < m_faceFirst.size(); ++i)
            m_faceFirst[i] = std::max(m_faceFirst[i], m_faceFirst[i - 1]);
        return count;
    }

    std::vector<int> m_faceFirst;
    VertexSlots m_slots;
    std::vector<int> m_first;
    std::vector<uint64_t> m_entries;
};

// Marks a side that gives no edge: taken by an earlier side, or its pair
// already joined by an edge of the part.
constexpr int kNoEdge = -2;

// For each side, in order, the face of the side it is paired with (-1 for
// none), or kNoEdge. Each side still in takes the first later side still in
// that runs the other way; then a side whose pair an edge already joins is
// dropped (after its pairing, which stands).
std::vector<int> PairSides(const FaceA& faces, const P3A& normals, const EdgeA& edges, int vertexCount,
                           Message& progress)
{
    SidesByStart sides(faces, normals, vertexCount);
    ShowProgress(progress, kEdgesText, sides.Count(), kShowWorkingAbove, 0xC0F080);
    std::vector<int> partner(size_t(sides.Count()), -1);
    MessageSteps steps(progress);
    ForEachSide(faces, normals, [&](int t, int a, int b, int) {
        steps.Step();
        if (partner[size_t(t)] == kNoEdge)
            return;
        const int u = sides.TakeFirstAfter(b, a, t);
        if (u >= 0) {
            partner[size_t(u)] = kNoEdge;
            partner[size_t(t)] = sides.FaceOf(u);
        }
        if (edges.Find(a, b) >= 0)
            partner[size_t(t)] = kNoEdge;
    });
    steps.Flush();
    return partner;
}

// 'e' below 1e-7 degrees between the unit normals, 'h' below 30, else 'N'.
int JointKind(const P3& n1, const P3& n2)
{
    const double x = std::clamp(n1.Dot(n2), -1.0, 1.0);
    const double degrees = std::fabs(std::acos(x)) * 180.0 / std::numbers::pi;
    if (degrees < 1e-7)
        return kFlatJoint;
    return degrees < 30.0 ? kSmoothJoint : kEdgeCrease;
}


// The vertex searches of a face's corners asked to load ahead of use.
constexpr int kPrefetchFacesAhead = 4;

void PrefetchCorners(const Parts& part, int face)
{
    for (int v : std::as_const(part.m_faces).GetData()[face].m_vertices)
        P3A::PrefetchSearch(part.m_vertices, part.GetVertex(v));
}

// The faces running each directed side, answered as FaceA::FindFacesOfSide
// answers (with the calling thread's remembered start): per start vertex
// (counting sort over the vertex table's range) the (end, face) entries in
// face order. Linear to build where the list's hashed side index is a
// random write per side; sides with a vertex outside the range go to it.
// With ends, only the sides between two vertices it marks are kept, and
// only such sides are answered.
class FacesBySide {
public:
    FacesBySide(const FaceA& faces, int vertexCount, const std::vector<unsigned char>* ends = nullptr)
        : m_faces(faces), m_count(vertexCount), m_ends(ends)
    {
        const Face* list = faces.GetData();
        const int n = faces.GetSize();
        m_first.assign(size_t(vertexCount) + 1, 0);
        ForEachFaceSide(list, n, [&](int a, int, int) { ++m_first[size_t(a) + 1]; });
        for (size_t v = 1; v < m_first.size(); ++v)
            m_first[v] += m_first[v - 1];
        m_entries.resize(size_t(m_first.back()));
        std::vector<int> next(m_first.begin(), m_first.end() - 1);
        ForEachFaceSide(list, n, [&](int a, int b, int face) { m_entries[size_t(next[size_t(a)]++)] = {b, face}; });
        // Long lists sorted by (end, face) and searched by halving.
        for (size_t v = 0; v + 1 < m_first.size(); ++v)
            if (m_first[v + 1] - m_first[v] > kScanUpTo)
                std::sort(m_entries.begin() + m_first[v], m_entries.begin() + m_first[v + 1], Less);
    }

    bool Find(int a, int b, int& forward, int& reverse) const
    {
        if (!InRange(a) || !InRange(b))
            return m_faces.FindFacesOfSide(a, b, forward, reverse);
        const int start = FindFacesOfSideStart();
        forward = FirstFrom(a, b, start);
        reverse = FirstFrom(b, a, start);
        if (forward < 0 || reverse < 0)
            return false;
        FindFacesOfSideStart() = std::min(forward, reverse);
        return true;
    }

private:
    static constexpr int kScanUpTo = 8;

    struct Entry {
        int end;
        int face;
    };
    static bool Less(const Entry& x, const Entry& y) { return x.end != y.end ? x.end < y.end : x.face < y.face; }

    bool InRange(int v) const { return v >= 0 && v < m_count; }

    template <typename Fn> void ForEachFaceSide(const Face* list, int n, Fn fn) const
    {
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < list[k].GetSideCount(); ++j) {
                const int a = list[k].GetSideStart(j), b = list[k].GetSideEnd(j);
                if (InRange(a) && InRange(b) && (!m_ends || ((*m_ends)[size_t(a)] && (*m_ends)[size_t(b)])))
                    fn(a, b, k);
            }
    }

    // The first face at or after start having the side a -> b, else the
    // first of all; -1 when none.
    int FirstFrom(int a, int b, int start) const
    {
        const auto begin = m_entries.begin() + m_first[size_t(a)], end = m_entries.begin() + m_first[size_t(a) + 1];
        if (end - begin > kScanUpTo) {
            const auto first = std::lower_bound(begin, end, Entry{b, INT_MIN}, Less);
            if (first == end || first->end != b)
                return -1;
            const auto from = std::lower_bound(first, end, Entry{b, start}, Less);
            return from != end && from->end == b ? from->face : first->face;
        }
        int first = -1;
        for (auto at = begin; at != end; ++at)
            if (at->end == b) {
                if (at->face >= start)
                    return at->face;
                if (first < 0)
                    first = at->face;
            }
        return first;
    }

    const FaceA& m_faces;
    int m_count;
    const std::vector<unsigned char>* m_ends;
    std::vector<int> m_first;
    std::vector<Entry> m_entries;
};

// The vertices of the border sides (paired with no side).
std::vector<unsigned char> BorderEnds(const FaceA& faces, const P3A& normals, const std::vector<int>& partner,
                                      int vertexCount)
{
    std::vector<unsigned char> ends(size_t(vertexCount), 0);
    ForEachSide(faces, normals, [&](int t, int a, int b, int) {
        if (partner[size_t(t)] == -1)
            ends[size_t(a)] = ends[size_t(b)] = 1;
    });
    return ends;
}

// AddVertex of a vertex's own position (flag 1), without the search where
// its answer is known: on a table whose points all differ (NaN ones
// apart, which match nothing) and a search without a window, a vertex in
// the table with a position that is no NaN finds itself. The calling
// thread's search state moves as the search would move it, the window
// setting read once here (a change made meanwhile counts from the next
// part on).
class OwnVertices {
public:
    explicit OwnVertices(Parts& part)
        : m_part(part), m_window(P3ASearchWindowSetting()),
          m_known(m_window < 0 && AllDiffer(part.m_vertices))
    {
    }

    // AddVertex(p, 1) for p read as vertex v while the table held count
    // vertices.
    int Add(int v, const P3& p, int count)
    {
        if (!m_known || v < 0 || v >= count || p.x != p.x || p.y != p.y || p.z != p.z)
            return m_part.AddVertex(p, 1);
        FollowP3ASearch(m_part.m_vertices.GetSize(), v, m_window);
        return v;
    }

    // Whether Add may search the table (then worth prefetching for).
    bool Searches() const { return !m_known; }

private:
    // Bucket by bucket (FirstEqualPoints): one index of a large table's
    // size would cost a cache miss a vertex.
    static bool AllDiffer(const P3A& table)
    {
        const std::vector<int> first = FirstEqualPoints(table.GetData(), table.GetSize());
        for (size_t i = 0; i < first.size(); ++i)
            if (first[i] != int(i))
                return false;
        return true;
    }

    Parts& m_part;
    int m_window;
    bool m_known;
};

// Adds the edge from vertex a to b between the faces (-1: none) with the
// kind of the joint of their normals, and a line when it is a crease.
// Parts::AddEdge's and AddLine's steps, their vertices added through
// vertices; with a link missing, the face lookup is answered by sides.
void AddJoint(Parts& part, OwnVertices& vertices, int a, int b, int face1, int face2, const P3A& normals,
              const FacesBySide* sides)
{
    const int kind = JointKind(normals.GetAt(face1), normals.GetAt(face2));
    const int before = part.m_vertices.GetSize();
    const P3 start = part.GetVertex(a), end = part.GetVertex(b);
    Edge1 edge;
    edge.m_vertex1 = vertices.Add(a, start, before);
    edge.m_vertex2 = vertices.Add(b, end, before);
    // A new vertex has no face yet, so only known pairs are looked up.
    if ((face1 == -1 || face2 == -1) && edge.m_vertex1 < before && edge.m_vertex2 < before)
        sides->Find(edge.m_vertex1, edge.m_vertex2, face1, face2);
    edge.m_kind = kind;
    edge.m_face1 = face1;
    edge.m_face2 = face2;
    edge.m_flag = 0;
    edge.m_extra = -1;
    part.m_edges.Add(edge);
    if (kind == kEdgeCrease) {
        Line1 line;
        line.m_vertex1 = vertices.Add(a, start, before);
        line.m_vertex2 = vertices.Add(b, end, before);
        part.m_lines.Add(line);
    }
}

// Faces per block of the joints made in parallel.
constexpr int kJointBlock = 1 << 12;

bool HasNaN(const P3& p) { return p.x != p.x || p.y != p.y || p.z != p.z; }

// Whether every corner of the faces is a vertex of the table and no NaN:
// then with vertices that know their own, each joint's ends are the
// side's own vertices.
bool CornersOnOwnVertices(const FaceA& faces, const P3A& table)
{
    const int n = faces.GetSize(), count = table.GetSize();
    const Face* list = faces.GetData();
    const P3* points = table.GetData();
    bool inside = true;
#pragma omp parallel for schedule(static) reduction(&& : inside) if (n >= kParallelFacesFrom)
    for (int i = 0; i < n; ++i)
        for (int v : list[i].m_vertices)
            inside = inside && v >= 0 && v < count && !HasNaN(points[v]);
    return inside;
}

// Where each block of kJointBlock faces starts: its first side number and
// its first joint (a side paired or left, not kNoEdge) among all joints.
struct JointBlocks {
    std::vector<int> side;
    std::vector<int> joint;
};

JointBlocks CountJointBlocks(const FaceA& faces, const P3A& normals, const std::vector<int>& partner)
{
    const int n = faces.GetSize(), blocks = (n + kJointBlock - 1) / kJointBlock;
    JointBlocks at{std::vector<int>(size_t(blocks) + 1, 0), std::vector<int>(size_t(blocks) + 1, 0)};
    auto last = [n](int b) { return std::min(n, (b + 1) * kJointBlock); };
#pragma omp parallel for schedule(static) if (n >= kParallelFacesFrom)
    for (int b = 0; b < blocks; ++b)
        ForEachSideOf(faces, normals, b * kJointBlock, last(b), 0, [&](int, int, int, int) { ++at.side[size_t(b) + 1]; });
    for (size_t b = 1; b < at.side.size(); ++b)
        at.side[b] += at.side[b - 1];
#pragma omp parallel for schedule(static) if (n >= kParallelFacesFrom)
    for (int b = 0; b < blocks; ++b)
        ForEachSideOf(faces, normals, b * kJointBlock, last(b), at.side[size_t(b)], [&](int t, int, int, int) {
            if (partner[size_t(t)] != kNoEdge)
                ++at.joint[size_t(b) + 1];
        });
    for (size_t b = 1; b < at.joint.size(); ++b)
        at.joint[b] += at.joint[b - 1];
    return at;
}

// The edge of each joint written in place from edges on (joint order), as
// AddJoint makes it before a border side looks its faces up: its ends the
// side's own vertices, its kind by the normals. A joint depends on its side
// alone, so a block of faces at a time on each thread.
void WriteJointEdges(const FaceA& faces, const P3A& normals, const std::vector<int>& partner, Edge1* edges)
{
    const JointBlocks at = CountJointBlocks(faces, normals, partner);
    const int n = faces.GetSize(), blocks = int(at.side.size()) - 1;
#pragma omp parallel for schedule(static) if (n >= kParallelFacesFrom)
    for (int b = 0; b < blocks; ++b) {
        Edge1* edge = edges + at.joint[size_t(b)];
        const int last = std::min(n, (b + 1) * kJointBlock);
        ForEachSideOf(faces, normals, b * kJointBlock, last, at.side[size_t(b)], [&](int t, int a, int c, int face) {
            const int other = partner[size_t(t)];
            if (other == kNoEdge)
                return;
            edge->m_vertex1 = a;
            edge->m_vertex2 = c;
            edge->m_kind = JointKind(normals.GetAt(face), normals.GetAt(other));
            edge->m_face1 = face;
            edge->m_face2 = other;
            edge->m_flag = 0;
            edge->m_extra = -1;
            ++edge;
        });
    }
}

// AddJoint of every joint in side order, where each joint's ends are its
// side's own vertices (CornersOnOwnVertices): the edges are written in
// parallel (WriteJointEdges); then, in side order, the vertices' searches
// followed, the border sides' faces looked up and the creases' lines
// added, one progress step a side.
void AddOwnJoints(Parts& part, OwnVertices& vertices, const P3A& normals, const std::vector<int>& partner,
                  const FacesBySide* sides, MessageSteps& steps)
{
    const int first = part.m_edges.GetSize();
    const int joints = int(std::count_if(partner.begin(), partner.end(), [](int p) { return p != kNoEdge; }));
    SetSizeExactly(part.m_edges, first + joints);
    Edge1* edges = part.m_edges.GetData() + first;
    WriteJointEdges(std::as_const(part.m_faces), normals, partner, edges);
    const int count = part.m_vertices.GetSize();
    const P3* table = std::as_const(part.m_vertices).GetData();
    ForEachSide(part.m_faces, normals, [&](int t, int a, int b, int) {
        steps.Step();
        if (partner[size_t(t)] == kNoEdge)
            return;
        Edge1& edge = *edges++;
        vertices.Add(a, table[a], count);
        vertices.Add(b, table[b], count);
        if (partner[size_t(t)] == -1)
            sides->Find(a, b, edge.m_face1, edge.m_face2);
        if (edge.m_kind != kEdgeCrease)
            return;
        Line1 line;
        line.m_vertex1 = vertices.Add(a, table[a], count);
        line.m_vertex2 = vertices.Add(b, table[b], count);
        part.m_lines.Add(line);
    });
}

// The first edge joining each pair of vertices, as EdgeA::Find answers,
// kept as lists per lower vertex (counting sort over the vertex table's
// range): a part's faces and edges run along the vertex numbering, so that
// the lookups of neighbouring faces read neighbouring lists instead of
// random places of a hash table. Pairs with a vertex outside the table's
// range go to EdgeA::Find.
class EdgesByLowerVertex {
public:
    EdgesByLowerVertex(const EdgeA& edges, int vertexCount) : m_edges(edges), m_count(vertexCount)
    {
        const Edge1* list = edges.GetData();
        const int n = edges.GetSize();
        m_first.assign(size_t(vertexCount) + 1, 0);
        for (int k = 0; k < n; ++k)
            if (InRange(list[k].m_vertex1) && InRange(list[k].m_vertex2))
                ++m_first[size_t(std::min(list[k].m_vertex1, list[k].m_vertex2)) + 1];
        for (size_t v = 1; v < m_first.size(); ++v)
            m_first[v] += m_first[v - 1];
        m_entries.resize(size_t(m_first.back()));
        std::vector<int> next(m_first.begin(), m_first.end() - 1);
        // Ascending edge order within each list, so the first match is the first edge.
        for (int k = 0; k < n; ++k) {
            const int a = list[k].m_vertex1, b = list[k].m_vertex2;
            if (InRange(a) && InRange(b))
                m_entries[size_t(next[size_t(std::min(a, b))]++)] = {std::max(a, b), k};
        }
        // Long lists (a fan's centre) sorted by the other vertex, ties in
        // edge order, and searched by halving.
        for (size_t v = 0; v + 1 < m_first.size(); ++v)
            if (m_first[v + 1] - m_first[v] > kScanUpTo)
                std::sort(m_entries.begin() + m_first[v], m_entries.begin() + m_first[v + 1],
                          [](const Entry& x, const Entry& y) { return x.high != y.high ? x.high < y.high : x.edge < y.edge; });
    }

    int Find(int a, int b) const
    {
        if (!InRange(a) || !InRange(b))
            return m_edges.Find(a, b);
        const size_t low = size_t(std::min(a, b));
        const int high = std::max(a, b);
        const auto begin = m_entries.begin() + m_first[low], end = m_entries.begin() + m_first[low + 1];
        if (end - begin > kScanUpTo) {
            const auto at = std::lower_bound(begin, end, high, [](const Entry& e, int h) { return e.high < h; });
            return at != end && at->high == high ? at->edge : -1;
        }
        for (auto at = begin; at != end; ++at)
            if (at->high == high)
                return at->edge;
        return -1;
    }

private:
    static constexpr int kScanUpTo = 8;

    struct Entry {
        int high;
        int edge;
    };

    bool InRange(int v) const { return v >= 0 && v < m_count; }

    const EdgeA& m_edges;
    int m_count;
    std::vector<int> m_first;
    std::vector<Entry> m_entries;
};

// Each side of the face without an edge entry (below 0, or past the end of
// a short list) and with two different corners takes the first edge
// joining them; a short list is first padded with -1.
void LinkFaceSides(Face& face, const EdgesByLowerVertex& edges)
{
    const int sides = face.GetSideCount();
    for (int j = 0; j < sides; ++j) {
        if (j < face.m_edges.GetSize() && face.m_edges[j] >= 0)
            continue;
        const int a = face.GetSideStart(j), b = face.GetSideEnd(j);
        const int edge = a == b ? -1 : edges.Find(a, b);
        if (edge < 0)
            continue;
        while (face.m_edges.GetSize() < sides)
            face.m_edges.Add(-1);
        face.m_edges[j] = edge;
    }
}

} // namespace

void Parts_CalcFaceNormalsWorker(P3A& normals, Message& progress, const Parts& part)
{
    const int n = part.GetFaceCount();
    P3* out = normals.GetData();
    // Block by block: a step per face would have the team contend for one
    // counter, and only between blocks, outside the parallel loop, may the
    // progress draw run the window's events.
    for (int from = 0; from < n; from += kNormalsBlock) {
        const int to = std::min(n, from + kNormalsBlock);
        // A small part is not worth waking the team.
        ForEachIndex(to - from, kParallelFacesFrom,
                     [&](int k) { out[from + k] = FaceAreaVector(part, from + k).Unit(); });
        progress.StepBy(to - from);
    }
}

bool Parts::MakeEdges()
{
    P3A normals;
    return MakeEdges(normals);
}

bool Parts::MakeEdges(P3A& normals)
{
    if (m_edges.GetSize() == 0)
        for (int i = 0; i < m_lines.GetSize(); ++i)
            AddEdge(GetLineStart(i), GetLineEnd(i), kEdgeFromLine, -1, -1, 1);

    const int faceCount = m_faces.GetSize();
    Message progress;
    ShowProgress(progress, kEdgesText, faceCount, kShowListAbove, 0xC080C0);
    normals.SetSize(faceCount);
    Parts_CalcFaceNormalsWorker(normals, progress, *this);

    ShowProgress(progress, kEdgesText, faceCount, kShowListAbove, 0x8080C0);
    const std::vector<int> partner = PairSides(m_faces, normals, m_edges, m_vertices.GetSize(), progress);

    ShowProgress(progress, kEdgesText, int(partner.size()), kShowWorkingAbove, 0x8080C0);
    // Room for every edge at once, instead of growing step by step through
    // copies of the list (and no more: a part may be one facet of many).
    ReserveExactly(m_edges, m_edges.GetSize() + int(std::count_if(partner.begin(), partner.end(), [](int p) { return p != kNoEdge; })));
    OwnVertices vertices(*this);
    // A small part's joints are not worth a team.
    const bool own = faceCount >= kParallelFacesFrom && !vertices.Searches()
                     && CornersOnOwnVertices(std::as_const(m_faces), std::as_const(m_vertices));
    // Border sides look their faces up; faces do not change while edges
    // are added. Where the joints' ends are their sides' own vertices, the
    // lookups are of border sides alone, which need only the sides between
    // their vertices.
    std::vector<unsigned char> ends;
    std::unique_ptr<FacesBySide> sides;
    if (std::count(partner.begin(), partner.end(), -1) > 0) {
        if (own)
            ends = BorderEnds(m_faces, normals, partner, m_vertices.GetSize());
        sides = std::make_unique<FacesBySide>(std::as_const(m_faces), m_vertices.GetSize(), own ? &ends : nullptr);
    }
    MessageSteps steps(progress);
    if (own) {
        AddOwnJoints(*this, vertices, normals, partner, sides.get(), steps);
    } else {
        int ahead = 0;
        ForEachSide(m_faces, normals, [&](int t, int a, int b, int face) {
            steps.Step();
            for (; vertices.Searches() && ahead < faceCount && ahead <= face + kPrefetchFacesAhead; ++ahead)
                PrefetchCorners(*this, ahead);
            if (partner[size_t(t)] != kNoEdge)
                AddJoint(*this, vertices, a, b, face, partner[size_t(t)], normals, sides.get());
        });
    }
    steps.Flush();
    // Creases are not counted ahead: the lines grew by their step.
    TrimSpareRoom(m_lines);
    MakeFaceEdgeLinks();
    MakePointEdgeLists();
    return true;
}

bool Parts::MakeFaceEdgeLinks()
{
    const int n = m_faces.GetSize();
    Message progress;
    ShowProgress(progress, L"面の稜線情報の生成中．．．", n, kShowListAbove, 0xFF80C0);
    const EdgesByLowerVertex edges(m_edges, m_vertices.GetSize());
    Face* faces = m_faces.GetData();
    MessageSteps steps(progress);
    for (int i = 0; i < n; ++i) {
        if (faces[i].GetSideCount() > 1)
            LinkFaceSides(faces[i], edges);
        steps.Step();
    }
    steps.Flush();
    return true;
}

bool Parts::MakePointEdgeLists()
{
    const int n = GetPoint2Count();
    if (n == 0)
        return true;
    Message progress;
    ShowProgress(progress, L"頂点の稜線情報の生成中．．．", n, kShowListAbove, 0x00C0C0);
    // The edges at each vertex a second point names, in edge order.
    std::unordered_map<int, std::vector<int>> edgesAt;
    const Point* points = std::as_const(Points2()).GetData();
    for (int i = 0; i < n; ++i)
        edgesAt.try_emplace(points[i].m_vertex);
    const Edge1* edges = std::as_const(m_edges).GetData();
    for (int k = 0; k < m_edges.GetSize(); ++k) {
        auto first = edgesAt.find(edges[k].m_vertex1);
        if (first != edgesAt.end())
            first->second.push_back(k);
        if (edges[k].m_vertex2 == edges[k].m_vertex1)
            continue;
        auto second = edgesAt.find(edges[k].m_vertex2);
        if (second != edgesAt.end())
            second->second.push_back(k);
    }
    Point* out = Points2().GetData();
    for (int i = 0; i < n; ++i) {
        Point point;
        point.m_vertex = out[i].m_vertex;
        point.m_value = out[i].m_value;
        for (int k : edgesAt[point.m_vertex])
            point.m_edges.Add(k);
        out[i] = point;
        progress.Step();
    }
    return true;
}
