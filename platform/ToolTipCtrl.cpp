/*
 * Keeps a table of tools by window and id and turns relayed mouse moves into tooltip text.
 * RelayEvent finds the tool under the point, takes its text from GetToolText and compares it with
 * m_shown, so the tooltip is touched only when the text changes. Activate and RelayEvent both
 * update m_shown before they call ShowAt.
 */
#include "platform/ToolTipCtrl.h"

#include <QApplication>
#include <QString>
#include <QToolTip>

#include "platform/Wnd.h"

namespace {

// The right and bottom edges are outside, so rectangles that touch share no point: left 0 and
// right 10 take x from 0 to 9.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The client point of a mouse message (signed 16-bit halves of lParam).
POINT ClientPoint(const MSG& msg)
{
    // The int16_t conversions below keep the sign: a half of 0xFFFF is -1, a point just left of or
    // above the client area.
    const auto v = static_cast<uint32_t>(msg.lParam);
    return POINT{int16_t(v & 0xFFFF), int16_t(v >> 16)};
}

void ShowAt(const POINT& screen, const std::wstring& text)
{
    // QToolTip needs a QApplication; with a plain QCoreApplication, or none, the cast gives null.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (text.empty())
        QToolTip::hideText();
    else
        QToolTip::showText(QPoint(screen.x, screen.y), QString::fromStdWString(text));
}

} // namespace

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD)
{
    if (!parent || m_parent)
        return FALSE;
    m_parent = parent;
    return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, const wchar_t* text, const RECT* rect, UINT id)
{
    if (!m_parent || !wnd)
        return FALSE;
    Tool tool;
    // The marker is a pointer value and not text, so it is compared by address and must never be
    // read.
    tool.callback = text == LPSTR_TEXTCALLBACK;
    if (!tool.callback && text)
        tool.text = text;
    tool.whole = rect == nullptr;
    if (rect)
        tool.rect = *rect;
    // A second tool with the same window and id replaces the first.
    m_tools[{wnd, id}] = tool;
    return TRUE;
}

void CToolTipCtrl::UpdateTipText(const wchar_t* text, CWnd* wnd, UINT id)
{
    const auto it = m_tools.find({wnd, id});
    if (it != m_tools.end())
        it->second.text = text ? text : L"";
}

void CToolTipCtrl::Activate(BOOL active)
{
    m_active = active;
    if (!active && !m_shown.empty()) {
        m_shown.clear();
        ShowAt(POINT{}, m_shown);
    }
}

std::wstring CToolTipCtrl::GetToolText(CWnd* wnd, UINT id) const
{
    const auto it = m_tools.find({wnd, id});
    if (it == m_tools.end())
        return std::wstring();
    if (it->second.text.empty() && it->second.callback && m_callback)
        return m_callback(wnd, id);
    return it->second.text;
}

void CToolTipCtrl::RelayEvent(const MSG* msg)
{
    if (!msg || !m_parent)
        return;
    ++m_relayed;
    std::wstring text;
    if (msg->message == WM_MOUSEMOVE && m_active) {
        const POINT p = ClientPoint(*msg);
        // The map is ordered by window, then id, so where tools of one window overlap the lowest
        // id wins, even if its text is empty.
        for (const auto& [key, tool] : m_tools)
            if (key.first->GetSafeHwnd() == msg->hwnd && (tool.whole || Inside(tool.rect, p.x, p.y))) {
                text = GetToolText(key.first, key.second);
                break;
            }
    }
    if (text != m_shown) {
        m_shown = text;
        ShowAt(msg->pt, m_shown);
    }
}

LRESULT CToolTipCtrl::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == TTM_ACTIVATE)
        Activate(BOOL(wParam != 0));
    else if (message == TTM_RELAYEVENT)
        RelayEvent(reinterpret_cast<const MSG*>(lParam));
    return 0;
}
