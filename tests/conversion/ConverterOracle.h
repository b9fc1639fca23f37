// The straightforward form of the parts-to-pattern converter: every record
// read from its line, every coordinate bound by a scan of the values, the
// reference points joined by Parts::Append and the box's sides found by a
// scan per side. The yardstick that the differential tests and the
// benchmarks compare PartsA_CTVK with.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "conversion/PartsA_CTVK.h"
#include "pattern/PatternAxes.h"
#include "system/NumberText.h"

namespace oracle {

// The first value within 1e-7 of x, else the first of the nearest (the
// lower on a tie), by a plain scan; -1 for no values.
inline int ScanCoordinate(const std::vector<double>& values, double x)
{
    int nearest = 0;
    for (size_t j = 0; j < values.size(); ++j) {
        if (std::fabs(values[j] - x) < 1e-7)
            return int(j);
        if (std::fabs(values[j] - x) < std::fabs(values[size_t(nearest)] - x))
            nearest = int(j);
    }
    return values.empty() ? -1 : nearest;
}

inline CString InQuotes(const CString& s) { return L"\"" + s + L"\""; }

inline MaVarS VarLine(int n, const CString& name, double value, int direction, const CString& formula)
{
    CString s;
    s.Format(L"%d %s %s %d %s %s", n + 1, name.GetString(), DoubleToCStr(value, 15).GetString(), direction,
             formula.GetString(), InQuotes(L"").GetString());
    return MaVarS(s);
}

inline MaVert VertLine(int l, const Vector3<int>& refs, int sharp, int component, const P3& p)
{
    CString s;
    s.Format(L"%d,%d %d %d,%d %d", l + 1, refs.x + 1, refs.y + 1, refs.z + 1, component, sharp);
    MaVert r(s);
    r.SetIndices(refs);
    r.SetPosition(p);
    return r;
}

inline int Mapped(const std::vector<int>& map, int i)
{
    return i >= 0 && size_t(i) < map.size() ? map[size_t(i)] : i;
}

// The face's corners mapped, a corner equal to the one before dropped.
inline MaFace FaceLine(int i, const Face& face, const std::vector<int>& map, int component)
{
    std::wstring list;
    int last = 0;
    for (INT_PTR k = 0; k < face.m_vertices.GetSize(); ++k) {
        const int v = Mapped(map, face.m_vertices[k]);
        if (k > 0 && v == last)
            continue;
        list += std::to_wstring(v + 1) + L" ";
        last = v;
    }
    CString s;
    s.Format(L"%d %d %d ", i + 1, -1, 0);
    s += InQuotes(CString(list)) + L" " + CString(std::to_wstring(component));
    return MaFace(s);
}

inline MaEdge EdgeLine(int i, int start, int end, int code, int left, int right, int attribute, int component)
{
    CString s;
    s.Format(L"%d,%d %d,%d,%d %d,%d,%d", i + 1, start + 1, end + 1, code, left, right, component, attribute);
    return MaEdge(s);
}

// PartsA_CTVK with its steps in their straightforward form; Convert, the
// size variables and the thickness are the converter's own.
class PlainConverter : public PartsA_CTVK {
public:
    PlainConverter() = default;
    explicit PlainConverter(const PartsA& parts) { PartsA_CTVK::operator=(parts); }
    using PartsA_CTVK::operator=;

    int MakeVarsVerts(MaPatE& pattern, double W, double D, double H, const Parts1& part, std::vector<int>& map,
                      int component) override
    {
        const double size[3] = {W, D, H};
        const std::array<std::vector<double>, 3> values{Values(part, 0, W), Values(part, 1, D), Values(part, 2, H)};
        const wchar_t* prefix[3] = {L"A*", L"B*", L"H*"};
        int firstVar[3];
        for (int a = 0; a < 3; ++a) {
            const double s = size[a] < 1e-7 ? 1 : size[a];
            firstVar[a] = pattern.GetVarCount();
            for (double v : values[size_t(a)]) {
                const int n = pattern.GetVarCount();
                pattern.AddVarS(VarLine(n, CString(L"$" + std::to_wstring(n)), v, a + 1,
                                        prefix[a] + DoubleToCStr(v / s, 15)));
            }
        }
        const auto index = [&](const wchar_t* name, int fallback) {
            const int i = pattern.FindVarIndex(name);
            return i >= 0 ? i : fallback;
        };
        const int zero = index(L"$0", 0);
        const int sizeVar[3] = {index(L"A", 1), index(L"B", 2), index(L"H", 3)};
        // The first entry of a vertex in the second point list gives its attribute.
        std::unordered_map<int, int> sharp;
        for (int i = 0; i < part.GetPoint2Count(); ++i)
            sharp.emplace(part.GetPoint2(i).m_vertex, part.GetPoint2(i).m_value);
        map.assign(size_t(part.GetVertexCount()), 0);
        for (int l = 0; l < part.GetVertexCount(); ++l) {
            const P3 p = part.GetVertex(l);
            int refs[3];
            for (int a = 0; a < 3; ++a) {
                const double x = AxisCoord(p, a);
                if (x == 0)
                    refs[a] = zero;
                else if (x == size[a])
                    refs[a] = sizeVar[a];
                else if (std::fabs(x) < 1e-7)
                    refs[a] = zero;
                else if (std::fabs(x - size[a]) < 1e-7)
                    refs[a] = sizeVar[a];
                else
                    refs[a] = firstVar[a] + std::max(0, ScanCoordinate(values[size_t(a)], x));
            }
            const auto s = sharp.find(l);
            pattern.AddVert(VertLine(l, {refs[0], refs[1], refs[2]}, s == sharp.end() ? 0 : s->second, component, p));
            map[size_t(l)] = pattern.GetVertCount() - 1;
        }
        return 1;
    }

