// The layout drawn through OpenGL into an off-screen picture: the parts in
// their colours, the colour layers obeyed, and a failed clear that refuses
// only its own frame.
#include <gtest/gtest.h>

#include "blocklayout/BlockLay.h"
#include "blocklayout/BlockLayer.h"
#include "draw2d/Color16.h"
#include "draw2d/MemoryDC.h"
#include "gl/EnvOpenGL.h"
#include "gl/OpGL.h"
#include "platform/GL.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "tests/blocklayout/LayoutBuilders.h"
#include "tests/system/SettingsFixture.h"

namespace {

constexpr int kSide = 96;
constexpr int kRed = 1;
constexpr int kBlue = 5;

class LayoutGLTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // The parts' own geometry in their own colour.
        Profile(KAVO_ProfileName()).WriteInt(L"DaverErf\\OpenGL", L"DrawLine", 1);
        TheEnvOpenGL().SetDrawLineColor(1);
    }

    // A square of side 100 at (x, 0, 0) hatched by 21 lines, which are
    // drawn unlit in the part's own colour.
    static std::unique_ptr<DaverErf> Square(int colour, double x)
    {
        auto part = std::make_unique<DaverErf>();
        part->Color = SHORT(colour);
        part->DimCount = 1;
        Parts geometry;
        for (int i = 0; i <= 20; ++i)
            geometry.AddLine(P3(x, i * 5.0, 0), P3(x + 100, i * 5.0, 0));
        part->SetParts(geometry);
        return part;
    }

    // A red square on the left, a blue one on the right; no site.
    static void TwoSquares(BlockLay& layout)
    {
        FenceBL fence;
        fence.SetSizeWDH(0, 0, 0);
        layout.SetFenceBL(fence);
        layout.AddPart(Square(kRed, 0));
        layout.AddPart(Square(kBlue, 200));
    }

    // Pixels whose channel of the colour stands clearly above the others,
    // in the left and the right half.
    struct Count {
        int left = 0, right = 0;
    };
    static Count Dominant(CDC* dc, COLORREF colour)
    {
        Count count;
        const bool red = GetRValue(colour) > GetBValue(colour);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const COLORREF p = dc->GetPixel(x, y);
                const int r = GetRValue(p), g = GetGValue(p), b = GetBValue(p);
                const bool hit = red ? (r > g + 60 && r > b + 60) : (b > r + 60 && b > g + 60);
                if (hit)
                    (x < kSide / 2 ? count.left : count.right)++;
            }
        return count;
    }

    static EyeV PlanEye(const Box3& box) { return EyeM::EyeM_PresetCenter('n', (box.min + box.max) * 0.5); }
};

} // namespace

TEST_F(LayoutGLTest, PartsShowInTheirColoursAndTheirLayers)
{
    ASSERT_GT(GetRValue(Color32ToRGB(kRed)), GetBValue(Color32ToRGB(kRed)) + 60);
    ASSERT_GT(GetBValue(Color32ToRGB(kBlue)), GetRValue(Color32ToRGB(kBlue)) + 60);
    struct Case {
        int hidden;
        bool redLeft, blueRight;
    } cases[] = {{-1, true, true}, {kRed, false, true}, {kBlue, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hidden);
        BlockLay layout;
        TwoSquares(layout);
        BlockLyL layers;
        if (c.hidden >= 0)
            layers.HideColor(c.hidden);
        MemoryDC picture;
        ASSERT_EQ(1, picture.Create(kSide, kSide, 32));
        const EyeV eye = PlanEye(layout.GetExtent());
        ASSERT_EQ(1, BlockLay::RenderLayoutGL(layout, picture.GetCDC(), eye, Map2D(), layers,
                                              CRect(0, 0, kSide, kSide), RGB(0, 0, 0)));
        const Count red = Dominant(picture.GetCDC(), Color32ToRGB(kRed));
        const Count blue = Dominant(picture.GetCDC(), Color32ToRGB(kBlue));
        EXPECT_EQ(c.redLeft, red.left > 100) << red.left;
        EXPECT_EQ(c.blueRight, blue.right > 100) << blue.right;
        EXPECT_LT(red.right, 10);
        EXPECT_LT(blue.left, 10);
    }
}

TEST_F(LayoutGLTest, AFailedClearRefusesOnlyItsOwnFrame)
{
    BlockLay layout;
    TwoSquares(layout);
    BlockLyL layers;
    const Box3 box = layout.GetExtent();
    const EyeV eye = PlanEye(box);
    OpGL gl;
    ASSERT_EQ(1, gl.InitMemDC(kSide, kSide));
    const BYTE black[3] = {0, 0, 0};
    gl.ClearBack(black);
    gl.SetView(eye, box, CRect(0, 0, kSide, kSide), 1.0);

    // The clear's guard switched off (a box that asks answers No here).
    Profile().WriteInt(L"Abort", L"ClearBack_::glClear_IgnoreFunction", 1);
    EXPECT_EQ(0, layout.DrawGL(gl, eye, Map2D(), layers, 0));
    Profile().WriteInt(L"Abort", L"ClearBack_::glClear_IgnoreFunction", 0);

    EXPECT_EQ(1, layout.DrawGL(gl, eye, Map2D(), layers, 0)) << "the next frame tries again";
    MemoryDC picture;
    ASSERT_EQ(1, picture.Create(kSide, kSide, 32));
    gl.Draw(picture.GetCDC(), 0, 0, kSide, kSide);
    gl.TermMemDC();
    EXPECT_GT(Dominant(picture.GetCDC(), Color32ToRGB(kRed)).left, 100) << "and draws";
}
