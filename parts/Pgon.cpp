/*
 * Keeps a polygon's 3D points with its normal and its planar and convex flags, and splits it into
 * pieces stored as point indices. The constructors run the checks; CheckConvex also projects the
 * points along the normal, and the division works on that projection, so Divide calls it first.
 * Divide then has DividePlural cut the point list into contours and join holes to their outer
 * contour, and sends each contour to the convex or the concave division. Contours and pieces are
 * both flat index lists with separate sizes and starts. PgonA is a list of polygons that can grow
 * on access.
 */
#include "parts/Pgon.h"
#include "parts/PgonOutline.h"

#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "geometry/Eye.h"
#include "geometry/PointOnSegment2D.h"
#include "system/Dbg.h"

namespace {

constexpr double kPi = 3.141592653589793;
// 2 pi less 0.001 degree, and pi plus one degree, in radians.
constexpr double kFullTurn = 6.283167853887067;
constexpr double kHalfTurnPlus = 3.159045946109736;

// The counter-clockwise angle at x from the direction to y to the direction to z, in degrees.
double AngleDeg(const P2& x, const P2& y, const P2& z) { return x.AngleBetween(y, z) * 180 / kPi; }

// A straight corner of 180 degrees fails just like a reflex one of 270, so a point in the middle
// of a side makes an outline count as not convex. A right angle of 90 passes.
bool ConvexCorner(double degrees) { return degrees > 0 && degrees < 179.9; }

// The eye that projects along a normal. Neighbouring polygons mostly share
// their normal, so the last eye made on each thread is kept for the same
// normal (bit for bit) instead of being built again.
const EyeM& EyeAlong(const P3& normal)
{
    struct Last {
        bool made = false;
        double bits[3] = {0, 0, 0};
        EyeM eye;
    };
    // Callers get a reference to this object, so a later call on the same thread with another
    // normal changes the eye they hold.
    thread_local Last last;
    const double bits[3] = {normal.x, normal.y, normal.z};
    // The made flag is needed because the starting bits are all zero and would match a zero normal
    // before any eye was built.
    if (!last.made || std::memcmp(last.bits, bits, sizeof bits) != 0) {
        last.eye = EyeM::EyeM_Pos(normal, 'P', P3());
        std::memcpy(last.bits, bits, sizeof bits);
        last.made = true;
    }
    return last.eye;
}

// One trace line in a debug scope of the given name.
void Trace(const wchar_t* scope, const std::wstring& text)
{
    Dbg dbg;
    dbg.m_label = scope;
    dbg.Out(text);
}

// The working lists of DivideConcaveN: 3D points and their projections.
struct FrontLists {
    // Both lists run in step: b[i] is the projection of a[i]. Reorder them only together, as Take
    // does.
    std::vector<P3> a;
    std::vector<P2> b;

    // The lists made of the given old positions.
    void Take(const std::vector<int>& positions)
    {
        // Built aside and swapped in, since a position may occur twice and the old entries must
        // stay readable until the last one is copied.
        std::vector<P3> na;
        std::vector<P2> nb;
        na.reserve(positions.size());
        nb.reserve(positions.size());
        for (int p : positions) {
            na.push_back(a[size_t(p)]);
            nb.push_back(b[size_t(p)]);
        }
        a.swap(na);
        b.swap(nb);
    }
    // Positions first .. m-2, then 0 and first: the polygon restarted at first
    // without the points 1 .. first-1.
    void RestartAt(int first, int m)
    {
        // With m = 6 and first = 2 the positions are 2 3 4 0 2, five entries. The old closing
        // entry 5 is dropped, and the new start is repeated at the end, so the list stays closed.
        // With first = 1 the length stays 6 and the start merely moves on by one.
        std::vector<int> positions;
        for (int p = first; p <= m - 2; ++p)
            positions.push_back(p);
        positions.push_back(0);
        positions.push_back(first);
        Take(positions);
    }
};

} // namespace

// ---- construction ----

Pgon::Pgon() : m_points(0, 10) { m_points.SetAutoGrow(1); }

