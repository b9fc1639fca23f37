// Pattern drawing through OpenGL, judged on the pixels OSMesa renders: the
// elements the switches select and their line widths, the box taken from
// the lines, the batched scene against the straightforward one, the legacy
// arrays, and the pattern pictures.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>

#include "draw2d/Color16.h"
#include "draw2d/MemoryDC.h"
#include "draw2d/MetaFile.h"
#include "gl/OpGL.h"
#include "pattern/BAPat.h"
#include "pattern/PatternGL.h"
#include "platform/GL.h"
#include "platform/SysPath.h"
#include "system/Profile.h"
#include "system/ProfileCache.h"
#include "system/SettingsLocations.h"
#include "tests/common/AppSetting.h"
#include "tests/common/Scratch.h"
#include "tests/pattern/DisplayPattern.h"
#include "tests/pattern/LegacyFixture.h"
#include "tests/pattern/PatternFolders.h"

namespace {

constexpr int kSide = 128;

// A kSide x kSide off-screen picture, cleared black, its context current.
class Picture {
public:
    Picture()
    {
        m_ok = m_gl.InitMemDC(kSide, kSide) != 0;
        const BYTE black[3] = {0, 0, 0};
        if (m_ok)
            m_gl.ClearBack(black);
    }
    ~Picture() { m_gl.TermMemDC(); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool Ok() const { return m_ok; }
    OpGL& GL() { return m_gl; }
    void View(const EyeV& eye, const Box3& box) { m_gl.SetView(eye, box, CRect(0, 0, kSide, kSide), 1.0); }
    // 0xRRGGBB, top row first.
    std::vector<uint32_t> Pixels()
    {
        glFinish();
        const auto* bits = static_cast<const uint32_t*>(m_gl.GetPicture()->GetBits());
        std::vector<uint32_t> out(bits, bits + kSide * kSide);
        for (uint32_t& p : out)
            p &= 0xFFFFFF;
        return out;
    }

private:
    OpGL m_gl;
    bool m_ok = false;
};

uint32_t Palette(int index)
{
    const COLORREF c = Color16ToRGB(index);
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

std::set<uint32_t> Colours(const std::vector<uint32_t>& pixels)
{
    std::set<uint32_t> s(pixels.begin(), pixels.end());
    s.erase(0);
    return s;
}

bool Has(const std::vector<uint32_t>& pixels, uint32_t colour)
{
    return std::find(pixels.begin(), pixels.end(), colour) != pixels.end();
}

// The most pixels of the colour in one column of the columns x0..x1-1:
// the width of a horizontal line.
int Thickness(const std::vector<uint32_t>& pixels, uint32_t colour, int x0, int x1)
{
    int most = 0;
    for (int x = x0; x < x1; ++x) {
        int n = 0;
        for (int y = 0; y < kSide; ++y)
            n += pixels[size_t(y) * kSide + size_t(x)] == colour;
        most = std::max(most, n);
    }
    return most;
}

EyeM PlanEye(const Box3& box)
{
    return EyeM::EyeM_PresetCenter('n', (box.min + box.max) * 0.5);
}

// Horizontal edges of every kind over a face that lies below them: 'N' on
// the left and 'V' on the right of one row, then rows of 'w', 'h', 'e',
// 'l' and 'a'; a joint on the face, a size line and two reference vertices.
struct EdgeSample {
    DisplayPattern d;
    Box3 box{P3(0, 0, -10), P3(100, 100, 0)};

    EdgeSample()
    {
        const auto edge = [this](double x0, double x1, double y, char c) {
            const int a = d.Vert(P3(x0, y, 0)), b = d.Vert(P3(x1, y, 0));
            d.Edge(a, b, c);
        };
        edge(10, 40, 20, 'N');
        edge(60, 90, 20, 'V');
        double y = 35;
        for (char c : {'w', 'h', 'e', 'l', 'a'}) {
            edge(10, 90, y, c);
            y += 12;
        }
        const int f = d.Face({d.Vert(P3(0, 0, -10)), d.Vert(P3(100, 0, -10)), d.Vert(P3(100, 100, -10)),
                              d.Vert(P3(0, 100, -10))});
        d.Joint(L"MA1", 1, {f});
        d.SizeLine(L"W", P3(0, 5, 0), P3(100, 5, 0));
        d.p.SetRefVertexCount(2);
        d.p.SetBox(box);
    }
    std::vector<uint32_t> Draw()
    {
        Picture picture;
        EXPECT_TRUE(picture.Ok());
        const EyeM eye = PlanEye(box);
        picture.View(eye, box);
        d.p.DrawGL(picture.GL(), eye, 0);
        return picture.Pixels();
    }
};

TEST(PatternDrawGL, DefaultSwitchesShowOnlyTheNwAndOtherEdges)
{
    EdgeSample s;
    const std::vector<uint32_t> pixels = s.Draw();
    // No face, joint, size line, vertex, nor 'h', 'e', 'l' or 'a' edge.
    EXPECT_EQ((std::set<uint32_t>{Palette(8), Palette(3)}), Colours(pixels));
    // 'N' at width 1; 'V' keeps the grey and, like 'w', is 2 wide.
    EXPECT_EQ(1, Thickness(pixels, Palette(8), 0, kSide / 2));
    EXPECT_EQ(2, Thickness(pixels, Palette(8), kSide / 2, kSide));
    EXPECT_EQ(2, Thickness(pixels, Palette(3), 0, kSide));
}

TEST(PatternDrawGL, LineWidthFollowsTheLineAndFaceSwitches)
{
    const struct {
        int faceA, lineA, widthN;
    } cases[] = {{0, 0, 1}, {0, 1, 1}, {1, 0, 0}, {1, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "DrawFaceA " << c.faceA << " DrawLineA " << c.lineA);
        AppSetting faces(L"MaPat\\DrawFlags", L"DrawFaceA", c.faceA);
        AppSetting lines(L"MaPat\\DrawFlags", L"DrawLineA", c.lineA);
        EdgeSample s;
        const std::vector<uint32_t> pixels = s.Draw();
        EXPECT_EQ(c.widthN, Thickness(pixels, Palette(8), 0, kSide / 2));
        // Faces without lines draw no edge at all, 'w' included.
        EXPECT_EQ(c.widthN != 0, Has(pixels, Palette(3)));
        EXPECT_EQ(c.lineA != 0, Has(pixels, Palette(12))); // 'l'
        const long drawn = std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0; });
        EXPECT_EQ(c.faceA != 0, drawn > kSide * kSide / 4);
    }
}

TEST(PatternDrawGL, HiddenKindsShowWithTheirSwitches)
{
    const struct {
        const wchar_t* key;
        int palette; // the kind's stipple colour
    } cases[] = {{L"DrawLineH", 13}, {L"DrawLineN", 9}, {L"DrawLineN", 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.palette);
        EdgeSample s;
        EXPECT_FALSE(Has(s.Draw(), Palette(c.palette)));
        AppSetting on(L"MaPat\\DrawFlags", c.key, 1);
        EXPECT_TRUE(Has(s.Draw(), Palette(c.palette)));
    }
}

TEST(PatternDrawGL, ZeroBoxIsTakenFromTheLines)
{
    EdgeSample zero, measured;
    zero.d.p.SetBox(Box3());
    const Box3 lines = measured.d.p.MakeLineParts().GetExtent();
    measured.d.p.SetBox(lines);
    zero.box = measured.box = lines;
    const std::vector<uint32_t> expected = measured.Draw();
    EXPECT_TRUE(Has(expected, Palette(8)));
    EXPECT_EQ(expected, zero.Draw());
}

// Faces of a jittered grid, some concave, their sides edges of random
// kinds, joints on some faces.
void MakeRandomPattern(DisplayPattern& d, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    const int k = 6;
    std::vector<int> grid;
    for (int j = 0; j <= k; ++j)
        for (int i = 0; i <= k; ++i)
            grid.push_back(d.Vert(P3(i * 10 + jitter(rng), j * 10 + jitter(rng), 0)));
    const char kinds[] = {'N', 'w', 'h', 'e', 'l', 'a', 'V'};
    for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i) {
            const int a = grid[size_t(j * (k + 1) + i)], b = a + 1, c = b + k + 1, e = a + k + 1;
            std::vector<int> corners{a, b, c, e};
            if (rng() % 3 == 0) {
                // A notch: a fifth corner pushed into the face makes it concave.
                const P3 mid = (d.p.GetVert(b)->GetPosition() + d.p.GetVert(c)->GetPosition()) * 0.5;
                corners.insert(corners.begin() + 2, d.Vert(mid + P3(-4, 0, 0)));
            }
            const int f = d.Face(corners);
            for (size_t n = 0; n < corners.size(); ++n)
                d.Edge(corners[n], corners[(n + 1) % corners.size()], kinds[rng() % 7]);
            if (rng() % 5 == 0)
                d.Joint(L"MA1", 1, {f});
        }
    d.p.SetBox({P3(0, 0, 0), P3(k * 10, k * 10, 0)});
}

