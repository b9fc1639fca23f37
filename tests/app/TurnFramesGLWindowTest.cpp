// The view's turn frames drawn into a widget of the offscreen platform:
// every road of the frames gives the pixels of the parts' own immediate
// drawing, and the swap's crash guard spans a turn.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "app/TurnFramesGL.h"
#include "parts/PartsA.h"
#include "platform/Wnd.h"
#include "system/Profile.h"
#include "tests/common/Widgets.h"
#include "tests/system/SettingsFixture.h"

QUELT_TESTS_USE_WIDGETS();

namespace {

constexpr int kWidth = 160, kHeight = 120;

// Two parts of crossing triangles (enough to be cut into shares) with a
// crease edge, a stippled line and points.
PartsA Model()
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> at(0, 10);
    PartsA model;
    for (int k = 0; k < 2; ++k) {
        Parts part;
        for (int i = 0; i < 150; ++i) {
            P3A corners;
            const P3 centre(at(random), at(random), at(random) / 2);
            for (int c = 0; c < 3; ++c)
                corners.Add(centre + P3(at(random) - 5, at(random) - 5, at(random) - 5) * 0.3);
            part.AddFace(corners, 1);
        }
        part.AddLine(P3(0, 0, 0), P3(10, 10, 5));
        part.AddPoint(P3(5, 5, 2.5));
        model.Add(Parts1(part, k ? 0x2060E0 : 0x10C040, int16_t(k), L"part"));
    }
    return model;
}

// A height field of squares sharing their corners, in two parts of two
// colours, each with a line above it.
PartsA SharedCornersModel()
{
    PartsA model;
    for (int k = 0; k < 2; ++k) {
        auto at = [k](int i, int j) { return P3(i, j + 6 * k, ((i * 7 + j * 3) % 5) * 0.25); };
        Parts part;
        for (int j = 0; j < 6; ++j) {
            for (int i = 0; i < 10; ++i) {
                P3A first(3), second(3);
                for (const P3& p : {at(i, j), at(i + 1, j), at(i + 1, j + 1)})
                    first.Add(p);
                for (const P3& p : {at(i, j), at(i + 1, j + 1), at(i, j + 1)})
                    second.Add(p);
                part.AddFace(first, 1);
                part.AddFace(second, 1);
            }
        }
        part.AddLine(at(0, 0) + P3(0, 0, 0.6), at(10, 6) + P3(0, 0, 0.6));
        model.Add(Parts1(part, k ? 0x2060E0 : 0x10C040, 0, L"part"));
    }
    return model;
}

class TurnFramesGLWindow : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        ASSERT_TRUE(m_wnd.Create(L"view", CRect(0, 0, kWidth, kHeight)));
        m_wnd.ShowWindow(SW_SHOW);
    }
    // Frame i of a turn drawn by frames into the window, as its pixels.
    std::vector<COLORREF> Frame(TurnFramesGL& frames, PartsA& model, int i)
    {
        EyeM eye = EyeM::EyeM_Copy(EyeV::EyeV_Preset('R').RotateH(0.3 * i).RotateV(0.2));
        eye.BuildMatrix();
        const Box3 box = model.GetExtent();
        Box2 extent;
        eye.ProjectBox(box.min, box.max, extent);
        Map2D map;
        const CRect view(0, 0, kWidth, kHeight);
        map.SetRects(0, kHeight, kWidth, 0, extent.minX, extent.minY, extent.maxX, extent.maxY);
        EXPECT_TRUE(frames.Draw(&m_wnd, model, 1, eye, map, view));
        CClientDC dc(&m_wnd);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(dc.GetPixel(x, y));
        return pixels;
    }
    static int SwapMarker() { return Profile().GetInt(L"Abort", L"::SwapBuffers", 0); }

    CWnd m_wnd;
};

} // namespace

// Every road gives the first road's pixels: the parts' immediate drawing
// recorded in the window's context. The shares' frames are joined by depth.
TEST_F(TurnFramesGLWindow, EveryRoadGivesTheImmediateDrawingsPixels)
{
    std::vector<std::vector<COLORREF>> expected;
    {
        PartsA model = Model();
        TurnFramesGL frames;
        frames.SetImmediate(true);
        for (int i = 0; i < 2; ++i)
            expected.push_back(Frame(frames, model, i));
    }
    int background = 0;
    for (const COLORREF c : expected[0])
        background += c == RGB(255, 255, 255);
    EXPECT_GT(background, 1000);
    EXPECT_LT(background, kWidth * kHeight - 1000);
    // 0: the road taken unless told.
    for (const int shares : {0, 1, 2, 3, 4, 8}) {
        PartsA model = Model();
        TurnFramesGL frames;
        if (shares > 0)
            frames.SetShares(shares);
        // The second frame replays what the first recorded.
        for (int i = 0; i < 2; ++i) {
            const std::vector<COLORREF> got = Frame(frames, model, i);
            int differ = 0;
            for (size_t p = 0; p < got.size(); ++p)
                differ += got[p] != expected[i][p];
            EXPECT_EQ(differ, 0) << shares << " shares, frame " << i;
        }
    }
}

