/*
 * Shows the typed text as glyph outlines and keeps a cache of them in step with the controls. A
 * change in the text, face or "@" check reads the controls into the members, empties m_outlines
 * and makes the view repaint. OnPaint then has BuildOutlines refill the cache and the model, and
 * DrawModel draws the model. A resize leaves the cache alone and only draws again. OnOK takes the
 * same path when no paint has filled the cache yet.
 */
#include "app/FontOline.h"

#include "app/FontChoices.h"
#include "outline/PLFParts.h"
#include "system/Profile.h"

namespace {

constexpr int kView = 1000;
constexpr int kText = 1006;
constexpr int kFace = 1008;
constexpr int kVertical = 1010;
constexpr int kMargin = 5;
// Half of pi: a quarter turn in radians.
constexpr double kQuarterTurn = 1.5707963267948966;

bool IsAtFaceName(const std::wstring& s) { return !s.empty() && s[0] == L'@'; }

bool HasWindow(const CWnd& w) { return w.GetSafeHwnd() != nullptr; }

// The control's rectangle in the dialog's client coordinates.
CRect ClientRectOf(const CWnd& dialog, const CWnd& control)
{
    CRect r;
    control.GetWindowRect(&r);
    dialog.ScreenToClient(&r);
    return r;
}

} // namespace

std::wstring GetWindowTextStr(HWND hwnd)
{
    if (!hwnd || !IsWindow(hwnd))
        return {};
    const int length = GetWindowTextLengthW(hwnd);
    // The buffer is zeroed and longer than the text, so a NUL is found even if the call copies
    // less than announced or nothing at all.
    std::wstring buffer(size_t(length) + 2, L'\0');
    GetWindowTextW(hwnd, buffer.data(), length + 2);
    return buffer.substr(0, buffer.find(L'\0'));
}

DialogTemplate FontOlineTemplate()
{
    DialogTemplate t;
    t.caption = L"文字列入力";
    t.fontFace = L"ＭＳ Ｐゴシック";
    t.fontPoints = 9;
    t.cx = 228;
    t.cy = 330;
    t.resizable = true;
    t.items = {
        {IDOK, DialogItemKind::DefPushButton, L"OK", 174, 6, 50, 14, false},
        {IDCANCEL, DialogItemKind::PushButton, L"Cancel", 174, 24, 50, 14, true},
        {kVertical, DialogItemKind::PushLikeCheckBox, L"@", 4, 7, 15, 11, false},
        {kFace, DialogItemKind::DropDownCombo, L"", 21, 6, 150, 531, false},
        {kText, DialogItemKind::MultiLineEdit, L"", 0, 24, 198, 70, false},
        {kView, DialogItemKind::BlackFrame, L"", 0, 97, 198, 140, false},
    };
    return t;
}

CFontOline::CFontOline(CWnd* owner) : CDialog(FontOlineTemplate(), owner) {}

CFontOline::~CFontOline() = default;

void CFontOline::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kText, m_edit);
    DDX_Control(dx, kView, m_view);
    DDX_Control(dx, kFace, m_face);
    DDX_Text(dx, kText, m_text);
    DDX_Check(dx, kVertical, m_vertical);
    DDX_CBString(dx, kFace, m_faceName);
}

BOOL CFontOline::OnInitDialog()
{
    // The base call comes first because its data exchange attaches the control members; Layout and
    // FillComboBox skip controls that have no window.
    CDialog::OnInitDialog();
    Layout();
    const FaceNames choices = HorizontalFontChoices();
    FillComboBox(choices, &m_face);
    if (!choices.empty()) {
        // Recent faces lead the choices, so this is the face used last if it is still installed.
        m_faceName = choices.front();
        UpdateData(FALSE);
    }
    Profile().RestoreDialogPosition(this, L"CFontOline");
    // Typing starts in the text box; FALSE keeps that focus.
    GotoDlgCtrl(&m_edit);
    return FALSE;
}

BOOL CFontOline::OnCommand(int id, int code)
{
    if (id == kText && code == EN_UPDATE)
        OnTextUpdate();
    else if (id == kFace && code == CBN_SELCHANGE)
        OnFontSelChange();
    else if (id == kFace && code == CBN_EDITCHANGE)
        OnFontEditChange();
    else if (id == kVertical && code == BN_CLICKED)
        OnVertical();
    else
        return FALSE;
    return TRUE;
}