TEST(PatternDrawGL, BatchedSceneHasTheStraightforwardPixels)
{
    const struct {
        int faceA, faceTess, faceEdge, lineA, lineH, lineN, mejiA;
    } cases[] = {{1, 0, 0, 1, 1, 1, 1}, {1, 1, 0, 1, 1, 1, 0}, {0, 0, 1, 1, 0, 1, 0}, {0, 0, 0, 0, 1, 1, 1}};
    for (unsigned seed : {1u, 2u})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " faces " << c.faceA << c.faceTess << c.faceEdge);
            AppSetting s1(L"MaPat\\DrawFlags", L"DrawFaceA", c.faceA);
            AppSetting s2(L"MaPat\\DrawFlags", L"DrawFaceTess", c.faceTess);
            AppSetting s3(L"MaPat\\DrawFlags", L"DrawFaceEdge", c.faceEdge);
            AppSetting s4(L"MaPat\\DrawFlags", L"DrawLineA", c.lineA);
            AppSetting s5(L"MaPat\\DrawFlags", L"DrawLineH", c.lineH);
            AppSetting s6(L"MaPat\\DrawFlags", L"DrawLineN", c.lineN);
            AppSetting s7(L"MaPat\\DrawFlags", L"DrawMejiA", c.mejiA);
            DisplayPattern d;
            MakeRandomPattern(d, seed);
            const Box3 box = d.p.GetBox();
            const EyeM eye = EyeM::EyeM_Pos(P3(20, -35, 60), 'P', (box.min + box.max) * 0.5);
            std::vector<uint32_t> batched[2], reference;
            for (auto& frame : batched) {
                // The second frame draws from the caches the first built.
                Picture picture;
                picture.View(eye, box);
                d.p.DrawGL(picture.GL(), eye, 0);
                frame = picture.Pixels();
            }
            {
                Picture picture;
                picture.View(eye, box);
                d.p.DrawGLReference(picture.GL(), eye, 0);
                reference = picture.Pixels();
            }
            EXPECT_GT(Colours(reference).size(), 1u);
            EXPECT_EQ(reference, batched[0]);
            EXPECT_EQ(reference, batched[1]);
        }
}

