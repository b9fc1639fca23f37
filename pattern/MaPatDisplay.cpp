// The display geometry of a pattern: its faces, edges, vertices, size
// labels and joint slabs as parts, per component and as one body.
#include <vector>

#include "pattern/DisplayPieces.h"
#include "pattern/MaPat.h"
#include "system/EnvKAVO.h"
#include "system/Message.h"

namespace {

// The setting is read on the first call and kept in a static, so a later change has no effect
// until the program is started again. MakePartsFaceOld works the same way.
bool MakePartsFaceAppends()
{
    static const int on = EnvKAVO_GetInt(L"MaPat", L"MakePartsFace1 isAppend", 1);
    return on != 0;
}

bool MakePartsFaceOld()
{
    static const int on = EnvKAVO_GetInt(L"MaPat", L"MakePartsFace Old", 0);
    return on != 0;
}

// The vertex count serves as the mark of a filled cache. A part that ends up with no vertices
// therefore counts as not built, and MakeCompParts makes it again on each call.
bool IsBuilt(const Parts& part)
{
    return part.GetVertexCount() > 0;
}

// Face f of parts whose outline holds a then b as neighbouring points. The
// closing side (last point to first) counts too: the generated faces are
// not closed by a repeated point, and a fan's last triangle holds the
// shared side there.
bool OutlineRuns(const Parts& parts, int f, const P3& a, const P3& b)
{
    const P3A outline = parts.GetFacePolygon(f);
    const int n = outline.GetSize();
    // The modulo wraps the last step round: three points give the pairs 0-1, 1-2 and 2-0. The test
    // n > 1 keeps a single point from being paired with itself.
    for (int k = 1; k <= n && n > 1; ++k)
        if (outline.GetAt(k - 1).IsNear(a) && outline.GetAt(k % n).IsNear(b))
            return true;
    return false;
}

// The generated faces of one pattern face: the first and their number.
struct FaceRange {
    int first = -1;
    int count = -1;
};

// The generated face of pattern face f that runs a then b; f itself when it
// made exactly that one face or none matches.
int LinkOf(const Parts& parts, const std::vector<FaceRange>& ranges, int f, const P3& a, const P3& b)
{
    // f must be a valid pattern face index, since it is used on ranges unchecked. If face 2 was
    // divided into three pieces starting at 4, the pieces 4, 5 and 6 are tried in turn.
    const FaceRange& r = ranges[size_t(f)];
    if (r.count == 1 && r.first == f)
        return f;
    for (int g = r.first; r.first >= 0 && g < r.first + r.count; ++g)
        if (OutlineRuns(parts, g, a, b))
            return g;
    return f;
}

} // namespace

// The result is both stored in out and returned. MakePartsA is not const because it fills the
// caches, so it runs on a copy of the const pattern.
PartsA MaPat_ComponentPartsA(PartsA& out, const MaPat& pattern)
{
    out.RemoveAll();
    if (pattern.GetCompCount() == 0)
        return out;
    MaPat copy(pattern);
    const PartsA parts = copy.MakePartsA();
    for (int k = 0; k < parts.GetSize(); ++k)
        out.Add(Parts1(parts.m_parts.GetData()[k].GetDisplayParts(), 0, 2, L""));
    return out;
}

// Each polygon is stored under the index of its face. A face whose points cannot be fetched is
// passed over without touching its slot, so the indices of the others do not shift.
bool MaPat::MakeFacePolygons()
{
    Relink();
    Message progress;
    progress.SetTextRangeMin(L"ポリゴンの生成中", GetFaceCount(), 100);
    P3A points;
    for (int i = 0; i < GetFaceCount(); ++i) {
        if (GetFacePoints(i, points))
            m_pgons.At(i) = ConvexFacePolygon(points);
        progress.Step();
    }
    return true;
}

Parts MaPat::MakeParts()
{
    Relink();
    MakePartsA();
    return BuildBodyParts({[this] { return MakeLineParts(); }, [this] { return MakeVertexParts(); },
                           [this] { return MakeJointParts(); }, [this] { return MakeSizeParts(); },
                           [this] { return MakePartsFace(false); }});
}

