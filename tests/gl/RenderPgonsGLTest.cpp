// Polygon-set pictures through the off-screen renderer, judged on the pixels
// OSMesa renders: placement, culling, the colour clamp, the batched arrays
// against the per-face form, and models away from the origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <thread>

#include "draw2d/MemoryDC.h"
#include "gl/OpGL.h"
#include "gl/RenderPgonsGL.h"
#include "platform/GL.h"
#include "tests/common/GLPicture.h"
#include "tests/common/Widgets.h"
#include "tests/gl/PgonsScenes.h"
#include "tests/system/SettingsFixture.h"

QUELT_TESTS_USE_WIDGETS();

namespace {

using namespace pgons_scenes;

constexpr COLORREF kGrey = 0x808080;
constexpr int kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

class RenderPgons : public SettingsFixture {
protected:
    // The sets rendered into a side x side target on grey.
    COLORREF PixelAt(int x, int y) { return m_target.GetCDC()->GetPixel(x, y); }
    int Render(const d3D_PgonsA& sets, const EyeV& eye, int side = 64)
    {
        m_target.Create(side, side, 32);
        return RenderPgonsGL(sets, m_target.GetCDC(), CRect(0, 0, side, side), eye, kGrey);
    }
    int CountNot(COLORREF background, int side = 64)
    {
        int n = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                n += PixelAt(x, y) != background;
        return n;
    }
    MemoryDC m_target;
};

bool Reddish(COLORREF c)
{
    return GetRValue(c) > GetGValue(c) + 40 && GetRValue(c) > GetBValue(c) + 40;
}

EyeV EyeAt(int preset, const Box3& box)
{
    return EyeM::EyeM_PresetCenter(preset, (box.min + box.max) * 0.5);
}

TEST_F(RenderPgons, UnitCubeFromTheRightShowsItsFrontFacesOnTheBackground)
{
    d3D_PgonsA sets;
    sets.Add(FacesSet({PlusX, MinusY, PlusZ}, kRed));
    sets.Add(FacesSet({MinusX, PlusY, MinusZ}, kBlue));
    ASSERT_EQ(Render(sets, EyeAt('R', sets.GetExtent())), 1);
    EXPECT_TRUE(Reddish(PixelAt(32, 32))) << std::hex << PixelAt(32, 32);
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}})
        EXPECT_EQ(PixelAt(x, y), kGrey) << x << "," << y;
    // The blue faces turn away from the eye: not one of their pixels shows.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_FALSE(GetBValue(PixelAt(x, y)) > GetRValue(PixelAt(x, y)) + 40) << x << "," << y;
}

TEST_F(RenderPgons, FacesTurnedAwayAreCulled)
{
    d3D_PgonsA back;
    back.Add(FacesSet({MinusX, PlusY, MinusZ}, kBlue));
    // Without the front faces nothing hides the back ones but culling.
    d3D_PgonsA probe;
    probe.Add(FacesSet({PlusX, MinusY, PlusZ}, kBlue));
    const Box3 box = probe.GetExtent();
    ASSERT_EQ(Render(back, EyeAt('R', box)), 1);
    EXPECT_EQ(CountNot(kGrey), 0);
    ASSERT_EQ(Render(probe, EyeAt('R', box)), 1);
    EXPECT_GT(CountNot(kGrey), 500);
}

// Where the eye's projection and the picture's fit put a model point.
CPoint Predicted(const EyeV& eye, const Box3& box, const P3& p, int side)
{
    Box3 scaled = box;
    scaled.ScaleAbout(1.3, (box.min + box.max) * 0.5);
    const EyeM m = EyeM::EyeM_Copy(eye);
    Box2 b;
    m.ProjectBox(scaled.min, scaled.max, b);
    const double half = std::max(b.maxX - b.minX, b.maxY - b.minY) / 2;
    const double mx = (b.minX + b.maxX) / 2, my = (b.minY + b.maxY) / 2;
    const P2 q = m.ProjectPoint(p.x, p.y, p.z);
    const double x = (q.x - (mx - half)) / (2 * half) * side;
    const double up = (q.y - (my - half)) / (2 * half) * side;
    return CPoint(int(std::floor(x)), side - 1 - int(std::floor(up)));
}

