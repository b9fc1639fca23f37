// "&TVK に" as the user runs it, through the main dialog (offscreen): a wavy
// sheet read from a binary STL file (facet normals their own) dropped on the
// dialog and its view painted (OnDropFiles and a grab of the view), then the
// button's command (OnCommand IDC_QUELT_TO_TVK, that is OnToTVK: the scaled
// pattern, the next code, the export into the work file, its copy to the
// output folder and the hand-over to a companion of the benchmark's own),
// then the command again over the previous file: the first pattern staged as
// the previous pattern of the next code (the temporary folder's
// "KAVO.tmp\PACnv3", where the companion stages it), so that the export
// merges with it. Each size runs in a fresh process with private folders;
// per stage its time, the process's peak resident memory during it and its
// resident memory after it, against the file's size; the growth exponents
// over the sizes, the load of the machine with each size.
// Goals: export and re-export of 1M triangles within 10 s together, the
// re-export no slower than the export; the export's peak at most 8x the
// file, and after it the process holds no more than before it plus the
// file's size.
//   bench_ToTVKRoadBench [triangle counts, default 100000 1000000 4000000] [--runs R]
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QTimer>
#include <QWidget>

#include "app/CompanionWindow.h"
#include "app/OutputNames.h"
#include "app/QueltDlg.h"
#include "bench/ChildBasics.h"
#include "bench/PrivateFolders.h"
#include "bench/SheetFiles.h"
#include "bench/Stopwatch.h"
#include "platform/DragDrop.h"
#include "platform/File.h"
#include "platform/GuiApp.h"
#include "platform/QtWnd.h"
#include "platform/SysPath.h"
#include "system/AppContext.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/StrToolsCS.h"
#include "system/TempFolders.h"
#include "system/TextFiles.h"
// The companion's helpers name a scratch root, which the benchmark does
// not use.
#ifndef QUELT_TEST_BIN_DIR
#define QUELT_TEST_BIN_DIR "/tmp"
#endif
#include "tests/common/FakeCompanion.h"

namespace {

const char* const kStages[] = {"drop -> painted", "export", "re-export"};

double Mb(double bytes)
{
    return bytes / (1024.0 * 1024.0);
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
double StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string head = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, head.size(), head) == 0)
            return std::atof(line.c_str() + head.size()) * 1024.0;
    return 0;
}

// The peak resident memory starts again from what is resident now.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string LoadAverage()
{
    std::ifstream load("/proc/loadavg");
    double one = 0, five = 0;
    load >> one >> five;
    char text[48];
    std::snprintf(text, sizeof text, "load %.2f / %.2f", one, five);
    return text;
}

// ---- The child: one size through the dialog ----

// Runs the stage and prints "STAGE <name>|<seconds> <peak bytes> <resident
// after> <resident before>".
void Stage(const char* name, const std::function<void()>& body)
{
    ResetPeak();
    const double before = StatusBytes("VmRSS");
    const double t = Seconds(body);
    std::printf("STAGE %s|%.6f %.0f %.0f %.0f\n", name, t, StatusBytes("VmHWM"), StatusBytes("VmRSS"), before);
    // Echoed by the parent: what the resident memory is made of.
    std::printf("after %s: resident heap and other anonymous memory %.1f MB, file pages %.1f MB\n", name,
                Mb(StatusBytes("RssAnon")), Mb(StatusBytes("RssFile")));
    std::fflush(stdout);
}

// The pattern the last press handed over: the code of the hand-over file in
// today's work folder.
std::wstring LastWorkFile()
{
    std::wstring code = StripBOMW(LoadText(GetHandOverFilePath()));
    if (code.empty())
        return {};
    while (!code.empty() && (code.back() == L'\r' || code.back() == L'\n'))
        code.pop_back();
    return GetDatedWorkFolder() + code + L".tvk";
}