// With components, the faces come from the component parts. Without them, each face is divided by
// MakeFacePart and, if edges are wanted, each edge is then linked to the generated pieces on its
// two sides.
Parts MaPat::MakePartsFace(bool withEdges)
{
    Parts result;
    if (GetCompCount() > 0) {
        PartsA comps;
        MaPat_ComponentPartsA(comps, *this);
        // MakePartsA puts the component parts first, in component order, so k serves as the index
        // for both the part and its component.
        for (int k = 0; k < comps.GetSize(); ++k) {
            const Parts1& part = comps.m_parts.GetData()[k];
            const MaComp* comp = GetComp(k);
            if (comp && comp->GetType() == 1) {
                result += part.FacesToParts();
            } else {
                Parts q = part;
                if (withEdges) {
                    q = Parts();
                    // With the old setting off, the faces are made anew from the pattern and
                    // picked by their component number, so the loop has to run over all faces of
                    // the pattern, not those of the part.
                    const int faces = MakePartsFaceOld() ? part.GetFaceCount() : GetFaceCount();
                    for (int j = 0; j < faces; ++j)
                        if (MakePartsFaceOld() || (GetFace(j) && GetFace(j)->GetComp() == k))
                            q += MakeFacePart(j, 0);
                    q.MakeEdges();
                }
                result += q;
            }
            if (withEdges)
                result += part.EdgesToParts();
        }
        return result;
    }
    const int faceCount = GetFaceCount();
    std::vector<FaceRange> ranges(static_cast<size_t>(faceCount));
    Message progress;
    if (withEdges)
        progress.SetTextRangeMin(L"面と稜線の生成中.....", GetEdgeCount() + faceCount, 500);
    else
        progress.SetTextRangeMin(L"部材面情報生成中.....", faceCount, 500);
    const bool append = MakePartsFaceAppends();
    for (int i = 0; i < faceCount; ++i) {
        const Parts p = MakeFacePart(i, 0);
        // One face can give several pieces, so its range is found from the face count before and
        // after. If face 0 gives two triangles, its range is {0, 2} and face 1 starts at 2.
        const int before = result.GetFaceCount();
        if (append)
            result.Append(p);
        else
            result += p;
        ranges[size_t(i)] = {before, result.GetFaceCount() - before};
        progress.Step();
    }
    if (!withEdges)
        return result;
    for (int i = 0; i < GetEdgeCount(); ++i) {
        const MaEdge* edge = GetEdge(i);
        const MaVert* sv = edge ? GetVert(edge->GetStart()) : nullptr;
        const MaVert* ev = edge ? GetVert(edge->GetEnd()) : nullptr;
        if (!sv || !ev)
            continue;
        const P3 s = sv->GetPosition(), e = ev->GetPosition();
        const int f1 = edge->GetLeftFace(), f2 = edge->GetRightFace();
        int link1 = -1, link2 = -1;
        // With no face on one side, both links stay at -1 and the edge is added unlinked.
        if (f1 < 0 || f2 < 0) {
        } else if (f1 >= faceCount) {
            link2 = f2;
        } else if (f2 >= faceCount) {
            link1 = f1;
        } else {
            // Two neighbouring faces run along their shared side in opposite directions, so the
            // right face is searched from end to start.
            link1 = LinkOf(result, ranges, f1, s, e);
            link2 = LinkOf(result, ranges, f2, e, s);
        }
        result.AddEdge(s, e, edge->GetDispChar(), link1, link2, 1);
        progress.Step();
    }
    return result;
}

Parts MaPat::MakeSizeParts()
{
    Parts result;
    // MakeSizePart numbers the shown sizes only. With five sizes of which two are hidden, i = 3
    // and i = 4 find no line and add nothing.
    for (int i = 0; i < GetSizPCount(); ++i)
        result += MakeSizePart(i, false);
    return result;
}

Parts MaPat::MakeJointParts()
{
    Parts result;
    for (int i = 0; i < GetMejiCount(); ++i)
        result += MakeJointPart(i, false);
    return result;
}

Parts MaPat::MakeVertexParts()
{
    Parts result;
    // The reference vertices are the first ones in the vertex list. The count is read as an
    // unsigned 16-bit number, so -1 would become 65535; the loop is therefore also held to the
    // real vertex count.
    const int refs = int(static_cast<uint16_t>(GetRefVertexCount()));
    for (int i = 0; i < GetVertCount() && i < refs; ++i)
        if (const MaVert* v = GetVert(i))
            result.AddPoint(v->GetPosition());
    return result;
}

// Calls f(start, end) for every drawn line whose two ends exist, in edge order.
template <class F>
static void ForEachDrawnLine(const MaPat& pat, F f)
{
    for (int i = 0; i < pat.GetEdgeCount(); ++i) {
        const MaEdge* edge = pat.GetEdge(i);
        if (!edge || !edge->IsDrawnLine())
            continue;
        const MaVert* s = pat.GetVert(edge->GetStart());
        const MaVert* e = pat.GetVert(edge->GetEnd());
        if (s && e)
            f(s->GetPosition(), e->GetPosition());
    }
}

