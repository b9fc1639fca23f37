// The message-box helper: shows its one argument in a scrollable window.
#include <string>

#include "platform/GuiApp.h"
#include "platform/Locale.h"
#include "platform/TextWindow.h"
#include "platform/Utf8.h"

int main(int argc, char** argv)
{
    InitProcessLocale();
    const std::wstring text = argc > 1 ? Utf8ToWide(argv[1]) : std::wstring();
    GuiApplication app(argc, argv, L"MsgBox");
    return ShowTextWindow(L"MsgBox", text) ? 0 : 1;
}
