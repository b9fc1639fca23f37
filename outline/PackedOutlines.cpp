/*
 * Packs lists of polyline records so that a point repeated within a list is stored once, and
 * unpacks them again. While a list is built, each point is searched by its bits in a hash index,
 * appended when new, and its number added to the corners; EndRecord then closes the record. The
 * index covers only the last list, so StartList and Finish release it and trim that list. Reading
 * uses the arrays alone.
 */
#include "outline/PackedOutlines.h"

#include <algorithm>
#include <cstring>

namespace {

// Comparing bytes keeps 0.0 and -0.0 as two points and lets a NaN match itself, which == would not
// do.
bool SameBits(const Vector4<double>& a, const Vector4<double>& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Hashes the same bits that SameBits compares, so equal points get equal hashes. A multiplication
// carries changes only upwards, hence the last shift, which brings high bits down.
uint64_t HashBits(const Vector4<double>& p)
{
    uint64_t words[4];
    std::memcpy(words, &p, sizeof words);
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (uint64_t w : words)
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 29);
}

template <typename T> void Tighten(std::vector<T>& v)
{
    if (v.capacity() != v.size())
        v.shrink_to_fit();
}

} // namespace

PackedOutlines::PackedOutlines(const PLF_Sets& sets)
{
    m_lists.reserve(sets.size());
    for (const PLF_List& list : sets) {
        StartList();
        for (const PLF_Rec& rec : list)
            AddRecord(rec);
    }
    Finish();
}

void PackedOutlines::Record(size_t list, size_t r, PLF_Rec& rec) const
{
    const PackedList& l = m_lists[list];
    // With ends {4, 7}, record 0 reads corners 0 to 3 and record 1 reads 4 to 6.
    const size_t begin = r == 0 ? 0 : l.ends[r - 1];
    rec.kind = l.kinds[r];
    rec.points.clear();
    rec.points.reserve(l.ends[r] - begin);
    for (size_t k = begin; k < l.ends[r]; ++k)
        rec.points.push_back(l.points[l.corners[k]]);
}

PLF_List PackedOutlines::List(size_t list) const
{
    PLF_List out(ListSize(list));
    for (size_t r = 0; r < out.size(); ++r)
        Record(list, r, out[r]);
    return out;
}

PLF_Sets PackedOutlines::Sets() const
{
    PLF_Sets out;
    out.reserve(size());
    for (size_t i = 0; i < size(); ++i)
        out.push_back(List(i));
    return out;
}

void PackedOutlines::StartList()
{
    // This must come before the new list is added, because Finish trims whichever list is last.
    Finish();
    m_lists.emplace_back();
}

void PackedOutlines::Finish()
{
    m_index.Release();
    if (m_lists.empty())
        return;
    PackedList& l = m_lists.back();
    Tighten(l.points);
    Tighten(l.corners);
    Tighten(l.ends);
    Tighten(l.kinds);
}

void PackedOutlines::AddPoint(const Vector4<double>& p) { AddCorner(IndexOf(p)); }

void PackedOutlines::Reserve(size_t points, size_t corners, size_t records)
{
    PackedList& l = m_lists.back();
    l.points.reserve(l.points.size() + points);
    l.corners.reserve(l.corners.size() + corners);
    l.ends.reserve(l.ends.size() + records);
    l.kinds.reserve(l.kinds.size() + records);
}

uint32_t PackedOutlines::AppendPoint(const Vector4<double>& p)
{
    Double4List& points = m_lists.back().points;
    points.push_back(p);
    return uint32_t(points.size() - 1);
}

void PackedOutlines::EndRecord(uint16_t kind)
{
    PackedList& l = m_lists.back();
    // The end is the corner count so far, so a record without points repeats the previous end and
    // reads back empty.
    l.ends.push_back(uint32_t(l.corners.size()));
    l.kinds.push_back(kind);
}

void PackedOutlines::AddRecord(const PLF_Rec& rec)
{
    for (const Vector4<double>& p : rec.points)
        AddPoint(p);
    EndRecord(rec.kind);
}

uint32_t PackedOutlines::IndexOf(const Vector4<double>& p)
{
    Double4List& points = m_lists.back().points;
    // Room is made before the probe, so that no rebuild comes between finding the slot and filling
    // it.
    if (!m_index.Fits(points.size() + 1))
        Reindex();
    IndexSlot& s = m_index.Probe(HashBits(p), [&points, &p](const IndexSlot& s) { return SameBits(points[s.at], p); });
    if (!s.Used()) {
        s.at = uint32_t(points.size());
        m_index.Added();
        points.push_back(p);
    }
    return s.at;
}

void PackedOutlines::Reindex()
{
    // Points appended without the search count too.
    const Double4List& points = m_lists.back().points;
    m_index.Reset(points.size() + 1);
    for (size_t i = 0; i < points.size(); ++i)
        m_index.Place(HashBits(points[i]), IndexSlot{uint32_t(i)});
}

bool operator==(const PackedOutlines& packed, const PLF_Sets& sets)
{
    if (packed.size() != sets.size())
        return false;
    PLF_Rec rec;
    for (size_t i = 0; i < sets.size(); ++i) {
        if (packed.ListSize(i) != sets[i].size())
            return false;
        for (size_t r = 0; r < sets[i].size(); ++r) {
            packed.Record(i, r, rec);
            const PLF_Rec& theirs = sets[i][r];
            // Sizes are compared first to keep memcmp in range, and empty records skip it because
            // their data pointers may be null.
            if (rec.kind != theirs.kind || rec.points.size() != theirs.points.size() ||
                (!rec.points.empty() &&
                 std::memcmp(rec.points.data(), theirs.points.data(), rec.points.size() * sizeof(rec.points[0])) != 0))
                return false;
        }
    }
    return true;
}
