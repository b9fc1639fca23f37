/*
 * Turns pattern data into display Parts and prepares the point lists behind them. For a face,
 * ConvexFacePolygon drops repeated points and divides the polygon, and AddDividedPieces emits the
 * pieces of such a polygon as quads. The body, size label and slab builders stand apart from that
 * path; the body builder obeys switches that stay fixed after their first read.
 */
#include "pattern/DisplayPieces.h"

#include "system/EnvKAVO.h"

const MakePartsSwitches& GetMakePartsSwitches()
{
    // The static is filled on the first call, so a later profile change has no effect in a running
    // process. Lines and vertices default to on, the other three to off.
    static const MakePartsSwitches s{EnvKAVO_GetInt(L"BAPat\\MakeParts", L"Line", 1),
                                     EnvKAVO_GetInt(L"BAPat\\MakeParts", L"Vert", 1),
                                     EnvKAVO_GetInt(L"BAPat\\MakeParts", L"Meji", 0),
                                     EnvKAVO_GetInt(L"BAPat\\MakeParts", L"Size", 0),
                                     EnvKAVO_GetInt(L"BAPat\\MakeParts", L"Face", 0)};
    return s;
}

Parts BuildBodyParts(const BodyBuilders& build)
{
    const MakePartsSwitches& s = GetMakePartsSwitches();
    Parts result;
    // A builder is called only when its switch is nonzero; calling an empty std::function would
    // throw.
    if (s.line)
        result = build.line();
    if (s.vert)
        result += build.vert();
    if (s.meji)
        result += build.meji();
    if (s.size)
        result += build.size();
    if (s.face)
        result += build.face();
    return result;
}

bool RemoveRepeatedPoints(P3A& points)
{
    const int n = points.GetSize();
    if (n < 2)
        return false;
    P3A kept;
    kept.SetSize(0);
    for (int i = 0; i < n; ++i)
        if (i == 0 || !(points.GetAt(i) == points.GetAt(i - 1)))
            kept.Add(points.GetAt(i));
    points = kept;
    return true;
}

Pgon ConvexFacePolygon(P3A points)
{
    RemoveRepeatedPoints(points);
    Pgon polygon(points);
    polygon.Divide(Pgon::kKeepConvex);
    return polygon;
}

void CutAtRepeatedStart(P3A& points)
{
    // For A B C A D the match at k = 3 leaves A B C.
    for (int k = 1; k < points.GetSize(); ++k)
        if (points.GetAt(k) == points.GetAt(0)) {
            points.SetSize(k);
            return;
        }
}

void AddDividedPieces(Parts& parts, const Pgon& polygon)
{
    P3A piece;
    for (int k = 0; k < polygon.GetPieceCount(); ++k) {
        polygon.GetPiece(k, piece);
        if (piece.GetSize() == 4) {
            parts.AddQuad(piece.GetAt(0), piece.GetAt(1), piece.GetAt(2), piece.GetAt(3));
        } else if (piece.GetSize() == 3) {
            // The cross product's length is twice the triangle's area, so collinear triples are
            // dropped here.
            const P3 n = (piece.GetAt(1) - piece.GetAt(0)).Cross(piece.GetAt(2) - piece.GetAt(0));
            if (n.Length() > 1e-7)
                parts.AddQuad(piece.GetAt(0), piece.GetAt(1), piece.GetAt(2), piece.GetAt(2));
        }
    }
}

Parts SizeLabelParts(const P3& s, const P3& e, const wchar_t* name, const Box3& box, bool withLines)
{
    const double d = 0.1 * ((box.min + box.max) * 0.5).Length();
    const P3 mid = (s + e) * 0.5;
    P3 q = mid;
    switch ((e - s).AxisCode()) {
    case 0x11: q.y -= d; break;
    case 0x12: q.y += d; break;
    case 0x22:
    case 0x32: q.x -= d; break;
    default: q.x += d; break;
    }
    Parts result;
    result.AddText0(q, name);
    if (withLines) {
        // q - mid is the label's offset, so the dimension line is s-e shifted in parallel.
        const P3 s2 = q - mid + s, e2 = q - mid + e;
        result.AddLine(s2, e2);
        result.AddLine(s, s2);
        result.AddLine(e, e2);
    }
    return result;
}

namespace {

void AddTriangle(Parts& parts, const P3& a, const P3& b, const P3& c)
{
    parts.AddQuad(a, b, c, c);
}

} // namespace

void AddJointSlab(Parts& parts, P3 a, P3 b, P3 c, const P3& n, double w)
{
    P3 a2 = a - n * w, b2 = b - n * w, c2 = c - n * w;
    // The side normals are taken before any corner moves; each corner then shifts along the two
    // sides meeting in it. With w = 10, k is 0.1.
    const P3 n1 = Pgon(a, a2, b2, b).GetNormal();
    const P3 n2 = Pgon(b, b2, c2, c).GetNormal();
    const P3 n3 = Pgon(c, c2, a2, a).GetNormal();
    const double k = 0.01 * w;
    a = a + (n1 + n3) * k, a2 = a2 + (n1 + n3) * k;
    b = b + (n1 + n2) * k, b2 = b2 + (n1 + n2) * k;
    c = c + (n2 + n3) * k, c2 = c2 + (n2 + n3) * k;
    AddTriangle(parts, a, b, c);
    // Reversed order, so that the lower triangle faces away from the upper one.
    AddTriangle(parts, c2, b2, a2);
    AddTriangle(parts, a, a2, b);
    AddTriangle(parts, a2, b2, b);
    AddTriangle(parts, b, b2, c);
    AddTriangle(parts, b2, c2, c);
    AddTriangle(parts, c, c2, a);
    AddTriangle(parts, c2, a2, a);
}
