// Face records of a pattern: loop comparison, deleting and compacting,
// taking vertices out, dividing, flipping, merging and making faces.
#include <algorithm>
#include <cwchar>
#include <unordered_set>
#include <vector>

#include "pattern/MaPatE.h"
#include "pattern/PatternChecks.h"
#include "pattern/PatternIndex.h"
#include "platform/SysTime.h"
#include "system/Message.h"

namespace {

constexpr const wchar_t* kNotPlanar = L"同一平面上に存在しない頂点が含まれている可能性があります";

std::vector<int> ListOf(const MaFace& f)
{
    std::vector<int> v;
    for (INT_PTR k = 0; k < f.GetVertices().GetSize(); ++k)
        v.push_back(int(f.GetVertices()[k]));
    return v;
}

CDWordArray ToDWords(const std::vector<int>& v)
{
    CDWordArray out;
    for (int x : v)
        out.Add(DWORD(x));
    return out;
}

// The notice is the only effect; callers make the face whether its points are planar or not.
void WarnWhenNotPlanar(const P3A& points)
{
    Pgon polygon(points);
    if (!polygon.m_planar) {
        Message status;
        status.Notice(kNotPlanar, 500);
    }
}

} // namespace

bool MaPat::IsSameFaceLoop(int a, int b) const
{
    const MaFace* fa = GetFace(a);
    const MaFace* fb = GetFace(b);
    if (!fa || !fb)
        return false;
    const std::vector<int> la = ListOf(*fa);
    const std::vector<int> lb = ListOf(*fb);
    const size_t n = la.size();
    if (n == 0 || lb.size() != n)
        return false;
    // The last match is kept. With a = 1, 2, 3, 1 and b = 2, 3, 1, 2, k is 2 and b is rebuilt as
    // 1, 2, 3, 1, which is equal. A loop in the other direction, such as 1, 3, 2, 1, stays
    // different.
    size_t k = n;
    for (size_t j = 0; j < n; ++j)
        if (lb[j] == la[0])
            k = j;
    if (k == n)
        return false;
    // b[k] .. b[n - 2], then b[0] .. b[k]: b taken as closed, started at k.
    std::vector<int> rotated;
    for (size_t j = k; j + 1 < n; ++j)
        rotated.push_back(lb[j]);
    for (size_t j = 0; j <= k && rotated.size() < n; ++j)
        rotated.push_back(lb[j]);
    return rotated == la;
}

// Faces are first cut to one vertex and removed together afterwards, so the indices in the list
// hold until the last one is handled. CompactFaces goes by the vertex count, so unlisted faces
// with two vertices or fewer disappear as well.
int MaPat::DeleteFaces(const CArray<int, int>& list)
{
    for (INT_PTR k = 0; k < list.GetSize(); ++k)
        if (MaFace* f = GetFace(list[k])) {
            CDWordArray first;
            if (f->GetVertexCount() > 0)
                first.Add(f->GetVertices()[0]);
            f->SetVertices(first);
            f->MakeText();
        }
    CompactFaces();
    PurgeJoints();
    return 1;
}

int MaPat::CompactFaces()
{
    // The map takes each old index to its new one, with -1 for a dropped face. If the middle of
    // three faces is dropped it holds 0, -1, 1.
    CArray<int, int> map;
    Records<MaFace> kept;
    for (auto& f : Faces) {
        if (f && f->GetVertexCount() > 2) {
            map.Add(int(kept.size()));
            kept.push_back(std::move(f));
        } else
            map.Add(-1);
    }
    Faces.clear();
    for (auto& f : kept) {
        // The count is read before the face is appended, so the numbers run from 1 without gaps.
        f->SetNo(GetFaceCount() + 1);
        f->MakeText();
        Faces.push_back(std::move(f));
    }
    // Joints refer to faces by index, so they must go through the map; otherwise they would point
    // at whatever face moved into the old place.
    RemapJointFaces(map);
    ClearCaches();
    return 1;
}

int MaPat::RemapJointFaces(const CArray<int, int>& map)
{
    for (auto& m : Mejis) {
        if (!m)
            continue;
        const int i = m->GetLastFace();
        m->SetLastFace(i >= 0 && i < map.GetSize() ? map[i] : -1);
        m->MakeText();
    }
    return 1;
}

int MaPat::RemoveVerticesFromFaces(const CArray<int, int>& vertices)
{
    const std::unordered_set<int> listed(vertices.GetData(), vertices.GetData() + vertices.GetSize());
    CArray<int, int> bridges;
    for (auto& f : Faces) {
        if (!f)
            continue;
        const std::vector<int> old = ListOf(*f);
        if (std::none_of(old.begin(), old.end(), [&](int v) { return listed.count(v) > 0; }))
            continue;
        std::vector<int> kept;
        for (size_t k = 0; k < old.size(); ++k) {
            if (!listed.count(old[k])) {
                kept.push_back(old[k]);
                continue;
            }
            // A removed corner between two others leaves a gap, and its ends are noted as a pair.
            // Taking 2 out of 1, 2, 3, 4, 1 notes 1 and 3, for which an edge is then added if it
            // is missing.
            if (k > 0 && k + 1 < old.size() && !kept.empty()) {
                bridges.Add(kept.back());
                bridges.Add(old[k + 1]);
            }
        }
        // Removing the corner a loop starts and ends with opens it: 1, 2, 3, 4, 1 without 1 leaves
        // 2, 3, 4, and 2 is added to close it. A list that still repeats its first corner is left
        // alone.
        if (kept.size() > 2 && std::find(kept.begin() + 1, kept.end(), kept.front()) == kept.end())
            kept.push_back(kept.front());
        if (kept.empty())
            kept.push_back(0);
        f->SetVertices(ToDWords(kept));
        f->MakeText();
    }
    // The bridges are separate pairs, hence the 2; AddFaceAtPoints passes 1 for a loop in which
    // each corner is joined to the next.
    AddMissingEdges(bridges, 2);
    return 1;
}

