// Search indexes over a pattern's records.
#include "pattern/PatternIndex.h"

#include <algorithm>

#include "pattern/MaPat.h"

void KeyedIndex::Seal()
{
    // First searches by bisection and needs this order: by key, then by record. Before sealing its
    // answers mean nothing.
    std::sort(m_entries.begin(), m_entries.end());
    m_entries.erase(std::unique(m_entries.begin(), m_entries.end()), m_entries.end());
}

int KeyedIndex::First(uint64_t key, int start) const
{
    // With records 2 and 5 under a key, start 3 gives 5. Start 6 lands on the next key or the end
    // and gives -1.
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), std::make_pair(key, start));
    return it != m_entries.end() && it->first == key ? it->second : -1;
}

std::vector<int> ClosedFaceLoop(const MaPat& pattern, int face)
{
    std::vector<int> loop;
    const MaFace* f = pattern.GetFace(face);
    if (!f)
        return loop;
    const FaceCorners& v = f->GetVertices();
    loop.reserve(size_t(v.GetSize()) + 1);
    for (INT_PTR k = 0; k < v.GetSize(); ++k)
        loop.push_back(int(v[k]));
    // 3,4,5 becomes 3,4,5,3, while 3,4 stays as it is: closing it would add the same side
    // backwards.
    if (loop.size() > 2 && loop.back() != loop.front())
        loop.push_back(loop.front());
    return loop;
}

PatternSideIndex::PatternSideIndex(const MaPat& pattern)
{
    for (int i = 0; i < pattern.GetFaceCount(); ++i) {
        const MaFace* f = pattern.GetFace(i);
        if (!f || f->GetVertexCount() == 0)
            continue;
        const std::vector<int> loop = ClosedFaceLoop(pattern, i);
        for (size_t k = 0; k + 1 < loop.size(); ++k)
            m_pairs.Add(PairKey(loop[k], loop[k + 1]), i);
        // Taken from the stored list, not the closed loop, so a two-entry list 3,4 also gets its
        // pair (4,3). The test for empty faces above keeps the index from going below 0.
        const FaceCorners& v = f->GetVertices();
        m_closing.Add(PairKey(int(v[v.GetSize() - 1]), int(v[0])), i);
    }
    m_pairs.Seal();
    m_closing.Seal();
}

namespace {

int Earliest(int a, int b)
{
    // -1 means none and would win a plain minimum: -1 and 4 give 4.
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return std::min(a, b);
}

} // namespace

int PatternSideIndex::FindFaceByEdge(int a, int b, int start, bool directed) const
{
    // A directed search wants a face that runs from b to a, against the order of the arguments,
    // and counts closing pairs. The undirected one takes either order, from the consecutive pairs
    // only.
    if (directed)
        return Earliest(m_pairs.First(PairKey(b, a), start), m_closing.First(PairKey(b, a), start));
    return Earliest(m_pairs.First(PairKey(a, b), start), m_pairs.First(PairKey(b, a), start));
}

PatternEdgeIndex::PatternEdgeIndex(const MaPat& pattern)
{
    for (int i = 0; i < pattern.GetEdgeCount(); ++i) {
        const MaEdge* e = pattern.GetEdge(i);
        if (!e)
            continue;
        // The smaller vertex goes first, so the edges 7-3 and 3-7 share one key; the lookups order
        // their arguments the same way.
        const int s = std::min(e->GetStart(), e->GetEnd());
        const int t = std::max(e->GetStart(), e->GetEnd());
        m_pairs.Add(PairKey(s, t), i);
        m_groups.push_back({{e->GetComp(), PairKey(s, t)}, i});
    }
    m_pairs.Seal();
    std::sort(m_groups.begin(), m_groups.end());
}

int PatternEdgeIndex::FindEdge(int a, int b, int start) const
{
    return m_pairs.First(PairKey(std::min(a, b), std::max(a, b)), start);
}

int PatternEdgeIndex::FindDuplicateEdge(const MaPat& pattern, int i, int start) const
{
    const MaEdge* e = pattern.GetEdge(i);
    if (!e)
        return -1;
    // Edge i is read from the pattern now, but the groups date from construction, so an edit in
    // between needs a new index. If edges 2, 5 and 9 form a group, i 5 gives 2 from start 0 and 9
    // from start 5.
    const std::pair<int, uint64_t> group{
        e->GetComp(), PairKey(std::min(e->GetStart(), e->GetEnd()), std::max(e->GetStart(), e->GetEnd()))};
    auto it = std::lower_bound(m_groups.begin(), m_groups.end(), std::make_pair(group, start));
    for (; it != m_groups.end() && it->first == group; ++it)
        if (it->second != i)
            return it->second;
    return -1;
}
