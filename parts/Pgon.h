// A working copy of one planar polygon of 3D points that cuts itself into
// convex pieces, and its auto-grow array.
//
// The points may hold several contours one after the other, each closed by
// repeating its first point (within 1e-7). Divide splits them, joins a
// contour lying inside another (a hole) to it by the walk between their
// points, and divides each contour: a convex one into fans, a concave one
// into triangles. All angle tests work on the projection of the points into
// the polygon's plane. Sizes are 32-bit: a contour or piece may hold any
// number of points.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/P3A.h"
#include "platform/Collections.h"

class CArchive;

class Pgon {
public:
    // Division types callers use: whole convex contours, triangles, pieces
    // of at most four points.
    static constexpr int kKeepConvex = -1;
    static constexpr int kTriangles = 3;
    static constexpr int kQuads = 4;

    int m_count = 0;
    P3A m_points;
    // Unit normal; zero until computed, and for a polygon without area.
    P3 m_normal;
    int m_planar = 0;
    int m_convex = 0;
    int m_repeatedStart = 0;
    int m_hasHoles = 0;
    P2A m_projection;
    int m_lastType = 0;

    Pgon();
    // The points (grow-by 10), then CheckPlanar and CheckConvex.
    explicit Pgon(const P3A& points);
    Pgon(const P3& a, const P3& b, const P3& c, const P3& d);
    Pgon(const P3& a, const P3& b, const P3& c);
    // Copies points, normal, flags, projection and the last division's
    // pieces; repeated start and holes become 0 and the contour split is
    // left empty (the next Divide makes it anew).
    Pgon(const Pgon& other);
    Pgon& operator=(const Pgon& other);

    // Binary: the stored point count i32, the number of points i32, then x
    // y z f64 per point. Loading sets the stored count and the points (a
    // negative number, or one needing more bytes than are left, throws
    // CArchiveException(endOfFile) before sizing); the rest stays.
    void SerializeBin(CArchive& ar);

    // The stored normal, computed on first use; (0,0,1) for no points.
    P3 GetNormal();
    // Point i; the zero point out of range.
    P3 GetAt(int i) const { return m_points.GetAt(i); }

    // Divides every contour (see the type constants); true when each was
    // divided completely. A repeated call with the last type, or any type
    // below 3 after type -1, returns true at once; type 0 or 1 after another
    // division returns false and keeps the pieces.
    bool Divide(int type);
    int GetPieceCount() const { return int(m_pieceSizes.size()); }
    // out emptied (grow-by 10), then the points of piece k (an index outside
    // the points gives the zero point); false for k outside the pieces.
    bool GetPiece(int k, P3A& out) const;
    bool GetPieceIndices(int k, CDWordArray& out) const;
    // Index into the points of position i of contour k of the current split;
    // CInvalidArgException when that lies outside the contour index list.
    int GetContourPointIndex(int k, int i) const;
    int GetContourCount() const { return int(m_contourSizes.size()); }
    // Points of contour k, its closing point included; 0 for a joined hole.
    uint32_t GetContourSize(int k) const { return m_contourSizes.at(size_t(k)); }
    // 1 when contour k by itself is convex.
    uint32_t GetContourConvex(int k) const { return m_contourConvex.at(size_t(k)); }

    // The steps of the division, callable on their own.
    // Normal = Unit(normal + sum of (p[i-1] - p[0]) x (p[i] - p[0])); false without points.
    bool CalcNormal();
    // planar = 1 unless some point lies 1e-7 or more off the plane through p[0].
    bool CheckPlanar();
    // Projection and convex flag (computed once per point count); false,
    // flags untouched, for a normal shorter than 0.5.
    bool CheckConvex();
    // For more than five points: repeated start = 1 when an inner point is near p[0].
    bool CheckRepeatedStart();
    // Splits the contours, joins holes and flags the convex contours; false
    // for fewer than three points.
    bool DividePlural();
    // Fans of contour k (convex contours only).
    bool DivideConvexLoop(int type, int k);
    // Triangles about the one reflex corner of contour k (over every side,
    // the closing side of an open contour included), else DivideConcaveN.
    bool DivideConcave(int type, int k);
    // Cuts fans of up to three triangles off the front of contour k; false
    // when it gives up (the pieces made stay).
    bool DivideConcaveN(int type, int k);

private:
    // out emptied (grow-by 10), then convert(index) of each index of piece k.
    template <typename Out, typename Convert> bool FillPiece(int k, Out& out, Convert convert) const;
    // Starts the pieces of the next division.
    void ClearPieces();
    // A piece of the last n piece indices.
    void RecordPiece(uint32_t n);
    // Appends a three-point piece.
    void RecordTriangle(int a, int b, int c);
    // Projection of position j of contour k.
    P2 ContourQ(int k, int j) const;
    // Position of contour k's first point in the contour index list.
    int64_t ContourStart(int k) const;
    // Starts of the contours from their sizes.
    void IndexContourStarts();
    // Every point of contour h (count positions from start) lies inside the
    // edges of the contour at edgeStart.
    bool AllInside(int64_t start, int64_t count, int64_t edgeStart, int64_t edges) const;
    // The winding test of p against edges consecutive points from edgeStart.
    bool InsideEdges(const P2& p, int64_t edgeStart, int64_t edges) const;

    std::vector<uint32_t> m_contourSizes;
    std::vector<uint32_t> m_contourConvex;
    std::vector<int32_t> m_contourIndices;
    std::vector<int64_t> m_contourStarts;
    std::vector<uint32_t> m_pieceSizes;
    std::vector<int32_t> m_pieceIndices;
    std::vector<int64_t> m_pieceStarts;
};

// An auto-grow array of polygons.
class PgonA {
public:
    int m_autoGrow = 1;
    CArray<Pgon> m_items;

    // Auto-grow on, grow-by 10.
    PgonA();
    virtual ~PgonA();
    PgonA(const PgonA&) = default;
    PgonA& operator=(const PgonA&) = default;

    // n empty polygons, grow-by grow; auto-grow on when grow is positive.
    static PgonA PgonA_Size(int n, int grow);

    // Reference to polygon i. Past the end with auto-grow on, the array grows
    // to i + 1 with polygons of three points at the origin; any other index
    // outside raises CInvalidArgException.
    Pgon& At(int i);
    // Copy of polygon i; CInvalidArgException out of range.
    Pgon GetAt(int i) const { return m_items.GetAt(i); }
    int GetSize() const { return int(m_items.GetSize()); }
    int Add(const Pgon& p) { return int(m_items.Add(p)); }

    // Binary: auto-grow flag u16, count i32, each polygon's binary form;
    // loading checks the count as the element arrays do, sizes the array
    // (new empty polygons at the end) and loads each polygon.
    void SerializeBin(CArchive& ar);
};
