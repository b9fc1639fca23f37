// Windows of the GUI layer. A handle (HWND) names a live widget through the
// layer's handle table, so the handle of a closed window answers IsWindow
// false instead of dangling. CWnd is the program's view of one window; its
// geometry members are virtual so that tests can stand in a window of their
// own. Rectangles are screen pixels (device-independent) unless a member says
// client or workspace coordinates.
#pragma once

#include <memory>
#include <vector>

#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/WinGdiTypes.h"
#include "platform/WinTypes.h"

// Show states of a window placement.
constexpr UINT SW_HIDE = 0;
constexpr UINT SW_SHOWNORMAL = 1;
constexpr UINT SW_SHOWMINIMIZED = 2;
constexpr UINT SW_SHOWMAXIMIZED = 3;
constexpr UINT SW_SHOW = 5;
constexpr UINT SW_RESTORE = 9;
// Placement flags.
constexpr UINT WPF_SETMINPOSITION = 0x1;
constexpr UINT WPF_RESTORETOMAXIMIZED = 0x2;

class CDC;
class CFont;
struct IconImage;
using HICON = IconImage*;

struct WINDOWPLACEMENT {
    UINT length = sizeof(WINDOWPLACEMENT);
    UINT flags = 0;
    UINT showCmd = 0;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

// True while the handle names a live window (an own widget or a registered
// peer window of another process, see PeerWindows.h).
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
// The window's class name / title into a buffer of count characters (cut,
// NUL-ended); the number of characters copied, 0 for a dead handle.
int GetClassNameW(HWND hwnd, wchar_t* buffer, int count);
// A control's text is its contents (an edit field, the edit field of a
// combo box, a label, a button); other windows give their title.
int GetWindowTextW(HWND hwnd, wchar_t* buffer, int count);
// The length of that text in characters; 0 for a dead handle.
int GetWindowTextLengthW(HWND hwnd);

// SetWindowPos: the flags and the place in the stacking order (the top).
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
inline const HWND HWND_TOP = nullptr;
// Moves (x, y: in the parent's client area, or on the screen), sizes and
// raises an own window as the flags allow; without SWP_NOACTIVATE a
// top-level window is also activated. Only HWND_TOP places it in the
// stacking order. FALSE for a handle of no own window.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);

class CWnd : public CObject {
public:
    CWnd();
    // Destroys the window this object created (not one it was attached to).
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    const char* GetClassName() const override { return "CWnd"; }

    // Makes a plain window: top-level without a parent, its client area at
    // rect (screen coordinates), else a child at rect in the parent's client
    // coordinates.
    // Hidden until ShowWindow. FALSE without an application object or when
    // this object already has a window.
    virtual BOOL Create(const wchar_t* title, const RECT& rect, CWnd* parent = nullptr);
    // Closes the window (its children with it); TRUE when there was one.
    virtual BOOL DestroyWindow();
    // Names an existing window without owning it (nullptr: none).
    void Attach(HWND hwnd) { m_hWnd = hwnd; m_owned = false; }
    HWND Detach();

    // The handle, or nullptr when this object has no live window.
    virtual HWND GetSafeHwnd() const;
    // The frame rectangle in screen coordinates; FALSE without a window.
    virtual BOOL GetWindowRect(LPRECT rect) const;
    // (0, 0, width, height) of the client area; empty without a window.
    virtual void GetClientRect(LPRECT rect) const;
    virtual void ScreenToClient(LPPOINT point) const;
    virtual void ScreenToClient(LPRECT rect) const;
    virtual void ClientToScreen(LPPOINT point) const;
    // Moves the frame (top-level window, screen coordinates) or the child
    // (parent's client coordinates).
    virtual void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    virtual BOOL IsIconic() const;
    virtual BOOL IsZoomed() const;
    // Show state from the window state (minimised 2, maximised 3, else 1);
    // the normal rectangle is the normal frame in workspace coordinates
    // (screen minus the primary monitor's work-area origin).
    virtual BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;
    // SW_SHOWMAXIMIZED, or SW_RESTORE with WPF_RESTORETOMAXIMIZED, shows the
    // window maximised over the normal rectangle; SW_SHOWMINIMIZED
    // minimises; any other state shows it normal at that rectangle.
    virtual BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement);
    virtual BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    // Enables or disables input to the window; TRUE when it was disabled
    // before, FALSE otherwise or without a window.
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    virtual void SetWindowText(const wchar_t* text);
    virtual CString GetWindowText() const;
    // Shows the icon as the window's big (TRUE) or small icon; the icon
    // stays the caller's and must outlive the window's use of it. The icon
    // set before for that size, null at first or without a window.
    HICON SetIcon(HICON icon, BOOL big);
    // The icon set for that size, else null.
    HICON GetIcon(BOOL big) const;
    void Invalidate(BOOL erase = TRUE);
    // The whole client area when rect is null; TRUE with a window.
    BOOL InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    // FALSE stops repainting (and the layout work of item views) until
    // TRUE, which repaints once.
    void SetRedraw(BOOL redraw = TRUE);
    CWnd* GetParent() const;
    // The control of this window (at any depth) made with the id, through
    // the CWnd that made it; null when none.
    CWnd* GetDlgItem(int id) const;
    // The id the control was made with, 0 for other windows.
    int GetDlgCtrlID() const;

    // A device context on the client area: a picture of the client's size
    // at the window's DPI with the window's own font selected, so that it
    // measures as the window shows text. Null without a window. The DC lives
    // until ReleaseDC or this object's end.
    virtual CDC* GetDC();
    // Frees a DC that GetDC of this object gave; 1, else 0.
    int ReleaseDC(CDC* dc);
    // The window shows its text in the font (face, height, weight, italic);
    // nothing for a null or uncreated font.
    void SetFont(const CFont* font, BOOL redraw = TRUE);

    // The CWnd that created the window of the handle, else nullptr.
    static CWnd* FromHandlePermanent(HWND hwnd);

    HWND m_hWnd = nullptr;

protected:
    // Takes the window of a handle the layer made for this object.
    void Own(HWND hwnd);
    bool m_owned = false;

private:
    std::vector<std::unique_ptr<CDC>> m_dcs;
};
