// OpenGL drawing of parts into the context the renderer prepared.
#include <algorithm>
#include <functional>
#include <vector>

#include "gl/OpGL.h"
#include "parts/Parts.h"
#include "parts/Parts1.h"
#include "parts/PartsA.h"
#include "parts/PartsGLArrays.h"
#include "parts/Pgon.h"
#include "platform/GL.h"
#include "system/Profile.h"
#include "system/TeamLoop.h"

namespace {

// One triangle; never two threads at once, whatever renderer they draw into.
void TriangleGL(OpGL& gl, const P3& a, const P3& b, const P3& c)
{
#pragma omp critical(PartsDrawFacesGL)
    gl.Triangle(a, b, c);
}

// The positions as one list of points of size 5, flushed.
template <typename Position> void DrawPointListGL(int count, Position position)
{
    // State calls such as glPointSize are not allowed between glBegin and glEnd, so the size is
    // set before the list and put back to 1 after it. A count of 0 draws nothing but still
    // flushes.
    glPointSize(5);
    glBegin(GL_POINTS);
    for (int i = 0; i < count; ++i) {
        const P3 p = position(i);
        glVertex3d(p.x, p.y, p.z);
    }
    glEnd();
    glFlush();
    glPointSize(1);
}

int AlphaSupport()
{
    // The profile object is made on the first call and kept, but the entry is read again on each
    // call. Non-zero turns blending on for the pens.
    static Profile profile;
    return profile.GetInt(L"Debug", L"OpenGL_AlphaSupport", 0);
}

// A part's pen: its colour as material and current colour (half
// transparent, blending on, when blending), its style as line stipple.
void ApplyPenGL(OpGL& gl, COLORREF colour, int style, bool blend)
{
    const float r = GetRValue(colour) / 255.0f;
    const float g = GetGValue(colour) / 255.0f;
    const float b = GetBValue(colour) / 255.0f;
    // OpenGL reads the pattern from its lowest bit, one pixel a bit at factor 1: 0xFF00 is eight
    // pixels off then eight on, 0xCCCC two off then two on. Other styles are drawn solid.
    if (style == 1 || style == 2) {
        glLineStipple(1, style == 1 ? 0xFF00 : 0xCCCC);
        glEnable(GL_LINE_STIPPLE);
    } else {
        glLineStipple(1, 0xFFFF);
        glDisable(GL_LINE_STIPPLE);
    }
    gl.SetMaterial(r, g, b, 1.0f);
    // This second SetMaterial must come after the opaque one, whose alpha it replaces. With blend
    // false, GL_BLEND is left as the caller had it.
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.SetMaterial(r, g, b, 0.5f);
    }
}

// Parts::ForEachFaceTriangleGL of faces [first, last) alone; threads may
// call it on one part at once.
void FaceTrianglesGL(const Parts& part, int first, int last,
                     const std::function<void(const P3&, const P3&, const P3&)>& emit)
{
    for (int i = first; i < last; ++i) {
        const Face& face = part.m_faces.GetAt(i);
        const int n = int(face.m_vertices.GetSize());
        if (n < 3)
            continue;
        // A quad that repeats its third corner as its fourth is really a triangle: corners 4, 7,
        // 9, 9 are emitted as 4, 7, 9 without the cost of a polygon division.
        if (n == 3 || (n == 4 && face.m_vertices[2] == face.m_vertices[3])) {
            emit(part.GetVertex(face.m_vertices[0]), part.GetVertex(face.m_vertices[1]),
                 part.GetVertex(face.m_vertices[2]));
            continue;
        }
        // Other faces are divided into triangles. The polygon and the piece are local to the call,
        // so threads working on different ranges share nothing here but the part they read. Pieces
        // without exactly three points are dropped.
        Pgon pgon(part.GetFacePolygon(i));
        pgon.Divide(Pgon::kTriangles);
        P3A piece;
        for (int k = 0; k < pgon.GetPieceCount(); ++k) {
            if (pgon.GetPiece(k, piece) && piece.GetSize() == 3)
                emit(piece.GetAt(0), piece.GetAt(1), piece.GetAt(2));
        }
    }
}

