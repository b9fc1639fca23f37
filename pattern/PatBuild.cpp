// The geometry of a legacy pattern: vertex positions from the values, face
// normals, arcs, the wire list, display points, size displays and the
// outline of one face, all bounded by the point limits.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/LineCircle.h"
#include "geometry/MatrixD.h"
#include "pattern/Pat.h"
#include "system/EnvKAVO.h"

namespace {

constexpr double kPi = 3.141592653589793;
// One degree in radians, the smallest step between arc points when an arc is not divided by count.
constexpr double kOneDegree = 0.017453292519943295;

bool Inside(int i, int count)
{
    return i >= 0 && i < count;
}

bool DivideByCount()
{
    return EnvKAVO_GetInt(L"Debug", L"DivideByCount", 1) != 0;
}

bool WiresOfHiddenEdges()
{
    return EnvKAVO_GetInt(L"Debug", L"ワイヤ非表示線も表示するか", 0) != 0;
}

// Pieces of an arc of a degrees when divided by count.
int PiecesByCount(double a)
{
    // A vanishing arc is one piece and so gets no inner points.
    if (a < 1e-7)
        return 1;
    // Wide arcs get about one piece per ten degrees: 270 gives 270 / 10 + 1 = 28. The added 0.1
    // keeps an angle such as 209.99999 from being cut down to 209.
    if (a > 200)
        return int(a + 0.1) / 10 + 1;
    return a > 150 ? 20 : 16;
}

// Appends p twice (the end of one segment and the start of the next).
bool AddTwice(int& count, P3* buffer, int capacity, const P3& p)
{
    // Room for both copies is checked before either is written, so the buffer never ends in half a
    // pair.
    if (count + 2 > capacity)
        return false;
    buffer[count++] = p;
    buffer[count++] = p;
    return true;
}

} // namespace

// --- Vertices, normals, arcs ---------------------------------------------------------

bool Pat::BuildVertices()
{
    const int values = Values.GetCount();
    // Value numbers count from 1 here; 0 and below stand for the coordinate 0.0.
    const auto value = [&](int number) { return number > 0 && number <= values ? Values.GetAt(number - 1).Value : 0.0; };
    const bool turned = Rotation[0] != 0 || Rotation[1] != 0 || Rotation[2] != 0 || Mirror[0] || Mirror[1] || Mirror[2];
    MatrixD rotation;
    if (turned)
        rotation.SetRotation(Rotation[0] * kPi / 180.0, Rotation[1] * kPi / 180.0, Rotation[2] * kPi / 180.0);
    Translation = Position + Offset - Origin;
    for (int i = 0; i < Verts.GetCount(); ++i) {
        PatVItem v = Verts.GetAt(i);
        // A number past the table fails the build. Vertices handled before it already have their
        // new positions.
        for (int n : v.Ints)
            if (n > values)
                return false;
        // The point starts again from the values, not from the stored position, so repeated builds
        // do not pile up the placement.
        P3 p(value(v.Ints[0]), value(v.Ints[1]), value(v.Ints[2]));
        if (turned) {
            // The order is turn, mirror, move. A turned point at x = 3, mirrored in x and moved by
            // 10, ends at 7; moving it first would give -13.
            p = rotation.TransformRow(p);
            p = {Mirror[0] ? -p.x : p.x, Mirror[1] ? -p.y : p.y, Mirror[2] ? -p.z : p.z};
        }
        if (!(Translation == P3()))
            p = p + Translation;
        v.Position = p;
        Verts.SetAt(i, v);
    }
    return true;
}

void Pat::BuildNormals()
{
    const auto position = [&](int i) { return Verts.GetAt(i).Position; };
    for (int f = 0; f < Faces.GetCount(); ++f) {
        PatSfItem face = Faces.GetAt(f);
        // These faces keep the normal they already hold.
        if (face.Id < 0 || face.Kind == 2)
            continue;
        P3 n;
        // Sums over the edges of the face (Newell's method), which also copes with corners in one
        // line. The square (0,0), (1,0), (1,1), (0,1) at z = 0 sums to (0, 0, 2), twice its area,
        // so its normal is +z. Flag 0 walks an edge from end to start; the walking direction
        // decides the sign. Arcs count by their chords.
        for (int k = 0; k < face.GetVertexCount(); ++k) {
            const PatVRef ref = face.GetRef(k);
            const PatEdge e = Edges.GetAt(ref.Index);
            const P3 a = position(ref.Flag ? e.Start() : e.End());
            const P3 b = position(ref.Flag ? e.End() : e.Start());
            n = n + P3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
        }
        // Edges that enclose no area may sum to zero, which has no direction to scale to unit
        // length.
        face.Normal = n == P3() ? P3() : n.Unit();
        Faces.SetAt(f, face);
    }
}

