#include "outline/PLFParts.h"

#include <cstring>
#include <utility>

#include "calc/ExpText.h"
#include "conversion/FacePipeline.h"
#include "conversion/PartsA_C3D.h"
#include "geometry/Gons.h"
#include "geometry/P3ASearch.h"
#include "geometry/PointIndex.h"
#include "parts/Parts1.h"
#include "parts/PartsA.h"
#include "parts/PartsTake.h"

namespace {

P3A P3AOfRec(const PLF_Rec& rec)
{
    return P3AFromVector3List(Vector3ListFromDouble4(rec.points));
}

P3 P3Of(const Vector3<double>& v)
{
    return P3(v.x, v.y, v.z);
}

void AddGrid(const PLF_List& list, Parts& parts)
{
    parts.AddPoints(P3AFromVector3List(Vector3ListFromDouble4(JoinPLFPoints(PLFPointLists(list)))));
    const Vector3Lists rows = Vector3ListsFromPLF(list);
    AddGridEdges(rows, parts);
    AddLoftToParts(rows, 0, 0, parts);
}

bool IsPLFKind(uint16_t kind)
{
    return kind == 'F' || kind == 'L' || kind == 'P';
}

// The pen OutlineSetsToPartsA gives the part of list index.
Parts1 OutlinePartPen(int index)
{
    Parts1 part(Parts(), 0, 2, L"");
    part.SetPenStyle(0);
    part.SetPenColor(IndexToColor8(index));
    return part;
}

} // namespace

bool AddPLFToParts(const PLF_Rec& rec, Parts& parts)
{
    switch (rec.kind) {
    case 'P':
        return parts.AddPoints(P3AOfRec(rec)), true;
    case 'L':
        return parts.AddFace0(P3AOfRec(rec), 0), true;
    case 'F':
        return parts.AddFace(P3AOfRec(rec), 0), true;
    default:
        return false;
    }
}

Parts PLFToParts(const PLF_List& list)
{
    Parts parts;
    bool gridAdded = false;
    for (const PLF_Rec& rec : list) {
        if (rec.points.size() < 2)
            continue;
        if (IsPLFKind(rec.kind)) {
            AddPLFToParts(rec, parts);
        } else if (list.size() == 1) {
            parts.AddPoints(P3AOfRec(rec));
            parts.AddFace0(P3AOfRec(rec), 0);
        } else if (!gridAdded) {
            // The grid is the whole list: a second odd record would only add it again.
            AddGrid(list, parts);
            gridAdded = true;
        }
    }
    return parts;
}

namespace {

const PLF_List& ListAt(const PLF_Sets& sets, size_t i) { return sets[i]; }
size_t ListSizeAt(const PLF_Sets& sets, size_t i) { return sets[i].size(); }
// Unpacked one list at a time: the wide form of the sets is never held whole.
PLF_List ListAt(const PackedOutlines& sets, size_t i) { return sets.List(i); }
size_t ListSizeAt(const PackedOutlines& sets, size_t i) { return sets.ListSize(i); }

template <typename Sets> PartsA PartsOfLists(const Sets& sets)
{
    PartsA result;
    for (size_t i = 0; i < sets.size(); ++i) {
        if (ListSizeAt(sets, i) == 0)
            continue;
        // The lists are moved, never copied: a model's part is large.
        Parts made = PLFToParts(ListAt(sets, i));
        Parts1 part = OutlinePartPen(int(i));
        part.MoveFrom(made);
        TakeParts1(result.At(result.GetCount()), part);
    }
    return result;
}

} // namespace

PartsA OutlineSetsToPartsA(const PLF_Sets& sets) { return PartsOfLists(sets); }

PartsA OutlineSetsToPartsA(const PackedOutlines& sets) { return PartsOfLists(sets); }