Parts MaPat::MakeLineParts()
{
    Parts result;
    // With components the lines are taken from their finished parts, and the edge records are not
    // walked here.
    if (GetCompCount() > 0) {
        PartsA comps;
        MaPat_ComponentPartsA(comps, *this);
        for (int k = 0; k < comps.GetSize(); ++k)
            result += comps.m_parts.GetData()[k].EdgeLinesToParts();
        return result;
    }
    ForEachDrawnLine(*this, [&](const P3& s, const P3& e) { result.AddLine(s, e); });
    return result;
}

// Gives the extent of the drawn lines without building parts when there are no components. If no
// line is drawn, the box stays all zero.
Box3 MaPat::GetLineExtent()
{
    if (GetCompCount() > 0)
        return MakeLineParts().GetExtent();
    // The parts keep the first of equal points and the union keeps the box
    // on a tie, so taking every end in line order gives the same bits.
    Box3 box{};
    bool any = false;
    ForEachDrawnLine(*this, [&](const P3& s, const P3& e) {
        for (const P3& p : {s, e}) {
            // The first point makes the box by itself. A union with the zero box would pull the
            // origin into the extent.
            box = any ? Box3::Union(box, {p, p}) : Box3{p, p};
            any = true;
        }
    });
    return box;
}

// The second argument is not used. A face whose points cannot be fetched gives empty parts, which
// callers can add without a test.
Parts MaPat::MakeFacePart(int i, int)
{
    Parts result;
    P3A points;
    if (!GetFacePoints(i, points))
        return result;
    // Repeated points go before the polygon is made, so that the division does not meet sides of
    // no length.
    RemoveRepeatedPoints(points);
    Pgon polygon(points);
    polygon.Divide(polygon.m_hasHoles ? Pgon::kQuads : Pgon::kTriangles);
    AddDividedPieces(result, polygon);
    return result;
}

// i counts the shown sizes, as in GetSizeLine, and is not an index into the size records.
Parts MaPat::MakeSizePart(int i, bool withLines)
{
    P3 s, e;
    CString name;
    if (!GetSizeLine(i, s, e, name))
        return Parts();
    Box3 box = GetBox();
    const P3 extent = box.max - box.min;
    // The line extent steps in only when the box has no size in any direction. A flat box of 900 x
    // 0 x 2000 is kept as it is.
    if (extent.x == 0 && extent.y == 0 && extent.z == 0)
        box = GetLineExtent();
    return SizeLabelParts(s, e, name, box, withLines);
}

// As an outline the joint shows its faces whole, whatever its value is. Otherwise each face is cut
// into triangles and every triangle becomes a slab of thickness w, so a joint with value 0 gives
// nothing.
Parts MaPat::MakeJointPart(int i, bool outline)
{
    Parts result;
    const MaMeji* joint = GetMeji(i);
    if (!joint)
        return result;
    const double w = outline ? 0 : GetMejiValue(i);
    if (!outline && w == 0)
        return result;
    P3A points;
    for (int k = 0; k < joint->GetFaceCount(); ++k) {
        const int f = joint->GetFace(k);
        if (f < 0 || !GetFacePoints(f, points))
            continue;
        if (outline) {
            if (points.GetSize() > 0)
                result.AddFace(points, 0);
            continue;
        }
        RemoveRepeatedPoints(points);
        Pgon polygon(points);
        polygon.Divide(Pgon::kTriangles);
        // The normal is that of the whole polygon, so all slabs of one face are raised in the same
        // direction whichever way their triangles run.
        const P3 n = polygon.GetNormal();
        P3A piece;
        for (int t = 0; t < polygon.GetPieceCount(); ++t)
            if (polygon.GetPiece(t, piece) && piece.GetSize() == 3)
                AddJointSlab(result, piece.GetAt(0), piece.GetAt(1), piece.GetAt(2), n, w);
    }
    return result;
}

// The result holds one line or none. With all set, edges that are not drawn lines count too, as
// MakeBaseParts1 needs.
Parts MaPat::MakeEdgeLine(int i, bool all)
{
    Parts result;
    const MaEdge* edge = GetEdge(i);
    if (!edge || !(all || edge->IsDrawnLine()))
        return result;
    const MaVert* s = GetVert(edge->GetStart());
    const MaVert* e = GetVert(edge->GetEnd());
    if (s && e)
        result.AddLine(s->GetPosition(), e->GetPosition());
    return result;
}

namespace {

char BaseEdgeKind(char c)
{
    switch (c) {
    case 'N': case 'a': case 'e': case 'h': case 'l': case 'w': return c;
    default: return 'N';
    }
}

} // namespace

