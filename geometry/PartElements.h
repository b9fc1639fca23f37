// The element records of a part (point marker, line, edge, face, circle or
// arc, three kinds of text), each referring to the part's vertex table by
// index (-1: none), and their auto-grow arrays (access rules in
// AutoGrowArray.h). Each element writes and reads its line of the parts
// text, each array its block; the binary archive forms are defined with the
// parts' archive forms (parts/PartsArchive.cpp).
#pragma once

#include <string>

#include "geometry/AutoGrowArray.h"
#include "geometry/ElementIndex.h"
#include "geometry/IndexCache.h"
#include "geometry/P3A.h"
#include "geometry/PartsBase.h"
#include "geometry/PartsTextLine.h"
#include "geometry/SmallIntArray.h"
#include "platform/Collections.h"
#include "platform/WinTypes.h"

// Line: "v1 v2 " (read defaults -1).
class Line1 : public Parts_1_Base {
public:
    int m_vertex1 = -1;
    int m_vertex2 = -1;

    std::wstring ToText() const override;
    int FromText(const std::wstring& line) override;
};

// Kind: '-' for a new edge, 'D' taken from a face side, 'l' made from a line.
// Line: the two vertices, kind (read default 45), face links, flag, extra vertex.
class Edge1 : public Line1 {
public:
    int m_kind = '-';
    int m_face1 = -1;
    int m_face2 = -1;
    BOOL m_flag = 0;
    int m_extra = -1;

    std::wstring ToText() const override;
    int FromText(const std::wstring& line) override;
};

// A corner cycle with one edge entry per side (-1 where no edge is known).
// Line: corner count twice, edge list size, the vertex group, the edge group
// (one entry per corner, -1 past the edge list's end), attribute, extra
// vertex. A count read negative or beyond the line's length reads as 0.
// The lists keep up to four entries in the face itself.
class Face : public Parts_1_Base {
public:
    int m_attr = 1;
    // Beside the attribute: no padding before the lists.
    int m_extra = -1;
    SmallIntArray m_vertices;
    SmallIntArray m_edges;

    // Vertices in order, one edge -1 per vertex.
    static Face Face_List(const CUIntArray& vertices, int attr);
    static Face Face_Tri(int a, int b, int c);
    static Face Face_Quad(int a, int b, int c, int d);

    // Corner order turned round, each edge entry kept on its side; an edge
    // list shorter than the corners is first padded with -1. True.
    bool Reverse();

    // Side j runs from corner j to corner j + 1, the last back to the first.
    int GetSideCount() const { return int(m_vertices.GetSize()); }
    int GetSideStart(int j) const { return m_vertices[j]; }
    int GetSideEnd(int j) const { return m_vertices[j + 1 < GetSideCount() ? j + 1 : 0]; }
    // Scans the sides in order: a side (a, b) sets *forward to 1, a side
    // (b, a) sets *reverse to 1, and the first such side ends the scan with
    // true. True at once when both flags are already set; false after all
    // sides or when a flag pointer is null.
    bool HasSide(int a, int b, int* forward, int* reverse) const;
    // True when one of the sides runs from a to b.
    bool HasDirectedSide(int a, int b) const;

    std::wstring ToText() const override;
    int FromText(const std::wstring& line) override;
    // Binary: the corner count twice (i32), then one vertex index i32 per
    // corner. Loading skips the first count, sizes the vertex and edge
    // lists to the second and sets every edge entry to -1; attribute and
    // extra vertex stay. A negative count, or one needing more bytes than
    // are left, throws CArchiveException(endOfFile) before any sizing.
    void SerializeBin(CArchive& ar);
};

// An arc about the centre vertex from start to end; start = end is a full circle.
class Circle : public Parts_1_Base {
public:
    int m_center = -1;
    double m_radius = 0.0;
    int m_attr = 0;
    int m_start = -1;
    int m_end = -1;

    std::wstring ToText() const override;
    int FromText(const std::wstring& line) override;
    // Binary: centre i32, radius f64, attribute i32, start i32, end i32.
    void SerializeBin(CArchive& ar);
};

// A marked vertex with the edges that meet at it.
class Point : public Parts_1_Base {
public:
    int m_vertex = -1;
    int m_value = 0;
    int m_extra = -1;
    CArray<int, int> m_edges;

    static Point Point_Set(int vertex, int value, const CUIntArray& edges);

    // Line: vertex, value, extra vertex, the group of edges.
    std::wstring ToText() const override;
    int FromText(const std::wstring& line) override;
};

class Text : public Parts_1_Base {
public:
    int m_vertex = -1;
    std::wstring m_text;

    std::wstring GetText() const { return m_text; }

    // Line: vertex, the escaped text in double quotes.
    std::wstring ToText() const override;
    int FromText(const std::wstring& line) override;
};

// Angles in degrees; a nonzero scaled flag multiplies the size by the view's
// scale. The frame is the text's closed box once drawn, empty before.
class TextH : public Text {
public:
    TextH() = default;
    double m_width = 3.0;
    double m_height = 3.0;
    double m_angle = 0.0;
    double m_charAngle = 0.0;
    std::wstring m_faceName;
    int m_scaled = 1;
    P2A m_frame;