TEST_F(RenderPgons, IsoFacesLieWhereTheEyeProjectsThem)
{
    d3D_PgonsA sets;
    sets.Add(FacesSet({PlusX}, kRed));
    sets.Add(FacesSet({MinusY}, kGreen));
    sets.Add(FacesSet({PlusZ}, kBlue));
    const Box3 box = sets.GetExtent();
    const EyeV eye = EyeAt('I', box);
    ASSERT_EQ(Render(sets, eye, 96), 1);
    const struct {
        P3 centre;
        int channel; // 0 red, 1 green, 2 blue
    } faces[] = {{{1, 0.5, 0.5}, 0}, {{0.5, 0, 0.5}, 1}, {{0.5, 0.5, 1}, 2}};
    for (const auto& f : faces) {
        const CPoint at = Predicted(eye, box, f.centre, 96);
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
            for (int dx = -1; dx <= 1 && !found; ++dx) {
                const COLORREF c = PixelAt(at.x + dx, at.y + dy);
                const int v[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
                found = v[f.channel] > v[(f.channel + 1) % 3] + 40 && v[f.channel] > v[(f.channel + 2) % 3] + 40;
            }
        EXPECT_TRUE(found) << "face channel " << f.channel << " at " << at.x << "," << at.y;
    }
}

TEST_F(RenderPgons, ModelFarFromTheOriginRendersWhole)
{
    // Measured from the stored position, near and far missed this cube.
    d3D_PgonsA here, far;
    here.Add(FacesSet({PlusX, MinusY, PlusZ}, kRed, P3(0, 0, 0), 100));
    far.Add(FacesSet({PlusX, MinusY, PlusZ}, kRed, P3(5000, 5000, 0), 100));
    ASSERT_EQ(Render(here, EyeAt('I', here.GetExtent())), 1);
    const int atOrigin = CountNot(kGrey);
    ASSERT_EQ(Render(far, EyeAt('I', far.GetExtent())), 1);
    const int away = CountNot(kGrey);
    EXPECT_GT(atOrigin, 800);
    EXPECT_NEAR(away, atOrigin, atOrigin / 50);
    EXPECT_TRUE(Reddish(PixelAt(32, 32)));
}

TEST_F(RenderPgons, PictureThatCannotBeMadeIsReportedNotDrawn)
{
    d3D_PgonsA sets;
    sets.Add(FacesSet({PlusX}, kRed));
    m_target.Create(8, 8, 32);
    const COLORREF before = PixelAt(0, 0);
    EXPECT_EQ(RenderPgonsGL(sets, m_target.GetCDC(), CRect(0, 0, 20000, 8), EyeAt('R', sets.GetExtent()), kGrey), 0);
    EXPECT_EQ(PixelAt(0, 0), before);
}

// The colour clamp, read from the pixels of an unlit face drawn head on.
TEST(PgonsDrawColourTest, DarkAndBrightColoursAreClamped)
{
    const struct {
        int colour;
        COLORREF shown;
    } cases[] = {
        {0x000000, RGB(51, 51, 51)},     {0xFFFFFF, RGB(204, 204, 204)}, {0x0000FF, RGB(255, 0, 0)},
        {0x0A0AC8, RGB(200, 10, 10)},    {0x100505, RGB(51, 51, 51)},    {0xF0F0F0, RGB(204, 204, 204)},
        {0x0000F0 | 0xF000, RGB(240, 240, 0)},
    };
    for (const auto& c : cases) {
        GLPicture pic(16, 16, 0xFF808080);
        d3D_PgonsA sets;
        d3D_Pgons1 set;
        P3A square;
        for (const P3& p : {P3(2, 2, 0), P3(14, 2, 0), P3(14, 14, 0), P3(2, 14, 0)})
            square.Add(p);
        set.AddFacePoints(square);
        set.SetColor(c.colour);
        sets.Add(set);
        OpGL gl;
        PgonsA_Draw(sets, gl, EyeV(), 0);
        const uint32_t px = pic.At(8, 8);
        EXPECT_EQ(RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF), c.shown) << std::hex << c.colour;
    }
}