int MaPat::DivideFaces(const CArray<int, int>& list)
{
    CArray<int, int> divided;
    for (INT_PTR k = 0; k < list.GetSize(); ++k) {
        const MaFace* f = GetFace(list[k]);
        if (!f)
            continue;
        P3A points;
        GetFacePoints(list[k], points);
        Pgon polygon(points);
        polygon.Divide(Pgon::kKeepConvex);
        if (polygon.GetPieceCount() <= 1)
            continue;
        for (int piece = 0; piece < polygon.GetPieceCount(); ++piece) {
            P3A at;
            polygon.GetPiece(piece, at);
            CArray<int, int> found;
            FindVerticesAt(at, found);
            // Each piece starts as a copy of the divided face and so takes over its other data;
            // only number, corners and text are set anew.
            MaFace face(*f);
            face.SetNo(GetFaceCount() + 1);
            face.SetVertices(ToDWords(std::vector<int>(found.GetData(), found.GetData() + found.GetSize())));
            face.MakeText();
            AddFace(face);
        }
        divided.Add(list[k]);
    }
    // The pieces were appended behind the existing faces, so the collected indices are still
    // right. Deleting inside the loop would renumber the faces that list refers to.
    DeleteFaces(divided);
    ClearCaches();
    return 1;
}

// A face that stands twice in the list is reversed twice.
int MaPat::FlipFaces(const CArray<int, int>& list)
{
    for (INT_PTR k = 0; k < list.GetSize(); ++k)
        if (MaFace* f = GetFace(list[k])) {
            f->ReverseVertices();
            f->MakeText();
        }
    ClearCaches();
    return 1;
}

int MaPat::FlipAllFaces()
{
    for (auto& f : Faces)
        if (f) {
            f->ReverseVertices();
            f->MakeText();
        }
    ClearCaches();
    return 1;
}

int PartsA_TextNumbers(const PartsA& parts, CArray<int, int>* out)
{
    if (!out || parts.GetSize() == 0)
        return 0;
    out->RemoveAll();
    for (int i = 0; i < parts.GetSize(); ++i) {
        const Parts1 part = parts.GetAt(i);
        // The texts hold one-based numbers and the output zero-based ones: "12" gives 11, and a
        // text that does not begin with a number gives -1.
        for (int k = 0; k < part.GetTextCount(); ++k)
            out->Add(int(std::wcstol(part.GetText(k).m_text.c_str(), nullptr, 10)) - 1);
    }
    return 1;
}

int MaPatE::MergeFaces(const CArray<int, int>& list)
{
    std::vector<int> joined;
    const MaFace* model = nullptr;
    for (INT_PTR k = 0; k < list.GetSize(); ++k)
        if (const MaFace* f = GetFace(list[k])) {
            model = model ? model : f;
            const std::vector<int> v = ListOf(*f);
            joined.insert(joined.end(), v.begin(), v.end());
        }
    // A side walked there and back (x, y, y, x) leaves the loop.
    if (joined.size() >= 5)
        for (size_t k = 3; k + 2 < joined.size();) {
            // Corners 1, 2, 3, 1 and 1, 3, 4, 1 join to 1, 2, 3, 1, 1, 3, 4, 1. At k = 4 the run
            // 3, 1, 1, 3 is found and three entries go, leaving 1, 2, 3, 4, 1. After an erase k
            // stays, because the corners now meeting there may cancel too.
            if (joined[k] == joined[k - 1] && joined[k + 1] == joined[k - 2])
                joined.erase(joined.begin() + long(k) - 1, joined.begin() + long(k) + 2);
            else
                ++k;
        }
    MaFace face = model ? MaFace(*model) : MaFace();
    face.SetNo(GetFaceCount() + 1);
    face.SetVertices(ToDWords(joined));
    face.MakeText();
    AddFace(face);
    // The merged face is appended before the old ones go, so after compaction it is still the
    // last, which the index GetFaceCount() - 1 below relies on.
    DeleteFaces(list);
    P3A points;
    GetFacePoints(GetFaceCount() - 1, points);
    WarnWhenNotPlanar(points);
    ResetDisplayCaches();
    return 1;
}

bool MaPatE::AddFaceAtPoints(const P3A& points)
{
    CArray<int, int> found;
    if (!FindVerticesAt(points, found))
        return false;
    CArray<int, int> list = FilterPickedVertices(*this, found, false);
    if (list.GetSize() == 0)
        return false;
    // The first vertex is repeated to close the loop before it is chained and its edges are added.
    // If no chain is found, the picked order is kept.
    list.Add(list[0]);
    CArray<int, int> ordered;
    if (ChainVertexLoop(list, ordered)) {
        list.Copy(ordered);
        Message status;
        status.SetText(L"頂点をソートしました", 0xFF0000, 0xFFFFFF);
        Sleep(500);
    }
    WarnWhenNotPlanar(points);
    MaFace face;
    face.SetNo(GetFaceCount() + 1);
    face.SetVertices(ToDWords(std::vector<int>(list.GetData(), list.GetData() + list.GetSize())));
    face.MakeText();
    AddFace(face);
    AddMissingEdges(list, 1);
    ResetDisplayCaches();
    return true;
}