namespace {

// The vertex table a list's part would get, without the part: positions
// numbered through an exact-match hash, the answers of Parts::AddVertex on
// a table searched without a window, whose points are all different. The
// calling thread's search state moves as those searches move it.
class ProbeTable {
public:
    // The table's point for p, added when new.
    P3 Add(const P3& p)
    {
        const int before = int(m_points.size());
        const int v = m_index.Add(m_points, p);
        FollowP3ASearch(before, v < before ? v : -1);
        return m_points[size_t(v)];
    }
    bool IsEmpty() const { return m_points.empty(); }
    // Parts::GetExtent of the part: every point counts.
    Box3 Extent() const
    {
        Box3 box{m_points[0], m_points[0]};
        for (const P3& p : m_points)
            box = Box3::Union(box, {p, p});
        return box;
    }

private:
    std::vector<P3> m_points;
    UniqueIndex<P3> m_index;
};

// What decides the clean-up of parts never held in one list: their extent
// (as PartsA::GetExtent gathers it), edges and faces.
struct MadeParts {
    Box3 box{};
    int faces = 0;

    void Add(const ProbeTable& part, int partFaces)
    {
        faces += partFaces;
        if (part.IsEmpty())
            return;
        const Box3 b = part.Extent();
        if (!IsZeroBox(b))
            box = IsZeroBox(box) ? b : Box3::Union(box, b);
    }
    Box3 Extent() const { return IsZeroBox(box) ? Box3{P3(0, 0, 0), P3(1, 1, 0)} : box; }
};

bool IsUncleanedSolid(const Box3& box, int edges, int faces)
{
    return box.max.x - box.min.x != 0 && box.max.y - box.min.y != 0 && box.max.z - box.min.z != 0 && edges == 0 &&
           faces > 0;
}

// Face f of part, as the clean-up reads its corners (an index outside the
// vertex table reads the origin): the corners added to probe, bit for bit.
bool FaceIsMadeOf(const Parts& part, int f, const P3A& corners, ProbeTable& probe)
{
    const SmallIntArray& ids = std::as_const(part.m_faces).GetData()[f].m_vertices;
    if (int(ids.GetSize()) != corners.GetSize())
        return false;
    const P3* table = std::as_const(part.m_vertices).GetData();
    const int count = part.m_vertices.GetSize();
    for (int k = 0; k < corners.GetSize(); ++k) {
        const int v = ids.GetData()[k];
        const P3 theirs = v >= 0 && v < count ? table[v] : P3();
        const P3 ours = probe.Add(corners.GetAt(k));
        if (std::memcmp(&ours, &theirs, sizeof(P3)) != 0)
            return false;
    }
    return true;
}

// Whether PLFToParts(list) reads the same to the clean-up as cleaned
// (Parts_SameCleanupInput), without making it: the list's positions go into
// probe's vertex table in the order PLFToParts adds them, so each corner is
// the vertex the part would find. The part's face count into faces.
bool ListMakesFacesOf(const PackedOutlines& sets, size_t list, const Parts& cleaned, ProbeTable& probe, int& faces)
{
    if (cleaned.GetText0Count() != 0)
        return false;
    faces = 0;
    PLF_Rec rec;
    for (size_t r = 0; r < sets.ListSize(list); ++r) {
        sets.Record(list, r, rec);
        if (rec.points.size() < 2)
            continue;
        if (!IsPLFKind(rec.kind))
            return false;
        const P3A points = P3AOfRec(rec);
        if (rec.kind != 'F') {
            for (int k = 0; k < points.GetSize(); ++k)
                probe.Add(points.GetAt(k));
        } else if (faces >= cleaned.GetFaceCount() || !FaceIsMadeOf(cleaned, faces++, points, probe)) {
            return false;
        }
    }
    return faces == cleaned.GetFaceCount();
}

// The indices of the non-empty lists.
std::vector<int> NonEmptySets(const PackedOutlines& sets)
{
    std::vector<int> used;
    for (size_t i = 0; i < sets.size(); ++i)
        if (sets.ListSize(i) > 0)
            used.push_back(int(i));
    return used;
}

// The parts the lists would make, when each reads the same to the clean-up
// as its twin in cleaned and together they are an uncleaned solid: their
// extent into made.
bool MakesCleanedTwins(const PackedOutlines& sets, const std::vector<int>& used, const PartsA& cleaned, MadeParts& made)
{
    if (!cleaned.IsCleaned() || !FaceCleanupReadsCornersAlone() || cleaned.GetCount() != int(used.size()))
        return false;
    const Parts1* twins = std::as_const(cleaned.m_parts).GetData();
    for (size_t k = 0; k < used.size(); ++k) {
        ProbeTable probe;
        int faces = 0;
        if (!ListMakesFacesOf(sets, size_t(used[k]), twins[k], probe, faces))
            return false;
        made.Add(probe, faces);
    }
    return IsUncleanedSolid(made.Extent(), 0, made.faces);
}

} // namespace

