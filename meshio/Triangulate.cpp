#include "meshio/Triangulate.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "geometry/PointList.h"
#include "geometry/Triangulation.h"
#include "system/Message.h"

namespace {

bool IsExplicitTriangle(GonsFaceCRef face) { return face.size() == 4 && SameCorner(face[3], face[0]); }

// The corner last standing on each outline point, found by binary search
// (an outline of thousands of corners stays n log n).
class KeptCorners {
public:
    void Add(int point, const GonsCorner& corner)
    {
        m_byPoint.push_back({point, int(m_corners.size())});
        m_corners.push_back(corner);
    }
    void Seal() { std::sort(m_byPoint.begin(), m_byPoint.end()); }
    // The corner added last for the point; null when none was.
    const GonsCorner* Of(int point) const
    {
        auto it = std::upper_bound(m_byPoint.begin(), m_byPoint.end(), std::pair<int, int>{point, INT_MAX});
        if (it == m_byPoint.begin() || (it - 1)->first != point)
            return nullptr;
        return &m_corners[size_t((it - 1)->second)];
    }

private:
    std::vector<std::pair<int, int>> m_byPoint; // (point, order of adding)
    std::vector<GonsCorner> m_corners;
};

void AppendFaceTriangles(const Vector3List& points, GonsFaceCRef face, EndsIndex<Vector3<double>>& index,
                         GonsFaceList& out)
{
    if (face.size() < 3)
        return;
    if (face.size() == 3 || IsExplicitTriangle(face)) {
        out.push_back(face);
        return;
    }
    IndexList outline;
    outline.reserve(face.size());
    KeptCorners kept;
    for (const GonsCorner& c : face) {
        // Corners on equal points are cut as one point: the first of the list.
        const int h = index.FindFirst(points.data(), int(points.size()), Vector3At(points, c.x));
        if (h < 0)
            continue;
        outline.push_back(h);
        kept.Add(h, c);
    }
    kept.Seal();
    // The outline is cut on its own points, renumbered in the order of their
    // indices (the cut never sees the rest of a large list).
    IndexList distinct = outline;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    Vector3List own;
    own.reserve(distinct.size());
    for (int h : distinct)
        own.push_back(points[size_t(h)]);
    for (int& h : outline)
        h = int(std::lower_bound(distinct.begin(), distinct.end(), h) - distinct.begin());
    for (const std::vector<int>& t : TriangulatePolygon(own, outline)) {
        if (t.size() != 3)
            continue;
        const auto cornerOf = [&](int local) {
            return local >= 0 && size_t(local) < distinct.size() ? kept.Of(distinct[size_t(local)]) : nullptr;
        };
        const GonsCorner* a = cornerOf(t[0]);
        const GonsCorner* b = cornerOf(t[1]);
        const GonsCorner* c = cornerOf(t[2]);
        if (a && b && c)
            out.push_back({*a, *b, *c});
    }
}

void TriangulateInPlace(Gons1& set)
{
    if (set.GetCountPoly() == 0 || set.GetCountPoint() == 0)
        return;
    const GonsFaceList& faces = set.Faces();
    GonsFaceList cut;
    cut.reserve(faces.size(), faces.CornerCount());
    EndsIndex<Vector3<double>> index;
    for (GonsFaceCRef face : faces)
        AppendFaceTriangles(set.Points(), face, index, cut);
    set.SetFaces(std::move(cut));
}

} // namespace

GonsFaceList Face_Triangulate(const Vector3List& points, GonsFaceCRef face, EndsIndex<Vector3<double>>* index)
{
    EndsIndex<Vector3<double>> own;
    GonsFaceList out;
    AppendFaceTriangles(points, face, index ? *index : own, out);
    return out;
}

GonsFaceList Face_Triangulate(const Vector3List& points, const GonsFace& face, EndsIndex<Vector3<double>>* index)
{
    return Face_Triangulate(points, GonsFaceCRef(face.data(), face.data() + face.size()), index);
}

Gons1 Gons1_Triangulate(const Gons1& set) { return Gons1_Triangulate(Gons1(set)); }

Gons1 Gons1_Triangulate(Gons1&& set)
{
    Gons1 copy = std::move(set);
    TriangulateInPlace(copy);
    return copy;
}

GonsA To_Triangulate(const GonsA& model) { return To_Triangulate(GonsA(model)); }

GonsA To_Triangulate(GonsA&& model)
{
    GonsA copy = std::move(model);
    MessageMFC progress(L"三角形分割中 ...", UINT(copy.size()));
    const int count = int(copy.size());
    // Each iteration changes only its own set; the list is not resized.
#pragma omp parallel for schedule(static)
    for (int i = 0; i < count; ++i) {
        TriangulateInPlace(copy[size_t(i)]);
        progress.Step();
    }
    return copy;
}
