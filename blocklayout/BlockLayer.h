// The drawing layers of a block layout: the 32 palette-colour layers of
// LayerC and eight named layers. A placed part or a 3D dimension is drawn
// when the layer of its colour is on; the named layers switch the names,
// joints, dimensions, join points and link lines. BlockLayer serves the menu
// of one window for one layout, so that only colours some placed part uses
// can be switched off.
#pragma once

#include "draw2d/Layer.h"

class BlockLay;
class CWnd;

// The named layers.
inline constexpr const wchar_t* kLayerName = L"LayerName";
inline constexpr const wchar_t* kLayerMeji = L"LayerMeji";
inline constexpr const wchar_t* kLayerSize3 = L"LayerSize3";
inline constexpr const wchar_t* kLayerSvtx = L"LayerSvtx";
inline constexpr const wchar_t* kLayerLinkNormal = L"LayerLinkNormal";
inline constexpr const wchar_t* kLayerLinkError = L"LayerLinkError";
inline constexpr const wchar_t* kLayerLinkCompo = L"LayerLinkCompo";
inline constexpr const wchar_t* kLayerLinkSymmet = L"LayerLinkSymmet";

class BlockLayer : public LayerC {
public:
    BlockLayer() = default;
    const char* GetClassName() const override { return "BlockLayer"; }

    // LayerC's handling; then, with a bound layout, every colour layer that
    // is off while no placed part has that colour is switched on again. 1.
    int OnMenuCommand(MSG* msg) override;
    // LayerC's update (check mark, colour name); then, with a bound layout,
    // the item is enabled when the layout has parts of the colour or the
    // colour's layer is off, else disabled. 1 (0 without an item).
    int UpdateColorMenuItem(CCmdUI* cmdUI, int color) override;
    // Stores the window and the layout (neither owned); rebinding to another
    // window or another layout is reported in a message box first. 1.
    virtual int Bind(CWnd* wnd, BlockLay* layout);

    CWnd* GetBoundWnd() const { return m_boundWnd; }
    BlockLay* GetLayout() const { return m_layout; }

protected:
    CWnd* m_boundWnd = nullptr;
    BlockLay* m_layout = nullptr;
};

// The layer table with the eight named layers added after the colour
// layers: "LayerSize3" on, the others off.
class BlockLyL : public BlockLayer {
public:
    BlockLyL();
    const char* GetClassName() const override { return "BlockLyL"; }

    // LayerC's handling, as 0 or 1.
    int OnUpdateMenu(CCmdUI* cmdUI) override;
    // BlockLayer's handling, as 0 or 1.
    int OnMenuCommand(MSG* msg) override;
};
