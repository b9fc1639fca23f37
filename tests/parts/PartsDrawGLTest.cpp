// Parts drawn through the renderer, judged on the pixels of a 64 x 64
// picture that OSMesa renders: one white light along the view axis and no
// ambient light, so a lit face facing the viewer shows its material colour.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <initializer_list>
#include <random>
#include <thread>
#include <vector>

#include "gl/OpGL.h"
#include "parts/Parts1.h"
#include "parts/PartsA.h"
#include "parts/PartsGLArrays.h"
#include "platform/GL.h"
#include "tests/common/GLPicture.h"
#include "tests/system/SettingsFixture.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr COLORREF kRedPen = 0x0000FF;

P3A Polygon(std::initializer_list<P3> points)
{
    P3A out;
    for (const P3& p : points)
        out.Add(p);
    return out;
}

class PartsDrawGL : public SettingsFixture {
protected:
    // The old picture goes first: its end releases whatever context is current.
    void NewPicture(uint32_t background)
    {
        m_pic.reset();
        m_pic = std::make_unique<GLPicture>(64, 64, background);
    }
    void Light()
    {
        const GLfloat none[4] = {0, 0, 0, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        glEnable(GL_LIGHT0);
    }
    // Draws a part of the pen into a fresh picture of the background.
    GLPicture& Draw(const Parts& part, COLORREF pen, int penStyle, uint32_t background = kBlack)
    {
        NewPicture(background);
        Light();
        Parts1 p1(part, pen, int16_t(penStyle), L"");
        EXPECT_TRUE(p1.DrawGL(m_gl, 0, 0));
        return *m_pic;
    }
    // The 3D faces alone of a part of the pen, as its own drawing paints
    // them, into a fresh picture of the background.
    GLPicture& DrawFaces(const Parts& part, COLORREF pen)
    {
        NewPicture(kBlack);
        Light();
        m_gl.SetMaterial(GetRValue(pen) / 255.0f, GetGValue(pen) / 255.0f, GetBValue(pen) / 255.0f, 1.0f);
        glEnable(GL_LIGHTING);
        Parts faces(part);
        EXPECT_TRUE(faces.DrawFacesGL(m_gl, 0, 0));
        glDisable(GL_LIGHTING);
        return *m_pic;
    }
    // The lengths of the alternating unlit and lit runs along row y, from x 0
    // (the first unlit run 0 long when the row starts lit).
    std::vector<int> Runs(int y, uint32_t background = kBlack)
    {
        std::vector<int> runs{0};
        bool lit = false;
        for (int x = 0; x < 64; ++x) {
            const bool on = m_pic->At(x, y) != background;
            if (on != lit) {
                runs.push_back(0);
                lit = on;
            }
            ++runs.back();
        }
        return runs;
    }
    void SetAlphaSupport(int on)
    {
        m_reg.SetInt(HKEY_CURRENT_USER, AppKey(L"Debug").c_str(), L"OpenGL_AlphaSupport", on);
    }

    std::unique_ptr<GLPicture> m_pic;
    OpGL m_gl;
};

TEST_F(PartsDrawGL, PenStyleChoosesTheLineStipple)
{
    Parts line;
    line.AddLine(P3(0, 32.5, 0), P3(64, 32.5, 0));
    // The pattern's low bit comes first: 0xFF00 starts with 8 unlit pixels.
    const std::vector<int> dash(8, 8);
    const std::vector<int> dot(32, 2);
    const std::vector<int> solid{0, 64};
    const struct {
        int style;
        std::vector<int> runs;
    } cases[] = {{1, dash}, {2, dot}, {0, solid}, {3, solid}, {1, dash}, {14, solid}};
    // One picture after another on the same thread: a solid style must turn
    // off the stipple a dashed one left on.
    for (const auto& c : cases) {
        GLPicture& pic = Draw(line, kRedPen, c.style);
        EXPECT_EQ(Runs(32), c.runs) << "style " << c.style;
        EXPECT_EQ(pic.At(10, 32), kRed) << "style " << c.style;
    }
}

TEST_F(PartsDrawGL, FaceIsOpaqueWithoutAlphaSupport)
{
    Parts square;
    square.AddFace(Polygon({P3(8, 8, 0), P3(56, 8, 0), P3(56, 56, 0), P3(8, 56, 0)}), 1);
    GLPicture& pic = Draw(square, kRedPen, 0, kBlue);
    EXPECT_EQ(pic.At(32, 32), kRed);
    EXPECT_EQ(pic.At(60, 60), kBlue);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

TEST_F(PartsDrawGL, FaceBlendsAtHalfAlphaWithAlphaSupport)
{
    SetAlphaSupport(1);
    Parts square;
    square.AddFace(Polygon({P3(8, 8, 0), P3(56, 8, 0), P3(56, 56, 0), P3(8, 56, 0)}), 1);
    GLPicture& pic = Draw(square, kRedPen, 0, kBlue);
    const uint32_t p = pic.At(32, 32);
    EXPECT_NEAR(int((p >> 16) & 0xFF), 128, 1) << std::hex << p;
    EXPECT_EQ(int((p >> 8) & 0xFF), 0) << std::hex << p;
    EXPECT_NEAR(int(p & 0xFF), 128, 1) << std::hex << p;
    EXPECT_EQ(pic.At(60, 60), kBlue);
}

TEST_F(PartsDrawGL, ConcaveFaceFillsItsAreaOnceAndLeavesTheNotch)
{
    // An L of 48 x 16 plus 16 x 32 pixels, attribute 0 (drawn all the same).
    Parts ell;
    ell.AddFace(Polygon({P3(8, 8, 0), P3(56, 8, 0), P3(56, 24, 0), P3(24, 24, 0), P3(24, 56, 0), P3(8, 56, 0)}),
                0);
    GLPicture& pic = DrawFaces(ell, kRedPen);
    EXPECT_EQ(pic.At(16, 16), kRed);
    EXPECT_EQ(pic.At(50, 16), kRed);
    EXPECT_EQ(pic.At(16, 50), kRed);
    EXPECT_EQ(pic.At(40, 40), kBlack);
    EXPECT_EQ(pic.At(25, 25), kBlack);
    EXPECT_EQ(pic.Count(kRed), 48 * 16 + 16 * 32);
}

TEST_F(PartsDrawGL, QuadrilateralWithRepeatedThirdCornerIsOneTriangle)
{
    const P3 a(8, 8, 0), b(56, 8, 0), c(8, 56, 0);
    Parts triangle;
    triangle.AddFace(Polygon({a, b, c}), 1);
    const int expected = DrawFaces(triangle, kRedPen).Count(kRed);
    EXPECT_GT(expected, 1100);

    Parts quad;
    quad.AddFace(Polygon({a, b, c, c}), 1);
    ASSERT_EQ(quad.GetFace(0).m_vertices.GetSize(), 4);
    GLPicture& pic = DrawFaces(quad, kRedPen);
    EXPECT_EQ(pic.At(16, 16), kRed);
    EXPECT_EQ(pic.At(40, 40), kBlack);
    EXPECT_EQ(pic.Count(kRed), expected);
}

TEST_F(PartsDrawGL, PointsEdgesAndSwitches)
{
    Parts part;
    part.AddPoint(P3(10.5, 10.5, 0));
    part.AddPoint2(P3(30.5, 10.5, 0), 1);
    part.AddPoint2(P3(50.5, 10.5, 0), 0);
    Edge1 sharp, plain;
    sharp.m_vertex1 = part.AddVertex(P3(0, 40.5, 0));
    sharp.m_vertex2 = part.AddVertex(P3(64, 40.5, 0));
    sharp.m_kind = 'N';
    plain.m_vertex1 = part.AddVertex(P3(0, 50.5, 0));
    plain.m_vertex2 = part.AddVertex(P3(64, 50.5, 0));
    part.SetEdge(0, sharp);
    part.SetEdge(1, plain);

    GLPicture& pic = Draw(part, kRedPen, 0);
    // Two points of 5 x 5 pixels (the second point of attribute 0 is left
    // out) and the crease edge alone.
    EXPECT_EQ(pic.At(10, 10), kRed);
    EXPECT_EQ(pic.At(30, 10), kRed);
    EXPECT_EQ(pic.At(50, 10), kBlack);
    EXPECT_EQ(Runs(40), (std::vector<int>{0, 64}));
    EXPECT_EQ(Runs(50), (std::vector<int>{64}));
    EXPECT_EQ(pic.Count(kRed), 2 * 25 + 64);

    part.m_draw[Parts::kDrawPoints] = 0;
    part.m_draw[Parts::kDrawPoints2] = 0;
    EXPECT_EQ(Draw(part, kRedPen, 0).Count(kRed), 64);
}

TEST_F(PartsDrawGL, DisplayCopyIsDrawnInsteadOfThePart)
{
    Parts part;
    part.AddLine(P3(0, 10.5, 0), P3(64, 10.5, 0));
    auto copy = std::make_unique<Parts>();
    copy->AddLine(P3(0, 20.5, 0), P3(64, 20.5, 0));
    part.SetDisplayCopy(std::move(copy));
    GLPicture& pic = Draw(part, kRedPen, 0);
    EXPECT_EQ(pic.At(5, 10), kBlack);
    EXPECT_EQ(pic.At(5, 20), kRed);
}

TEST_F(PartsDrawGL, PartWithoutDisplayCopyIsMadeConvexFirst)
{
    Parts ell;
    ell.AddFace(Polygon({P3(8, 8, 0), P3(56, 8, 0), P3(56, 24, 0), P3(24, 24, 0), P3(24, 56, 0), P3(8, 56, 0)}),
                1);
    Parts1 part(ell, kRedPen, 0, L"");
    NewPicture(kBlack);
    EXPECT_TRUE(part.DrawGL(m_gl, 0, 0));
    ASSERT_NE(part.GetDisplayCopy(), nullptr);
    EXPECT_EQ(part.GetDisplayCopy()->GetFaceCount(), 4);
    // The copy's crease edges are drawn: the L's border shows unlit as well.
    EXPECT_EQ(m_pic->At(40, 40), kBlack);
    EXPECT_NE(m_pic->At(40, 8), kBlack);
}

TEST_F(PartsDrawGL, ListDrawsEveryPartInItsPenColour)
{
    PartsA list;
    Parts a, b;
    a.AddLine(P3(0, 10.5, 0), P3(64, 10.5, 0));
    b.AddLine(P3(0, 20.5, 0), P3(64, 20.5, 0));
    list.Add(Parts1(a, kRedPen, 0, L"a"));
    list.Add(Parts1(b, 0xFF0000, 0, L"b"));
    NewPicture(kBlack);
    EXPECT_TRUE(list.MakeDisplayData2(m_gl, 0, 0));
    EXPECT_EQ(m_pic->Count(kRed), 64);
    EXPECT_EQ(m_pic->Count(kBlue), 64);
}

// Three parts in 3D: crossing triangles and a concave face, stippled lines
// and crease edges, points; the first has a display copy of its own.
PartsA MixedModel()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(4, 60);
    Parts solid, wire, dots;
    for (int i = 0; i < 60; ++i)
        solid.AddFace(Polygon({P3(at(random), at(random), at(random) - 32), P3(at(random), at(random), at(random) - 32),
                               P3(at(random), at(random), at(random) - 32)}),
                      1);
    solid.AddFace(Polygon({P3(8, 8, 3), P3(56, 8, 3), P3(56, 24, 3), P3(24, 24, -3), P3(24, 56, -3), P3(8, 56, 3)}), 1);
    auto copy = std::make_unique<Parts>(solid);
    copy->AddFace(Polygon({P3(2, 60, 0), P3(20, 62, 5), P3(4, 40, -5)}), 1);
    solid.SetDisplayCopy(std::move(copy));
    for (int i = 0; i < 12; ++i)
        wire.AddLine(P3(at(random), at(random), at(random) - 32), P3(at(random), at(random), at(random) - 32));
    Edge1 crease;
    crease.m_vertex1 = wire.AddVertex(P3(0, 30.5, 20));
    crease.m_vertex2 = wire.AddVertex(P3(64, 33.5, -20));
    crease.m_kind = 'N';
    wire.SetEdge(0, crease);
    for (int i = 0; i < 8; ++i)
        dots.AddPoint(P3(at(random), at(random), at(random) - 32));
    dots.AddPoint2(P3(30.5, 10.5, 0), 1);
    dots.AddFace(Polygon({P3(10, 40, -1), P3(50, 44, 1), P3(30, 62, 0)}), 1);
    PartsA list;
    list.Add(Parts1(solid, 0x3080C0, 0, L"solid"));
    list.Add(Parts1(wire, 0x00FF00, 1, L"wire"));
    list.Add(Parts1(dots, 0xFF00FF, 2, L"dots"));
    return list;
}

// A turned view of the mixed model with depth test and light, as the
// view's turn frames set it up.
void TurnedView()
{
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHT0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-12, 76, -12, 76, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(32, 32, 0);
    glRotated(35, 1, 0.4, 0.2);
    glTranslated(-32, -32, 0);
}

TEST_F(PartsDrawGL, ArraysGiveThePixelsOfThePartsOwnDrawing)
{
    for (const int alpha : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "alpha support " << alpha);
        SetAlphaSupport(alpha);
        ResetProfileCache();
        PartsA own = MixedModel();
        m_pic.reset();
        m_pic = std::make_unique<GLPicture>(128, 128, 0xFF204060);
        TurnedView();
        own.MakeDisplayData2(m_gl, 0, 0);
        const std::vector<uint32_t> expected = m_pic->Pixels();

        PartsA model = MixedModel();
        PartsGLArrays arrays;
        arrays.Build(model);
        EXPECT_EQ(arrays.Blends(), alpha != 0);
        // At least the copy's 61 triangles and the other part's one, 13 lines and 9 points.
        EXPECT_GE(arrays.GetTriangleCount(), 62u);
        const size_t count = arrays.GetCount();
        ASSERT_GE(count, arrays.GetTriangleCount() + 13 + 9);
        // Whole, and in stretches that cut inside parts and between them.
        const std::vector<std::vector<size_t>> cuts = {
            {0, count}, {0, 10, 50, count - 20, count - 19, count - 5, count}, {0, 1, 2, count}};
        for (const auto& cut : cuts) {
            m_pic.reset();
            m_pic = std::make_unique<GLPicture>(128, 128, 0xFF204060);
            TurnedView();
            for (size_t i = 0; i + 1 < cut.size(); ++i)
                arrays.Draw(m_gl, cut[i], cut[i + 1]);
            const std::vector<uint32_t> got = m_pic->Pixels();
            int differ = 0;
            for (size_t i = 0; i < got.size(); ++i)
                differ += got[i] != expected[i];
            EXPECT_EQ(differ, 0) << cut.size() - 1 << " stretches";
        }
        EXPECT_GT(m_pic->Count(0xFF204060), 1000);
        EXPECT_LT(m_pic->Count(0xFF204060), 128 * 128 - 1000);
    }
}

