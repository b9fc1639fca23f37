// The GUI application object: one per process, made on the main thread by
// the program's main (or the main of a test folder that uses widgets) and
// destroyed when main returns, before the exit-time lists run. While it
// lives, message boxes show through the toolkit, MessageBeep sounds and the
// clipboard works. Glyphs, measuring and settings need none.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

class GuiApplication {
public:
    // argc and argv must outlive the object. appName is the caption of the
    // message boxes. Sets LC_NUMERIC and LC_CTYPE back after the toolkit
    // changed them. The toolkit's own texts follow the system's language
    // where the toolkit has a translation for it.
    GuiApplication(int& argc, char** argv, const wchar_t* appName);
    // Closes every window left, unregisters the presenters.
    ~GuiApplication();
    GuiApplication(const GuiApplication&) = delete;
    GuiApplication& operator=(const GuiApplication&) = delete;

    // Runs queued events (posted deletions, layout) once.
    static void ProcessEvents();
};

// True while the application object exists.
bool HasGuiApplication();

// What a message box shows: caption, text, the answers of its buttons in
// order, the default answer and the icon bits (MB_ICON...).
struct MessageBoxView {
    std::wstring caption;
    std::wstring text;
    std::vector<int> answers;
    int defaultAnswer = 0;
    UINT icon = 0;
};
// Tests: answers each shown box instead of the user (empty: none). The
// function gets the box as built and returns the answer to click.
void SetMessageBoxResponder(std::function<int(const MessageBoxView&)> responder);

class CBitmap;
// A copy of the bitmap's pixels on the clipboard as a picture; false
// without an application object or pixels.
bool SetClipboardBitmap(const CBitmap& bitmap);

// Clipboard text; false / empty without an application object.
bool SetClipboardText(const std::wstring& text);
std::wstring GetClipboardText();