Pgon::Pgon(const P3A& points) : Pgon()
{
    m_points.Items().Vector() = points.Items().Vector();
    // Must be set before the checks, because CalcNormal takes no more than m_count points.
    m_count = m_points.GetSize();
    // CheckPlanar works out the normal through GetNormal; CheckConvex then finds it ready.
    CheckPlanar();
    CheckConvex();
}

Pgon::Pgon(const P3& a, const P3& b, const P3& c, const P3& d) : Pgon()
{
    for (const P3& p : {a, b, c, d})
        m_points.Add(p);
    m_count = 4;
    CheckPlanar();
    CheckConvex();
}

Pgon::Pgon(const P3& a, const P3& b, const P3& c) : Pgon()
{
    for (const P3& p : {a, b, c})
        m_points.Add(p);
    m_count = 3;
    CheckPlanar();
    CheckConvex();
}

Pgon::Pgon(const Pgon& other) : Pgon() { *this = other; }

Pgon& Pgon::operator=(const Pgon& other)
{
    if (this == &other)
        return *this;
    m_count = other.m_count;
    m_points = other.m_points;
    m_normal = other.m_normal;
    m_planar = other.m_planar;
    m_convex = other.m_convex;
    m_projection = other.m_projection;
    // Goes with the pieces copied below: Divide on the copy returns at once when asked for this
    // same type.
    m_lastType = other.m_lastType;
    m_pieceSizes = other.m_pieceSizes;
    m_pieceIndices = other.m_pieceIndices;
    m_pieceStarts = other.m_pieceStarts;
    m_repeatedStart = 0;
    m_hasHoles = 0;
    // The split belongs to the points it was made from: never kept stale.
    m_contourSizes.clear();
    m_contourConvex.clear();
    m_contourIndices.clear();
    m_contourStarts.clear();
    return *this;
}

// ---- queries ----

P3 Pgon::GetNormal()
{
    // A zero vector stands for a normal not yet worked out; any other value is reused. Without
    // points, the z axis is given and nothing is stored.
    if (m_normal != P3())
        return m_normal;
    if (!CalcNormal())
        return P3(0, 0, 1);
    return m_normal;
}

// Shared by GetPiece and GetPieceIndices, which differ only in what convert makes of an index. The
// output is emptied first, so a k out of range leaves it empty and returns false.
template <typename Out, typename Convert> bool Pgon::FillPiece(int k, Out& out, Convert convert) const
{
    out.RemoveAll();
    out.SetSize(0, 10);
    if (k < 0 || k >= GetPieceCount())
        return false;
    for (uint32_t i = 0; i < m_pieceSizes[size_t(k)]; ++i)
        out.Add(convert(m_pieceIndices[size_t(m_pieceStarts[size_t(k)] + i)]));
    return true;
}

bool Pgon::GetPiece(int k, P3A& out) const
{
    return FillPiece(k, out, [this](int index) { return m_points.GetAt(index); });
}

bool Pgon::GetPieceIndices(int k, CDWordArray& out) const
{
    return FillPiece(k, out, [](int index) { return DWORD(index); });
}

// A k past the last contour gives the length of the index list, a position GetContourPointIndex
// refuses for i >= 0.
int64_t Pgon::ContourStart(int k) const
{
    if (k <= 0 || m_contourStarts.empty())
        return 0;
    if (size_t(k) < m_contourStarts.size())
        return m_contourStarts[size_t(k)];
    return int64_t(m_contourIndices.size()); // past the last contour
}

// Only the position in the whole list is checked. An i beyond the contour's own size would read
// the next contour, so callers keep to m_contourSizes[k].
int Pgon::GetContourPointIndex(int k, int i) const
{
    const int64_t pos = ContourStart(k) + i;
    if (pos < 0 || pos >= int64_t(m_contourIndices.size()))
        throw CInvalidArgException(L"Pgon contour position out of range");
    return m_contourIndices[size_t(pos)];
}

// Reads m_projection, so CheckConvex must have filled it.
P2 Pgon::ContourQ(int k, int j) const { return m_projection.GetAt(GetContourPointIndex(k, j)); }

// Running sums of the sizes: 9, 0, 4 give the starts 0, 9, 9. It has to run again whenever a size
// changes.
void Pgon::IndexContourStarts()
{
    m_contourStarts.assign(m_contourSizes.size(), 0);
    int64_t start = 0;
    for (size_t k = 0; k < m_contourSizes.size(); ++k) {
        m_contourStarts[k] = start;
        start += m_contourSizes[k];
    }
}