    // Every field from the arguments; the frame empty.
    static TextH TextH_Set(int vertex, const std::wstring& text, double width, double height, double angle,
                           double charAngle, const std::wstring& faceName, int scaled);
    std::wstring GetFaceName() const { return m_faceName; }

    // Line: vertex, escaped text, width, height, angle, character angle, face
    // name in double quotes (not escaped: PartsNameText), scaled flag, and the frame as a
    // group of "'x y ' " items, the line ending with its closing quote.
    std::wstring ToText() const override;
    int FromText(const std::wstring& line) override;
};

class TextV : public TextH {};

// Element arrays: the exception row (negative At and GetAt out of range
// raise CInvalidArgException) for lines, edges and circles.
template <typename T> struct PartsThrowTraits : AutoGrowTraits<T> {
    static constexpr bool kNegativeThrows = true;
    static constexpr bool kGetAtThrows = true;
};

// A grown edge has kind 0, not the default '-'.
struct EdgeTraits : PartsThrowTraits<Edge1> {
    static Edge1 Grown();
};

// A grown face is the triangle (-1, -1, -1); the default face is empty.
struct FaceTraits : AutoGrowTraits<Face> {
    static Face Grown() { return Face::Face_Tri(-1, -1, -1); }
};

// The class name of an element array's block.
template <typename T> struct PartsBlockName;
template <> struct PartsBlockName<Point> { static constexpr const wchar_t* value = L"PointA"; };
template <> struct PartsBlockName<Line1> { static constexpr const wchar_t* value = L"LineA"; };
template <> struct PartsBlockName<Edge1> { static constexpr const wchar_t* value = L"EdgeA"; };
template <> struct PartsBlockName<Face> { static constexpr const wchar_t* value = L"FaceA"; };
template <> struct PartsBlockName<Circle> { static constexpr const wchar_t* value = L"CircleA"; };
template <> struct PartsBlockName<Text> { static constexpr const wchar_t* value = L"TextA"; };
template <> struct PartsBlockName<TextH> { static constexpr const wchar_t* value = L"TextHA"; };
template <> struct PartsBlockName<TextV> { static constexpr const wchar_t* value = L"TextVA"; };

template <typename T, typename Traits = AutoGrowTraits<T>>
class PartsArray : public Parts_A_Base, public AutoGrowArray<T, Traits> {
public:
    using AutoGrowArray<T, Traits>::AutoGrowArray;

    std::wstring ToText() const override
    {
        return WritePartsBlock(*this, PartsBlockName<T>::value, [](const T& e) { return e.ToText(); });
    }
    using Parts_A_Base::FromText;
    bool FromLines(PartsLines lines) override
    {
        return ReadPartsBlockInto(*this, lines, [](T& e, const std::wstring& line) { e.FromText(line); });
    }
    // Binary: auto-grow flag (low 16 bits) u16, count i32, the element
    // records (see the element classes and parts/PartsArchive.cpp). Loading
    // sizes the array to the count (new default elements at the end) and
    // overwrites the stored fields. A negative count, or one whose records
    // need more bytes than are left, throws CArchiveException(endOfFile)
    // before the array is sized.
    void SerializeBin(CArchive& ar);
};

class PointA : public PartsArray<Point> {
public:
    using PartsArray::PartsArray;
};

class LineA : public PartsArray<Line1, PartsThrowTraits<Line1>> {
public:
    using PartsArray::PartsArray;
};

class EdgeA : public PartsArray<Edge1, EdgeTraits> {
public:
    using PartsArray::PartsArray;

    // Index of the first edge whose vertices are (a, b) or (b, a); -1 when
    // none. Answers from a hashed index that follows the list.
    int Find(int a, int b) const;
    // The same by the plain scan.
    int FindByScan(int a, int b) const;

private:
    mutable IndexCache<EdgePairIndex> m_pairIndex;
};

// Grows by the array's automatic step.
class FaceA : public PartsArray<Face, FaceTraits> {
public:
    FaceA() : PartsArray(-1) {}
    FaceA(int count, int growBy) : PartsArray(count, growBy) {}

    // forward: the first face having the side a -> b, reverse: the first
    // having b -> a, both -1 when none, "first" counted from the calling
    // thread's remembered start to the end, then once more from face 0 (a
    // face found in the first round is kept). True when both were found; the
    // remembered start then becomes the smaller of the two. Answers from a
    // hashed index of the sides that follows the list.
    bool FindFacesOfSide(int a, int b, int& forward, int& reverse) const;
    // The same answers and start by the plain two-round scan.
    bool FindFacesOfSideByScan(int a, int b, int& forward, int& reverse) const;

private:
    mutable IndexCache<FaceSideIndex> m_sideIndex;
};

// The calling thread's remembered start of FaceA::FindFacesOfSide (0 at first).
int& FindFacesOfSideStart();

class CircleA : public PartsArray<Circle, PartsThrowTraits<Circle>> {
public:
    using PartsArray::PartsArray;
};

class TextA : public PartsArray<Text> {
public:
    using PartsArray::PartsArray;
};

class TextHA : public PartsArray<TextH> {
public:
    using PartsArray::PartsArray;
};

class TextVA : public PartsArray<TextV> {
public:
    using PartsArray::PartsArray;
};