void AppendCorner(std::vector<float>& out, const P3& p)
{
    out.push_back(float(p.x));
    out.push_back(float(p.y));
    out.push_back(float(p.z));
}

// The part's face triangles, each corner its triangle's normal and its
// position, in face order, appended to blocks: blocks of faces made on the
// team, kept as made (no copy into one array), empty ones left out.
void AppendFaceTriangles(const Parts& part, std::vector<std::vector<float>>& blocks)
{
    constexpr int kFacesABlock = 8192;
    const int faces = part.GetFaceCount();
    // Rounded up, so that a last partial block counts: 20000 faces give 3 blocks, the last holding
    // faces 16384 to 19999. No faces give no blocks.
    const int count = (faces + kFacesABlock - 1) / kFacesABlock;
    std::vector<std::vector<float>> made(static_cast<size_t>(count));
    // The outer vector has its full size before the team starts and each index writes its own
    // entry alone, so no lock is needed.
    ForEachIndex(count, 2, [&](int b) {
        std::vector<float>& floats = made[size_t(b)];
        const int first = b * kFacesABlock, last = std::min(faces, first + kFacesABlock);
        // A triangle a face, as most faces are.
        floats.reserve(size_t(last - first) * 18);
        FaceTrianglesGL(part, first, last, [&floats](const P3& a, const P3& b, const P3& c) {
            // The third corner is passed twice, making the triangle a quad with two equal corners.
            // The one normal is repeated at all three corners, which gives flat shading.
            const P3 normal = OpGL::QuadNormal(a, b, c, c);
            for (const P3* corner : {&a, &b, &c}) {
                AppendCorner(floats, normal);
                AppendCorner(floats, *corner);
            }
        });
    });
    // Collected in block order after the team is done, so the triangles stay in face order
    // whichever thread finished first.
    for (std::vector<float>& floats : made)
        if (!floats.empty())
            blocks.push_back(std::move(floats));
}

// The lines the part draws: its lines, then its crease edges.
size_t LineCountGL(const Parts& part)
{
    size_t lines = size_t(part.GetLineCount());
    for (int k = 0; k < part.GetEdgeCount(); ++k)
        lines += part.GetEdge(k).m_kind == 'N';
    return lines;
}

// Elements [from, to) of the bound arrays as primitives of mode, each of
// `corners` corners.
void DrawArrayStretchGL(GLenum mode, size_t corners, size_t from, size_t to)
{
    // glDrawArrays counts in corners, not primitives: triangles 2 to 5 with 3 corners each start
    // at corner 6 and take 9 corners.
    glDrawArrays(mode, GLint(from * corners), GLsizei((to - from) * corners));
}

} // namespace

bool Parts::DrawGL(OpGL& gl, int arg1, int arg2)
{
    // The display copy is asked for again after MakeConvex, which may have supplied one. If there
    // is a copy it is drawn instead of this part; otherwise this part draws its own data below.
    if (!GetDisplayCopy())
        MakeConvex();
    if (Parts* copy = GetDisplayCopy())
        return copy->DrawGL(gl, arg1, arg2);
    // Only the faces are lit; lines and points are drawn with lighting off and so take the pen's
    // current colour unshaded.
    glEnable(GL_LIGHTING);
    DrawFacesGL(gl, arg1, arg2);
    glDisable(GL_LIGHTING);
    DrawLinesGL(gl, arg1, arg2);
    DrawSharpEdgesGL(gl, arg1, arg2);
    DrawPointsGL(gl, arg1, arg2);
    DrawPoints2GL(gl, arg1, arg2);
    return true;
}

bool Parts::DrawFacesGL(OpGL& gl, int, int)
{
    ForEachFaceTriangleGL([&gl](const P3& a, const P3& b, const P3& c) { TriangleGL(gl, a, b, c); });
    return true;
}

void Parts::ForEachFaceTriangleGL(const std::function<void(const P3&, const P3&, const P3&)>& emit) const
{
    FaceTrianglesGL(*this, 0, GetFaceCount(), emit);
}
Parts& Parts::DrawnPartGL()
{
    return *WalkDisplayChain([](Parts&) { return true; });
}