// Random polygons with random corner normals.
d3D_PgonsA RandomSets(unsigned seed, int sets, int faces)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::uniform_int_distribution<int> corners(3, 6);
    d3D_PgonsA out;
    for (int s = 0; s < sets; ++s) {
        d3D_Pgons1 set;
        for (int f = 0; f < faces; ++f) {
            const P3 c(u(rng), u(rng), u(rng));
            const int n = corners(rng);
            Pi3A face;
            for (int k = 0; k < n; ++k) {
                const double a = 2 * 3.14159265358979 * k / n;
                const P3 v = c + P3(0.3 * std::cos(a), 0.3 * std::sin(a), 0.1 * u(rng));
                face.Add(Pi3(set.Vertices().Add(v), set.Normals().Add(P3(u(rng), u(rng), 1).Unit()), -1));
            }
            set.Faces().Add(face);
        }
        for (int e = 0; e < 5; ++e)
            set.Edges().Add(Pi2(e, e + 3));
        set.SetColor(int(rng() & 0xFFFFFF));
        out.Add(set);
    }
    return out;
}

// The sets drawn by draw into a 128 x 128 picture seen from the preset.
std::vector<uint32_t> PictureBy(const d3D_PgonsA& sets, int shade, int preset,
                                const std::function<void(OpGL&, const EyeV&)>& draw)
{
    OpGL gl;
    EXPECT_EQ(gl.InitMemDC(128, 128), 1);
    const BYTE grey[3] = {128, 128, 128};
    gl.ClearBack(grey);
    const Box3 box = sets.GetExtent();
    const EyeV eye = EyeAt(preset, box);
    gl.SetView(eye, box, CRect(0, 0, 128, 128), 1.0);
    gl.SetEye(eye, box);
    gl.SetLight(&eye.m_pos);
    glShadeModel(GLenum(shade));
    draw(gl, eye);
    glFinish();
    const auto* bits = static_cast<const uint32_t*>(gl.GetPicture()->GetBits());
    std::vector<uint32_t> out(bits, bits + 128 * 128);
    gl.TermMemDC();
    return out;
}

std::vector<uint32_t> Picture(const d3D_PgonsA& sets, bool batched, int shade, int preset = 'I')
{
    return PictureBy(sets, shade, preset, [&](OpGL& gl, const EyeV& eye) {
        batched ? PgonsA_Draw(sets, gl, eye, 0) : PgonsA_DrawImmediate(sets, gl, eye, 0);
    });
}

TEST(PgonsDrawBatchTest, BatchedArraysGiveThePixelsOfThePerFaceForm)
{
    // The sets are streamed a block at a time on the drawing thread; seed
    // 6's set in three blocks, the runs of triangles split between them.
    const struct {
        unsigned seed;
        int sets, faces;
    } cases[] = {{1, 3, 40}, {2, 3, 40}, {3, 3, 40}, {5, 2, 6000}, {6, 1, 40000}};
    for (const auto& [seed, count, faces] : cases) {
        const d3D_PgonsA sets = RandomSets(seed, count, faces);
        for (int shade : {GL_SMOOTH, GL_FLAT}) {
            const auto batched = Picture(sets, true, shade);
            const auto immediate = Picture(sets, false, shade);
            int differ = 0;
            for (size_t i = 0; i < batched.size(); ++i)
                differ += batched[i] != immediate[i];
            EXPECT_EQ(differ, 0) << "seed " << seed << " shade " << shade;
            EXPECT_GT(std::count(batched.begin(), batched.end(), batched[0]), 0);
        }
    }
}

// Laid out once, the sets draw frame after frame (other eyes, other shade
// models) with the pixels of the per-face form; seed 5's sets, of more faces
// than a block holds alone, are laid out by a team.
TEST(PgonsDrawBatchTest, SetsLaidOutOnceDrawEveryFrameAsThePerFaceForm)
{
    const struct {
        unsigned seed;
        int sets, faces;
    } cases[] = {{4, 3, 40}, {5, 2, 6000}};
    for (const auto& [seed, count, faces] : cases) {
        const d3D_PgonsA sets = RandomSets(seed, count, faces);
        PgonsBatch batch(sets);
        size_t triangles = 0;
        for (int i = 0; i < sets.GetCount(); ++i)
            for (int f = 0; f < sets.ElementAt(i).Faces().GetSize(); ++f)
                triangles += size_t(sets.ElementAt(i).Faces().GetAt(f).GetSize() - 2);
        EXPECT_EQ(batch.Triangles(), triangles);
        for (int preset : {'I', 'R', 'f'})
            for (int shade : {GL_SMOOTH, GL_FLAT}) {
                const auto laidOut = PictureBy(sets, shade, preset, [&](OpGL& gl, const EyeV&) { batch.Draw(gl); });
                const auto immediate = Picture(sets, false, shade, preset);
                EXPECT_TRUE(laidOut == immediate)
                    << "seed " << seed << " preset " << char(preset) << " shade " << shade;
                EXPECT_GT(std::count_if(laidOut.begin(), laidOut.end(), [&](uint32_t p) { return p != laidOut[0]; }),
                          100);
            }
    }
}

