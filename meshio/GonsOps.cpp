#include "meshio/GonsOps.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <optional>
#include <span>

#include "geometry/PointList.h"
#include "geometry/WindowedMerge.h"
#include "meshio/CornerOrder.h"
#include "system/Message.h"
#include "system/NumberText.h"
#include "system/StrTools.h"
#include "system/Xml_Read.h"

namespace {

// A list packed by exact value in the order its indices are asked for. The
// packed list is written over the front of the old one while every entry it
// overwrites has been read (as when indices are first used in list order);
// otherwise the rest goes to a list of its own. Either way the result is the
// one a fresh list gets.
template <typename Pt> class ListPacker {
public:
    explicit ListPacker(std::vector<Pt>&& list) : m_old(std::move(list)), m_map(m_old.size(), -1) {}

    // The packed index of the value at i, the zero value beyond the list.
    int Index(int i)
    {
        if (i < 0 || size_t(i) >= m_old.size())
            return Add(-1, Pt{});
        int& packed = m_map[size_t(i)];
        if (packed >= 0)
            return packed;
        // A value with a NaN equals nothing, so each use adds it again.
        const Pt p = m_old[size_t(i)];
        const int at = Add(i, p);
        if (Comparable(p))
            packed = at;
        return at;
    }

    // A corner's index: none for a negative index or an empty list.
    int Corner(int i) { return i < 0 || m_old.empty() ? -1 : Index(i); }

    std::vector<Pt> Finish()
    {
        m_map = {};
        if (!m_inPlace)
            return std::move(m_out);
        m_old.resize(m_count);
        m_old.shrink_to_fit();
        return std::move(m_old);
    }

private:
    static bool Comparable(const Pt& p)
    {
        auto key = point_index::KeyOf(p);
        return point_index::Normalize<std::tuple_size_v<decltype(key)>>(key);
    }

    int Add(int from, Pt p)
    {
        if (m_inPlace && !CanWriteAt(from))
            Spill();
        return m_inPlace ? m_index.AddInPlace(m_old.data(), m_count, p) : m_index.Add(m_out, p);
    }

    // The slot behind the packed front is free: it is the entry being read
    // or one read before.
    bool CanWriteAt(int from) const
    {
        return m_count < m_old.size() && (size_t(from) == m_count || m_map[m_count] >= 0);
    }

    void Spill()
    {
        m_out.assign(m_old.begin(), m_old.begin() + std::ptrdiff_t(m_count));
        m_inPlace = false;
    }

    std::vector<Pt> m_old;
    std::vector<int> m_map;
    std::vector<Pt> m_out;
    size_t m_count = 0;
    bool m_inPlace = true;
    UniqueIndex<Pt> m_index;
};

// Lists taken by at least this many corners are packed on several threads
// when the corners take them in first-use order.
constexpr size_t kParallelFrom = 32768;

// The count of entries the corners use when every index is within the list
// and each is either used before or the next one (negative ones aside), so
// that first use is list order; 0 otherwise. A range leaps out of the order
// only past the greatest index of the ranges before it.
size_t FirstUseCount(std::span<const GonsCorner> corners, int GonsCorner::*field, size_t size)
{
    const size_t ranges = size_t(std::max(1, omp_get_max_threads()));
    std::vector<RangeOrder> orders(ranges);
#pragma omp parallel for schedule(static, 1)
    for (ptrdiff_t r = 0; r < ptrdiff_t(ranges); ++r) {
        const size_t from = corners.size() * size_t(r) / ranges, to = corners.size() * size_t(r + 1) / ranges;
        orders[size_t(r)] = OrderInRange(corners.subspan(from, to - from), field, size, r == 0);
    }
    int top = -1;
    for (const RangeOrder& r : orders) {
        if (r.beyond || r.leap > top + 1)
            return 0;
        top = std::max(top, r.top);
    }
    return size_t(top + 1);
}

// A value's bits as the grouping compares them (-0 as 0); none with a NaN.
template <typename Pt> using PackKey = std::array<uint64_t, std::tuple_size_v<decltype(point_index::KeyOf(Pt{}))>>;

template <typename Pt> bool PackKeyOf(const Pt& p, PackKey<Pt>& key)
{
    auto k = point_index::KeyOf(p);
    if (!point_index::Normalize<std::tuple_size_v<decltype(k)>>(k))
        return false;
    std::memcpy(key.data(), k.data(), sizeof key);
    return true;
}

// Marks the first entry of a value, numbered in place of its group.
constexpr uint32_t kNumbered = 0x80000000u;

// The groups' first entries (each entry's group is the first entry of its
// value) numbered in order in place, marked kNumbered; then the corners'
// indices into the list renumbered, each through its group. The count of
// values.
size_t NumberGroups(std::vector<uint32_t>& group, std::span<GonsCorner> corners, int GonsCorner::*field)
{
    const size_t n = group.size();
    std::vector<size_t> heads(size_t(std::max(1, omp_get_max_threads())), 0);
    size_t count = 0;
#pragma omp parallel if (corners.size() >= kParallelFrom)
    {
        const size_t threads = size_t(omp_get_num_threads()), t = size_t(omp_get_thread_num());
        const size_t lo = n * t / threads, hi = n * (t + 1) / threads;
        size_t mine = 0;
        for (size_t i = lo; i < hi; ++i)
            mine += group[i] == i;
        heads[t] = mine;
#pragma omp barrier
        uint32_t next = 0;
        for (size_t u = 0; u < t; ++u)
            next += uint32_t(heads[u]);
        for (size_t i = lo; i < hi; ++i)
            if (group[i] == i)
                group[i] = next++ | kNumbered;
        if (t + 1 == threads)
            count = next;
        // A later entry reads its group's first entry, numbered above.
#pragma omp barrier
#pragma omp for schedule(static) nowait
        for (ptrdiff_t k = 0; k < ptrdiff_t(corners.size()); ++k) {
            int& i = corners[size_t(k)].*field;
            if (i < 0) {
                i = -1;
                continue;
            }
            const uint32_t own = group[size_t(i)];
            i = int((own & kNumbered ? own : group[own]) & ~kNumbered);
        }
    }
    return count;
}

// Packs the list as ListPacker does when the corners (numerous) take it in
// first-use order, its values have no NaN and no line uses it: equal values
// found by the grouping on several threads instead of one hashed search.
// False, nothing changed, otherwise.
template <typename Pt> bool PackInFirstUseOrder(std::vector<Pt>& list, std::span<GonsCorner> corners, int GonsCorner::*field)
{
    if (corners.size() < kParallelFrom || list.empty())
        return false;
    const size_t used = FirstUseCount(corners, field, list.size());
    if (used == 0)
        return false;
    std::atomic<bool> nan{false};
    // The keys are copied in passes of an eighth of them, so that the
    // grouping takes little memory beside the list.
    std::vector<uint32_t> group = windowed_merge::EqualGroups<PackKey<Pt>>(
        uint32_t(used),
        [&](uint32_t i, PackKey<Pt>& key) {
            if (PackKeyOf(list[i], key))
                return true;
            nan.store(true, std::memory_order_relaxed);
            return false;
        },
        std::max<size_t>(used / 8, 65536));
    // A value with a NaN is added again at each use.
    if (nan.load())
        return false;
    const size_t count = NumberGroups(group, corners, field);
    // The values' first entries move to their numbers, in order.
    for (size_t i = 0, next = 0; i < used && count < used; ++i)
        if (group[i] & kNumbered)
            list[next++] = list[i];
    list.resize(count);
    list.shrink_to_fit();
    return true;
}

// The list packed as the corners' field and then the lines (points only)
// take it.
template <typename Pt>
std::vector<Pt> PackList(std::vector<Pt> list, std::span<GonsCorner> corners, int GonsCorner::*field, GonsLineList* lines = nullptr)
{
    if ((!lines || lines->empty()) && PackInFirstUseOrder(list, corners, field))
        return list;
    ListPacker<Pt> packer(std::move(list));
    for (GonsCorner& c : corners)
        c.*field = packer.Corner(c.*field);
    if (lines)
        for (GonsLine& line : *lines)
            for (int& i : line)
                i = packer.Index(i);
    return packer.Finish();
}

bool IsIdentity(const Vector3<double>& f) { return f.x == 1 && f.y == 1 && f.z == 1; }
bool IsNoTurn(const Vector3<double>& a) { return a.x == 0 && a.y == 0 && a.z == 0; }

int ShiftIndex(int i, int by) { return i < 0 ? i : i + by; }

} // namespace