// The first pattern staged as the previous pattern of the code the next
// press draws; false when it cannot be.
bool StageAsPrevious(const std::wstring& workFile)
{
    const std::wstring next = NextOutputName(0, false);
    const std::wstring folder = (AddLastSepCS(GetTempFolderCS()) + L"KAVO.tmp\\PACnv3\\").Std();
    return FileExistsW(workFile) && CreateFolders(folder) &&
        CopyFileMkDir(workFile, folder + GetBaseName(next) + L".tvk", false);
}

int RunChild(int triangles, char* argv0)
{
    const std::string root = UsePrivateFolders();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    char* qtArgv[] = {argv0, nullptr};
    GuiApplication app(qtArgc, qtArgv, L"Quelt");
    SetAppContext(QueltAppContext());
    const std::wstring path = FromSysPath(root + "/sheet.stl");
    sheet_files::WriteStl(path, triangles, true);
    std::printf("FILE %.0f\n", double(F_Stat(path).GetSize()));
    int status = 1;
    {
        // Built without the companion: it checks no data folders then.
        CQueltDlg dialog;
        FakeCompanion companion;
        if (!companion.Start(L"墓石設計"))
            std::printf("ERROR the companion cannot be started\n");
        QTimer::singleShot(0, [&] {
            QWidget* view = WidgetFromHandle(dialog.m_view.GetSafeHwnd());
            malloc_trim(0);
            std::printf("BEFORE %.0f\n", StatusBytes("VmRSS"));
            Stage(kStages[0], [&] {
                dialog.OnDropFiles(MakeDropList({path}));
                view->grab();
            });
            std::printf("MODEL %.0f\n", StatusBytes("VmRSS"));
            Stage(kStages[1], [&] { dialog.OnCommand(IDC_QUELT_TO_TVK, BN_CLICKED); });
            const std::wstring first = LastWorkFile();
            std::printf("TVK %.0f\n", double(F_Stat(first).GetSize()));
            if (StageAsPrevious(first)) {
                Stage(kStages[2], [&] { dialog.OnCommand(IDC_QUELT_TO_TVK, BN_CLICKED); });
                status = LastWorkFile() != first && companion.Received().size() >= 2 ? 0 : 1;
            }
            malloc_trim(0);
            std::printf("TRIMMED %.0f\n", StatusBytes("VmRSS"));
            std::fflush(stdout);
            dialog.EndDialog(IDCANCEL);
        });
        dialog.DoModal();
    }
    RemovePrivateFolders(root);
    return status;
}

// ---- The parent: the sizes in fresh processes ----

struct SizeRun {
    double file = 0, before = 0, model = 0, tvk = 0, trimmed = 0;
    std::map<std::string, double> seconds, peak, after, start;
    bool ok = false;
};

SizeRun RunSize(const std::string& self, int triangles)
{
    SizeRun run;
    const std::string command = "'" + self + "' --child " + std::to_string(triangles);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        double a = 0, b = 0, c = 0, d = 0;
        char* bar = std::strchr(line, '|');
        if (std::strncmp(line, "STAGE ", 6) == 0 && bar &&
            std::sscanf(bar + 1, "%lf %lf %lf %lf", &a, &b, &c, &d) == 4) {
            const std::string name(line + 6, bar);
            run.seconds[name] = a;
            run.peak[name] = b;
            run.after[name] = c;
            run.start[name] = d;
        } else if (std::sscanf(line, "FILE %lf", &a) == 1) {
            run.file = a;
        } else if (std::sscanf(line, "BEFORE %lf", &a) == 1) {
            run.before = a;
        } else if (std::sscanf(line, "MODEL %lf", &a) == 1) {
            run.model = a;
        } else if (std::sscanf(line, "TVK %lf", &a) == 1) {
            run.tvk = a;
        } else if (std::sscanf(line, "TRIMMED %lf", &a) == 1) {
            run.trimmed = a;
        } else {
            std::printf("  %s", line);
        }
    }
    run.ok = pclose(pipe) == 0 && run.seconds.size() == std::size(kStages);
    return run;
}

