// The auto-grow point and index lists P2A, P3A, Pi2A and Pi3A (access rules
// in AutoGrowArray.h; every default is the zero record), the geometry
// operations of a polyline or polygon on P2A and P3A, and DoubleArray.
#pragma once

#include <climits>
#include <vector>

#include "geometry/AutoGrowArray.h"
#include "geometry/IndexCache.h"
#include "geometry/PartsBase.h"
#include "geometry/PointIndex.h"
#include "platform/Collections.h"
#include "system/P3.h"

class P2A : public AutoGrowArray<P2> {
public:
    using AutoGrowArray<P2>::AutoGrowArray;
    virtual ~P2A() = default;
    P2A(const P2A&) = default;
    P2A& operator=(const P2A&) = default;
    P2A(P2A&&) noexcept = default;
    P2A& operator=(P2A&&) noexcept = default;

    // Extent of the points; all zero for an empty list.
    virtual Box2 GetExtent() const;
    // Every point turned counter-clockwise about the origin (radians).
    virtual int Rotate(double angle);
    // Negates x and/or y; with keepOrientation and an odd flag sum the order
    // is reversed too.
    virtual int Mirror(int flagX, int flagY, int keepOrientation);
    virtual int Move(const P2& offset);
    // Every point multiplied coordinate by coordinate.
    virtual int Transform(const P2& factors);
    // Appends the counter-clockwise arc about centre from the direction of
    // start to the direction of end at the radius of start; step in degrees,
    // 0 or negative for the automatic step. Start equal to end: full circle.
    virtual int AddArc(const P2& centre, const P2& start, const P2& end, double step);
    // 1 when the segment from-to crosses an edge of the closed polygon; out
    // receives the crossing nearest to from, or to when there is none.
    virtual int NearestCrossing(const P2& from, const P2& to, P2& out) const;
    // 1 when p lies inside the polygon or on its boundary.
    virtual int Contains(const P2& p) const;

    // Index of the first point strictly inside the box (both coordinates
    // strictly between the box's minimum and maximum); -1 when none.
    int IndexInBox(const Box2& box) const;

    // Index of a point exactly equal to p, looking at i = 0, 1, ... while
    // i < count and i < limit at element i, then at count-1-i while that is
    // above i; -1 when absent.
    static int FindFromEnds(const P2A& list, const P2& p, int limit = INT_MAX);
};

// The vertex table of a part and a point list; its block class is "P3A_".
class P3A : public AutoGrowArray<P3>, public Parts_A_Base {
public:
    using AutoGrowArray<P3>::AutoGrowArray;
    virtual ~P3A() = default;
    P3A(const P3A&) = default;
    P3A& operator=(const P3A&) = default;
    P3A(P3A&&) noexcept = default;
    P3A& operator=(P3A&&) noexcept = default;

    // Points with z = 0, each point equal to the last kept one left out;
    // auto-grow on, grow-by the source's count.
    static P3A P3A_FromP2A(const P2A& src);
    // Points, each point equal to the last kept one left out.
    static P3A P3A_FromP3List(const P3A& src);
    // All points; auto-grow on, grow-by 4.
    static P3A P3A_CopyPoints(const P3A& src);
    // Takes src's points (the auto-grow flag stays); returns a copy of this
    // list made with P3A_CopyPoints.
    P3A AssignPoints(const P3A& src);
    // dst sized to this list's count (grow-by 10) takes its points; true.
    bool CopyTo(P3A& dst) const;

    std::wstring ToText() const override;
    using Parts_A_Base::FromText;
    bool FromLines(PartsLines lines) override;
    // Binary: auto-grow flag u16, count i32, x y z f64 per point; loading
    // checks the count as PartsArray::SerializeBin does.
    void SerializeBin(CArchive& ar);

    // Sum of (p[i-1] - p[0]) x (p[i] - p[0]): twice the vector area.
    virtual P3 GetAreaVector() const;
    virtual Box3 GetExtent() const;
    // Every point turned about X, then Y, then Z (radians), at any count.
    virtual int Rotate(const P3& angles);
    virtual int Mirror(int flagX, int flagY, int flagZ, int keepOrientation);
    virtual int Move(const P3& offset);