bool Gons1_Pack(Gons1& set) { return Gons1_PackLists(set, true); }

bool Gons1_PackLists(Gons1& set, bool normals)
{
    // One list at a time: each is renumbered over all corners on its own, so
    // the order of the passes leaves the result as one pass gives it.
    GonsFaceList faces = set.TakeFaces();
    GonsLineList lines = set.TakeLines();
    MessageMFC progress(L"面の整理中 ...", UINT(faces.size()));
    const std::span<GonsCorner> corners = faces.Corners();
    set.SetPoints(PackList(set.TakePoints(), corners, &GonsCorner::x, &lines));
    progress.SetPos(UINT(faces.size()));
    if (normals)
        set.SetNormals(PackList(set.TakeNormals(), corners, &GonsCorner::y));
    set.SetTexCoords(PackList(set.TakeTexCoords(), corners, &GonsCorner::z));
    set.SetFaces(std::move(faces));
    set.SetLines(std::move(lines));
    return true;
}

bool Gons1_Append(Gons1& set, const Gons1& other)
{
    if (&set == &other) {
        const Gons1 copy = other;
        return Gons1_Append(set, copy);
    }
    if (set.GetCountPoint() == 0) {
        set.SetPoints(other.Points());
        set.SetNormals(other.NormalList());
        set.SetTexCoords(other.TexCoordList());
        set.SetFaces(other.Faces());
        set.SetLines(other.Lines());
        return true;
    }
    const int np = set.GetCountPoint(), nn = set.GetCountNormal(), nt = int(set.TexCoordList().size());
    // The lists are taken and given back, so that an append costs what it
    // appends and not the set it grows.
    Vector3List points = set.TakePoints(), normals = set.TakeNormals();
    Vector2List tex = set.TakeTexCoords();
    GonsFaceList faces = set.TakeFaces();
    GonsLineList lines = set.TakeLines();
    points.insert(points.end(), other.Points().begin(), other.Points().end());
    normals.insert(normals.end(), other.NormalList().begin(), other.NormalList().end());
    tex.insert(tex.end(), other.TexCoordList().begin(), other.TexCoordList().end());
    for (const GonsFaceCRef face : other.Faces()) {
        faces.StartFace();
        for (const GonsCorner& c : face)
            faces.AddCorner({ShiftIndex(c.x, np), ShiftIndex(c.y, nn), ShiftIndex(c.z, nt)});
    }
    for (GonsLine line : other.Lines()) {
        for (int& i : line)
            i = ShiftIndex(i, np);
        lines.push_back(std::move(line));
    }
    set.SetPoints(std::move(points));
    set.SetNormals(std::move(normals));
    set.SetTexCoords(std::move(tex));
    set.SetFaces(std::move(faces));
    set.SetLines(std::move(lines));
    return true;
}