void CFontOline::Layout()
{
    if (!HasWindow(*this))
        return;
    CRect client;
    GetClientRect(&client);
    // A size message can arrive before the controls are attached, hence the window checks. The
    // text box keeps its top and height and takes the client width less both margins: 390 for a
    // client 400 wide.
    if (HasWindow(m_edit)) {
        const CRect r = ClientRectOf(*this, m_edit);
        m_edit.MoveWindow(client.left + kMargin, r.top, client.Width() - 2 * kMargin, r.Height());
    }
    if (HasWindow(m_view)) {
        // The view keeps its top and reaches down to the margin: with its top at 160 and the
        // client bottom at 500 it becomes 335 high.
        const CRect r = ClientRectOf(*this, m_view);
        m_view.MoveWindow(client.left + kMargin, r.top, client.Width() - 2 * kMargin,
                          client.bottom - kMargin - r.top);
    }
}

void CFontOline::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    Layout();
    RepaintView();
}

void CFontOline::RepaintView()
{
    if (!HasWindow(m_view))
        return;
    // Hiding and showing the view makes it due for painting, which leads to OnPaint.
    m_view.ShowWindow(SW_HIDE);
    m_view.ShowWindow(SW_SHOW);
}

void CFontOline::Invalidate()
{
    if (!HasWindow(m_view))
        return;
    // The members must be read before the repaint, since BuildOutlines takes the text from m_text.
    // The cache must be empty by then too, or the old outlines would be drawn again. The glyph
    // cache is kept from one keystroke to the next.
    UpdateData(TRUE);
    m_outlines.clear();
    RepaintView();
}

void CFontOline::OnTextUpdate() { Invalidate(); }

void CFontOline::OnFontSelChange() { Invalidate(); }

void CFontOline::OnFontEditChange() { Invalidate(); }

void CFontOline::OnVertical()
{
    if (!HasWindow(m_view))
        return;
    UpdateData(TRUE);
    const std::wstring old = m_faceName;
    const FaceNames choices = m_vertical ? VerticalFontChoices() : HorizontalFontChoices();
    // Clearing takes away only the "@" that checking put in front.
    const std::wstring name = m_vertical ? L"@" + old : IsAtFaceName(old) ? old.substr(1) : old;
    // The box is refilled first and the name put back afterwards, so the refill cannot wipe the
    // face shown.
    FillComboBox(choices, &m_face);
    m_faceName = name;
    UpdateData(FALSE);
    m_outlines.clear();
    m_glyphs.Clear();
    RepaintView();
}

std::wstring CFontOline::FaceBoxText()
{
    // The selected item is asked before the edit text, because on CBN_SELCHANGE the edit part may
    // still show the previous face. A typed name has no selection, and then the window text
    // counts.
    const int sel = ComboGetCurSel(m_face);
    if (sel == CB_ERR)
        return GetWindowTextStr(m_face.GetSafeHwnd());
    CString text;
    m_face.GetLBText(sel, text);
    return std::wstring(text);
}

void CFontOline::BuildOutlines(CDC* dc)
{
    std::wstring face = FaceBoxText();
    // A face that starts with "@" is written vertically even when the check is off; with the check
    // on, a missing "@" is added.
    const bool vertical = m_vertical || IsAtFaceName(face);
    if (m_vertical && !IsAtFaceName(face))
        face = L"@" + face;
    // Set ahead of the early return, so OnOK records the current face even when the outlines are
    // reused.
    m_faceInUse = face;
    if (!m_outlines.empty())
        return;
    // A copy: progress output while outlining may let a keystroke change m_text.
    const std::wstring text = m_text;
    m_outlines = TextToOutlines(dc, text, 0, face, 0, 0, 0, 0, 0, &m_glyphs);
    // Turned before the model is made, so the cached outlines and the drawn parts face the same
    // way.
    if (vertical)
        m_outlines = RotateOutlineSets(m_outlines, {0, 0, -kQuarterTurn});
    m_model = OutlineSetsToPartsA(m_outlines);
}

void CFontOline::DrawModel(CDC* dc)
{
    if (m_model.GetCount() == 0)
        return;
    CRect r;
    m_view.GetClientRect(&r);
    // Inside the frame line, which the view draws over its picture.
    r.DeflateRect(1, 1);
    m_model.DrawDefaultEye(dc, r);
}

void CFontOline::OnPaint()
{
    // The paint context erases the view; the model is drawn on it at every
    // paint, rebuilt or not, so a resize or an uncovering shows it again.
    CPaintDC view(&m_view);
    BuildOutlines(&view);
    DrawModel(&view);
}

void CFontOline::OnOK()
{
    UpdateData(TRUE);
    if (m_outlines.empty()) {
        // Outlining needs a device context. The block releases it before the dialog ends, and
        // BuildOutlines also sets m_faceInUse for the line below.
        CPaintDC view(&m_view);
        BuildOutlines(&view);
    }
    AddRecentFont(m_faceInUse);
    CDialog::OnOK();
}

void CFontOline::OnDestroy()
{
    CDialog::OnDestroy();
    // The window still exists while its destroy message is handled, so its position can be read.
    // The key must match the one OnInitDialog restores from.
    Profile().SaveDialogPosition(this, L"CFontOline");
}
