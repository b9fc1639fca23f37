// The layout's drawing layers: the named layers of a fresh table, the
// colour menu of a bound layout (only colours some placed part uses stay
// switched off) and the messages of a second binding.
#include <gtest/gtest.h>

#include "blocklayout/BlockLay.h"
#include "blocklayout/BlockLayer.h"
#include "draw2d/Color16.h"
#include "tests/blocklayout/LayoutBuilders.h"
#include "platform/Utf8.h"
#include "tests/common/MessageBoxRecorder.h"

namespace {

using layouttest::ColouredPart;

constexpr int kRed = 5;

} // namespace

TEST(BlockLayer, NamedLayersOfAFreshTable)
{
    // Each row gives a layer's colour number and its first on state; LayerSize3 is the one named
    // layer that starts on.
    BlockLyL layers;
    const struct {
        const wchar_t* name;
        int colour;
        int on;
    } named[] = {
        {L"LayerName", 240, 0},      {L"LayerMeji", 240, 0},      {L"LayerSize3", 240, 1},
        {L"LayerSvtx", 240, 0},      {L"LayerLinkNormal", 13, 0}, {L"LayerLinkError", 9, 0},
        {L"LayerLinkCompo", 3, 0},   {L"LayerLinkSymmet", 10, 0},
    };
    for (const auto& layer : named) {
        EXPECT_EQ(layer.on, layers.IsOn(layer.name)) << WideToUtf8(layer.name);
        EXPECT_EQ(int(Color32ToRGB(layer.colour)), layers.GetRGB(layer.name)) << WideToUtf8(layer.name);
    }
    // The colour switches are separate from the named layers: colour 3 is on here although
    // LayerLinkCompo, which has colour 3, is off.
    for (int colour = 0; colour < 32; ++colour)
        EXPECT_EQ(1, layers.IsOnColor(colour)) << colour;
    EXPECT_EQ(32 + 8, layers.GetCount());
}

TEST(BlockLayer, OnlyUsedColoursStayOff)
{
    BlockLay layout;
    layout.AddPart(ColouredPart(kRed));
    // The null between the two red parts must upset neither the command nor the colours it leaves
    // off.
    layout.AddPart(nullptr);
    layout.AddPart(ColouredPart(kRed));
    BlockLyL layers;
    layers.Bind(nullptr, &layout);
    // With all 32 switched off first, each 1 found after the command was set by it, and the 0 of
    // kRed shows a colour it left alone.
    for (int colour = 0; colour < 32; ++colour)
        layers.HideColor(colour);
    MSG msg;
    msg.message = WM_COMMAND;
    EXPECT_EQ(1, layers.OnMenuCommand(&msg));
    for (int colour = 0; colour < 32; ++colour)
        EXPECT_EQ(colour == kRed ? 0 : 1, layers.IsOnColor(colour)) << colour;

    // An item is greyed in one case of the four, unused and on. The check mark follows the on
    // state even then.
    const struct {
        int colour;
        bool on;
        BOOL enabled;
    } items[] = {
        {kRed, false, TRUE},  // used and off
        {kRed, true, TRUE},   // used and on
        {7, true, FALSE},     // unused: cannot be switched off
        {7, false, TRUE},     // unused but off: can be switched on
    };
    for (const auto& item : items) {
        layers.SetColor(item.colour, item.on);
        // A new object for each row, so that the enabled state and check mark of one row cannot
        // carry over to the next.
        CCmdUI ui(100, nullptr);
        EXPECT_EQ(1, layers.UpdateColorMenuItem(&ui, item.colour));
        EXPECT_EQ(item.enabled, ui.IsEnabled()) << item.colour << " " << item.on;
        EXPECT_EQ(item.on ? 1 : 0, ui.GetCheck());
    }
}

TEST(BlockLayer, RebindingIsReportedOnlyForAnotherTarget)
{
    MessageBoxRecorder boxes;
    // Binding only keeps the pointers.
    BlockLay* a = reinterpret_cast<BlockLay*>(0x100);
    BlockLay* b = reinterpret_cast<BlockLay*>(0x200);
    // Made-up addresses that must not be dereferenced; they just have to differ from one another.
    CWnd* w1 = reinterpret_cast<CWnd*>(0x10);
    CWnd* w2 = reinterpret_cast<CWnd*>(0x20);
    BlockLayer layers;
    EXPECT_EQ(1, layers.Bind(w1, a));
    EXPECT_EQ(1, layers.Bind(w1, a));
    EXPECT_TRUE(boxes.Texts().empty()) << "the same window and layout again";
    layers.Bind(w2, b);
    // An ASSERT, because the two texts are indexed next. Changing both targets gives one message
    // each, the window's first.
    ASSERT_EQ(2u, boxes.Texts().size());
    EXPECT_EQ(L"BlockLayer の    Wnd   が既に初期化されてる", boxes.Texts()[0]);
    EXPECT_EQ(L"BlockLayer の BlockLay が既に初期化されてる", boxes.Texts()[1]);
    EXPECT_EQ(w2, layers.GetBoundWnd()) << "bound afresh all the same";
    EXPECT_EQ(b, layers.GetLayout());
}
