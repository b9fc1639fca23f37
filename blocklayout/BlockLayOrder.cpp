// The two renumbering orders of a layout: SortByLink and FreeDeletedParts,
// both through the pass scheduler; the records move, nothing is copied.
#include "blocklayout/BlockLay.h"
#include "blocklayout/PassOrder.h"
#include "system/EnvKAVO.h"

namespace {

const wchar_t* const kOrderSection = L"BlockLay\\2006_08_16";

bool InRange(int i, int n) { return i >= 0 && i < n; }

// The index through the map when it is a placed-part index, else as it is.
int Mapped(int i, const std::vector<int>& map)
{
    return InRange(i, int(map.size())) ? map[size_t(i)] : i;
}

std::vector<PassNode> LinkNodes(const BLInf::Records& parts, bool validOnly)
{
    std::vector<PassNode> nodes(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        const DaverErf* p = parts[i].get();
        nodes[i].eligible = p && (!validOnly || p->HasColorAndSizes());
        if (p)
            nodes[i].refs = {p->GetPlace1Part(), p->GetPlace2Part()};
    }
    return nodes;
}

// newIndex[old] from the placement sequence; -1 for entries left out.
std::vector<int> NewIndices(const std::vector<int>& sequence, size_t n)
{
    std::vector<int> map(n, -1);
    for (size_t k = 0; k < sequence.size(); ++k)
        map[size_t(sequence[k])] = int(k);
    return map;
}

bool IsIdentity(const std::vector<int>& sequence)
{
    for (size_t k = 0; k < sequence.size(); ++k)
        if (sequence[k] != int(k))
            return false;
    return true;
}

// The records in the sequence's order; the others are deleted.
BLInf::Records Reordered(BLInf::Records& parts, const std::vector<int>& sequence)
{
    BLInf::Records out;
    out.reserve(sequence.size());
    for (int old : sequence)
        out.push_back(std::move(parts[size_t(old)]));
    return out;
}

void MapCommonDims(ParamBL& params, const std::vector<int>& map)
{
    for (int i = 0; i < params.GetCount(); ++i)
        if (Param1* p = params.GetAt(i))
            if (InRange(p->GetPartIndex(), int(map.size())))
                p->SetPartIndex(map[size_t(p->GetPartIndex())]);
}

// Both ends through the map; the dimension's own part is the end part when
// both ends are on one part.
void MapDimensionEnds(Size3D& d, const std::vector<int>& map)
{
    const int e1 = Mapped(d.GetPart1(), map);
    const int e2 = Mapped(d.GetPart2(), map);
    d.SetPartIndex(e1 == e2 ? e1 : -1);
    d.SetRef1(e1, d.GetPoint1Number());
    d.SetRef2(e2, d.GetPoint2Number());
}

} // namespace

int BlockLay::SortByLink()
{
    BLInf::Records& parts = m_parts.GetArray();
    const int n = int(parts.size());
    const std::vector<int> sequence =
        PassOrder(LinkNodes(parts, false), {PassRules::Fallback::PlaceAllRemaining, n});
    if (IsIdentity(sequence))
        return 1;
    const std::vector<int> order = NewIndices(sequence, size_t(n));
    // Dimensions are brought up to date while their indices still name the
    // parts they were made on.
    RefreshDimensions();
    parts = Reordered(parts, sequence);
    for (int k = 0; k < n; ++k) {
        DaverErf* p = parts[size_t(k)].get();
        if (!p)
            continue;
        p->SetPartNo(sequence[size_t(k)] + 1);
        const int r1 = Mapped(p->GetPlace1Part(), order);
        const int r2 = Mapped(p->GetPlace2Part(), order);
        if (r1 >= 0 && p->GetPlace1Vertex() >= 0)
            p->SetPlace1(r1, p->GetPlace1Vertex());
        if (r2 >= 0 && p->GetPlace2Vertex() >= 0)
            p->SetPlace2(r2, p->GetPlace2Vertex());
    }
    MapCommonDims(m_params, order);
    ForEachValidDimension([&](Size3D& d) { MapDimensionEnds(d, order); });
    MapJoinPoints(order);
    m_displayReady = 0;
    return 1;
}