// ---- checks ----

namespace {

// The unit normal of the corners' area vector, the sum started at sum.
P3 AreaNormal(P3 sum, const P3* p, int n)
{
    // Sums the cross products of a fan from corner 0; triangles lying outside a concave outline
    // count negative and cancel out. For the square (0,0), (1,0), (1,1), (0,1) the terms are 0, 1
    // and 1 in z, giving the normal (0,0,1).
    for (int i = 1; i < n; ++i)
        sum = sum + (p[i - 1] - p[0]).Cross(p[i] - p[0]);
    return sum.Unit();
}

// Whether every corner lies within 1e-7 of the plane through the first one.
bool PlanarAlong(const P3* p, int n, const P3& normal)
{
    const double d0 = normal.Dot(p[0]);
    // Written as a negated less-than so that a NaN distance also fails.
    for (int i = 0; i < n; ++i)
        if (!(std::fabs(normal.Dot(p[i]) - d0) < 1e-7))
            return false;
    return true;
}

// Whether n > 3 corners turn convexly at every corner, seen along the
// normal; q receives their projection.
bool ConvexAlong(const P3* p, int n, const P3& normal, P2* q)
{
    const EyeM& eye = EyeAlong(normal);
    for (int i = 0; i < n; ++i)
        q[i] = eye.ProjectPoint(p[i].x, p[i].y, p[i].z);
    const P2 s = q[0];
    // s and l are the first and last corners, a and f their inner neighbours. Where two of them
    // coincide there is no angle to measure, so the next point inward is taken.
    P2 a = q[1], f = q[n - 2], l = q[n - 1];
    if (s.IsNear(a))
        a = q[2];
    if (l.IsNear(f))
        f = q[n - 3];
    // In a closed ring the last point repeats the first. For a square given as five points, l
    // becomes q[3] and f becomes q[2].
    if (s.IsNear(l)) {
        l = f;
        f = q[n - 3];
    }
    bool convex = ConvexCorner(AngleDeg(s, a, l)) && ConvexCorner(AngleDeg(l, s, f));
    // Covers corners 1 to n-2; the corners at the ends of the list were tested above with their
    // adjusted neighbours.
    for (int i = 1; convex && i <= n - 2; ++i)
        convex = ConvexCorner(AngleDeg(q[i], q[i + 1], q[i - 1]));
    return convex;
}

// Corners that count as a triangle or less: convex without a test.
bool AtMostTriangle(const P3* p, int n) { return n <= 3 || (n == 4 && p[3] == p[0]); }

} // namespace

bool Pgon::CalcNormal()
{
    const int n = std::min(m_count, m_points.GetSize());
    if (m_points.IsEmpty())
        return false;
    m_normal = AreaNormal(m_normal, std::as_const(m_points).GetData(), n);
    return true;
}

// The return value tells whether the test could be made; its outcome is in m_planar. CheckConvex
// does the same with m_convex.
bool Pgon::CheckPlanar()
{
    const P3 n = GetNormal();
    if (m_points.IsEmpty())
        return false;
    m_planar = PlanarAlong(std::as_const(m_points).GetData(), m_points.GetSize(), n) ? 1 : 0;
    return true;
}

bool Pgon::CheckConvex()
{
    const P3 normal = GetNormal();
    // A unit normal has length 1, so a length below 0.5 means the points span no area and give no
    // direction to look along.
    if (normal.Length() < 0.5 || m_points.IsEmpty())
        return false;
    const int n = m_points.GetSize();
    // A projection of the right size marks the test as done. Triangles leave before it is sized,
    // so their short path runs again on each call.
    if (m_projection.GetSize() == n)
        return true;
    m_convex = 1;
    m_repeatedStart = 0;
    m_hasHoles = 0;
    const P3* p = std::as_const(m_points).GetData();
    if (AtMostTriangle(p, n))
        return true;
    // Sized first, because ConvexAlong writes n entries through the bare pointer.
    m_projection.SetSize(n);
    if (!ConvexAlong(p, n, normal, m_projection.GetData()))
        m_convex = 0;
    CheckRepeatedStart();
    return true;
}

