// The renderer's drawing operations, judged on the pixels of a 64 x 64
// picture that OSMesa renders, under the offscreen Qt application this
// folder's test main makes (the two live in one process).
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "gl/OpGL.h"
#include "platform/GL.h"
#include "tests/common/GLPicture.h"
#include "tests/common/Widgets.h"

QUELT_TESTS_USE_WIDGETS();

namespace {

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kMagenta = 0xFFFF00FF;

P3 Pt(double x, double y, double z = 0)
{
    return P3(x, y, z);
}

// A black picture and a renderer whose material is opaque magenta.
struct MagentaPicture {
    GLPicture pic;
    OpGL gl;
    MagentaPicture() { gl.SetMaterial(1, 0, 1, 1); }
};

// The lengths of the runs of lit and unlit pixels along row y, starting with
// a lit run (of length 0 when the row starts unlit).
std::vector<int> Runs(GLPicture& pic, int y, uint32_t background)
{
    std::vector<int> runs{0};
    bool lit = true;
    for (int x = 0; x < 64; ++x) {
        const bool on = pic.At(x, y) != background;
        if (on != lit) {
            runs.push_back(0);
            lit = on;
        }
        ++runs.back();
    }
    return runs;
}

TEST(OpGLTest, TriangleFilledWithTheMaterialColourInTheLowerLeft)
{
    MagentaPicture m;
    GLPicture& pic = m.pic;
    m.gl.Triangle(Pt(8, 8), Pt(56, 8), Pt(8, 56));
    EXPECT_EQ(pic.At(10, 10), kMagenta);
    EXPECT_EQ(pic.At(30, 20), kMagenta);
    // The far side of the hypotenuse and the margins stay clear.
    EXPECT_EQ(pic.At(40, 40), kBlack);
    EXPECT_EQ(pic.At(4, 30), kBlack);
    EXPECT_EQ(pic.At(30, 4), kBlack);
    // Row 0 of the buffer is the top: the triangle lies in its last rows.
    const auto& px = pic.Pixels();
    EXPECT_EQ(px[(63 - 10) * 64 + 10], kMagenta);
    EXPECT_EQ(px[10 * 64 + 10], kBlack);
}

TEST(OpGLTest, QuadWithRepeatedLastCornerFillsOneTriangle)
{
    std::vector<uint32_t> asTriangle;
    {
        MagentaPicture m;
        m.gl.Triangle(Pt(8, 8), Pt(56, 8), Pt(56, 56));
        asTriangle = m.pic.Pixels();
    }
    MagentaPicture m;
    GLPicture& pic = m.pic;
    m.gl.TexturedQuad(Pt(8, 8), Pt(56, 8), Pt(56, 56), Pt(56, 56));
    EXPECT_EQ(pic.Pixels(), asTriangle);
    // About half of the 48 x 48 square, the diagonal's pixels shared out.
    const int lit = pic.Count(kMagenta);
    EXPECT_GE(lit, 48 * 48 / 2 - 48);
    EXPECT_LE(lit, 48 * 48 / 2 + 48);
    EXPECT_EQ(pic.At(50, 20), kMagenta);
    EXPECT_EQ(pic.At(20, 50), kBlack);
}

TEST(OpGLTest, QuadCoversItsPixelsExactly)
{
    MagentaPicture m;
    GLPicture& pic = m.pic;
    m.gl.TexturedQuad(Pt(8, 8), Pt(56, 8), Pt(56, 56), Pt(8, 56));
    EXPECT_EQ(pic.Count(kMagenta), 48 * 48);
    EXPECT_EQ(pic.At(8, 8), kMagenta);
    EXPECT_EQ(pic.At(55, 55), kMagenta);
    EXPECT_EQ(pic.At(56, 56), kBlack);
}

TEST(OpGLTest, LShapedFaceByTrianglesLeavesTheNotchEmpty)
{
    MagentaPicture m;
    GLPicture& pic = m.pic;
    // The L of (8, 8) (56, 8) (56, 24) (24, 24) (24, 56) (8, 56) as a fan.
    const P3 l[6] = {Pt(8, 8), Pt(56, 8), Pt(56, 24), Pt(24, 24), Pt(24, 56), Pt(8, 56)};
    for (int i = 1; i < 5; ++i)
        m.gl.Triangle(l[0], l[i], l[i + 1]);
    // Every pixel of the L once, no seam between the triangles, nothing more.
    EXPECT_EQ(pic.Count(kMagenta), 48 * 16 + 16 * 32);
    EXPECT_EQ(pic.At(40, 40), kBlack);
    EXPECT_EQ(pic.At(25, 25), kBlack);
    EXPECT_EQ(pic.At(23, 55), kMagenta);
    EXPECT_EQ(pic.At(55, 23), kMagenta);
}

TEST(OpGLTest, LineFollowsTheStipplePattern)
{
    // Runs along x = 0..63: lit, unlit, lit ...; bit 0 of a pattern is the
    // first pixel, so 0xFF00 and 0xCCCC start unlit.
    const auto alternating = [](int length) {
        std::vector<int> runs{0};
        runs.insert(runs.end(), 64 / length, length);
        return runs;
    };
    struct Case {
        bool stipple;
        GLushort pattern;
        std::vector<int> runs;
    };
    const Case cases[] = {
        {false, 0xFF00, {64}},
        {true, 0xFF00, alternating(8)},
        {true, 0xCCCC, alternating(2)},
    };
    for (const Case& c : cases) {
        GLPicture pic;
        OpGL gl;
        gl.SetMaterial(1, 1, 1, 1);
        glLineStipple(1, c.pattern);
        if (c.stipple)
            glEnable(GL_LINE_STIPPLE);
        gl.Line(Pt(0, 32.5), Pt(64, 32.5));
        EXPECT_EQ(Runs(pic, 32, kBlack), c.runs) << std::hex << c.pattern << " stipple " << c.stipple;
        EXPECT_EQ(pic.Count(0xFFFFFFFF), c.stipple ? 32 : 64);
    }
}

TEST(OpGLTest, HalfAlphaBlendsOverTheBackground)
{
    GLPicture pic(64, 64, 0xFF0000FF);
    OpGL gl;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.SetMaterial(1, 0, 0, 0.5f);
    gl.Triangle(Pt(8, 8), Pt(56, 8), Pt(8, 56));
    const uint32_t p = pic.At(12, 12);
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    EXPECT_NEAR(r, 128, 1);
    EXPECT_EQ(g, 0);
    EXPECT_NEAR(b, 128, 1);
    EXPECT_EQ(pic.At(50, 50), 0xFF0000FFu);
}

// Lit faces take the material's diffuse colour as their normal meets the
// light: the normal follows the corners' turn.
TEST(OpGLTest, LightingUsesTheMaterialAndTheFaceNormal)
{
    struct Case {
        bool counterClockwise;
        int minRed, maxRed;
    };
    const Case cases[] = {{true, 250, 255}, {false, 0, 20}};
    for (const Case& c : cases) {
        GLPicture pic;
        OpGL gl;
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0); // white, from +z
        gl.SetMaterial(1, 0, 0, 1);
        if (c.counterClockwise)
            gl.Triangle(Pt(8, 8), Pt(56, 8), Pt(8, 56));
        else
            gl.Triangle(Pt(8, 8), Pt(8, 56), Pt(56, 8));
        const uint32_t p = pic.At(12, 12);
        EXPECT_GE(int((p >> 16) & 0xFF), c.minRed) << c.counterClockwise;
        EXPECT_LE(int((p >> 16) & 0xFF), c.maxRed) << c.counterClockwise;
        // Green comes from the ambient light alone.
        EXPECT_LE(int((p >> 8) & 0xFF), 12);
    }
}