    // out (emptied, grow-by 10) receives a smooth 2D curve through the x and
    // y of the points: the first point, then N + 1 points evenly spaced in
    // chord-length parameter, N = (count - 1) * steps. The curve is closed
    // (periodic) when the first point equals the last. With two points or
    // fewer, or steps <= 0, out receives the points' x and y. False for an
    // empty list, or when N + 2 points exceed an int count.
    bool SplineToP2A(P2A& out, int steps) const;

    // As P2A::FindFromEnds.
    static int FindFromEnds(const P3A& list, const P3& p, int limit = INT_MAX);

    // The vertex search of a part: the index of a point exactly equal to p
    // (-0 equals 0, a NaN matches nothing), or -1. On a table of more than
    // 100 points only the last w points are looked at, w being the setting
    // "Parts"/"P3A::Search__MaxSearch" (-1: all) read on every 1000th such
    // search. Direction 1 answers the highest matching index, direction 0
    // the lowest; a hit in the lower half turns the direction to 0, one above
    // the middle to 1. Direction, search count and window are the calling
    // thread's (CurrentP3ASearchState). Answers through a hashed index that
    // follows the table (IndexCache.h), so one table is searched by one
    // thread at a time.
    static int Search(const P3A& table, const P3& p);
    // The same answers and state changes by the plain scan.
    static int SearchByScan(const P3A& table, const P3& p);
    // Starts loading what Search(table, p) will look at; no answer, no
    // state change. For a caller about to search several points.
    static void PrefetchSearch(const P3A& table, const P3& p);

    // Index of the first view point (x across, z up) strictly inside the
    // rectangle: minX < x < maxX and minY < z < maxY; -1 when none.
    static int FindInRect(const P3A& view, const Box2& rect);

private:
    mutable IndexCache<AscendingIndex<P3>> m_searchIndex;
};

// The vertex search state of one thread (see P3A::Search).
struct P3ASearchState {
    int direction = 1;
    // Searches of tables above 100 points, modulo 1000.
    int count = 0;
    int window = -1;
};
P3ASearchState& CurrentP3ASearchState();

class Pi2A : public AutoGrowArray<Pi2> {
public:
    using AutoGrowArray<Pi2>::AutoGrowArray;
    virtual ~Pi2A() = default;
    Pi2A(const Pi2A&) = default;
    Pi2A& operator=(const Pi2A&) = default;
    Pi2A(Pi2A&&) noexcept = default;
    Pi2A& operator=(Pi2A&&) noexcept = default;
};

class Pi3A : public AutoGrowArray<Pi3> {
public:
    using AutoGrowArray<Pi3>::AutoGrowArray;
    virtual ~Pi3A() = default;
    Pi3A(const Pi3A&) = default;
    Pi3A& operator=(const Pi3A&) = default;
    Pi3A(Pi3A&&) noexcept = default;
    Pi3A& operator=(Pi3A&&) noexcept = default;
};

class DoubleArray : public CArray<double, double> {
public:
    // Sorts ascending; with flag nonzero removes each value that lies less
    // than 1e-7 above the last value kept. Returns 1.
    virtual int SortUnique(int flag);
};

// False for fewer than two points; else appends the first point when the
// last differs from it, and true.
bool CloseP3A(P3A& points);

// The vertex line: x, y and z, each followed by a blank.
std::wstring P3_ToLineText(const P3& p);
// x, y and z from the first three tokens of the unquoted line (0 when missing).
P3 P3_FromLineText(const std::wstring& line);
// Every point's vertex line followed by a tab.
std::wstring P3AToText(const P3A& points);

std::vector<Vector2<double>> Vector2ListFromP2A(const P2A& points);
std::vector<Vector2<int>> Int2ListFromPi2A(const Pi2A& pairs);
std::vector<Vector3<int>> Int3ListFromPi3A(const Pi3A& triples);