Box3 Gons1_GetExtent(const Gons1& set) { return BoundsOfVector3(set.Points()); }

Box3 GonsA_GetExtent(const GonsA& model)
{
    // A set without points has no box: its zero box would pull the union
    // out to the origin.
    std::optional<Box3> box;
    for (const Gons1& set : model)
        if (!set.Points().empty())
            box = box ? Box3::Union(*box, Gons1_GetExtent(set)) : Gons1_GetExtent(set);
    return box.value_or(Box3{});
}

bool Gons1_Rotate(Gons1& set, const Vector3<double>& angles)
{
    if (IsNoTurn(angles))
        return true;
    Vector3List points = set.TakePoints(), normals = set.TakeNormals();
    RotateVector3ListInPlace(points, angles);
    RotateVector3ListInPlace(normals, angles);
    set.SetPoints(std::move(points));
    set.SetNormals(std::move(normals));
    return true;
}

GonsA GonsA_Rotate(GonsA model, const Vector3<double>& angles)
{
    if (!IsNoTurn(angles))
        for (Gons1& set : model)
            Gons1_Rotate(set, angles);
    return model;
}

bool Gons1_Scale(Gons1& set, const Vector3<double>& factors)
{
    if (IsIdentity(factors))
        return true;
    Vector3List points = set.TakePoints();
    ScaleVector3ListInPlace(points, factors, false);
    set.SetPoints(std::move(points));
    const int negative = (factors.x < 0) + (factors.y < 0) + (factors.z < 0);
    if (negative == 0)
        return true;
    GonsFaceList faces = set.TakeFaces();
    if (negative % 2 == 1)
        for (GonsFaceRef face : faces)
            std::reverse(face.begin(), face.end());
    Vector3List normals = set.TakeNormals();
    ScaleVector3ListInPlace(normals, factors, false);
    NormalizeVector3ListInPlace(normals);
    set.SetNormals(std::move(normals));
    set.SetFaces(std::move(faces));
    return true;
}

