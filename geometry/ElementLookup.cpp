// Edge and face-side lookups of a part's lists, by index and by plain scan.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <vector>

#include "geometry/ElementIndex.h"
#include "geometry/FaceSideTable.h"
#include "geometry/PartElements.h"

namespace {

// The inner cast to uint32_t stops a negative b from sign-extending over the half that holds a.
// Order matters: (1, 2) and (2, 1) give different keys.
uint64_t DirectedKey(int a, int b) { return (uint64_t(uint32_t(a)) << 32) | uint32_t(b); }

// Puts the smaller index first, so (7, 3) and (3, 7) share the key of (3, 7).
uint64_t PairKey(int a, int b) { return a < b ? DirectedKey(a, b) : DirectedKey(b, a); }

// Both found: the start moves to the smaller face.
bool SettleFoundSides(int forward, int reverse)
{
    // With one direction missing the start stays put, though the caller's forward and reverse
    // already hold the results.
    if (forward < 0 || reverse < 0)
        return false;
    // Taking the smaller face keeps both at or after the new start, so neither is passed over when
    // the next search begins there.
    FindFacesOfSideStart() = std::min(forward, reverse);
    return true;
}

// Both directions of the side looked up from the thread's start.
template <typename Index> bool FindBothSides(const Index& index, int a, int b, int& forward, int& reverse)
{
    // Read once, before SettleFoundSides can move it, so both directions search from the same
    // face.
    const int start = FindFacesOfSideStart();
    forward = index.FirstFrom(a, b, start);
    reverse = index.FirstFrom(b, a, start);
    return SettleFoundSides(forward, reverse);
}

} // namespace

int& FindFacesOfSideStart()
{
    // Per thread: the face pipelines elsewhere in the program run in
    // parallel loops; the start only steers the search.
    thread_local int start = 0;
    return start;
}

bool Face::HasSide(int a, int b, int* forward, int* reverse) const
{
    if (!forward || !reverse)
        return false;
    // The flags carry over from earlier calls and are not cleared here, so the caller must zero
    // them before the first face.
    if (*forward && *reverse)
        return true;
    for (int j = 0; j < GetSideCount(); ++j) {
        const int s = GetSideStart(j);
        const int e = GetSideEnd(j);
        // Returns at the first match in either direction, so one call sets at most one flag.
        if (s == a && e == b) {
            *forward = 1;
            return true;
        }
        if (s == b && e == a) {
            *reverse = 1;
            return true;
        }
    }
    return false;
}

bool Face::HasDirectedSide(int a, int b) const
{
    for (int j = 0; j < GetSideCount(); ++j)
        if (GetSideStart(j) == a && GetSideEnd(j) == b)
            return true;
    return false;
}

void FaceSideIndex::Append(const Face* faces, int from, int to)
{
    // Room for every side at once, instead of a rehash at each doubling.
    size_t sides = 0;
    for (int k = from; k < to; ++k)
        sides += size_t(faces[k].GetSideCount());
    m_sides.Reserve(m_sides.Size() + sides);
    for (int k = from; k < to; ++k) {
        const Face& f = faces[k];
        for (int j = 0; j < f.GetSideCount(); ++j) {
            auto [list, added] = m_sides.TryEmplace(DirectedKey(f.GetSideStart(j), f.GetSideEnd(j)), Faces{k, -1});
            if (added)
                continue;
            // Faces arrive in ascending order, so comparing with the last one is enough to drop a
            // face that runs the side twice. Successive calls must therefore pass ascending
            // ranges.
            const int last = list->more < 0 ? list->first : m_more[size_t(list->more)].back();
            if (last == k)
                continue;
            // A vector is made only when a second face shares the side. The map stores its
            // position in m_more, which stays valid as m_more grows.
            if (list->more < 0) {
                list->more = int(m_more.size());
                m_more.emplace_back();
            }
            m_more[size_t(list->more)].push_back(k);
        }
    }
}

int FaceSideIndex::FirstFrom(int a, int b, int start) const
{
    const Faces* list = m_sides.Find(DirectedKey(a, b));
    if (!list)
        return -1;
    if (list->first >= start || list->more < 0)
        return list->first;
    const std::vector<int>& more = m_more[size_t(list->more)];
    // The ascending order permits a binary search. With first 2 and more {5, 9}, start 6 gives 9,
    // and start 10 wraps round to 2.
    auto above = std::lower_bound(more.begin(), more.end(), start);
    return above == more.end() ? list->first : *above;
}

void EdgePairIndex::Append(const Edge1* edges, int from, int to)
{
    m_first.Reserve(m_first.Size() + size_t(to - from));
    // Ascending k with TryEmplace keeps the lowest edge of a repeated pair.
    for (int k = from; k < to; ++k)
        m_first.TryEmplace(PairKey(edges[k].m_vertex1, edges[k].m_vertex2), k);
}

