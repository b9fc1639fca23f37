// Edge and face-side lookups of a part's lists, by index and by plain scan.
#include <algorithm>

#include "geometry/ElementIndex.h"
#include "geometry/PartElements.h"

namespace {

uint64_t DirectedKey(int a, int b) { return (uint64_t(uint32_t(a)) << 32) | uint32_t(b); }

uint64_t PairKey(int a, int b) { return a < b ? DirectedKey(a, b) : DirectedKey(b, a); }

// Both found: the start moves to the smaller face.
bool SettleFoundSides(int forward, int reverse)
{
    if (forward < 0 || reverse < 0)
        return false;
    FindFacesOfSideStart() = std::min(forward, reverse);
    return true;
}

} // namespace

int& FindFacesOfSideStart()
{
    // Per thread: the face pipelines of other subsystems run in parallel
    // loops; the start only steers the search.
    thread_local int start = 0;
    return start;
}

bool Face::HasSide(int a, int b, int* forward, int* reverse) const
{
    if (!forward || !reverse)
        return false;
    if (*forward && *reverse)
        return true;
    for (int j = 0; j < GetSideCount(); ++j) {
        const int s = GetSideStart(j);
        const int e = GetSideEnd(j);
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
    for (int k = from; k < to; ++k) {
        const Face& f = faces[k];
        for (int j = 0; j < f.GetSideCount(); ++j) {
            auto [it, added] = m_sides.try_emplace(DirectedKey(f.GetSideStart(j), f.GetSideEnd(j)), Faces{k, {}});
            if (added)
                continue;
            Faces& list = it->second;
            const int last = list.more.empty() ? list.first : list.more.back();
            if (last != k)
                list.more.push_back(k);
        }
    }
}

int FaceSideIndex::FirstFrom(int a, int b, int start) const
{
    auto it = m_sides.find(DirectedKey(a, b));
    if (it == m_sides.end())
        return -1;
    const Faces& list = it->second;
    if (list.first >= start)
        return list.first;
    auto above = std::lower_bound(list.more.begin(), list.more.end(), start);
    return above == list.more.end() ? list.first : *above;
}

void EdgePairIndex::Append(const Edge1* edges, int from, int to)
{
    for (int k = from; k < to; ++k)
        m_first.try_emplace(PairKey(edges[k].m_vertex1, edges[k].m_vertex2), k);
}

int EdgePairIndex::Find(int a, int b) const
{
    auto it = m_first.find(PairKey(a, b));
    return it == m_first.end() ? -1 : it->second;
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
    const FaceSideIndex& index = m_sideIndex.Get(*this);
    const int start = FindFacesOfSideStart();
    forward = index.FirstFrom(a, b, start);
    reverse = index.FirstFrom(b, a, start);
    return SettleFoundSides(forward, reverse);
}

bool FaceA::FindFacesOfSideByScan(int a, int b, int& forward, int& reverse) const
{
    forward = -1;
    reverse = -1;
    const Face* faces = GetData();
    const int n = GetSize();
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