bool IsPlanarConvexOutline(const P3A& points)
{
    const int n = points.GetSize();
    if (n == 0)
        return false;
    const P3* p = points.GetData();
    const P3 normal = AreaNormal(P3(), p, n);
    // The length test is needed beside the planar one: with a zero normal every distance is 0 and
    // any points would pass as planar.
    if (!PlanarAlong(p, n, normal) || normal.Length() < 0.5)
        return false;
    if (AtMostTriangle(p, n))
        return true;
    // The projection's room is kept between calls.
    thread_local std::vector<P2> projection;
    projection.resize(size_t(n));
    return ConvexAlong(p, n, normal, projection.data());
}

bool Pgon::CheckRepeatedStart()
{
    const int n = m_points.GetSize();
    if (n > 5) {
        const P3* p = std::as_const(m_points).GetData();
        // The last point is left out, since in an ordinary closed ring it repeats the start. A
        // match before it means the first contour closes early and more points follow.
        for (int i = 1; i <= n - 2; ++i)
            if (p[i].IsNear(p[0])) {
                m_repeatedStart = 1;
                break;
            }
    }
    return true;
}

// ---- division ----

void Pgon::ClearPieces()
{
    m_pieceSizes.clear();
    m_pieceIndices.clear();
    m_pieceStarts.clear();
    m_pieceIndices.reserve(size_t(m_points.GetSize()));
}

// Call it after the n indices were appended: with 7 indices in the list and n = 3, the piece
// starts at 4.
void Pgon::RecordPiece(uint32_t n)
{
    m_pieceStarts.push_back(int64_t(m_pieceIndices.size()) - n);
    m_pieceSizes.push_back(n);
}

void Pgon::RecordTriangle(int a, int b, int c)
{
    m_pieceIndices.insert(m_pieceIndices.end(), {a, b, c});
    RecordPiece(3);
}

// A type of 3 or more is the largest corner count of a piece cut from a convex contour; below 3
// such a contour stays whole. Concave contours are cut into triangles whatever the type.
bool Pgon::Divide(int type)
{
    if (!m_pieceSizes.empty()) {
        // Pieces already made for this type are reused. Types 0 and 1 do not replace pieces of
        // another type: they return false and leave them in place.
        if (type == m_lastType || (type < 3 && m_lastType < 0))
            return true;
        if (type == 0 || type == 1)
            return false;
    }
    // The order matters: DividePlural tests holes on the projection made here, and the old pieces
    // must be gone before the loop appends new ones.
    CheckConvex();
    DividePlural();
    ClearPieces();
    bool result = true;
    const int64_t listLength = int64_t(m_contourIndices.size());
    for (int k = 0; k < GetContourCount(); ++k) {
        const int64_t start = ContourStart(k);
        if (start >= listLength)
            DbgOut(std::to_wstring(start) + L">=" + std::to_wstring(listLength));
        // Skips single points and the zero sizes left behind by contours joined to an outer one.
        if (m_contourSizes[size_t(k)] <= 1)
            continue;
        const bool done = m_contourConvex[size_t(k)] ? DivideConvexLoop(type, k) : DivideConcave(type, k);
        // A contour that fails does not stop the others; it only turns the overall result to
        // false.
        result = done && result;
    }
    m_lastType = type;
    return result;
}

// Adds up the angles under which p sees the edges. It reads edges + 1 consecutive points, so the
// contour must hold its closing point.
bool Pgon::InsideEdges(const P2& p, int64_t edgeStart, int64_t edges) const
{
    const P2 east = p + P2(1, 0);
    double sum = 0;
    for (int64_t e = 0; e < edges; ++e) {
        const P2 j = m_projection.GetAt(m_contourIndices[size_t(edgeStart + e)]);
        const P2 m = m_projection.GetAt(m_contourIndices[size_t(edgeStart + e + 1)]);
        // Seen from one of its own ends an edge has no angle, so it adds nothing.
        if (p.IsEqual(j) || p.IsEqual(m))
            continue;
        double w = p.AngleBetween(j, m);
        if (w > kHalfTurnPlus)
            w = p.AngleBetween(east, m) - p.AngleBetween(east, j);
        sum += w;
    }
    // The limit is 0.001 degree short of a full turn, leaving room for rounding in the sum.
    return sum >= kFullTurn;
}