// Needs the positions from BuildVertices and the normals from BuildNormals. Arcs are numbered in
// edge order from 0 on each run, so a rebuild overwrites the earlier records instead of adding
// more.
bool Pat::BuildArcs()
{
    int arc = 0;
    for (int i = 0; i < Edges.GetCount(); ++i) {
        PatEdge e = Edges.GetAt(i);
        if (e.IsStraight())
            continue;
        if (!Inside(e.Start(), Verts.GetCount()) || !Inside(e.End(), Verts.GetCount()) ||
            !Inside(e.RadiusValue(), Values.GetCount()))
            return false;
        PatCItem item = Comps.GetAt(arc);
        // Orientation 0 swaps the ends, so the stored arc runs from End to Start. EdgePoints
        // relies on this when it chooses the direction.
        const int from = e.Orientation() ? e.Start() : e.End();
        const int to = e.Orientation() ? e.End() : e.Start();
        item.Ints = {from, to, e.RadiusValue()};
        P3 centre, u, v;
        ArcByRadius(Values.GetAt(e.RadiusValue()).Value, Verts.GetAt(from).Position, Verts.GetAt(to).Position,
                    Faces.GetAt(e.Face()).Normal, &item.Angle, &centre, &u, &v);
        item.SetFrame(centre, u, v);
        // SetAt fails here just when arc equals the count, so Add puts the record at exactly that
        // index and MoreRef stays right.
        if (!Comps.SetAt(arc, item))
            Comps.Add(item);
        e.MoreRef = arc++;
        Edges.SetAt(i, e);
    }
    return true;
}

// --- Edge points ---------------------------------------------------------------------

bool Pat::ArcPoints(int& count, P3* buffer, int capacity, const PatEdge& edge, bool forward) const
{
    // Appends the inner points alone, each twice; EdgePoints supplies the two ends.
    if (!Comps.Has(edge.ArcIndex()) || !Values.Has(edge.RadiusValue()))
        return false;
    const PatCItem arc = Comps.GetAt(edge.ArcIndex());
    const double r = Values.GetAt(edge.RadiusValue()).Value;
    const double angle = arc.Angle;
    const double degrees = angle * 180.0 / kPi;
    const auto at = [&](double t) { return ArcPoint(arc.Centre(), arc.AxisU(), arc.AxisV(), r, t); };
    // A corrupt angle (not a number, or far beyond a turn) has no points.
    if (!(degrees >= 0 && degrees <= 1e6))
        return false;
    // -1 means that no build has stored the setting yet, so it is read now.
    if (DivideSetting == -1 ? DivideByCount() : DivideSetting != 0) {
        // n pieces have n - 1 inner points. 90 degrees gives 16 pieces, 15 inner points and 30
        // entries, with the angles taken in falling order when not forward.
        const int n = PiecesByCount(degrees);
        for (int k = 1; k < n; ++k)
            if (!AddTwice(count, buffer, capacity, at((forward ? k : n - k) * angle / n)))
                return false;
        return true;
    }
    // Steps of at most about ten degrees but never under one: 90 degrees gives 90 / 10 + 1 = 10
    // pieces of 9 degrees, hence 9 inner points.
    const double step = std::max(angle / (int(degrees + 0.1) / 10 + 1), kOneDegree);
    // Whole steps strictly inside the arc (a last step that meets the end
    // within rounding is the end).
    const int inner = angle > 0 ? int(std::ceil(angle / step - 1e-9)) - 1 : 0;
    // Refuses an arc whose inner points would reach beyond a full turn.
    if (2.0 * inner > 2 * 360 / (step * 180.0 / kPi))
        return false;
    for (int k = 1; k <= inner; ++k)
        if (!AddTwice(count, buffer, capacity, at((forward ? k : inner + 1 - k) * step)))
            return false;
    return true;
}

