// The program: one modal dialog. It reads no command line.
#include "app/QueltApp.h"
#include "platform/GuiApp.h"
#include "platform/Locale.h"

int main(int argc, char** argv)
{
    InitProcessLocale();
    GuiApplication gui(argc, argv, L"Quelt");
    CQueltApp app;
    app.InitInstance();
    return 0;
}
