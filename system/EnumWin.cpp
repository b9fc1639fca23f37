/*
 * Collects top-level windows into three parallel lists and searches them by text. Enumerate passes
 * the object through the callback parameter, AddOne hands each window to AddWindow, and one index
 * then addresses handle, class name and title alike.
 */
#include "system/EnumWin.h"

#include <algorithm>

#include "platform/PeerWindows.h"
#include "platform/Wnd.h"

namespace {

constexpr int kTextChars = 1000;

BOOL AddOne(HWND hwnd, LPARAM param)
{
    reinterpret_cast<EnumWin*>(param)->AddWindow(hwnd);
    return TRUE;
}

bool Contains(const CString& text, const wchar_t* part)
{
    return text.Std().find(part) != std::wstring::npos;
}

} // namespace

int EnumWin::SetVisibleOnly(int flag)
{
    // Does not touch a list already filled; the flag takes effect at the next Enumerate.
    m_visibleOnly = flag;
    return 1;
}

int EnumWin::GetCount()
{
    if (m_handles.empty())
        Enumerate();
    return static_cast<int>(m_handles.size());
}

HWND EnumWin::GetWindow(int index) const
{
    return index >= 0 && size_t(index) < m_handles.size() ? m_handles[index] : nullptr;
}

CString EnumWin::GetClassName(int index) const
{
    return index >= 0 && index < m_classNames.GetSize() ? m_classNames[index] : CString();
}

CString EnumWin::GetTitle(int index) const
{
    return index >= 0 && index < m_titles.GetSize() ? m_titles[index] : CString();
}

bool EnumWin::Find(const wchar_t* text, int* index, int start)
{
    const int count = GetCount();
    // A negative start begins at 0, and a null text skips the loop and counts as not found.
    for (int i = std::max(start, 0); text && i < count; ++i)
        if (Contains(GetTitle(i), text) || Contains(GetClassName(i), text)) {
            if (index)
                *index = i;
            return true;
        }
    if (index)
        *index = count;
    return false;
}

int EnumWin::CountMatches(const wchar_t* text)
{
    int matches = 0;
    int at = 0;
    // Each search resumes behind the last hit: hits at 2 and 5 give starts 0, 3 and 6, so 2
    // matches.
    for (int start = 0; Find(text, &at, start); start = at + 1)
        ++matches;
    return matches;
}

int EnumWin::Enumerate()
{
    m_handles.clear();
    m_classNames.RemoveAll();
    m_titles.RemoveAll();
    EnumWindows(&AddOne, reinterpret_cast<LPARAM>(this));
    return 1;
}

int EnumWin::AddWindow(HWND hwnd)
{
    if (m_visibleOnly && !IsWindowVisible(hwnd))
        return 1;
    wchar_t className[kTextChars];
    wchar_t title[kTextChars];
    // A window without a readable name is still added, with an empty text.
    if (GetClassNameW(hwnd, className, kTextChars) == 0)
        className[0] = L'\0';
    if (GetWindowTextW(hwnd, title, kTextChars) == 0)
        title[0] = L'\0';
    // The three lists must grow together, or the indexes no longer match.
    m_handles.push_back(hwnd);
    m_classNames.Add(CString(className));
    m_titles.Add(CString(title));
    return 1;
}