    int MakeFaces(MaPatE& pattern, const Parts1& part, const std::vector<int>& map, int component) override
    {
        for (int k = 0; k < part.GetFaceCount(); ++k)
            pattern.AddFace(FaceLine(k, part.m_faces.GetData()[k], map, component));
        for (int k = 0; k < part.GetFace0Count(); ++k)
            pattern.AddFace(FaceLine(k, part.Faces0().GetData()[k], map, component));
        return 1;
    }

    int MakeEdges(MaPatE& pattern, const Parts1& part, const std::vector<int>& map, int component) override
    {
        if (part.GetEdgeCount() == 0) {
            for (int i = 0; i < part.GetLineCount(); ++i) {
                const Line1 line = part.GetLine(i);
                pattern.AddEdge(EdgeLine(i, Mapped(map, line.m_vertex1), Mapped(map, line.m_vertex2), 'l', -1, -1, 0,
                                         component));
            }
            return 1;
        }
        for (int i = 0; i < part.GetEdgeCount(); ++i) {
            const Edge1 e = part.GetEdge(i);
            char kind = char(e.m_kind);
            if (e.m_face1 < 0 && e.m_face2 < 0)
                kind = 'l';
            if (part.GetPenStyle() != 0)
                kind = 'a';
            pattern.AddEdge(EdgeLine(i, Mapped(map, e.m_vertex1), Mapped(map, e.m_vertex2), MaEdge::FlagOfChar(kind),
                                     e.m_face1, e.m_face2, int(e.m_flag), component));
        }
        return 1;
    }

    // Each side's faces by a scan of every face, then joined one at a time:
    // each join looks the face up among its joint's faces afresh and writes
    // the joint's line at once.
    int MakeBoxJoints(MaPatE& pattern, double W, double D, double H) override
    {
        const double size[3] = {W, D, H};
        for (int side : {0x12, 0x11, 0x22, 0x21, 0x32, 0x31}) {
            std::vector<int> faces;
            for (int f = 0; f < pattern.GetFaceCount(); ++f)
                if (pattern.GetFace(f) && Touches(pattern, f, side, size))
                    faces.push_back(f);
            for (int f : faces) {
                CArray<int, int> one;
                one.Add(f);
                pattern.SetFaceJoints(one, 0);
            }
        }
        return 1;
    }

protected:
    void JoinHost(Parts1& joined, Parts1& host) override { joined.Append(host); }

private:
    // Whether face f faces the side (its axis code) and reaches it: a side
    // of a minus direction at 0, else at the box's size.
    static bool Touches(MaPatE& pattern, int f, int side, const double size[3])
    {
        P3A points;
        pattern.GetFacePoints(f, points);
        if (pattern.GetFaceNormal(f).AxisCode() != side)
            return false;
        const int a = (side >> 4) - 1;
        const Box3 extent = points.GetExtent();
        return (side & 0xF) == 2 ? std::fabs(AxisCoord(extent.min, a)) < 1e-7
                                 : std::fabs(AxisCoord(extent.max, a) - size[a]) < 1e-7;
    }

    // The part's coordinates on axis a but 0 and the box's size, sorted
    // with near values merged.
    static std::vector<double> Values(const Parts1& part, int a, double size)
    {
        DoubleArray found;
        for (int l = 0; l < part.GetVertexCount(); ++l) {
            const double x = AxisCoord(part.GetVertex(l), a);
            if (x != 0 && !(std::fabs(x) < 1e-7) && x != size && !(std::fabs(x - size) < 1e-7))
                found.Add(x);
        }
        found.SortUnique(1);
        return std::vector<double>(found.GetData(), found.GetData() + found.GetSize());
    }
};

} // namespace oracle
