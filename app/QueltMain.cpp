// The program: one modal dialog. It reads no command line.
#include "app/QueltApp.h"
#include "platform/GuiApp.h"
#include "platform/Locale.h"
#include "platform/ThreadWait.h"

namespace {

void BeforeLibraries(int, char**, char**) { SetSleepingThreadWait(); }

// Run before the libraries' initialisers, the OpenMP runtime's among them.
[[gnu::section(".preinit_array"), gnu::used]] void (*g_beforeLibraries)(int, char**, char**) = BeforeLibraries;

} // namespace

int main(int argc, char** argv)
{
    InitProcessLocale();
    GuiApplication gui(argc, argv, L"Quelt");
    InstallQueltServices();
    CQueltApp app;
    app.InitInstance();
    return 0;
}