TEST(PatternDrawGL, SizeLabelPointMovesAcrossTheLine)
{
    const double o = 2;
    const struct {
        P3 s, e;
        bool coordinateRules;
        P3 expected;
    } cases[] = {
        {{0, 0, 0}, {10, 0, 0}, true, {5, -2, 0}},    // along X: down in y
        {{10, 0, 0}, {0, 0, 0}, true, {7, 0, 0}},     // along -X: x + o
        {{0, 0, 0}, {0, 10, 0}, true, {2, 5, 0}},     // along Y
        {{0, 10, 0}, {0, 0, 0}, true, {-2, 5, 0}},    // along -Y
        {{0, 0, 0}, {0, 0, 10}, true, {2, 0, 5}},     // along Z
        {{0, 0, 10}, {0, 0, 0}, true, {-2, 0, 5}},    // along -Z
        {{0, 0, 0}, {0, 10, 10}, true, {-2, 5, 5}},   // same x
        {{0, 0, 0}, {10, 0, 10}, true, {5, -2, 5}},   // same y
        {{0, 0, 0}, {10, 10, 0}, true, {5, 5, -2}},   // same z
        {{0, 0, 0}, {10, 10, 0}, false, {5, 5, 0}},   // legacy: no coordinate rules
        {{1, 2, 3}, {4, 6, 9}, true, {2.5, 4, 6}},    // nothing shared
    };
    for (const auto& c : cases)
        EXPECT_TRUE(SizeLabelPoint(c.s, c.e, o, c.coordinateRules).IsNear(c.expected))
            << P3::ToText(SizeLabelPoint(c.s, c.e, o, c.coordinateRules), 8);
}

