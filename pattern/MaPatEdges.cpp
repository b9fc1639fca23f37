// Edge records of a pattern: searches by vertex pair and face side, edges
// added along faces, collapsed and compacted, kinds and sharp flags set.
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "draw2d/Color16.h"
#include "pattern/MaPat.h"
#include "pattern/PatternChecks.h"
#include "pattern/PatternIndex.h"
#include "system/Message.h"

namespace {

// A directed match needs the loop to run from b to a: in the loop 1, 2, 3, 1 the pair (2, 1)
// matches and (1, 2) does not. Undirected, both match, and a pair with a equal to b matches a loop
// that has that vertex as the start of a side.
bool MatchesSide(const std::vector<int>& loop, int a, int b, bool directed)
{
    for (size_t k = 0; k + 1 < loop.size(); ++k) {
        const int c = loop[k];
        const int d = loop[k + 1];
        if (directed ? c == b && d == a : (c == a && d == b) || (c == b && d == a) || (a == b && b == c))
            return true;
    }
    return false;
}

} // namespace

int MaPat::FindFaceByEdge(int a, int b, int start, bool directed) const
{
    for (int i = std::max(start, 0); i < GetFaceCount(); ++i) {
        const MaFace* f = GetFace(i);
        if (!f)
            continue;
        if (MatchesSide(ClosedFaceLoop(*this, i), a, b, directed))
            return i;
        const FaceCorners& v = f->GetVertices();
        // The closing side read from the raw corners, last corner b and first corner a, in the
        // same sense as the loop test. The size test keeps the index of the last corner in range.
        if (directed && v.GetSize() > 0 && int(v[v.GetSize() - 1]) == b && int(v[0]) == a)
            return i;
    }
    return -1;
}

int MaPat::FindEdge(int a, int b, int start) const
{
    for (int i = std::max(start, 0); i < GetEdgeCount(); ++i) {
        const MaEdge* e = GetEdge(i);
        if (e && ((e->GetStart() == a && e->GetEnd() == b) || (e->GetStart() == b && e->GetEnd() == a)))
            return i;
    }
    return -1;
}

int MaPat::FindDuplicateEdge(int i, int start) const
{
    const MaEdge* e = GetEdge(i);
    if (!e)
        return -1;
    // A twin may run either way but must have the same GetComp value. The edge itself is passed
    // over, so a search from 0 works too.
    for (int k = std::max(start, 0); k < GetEdgeCount(); ++k) {
        const MaEdge* o = GetEdge(k);
        if (k == i || !o || o->GetComp() != e->GetComp())
            continue;
        if ((o->GetStart() == e->GetStart() && o->GetEnd() == e->GetEnd()) ||
            (o->GetStart() == e->GetEnd() && o->GetEnd() == e->GetStart()))
            return k;
    }
    return -1;
}

char EdgeKindByFaces(MaPat& pattern, int left, int right)
{
    // An edge lacking a face on either side has no angle to measure and gets 'l'.
    if (left < 0 || right < 0)
        return 'l';
    const double c = P3::CosAngle(pattern.GetFaceNormal(left), pattern.GetFaceNormal(right));
    const double degrees = std::fabs(std::acos(c) * 180 / 3.141592653589793);
    // The angle between the face normals picks the kind: 0 degrees gives 'e', 5 gives 'w', 45
    // gives 'N'. A NaN angle fails both comparisons and also ends as 'N'.
    return degrees < 1e-7 ? 'e' : degrees < 10 ? 'w' : 'N';
}