int BlockLay::FreeDeletedParts()
{
    const int freeDeleted = EnvKAVO_GetInt(kOrderSection, L"FreeDeleted", 1);
    const int callSort = EnvKAVO_GetInt(kOrderSection, L"CallSortLink", 1);
    if (!freeDeleted)
        return 1;
    BLInf::Records& parts = m_parts.GetArray();
    bool allValid = true;
    for (const auto& p : parts)
        allValid = allValid && (!p || p->HasColorAndSizes());
    if (allValid)
        return callSort ? SortByLink() : 1;

    const size_t n = parts.size();
    ResetDisplayData();
    const std::vector<int> sequence =
        PassOrder(LinkNodes(parts, true), {PassRules::Fallback::PlaceFirstEligible, -1});
    const std::vector<int> map = NewIndices(sequence, n);
    parts = Reordered(parts, sequence);
    // References are mapped once, through the final map: a part placed by a
    // relaxed pass refers to the new index too, and a removed part is none.
    for (size_t k = 0; k < parts.size(); ++k) {
        DaverErf* p = parts[k].get();
        p->SetPartNo(int(k) + 1);
        const int a1 = Mapped(p->GetPlace1Part(), map);
        const int a2 = Mapped(p->GetPlace2Part(), map);
        p->SetPlace1(a1, a1 == -1 && p->GetPlace1Part() != -1 ? -1 : p->GetPlace1Vertex());
        p->SetPlace2(a2, a2 == -1 && p->GetPlace2Part() != -1 ? -1 : p->GetPlace2Vertex());
    }
    const bool renumber = !IsIdentity(sequence);
    if (renumber) {
        MapCommonDims(m_params, map);
        RebuildDimensions(map);
        MapJoinPointsDropping(map);
    }
    if (callSort)
        SortByLink();
    if (renumber)
        MakeDisplayData();
    return 1;
}

namespace {

// The point's four part indices through the map.
void MapJoinPoint(VertS1& point, const std::vector<int>& map)
{
    point.SetPart11(Mapped(point.GetPart11(), map));
    point.SetPart12(Mapped(point.GetPart12(), map));
    point.SetPart21(Mapped(point.GetPart21(), map));
    point.SetPart22(Mapped(point.GetPart22(), map));
}

// A point left without a sound reference: past the first six with every
// part negative, an entry on no part whose vertex is not a site corner, or
// an entry beyond the placed parts.
bool IsBrokenJoinPoint(const VertS1& point, int position, int partCount)
{
    bool allNegative = true;
    for (int e = 0; e < 4; ++e) {
        const int part = point.GetPartAt(e);
        const int vertex = point.GetVertexAt(e);
        allNegative = allNegative && part < 0;
        if (part < 0 && (vertex < 0 || vertex > 3))
            return true;
        if (part >= partCount)
            return true;
    }
    return position >= 6 && allNegative;
}

} // namespace

void BlockLay::ForEachValidDimension(const std::function<void(Size3D&)>& fn)
{
    for (int g = 0; g < Size3BL::kGroupCount; ++g)
        for (auto& d : m_size3.GetGroup(g)->GetArray())
            if (d && d->IsValid())
                fn(*d);
}

void BlockLay::RefreshDimensions()
{
    ForEachValidDimension([this](Size3D& d) { m_size3.Refresh(*this, d); });
}

void BlockLay::RebuildDimensions(const std::vector<int>& map)
{
    for (int g = 0; g < Size3BL::kGroupCount; ++g) {
        auto& items = m_size3.GetGroup(g)->GetArray();
        std::vector<std::unique_ptr<Size3D>> kept;
        kept.reserve(items.size());
        for (auto& d : items) {
            if (!d || !d->IsValid())
                continue;
            std::unique_ptr<Size3D> copy(NewSize3DOfKind(d->GetKind()));
            *copy = *d;
            MapDimensionEnds(*copy, map);
            copy->SetDisplayGeometry(Parts());
            kept.push_back(std::move(copy));
        }
        items = std::move(kept);
    }
}

void BlockLay::MapJoinPoints(const std::vector<int>& map)
{
    for (int k = 0; k < m_verts.GetCount(); ++k)
        if (VertS1* point = m_verts.GetAt(k))
            MapJoinPoint(*point, map);
}

void BlockLay::MapJoinPointsDropping(const std::vector<int>& map)
{
    const int partCount = GetPartCount();
    std::vector<int> broken;
    for (int k = 0; k < m_verts.GetCount(); ++k) {
        VertS1* point = m_verts.GetAt(k);
        if (!point)
            continue;
        MapJoinPoint(*point, map);
        if (IsBrokenJoinPoint(*point, k, partCount))
            broken.push_back(k);
    }
    // Last first, so the positions still to delete stay where they were.
    for (auto k = broken.rbegin(); k != broken.rend(); ++k)
        m_verts.RemoveAt(*k);
}
