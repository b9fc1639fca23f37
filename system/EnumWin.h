// A snapshot list of top-level windows with a text search: this process's
// windows and the verified windows of cooperating programs (PeerWindows.h).
// The list is filled on the first GetCount or by Enumerate and not updated.
#pragma once

#include <vector>

#include "platform/CString.h"
#include "platform/Collections.h"
#include "platform/WinTypes.h"

class EnumWin {
public:
    EnumWin() = default;
    virtual ~EnumWin() = default;

    virtual int SetVisibleOnly(int flag);
    // Enumerates first when the list is empty.
    virtual int GetCount();
    // Null / empty out of range.
    virtual HWND GetWindow(int index) const;
    virtual CString GetClassName(int index) const;
    virtual CString GetTitle(int index) const;
    // The first window from start whose title or class name contains the
    // text (case-sensitive): true with its index; else false with the count.
    // index may be null.
    virtual bool Find(const wchar_t* text, int* index, int start);
    virtual int CountMatches(const wchar_t* text);
    // Empties the lists and adds every window; 1.
    virtual int Enumerate();
    virtual int IsVisibleOnly() const { return m_visibleOnly; }
    // Adds the window unless visible-only skips it: its class name and title
    // (each up to 1,000 characters); 1.
    virtual int AddWindow(HWND hwnd);

private:
    int m_visibleOnly = 1;
    std::vector<HWND> m_handles;
    CStringArray m_classNames;
    CStringArray m_titles;
};