int MaPat::AddMissingEdges(const CArray<int, int>& list, int step)
{
    // Step 1 reads the list as a chain, other values as separate pairs: 4, 7, 9, 12 gives 4-7, 7-9
    // and 9-12 with step 1, but 4-7 and 9-12 with step 2. An odd last entry is then ignored.
    if (step != 1)
        step = 2;
    Message progress;
    progress.SetTextRange(L"稜線データの生成中．．．", int(list.GetSize() / step), Color16ToRGB(10));
    // New edges answer later pairs too: the index covers the edges before
    // this call, the new ones are few and looked at directly.
    const PatternEdgeIndex edges(*this);
    const int before = GetEdgeCount();
    for (INT_PTR k = 0; k + 1 < list.GetSize(); k += step) {
        progress.Step();
        const int a = list[k];
        const int b = list[k + 1];
        const MaVert* va = GetVert(a);
        const MaVert* vb = GetVert(b);
        // Comparing positions rather than indexes drops zero-length edges between two different
        // vertices at one place, as well as a vertex paired with itself.
        if (!va || !vb || va->GetPosition() == vb->GetPosition())
            continue;
        if (edges.FindEdge(a, b, 0) >= 0 || FindEdge(a, b, before) >= 0)
            continue;
        MaEdge e;
        // Numbers count from 1, so the next one is taken before the edge is added.
        e.SetNo(GetEdgeCount() + 1);
        e.SetStart(a);
        e.SetEnd(b);
        e.SetDispFlag(0);
        // The face links must be set before the kind, which is worked out from the normals of
        // these two faces.
        e.SetLeftFace(FindFaceByEdge(b, a, 0, true));
        e.SetRightFace(FindFaceByEdge(a, b, 0, true));
        e.SetDispChar(EdgeKindByFaces(*this, e.GetLeftFace(), e.GetRightFace()));
        e.MakeText();
        AddEdge(e);
    }
    return 1;
}

CArray<int, int> FilterPickedVertices(const MaPat& pattern, const CArray<int, int>& found, bool skipProtected)
{
    CArray<int, int> kept;
    // Each vertex is compared with the last one kept, not with all earlier ones: 3, 3, 5, 3
    // becomes 3, 5, 3, provided 3 and 5 lie at different places, so a path may return to its
    // start.
    int last = -1;
    P3 lastAt(-65535, -65535, -65535);
    for (INT_PTR k = 0; k < found.GetSize(); ++k) {
        const int v = found[k];
        const MaVert* r = pattern.GetVert(v);
        if (v < 0 || v == last || !r || (skipProtected && pattern.IsProtectedVertex(v)) || r->GetPosition() == lastAt)
            continue;
        kept.Add(v);
        last = v;
        lastAt = r->GetPosition();
    }
    return kept;
}

bool MaPat::AddEdgesAlongPoints(const P3A& points)
{
    CArray<int, int> found;
    if (!FindVerticesAt(points, found))
        return false;
    // The vertices are joined as a chain in the order found. True means that vertices were found,
    // even if every edge between them existed already.
    AddMissingEdges(FilterPickedVertices(*this, found, true), 1);
    ClearCaches();
    return true;
}

int MaPat::CollapseListedEdges(const CArray<int, int>& list)
{
    // Equal ends mark an edge for CompactEdges. Erasing edges inside the loop would shift those
    // behind them and make the remaining indexes in the list point at the wrong records.
    for (INT_PTR k = 0; k < list.GetSize(); ++k)
        if (MaEdge* e = GetEdge(list[k])) {
            e->SetStart(0);
            e->SetEnd(0);
            e->MakeText();
        }
    return CompactEdges();
}

int MaPat::CompactEdges()
{
    Records<MaEdge> kept;
    for (auto& e : Edges)
        if (e && e->GetStart() != e->GetEnd())
            kept.push_back(std::move(e));
    // Edges is emptied and refilled so that GetEdgeCount() + 1 gives each kept edge its new place,
    // counted from 1. The text is remade after the number is set.
    Edges.clear();
    for (auto& e : kept) {
        e->SetNo(GetEdgeCount() + 1);
        e->MakeText();
        Edges.push_back(std::move(e));
    }
    ClearCaches();
    return 1;
}

