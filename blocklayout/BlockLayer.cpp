/*
 * Keeps colour layers on for colours that no placed part has, and sets up the named layers with
 * their starting states. Menu handling goes through LayerC first and then through a step that asks
 * the bound layout for part counts. Without a layout from Bind only LayerC's handling applies.
 */
#include "blocklayout/BlockLayer.h"

#include "blocklayout/BlockLay.h"
#include "system/LogMessage.h"

namespace {

constexpr int kPaletteColours = 32;
// Not a palette entry: the named layers have no colour of their own.
constexpr int kNoPaletteColour = 240;

} // namespace

int BlockLayer::OnMenuCommand(MSG* msg)
{
    // LayerC applies the switch first, so the loop below sees the new state and can turn an unused
    // colour back on.
    LayerC::OnMenuCommand(msg);
    if (!m_layout)
        return 1;
    // Only colours some placed part uses may stay switched off.
    for (int colour = 0; colour < kPaletteColours; ++colour)
        if (!IsOnColor(colour) && m_layout->GetBLInf().CountPartsOfColour(colour) == 0)
            ShowColor(colour);
    return 1;
}

int BlockLayer::UpdateColorMenuItem(CCmdUI* cmdUI, int color)
{
    if (!LayerC::UpdateColorMenuItem(cmdUI, color))
        return 0;
    // A layer that is off stays selectable even without parts, so it can be switched on again.
    if (m_layout)
        cmdUI->Enable(m_layout->GetBLInf().CountPartsOfColour(color) > 0 || !IsOnColor(color));
    return 1;
}

int BlockLayer::Bind(CWnd* wnd, BlockLay* layout)
{
    // A first binding or the same pointer again passes silently; after a message the new pointers
    // are stored all the same.
    if (m_boundWnd && m_boundWnd != wnd)
        LogMessageBox(L"BlockLayer の    Wnd   が既に初期化されてる");
    if (m_layout && m_layout != layout)
        LogMessageBox(L"BlockLayer の BlockLay が既に初期化されてる");
    m_boundWnd = wnd;
    m_layout = layout;
    return 1;
}

BlockLyL::BlockLyL()
{
    struct Named {
        const wchar_t* name;
        int colour;
        bool on;
    };
    static constexpr Named kNamed[] = {
        {kLayerName, kNoPaletteColour, false},     {kLayerMeji, kNoPaletteColour, false},
        {kLayerSize3, kNoPaletteColour, true},     {kLayerSvtx, kNoPaletteColour, false},
        {kLayerLinkNormal, 13, false},             {kLayerLinkError, 9, false},
        {kLayerLinkCompo, 3, false},               {kLayerLinkSymmet, 10, false},
    };
    for (const Named& layer : kNamed) {
        Add(layer.name, layer.colour);
        if (!layer.on)
            Hide(layer.name);
    }
}

int BlockLyL::OnUpdateMenu(CCmdUI* cmdUI)
{
    return LayerC::OnUpdateMenu(cmdUI) ? 1 : 0;
}

int BlockLyL::OnMenuCommand(MSG* msg)
{
    return BlockLayer::OnMenuCommand(msg) ? 1 : 0;
}
