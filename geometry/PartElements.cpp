/*
 * Builds the elements of a part and turns each into a line of text and back. ToText writes the
 * fields in a fixed order, and FromText cuts the line into tokens and reads them by position, so
 * the two must change together. Derived types handle their base's fields first and go on at the
 * next token number. Missing tokens take a default, such as -1 for an index.
 */
#include "geometry/PartElements.h"

#include <algorithm>

#include "platform/CrtNumbers.h"

namespace {

// A face's or a point's list of the given indices.
template <typename List = CArray<int, int>> List IntList(const CUIntArray& src)
{
    // An unsigned 0xFFFFFFFF turns into -1 here, the value that stands for none.
    List out;
    out.SetSize(src.GetSize());
    for (INT_PTR i = 0; i < src.GetSize(); ++i)
        out[i] = int(src[i]);
    return out;
}

template <typename List = SmallIntArray> List NoneList(INT_PTR count)
{
    // -1 marks a side without an edge, since 0 would name the first edge.
    List out;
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
    f.m_vertices = IntList<SmallIntArray>(vertices);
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
    // Kind 0 differs from the '-' that Edge1::FromText fills in for a missing kind.
    Edge1 e;
    e.m_kind = 0;
    return e;
}

namespace {

using Ints = CArray<int, int>;

template <typename List> std::wstring IntsGroupText(const List& values) { return PartsIntGroupText(values.GetData(), size_t(values.GetSize())); }

// A count read from a line: 0 when negative or beyond the line's length, so
// that no count allocates more than the line could describe.
int BoundedCount(const PartsTokens& tokens, size_t i, const std::wstring& line)
{
    const int n = PartsTokenInt(tokens, i, 0);
    return n < 0 || size_t(n) > line.size() ? 0 : n;
}

// The integers of a group token, appended.
void ReadIntGroup(const PartsTokens& tokens, size_t i, Ints& out)
{
    // A missing token leaves out as it is, and a present one only appends, so a caller refilling a
    // list must empty it first.
    if (i >= tokens.size())
        return;
    for (const auto& item : CutPartsGroup(tokens[i]))
        out.Add(WinWtoi(item.c_str()));
}

std::wstring FrameText(const P2A& frame)
{
    // Each point stands in single quotes inside one double-quoted token, which is why ReadFrame
    // cuts twice, into points and then into x and y. No blank follows the closing quote, so the
    // frame has to come last in its line.
    std::wstring text = L"\"";
    for (const P2& p : frame)
        text += L"'" + PartsDoubleText(p.x) + PartsDoubleText(p.y) + L"' ";
    return text + L"\"";
}

void ReadFrame(const PartsTokens& tokens, size_t i, P2A& frame)
{
    if (i >= tokens.size())
        return;
    for (const auto& item : CutPartsGroup(tokens[i])) {
        const PartsTokens xy = CutPartsGroup(item);
        frame.Add(P2(PartsTokenDouble(xy, 0, 0), PartsTokenDouble(xy, 1, 0)));
    }
}

// Undoes Text::ToText in reverse order: the text was escaped and then quoted, so the quotes come
// off before decoding.
std::wstring TextField(const std::wstring& token) { return DecodePartsText(UnquotePartsToken(token)); }

} // namespace

std::wstring Line1::ToText() const { return PartsIntText(m_vertex1) + PartsIntText(m_vertex2); }

int Line1::FromText(const std::wstring& line)
{
    const PartsTokens t = CutPartsTokens(line);
    m_vertex1 = PartsTokenInt(t, 0, -1);
    m_vertex2 = PartsTokenInt(t, 1, -1);
    return 1;
}

std::wstring Edge1::ToText() const
{
    return Line1::ToText() + PartsIntText(m_kind) + PartsIntText(m_face1) + PartsIntText(m_face2) +
           PartsIntText(m_flag) + PartsIntText(m_extra);
}

int Edge1::FromText(const std::wstring& line)
{
    Line1::FromText(line);
    const PartsTokens t = CutPartsTokens(line);
    // Tokens 0 and 1 belong to Line1. A missing kind becomes the character code of '-', not 0.
    m_kind = PartsTokenInt(t, 2, '-');
    m_face1 = PartsTokenInt(t, 3, -1);
    m_face2 = PartsTokenInt(t, 4, -1);
    m_flag = PartsTokenInt(t, 5, 0);
    m_extra = PartsTokenInt(t, 6, -1);
    return 1;
}

// Turns the winding round while each edge stays with its side. Corners 10, 11, 12, 13 with edges
// 5, 6, 7, 8 become 13, 12, 11, 10 with 7, 6, 5, 8: edge 5 still joins 10 and 11, and 8 still
// joins 13 and 10.
bool Face::Reverse()
{
    const INT_PTR n = m_vertices.GetSize();
    // A short edge list is filled up first, or the reversal below would run past its end.
    for (INT_PTR i = m_edges.GetSize(); i < n; ++i)
        m_edges.Add(-1);
    std::reverse(m_vertices.GetData(), m_vertices.GetData() + n);
    // Entry j names the side from corner j to j + 1: the sides before the
    // closing one turn round, the closing side keeps its entry.
    if (n > 1)
        std::reverse(m_edges.GetData(), m_edges.GetData() + n - 1);
    return true;
}

std::wstring Face::ToText() const
{
    const INT_PTR n = m_vertices.GetSize();
    // The edge group gets exactly one entry per corner, while the third number keeps the list's
    // own size: four corners with edges 5 and 6 give the counts 4, 4, 2 and the edges 5, 6, -1,
    // -1.
    SmallIntArray edges = NoneList(n);
    for (INT_PTR i = 0; i < n && i < m_edges.GetSize(); ++i)
        edges[i] = m_edges[i];
    return PartsIntText(int(n)) + PartsIntText(int(n)) + PartsIntText(int(m_edges.GetSize())) +
           IntsGroupText(m_vertices) + IntsGroupText(edges) + PartsIntText(m_attr) + PartsIntText(m_extra);
}

int Face::FromText(const std::wstring& line)
{
    const PartsTokens t = CutPartsTokens(line);
    const int n = BoundedCount(t, 1, line);
    const int m = BoundedCount(t, 2, line);
    const PartsTokens vertices = t.size() > 3 ? CutPartsGroup(t[3]) : PartsTokens();
    const PartsTokens edges = t.size() > 4 ? CutPartsGroup(t[4]) : PartsTokens();
    m_vertices.SetSize(n);
    m_edges.SetSize(m);
    for (int i = 0; i < n; ++i) {
        m_vertices[i] = PartsTokenInt(vertices, size_t(i), -1);
        // SetAtGrow lengthens the list when the line counts fewer edges than corners, so counts of
        // 4, 4, 2 are read back as four edges.
        m_edges.SetAtGrow(i, PartsTokenInt(edges, size_t(i), -1));
    }
    m_attr = PartsTokenInt(t, 5, 0);
    m_extra = PartsTokenInt(t, 6, -1);
    return 1;
}

std::wstring Circle::ToText() const
{
    return PartsIntText(m_center) + PartsDoubleText(m_radius) + PartsIntText(m_attr) + PartsIntText(m_start) +
           PartsIntText(m_end);
}

int Circle::FromText(const std::wstring& line)
{
    const PartsTokens t = CutPartsTokens(line);
    m_center = PartsTokenInt(t, 0, -1);
    m_radius = PartsTokenDouble(t, 1, 0);
    m_attr = PartsTokenInt(t, 2, 0);
    m_start = PartsTokenInt(t, 3, -1);
    m_end = PartsTokenInt(t, 4, -1);
    return 1;
}

std::wstring Point::ToText() const
{
    return PartsIntText(m_vertex) + PartsIntText(m_value) + PartsIntText(m_extra) + IntsGroupText(m_edges);
}

int Point::FromText(const std::wstring& line)
{
    const PartsTokens t = CutPartsTokens(line);
    m_vertex = PartsTokenInt(t, 0, -1);
    m_value = PartsTokenInt(t, 1, 0);
    m_extra = PartsTokenInt(t, 2, -1);
    // Without this, reading into a used point would keep its old edges, as ReadIntGroup appends.
    m_edges.RemoveAll();
    ReadIntGroup(t, 3, m_edges);
    return 1;
}

std::wstring Text::ToText() const { return PartsIntText(m_vertex) + PartsQuotedText(EscapePartsText(m_text)); }

int Text::FromText(const std::wstring& line)
{
    const PartsTokens t = CutPartsTokens(line);
    m_vertex = PartsTokenInt(t, 0, -1);
    m_text = t.size() > 1 ? TextField(t[1]) : std::wstring();
    return 1;
}

std::wstring TextH::ToText() const
{
    return Text::ToText() + PartsDoubleText(m_width) + PartsDoubleText(m_height) + PartsDoubleText(m_angle) +
           PartsDoubleText(m_charAngle) + PartsNameText(m_faceName) + PartsIntText(m_scaled) + FrameText(m_frame);
}

int TextH::FromText(const std::wstring& line)
{
    Text::FromText(line);
    const PartsTokens t = CutPartsTokens(line);
    m_width = PartsTokenDouble(t, 2, 0);
    m_height = PartsTokenDouble(t, 3, 0);
    m_angle = PartsTokenDouble(t, 4, 0);
    m_charAngle = PartsTokenDouble(t, 5, 0);
    // m_faceName is only unquoted, without the decoding that TextField gives to m_text.
    m_faceName = t.size() > 6 ? UnquotePartsToken(t[6]) : std::wstring();
    m_scaled = PartsTokenInt(t, 7, 0);
    m_frame.RemoveAll();
    ReadFrame(t, 8, m_frame);
    return 1;
}