bool Pat::EdgePoints(int& count, P3* buffer, int capacity, const PatVRef& ref) const
{
    count = 0;
    // Even a straight edge needs two places, its start and its end.
    if (!Inside(ref.Index, Edges.GetCount()) || capacity < 2)
        return false;
    const PatEdge e = Edges.GetAt(ref.Index);
    if (!Inside(e.Start(), Verts.GetCount()) || !Inside(e.End(), Verts.GetCount()))
        return false;
    const P3 start = Verts.GetAt(ref.Flag ? e.Start() : e.End()).Position;
    const P3 end = Verts.GetAt(ref.Flag ? e.End() : e.Start()).Position;
    buffer[count++] = start;
    // Passing capacity - 1 keeps one place free for the end point. The arc runs forward when flag
    // and orientation agree, because the stored arc then begins at the start chosen above.
    if (!e.IsStraight() && !ArcPoints(count, buffer, capacity - 1, e, (ref.Flag != 0) == (e.Orientation() != 0))) {
        count = 0;
        return false;
    }
    // With the inner points doubled, the count is always even and each pair is one segment: 2 for
    // a straight edge, 1 + 30 + 1 = 32 for an arc of 16 pieces.
    buffer[count++] = end;
    return true;
}

bool Pat::EdgePointsOf(int& count, P3* buffer, int capacity, int edge) const
{
    return EdgePoints(count, buffer, capacity, {1, edge});
}

// --- Wire list, display points, size displays ----------------------------------------

bool Pat::BuildWires()
{
    const bool hidden = WiresOfHiddenEdges();
    Segments.RemoveAll();
    // Marks edges already listed, so an edge shared by two faces enters once, in the direction of
    // the first face that shows it.
    std::vector<char> used(size_t(Edges.GetCount()), 0);
    std::vector<P3> points(kPatEdgePoints);
    for (int f = 0; f < Faces.GetCount(); ++f) {
        const PatSfItem face = Faces.GetAt(f);
        for (int k = 0; k < face.GetVertexCount(); ++k) {
            const PatVRef ref = face.GetRef(k);
            if (!Inside(ref.Index, Edges.GetCount()))
                return false;
            if (used[size_t(ref.Index)] || (!hidden && !Edges.GetAt(ref.Index).IsShown()))
                continue;
            int n = 0;
            // The list must stay below kPatListPoints, so reaching the limit exactly also fails.
            if (!EdgePoints(n, points.data(), kPatEdgePoints, ref) || Segments.GetCount() + n >= kPatListPoints)
                return false;
            Segments.Points.insert(Segments.Points.end(), points.begin(), points.begin() + n);
            used[size_t(ref.Index)] = 1;
        }
    }
    // Extra runs parallel to Points, with one zeroed pair per point.
    Segments.Extra.assign(Segments.Points.size(), {0.0, 0.0});
    return true;
}

bool Pat::BuildSizeLines()
{
    Points.RemoveAll();
    for (int i = 0; i < std::min(Blocks->VertCount, Verts.GetCount()); ++i)
        Points.Points.push_back(Verts.GetAt(i).Position);
    // Empties the midpoints but not Names, Starts and Ends, so the count of SizeLines tells how
    // many of those slots belong to this build.
    SizeLines.RemoveAll();
    const int lines = std::min({Blocks->SizeCount, kPatSizeLines, Sizes.GetCount()});
    for (int i = 0; i < lines; ++i) {
        // The code packs two 1-based vertex numbers, the second in the last two digits: 203 means
        // vertices 2 and 3, at indices 1 and 2. A code of 0 names no vertex and fails the build.
        const int code = Blocks->SizeInts[size_t(i)];
        if (!Inside(code / 100 - 1, Verts.GetCount()) || !Inside(code % 100 - 1, Verts.GetCount()))
            return false;
        P3 start = Verts.GetAt(code / 100 - 1).Position;
        P3 end = Verts.GetAt(code % 100 - 1).Position;
        const P3 mid = (start + end) * 0.5;
        // A size whose value differs from the distance between its two vertices has no line to
        // show, so both ends collapse to the midpoint.
        if (std::fabs((end - start).Length() - Sizes.GetAt(i).Value) > 1e-7)
            start = end = mid;
        CString name = Sizes.GetAt(i).Name;
        name.TrimRight();
        SizeLines.Names[size_t(i)] = name;
        SizeLines.Starts[size_t(i)] = start;
        SizeLines.Ends[size_t(i)] = end;
        SizeLines.Points.push_back(mid);
    }
    return true;
}

bool Pat::Build()
{
    // Counts each run, including those that fail.
    ++BuildCount;
    // Stored once so that the edges of this build, and later outlines, are divided the same way
    // without reading the setting for each arc.
    DivideSetting = DivideByCount() ? 1 : 0;
    if (!BuildVertices())
        return false;
    BuildNormals();
    // The order matters: wires need the arc numbers set by BuildArcs, which in turn needs the
    // normals.
    if (!BuildArcs() || !BuildWires() || !BuildSizeLines())
        return false;
    // With no segments GetAt answers the zero point, and both extents become zero.
    ExtentMin = ExtentMax = Segments.GetAt(0);
    for (int i = 0; i < Segments.GetCount(); i += 2) {
        const P3 p = Segments.Points[size_t(i)];
        ExtentMin = {std::min(ExtentMin.x, p.x), std::min(ExtentMin.y, p.y), std::min(ExtentMin.z, p.z)};
        ExtentMax = {std::max(ExtentMax.x, p.x), std::max(ExtentMax.y, p.y), std::max(ExtentMax.z, p.z)};
    }
    return true;
}