// A size line along X: its dimension line runs d / 20 + value / 50 below
// it (d the box diagonal), in the colour of direction 1.
TEST(PatternDrawGL, SizeLineOfXRunsBelowByTheOffset)
{
    AppSetting sizes(L"MaPat\\DrawFlags", L"DrawSizPA", 1);
    DisplayPattern d;
    d.SizeLine(L"W", P3(20, 50, 0), P3(80, 50, 0));
    const Box3 box{P3(0, 0, 0), P3(100, 100, 0)};
    d.p.SetBox(box);
    Picture picture;
    const EyeM eye = PlanEye(box);
    picture.View(eye, box);
    d.p.DrawGL(picture.GL(), eye, 0);
    const std::vector<uint32_t> pixels = picture.Pixels();
    // The strip's long side: the row holding most pixels of the colour.
    int best = -1, most = 0;
    for (int y = 0; y < kSide; ++y) {
        int n = 0;
        for (int x = 0; x < kSide; ++x)
            n += pixels[size_t(y) * kSide + size_t(x)] == Palette(9);
        if (n > most)
            most = n, best = y;
    }
    // 130 units across the picture (the box zoomed by 1.3), y = 50 at the
    // centre; rows count down from the top.
    const double o = BoxDiagonal(box) / 20 + 60.0 / 50;
    const double expected = kSide / 2.0 + o * kSide / 130.0;
    EXPECT_NEAR(expected, best + 0.5, 1.0);
    EXPECT_GT(most, 40);
}

// The legacy pattern "123" of the folders loaded, placed and drawn from
// above.
std::vector<uint32_t> DrawLegacy()
{
    BAPat pattern;
    EXPECT_TRUE(pattern.LoadByName(L"123", 5, 0));
    pattern.GetParts();
    const Box3 box = pattern.GetBox();
    Picture picture;
    const EyeM eye = PlanEye(box);
    picture.View(eye, box);
    pattern.DrawGL(picture.GL(), eye, 0);
    return picture.Pixels();
}

// The legacy rectangle (edges 'A', 'H', 'W', 'V') with its faces, joints,
// sizes and vertices switched off: each line switch shows its group.
TEST(PatternDrawGL, LegacyEdgeGroupsFollowTheirSwitches)
{
    PatternFolders folders;
    folders.Make("/kavo/00123.tvq", legacy_fixture::Tables().Tvq());
    AppSetting faces(L"BAPat\\DrawFlags", L"DrawFaceA", 0);
    AppSetting joints(L"BAPat\\DrawFlags", L"DrawMejiA", 0);
    AppSetting sizes(L"BAPat\\DrawFlags", L"DrawSizPA", 0);
    AppSetting verts(L"BAPat\\DrawFlags", L"DrawVertA", 0);
    const struct {
        const wchar_t* key;
        int value;
        std::set<uint32_t> colours;
    } cases[] = {
        {L"Lighting", 1, {Palette(3)}},                          // 'W' only
        {L"DrawLineW", 0, {}},                                   // nothing
        {L"DrawLineA", 1, {Palette(3), Palette(7)}},             // 'A' solid silver
        {L"DrawLineH", 1, {Palette(3), Palette(13)}},            // 'H' blue
        {L"DrawLineN", 1, {Palette(3), Palette(9)}},             // the rest red
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colours.size() << " colours, value " << c.value);
        AppSetting line(L"BAPat\\DrawFlags", c.key, c.value);
        EXPECT_EQ(c.colours, Colours(DrawLegacy()));
    }
}