int MaPat::CollapseEdgesAtVertices(const CArray<int, int>& vertices)
{
    for (auto& e : Edges) {
        if (!e)
            continue;
        int s = e->GetStart();
        int t = e->GetEnd();
        bool touched = false;
        // A listed end takes over the other end's vertex: with 4 in the list, edge 4-9 becomes
        // 9-9. The record stays in Edges with equal ends until CompactEdges drops it.
        for (INT_PTR k = 0; k < vertices.GetSize(); ++k) {
            if (s == vertices[k]) {
                s = t;
                touched = true;
            }
            if (t == vertices[k]) {
                t = s;
                touched = true;
            }
        }
        if (touched) {
            e->SetStart(s);
            e->SetEnd(t);
            e->MakeText();
        }
    }
    return 1;
}

bool PartsA_LineEndPoints(const PartsA& parts, P3A* out)
{
    if (!out || parts.GetSize() == 0)
        return false;
    // Points are appended after those already in the array, so success is judged by growth and not
    // by the final size. Each line adds its start and then its end, which lets callers read the
    // points in pairs.
    const INT_PTR before = out->GetSize();
    for (int i = 0; i < parts.GetSize(); ++i) {
        const Parts1 part = parts.GetAt(i);
        for (int k = 0; k < part.GetLineCount(); ++k) {
            out->Add(part.GetLineStart(k));
            out->Add(part.GetLineEnd(k));
        }
    }
    return out->GetSize() > before;
}

namespace {

using Place = std::tuple<double, double, double>;

Place PlaceOf(const P3& p)
{
    return {p.x, p.y, p.z};
}

// NaN is the one value that differs from itself.
bool HasNaN(const P3& p)
{
    return p.x != p.x || p.y != p.y || p.z != p.z;
}

} // namespace

int MaPat::FindEdgesOnLines(const PartsA& parts, CArray<int, int>* out) const
{
    if (!out)
        return 0;
    out->RemoveAll();
    P3A points;
    if (!PartsA_LineEndPoints(parts, &points))
        return 0;
    // The edges by their two end places (lower first), in edge order.
    std::map<std::pair<Place, Place>, std::vector<int>> byEnds;
    for (int i = 0; i < GetEdgeCount(); ++i) {
        const MaEdge* e = GetEdge(i);
        const MaVert* s = e ? GetVert(e->GetStart()) : nullptr;
        const MaVert* t = e ? GetVert(e->GetEnd()) : nullptr;
        // A NaN coordinate would break the ordering the map relies on, since its comparisons are
        // false both ways; such edges are left out.
        if (!s || !t || HasNaN(s->GetPosition()) || HasNaN(t->GetPosition()))
            continue;
        const Place a = PlaceOf(s->GetPosition()), b = PlaceOf(t->GetPosition());
        // Putting the lower place first makes the key independent of direction: a line from (1, 0,
        // 0) to (0, 0, 0) finds an edge stored the other way round. Places must agree exactly,
        // without a tolerance.
        byEnds[{std::min(a, b), std::max(a, b)}].push_back(i);
    }
    for (int k = 0; k + 1 < points.GetSize(); k += 2) {
        const Place a = PlaceOf(points.GetAt(k)), b = PlaceOf(points.GetAt(k + 1));
        const auto it = byEnds.find({std::min(a, b), std::max(a, b)});
        // Edges lying on the same two places are all returned, and a line that occurs twice in the
        // parts adds its edges twice.
        if (it != byEnds.end())
            for (int i : it->second)
                out->Add(i);
    }
    return 1;
}

int MaPat::SetEdgesSharp(const CArray<int, int>& list, int value)
{
    // Entries that yield no edge are passed over, and the caches are cleared once after the whole
    // list.
    for (INT_PTR k = 0; k < list.GetSize(); ++k)
        if (MaEdge* e = GetEdge(list[k])) {
            e->SetSharp(value);
            e->MakeText();
        }
    ClearCaches();
    return 1;
}

int MaPat::SetEdgesKind(const CArray<int, int>& list, char kind)
{
    for (INT_PTR k = 0; k < list.GetSize(); ++k)
        if (MaEdge* e = GetEdge(list[k])) {
            e->SetDispChar(kind);
            e->MakeText();
        }
    ClearCaches();
    return 1;
}
