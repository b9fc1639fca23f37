// The vertex check of a pattern: twins at one place, corners that name no
// vertex and vertices the faces use too seldom; the repair that clears the
// vertices used once; the loop order of a vertex list along the faces.
#include <cstring>
#include <unordered_map>
#include <vector>

#include "draw2d/Color16.h"
#include "pattern/MaPat.h"
#include "pattern/PatternChecks.h"
#include "pattern/PatternIndex.h"
#include "system/Message.h"
#include "system/ShellExec.h"

namespace {

// Exact place and component of a vertex; -0 counts as 0. NaN never equals
// itself, so such a vertex gets no key and no twin.
struct PlaceKey {
    int comp;
    double x, y, z;
    bool operator==(const PlaceKey& o) const { return comp == o.comp && x == o.x && y == o.y && z == o.z; }
};

// Keys that compare equal must hash equal, or the map would miss a twin; component and coordinates
// go in one after another.
struct PlaceHash {
    size_t operator()(const PlaceKey& k) const
    {
        size_t h = std::hash<int>()(k.comp);
        for (double d : {k.x, k.y, k.z}) {
            uint64_t bits;
            // 0.0 and -0.0 compare equal but differ in their bits, so both are hashed as 0.0.
            const double v = d == 0 ? 0.0 : d;
            std::memcpy(&bits, &v, sizeof bits);
            h = h * 1000003u ^ std::hash<uint64_t>()(bits);
        }
        return h;
    }
};

// For each vertex the next vertex of its component at its place, -1 none.
std::vector<int> NextTwins(const MaPat& p)
{
    const int n = p.GetVertCount();
    std::vector<int> next(size_t(n), -1);
    std::unordered_map<PlaceKey, int, PlaceHash> lastAt;
    // Going from the last vertex down, the map holds the nearest later vertex of each place. With
    // vertices 2, 5 and 9 at one place, 9 gets -1, 5 gets 9 and 2 gets 5.
    for (int i = n - 1; i >= 0; --i) {
        const MaVert* v = p.GetVert(i);
        if (!v)
            continue;
        const P3 at = v->GetPosition();
        if (at != at)
            continue;
        const PlaceKey key{v->GetComp(), at.x, at.y, at.z};
        const auto it = lastAt.find(key);
        if (it != lastAt.end())
            next[size_t(i)] = it->second;
        lastAt[key] = i;
    }
    return next;
}

struct VertexMarkers {
    Parts1 twin = CheckMarker(L"Error_VertE", 9, true);
    Parts1 unused = CheckMarker(L"Error_Vert0", 6, true);
    Parts1 once = CheckMarker(L"Error_Vert1", 14, true);
    Parts1 twice = CheckMarker(L"Error_Vert2", 11, true);
};

// Same-place pass: each vertex with the next of its place.
bool ReportTwins(const MaPat& p, VertexMarkers& m, CString& report, Message& progress)
{
    const std::vector<int> next = NextTwins(p);
    bool found = false;
    for (int b = 0; b < p.GetVertCount(); ++b) {
        progress.Step();
        const int t = next[size_t(b)];
        // The last vertex of a place has no next one, so three vertices at one place give two
        // report lines.
        if (t < 0)
            continue;
        m.twin.AddPoint(p.GetVert(b)->GetPosition());
        report += L"同じ座標の頂点　　" + p.GetVertText(b) + L"　－－　" + p.GetVertText(t) + L"\n";
        found = true;
    }
    return found;
}

// Face pass: corner use counts; corners naming no vertex reported.
std::vector<int> CountFaceUses(const MaPat& p, CString& report, Message& progress)
{
    const int n = p.GetVertCount();
    std::vector<int> uses(size_t(n), 0);
    for (int i = 0; i < p.GetFaceCount(); ++i) {
        progress.Step();
        const MaFace* f = p.GetFace(i);
        if (!f)
            continue;
        // Corners are counted, not faces: a face that names a vertex twice adds two to its count.
        for (INT_PTR k = 0; k < f->GetVertices().GetSize(); ++k) {
            const int v = int(f->GetVertices()[k]);
            // The range test must come before the count is touched. A corner of -1 fails it and is
            // reported as 0, since the texts number vertices from 1.
            if (v >= 0 && v < n) {
                ++uses[size_t(v)];
                continue;
            }
            CString line;
            line.Format(L"未定義の頂点（面）　　%d　　", v + 1);
            report += line + p.GetFaceText(i) + L"\n";
        }
    }
    return uses;
}

// Marks the vertices where an edge starts or ends; an edge end outside the table is passed over
// without a report.
std::vector<char> EdgeEnds(const MaPat& p)
{
    std::vector<char> used(size_t(p.GetVertCount()), 0);
    for (int i = 0; i < p.GetEdgeCount(); ++i)
        if (const MaEdge* e = p.GetEdge(i))
            for (int v : {e->GetStart(), e->GetEnd()})
                if (v >= 0 && v < p.GetVertCount())
                    used[size_t(v)] = 1;
    return used;
}

// Usage pass; the vertices used once go to the list. false when any was.
bool ReportSeldomUsed(const MaPat& p, const std::vector<int>& uses, VertexMarkers& m, CString& report,
                      CArray<int, int>& list)
{
    const std::vector<char> onEdge = EdgeEnds(p);
    bool ok = true;
    // Reference vertices stand first in the table and are exempt from the usage check.
    for (int d = std::max<int>(p.GetRefVertexCount(), 0); d < p.GetVertCount(); ++d) {
        const int c = uses[size_t(d)];
        const MaVert* v = p.GetVert(d);
        // An edge end excuses a vertex that no face uses, but not one used once or twice.
        if (!v || c > 2 || (c == 0 && onEdge[size_t(d)]))
            continue;
        CString line;
        line.Format(L"面での使用回数　%d　　　", c);
        report += line + p.GetVertText(d) + L"\n";
        (c == 0 ? m.unused : c == 1 ? m.once : m.twice).AddPoint(v->GetPosition());
        // Counts of 0 and 2 are reported and marked too, yet only a count of 1 makes the check
        // fail and puts the vertex up for clearing.
        if (c == 1) {
            list.Add(d);
            ok = false;
        }
    }
    return ok;
}

} // namespace