bool Parts::DrawLinesGL(OpGL& gl, int, int)
{
    for (int i = 0; i < GetLineCount(); ++i)
        gl.Line(GetLineStart(i), GetLineEnd(i));
    return true;
}

bool Parts::DrawSharpEdgesGL(OpGL& gl, int, int)
{
    for (int i = 0; i < GetEdgeCount(); ++i) {
        if (m_edges.GetAt(i).m_kind == 'N')
            gl.Line(GetEdgeStart(i), GetEdgeEnd(i));
    }
    glLineWidth(1);
    return true;
}

bool Parts::DrawPointsGL(OpGL&, int, int)
{
    if (m_draw[kDrawPoints] && GetPointCount() > 0)
        DrawPointListGL(GetPointCount(), [this](int i) { return GetPointPos(i); });
    return true;
}

bool Parts::DrawPoints2GL(OpGL&, int, int)
{
    if (!m_draw[kDrawPoints2] || GetPoint2Count() == 0)
        return true;
    // The marked points are gathered first because DrawPointListGL needs their count and a
    // position for each index without gaps.
    P3A marked;
    for (int i = 0; i < GetPoint2Count(); ++i) {
        if (Points2().GetAt(i).m_value != 0)
            marked.Add(GetPoint2Pos(i));
    }
    DrawPointListGL(int(marked.GetSize()), [&marked](int i) { return marked.GetAt(i); });
    return true;
}

bool Parts1::DrawGL(OpGL& gl, int arg1, int arg2)
{
    // The pen has to be set before the base class draws, since Parts::DrawGL sets no colour or
    // stipple itself.
    ApplyPenGL(gl, GetPenColor(), GetPenStyle(), AlphaSupport() != 0);
    return Parts::DrawGL(gl, arg1, arg2);
}

bool PartsA::MakeDisplayData2(OpGL& gl, int arg1, int arg2)
{
    ForEachPartShown([&](Parts1& part) { part.DrawGL(gl, arg1, arg2); });
    return true;
}

void PartsGLArrays::Build(PartsA& list)
{
    *this = PartsGLArrays();
    // Read once per Build and used for each part drawn from these arrays, so a changed setting
    // shows only after the next Build.
    m_blends = AlphaSupport() != 0;
    for (int i = 0; i < list.GetSize(); ++i) {
        Parts1& pen = list.At(i);
        Part part;
        part.colour = pen.GetPenColor();
        part.style = pen.GetPenStyle();
        // Primitives are numbered through the whole list, within a part triangles first, then
        // lines, then points. A first part with 10 triangles, 4 lines and 2 points takes numbers 0
        // to 15, and the next starts at 16. DrawPart relies on this order.
        part.first = m_count;
        // Colour and style come from the list's own part, the geometry from the part that
        // DrawnPartGL answers.
        Parts& drawn = pen.DrawnPartGL();
        part.triangle = m_triangleCount;
        const size_t blocks = m_triangleBlocks.size();
        AppendFaceTriangles(drawn, m_triangleBlocks);
        // Only the blocks this part added get a start, which keeps m_blockStarts parallel to
        // m_triangleBlocks. As empty blocks were left out, the starts strictly ascend, as the
        // search in DrawTriangles needs.
        for (size_t b = blocks; b < m_triangleBlocks.size(); ++b) {
            m_blockStarts.push_back(m_triangleCount);
            m_triangleCount += m_triangleBlocks[b].size() / kTriangleFloats;
        }
        part.triangles = m_triangleCount - part.triangle;
        // A line is six floats, two corners of three coordinates; a point is three. Start and
        // count are kept in primitives, not floats.
        part.line = m_lines.size() / 6;
        m_lines.reserve(m_lines.size() + 6 * LineCountGL(drawn));
        for (int k = 0; k < drawn.GetLineCount(); ++k) {
            AppendCorner(m_lines, drawn.GetLineStart(k));
            AppendCorner(m_lines, drawn.GetLineEnd(k));
        }
        for (int k = 0; k < drawn.GetEdgeCount(); ++k) {
            if (drawn.GetEdge(k).m_kind == 'N') {
                AppendCorner(m_lines, drawn.GetEdgeStart(k));
                AppendCorner(m_lines, drawn.GetEdgeEnd(k));
            }
        }
        part.lines = m_lines.size() / 6 - part.line;
        part.point = m_points.size() / 3;
        // Both kinds of points go into one run, so they are drawn together in one call.
        if (drawn.m_draw[Parts::kDrawPoints]) {
            for (int k = 0; k < drawn.GetPointCount(); ++k)
                AppendCorner(m_points, drawn.GetPointPos(k));
        }
        if (drawn.m_draw[Parts::kDrawPoints2]) {
            for (int k = 0; k < drawn.GetPoint2Count(); ++k) {
                if (drawn.GetPoint2(k).m_value != 0)
                    AppendCorner(m_points, drawn.GetPoint2Pos(k));
            }
        }
        part.points = m_points.size() / 3 - part.point;
        m_count += part.triangles + part.lines + part.points;
        m_parts.push_back(part);
    }
}

