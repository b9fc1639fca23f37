// Drawings written by ezdxf (a peer, run as a program) read back and drawn
// on a memory context: what lands in the pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "cad/DxfIn.h"
#include "draw2d/Color16.h"
#include "geometry/Eye.h"
#include "geometry/Map2D.h"
#include "platform/SysPath.h"
#include "tests/common/MemoryPicture.h"
#include "tests/common/Scratch.h"

namespace {

constexpr int kSide = 200;
// The pens of colour indices 1, 3 and 5.
const COLORREF kRed = AciToRGB(1);
const COLORREF kGreen = AciToRGB(3);
const COLORREF kBlue = AciToRGB(5);

// World (x, y) at device (100 + scale x, 100 - scale y): y up, the origin
// in the middle.
Map2D CentreMap(double scale = 1)
{
    Map2D map;
    map.m_scale = scale;
    map.m_signX = 1;
    map.m_signY = -1;
    map.m_device = {0, kSide, kSide, 0};
    map.m_offsetX = kSide / 2;
    map.m_offsetY = kSide / 2;
    map.m_rotated = 0;
    return map;
}

// Every channel that is 0 in hue is 0 in color.
bool SameHue(COLORREF color, COLORREF hue)
{
    return (GetRValue(hue) || !GetRValue(color)) && (GetGValue(hue) || !GetGValue(color)) &&
           (GetBValue(hue) || !GetBValue(color));
}

struct Pixel {
    int x, y;
    COLORREF color;
};

struct Picture : MemoryPicture {
    Picture() : MemoryPicture(kSide, kSide) {}

    COLORREF At(int x, int y) const
    {
        const BYTE* p = bitmap.Row(y) + 4 * x;
        return RGB(p[2], p[1], p[0]);
    }
    // Every pixel that is not black.
    std::vector<Pixel> Lit() const
    {
        std::vector<Pixel> lit;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (At(x, y) != 0)
                    lit.push_back({x, y, At(x, y)});
        return lit;
    }
    // Whether a pixel of the colour lies within one pixel of (x, y).
    bool ColorNear(int x, int y, COLORREF color) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (At(x + dx, y + dy) == color)
                    return true;
        return false;
    }
};

class DxfDrawTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_scratch = std::make_unique<ScratchFolder>();
        const std::string script = std::string(QUELT_TEST_DATA) + "/cad/ezdxf_draw.py";
        // The system's Python, which has the ezdxf package scripts/setup installs.
        s_written = RunSh("/usr/bin/python3 \"$0\" \"$1\"", {script, s_scratch->Path()}) == 0;
    }
    static void TearDownTestSuite() { s_scratch.reset(); }
    void SetUp() override { ASSERT_TRUE(s_written) << "ezdxf not installed?"; }

    static Dxf Read(const std::string& name)
    {
        Dxf doc;
        EXPECT_EQ(1, DxfIn().Read(FromSysPath(s_scratch->Path() + "/" + name + ".dxf").c_str(), doc)) << name;
        return doc;
    }

    static std::unique_ptr<ScratchFolder> s_scratch;
    static bool s_written;
};

std::unique_ptr<ScratchFolder> DxfDrawTest::s_scratch;
bool DxfDrawTest::s_written = false;

} // namespace

TEST_F(DxfDrawTest, EntitiesDrawInTheirColourIndexColours)
{
    struct Case {
        const char* file;
        COLORREF color;
        // Device pixels on the entity and one off it.
        POINT on;
        POINT off;
    };
    const Case cases[] = {
        {"line_red", kRed, {100, 150}, {100, 100}},
        {"line_blue", kBlue, {30, 150}, {100, 100}},
        // The outline of the square, not its inside.
        {"face_green", kGreen, {150, 100}, {100, 100}},
        // The half circle above the centre, without a closing chord.
        {"arc_blue", kBlue, {100, 40}, {100, 100}},
    };
    const Map2D map = CentreMap();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Picture pic;
        EXPECT_TRUE(Read(c.file).Draw(&pic.dc, EyeM(), map, 0));
        EXPECT_TRUE(pic.ColorNear(c.on.x, c.on.y, c.color));
        EXPECT_EQ(0u, pic.At(c.off.x, c.off.y));
        const std::vector<Pixel> lit = pic.Lit();
        EXPECT_GT(lit.size(), 100u);
        for (const Pixel& p : lit)
            ASSERT_EQ(c.color, p.color) << p.x << "," << p.y;
    }
}

TEST_F(DxfDrawTest, PointDrawsOnlyWithThicknessOneStrokeAlongItsExtrusion)
{
    // From the front: x across, z up.
    const EyeM front = EyeM::EyeM_PresetCenter('f', P3{});
    const Map2D map = CentreMap();
    Picture flat;
    Read("point_flat").Draw(&flat.dc, front, map, 0);
    EXPECT_TRUE(flat.Lit().empty());

    Picture thick;
    Read("point_thick").Draw(&thick.dc, front, map, 0);
    // z from -20 up to 30: device rows 120 down to 70, the end pixel left out.
    const std::vector<Pixel> lit = thick.Lit();
    ASSERT_EQ(50u, lit.size());
    for (const Pixel& p : lit) {
        EXPECT_EQ(100, p.x);
        EXPECT_TRUE(p.y > 70 && p.y <= 120) << p.y;
        EXPECT_EQ(kRed, p.color);
    }
}