TEST(OpGLTest, QuadNormalIsTheUnitSumOfTheTwoCrossProducts)
{
    struct Case {
        std::array<P3, 4> corners;
        P3 normal;
    };
    const Case cases[] = {
        {{Pt(0, 0), Pt(2, 0), Pt(2, 2), Pt(0, 2)}, Pt(0, 0, 1)},
        {{Pt(0, 0), Pt(0, 2), Pt(2, 2), Pt(2, 0)}, Pt(0, 0, -1)},
        {{Pt(0, 0), Pt(0, 3), Pt(0, 3, 3), Pt(0, 3, 3)}, Pt(1, 0, 0)},
        // A bent quad: the two halves' normals are summed before the unit.
        {{Pt(0, 0), Pt(1, 0), Pt(1, 1), Pt(0, 1, 1)}, Pt(1, -1, 2).Unit()},
        // Every corner on one line: no normal.
        {{Pt(0, 0), Pt(1, 1), Pt(2, 2), Pt(3, 3)}, Pt(0, 0, 0)},
    };
    GLPicture pic;
    OpGL gl;
    for (const Case& c : cases) {
        gl.TexturedQuad(c.corners[0], c.corners[1], c.corners[2], c.corners[3]);
        GLfloat n[3];
        glGetFloatv(GL_CURRENT_NORMAL, n);
        EXPECT_NEAR(n[0], c.normal.x, 1e-6);
        EXPECT_NEAR(n[1], c.normal.y, 1e-6);
        EXPECT_NEAR(n[2], c.normal.z, 1e-6);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The texture coordinates of the last corner, which stay current after the
// quad.
TEST(OpGLTest, TextureCoordinatesProjectAlongTheNormalOverTheTextureWidth)
{
    struct Case {
        bool texture;
        double width;
        std::array<P3, 4> corners;
        double s, t;
    };
    const std::array<P3, 4> flat{Pt(8, 8), Pt(56, 8), Pt(56, 56), Pt(12, 56)};
    const std::array<P3, 4> upright{Pt(2, 0, 3), Pt(5, 0, 3), Pt(5, 0, 7), Pt(2, 0, 7)};
    const Case cases[] = {
        {false, 1, flat, 0, 1},
        {true, 1, flat, 12, 56},
        {true, 4, flat, 3, 14},
        {true, 0, flat, 12, 56},
        {true, -2, flat, 12, 56},
        // Facing -y: seen from the front, x across and z up.
        {true, 1, upright, 2, 7},
    };
    GLPicture pic;
    for (const Case& c : cases) {
        OpGL gl;
        gl.m_textureWidth = c.width;
        if (c.texture)
            glEnable(GL_TEXTURE_2D);
        else
            glDisable(GL_TEXTURE_2D);
        gl.TexturedQuad(c.corners[0], c.corners[1], c.corners[2], c.corners[3]);
        GLfloat st[4];
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, st);
        EXPECT_NEAR(st[0], c.s, 1e-4) << c.texture << " " << c.width;
        EXPECT_NEAR(st[1], c.t, 1e-4) << c.texture << " " << c.width;
    }
}

TEST(OpGLTest, OperationsWithoutACurrentContextDrawNothing)
{
    GLPicture pic;
    const std::vector<uint32_t> before = pic.Pixels();
    GLContext::ReleaseCurrent();
    OpGL gl;
    EXPECT_EQ(gl.SetMaterial(1, 1, 1, 1), 1);
    EXPECT_EQ(gl.Line(Pt(0, 0), Pt(64, 64)), 1);
    EXPECT_EQ(gl.Triangle(Pt(0, 0), Pt(64, 0), Pt(0, 64)), 1);
    EXPECT_EQ(gl.TexturedQuad(Pt(0, 0), Pt(64, 0), Pt(64, 64), Pt(0, 64)), 1);
    EXPECT_EQ(pic.Pixels(), before);
}

} // namespace
