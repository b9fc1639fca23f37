// A window that shows a long text, scrollable and selectable, with an OK
// button (the message-box helper program). Needs the application object.
#pragma once

#include <string>

// Shows the window modally until it is closed; false without an application
// object. timeoutMs > 0 closes it after that time (tests).
bool ShowTextWindow(const std::wstring& caption, const std::wstring& text, int timeoutMs = 0);