// Worker threads make pictures (the layer's drawing into device contexts
// stays on the user-interface thread): each its own context, the shared
// records behind their lock.
TEST(PgonsDrawThreadTest, PicturesMadeOnSeveralThreadsAtOnceMatchOneMadeAlone)
{
    const d3D_PgonsA sets = RandomSets(7, 2, 30);
    const auto alone = Picture(sets, true, GL_SMOOTH);
    std::vector<std::vector<uint32_t>> made(6);
    std::vector<std::thread> threads;
    for (auto& m : made)
        threads.emplace_back([&m, &sets] {
            for (int k = 0; k < 3; ++k)
                m = Picture(sets, true, GL_SMOOTH);
        });
    for (auto& t : threads)
        t.join();
    for (const auto& m : made)
        EXPECT_TRUE(m == alone);
}

// One rendering and the pixels it reached stand for the renderings on two
// backgrounds: the reached ones are those the two have alike. The reached
// road sends no texture coordinates and keeps the pixels of the road that
// does.
TEST_F(RenderPgons, ReachedPixelsAreThoseAlikeOnGreyAndWhite)
{
    d3D_PgonsA cube;
    cube.Add(FacesSet({PlusX, MinusX, PlusY, MinusY, PlusZ, MinusZ}, kRed));
    d3D_PgonsA away;
    away.Add(FacesSet({MinusX, PlusY, MinusZ}, kGreen));
    const struct {
        const char* name;
        d3D_PgonsA sets;
        int preset;
        bool shows;
    } cases[] = {{"random from I", RandomSets(11, 3, 60), 'I', true},
                 {"random from f", RandomSets(12, 2, 80), 'f', true},
                 {"random in three blocks", RandomSets(13, 1, 40000), 'I', true},
                 {"cube from R", cube, 'R', true},
                 {"culled faces", away, 'R', false}};
    constexpr int side = 64;
    auto rows = [](MemoryDC& dc) {
        std::vector<uint32_t> px;
        for (int y = 0; y < side; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(dc.GetRow(y));
            px.insert(px.end(), row, row + side);
        }
        return px;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EyeV eye = EyeAt(c.preset, c.sets.GetExtent());
        const CRect rect(0, 0, side, side);
        MemoryDC grey, white, once;
        for (MemoryDC* dc : {&grey, &white, &once})
            dc->Create(side, side, 32);
        ASSERT_EQ(RenderPgonsGL(c.sets, grey.GetCDC(), rect, eye, kGrey), 1);
        ASSERT_EQ(RenderPgonsGL(c.sets, white.GetCDC(), rect, eye, 0xFFFFFF), 1);
        std::vector<uint8_t> reached;
        ASSERT_EQ(RenderPgonsGLReached(c.sets, once.GetCDC(), rect, eye, kGrey, reached), 1);
        const std::vector<uint32_t> g = rows(grey), w = rows(white), o = rows(once);
        EXPECT_TRUE(o == g) << "the same pixels as the plain rendering";
        ASSERT_EQ(reached.size(), g.size());
        int alike = 0, wrong = 0;
        for (size_t i = 0; i < g.size(); ++i) {
            alike += g[i] == w[i];
            wrong += reached[i] != (g[i] == w[i]);
        }
        EXPECT_EQ(wrong, 0);
        if (c.shows)
            EXPECT_GT(alike, 50);
        else
            EXPECT_EQ(alike, 0);
    }
}

} // namespace