// Collects the elements whose component number equals c. The value -1 stands for the base part,
// made of elements with component -1; it gets no colour, name or type here. An index past the last
// component gives an empty part.
Parts1 MaPat::MakeBaseParts1(int c)
{
    Parts1 part;
    if (c >= GetCompCount())
        return part;
    if (const MaComp* comp = c >= 0 ? GetComp(c) : nullptr) {
        part.SetColor(comp->GetColor());
        part.SetName(comp->GetName());
        part.m_param = comp->GetParaC1();
        if (comp->GetType() == 1)
            part.m_type = 1;
    }
    Message progress;
    progress.SetTextRangeMin(L"部材の作成中...",
                             int(static_cast<uint16_t>(GetRefVertexCount())) + GetEdgeCount() + GetVertCount() +
                                 GetFaceCount(),
                             5000);
    P3A points;
    for (int i = 0; i < GetFaceCount(); ++i) {
        const MaFace* face = GetFace(i);
        if (face && face->GetComp() == c && GetFacePoints(i, points)) {
            RemoveRepeatedPoints(points);
            part.AddFace(points, 0);
        }
        progress.Step();
    }
    for (int i = 0; i < GetEdgeCount(); ++i) {
        const MaEdge* edge = GetEdge(i);
        progress.Step();
        if (!edge || edge->GetComp() != c)
            continue;
        const Parts line = MakeEdgeLine(i, true);
        if (line.GetLineCount() == 0)
            continue;
        const P3 s = line.GetLineStart(0), e = line.GetLineEnd(0);
        const char kind = BaseEdgeKind(edge->GetDispChar());
        // A line edge is added as a line and as an edge. The other kinds become edges in
        // components only: an edge with the unlisted character 'x' is entered as 'N' in component
        // 2 but left out of the base part.
        if (kind == 'l')
            part.AddLine(s, e);
        if (c >= 0 || kind == 'l')
            part.AddEdge(s, e, kind, -1, -1, edge->GetSharp());
    }
    for (int i = 0; i < GetVertCount(); ++i) {
        const MaVert* v = GetVert(i);
        // Every vertex of the component is entered here with its sharpness; the loop below adds
        // just the reference vertices among them as visible points.
        if (v && v->GetComp() == c)
            part.AddPoint2(v->GetPosition(), v->GetSharp());
        progress.Step();
    }
    const int refs = int(static_cast<uint16_t>(GetRefVertexCount()));
    for (int i = 0; i < refs && i < GetVertCount(); ++i) {
        const MaVert* v = GetVert(i);
        if (v && v->GetComp() == c)
            part.AddPoint(v->GetPosition());
        progress.Step();
    }
    if (c >= 0)
        part.MakeEdges();
    part.MakeConvex();
    return part;
}

// Returns a copy of the cached part, building it on first use. A negative i means the base part,
// held apart from the components in m_parts1.
Parts1 MaPat::MakeCompParts(int i)
{
    if (i >= GetCompCount())
        return Parts1();
    if (i < 0) {
        if (!IsBuilt(*m_parts1))
            *m_parts1 = MakeBaseParts1(-1);
        return *m_parts1;
    }
    if (i < m_partsA->GetSize() && IsBuilt(m_partsA->m_parts.GetData()[i]))
        return m_partsA->m_parts.GetData()[i];
    m_partsA->At(i) = MakeBaseParts1(i);
    return m_partsA->m_parts.GetData()[i];
}

// Fills the caches, then adds the base part to a copy of the list. Adding it to m_partsA itself
// would break the match between list index and component, and add it again on each call.
PartsA MaPat::MakePartsA()
{
    MakeCompParts(-1);
    for (int i = 0; i < GetCompCount(); ++i)
        MakeCompParts(i);
    PartsA result = *m_partsA;
    if (IsBuilt(*m_parts1))
        result.Add(*m_parts1);
    return result;
}

Parts MaPat::GetDisplayParts()
{
    MakePartsA();
    // Box is renewed together with the body, so the two belong to the same state of the pattern.
    if (!IsBuilt(*m_parts)) {
        *m_parts = MakeParts();
        Box = m_parts->GetExtent();
    }
    return *m_parts;
}

bool MaPat::GetSizeLine(int k, P3& start, P3& end, CString& name) const
{
    // n counts shown sizes only. For the records shown, hidden, shown, k = 1 gives the third
    // record. When k is too large, the outputs are left untouched.
    int n = 0;
    for (int i = 0; i < GetSizPCount(); ++i) {
        const MaSizP* line = GetSizP(i);
        if (!line || line->IsHiddenSize())
            continue;
        if (n++ == k) {
            start = line->GetStartPoint();
            end = line->GetEndPoint();
            name = line->GetName();
            return true;
        }
    }
    return false;
}

int MaPat::Refresh()
{
    // The order matters: GetDisplayParts hands back cached parts if it finds any, so the caches
    // must be emptied after the new values are worked out and before the parts are fetched.
    Recalc();
    ClearCaches();
    GetDisplayParts();
    return 1;
}
