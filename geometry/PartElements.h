// The element records of a part (point marker, line, edge, face, circle or
// arc, three kinds of text), each referring to the part's vertex table by
// index (-1: none), and their auto-grow arrays (access rules in
// AutoGrowArray.h). The one-line text and archive forms of elements and
// arrays belong to the parts model's text file and are added with it.
#pragma once

#include <string>

#include "geometry/AutoGrowArray.h"
#include "geometry/P3A.h"
#include "platform/Collections.h"
#include "platform/WinTypes.h"

// Base of the element records; elements are values owned by their arrays.
class Parts_1_Base {};

// Base of the element arrays.
class Parts_A_Base {
public:
    virtual ~Parts_A_Base() = default;
};

class Line1 : public Parts_1_Base {
public:
    int m_vertex1 = -1;
    int m_vertex2 = -1;
};

// Kind: '-' for a new edge, 'D' taken from a face side, 'l' made from a line.
class Edge1 : public Line1 {
public:
    int m_kind = '-';
    int m_face1 = -1;
    int m_face2 = -1;
    BOOL m_flag = 0;
    int m_extra = -1;
};

// A corner cycle with one edge entry per side (-1 where no edge is known).
class Face : public Parts_1_Base {
public:
    int m_attr = 1;
    CArray<int, int> m_vertices;
    CArray<int, int> m_edges;
    int m_extra = -1;

    // Vertices in order, one edge -1 per vertex.
    static Face Face_List(const CUIntArray& vertices, int attr);
    static Face Face_Tri(int a, int b, int c);
    static Face Face_Quad(int a, int b, int c, int d);
};

// An arc about the centre vertex from start to end; start = end is a full circle.
class Circle : public Parts_1_Base {
public:
    int m_center = -1;
    double m_radius = 0.0;
    int m_attr = 0;
    int m_start = -1;
    int m_end = -1;
};

// A marked vertex with the edges that meet at it.
class Point : public Parts_1_Base {
public:
    int m_vertex = -1;
    int m_value = 0;
    int m_extra = -1;
    CArray<int, int> m_edges;

    static Point Point_Set(int vertex, int value, const CUIntArray& edges);
};

class Text : public Parts_1_Base {
public:
    int m_vertex = -1;
    std::wstring m_text;

    std::wstring GetText() const { return m_text; }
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

template <typename T, typename Traits = AutoGrowTraits<T>>
class PartsArray : public Parts_A_Base, public AutoGrowArray<T, Traits> {
public:
    using AutoGrowArray<T, Traits>::AutoGrowArray;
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
};

// Grows by the array's automatic step.
class FaceA : public PartsArray<Face, FaceTraits> {
public:
    FaceA() : PartsArray(-1) {}
    FaceA(int count, int growBy) : PartsArray(count, growBy) {}
};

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
