// Start-up costs, each process started fresh:
// - a read: the time and peak resident memory of a process from its start to
//   a read 12-triangle OBJ file, the program's reader (startup_read_obj, a
//   driver that links the mesh readers' library alone) against assimp's raw
//   import (startup_assimp), run alternately;
// - the program: the time from its start to its window shown on an X
//   display (the benchmark restarts itself under xvfb-run when none is set),
//   and its resident memory then.
// Prints medians of QUELT_STARTUP_RUNS runs (11 unless set) and the ratio
// ours / assimp.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/PrivateFolders.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double ms = 0;
    double mib = 0;
};

int Runs()
{
    const char* text = std::getenv("QUELT_STARTUP_RUNS");
    const int runs = text ? std::atoi(text) : 11;
    return runs > 0 ? runs : 11;
}

std::string ExeFolder()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    const std::string exe(path, size_t(n));
    return exe.substr(0, exe.rfind('/'));
}

// A closed cube of 12 triangles.
void WriteCube(const std::string& path)
{
    std::ofstream out(path);
    out << "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
           "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\n"
           "f 2 3 7\nf 2 7 6\nf 3 4 8\nf 3 8 7\nf 4 1 5\nf 4 5 8\n";
}

pid_t Spawn(const std::vector<std::string>& args, bool quiet)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The process's wall time from its start to its end and its peak resident
// memory; a negative time when it could not start or failed.
Sample RunToEnd(const std::vector<std::string>& args)
{
    const Clock::time_point start = Clock::now();
    const pid_t pid = Spawn(args, true);
    if (pid < 0)
        return {-1, 0};
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {-1, 0};
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return {ms, usage.ru_maxrss / 1024.0};
}

std::string Output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

// True once a window of the program's class is mapped and viewable.
bool WindowShown()
{
    std::istringstream tree(Output("xwininfo -root -tree 2>/dev/null"));
    for (std::string line; std::getline(tree, line);) {
        // The class is ("quelt" "Quelt") under X11.
        std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (line.find("(\"quelt\" \"quelt\")") == std::string::npos)
            continue;
        std::istringstream words(line);
        std::string id;
        words >> id;
        if (Output("xwininfo -id " + id + " 2>/dev/null").find("IsViewable") != std::string::npos)
            return true;
    }
    return false;
}

// The kB value of a field of /proc/<pid>/status.
double StatusMib(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::atof(line.c_str() + field.size() + 1) / 1024.0;
    return 0;
}

// The program's start to its window shown (within a minute), and its
// resident memory then; a negative time when it did not show.
Sample StartProgram(const std::string& program)
{
    const Clock::time_point start = Clock::now();
    const pid_t pid = Spawn({program}, true);
    if (pid < 0)
        return {-1, 0};
    Sample sample{-1, 0};
    while (Clock::now() - start < std::chrono::minutes(1)) {
        if (WindowShown()) {
            sample.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            sample.mib = StatusMib(pid, "VmRSS");
            break;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return sample;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return sample;
}

Sample Median(std::vector<Sample> samples)
{
    Sample m;
    if (samples.empty())
        return m;
    std::vector<double> ms, mib;
    for (const Sample& s : samples) {
        ms.push_back(s.ms);
        mib.push_back(s.mib);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(mib.begin(), mib.end());
    return {ms[ms.size() / 2], mib[mib.size() / 2]};
}

int MeasureRead(const std::string& folder, const std::string& root)
{
    const std::string cube = root + "/cube.obj";
    WriteCube(cube);
    std::vector<Sample> ours, assimp;
    for (int i = 0; i < Runs(); ++i) {
        const Sample a = RunToEnd({folder + "/startup_read_obj", cube});
        const Sample b = RunToEnd({folder + "/startup_assimp", cube});
        if (a.ms < 0 || b.ms < 0) {
            std::fprintf(stderr, "a read failed\n");
            return 1;
        }
        ours.push_back(a);
        assimp.push_back(b);
    }
    const Sample o = Median(ours), p = Median(assimp);
    std::printf("12-triangle OBJ, process start to end (median of %d):\n", Runs());
    std::printf("  ours   %7.1f ms  %6.1f MiB peak\n", o.ms, o.mib);
    std::printf("  assimp %7.1f ms  %6.1f MiB peak\n", p.ms, p.mib);
    std::printf("  ours / assimp: time %.2f, memory %.2f\n", o.ms / p.ms, o.mib / p.mib);
    return 0;
}

int MeasureWindow(const std::string& folder)
{
    std::vector<Sample> samples;
    for (int i = 0; i < Runs(); ++i) {
        const Sample s = StartProgram(folder + "/quelt");
        if (s.ms < 0) {
            std::fprintf(stderr, "the program showed no window\n");
            return 1;
        }
        samples.push_back(s);
    }
    const Sample m = Median(samples);
    std::printf("quelt, start to window shown (median of %d): %.1f ms, %.1f MiB resident\n", Runs(), m.ms, m.mib);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = ExeFolder();
    if (argc > 1 && std::string(argv[1]) == "--window") {
        const std::string root = UsePrivateFolders();
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        const int failed = MeasureWindow(folder);
        RemovePrivateFolders(root);
        return failed;
    }
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("load %.1f %.1f %.1f\n", load[0], load[1], load[2]);
    std::fflush(stdout);
    // The window on a display of its own unless one is set (the program
    // draws through Qt's X11 plugin), measured first: the reads' private
    // folders are gone when they end, but the environment still names them.
    const std::string self = "'" + folder + "/bench_StartupBench' --window";
    const std::string command = std::getenv("DISPLAY") ? self : "xvfb-run -a -s '-screen 0 1280x1024x24' " + self;
    const bool windowShown = std::system(command.c_str()) == 0;
    std::fflush(stdout);
    const std::string root = UsePrivateFolders();
    const int failed = MeasureRead(folder, root);
    RemovePrivateFolders(root);
    return failed || !windowShown ? 1 : 0;
}