TEST_F(DxfDrawTest, CircleWithThicknessClosesBothRings)
{
    // Seen from above at an angle, so that the top ring lies apart from
    // the bottom one and from the lines between them.
    const EyeM eye = EyeM::EyeM_PresetCenter('I', P3{});
    const Map2D map = CentreMap();
    const Dxf doc = Read("circle_thick");
    Picture pic;
    doc.Draw(&pic.dc, eye, map, 0);
    const auto device = [&](double degrees, double z) {
        const double a = degrees * 3.141592653589793 / 180;
        const P2 v = eye.ProjectPoint(60 * std::cos(a), 60 * std::sin(a), z);
        return map.ToDevice(v.x, v.y);
    };
    // The middles of the closing segments, from the last sample (350
    // degrees) to the first, on both rings.
    for (const double z : {0.0, 40.0}) {
        SCOPED_TRACE(z);
        const POINT last = device(350, z), first = device(0, z);
        EXPECT_TRUE(pic.ColorNear((last.x + first.x) / 2, (last.y + first.y) / 2, kRed));
    }
}

TEST_F(DxfDrawTest, KeepPenDrawsWithTheContextsPenAndTextColour)
{
    const COLORREF mine = RGB(0, 200, 0);
    struct Case {
        const char* file;
        int keepPen;
        COLORREF color;
    };
    const Case cases[] = {
        {"line_red", 0, kRed},
        {"line_red", 1, mine},
        {"text_0", 0, kRed},
        {"text_0", 1, mine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " keepPen " + std::to_string(c.keepPen));
        Picture pic;
        CPen pen;
        pen.CreatePen(PS_SOLID, 1, mine);
        CPen* old = pic.dc.SelectObject(&pen);
        pic.dc.SetTextColor(mine);
        Read(c.file).Draw(&pic.dc, EyeM(), CentreMap(), c.keepPen);
        // The context's own pen and text colour are there afterwards.
        EXPECT_EQ(mine, pic.dc.GetCurrentPen()->Desc().lopnColor);
        EXPECT_EQ(mine, pic.dc.GetTextColor());
        const std::vector<Pixel> lit = pic.Lit();
        ASSERT_FALSE(lit.empty());
        bool full = false;
        for (const Pixel& p : lit) {
            // Text edges are blended with the black ground: the same
            // hue, weaker.
            EXPECT_TRUE(SameHue(p.color, c.color)) << std::hex << p.color;
            full = full || p.color == c.color;
        }
        EXPECT_TRUE(full);
        pic.dc.SelectObject(old);
    }
}

TEST_F(DxfDrawTest, RotatedTextDrawsInsideItsRotatedBox)
{
    // "MWMW" of height 16 at (-20, -10): its box runs from the insertion
    // point along the rotation and h up across it; the length is bounded
    // by two heights a character. The font's pixels follow the mapping's
    // scale: the letters fill more than half the height.
    struct Case {
        const char* file;
        double degrees;
        double scale;
    };
    const Case cases[] = {
        {"text_0", 0, 1}, {"text_30", 30, 1}, {"text_90", 90, 1}, {"text_200", 200, 1}, {"text_0", 0, 0.5},
        {"text_30", 30, 2},
    };
    const double h = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " scale " + std::to_string(c.scale));
        Picture pic;
        Read(c.file).Draw(&pic.dc, EyeM(), CentreMap(c.scale), 0);
        const double a = c.degrees * 3.141592653589793 / 180;
        const std::vector<Pixel> lit = pic.Lit();
        EXPECT_GT(lit.size(), 30u);
        const double pixel = 1.5 / c.scale;
        double low = h, high = 0;
        for (const Pixel& p : lit) {
            // The pixel's centre in world units, relative to the insertion point.
            const double x = (p.x + 0.5 - 100) / c.scale + 20, y = (100 - (p.y + 0.5)) / c.scale + 10;
            const double along = x * std::cos(a) + y * std::sin(a);
            const double across = -x * std::sin(a) + y * std::cos(a);
            EXPECT_TRUE(along > -pixel && along < 2 * h * 4) << p.x << "," << p.y << " along " << along;
            EXPECT_TRUE(across > -pixel && across < h + pixel) << p.x << "," << p.y << " across " << across;
            low = std::min(low, across);
            high = std::max(high, across);
        }
        EXPECT_GT(high - low, h / 2);
    }
}

TEST_F(DxfDrawTest, DocumentDrawsItsEntitiesAndTheBlocksOnlyWhenAsked)
{
    const Dxf doc = Read("block");
    ASSERT_NE(nullptr, doc.m_blocks.FindBlock(L"Mark"));
    const Map2D map = CentreMap();
    Picture entities;
    doc.Draw(&entities.dc, EyeM(), map, 0);
    // The LINE below the centre; the INSERT of the block above draws nothing.
    EXPECT_EQ(kRed, entities.At(100, 150));
    EXPECT_EQ(0u, entities.At(100, 50));

    Picture blocks;
    doc.m_blocks.DrawBlocks(&blocks.dc, EyeM(), map, 0);
    EXPECT_EQ(kBlue, blocks.At(100, 50));
    EXPECT_EQ(0u, blocks.At(100, 150));
}
