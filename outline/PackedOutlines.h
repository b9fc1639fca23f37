// The main dialog's shape held compactly: each list keeps every different
// point once (equal when all four coordinates have the same bits) and its
// records as kinds and corner indices, about a quarter of what a list of
// records takes for a mesh's faces. The records come back bit for bit as
// they were put in, one at a time or whole.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/FlatTable.h"
#include "geometry/PLF.h"

class PackedOutlines {
public:
    PackedOutlines() = default;
    // The sets packed; implicit, so the wide form can be handed in anywhere.
    PackedOutlines(const PLF_Sets& sets);

    // Lists, then records of list i; as the unpacked sets count them.
    size_t size() const { return m_lists.size(); }
    bool empty() const { return m_lists.empty(); }
    size_t ListSize(size_t list) const { return m_lists[list].kinds.size(); }
    // Record r of list i into rec (its point list reused).
    void Record(size_t list, size_t r, PLF_Rec& rec) const;
    // List i, unpacked.
    PLF_List List(size_t list) const;
    // All lists, unpacked.
    PLF_Sets Sets() const;

    // Building: a new list at the end, then records into the last list: the
    // points of one record, then its kind. A list is packed tight when the
    // next list starts or Finish is called; the point search goes then.
    void StartList();
    void AddPoint(const Vector4<double>& p);
    void EndRecord(uint16_t kind);
    void AddRecord(const PLF_Rec& rec);
    void Finish();
    // For a caller that numbers its points itself: room in the last list,
    // a point added without the search (its index), a corner by index.
    void Reserve(size_t points, size_t corners, size_t records);
    uint32_t AppendPoint(const Vector4<double>& p);
    void AddCorner(uint32_t index) { m_lists.back().corners.push_back(index); }

private:
    struct PackedList {
        Double4List points;
        // Corner indices of all records, and where each record's ends.
        std::vector<uint32_t> corners;
        std::vector<uint32_t> ends;
        std::vector<uint16_t> kinds;
    };
    // The index of p in the last list's points, added when new.
    uint32_t IndexOf(const Vector4<double>& p);
    void Reindex();

    std::vector<PackedList> m_lists;
    // The point search of the list being built: positions in its points.
    FlatTable<IndexSlot> m_index;
};

// Record for record, bit for bit (a NaN equals the same NaN).
bool operator==(const PackedOutlines& packed, const PLF_Sets& sets);
