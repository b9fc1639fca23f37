// How the main dialog answers while a dropped model is read: a binary STL
// sheet (1M facets by default) dropped on the dialog (offscreen), once
// without the progress display's sink (as the program was before: nothing
// runs until the drop ends) and once with it. A timer of 10 ms stands for a
// posted request: the longest time between two of its ticks is how long a
// request waited at worst. The progress display's title is sampled at each
// tick: the longest time it did not change is the update interval, and the
// progress text shown before each wait of more than half a second names the
// step that made it.
//   bench_DropProgressBench [facets]
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/QueltDlg.h"
#include "bench/PrivateFolders.h"
#include "platform/DragDrop.h"
#include "platform/File.h"
#include "platform/GuiApp.h"
#include "platform/MessageBox.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "system/AppContext.h"
#include "system/ProgressSink.h"
#include "tests/common/SheetStl.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

struct Tick {
    Clock::time_point at;
    std::wstring title;
};

void RunDrop(const char* what, const std::wstring& path, bool withSink)
{
    CQueltDlg dialog;
    std::vector<Tick> ticks;
    Clock::time_point start, end;
    QTimer::singleShot(0, [&] {
        SetThreadMainWnd(&dialog);
        if (!withSink)
            SetProgressSink(nullptr);
        QTimer request;
        QObject::connect(&request, &QTimer::timeout,
                         [&] { ticks.push_back({Clock::now(), std::wstring(dialog.GetWindowText())}); });
        request.start(10);
        start = Clock::now();
        dialog.OnDropFiles(MakeDropList({path}));
        end = Clock::now();
        request.stop();
        SetThreadMainWnd(nullptr);
        dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    ticks.insert(ticks.begin(), {start, L""});
    ticks.push_back({end, L""});
    double longestWait = 0, longestSame = 0;
    Clock::time_point changed = start;
    std::vector<std::pair<double, std::wstring>> slow;
    for (size_t i = 1; i < ticks.size(); ++i) {
        const double wait = Since(ticks[i - 1].at, ticks[i].at);
        longestWait = std::max(longestWait, wait);
        if (wait > 0.5)
            slow.push_back({wait, ticks[i - 1].title});
        if (ticks[i].title != ticks[i - 1].title) {
            longestSame = std::max(longestSame, Since(changed, ticks[i].at));
            changed = ticks[i].at;
        }
    }
    std::printf("%-22s drop %6.2f s  model %s  requests answered %5zu times  longest wait %6.2f s  "
                "title unchanged at most %6.2f s\n",
                what, Since(start, end), dialog.m_name == path ? "taken" : "NOT TAKEN", ticks.size() - 2, longestWait,
                longestSame);
    for (const auto& [wait, title] : slow)
        std::printf("    waited %5.2f s after: %s\n", wait, WideToUtf8(title).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const uint32_t facets = argc > 1 ? uint32_t(std::atol(argv[1])) & ~1u : 1000000;
    const std::string root = UsePrivateFolders();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    GuiApplication app(qtArgc, argv, L"Quelt");
    SetAppContext(QueltAppContext());
    const std::wstring stl = FromSysPath(root + "/sheet.stl");
    {
        CFile file(stl.c_str(), CFile::modeCreate | CFile::modeWrite);
        const std::string bytes = SheetStlBytes(facets);
        file.Write(bytes.data(), UINT(bytes.size()));
        file.Close();
    }
    std::printf("binary STL sheet of %u facets\n", facets);
    RunDrop("before (no sink)", stl, false);
    RunDrop("now (progress sink)", stl, true);
    RemovePrivateFolders(root);
    return 0;
}
