#include "outline/OutlineSets.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "outline/HoleBridge.h"
#include "parts/PartsA.h"

namespace {

Double4List Points4(const P3A& polygon)
{
    Double4List out;
    out.reserve(size_t(polygon.GetSize()));
    for (int i = 0; i < polygon.GetSize(); ++i) {
        const P3 p = polygon.GetAt(i);
        out.push_back({p.x, p.y, p.z, 1});
    }
    return out;
}

Vector4<double> Point4(const P3& p) { return {p.x, p.y, p.z, 1}; }

// The point and line records of PartOutlines, with room for extra more.
PLF_List PartLineRecords(const Parts& part, size_t extra)
{
    PLF_List points, lines;
    for (int i = 0; i < part.GetLineCount(); ++i) {
        const P3 a = part.GetLineStart(i), b = part.GetLineEnd(i);
        if (a == b)
            points.emplace_back('P', Double4List{Point4(a), Point4(b)});
        else
            lines.emplace_back('L', Double4List{Point4(a), Point4(b)});
    }
    for (int i = 0; i < part.GetFace0Count(); ++i)
        lines.emplace_back('L', Points4(part.GetFace0Polygon(i)));
    for (int i = 0; i < part.GetFace1Count(); ++i)
        lines.emplace_back('L', Points4(part.GetFace1Polygon(i)));
    if (part.GetPointCount() > 0) {
        PLF_Rec all;
        all.kind = 'P';
        for (int i = 0; i < part.GetPointCount(); ++i)
            all.points.push_back(Point4(part.GetPointPos(i)));
        points.push_back(std::move(all));
    }
    PLF_List out = std::move(points);
    out.reserve(out.size() + lines.size() + extra);
    out.insert(out.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    return out;
}

PLF_List PartOutlines(const Parts& part)
{
    // The faces, a model's most records, go straight into the one list,
    // sized once: no second list of them, no slack kept with the outlines.
    PLF_List out = PartLineRecords(part, size_t(part.GetFaceCount()));
    for (int i = 0; i < part.GetFaceCount(); ++i) {
        PLF_Rec& face = out.emplace_back();
        face.kind = 'F';
        face.points = Points4(part.GetFacePolygon(i));
    }
    return out;
}

// The display form of one part: PartsA::ToDisplayPartsA of it alone.
Parts1 DisplayPartOf(const Parts1& part)
{
    PartsA one;
    one.Add(part);
    return one.ToDisplayPartsA().GetAt(0);
}

bool IsTwoEqualPoints(const PLF_Rec& r) { return r.points.size() == 2 && SameDouble4(r.points[0], r.points[1]); }

// The joined records written back into the list they are read from: a
// record lands before the first record not yet read (limit), so nothing
// unread is overwritten; once one would land past it (an empty chain
// emitted before a closed record the writing has reached), it and all
// after it go to a second list, appended at the end.
class JoinedRecords {
public:
    explicit JoinedRecords(PLF_List& list) : m_list(list) {}

    void Put(PLF_Rec&& r, size_t limit)
    {
        if (m_spill.empty() && m_written < limit) {
            if (&m_list[m_written] != &r)
                m_list[m_written] = std::move(r);
            ++m_written;
        } else {
            m_spill.push_back(std::move(r));
        }
    }
    void EmitChain(Double4List& chain, size_t limit)
    {
        Put(PLF_Rec('L', chain), limit);
        chain.clear();
    }
    PLF_List Finish()
    {
        m_list.resize(m_written);
        m_list.insert(m_list.end(), std::make_move_iterator(m_spill.begin()), std::make_move_iterator(m_spill.end()));
        // Lines joined into few chains keep no room for the records they were.
        if (m_list.size() < m_list.capacity() / 2)
            m_list.shrink_to_fit();
        return std::move(m_list);
    }

private:
    PLF_List& m_list;
    size_t m_written = 0;
    PLF_List m_spill;
};

Double4List ReversedXY(const Double4List& points)
{
    Double4List out;
    out.reserve(points.size());
    for (auto it = points.rbegin(); it != points.rend(); ++it)
        out.push_back({it->x, it->y, 0, 1});
    return out;
}

double NormalZ(const Double4List& points)
{
    Vector3List v;
    v.reserve(points.size());
    for (const auto& p : points)
        v.push_back({p.x, p.y, 0});
    return PolygonNormal3(v).z;
}

} // namespace

bool IsClosedRecord(const PLF_Rec& rec)
{
    return rec.points.size() >= 2 && SameDouble4(rec.points.front(), rec.points.back());
}

PLF_Sets PartsAToOutlineSets(const PartsA& model)
{
    PLF_Sets out;
    for (int i = 0; i < model.GetSize(); ++i) {
        const Parts1& part = std::as_const(model.m_parts).GetData()[i];
        // Only a part shown by other parts needs its display copy: a model's
        // part is too large to copy for nothing.
        PLF_List list = part.m_displayMode == 1 ? PartOutlines(DisplayPartOf(part)) : PartOutlines(part);
        if (!list.empty())
            out.push_back(std::move(list));
    }
    return out;
}

bool PartsA_HasOutlines(const PartsA& model)
{
    const Parts1* parts = std::as_const(model.m_parts).GetData();
    return std::any_of(parts, parts + model.GetSize(), [](const Parts& part) {
        return part.GetLineCount() > 0 || part.GetPointCount() > 0 || part.GetFace0Count() > 0 ||
               part.GetFace1Count() > 0 || part.GetFaceCount() > 0;
    });
}

namespace {

// JoinChainsOfPLFList; with pending, the chain still open at the end goes
// there instead of the list's end.
PLF_List JoinChains(PLF_List list, Double4List* pending)
{
    // A list with nothing to join or drop (a mesh's faces) passes whole:
    // its records are not moved into a second list.
    if (std::none_of(list.begin(), list.end(), [](const PLF_Rec& r) { return r.kind == 'L' || r.points.empty(); }))
        return list;
    // Joined in place: the records of a model's faces are not moved into a
    // second list.
    JoinedRecords out(list);
    Double4List chain;
    for (size_t i = 0; i < list.size(); ++i) {
        PLF_Rec& r = list[i];
        if (r.points.empty())
            continue;
        if (r.kind != 'L') {
            out.Put(std::move(r), i + 1);
            continue;
        }
        if (r.points.size() == 1 || IsTwoEqualPoints(r))
            continue;
        if (IsClosedRecord(r)) {
            out.EmitChain(chain, i);
            out.Put(std::move(r), i + 1);
            continue;
        }
        if (!chain.empty() && !SameDouble4(chain.back(), r.points.front()))
            out.EmitChain(chain, i);
        if (chain.empty())
            chain = std::move(r.points);
        else
            chain.insert(chain.end(), r.points.begin() + 1, r.points.end());
    }
    if (pending)
        *pending = std::move(chain);
    else if (!chain.empty())
        out.EmitChain(chain, list.size());
    return out.Finish();
}

// The part's faces as 'F' records, as GetFacePolygon reads them; a vertex
// is packed once, when a face first names it (no point search), and faces
// without corners are left out. Room for records more after them.
void PackFaces(const Parts& part, size_t records, PackedOutlines& out)
{
    const FaceA& faces = std::as_const(part.m_faces);
    const int count = part.m_vertices.GetSize();
    const P3* table = std::as_const(part.m_vertices).GetData();
    size_t corners = 0;
    for (int f = 0; f < faces.GetSize(); ++f)
        corners += size_t(faces.GetData()[f].m_vertices.GetSize());
    out.Reserve(size_t(count), corners, size_t(faces.GetSize()) + records);
    // Packed index + 1 of each vertex, 0 before its first face.
    std::vector<uint32_t> packed(size_t(count), 0);
    for (int f = 0; f < faces.GetSize(); ++f) {
        const SmallIntArray& ids = faces.GetData()[f].m_vertices;
        if (ids.GetSize() == 0)
            continue;
        for (int v : ids) {
            if (v < 0 || v >= count) {
                out.AddPoint(Point4(part.GetVertex(v)));
                continue;
            }
            uint32_t& at = packed[size_t(v)];
            if (at == 0)
                at = out.AppendPoint(Point4(table[v])) + 1;
            out.AddCorner(at - 1);
        }
        out.EndRecord('F');
    }
}

// The joined outlines of one part appended as a list: PartOutlines and the
// join, with the faces, which the join passes in place, packed as they are
// read. A part without records adds no list.
void PackPartOutlines(const Parts& part, PackedOutlines& out)
{
    PLF_List lines = PartLineRecords(part, 0);
    if (lines.empty() && part.GetFaceCount() == 0)
        return;
    Double4List chain;
    lines = JoinChains(std::move(lines), &chain);
    out.StartList();
    for (const PLF_Rec& r : lines)
        out.AddRecord(r);
    lines = PLF_List();
    PackFaces(part, chain.empty() ? 0 : 1, out);
    // A chain open after the lines ends the joined list, after the faces.
    if (!chain.empty())
        out.AddRecord(PLF_Rec('L', chain));
}

} // namespace

PLF_List JoinChainsOfPLFList(PLF_List list) { return JoinChains(std::move(list), nullptr); }

PackedOutlines PackedOutlinesOfParts(const PartsA& model)
{
    PackedOutlines out;
    for (int i = 0; i < model.GetSize(); ++i) {
        const Parts1& part = std::as_const(model.m_parts).GetData()[i];
        if (part.m_displayMode == 1)
            PackPartOutlines(DisplayPartOf(part), out);
        else
            PackPartOutlines(part, out);
    }
    out.Finish();
    return out;
}

PLF_Sets JoinChainsOfSets(PLF_Sets sets)
{
    PLF_Sets out;
    for (PLF_List& l : sets)
        if (!l.empty())
            out.push_back(JoinChainsOfPLFList(std::move(l)));
    return out;
}

std::pair<PLF_List, PLF_List> SplitSetsByOrientation(const PLF_Sets& sets)
{
    std::pair<PLF_List, PLF_List> out;
    for (const PLF_List& l : sets) {
        if (l.empty())
            continue;
        auto [ccw, other] = SplitByOrientation(l);
        out.first.insert(out.first.end(), ccw.begin(), ccw.end());
        out.second.insert(out.second.end(), other.begin(), other.end());
    }
    return out;
}

bool IsSingleOrientationSets(const PLF_Sets& sets)
{
    size_t ccw = 0, other = 0;
    for (const PLF_List& l : sets) {
        const auto [c, o] = CountByOrientation(l);
        ccw += c;
        other += o;
    }
    return (ccw == 0) != (other == 0);
}

bool IsSingleOrientationSets(const PackedOutlines& sets)
{
    // Record by record through a list of one: the sets are never unpacked whole.
    size_t ccw = 0, other = 0;
    PLF_List one(1);
    for (size_t i = 0; i < sets.size(); ++i)
        for (size_t r = 0; r < sets.ListSize(i); ++r) {
            sets.Record(i, r, one[0]);
            const auto [c, o] = CountByOrientation(one);
            ccw += c;
            other += o;
        }
    return (ccw == 0) != (other == 0);
}

PLF_List OrientPLFListCCW(const PLF_List& list)
{
    PLF_List out;
    out.reserve(list.size());
    for (const PLF_Rec& r : list) {
        if (r.points.size() < 3 || NormalZ(r.points) > 0)
            out.push_back(r);
        else
            out.emplace_back(r.kind, ReversedXY(r.points));
    }
    return out;
}

PLF_Sets OrientOutlineSetsCCW(const PLF_Sets& sets)
{
    PLF_Sets out;
    out.reserve(sets.size());
    for (const PLF_List& l : sets)
        out.push_back(l.empty() ? l : OrientPLFListCCW(l));
    return out;
}

Vector3List MirrorPolylines(const Vector3List& points, int fx, int fy, int fz, bool reverse)
{
    if (fx == 0 && fy == 0 && fz == 0)
        return points;
    const Vector3<double> f{fx ? -1.0 : 1.0, fy ? -1.0 : 1.0, fz ? -1.0 : 1.0};
    return ScaleVector3List(points, f, reverse);
}

PLF_List MirrorPLFList(const PLF_List& list, int fx, int fy, int fz, bool reverse)
{
    PLF_List out;
    out.reserve(list.size());
    for (const PLF_Rec& r : list)
        out.emplace_back(r.kind,
                         Double4ListFromVector3(MirrorPolylines(Vector3ListFromDouble4(r.points), fx, fy, fz, reverse)));
    return out;
}

std::vector<std::vector<Double4List>> OutlineSetsPointLists(const PLF_Sets& sets)
{
    std::vector<std::vector<Double4List>> out;
    out.reserve(sets.size());
    for (const PLF_List& l : sets)
        out.push_back(PLFPointLists(l));
    return out;
}