// Compares positions exactly, without tolerance, and gives the lowest match from start on. A
// negative start counts as 0, and v itself is never the answer.
int MaPat::FindSameVertex(int v, int start) const
{
    const MaVert* r = GetVert(v);
    if (!r || start >= GetVertCount())
        return -1;
    for (int i = std::max(start, 0); i < GetVertCount(); ++i) {
        const MaVert* o = GetVert(i);
        if (i != v && o && o->GetComp() == r->GetComp() && o->GetPosition() == r->GetPosition())
            return i;
    }
    return -1;
}

bool MaPat::CheckVertices(CArray<int, int>* list)
{
    CString report;
    const bool result = CheckVertices(list, report);
    // A caller that passes a list gets the result without a message box.
    if (!report.IsEmpty() && !list)
        ShowLessMsgBox(CString(L"・・・・・・・・・・\n以下の頂点情報を確認してください\n\n") + report);
    return result;
}

bool MaPat::CheckVertices(CArray<int, int>* list, CString& report)
{
    CArray<int, int> local;
    if (!list)
        list = &local;
    list->RemoveAll();
    Message progress;
    // The range matches one step per vertex in the twin pass and one per face in the face pass;
    // the usage pass makes no steps.
    progress.SetTextRange(L"頂点データのチェック．．．", GetVertCount() + GetFaceCount(), Color16ToRGB(1));
    PartsA* layer = GetVertexCheckLayer();
    if (layer)
        layer->RemoveAll();
    VertexMarkers markers;

    report.Empty();
    bool ok = true;
    // Twins end the check here: the result is false while list stays empty, and no use counts are
    // made.
    if (ReportTwins(*this, markers, report, progress)) {
        ok = false;
        report = L"同一座標に頂点データが複数存在しているので，他の情報のチェックを継続できません\n\n" + report;
    } else {
        const std::vector<int> uses = CountFaceUses(*this, report, progress);
        ok = ReportSeldomUsed(*this, uses, markers, report, *list);
        if (!report.IsEmpty())
            report = L"使用回数が１回の頂点は修復機能で消去できます\n"
                     L"０回，または２回の頂点は，頂点情報を確認して消去してください\n\n" +
                     report;
    }
    if (layer)
        for (const Parts1* part : {&markers.twin, &markers.unused, &markers.once, &markers.twice})
            layer->Add(*part);
    return ok;
}