bool Pgon::AllInside(int64_t start, int64_t count, int64_t edgeStart, int64_t edges) const
{
    // A contour of a single point has no edges and can't enclose anything.
    if (edges <= 0)
        return false;
    // The first point outside decides: the rest cannot change the answer.
    for (int64_t i = 0; i < count; ++i)
        if (!InsideEdges(m_projection.GetAt(m_contourIndices[size_t(start + i)]), edgeStart, edges))
            return false;
    return true;
}

bool Pgon::DividePlural()
{
    const int n = m_points.GetSize();
    if (n < 3)
        return false;
    const P3* p = std::as_const(m_points).GetData();

    m_contourIndices.resize(size_t(n));
    std::iota(m_contourIndices.begin(), m_contourIndices.end(), 0);
    m_contourSizes.clear();
    int start = 0;
    // A contour ends where a point comes back to the contour's first one. Ten points with 4 near 0
    // and 9 near 5 give the sizes 5 and 5.
    for (int j = 0; j < n; ++j)
        if (j != start && p[j].IsNear(p[start])) {
            m_contourSizes.push_back(uint32_t(j - start + 1));
            start = j + 1;
        }
    // Points after the last closed contour form one more contour, which stays open.
    if (start < n)
        m_contourSizes.push_back(uint32_t(n - start));
    IndexContourStarts();

    // Holes: joined contours follow their outer contour directly, so the
    // outer contour's points run on into the hole's.
    size_t s = 0;
    // Counts only the outer contour's own edges. It is not raised when a hole is joined, so the
    // hole's points never serve as edges in later tests.
    int64_t outerEdges = int64_t(m_contourSizes[0]) - 1;
    for (size_t h = 1; h < m_contourSizes.size(); ++h) {
        const int64_t hStart = m_contourStarts[h], hSize = m_contourSizes[h];
        const int64_t sStart = m_contourStarts[s];
        // Tested both ways round, because the hole may be listed before the contour that encloses
        // it.
        const bool joined = AllInside(hStart, hSize, sStart, outerEdges) ||
                            AllInside(sStart, m_contourSizes[s], hStart, hSize - 1);
        if (!joined) {
            // A contour that is not joined becomes the outer one for those after it. So joined
            // contours always lie next to each other in the index list, and adding the sizes is
            // enough to merge them.
            s = h;
            outerEdges = hSize - 1;
            continue;
        }
        // Sizes 5 and 5 become 10 and 0: the indices stay where they are, and the emptied entry
        // keeps the contour numbering unchanged.
        m_contourSizes[s] += uint32_t(hSize);
        m_contourSizes[h] = 0;
        m_hasHoles = 1;
    }
    // The sizes have changed since the first call, and the loop below reads the points through the
    // starts.
    IndexContourStarts();

    m_contourConvex.assign(m_contourSizes.size(), 0);
    for (size_t k = 0; k < m_contourSizes.size(); ++k) {
        if (m_contourSizes[k] == 0)
            continue;
        P3A contour(0, 10);
        for (uint32_t i = 0; i < m_contourSizes[k]; ++i)
            contour.Add(p[m_contourIndices[size_t(m_contourStarts[k] + i)]]);
        // A temporary polygon of just these points runs the checks in its constructor; only its
        // convex flag is kept.
        m_contourConvex[k] = uint32_t(Pgon(contour).m_convex);
    }
    return true;
}

bool Pgon::DivideConvexLoop(int type, int k)
{
    const uint32_t size = m_contourSizes.at(size_t(k));
    if (size <= 2 || !m_contourConvex.at(size_t(k)))
        return false;
    // Each piece starts at corner 0 and shares a side with the one before. Six corners with type 4
    // give 0 1 2 3 and then 0 3 4 5.
    if (type >= 3) {
        uint32_t c = 0;
        for (uint32_t j = 0; j < size; ++j) {
            m_pieceIndices.push_back(GetContourPointIndex(k, int(j)));
            if (++c == uint32_t(type)) {
                RecordPiece(c);
                m_pieceIndices.push_back(GetContourPointIndex(k, 0));
                m_pieceIndices.push_back(GetContourPointIndex(k, int(j)));
                c = 2;
            }
        }
        // Fewer than three corners are no piece. In the example above, the 0 and 5 pushed after
        // the second piece are taken off again.
        if (c < 3)
            m_pieceIndices.resize(m_pieceIndices.size() - c);
        else
            RecordPiece(c);
    } else {
        for (uint32_t j = 0; j < size; ++j)
            m_pieceIndices.push_back(GetContourPointIndex(k, int(j)));
        RecordPiece(size);
    }
    m_lastType = type;
    return true;
}

