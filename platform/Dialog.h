// Modal dialogs: CDialog over the toolkit's modal dialog, built from a
// template laid out in dialog units of the template's font, with data
// exchange between members and controls, control notifications as
// command codes, and paint contexts for a control's paint.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/CDC.h"
#include "platform/Controls.h"
#include "platform/DragDrop.h"
#include "platform/MessageBox.h"
#include "platform/Wnd.h"

// Notification codes, as WM_COMMAND carries them.
constexpr int BN_CLICKED = 0;
constexpr int CBN_SELCHANGE = 1;
constexpr int CBN_EDITCHANGE = 5;
constexpr int EN_UPDATE = 0x400;

// Size kinds of OnSize.
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;

enum class DialogItemKind {
    DefPushButton,
    PushButton,
    // An auto check box that looks like a push button.
    PushLikeCheckBox,
    // An editable combo box whose list keeps the order items are added in.
    DropDownCombo,
    // Bordered, several lines, vertical scroll bar, Return makes a line.
    MultiLineEdit,
    // A static frame drawn in black; the dialog's OnPaint paints inside it.
    BlackFrame,
    // A static text, centred.
    CenteredStatic,
    // A static showing the icon resource `icon` (LoadIconW) at its own size
    // (the item's size is not used, as for an icon control).
    Icon,
};

struct DialogItem {
    int id = 0;
    DialogItemKind kind = DialogItemKind::PushButton;
    std::wstring text;
    // Position and size in dialog units.
    int x = 0, y = 0, cx = 0, cy = 0;
    bool hidden = false;
    // Icon: the resource id.
    UINT icon = 0;
};

struct DialogTemplate {
    std::wstring caption;
    std::wstring fontFace;
    int fontPoints = 9;
    // Client size in dialog units.
    int cx = 0, cy = 0;
    // A sizing border and minimise and maximise boxes.
    bool resizable = false;
    // Files dropped on the dialog come to OnDropFiles.
    bool acceptFiles = false;
    std::vector<DialogItem> items;
};

// Pixels of one dialog unit's base: the average width of the letters A-Z
// and a-z and the cell height of the font (face, points at 96 DPI).
SIZE DialogBaseUnits(const std::wstring& face, int points);

class CDialog;

class CDataExchange {
public:
    CDataExchange(CDialog* dialog, BOOL save) : m_pDlgWnd(dialog), m_bSaveAndValidate(save) {}
    CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};

// The control's text (an edit's contents).
void DDX_Text(CDataExchange* dx, int id, std::wstring& value);
// 0 or 1 for a check box.
void DDX_Check(CDataExchange* dx, int id, int& value);
// Saving: the edit field's text. Loading: selects the first item that
// begins with the value, ignoring case, else sets the edit field's text
// with no item selected.
void DDX_CBString(CDataExchange* dx, int id, std::wstring& value);
// Binds the member to the control's window.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

// A multi-line edit control: its window text is its contents.
class CEdit : public CWnd {
public:
    const char* GetClassName() const override { return "CEdit"; }
    void SetWindowText(const wchar_t* text) override;
    CString GetWindowText() const override;
};

// The selected item of a combo box, CB_ERR when none (the user typed
// into its edit field since the last selection) or without a window.
int ComboGetCurSel(const CComboBox& combo);

// A dialog run modally from its template. Controls are made when the
// dialog runs and live until DoModal returns; members bound by DDX_Control
// then have no window.
class CDialog : public CWnd {
public:
    CDialog(DialogTemplate tmpl, CWnd* parent = nullptr);
    ~CDialog() override;
    const char* GetClassName() const override { return "CDialog"; }

    // Builds the dialog, exchanges data (loading) in OnInitDialog, runs it
    // until EndDialog; the result given to EndDialog (IDCANCEL when the
    // window was closed), -1 without an application object.
    virtual INT_PTR DoModal();
    // Loads the members into the controls; TRUE.
    virtual BOOL OnInitDialog();
    // Gives the control the keyboard focus (once the dialog is up, when
    // called before); an OnInitDialog that does so returns FALSE.
    void GotoDlgCtrl(CWnd* control);
    // Saves the controls into the members and ends with IDOK.
    virtual void OnOK();
    // Ends with IDCANCEL.
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* dx);
    // A control's notification (BN_CLICKED, CBN_SELCHANGE, CBN_EDITCHANGE,
    // EN_UPDATE); FALSE when not handled.
    virtual BOOL OnCommand(int id, int code);
    // The black frame asks to be painted; a CPaintDC of it draws there.
    virtual void OnPaint() {}
    virtual void OnSize(UINT type, int cx, int cy);
    // Called while the window still exists, when the dialog ends.
    virtual void OnDestroy() {}
    // Files were dropped (a template that accepts files); the handler frees
    // the list with DragFinish.
    virtual void OnDropFiles(HDROP drop) { DragFinish(drop); }

    // The window menu cannot be extended on every desktop: the item goes to
    // a context menu of the dialog (after a separator when it has items)
    // and, chosen, posts WM_SYSCOMMAND with the id to the dialog. FALSE
    // while the dialog does not run or for an empty text.
    BOOL AppendSystemMenuItem(UINT id, const wchar_t* text);
    // Exchanges data; TRUE.
    BOOL UpdateData(BOOL save = TRUE);
    void EndDialog(int result);
    // Dialog units to pixels of the template's font.
    RECT MapDialogRect(const RECT& units) const;
    const DialogTemplate& Template() const { return m_template; }

private:
    struct Impl;
    void BuildControls();
    DialogTemplate m_template;
    CWnd* m_parent = nullptr;
    std::unique_ptr<Impl> m_impl;
};

// The drop entry of a window: the running dialog of the handle, when its
// template accepts files, gets the files (local system paths) as a drop
// by the toolkit would give them (DroppedFilePaths). False when the window
// takes no drop or no name is left.
bool DropFilesOnWindow(HWND hwnd, const std::vector<std::string>& sysPaths);

// The paint context of a window: inside the paint of a dialog's black
// frame its drawing shows in the frame; elsewhere it draws into a picture
// of the window's size that is shown at the next paint.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