// The swap's crash guard is set over a whole turn and cleared when it ends,
// instead of being written twice a frame; the first road keeps it per frame.
TEST_F(TurnFramesGLWindow, SwapGuardSpansTheTurn)
{
    PartsA model = Model();
    {
        TurnFramesGL frames;
        frames.SetImmediate(true);
        Frame(frames, model, 0);
        EXPECT_EQ(SwapMarker(), 0);
    }
    TurnFramesGL frames;
    Frame(frames, model, 0);
    Frame(frames, model, 1);
    EXPECT_EQ(SwapMarker(), 1);
    frames.EndTurn();
    EXPECT_EQ(SwapMarker(), 0);
    Frame(frames, model, 2);
    EXPECT_EQ(SwapMarker(), 1);
}

// The light's settings are read at a turn's first frame and kept for the
// turn's later frames: a light changed between turns lights the next turn,
// as the parts' immediate drawing lights it.
TEST_F(TurnFramesGLWindow, ANewTurnReadsTheLightAgain)
{
    PartsA model = Model();
    TurnFramesGL frames;
    const std::vector<COLORREF> first = Frame(frames, model, 0);
    frames.EndTurn();
    Profile().WriteDouble(L"OpenGL\\981020", L"Light0DiffuseR", 0.1);
    Profile().WriteDouble(L"OpenGL\\981020", L"Light0AmbientG", 0.2);
    std::vector<std::vector<COLORREF>> turned;
    for (int i = 0; i < 2; ++i)
        turned.push_back(Frame(frames, model, i));
    EXPECT_NE(turned[0], first);
    TurnFramesGL immediate;
    immediate.SetImmediate(true);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Frame(immediate, model, i), turned[i]) << "frame " << i;
}

// Shares give the pixels of one context drawing it all, frame after frame
// of one turn and in a next turn whose light changed (every context reads
// the light again).
TEST_F(TurnFramesGLWindow, SharesGiveTheOneContextsPixels)
{
    auto turns = [this](int shares) {
        PartsA model = SharedCornersModel();
        TurnFramesGL frames;
        frames.SetShares(shares);
        std::vector<std::vector<COLORREF>> got;
        for (int turn = 0; turn < 2; ++turn) {
            Profile().WriteDouble(L"OpenGL\\981020", L"Light0DiffuseR", turn ? 0.3 : 1);
            for (int i = 0; i < 2; ++i)
                got.push_back(Frame(frames, model, turn + i));
            frames.EndTurn();
        }
        return got;
    };
    const std::vector<std::vector<COLORREF>> expected = turns(1);
    // The same eye in both turns: the light changed the picture.
    EXPECT_NE(expected[1], expected[2]);
    for (const int shares : {2, 3, 4}) {
        const std::vector<std::vector<COLORREF>> got = turns(shares);
        for (size_t f = 0; f < got.size(); ++f) {
            int differ = 0;
            for (size_t p = 0; p < got[f].size(); ++p)
                differ += got[f][p] != expected[f][p];
            EXPECT_EQ(differ, 0) << shares << " shares, frame " << f;
        }
    }
}

// A blending drawing is not joined by depth: asked for shares, it is drawn
// in the window's context and gives the immediate drawing's pixels.
TEST_F(TurnFramesGLWindow, ABlendingDrawingStaysInOneContext)
{
    Profile().WriteInt(L"Debug", L"OpenGL_AlphaSupport", 1);
    PartsA model = SharedCornersModel();
    TurnFramesGL immediate;
    immediate.SetImmediate(true);
    const std::vector<COLORREF> expected = Frame(immediate, model, 0);
    TurnFramesGL frames;
    frames.SetShares(4);
    EXPECT_EQ(Frame(frames, model, 0), expected);
    EXPECT_EQ(frames.RecordedShares(), 1);
}

// Unless told, a model is drawn in shares from kSharesFrom primitives on,
// one a processor up to four.
TEST(TurnFramesGL, SharesUnlessToldFollowTheModelsSize)
{
    const size_t from = TurnFramesGL::kSharesFrom;
    const struct {
        size_t primitives;
        unsigned processors;
        int shares;
    } cases[] = {{0, 8, 1}, {from - 1, 8, 1}, {from, 8, 4}, {from * 4, 64, 4}, {from, 5, 4}, {from, 4, 4},
                 {from, 3, 3}, {from, 2, 2}, {from, 1, 1}, {from, 0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(TurnFramesGL::AutomaticShares(c.primitives, c.processors), c.shares)
            << c.primitives << " primitives, " << c.processors << " processors";
}