bool Pgon::DivideConcave(int type, int k)
{
    const int size = int(m_contourSizes.at(size_t(k)));
    if (size <= 2)
        return false;
    int reflexCount = 0;
    int reflex = -1;
    // Stops at the second reflex corner, because from two on the contour goes to DivideConcaveN
    // anyway. Corner 0 is tested separately below.
    for (int i = 1; i <= size - 2 && reflexCount < 2; ++i)
        if (!ConvexCorner(AngleDeg(ContourQ(k, i), ContourQ(k, i + 1), ContourQ(k, i - 1)))) {
            if (++reflexCount == 1)
                reflex = GetContourPointIndex(k, i);
        }
    bool fan = reflexCount == 1;
    // In a closed contour the last entry repeats corner 0, so the neighbour before it is at size -
    // 2.
    if (size >= 4 && !ConvexCorner(AngleDeg(ContourQ(k, 0), ContourQ(k, 1), ContourQ(k, size - 2)))) {
        if (reflexCount == 0) {
            reflex = GetContourPointIndex(k, 0);
            fan = true;
        } else {
            ++reflexCount;
            fan = false;
        }
    }
    if (!fan) {
        if (reflexCount == 0)
            Trace(L"Pgon::DivideConcave", L"**********  Bug !! Convex で処理できる **********");
        return DivideConcaveN(type, k);
    }
    // An open contour has its closing side too: the fan over it is part of the area.
    const int first = GetContourPointIndex(k, 0), last = GetContourPointIndex(k, size - 1);
    const int sides = m_points.GetAt(last) == m_points.GetAt(first) ? size - 1 : size;
    for (int j = 0; j < sides; ++j) {
        const int m = GetContourPointIndex(k, j), u = GetContourPointIndex(k, (j + 1) % size);
        // A side that touches the reflex corner would give a triangle without area. For 0 1 2 3 4
        // with 4 on 0 and the reflex corner 2, the triangles are 2 0 1 and 2 3 4.
        if (m != reflex && u != reflex)
            RecordTriangle(reflex, m, u);
    }
    m_lastType = type;
    return true;
}

namespace {

// True when the point at t stops the fan growing from 0 over k to j.
// reflexSeen carries the scan's state from one t to the next.
bool BlocksFan(const std::vector<P2>& b, int k, int j, int t, bool holes, bool& reflexSeen)
{
    if (InsideTriangle2D(b[t], b[0], b[k], b[j]))
        return true;
    // Points lying on the fan's sides from 0 stop it only until the scan has met a reflex corner.
    // A point that coincides with the fan's own corner j or k is not counted against that side.
    if (!reflexSeen) {
        if (b[t].IsDifferent(b[j]) && OnSegment2D(b[t], b[0], b[j]))
            return true;
        if (b[t].IsDifferent(b[k]) && OnSegment2D(b[t], b[0], b[k]))
            return true;
        if (AngleDeg(b[t], b[t + 1], b[t - 1]) > 180)
            reflexSeen = true;
    }
    // The side k-j is walked back later on.
    return !holes && b[k].IsEqual(b[t]) && b[j].IsEqual(b[t - 1]);
}

// The end k of the convex fan from point 0 over the front of the list; below
// 2 when no fan can be cut there.
int FanEnd(const std::vector<P2>& b, int m, bool holes)
{
    // A point that falls back on 0 or 1 is cut off at once as a triangle without area, which
    // shortens the front.
    if (m > 3 && (b[2].IsEqual(b[0]) || b[2].IsEqual(b[1])))
        return 2;
    // Corner 1 is straight or reflex, so nothing can be cut here; the 0 makes the caller move the
    // start on by one.
    if (AngleDeg(b[1], b[2], b[0]) > 179)
        return 0;
    int k = 1;
    double largest = 0;
    while (m - 1 > 1 && k < m - 1) {
        const int j = k + 1;
        if (b[j].IsEqual(b[1]))
            break;
        const double theta = AngleDeg(b[0], b[1], b[j]);
        bool reflexSeen = false;
        bool blocked = false;
        for (int t = j; t <= m - 2 && !blocked; ++t)
            blocked = BlocksFan(b, k, j, t, holes, reflexSeen);
        // The angle at 0 must not shrink from one step to the next nor pass 180 degrees, or the
        // fan would fold over itself.
        if (blocked || theta < largest || theta > 180)
            break;
        largest = theta;
        // Keeps k at 3 or less, so one cut takes off at most two triangles before the front is
        // looked at afresh.
        if (j > 3)
            break;
        k = j;
    }
    return k;
}

} // namespace

