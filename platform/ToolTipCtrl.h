// The tooltip control. The control keeps one tool
// per window and id; relayed mouse moves show the tool's text at the
// cursor while the control is active (QToolTip, with an application
// object). A tool added with LPSTR_TEXTCALLBACK asks its text callback
// when it has no text set.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/CmdUI.h"
#include "platform/Messages.h"
#include "platform/WinGdiTypes.h"
#include "platform/WinTypes.h"

class CWnd;

constexpr UINT TTM_ACTIVATE = 0x0401;
constexpr UINT TTM_RELAYEVENT = 0x0407;

// The text argument that makes a tool ask for its text when needed.
inline wchar_t* const LPSTR_TEXTCALLBACK = reinterpret_cast<wchar_t*>(-1);

class CToolTipCtrl {
public:
    CToolTipCtrl() = default;
    virtual ~CToolTipCtrl() = default;
    CToolTipCtrl(const CToolTipCtrl&) = delete;
    CToolTipCtrl& operator=(const CToolTipCtrl&) = delete;

    // Binds the control to the window; FALSE for a null window or a second
    // Create.
    virtual BOOL Create(CWnd* parent, DWORD style = 0);
    bool IsCreated() const { return m_parent != nullptr; }
    // A tool of the window with the id over the rectangle (null: the whole
    // client area), its text or LPSTR_TEXTCALLBACK. FALSE before Create.
    virtual BOOL AddTool(CWnd* wnd, const wchar_t* text, const RECT* rect, UINT id);
    virtual void UpdateTipText(const wchar_t* text, CWnd* wnd, UINT id);
    // Shows nothing while inactive.
    virtual void Activate(BOOL active);
    // Mouse messages for the control: a move shows the text of the tool
    // under the point, others hide it.
    virtual void RelayEvent(const MSG* msg);
    // TTM_ACTIVATE (wParam the flag) and TTM_RELAYEVENT (lParam a MSG*).
    LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Asked for the text of a callback tool (window and id).
    void SetTextCallback(std::function<std::wstring(CWnd*, UINT)> callback) { m_callback = std::move(callback); }

    BOOL IsActive() const { return m_active; }
    // The text shown for the tool now (its set text, else the callback's).
    std::wstring GetToolText(CWnd* wnd, UINT id) const;
    // The text the last relayed move showed; empty when hidden.
    const std::wstring& GetShownText() const { return m_shown; }
    int GetRelayedCount() const { return m_relayed; }

private:
    struct Tool {
        bool callback = false;
        std::wstring text;
        bool whole = true;
        RECT rect;
    };
    CWnd* m_parent = nullptr;
    std::map<std::pair<CWnd*, UINT>, Tool> m_tools;
    BOOL m_active = TRUE;
    std::function<std::wstring(CWnd*, UINT)> m_callback;
    std::wstring m_shown;
    int m_relayed = 0;
};