TEST(PatternDrawGL, LegacyDefaultsShowTheFaceAndTheNumberedVertices)
{
    PatternFolders folders;
    folders.Make("/kavo/00123.tvq", legacy_fixture::Tables().Tvq());
    const std::vector<uint32_t> pixels = DrawLegacy();
    // The rectangle fills a good part of the picture (10 x 20 in 26 x 26).
    const long lit = std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0; });
    EXPECT_GT(lit, kSide * kSide / 5);
    // The first vertex red, the others yellow (colours only, no palette).
    EXPECT_TRUE(Has(pixels, 0xFF0000));
    EXPECT_TRUE(Has(pixels, 0xFFFF00));
}

TEST(PatternDrawGL, PlacedPatternModelDrawsAsItsPattern)
{
    EdgeSample s;
    BAPat placed;
    placed.GetMaPat().CopyFrom(s.d.p);
    placed.SetLoaded(0, 2, L"sample");
    Picture picture;
    const EyeM eye = PlanEye(s.box);
    picture.View(eye, s.box);
    placed.DrawGL(picture.GL(), eye, 0);
    EXPECT_EQ(s.Draw(), picture.Pixels());
}

TEST(PatternDrawGL, ImageSizeFromTheArgumentOrTheSetting)
{
    Env product(KAVO_ProfileName());
    const struct {
        int size;
        CPoint setting; // (0, 0): none written
        CSize expected;
    } cases[] = {
        {20, {0, 0}, {600, 600}}, {50, {0, 0}, {50, 50}}, {49, {300, 200}, {300, 200}},
        {10, {8, 8}, {16, 16}},   {120, {8, 8}, {120, 120}},
    };
    for (const auto& c : cases) {
        if (c.setting.x)
            product.WritePointXY(L"BAPat", L"EMFImageSize", c.setting);
        else
            product.WriteString(L"BAPat", L"EMFImageSize", nullptr);
        ResetProfileCache();
        EXPECT_EQ(c.expected, BAPat::ImageSize(c.size)) << c.size;
    }
    product.WriteString(L"BAPat", L"EMFImageSize", nullptr);
    ResetProfileCache();
}

// Pictures of both kinds are metafiles that play into a white picture and
// change its pixels; an unwritable path makes no picture.
TEST(PatternDrawGL, MakeImageWritesAPlayableMetafile)
{
    EdgeSample s;
    BAPat placed;
    placed.GetMaPat().CopyFrom(s.d.p);
    placed.SetLoaded(0, 2, L"sample");
    ScratchFolder scratch;
    for (int kind : {0, 2}) {
        SCOPED_TRACE(kind);
        const std::wstring path = scratch.WidePath("/picture" + std::to_string(kind) + ".emf");
        ASSERT_TRUE(placed.MakeImage(path.c_str(), kind, 100));
        MemoryDC target;
        ASSERT_TRUE(target.Create(100, 100, 32));
        const CRect all(0, 0, 100, 100);
        target.GetCDC()->FillSolidRect(&all, 0xFFFFFF);
        MetaFile player(0);
        player.SetFileName(path.c_str());
        EXPECT_EQ(1, player.Draw(target.GetCDC(), CRect(0, 0, 100, 100)));
        int changed = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                changed += target.GetCDC()->GetPixel(x, y) != 0xFFFFFF;
        EXPECT_GT(changed, 20);
    }
    // A folder that cannot be made (a file stands in its place).
    std::ofstream(scratch.Path() + "/file") << "x";
    EXPECT_FALSE(placed.MakeImage(scratch.WidePath("/file/p.emf").c_str(), 0, 100));
}

} // namespace