// --- Face outline --------------------------------------------------------------------

bool Pat::MakeFaceOutline(int f)
{
    if (!Inside(f, Faces.GetCount()))
        return false;
    const PatSfItem face = Faces.GetAt(f);
    Outline.Points.clear();
    // Holds the face, the two-edge flag for kind 2 and the two split positions, -1 until found.
    Outline.Ints = {f, face.Kind == 2 ? 1 : 0, -1, -1};
    std::vector<P3> points(kPatEdgePoints);
    const int refs = face.GetVertexCount();
    for (int k = 0; k < refs; ++k) {
        const PatVRef ref = face.GetRef(k);
        int n = 0;
        if (!EdgePoints(n, points.data(), kPatEdgePoints, ref) || Outline.GetCount() + n >= kPatListPoints)
            return false;
        // Notes where a straight edge begins in the outline. With 4 references, k = 0 and 1 fill
        // the first split and k = 2 and 3 the second.
        if (face.Kind == 2 && Edges.GetAt(ref.Index).IsStraight())
            Outline.Ints[2 * k < refs ? 2 : 3] = Outline.GetCount();
        Outline.Points.insert(Outline.Points.end(), points.begin(), points.begin() + n);
    }
    // An outline that begins with an arc has its last two points moved to the front. For arc,
    // line, arc, line with 32 points per arc, the lines begin at 32 and 66; afterwards the last
    // line is at 0 and the other at 34. The second split must be taken before the first is reset.
    if (refs > 0 && !Edges.GetAt(face.GetRef(0).Index).IsStraight() && Outline.GetCount() >= 2) {
        std::rotate(Outline.Points.begin(), Outline.Points.end() - 2, Outline.Points.end());
        Outline.Ints[3] = Outline.Ints[2] + 2;
        Outline.Ints[2] = 0;
    }
    return true;
}

// --- Setters -------------------------------------------------------------------------

namespace {

template <typename T> bool Store(T& field, const T& value, bool rebuild, Pat& pat)
{
    // An equal value runs no Build, even with rebuild set. A change stored without rebuild takes
    // effect at the next Build.
    if (field == value)
        return true;
    // The new value stays stored even when the Build that follows fails.
    field = value;
    return rebuild ? pat.Build() : true;
}

} // namespace

bool Pat::SetMirror(const std::array<int, 3>& flags, bool rebuild)
{
    return Store(Mirror, flags, rebuild, *this);
}

bool Pat::SetRotation(const P3& degrees, bool rebuild)
{
    const std::array<double, 3> r{degrees.x, degrees.y, degrees.z};
    return Store(Rotation, r, rebuild, *this);
}

bool Pat::SetMove(const P3& move, bool rebuild)
{
    return Store(Position, move, rebuild, *this);
}

bool Pat::SetTargetCentre(const P3& centre, bool rebuild)
{
    return Store(Offset, centre, rebuild, *this);
}

bool Pat::SetReferenceCentre(const P3& centre, bool rebuild)
{
    return Store(Origin, centre, rebuild, *this);
}

namespace {

// The values of from into the items of into (names and links stay); false
// when the counts differ.
template <typename Table> bool CopyValues(Table& into, const Table& from)
{
    // Checked before anything is written, so a mismatch leaves the table as it was.
    if (from.GetCount() != into.GetCount())
        return false;
    for (int i = 0; i < from.GetCount(); ++i) {
        auto item = into.GetAt(i);
        item.Value = from.GetAt(i).Value;
        into.SetAt(i, item);
    }
    return true;
}

} // namespace

bool Pat::SetSizeValues(const PatS& sizes)
{
    // Each step runs only if the one before succeeded. The sizes are copied first because
    // UpdateValues reads them from this pattern, and they stay copied when a later step answers
    // false.
    return CopyValues(Sizes, sizes) && Values.UpdateValues(Sizes, Joints) && Build();
}

bool Pat::SetJointValues(const PatM& joints)
{
    return CopyValues(Joints, joints) && Values.UpdateValues(Sizes, Joints) && Build();
}