// The arrays of a part of many faces are made in blocks of faces: a stretch
// of them, within a block or across the joins of blocks, draws the faces
// the part's own drawing of those faces alone draws.
TEST_F(PartsDrawGL, ArraysOfManyFacesKeepTheFacesOrder)
{
    // A strip of triangles one unit apart along x, every 1000th face a
    // quadrilateral (two triangles), so that faces and primitives differ.
    constexpr int kFaces = 20000;
    const auto face = [](int i) {
        const double x = i;
        return i % 1000 == 0 ? Polygon({P3(x, 0, 0), P3(x + 0.8, 0, 0), P3(x + 0.8, 3, 0), P3(x, 3, 0)})
                             : Polygon({P3(x, 0, 0), P3(x + 0.8, 0, 0), P3(x + 0.4, 3, 0)});
    };
    Parts strip;
    for (int i = 0; i < kFaces; ++i)
        strip.AddFace(face(i), 1);
    PartsA model;
    model.Add(Parts1(strip, kRedPen, 0, L""));
    PartsGLArrays arrays;
    arrays.Build(model);
    // The first primitive of each face, in the part's own drawing order.
    std::vector<size_t> firstOf{0};
    for (int i = 0; i < kFaces; ++i)
        firstOf.push_back(firstOf.back() + (i % 1000 == 0 ? 2 : 1));
    ASSERT_EQ(arrays.GetTriangleCount(), firstOf.back());
    const auto view = [](int from) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(from - 1, from + 15, -4, 12, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    };
    const struct {
        int from, to;
    } stretches[] = {{0, 12}, {995, 1005}, {8186, 8198}, {16380, 16390}, {kFaces - 6, kFaces}};
    for (const auto& c : stretches) {
        SCOPED_TRACE(testing::Message() << "faces " << c.from << " to " << c.to);
        Parts some;
        for (int i = c.from; i < c.to; ++i)
            some.AddFace(face(i), 1);
        PartsA own;
        own.Add(Parts1(some, kRedPen, 0, L""));
        NewPicture(kBlack);
        Light();
        view(c.from);
        own.MakeDisplayData2(m_gl, 0, 0);
        const std::vector<uint32_t> expected = m_pic->Pixels();
        NewPicture(kBlack);
        Light();
        view(c.from);
        arrays.Draw(m_gl, firstOf[size_t(c.from)], firstOf[size_t(c.to)]);
        EXPECT_EQ(m_pic->Pixels(), expected);
        EXPECT_GT(m_pic->Count(kBlack), 100);
        EXPECT_LT(m_pic->Count(kBlack), 64 * 64 - 100);
    }
}

// A renderer that only notes whether two triangle calls ever overlapped.
class OverlapProbe : public OpGL {
public:
    int Triangle(const P3&, const P3&, const P3&) override
    {
        if (m_inside.fetch_add(1) != 0)
            m_overlapped = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_inside.fetch_sub(1);
        ++m_calls;
        return 1;
    }
    std::atomic<int> m_inside{0};
    std::atomic<int> m_calls{0};
    std::atomic<bool> m_overlapped{false};
};

TEST(PartsDrawFacesGL, TriangleCallsNeverOverlapAcrossThreads)
{
    Parts part;
    for (int i = 0; i < 20; ++i)
        part.AddFace(Polygon({P3(i, 0, 0), P3(i + 1, 0, 0), P3(i, 1, 0)}), 1);
    OverlapProbe probe;
    std::thread first([&] { part.DrawFacesGL(probe, 0, 0); });
    std::thread second([&] { part.DrawFacesGL(probe, 0, 0); });
    first.join();
    second.join();
    EXPECT_EQ(probe.m_calls.load(), 40);
    EXPECT_FALSE(probe.m_overlapped.load());
}

} // namespace