int EdgePairIndex::Find(int a, int b) const
{
    const int* first = m_first.Find(PairKey(a, b));
    return first ? *first : -1;
}

int EdgeA::Find(int a, int b) const { return m_pairIndex.Get(*this).Find(a, b); }

int EdgeA::FindByScan(int a, int b) const
{
    const Edge1* edges = GetData();
    for (int k = 0; k < GetSize(); ++k)
        if ((edges[k].m_vertex1 == a && edges[k].m_vertex2 == b) || (edges[k].m_vertex1 == b && edges[k].m_vertex2 == a))
            return k;
    return -1;
}

bool FaceA::FindFacesOfSide(int a, int b, int& forward, int& reverse) const
{
    return FindBothSides(m_sideIndex.Get(*this), a, b, forward, reverse);
}

bool FaceA::FindFacesOfSideByScan(int a, int b, int& forward, int& reverse) const
{
    forward = -1;
    reverse = -1;
    const Face* faces = GetData();
    const int n = GetSize();
    // The second pass wraps round to face 0 for a direction still missing; one found in the first
    // pass is kept. This gives the same answer as FirstFrom.
    for (int from : {FindFacesOfSideStart(), 0}) {
        for (int k = std::max(from, 0); k < n && (forward < 0 || reverse < 0); ++k) {
            if (forward < 0 && faces[k].HasDirectedSide(a, b))
                forward = k;
            if (reverse < 0 && faces[k].HasDirectedSide(b, a))
                reverse = k;
        }
    }
    return SettleFoundSides(forward, reverse);
}

namespace {

// fn(a, b, k) for each side a -> b of each face k whose ends lie in 0 .. vertices - 1.
template <typename Fn> void ForEachSideWithin(const Face* faces, int count, int vertices, Fn fn)
{
    for (int k = 0; k < count; ++k)
        for (int j = 0; j < faces[k].GetSideCount(); ++j) {
            const int a = faces[k].GetSideStart(j), b = faces[k].GetSideEnd(j);
            if (a >= 0 && a < vertices && b >= 0 && b < vertices)
                fn(a, b, k);
        }
}

} // namespace

// The extra slot lets the sides leaving a occupy m_begin[a] up to m_begin[a + 1], even for the
// last vertex.
FaceSideTable::FaceSideTable(const Face* faces, int count, int vertices) : m_begin(size_t(std::max(vertices, 0)) + 1, 0)
{
    // Counting one slot higher makes the running sum yield start offsets: counts 2, 0, 3 become 0,
    // 2, 2, 5.
    ForEachSideWithin(faces, count, vertices, [&](int a, int, int) { ++m_begin[size_t(a) + 1]; });
    for (size_t a = 1; a < m_begin.size(); ++a)
        m_begin[a] += m_begin[a - 1];
    m_sides.resize(m_begin.back());
    // Filling advances this copy, so m_begin keeps the starts. Both passes use the same range
    // filter, so the fill matches the counts exactly.
    std::vector<size_t> next(m_begin.begin(), m_begin.end() - 1);
    ForEachSideWithin(faces, count, vertices, [&](int a, int b, int k) { m_sides[next[size_t(a)]++] = Side{b, k}; });
    // FirstFrom searches each vertex's run by bisection and needs this same order.
    for (size_t a = 0; a + 1 < m_begin.size(); ++a)
        std::sort(m_sides.begin() + std::ptrdiff_t(m_begin[a]), m_sides.begin() + std::ptrdiff_t(m_begin[a + 1]),
                  SideBefore);
}

int FaceSideTable::FirstFrom(int a, int b, int start) const
{
    // Only a needs a range check, as it indexes m_begin; an out-of-range b was never stored and
    // simply finds no match.
    if (a < 0 || size_t(a) + 1 >= m_begin.size())
        return -1;
    const auto from = m_sides.begin() + std::ptrdiff_t(m_begin[size_t(a)]);
    const auto to = m_sides.begin() + std::ptrdiff_t(m_begin[size_t(a) + 1]);
    // INT_MIN sorts before any real face, so this lands on the lowest face with end b.
    const auto first = std::lower_bound(from, to, Side{b, INT_MIN}, SideBefore);
    if (first == to || first->end != b)
        return -1;
    // Leaving the run of b means no face is at or after start, and the answer falls back to the
    // lowest face.
    const auto above = std::lower_bound(first, to, Side{b, start}, SideBefore);
    return above != to && above->end == b ? above->face : first->face;
}

bool FaceSideTable::FindFacesOfSide(int a, int b, int& forward, int& reverse) const
{
    return FindBothSides(*this, a, b, forward, reverse);
}
