#include "geometry/PartElements.h"

namespace {

CArray<int, int> IntList(const CUIntArray& src)
{
    CArray<int, int> out;
    out.SetSize(src.GetSize());
    for (INT_PTR i = 0; i < src.GetSize(); ++i)
        out[i] = int(src[i]);
    return out;
}

CArray<int, int> NoneList(INT_PTR count)
{
    CArray<int, int> out;
    out.SetSize(count);
    for (INT_PTR i = 0; i < count; ++i)
        out[i] = -1;
    return out;
}

Face FaceOf(std::initializer_list<int> vertices)
{
    Face f;
    for (int v : vertices)
        f.m_vertices.Add(v);
    f.m_edges = NoneList(f.m_vertices.GetSize());
    return f;
}

} // namespace

Face Face::Face_List(const CUIntArray& vertices, int attr)
{
    Face f;
    f.m_attr = attr;
    f.m_vertices = IntList(vertices);
    f.m_edges = NoneList(vertices.GetSize());
    return f;
}

Face Face::Face_Tri(int a, int b, int c) { return FaceOf({a, b, c}); }

Face Face::Face_Quad(int a, int b, int c, int d) { return FaceOf({a, b, c, d}); }

Point Point::Point_Set(int vertex, int value, const CUIntArray& edges)
{
    Point p;
    p.m_vertex = vertex;
    p.m_value = value;
    p.m_edges = IntList(edges);
    return p;
}

TextH TextH::TextH_Set(int vertex, const std::wstring& text, double width, double height, double angle,
                       double charAngle, const std::wstring& faceName, int scaled)
{
    TextH t;
    t.m_vertex = vertex;
    t.m_text = text;
    t.m_width = width;
    t.m_height = height;
    t.m_angle = angle;
    t.m_charAngle = charAngle;
    t.m_faceName = faceName;
    t.m_scaled = scaled;
    return t;
}

Edge1 EdgeTraits::Grown()
{
    Edge1 e;
    e.m_kind = 0;
    return e;
}