bool MaPat::CheckAndRepairVertices()
{
    CArray<int, int> list;
    const bool ok = CheckVertices(&list);
    // After a failure through twins the list is empty, and the call comes down to the merge that
    // ends ClearVertices. The value returned is the state before the repair.
    if (!ok)
        ClearVertices(list);
    return ok;
}

bool MaPat::ClearVertices(const CArray<int, int>& vertices)
{
    // Faces and edges are dealt with first, while the given indices still fit the table; the merge
    // at the end renumbers it, so the caller's indices are stale afterwards.
    RemoveVerticesFromFaces(vertices);
    CollapseEdgesAtVertices(vertices);
    for (INT_PTR k = 0; k < vertices.GetSize(); ++k) {
        const int i = vertices[k];
        MaVert* v = GetVert(i);
        if (!v || IsProtectedVertex(i))
            continue;
        // Negative indices mark the record for removal: MergeSameVertices keeps only records whose
        // three indices are all 0 or more.
        v->SetIndices(Vector3<int>{-1, -1, -1});
        v->SetRefX(L"0");
        v->SetRefY(L"0");
        v->SetRefZ(L"0");
        v->SetPosition(P3());
        v->MakeText();
    }
    MergeSameVertices();
    return true;
}

bool MaPat::ClearVerticesAt(const P3A& points)
{
    CArray<int, int> found;
    if (!FindVerticesAt(points, found))
        return false;
    CArray<int, int> kept;
    // Reference and protected vertices are left out. If nothing remains, ClearVertices still runs
    // its merge.
    for (INT_PTR k = 0; k < found.GetSize(); ++k)
        if (found[k] >= GetRefVertexCount() && !IsProtectedVertex(found[k]))
            kept.Add(found[k]);
    return ClearVertices(kept);
}

// Builds the chain greedily from the first entry, adding a vertex when a face has the side from
// the chain's current end to it.
bool MaPat::ChainVertexLoop(const CArray<int, int>& list, CArray<int, int>& out) const
{
    out.RemoveAll();
    if (list.GetSize() == 0)
        return false;
    const PatternSideIndex sides(*this);
    CArray<int, int> copy;
    copy.Copy(list);
    out.Add(copy[0]);
    // The chain's end moves within a pass, so one pass may add several vertices. With sides 0-1,
    // 1-2 and 2-3 alone, the list 0, 3, 2, 1 gains one per pass: 1, then 2, then 3.
    for (INT_PTR round = 0; round < list.GetSize(); ++round)
        for (INT_PTR j = 1; j < copy.GetSize(); ++j)
            if (copy[j] != -1 && sides.FindFaceByEdge(out[out.GetSize() - 1], copy[j], 0, true) >= 0) {
                out.Add(copy[j]);
                // -1 marks the entry as taken, so later passes skip it; this is why the loop works
                // on a copy.
                copy[j] = -1;
            }
    if (out[out.GetSize() - 1] != out[0])
        out.Add(out[0]);
    return out.GetSize() == list.GetSize();
}
