/*
 * Copies and empties a pattern together with its cached layers, brings built geometry to its place
 * and prepares outlines for division. Patterns and layers are made on demand, so the emptying code
 * asks Made() first and creates nothing just to clear it. Both Place overloads run through one
 * template, which fixes the order of the steps. StartAfterBridge takes a new first point from
 * FindBridge and rebuilds the polygon, so that points and polygon keep matching.
 */
#include "pattern/BAPat.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_set>
#include <vector>

P3 DegreesToRadians(const P3& degrees)
{
    constexpr double kPi = 3.141592653589793;
    return {degrees.x * kPi / 180.0, degrees.y * kPi / 180.0, degrees.z * kPi / 180.0};
}

BAPat::BAPat() = default;

// The base is default constructed, not copied. Inside a constructor the virtual call runs this
// class's Assign, never an override.
BAPat::BAPat(const BAPat& other) : CObject()
{
    Assign(other);
}

BAPat::~BAPat()
{
    Reset();
}

BAPat& BAPat::Assign(const BAPat& other)
{
    if (&other == this)
        return *this;
    // With both sides absent nothing is made. When only this side has a pattern, it is overwritten
    // from an empty one, so no old data stays.
    if (PatM.Made() || other.PatM.Made())
        PatM->CopyFrom(*other.PatM);
    Legacy = other.Legacy;
    Title = other.Title;
    Unit = other.Unit;
    Kind = other.Kind;
    Name = other.Name;
    Box = other.Box;
    Layers[kBody] = other.Layers[kBody];
    Rotation = other.Rotation;
    Mirror = other.Mirror;
    Position = other.Position;
    Offset = other.Offset;
    Origin = other.Origin;
    return *this;
}

int BAPat::Reset()
{
    if (PatM.Made())
        PatM->RemoveAll();
    if (Legacy.Made())
        *Legacy = Pat();
    for (LayerPair& pair : Layers) {
        EmptyLayer(pair.local);
        EmptyLayer(pair.placed);
    }
    Box = Box3();
    Kind = 0;
    Name.Empty();
    FoundPath.Empty();
    return 1;
}

bool BAPat::NeedsFormat2007() const
{
    return IsMaPat() && PatM->NeedsFormat2007();
}

WORD BAPat::GetPatternUnit() const
{
    return IsMaPat() ? PatM->GetUnit() : WORD(5);
}

// The size-line layer is cleared too, so that size lines follow a change of
// placement like the other placed layers.
int BAPat::ClearPlacedParts()
{
    for (LayerPair& pair : Layers)
        EmptyLayer(pair.placed);
    return 1;
}

namespace {

template <typename List> void ApplyPlacement(List& parts, const P3& degrees, const MirrorFlags& mirror, const P3& move)
{
    // Rotation and mirror do not commute in general, and the move comes last so that the
    // translation itself is neither turned nor mirrored.
    parts.Rotate(DegreesToRadians(degrees));
    parts.Mirror(mirror[0], mirror[1], mirror[2]);
    parts.Move(move);
}

} // namespace

bool BAPat::Place(Parts& parts) const
{
    ApplyPlacement(parts, Rotation, Mirror, GetTranslation());
    return true;
}

bool BAPat::Place(PartsA& parts) const
{
    ApplyPlacement(parts, Rotation, Mirror, GetTranslation());
    return true;
}

// --- Bridges ------------------------------------------------------------------------

namespace {

struct DirectedEdge {
    P3 from;
    P3 to;
    bool operator==(const DirectedEdge& o) const { return from == o.from && to == o.to; }
};

// Hashes the coordinates as compared: -0.0 equals 0.0, so both hash alike.
size_t HashCoord(double v)
{
    // Not a no-op: -0.0 passes the test and is replaced by +0.0, whose bits differ. The set needs
    // equal keys to have equal hashes.
    if (v == 0.0)
        v = 0.0;
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return std::hash<uint64_t>()(bits);
}

struct DirectedEdgeHash {
    size_t operator()(const DirectedEdge& e) const
    {
        // Multiplying between the coordinates makes their order count, so an edge and its reverse
        // normally get different hashes.
        size_t h = 0;
        for (double v : {e.from.x, e.from.y, e.from.z, e.to.x, e.to.y, e.to.z})
            h = h * 1000003u ^ HashCoord(v);
        return h;
    }
};

} // namespace

// All edges are stored first, then each is looked up reversed: for the points a, b, c, b the edge
// b-c at i = 1 is found as c-b. The closing edge from the last point to the first is not included.
int BAPat::FindBridge(const P3A& points)
{
    const int n = points.GetSize();
    std::unordered_set<DirectedEdge, DirectedEdgeHash> edges;
    edges.reserve(size_t(n > 1 ? n : 1));
    for (int j = 1; j < n; ++j)
        edges.insert({points.GetAt(j - 1), points.GetAt(j)});
    for (int i = 0; i + 1 < n; ++i)
        if (edges.count({points.GetAt(i + 1), points.GetAt(i)}))
            return i;
    return -1;
}

int BAPat::StartAfterBridge(P3A& points, Pgon& polygon)
{
    if (polygon.m_planar == 0 || polygon.m_repeatedStart != 0)
        return 1;
    // -1 means no bridge; at 0 the points keep their order.
    const int i = FindBridge(points);
    if (i <= 0)
        return 1;
    const int n = points.GetSize();
    P3A rotated;
    // With n = 10 and i = 4 the new order is 5 to 9, then 0 to 4.
    for (int k = 0; k < n; ++k)
        rotated.Add(points.GetAt((k + i + 1) % n));
    points = rotated;
    polygon = Pgon(points);
    return 1;
}
