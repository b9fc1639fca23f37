// The program: one modal dialog. It reads no command line.
#include "app/QueltApp.h"
#include "platform/GuiApp.h"
#include "platform/HeapTuning.h"
#include "platform/Locale.h"

int main(int argc, char** argv)
{
    InitProcessLocale();
    TuneProcessHeap(argv);
    GuiApplication gui(argc, argv, L"Quelt");
    CQueltApp app;
    app.InitInstance();
    return 0;
}