GonsA GonsA_Scale(GonsA model, const Vector3<double>& factors)
{
    if (!IsIdentity(factors))
        for (Gons1& set : model)
            Gons1_Scale(set, factors);
    return model;
}

namespace {

std::wstring Numbered(int k) { return IntToWStrPad0(k, 10, 3); }

// Empty names filled in; true when every set had one.
bool FillEmptyNames(GonsA& model)
{
    bool allEmpty = true;
    for (size_t i = 0; i < model.size(); ++i) {
        if (!model[i].GetName().empty()) {
            allEmpty = false;
            continue;
        }
        model[i].SetName(L"Gons_" + Numbered(int(i + 1)));
    }
    return allEmpty;
}

} // namespace

GonsA GonsA_UniqueName(const GonsA& model) { return GonsA_UniqueName(GonsA(model)); }

GonsA GonsA_UniqueName(GonsA&& model)
{
    constexpr size_t kWindow = 10000;
    GonsA copy = std::move(model);
    if (FillEmptyNames(copy))
        return copy;
    for (Gons1& set : copy) {
        const std::wstring seven = NameTo7Bit(set.GetName());
        if (seven != set.GetName())
            set.SetName(seven);
    }
    MessageMFC progress(L"名前の整理中 ...", UINT(copy.size()));
    std::vector<std::wstring> given;
    for (size_t i = 0; i < copy.size(); ++i) {
        progress.Step();
        std::wstring name = copy[i].GetName();
        const size_t from = given.size() > kWindow ? given.size() - kWindow : 0;
        for (size_t j = from; j < given.size(); ++j)
            if (name == given[j])
                name += L"_" + Numbered(int(i + 1));
        if (name != copy[i].GetName())
            copy[i].SetName(name);
        given.push_back(std::move(name));
    }
    return copy;
}

bool GonsA_AppendHandedOut(GonsA& list, const Xml_E& element, const wchar_t* name,
                           std::vector<GonsA>* handedOut)
{
    const int handed = handedOut && element.Name() == name ? Xml_HandedOutIndex(element) : -1;
    if (handed < 0 || size_t(handed) >= handedOut->size())
        return false;
    for (Gons1& set : (*handedOut)[size_t(handed)])
        list.push_back(std::move(set));
    return true;
}

GonsFaceList DropCornersOutside(GonsFaceList faces, size_t points)
{
    const auto outside = [points](const GonsCorner& c) { return IndexOrNone(c.x, points) < 0; };
    const std::vector<GonsCorner>& corners = faces.Corners();
    const size_t dropped = size_t(std::count_if(corners.begin(), corners.end(), outside));
    if (dropped == 0)
        return faces;
    GonsFaceList kept;
    kept.reserve(faces.size(), corners.size() - dropped);
    for (const GonsFaceCRef face : std::as_const(faces)) {
        kept.StartFace();
        for (const GonsCorner& c : face)
            if (!outside(c))
                kept.AddCorner(c);
    }
    return kept;
}

GonsLineList DropLineIndicesOutside(GonsLineList lines, size_t points)
{
    for (GonsLine& line : lines)
        std::erase_if(line, [points](int i) { return IndexOrNone(i, points) < 0; });
    return lines;
}

bool GonsA_IndicesInside(const GonsA& model)
{
    const auto in = [](int i, size_t n) { return i == -1 || IndexOrNone(i, n) == i; };
    for (const Gons1& set : model) {
        for (const GonsCorner& c : set.Faces().Corners())
            if (!in(c.x, set.Points().size()) || !in(c.y, set.NormalList().size()) ||
                !in(c.z, set.TexCoordList().size()))
                return false;
        for (const GonsLine& line : set.Lines())
            for (int i : line)
                if (!in(i, set.Points().size()))
                    return false;
    }
    return true;
}