bool Pgon::DivideConcaveN(int type, int k)
{
    const int size = int(m_contourSizes.at(size_t(k)));
    if (size <= 2)
        return false;
    FrontLists lists;
    for (int i = 0; i < size; ++i) {
        const int index = GetContourPointIndex(k, i);
        lists.a.push_back(m_points.GetAt(index));
        lists.b.push_back(m_projection.GetAt(index));
    }
    int m = size;
    // FanEnd and RestartAt expect the last entry to repeat the first, so an open contour is closed
    // here; m counts that entry too.
    if (lists.a.back() != lists.a.front()) {
        lists.a.push_back(lists.a.front());
        lists.b.push_back(lists.b.front());
        ++m;
    }
    int tries = 0;
    bool result = true;
    for (;;) {
        const int end = FanEnd(lists.b, m, m_hasHoles != 0);
        if (end >= 2) {
            for (int i = 1; i <= end - 1; ++i) {
                // The working lists hold coordinates, not indices, so each corner is looked up
                // again in m_points. A triangle with a corner not found is left out.
                const int ia = P3A::Search(m_points, lists.a[0]);
                const int ib = P3A::Search(m_points, lists.a[size_t(i)]);
                const int ic = P3A::Search(m_points, lists.a[size_t(i + 1)]);
                if (ia >= 0 && ib >= 0 && ic >= 0 && i + 1 < m_points.GetSize())
                    RecordTriangle(ia, ib, ic);
            }
            tries = 0;
            lists.RestartAt(end, m);
            // A cut at end drops end - 1 points: m = 7 and end = 3 leave 5.
            m = m - end + 1;
        } else {
            ++tries;
            lists.RestartAt(1, m);
        }
        // Three entries are two corners and the closing point, which enclose nothing more.
        if (m <= 3)
            break;
        // Moving the start changes no point, so without a limit a front that can't be cut would
        // loop for ever. A cut sets the count back to 0. On giving up, the triangles recorded so
        // far stay and the result is false.
        if (tries >= 3 * m) {
            Trace(L"Pgon::DivideConcaveN", L"面\t一部が生成できない\tloopCount=" + std::to_wstring(tries) +
                                               L"\twCount=" + std::to_wstring(m));
            result = false;
            break;
        }
    }
    m_lastType = type;
    return result;
}

// ---- PgonA ----

PgonA::PgonA() { m_items.SetSize(0, 10); }

PgonA::~PgonA() { m_items.RemoveAll(); }

PgonA PgonA::PgonA_Size(int n, int grow)
{
    PgonA a;
    a.m_items.SetSize(n, grow);
    // A grow of 0 or less makes a list whose At does not extend it.
    a.m_autoGrow = grow > 0 ? 1 : 0;
    return a;
}

Pgon& PgonA::At(int i)
{
    // Fills the list up to and including i with triangles whose corners all lie at the origin. A
    // negative i, or one past the end without auto-grow, goes to GetAt unchanged.
    if (i >= GetSize() && m_autoGrow && i >= 0) {
        const Pgon origin{P3(), P3(), P3()};
        while (GetSize() <= i)
            m_items.Add(origin);
    }
    return m_items.GetAt(i);
}