void PartsGLArrays::Draw(OpGL& gl, size_t first, size_t last) const
{
    for (const Part& part : m_parts) {
        // Both ranges are half open: a part holding 0 to 15 has end 16 and is skipped when drawing
        // starts at 16.
        const size_t end = part.first + part.triangles + part.lines + part.points;
        if (part.first < last && end > first)
            DrawPart(gl, part, first, last);
    }
}

void PartsGLArrays::DrawTriangles(size_t from, size_t to) const
{
    constexpr GLsizei kCornerBytes = GLsizei(kCornerFloats * sizeof(float));
    glEnableClientState(GL_NORMAL_ARRAY);
    // From the block holding triangle `from` on, while blocks start before `to`.
    size_t b = size_t(std::upper_bound(m_blockStarts.begin(), m_blockStarts.end(), from) - m_blockStarts.begin()) - 1;
    // With block starts 0, 8192 and 16400, triangles 9000 to 17000 begin in block 1, giving 808 to
    // 8208 there and 0 to 600 in block 2. The caller must pass from < to, so that a block exists,
    // and have the vertex array enabled.
    for (; b < m_triangleBlocks.size() && m_blockStarts[b] < to; ++b) {
        const std::vector<float>& block = m_triangleBlocks[b];
        const size_t start = m_blockStarts[b], end = start + block.size() / kTriangleFloats;
        glNormalPointer(GL_FLOAT, kCornerBytes, block.data());
        // Normal and position are interleaved, so positions start three floats in and share the
        // normals' stride.
        glVertexPointer(3, GL_FLOAT, kCornerBytes, block.data() + 3);
        DrawArrayStretchGL(GL_TRIANGLES, 3, std::max(from, start) - start, std::min(to, end) - start);
    }
    glDisableClientState(GL_NORMAL_ARRAY);
}

void PartsGLArrays::DrawPart(OpGL& gl, const Part& part, size_t first, size_t last) const
{
    ApplyPenGL(gl, part.colour, part.style, m_blends);
    // The stretch of one run of n primitives starting at primitive `at`,
    // as indices into the run.
    size_t at = part.first;
    auto span = [&](size_t n, size_t& from, size_t& to) {
        from = std::min(n, first > at ? first - at : 0);
        to = std::min(n, last > at ? last - at : 0);
        at += n;
        return from < to;
    };
    size_t from = 0, to = 0;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnable(GL_LIGHTING);
    if (span(part.triangles, from, to))
        DrawTriangles(part.triangle + from, part.triangle + to);
    glDisable(GL_LIGHTING);
    if (span(part.lines, from, to)) {
        // The vertex pointer may still point into a triangle block, so it is set anew; stride 0
        // means tightly packed positions.
        glVertexPointer(3, GL_FLOAT, 0, m_lines.data());
        DrawArrayStretchGL(GL_LINES, 2, part.line + from, part.line + to);
    }
    glLineWidth(1);
    if (span(part.points, from, to)) {
        glPointSize(5);
        glVertexPointer(3, GL_FLOAT, 0, m_points.data());
        DrawArrayStretchGL(GL_POINTS, 1, part.point + from, part.point + to);
        glPointSize(1);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}
