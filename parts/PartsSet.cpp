// The replacing operations of a part.
#include "parts/Parts.h"

namespace {

// Element i of list becomes e; past the end the list grows first (the
// platform's exception when its auto-grow flag is off).
template <typename List, typename E> bool SetElement(List& list, int i, const E& e)
{
    if (i < 0)
        return false;
    list.At(i) = e;
    return true;
}

} // namespace

bool Parts::SetText0(int i, const Text& e) { return SetElement(Texts0(), i, e); }
bool Parts::SetLine(int i, const Line1& e) { return SetElement(m_lines, i, e); }
bool Parts::SetCircle(int i, const Circle& e) { return SetElement(Circles(), i, e); }
bool Parts::SetFace0(int i, const Face& e) { return SetElement(Faces0(), i, e); }
bool Parts::SetFace1(int i, const Face& e) { return SetElement(Faces1(), i, e); }
bool Parts::SetFace(int i, const Face& e) { return SetElement(m_faces, i, e); }
bool Parts::SetEdge(int i, const Edge1& e) { return SetElement(m_edges, i, e); }
bool Parts::SetPoint(int i, const Point& e) { return SetElement(m_points, i, e); }
bool Parts::SetText(int i, const Text& e) { return SetElement(Texts(), i, e); }
bool Parts::SetTextH(int i, const TextH& e) { return SetElement(TextsH(), i, e); }
bool Parts::SetTextV(int i, const TextV& e) { return SetElement(TextsV(), i, e); }
bool Parts::SetPoint2(int i, const Point& e) { return SetElement(Points2(), i, e); }

bool Parts::SetVertex(int i, const P3& p)
{
    if (i < 0)
        return false;
    if (i < m_vertices.GetSize()) {
        m_vertices.At(i) = p;
        return true;
    }
    // Whatever the table's auto-grow flag.
    m_vertices.SetSize(i);
    m_vertices.Add(p);
    return true;
}
