// The OpenGL drawing of a parts list kept as flat arrays: what each part's
// Parts1::DrawGL draws (lit triangles of its faces, lines and crease edges,
// points), in the same order and with the same pen state, so that it can be
// sent again, whole or a stretch of it, without walking the parts. Sent
// whole, it gives the pixels of the parts' own drawing.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/WinGdiTypes.h"

class OpGL;
class PartsA;

class PartsGLArrays {
public:
    // Records the parts of the list in order, as PartsA::MakeDisplayData2
    // draws them (a part without a display copy is made convex first).
    void Build(PartsA& list);
    // The primitives recorded (triangles, lines and points), in drawing order.
    size_t GetCount() const { return m_count; }
    size_t GetTriangleCount() const { return m_triangleCount; }
    // Whether the drawing blends (the alpha-support setting was on).
    bool Blends() const { return m_blends; }
    // Sends primitives [first, last) of the drawing order to the current
    // context as vertex arrays, each part's pen state before its
    // primitives. Every primitive then lands where the whole drawing puts
    // it, so stretches drawn apart and joined by depth give the whole
    // drawing's pixels. The arrays are read during the call alone.
    void Draw(OpGL& gl, size_t first, size_t last) const;

private:
    // A corner: its triangle's normal, then its position.
    static constexpr size_t kCornerFloats = 6;
    static constexpr size_t kTriangleFloats = 3 * kCornerFloats;

    struct Part {
        COLORREF colour = 0;
        int style = 0;
        // Its first primitive in drawing order, and where its elements start
        // in the arrays (counted in elements).
        size_t first = 0;
        size_t triangle = 0, triangles = 0;
        size_t line = 0, lines = 0;
        size_t point = 0, points = 0;
    };
    void DrawPart(OpGL& gl, const Part& part, size_t first, size_t last) const;
    // Triangles [from, to) of all the parts' triangles, block by block.
    void DrawTriangles(size_t from, size_t to) const;

    std::vector<Part> m_parts;
    // The triangles in blocks as made, and the first triangle of each.
    std::vector<std::vector<float>> m_triangleBlocks;
    std::vector<size_t> m_blockStarts;
    size_t m_triangleCount = 0;
    std::vector<float> m_lines;   // two corners a line
    std::vector<float> m_points;  // one corner a point
    size_t m_count = 0;
    bool m_blends = false;
};
