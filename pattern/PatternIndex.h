// Search indexes over a pattern's faces, edges and vertices, built once per
// check so that each lookup answers what the pattern's linear searches
// (FindFaceByEdge, FindEdge, FindDuplicateEdge, FindSameVertex) answer.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class MaPat;

// Sorted (key, record) pairs: the first record at or after a start for a key.
class KeyedIndex {
public:
    void Add(uint64_t key, int record) { m_entries.emplace_back(key, record); }
    // Sorts and drops repeats; call once after the last Add.
    void Seal();
    // The first record >= start with the key, -1 when none.
    int First(uint64_t key, int start) const;
    // The first record after the given one with the key, -1 when none.
    int Next(uint64_t key, int record) const { return First(key, record + 1); }

private:
    std::vector<std::pair<uint64_t, int>> m_entries;
};

inline uint64_t PairKey(int a, int b)
{
    return (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
}

// The sides of every face: the consecutive pairs of its list (closed when it
// has more than two entries and its last differs from its first), and apart
// from them each face's closing pair (last, first).
class PatternSideIndex {
public:
    explicit PatternSideIndex(const MaPat& pattern);
    // MaPat::FindFaceByEdge for a != b.
    int FindFaceByEdge(int a, int b, int start, bool directed) const;
    // The first face >= start with the consecutive pair (c, d) of its
    // closed list (the closing pair of short lists not counted).
    int FindPair(int c, int d, int start) const { return m_pairs.First(PairKey(c, d), start); }

private:
    KeyedIndex m_pairs;
    KeyedIndex m_closing;
};

// Edges by their unordered vertex pair, and by component and pair.
class PatternEdgeIndex {
public:
    explicit PatternEdgeIndex(const MaPat& pattern);
    // MaPat::FindEdge.
    int FindEdge(int a, int b, int start) const;
    // MaPat::FindDuplicateEdge.
    int FindDuplicateEdge(const MaPat& pattern, int i, int start) const;

private:
    KeyedIndex m_pairs;
    std::vector<std::pair<std::pair<int, uint64_t>, int>> m_groups;
};

// The vertex list of face i as the searches walk it: closed when it has
// more than two entries and its last differs from its first.
std::vector<int> ClosedFaceLoop(const MaPat& pattern, int face);