Box3 OutlineSetsToCleanedParts(PartsA_C3D& model, const PackedOutlines& sets, PartsA&& cleaned)
{
    model.RemoveAll();
    const std::vector<int> used = NonEmptySets(sets);
    MadeParts made;
    if (MakesCleanedTwins(sets, used, cleaned, made)) {
        // Each twin takes its list's pen in its place: the list of twins is the model.
        for (size_t k = 0; k < used.size(); ++k) {
            Parts1 part = OutlinePartPen(used[k]);
            Parts1& twin = cleaned.m_parts.GetData()[k];
            part.Parts::MoveFrom(twin);
            TakeParts1(twin, part);
        }
        const int autoGrow = model.GetAutoGrow();
        model.m_parts = std::move(cleaned.m_parts);
        model.SetAutoGrow(autoGrow);
        model.MarkCleaned();
        return made.Extent();
    }
    model = OutlineSetsToPartsA(sets);
    const Box3 box = model.GetExtent();
    if (IsUncleanedSolid(box, model.GetEdgeCount(), model.GetFaceCount()))
        PartsA_CleanSolidLike(model, std::move(cleaned));
    return box;
}

bool AddFacesToParts(const Vector3Lists& rows, Parts& parts)
{
    for (const Vector3List& row : rows)
        parts.AddFace(P3AFromVector3List(row), 0);
    return true;
}

bool AddLoftToParts(const Vector3Lists& rows, int flag1, int flag2, Parts& parts)
{
    return AddFacesToParts(LoftPolylines(rows, flag1, flag2), parts);
}

bool AddPolylineEdges(const Vector3List& points, Parts& parts)
{
    for (size_t i = 1; i < points.size(); ++i) {
        parts.AddLine(P3Of(points[i - 1]), P3Of(points[i]));
        parts.AddEdge(P3Of(points[i - 1]), P3Of(points[i]), 'l', -1, -1, 0);
    }
    return true;
}

bool AddGridEdges(const Vector3Lists& rows, Parts& parts)
{
    for (const Vector3List& row : rows)
        AddPolylineEdges(row, parts);
    for (const Vector3List& column : TransposePointLists(rows))
        AddPolylineEdges(column, parts);
    return true;
}

Double4List JoinPLFPoints(const std::vector<Double4List>& lists)
{
    Double4List all;
    for (const Double4List& l : lists)
        all.insert(all.end(), l.begin(), l.end());
    return all;
}

Vector3Lists Vector3ListsFromPLF(const PLF_List& list)
{
    Vector3Lists rows;
    rows.reserve(list.size());
    for (const PLF_Rec& r : list)
        rows.push_back(Vector3ListFromDouble4(r.points));
    return rows;
}

Vector3List Vector3ListFromVector2(const Vector2List& points)
{
    Vector3List out;
    out.reserve(points.size());
    for (const Vector2<double>& p : points)
        out.push_back({p.x, p.y, 0.0});
    return out;
}
