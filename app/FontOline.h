// The text-input dialog (template 129, "文字列入力"): the user types a text
// and picks a face; the view shows its glyph outlines live; OK hands the
// outline sets, the face and the text to the caller. The "@" check writes
// vertically with the "@" faces.
#pragma once

#include <string>

#include "geometry/PLF.h"
#include "outline/TextOutlines.h"
#include "parts/PartsA.h"
#include "platform/Dialog.h"

// The window text of the handle read into a zeroed buffer of its length
// + 2 characters, up to the first NUL; empty for a null handle or one that
// is not a window.
std::wstring GetWindowTextStr(HWND hwnd);

// The dialog's template: controls 1 OK, 2 Cancel (hidden), 1010 "@",
// 1008 the face box, 1006 the text box, 1000 the view.
DialogTemplate FontOlineTemplate();

class CFontOline : public CDialog {
public:
    explicit CFontOline(CWnd* owner = nullptr);
    ~CFontOline() override;
    const char* GetClassName() const override { return "CFontOline"; }

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Builds the outlines first when the cache is empty (the view may not
    // have painted since the last change), records the face as recent and
    // ends with IDOK.
    void OnOK() override;
    BOOL OnCommand(int id, int code) override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;

    void OnTextUpdate();
    void OnFontSelChange();
    void OnFontEditChange();
    void OnVertical();

    // The outline cache: one PLF_List per glyph, turned for vertical
    // writing; empty means the next paint rebuilds it.
    PLF_Sets m_outlines;
    // The parts the view draws, rebuilt with the cache.
    PartsA m_model;
    // The face the cache was last asked with.
    std::wstring m_faceInUse;
    CEdit m_edit;
    CStatic m_view;
    CComboBox m_face;
    std::wstring m_text;
    int m_vertical = 0;
    std::wstring m_faceName;

private:
    // The face of the face box: the selected item, else its edit text.
    std::wstring FaceBoxText();
    // Sets the face in use and fills an empty cache (and the model) on dc.
    void BuildOutlines(CDC* dc);
    // The model fitted into the view's client area on dc, seen from its
    // default eye (from above for the flat outlines).
    void DrawModel(CDC* dc);
    void Invalidate();
    void RepaintView();
    void Layout();

    GlyphListCache m_glyphs;
};