// The median of each figure over the runs of one size.
SizeRun MedianOf(const std::vector<SizeRun>& runs)
{
    SizeRun m;
    m.ok = true;
    const auto median = [&](const std::function<double(const SizeRun&)>& of) {
        std::vector<double> v;
        for (const SizeRun& r : runs)
            v.push_back(of(r));
        return Median(v);
    };
    for (const SizeRun& r : runs)
        m.ok = m.ok && r.ok;
    m.file = median([](const SizeRun& r) { return r.file; });
    m.before = median([](const SizeRun& r) { return r.before; });
    m.model = median([](const SizeRun& r) { return r.model; });
    m.tvk = median([](const SizeRun& r) { return r.tvk; });
    m.trimmed = median([](const SizeRun& r) { return r.trimmed; });
    for (const char* s : kStages) {
        m.seconds[s] = median([s](const SizeRun& r) { return r.seconds.count(s) ? r.seconds.at(s) : 0.0; });
        m.peak[s] = median([s](const SizeRun& r) { return r.peak.count(s) ? r.peak.at(s) : 0.0; });
        m.after[s] = median([s](const SizeRun& r) { return r.after.count(s) ? r.after.at(s) : 0.0; });
        m.start[s] = median([s](const SizeRun& r) { return r.start.count(s) ? r.start.at(s) : 0.0; });
    }
    return m;
}

void PrintSize(int n, const SizeRun& r, int runs, const std::string& load)
{
    std::printf("%d triangles, file %.1f MB, TVK %.1f MB, medians of %d run(s), %s%s\n", n, Mb(r.file), Mb(r.tvk), runs,
                load.c_str(), r.ok ? "" : "  (A RUN FAILED)");
    std::printf("  %-16s %8s %12s %7s %12s %7s %12s %7s\n", "stage", "time s", "peak RSS MB", "x file", "above start",
                "x file", "RSS after MB", "x file");
    for (const char* s : kStages) {
        const double above = r.peak.at(s) - r.start.at(s);
        std::printf("  %-16s %8.2f %12.1f %7.2f %12.1f %7.2f %12.1f %7.2f\n", s, r.seconds.at(s), Mb(r.peak.at(s)),
                    r.peak.at(s) / r.file, Mb(above), above / r.file, Mb(r.after.at(s)), r.after.at(s) / r.file);
    }
    const double exportAndAgain = r.seconds.at("export") + r.seconds.at("re-export");
    std::printf("  export + re-export %.2f s (goal within 10 s at 1M); re-export / export %.2f (goal <= 1)\n",
                exportAndAgain, r.seconds.at("re-export") / r.seconds.at("export"));
    std::printf("  resident: before the drop %.1f MB, with the model %.1f MB, after the export %.1f MB, after the "
                "re-export %.1f MB\n",
                Mb(r.before), Mb(r.model), Mb(r.after.at("export")), Mb(r.after.at("re-export")));
    std::printf("  held by the export beyond the model: %.1f MB = %.2fx the file (goal <= 1x); a trim in the "
                "benchmark after the road gives %.1f MB\n",
                Mb(r.after.at("re-export") - r.model), (r.after.at("re-export") - r.model) / r.file, Mb(r.trimmed));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--child")
        return RunChild(std::atoi(argv[2]), argv[0]);
    std::vector<int> sizes;
    int runs = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {100000, 1000000, 4000000};
    const std::string self = SelfPath(argv[0]);
    std::map<std::string, std::vector<std::pair<double, double>>> series;
    for (int n : sizes) {
        const std::string load = LoadAverage();
        std::vector<SizeRun> samples;
        for (int i = 0; i < runs; ++i)
            samples.push_back(RunSize(self, n));
        const SizeRun r = MedianOf(samples);
        PrintSize(n, r, runs, load + " at the start, " + LoadAverage() + " at the end");
        for (const char* s : kStages)
            series[s].push_back({double(n), r.seconds.at(s)});
    }
    if (sizes.size() > 1) {
        std::printf("Growth exponents (time ~ n^k) from %d to %d triangles:\n", sizes.front(), sizes.back());
        for (const char* s : kStages)
            std::printf("  %-16s k = %.2f\n", s, GrowthExponent(series[s]));
    }
    return 0;
}
