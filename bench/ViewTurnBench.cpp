// Frames of the main view turning a model of 100k, 500k and 1M triangles at
// 1280 x 800, the eye turning by 3 degrees a frame: frames painted the CDC
// way (PartsA::MakeDisplayData into a memory DC) against OpenGL frames
// (TurnFramesGL into a window), with frames per second and their ratios in
// one run. The OpenGL frames take three roads: the first one (the parts'
// immediate drawing recorded, the crash guard written every frame), the
// arrays in one context, and the arrays in shares joined by depth; then the
// road TurnFramesGL takes unless told (shares 0 below). The first frame of
// a road records the model's drawing and is shown apart. A count of
// triangles times that model only; a road's number (1-5 as listed) times
// that road only, without the CDC frames (for a profiler). Road "alternate"
// times one context against 2, 3 and 4 shares and one a processor in turn,
// five rounds, each kept from round to round as a turn keeps its frames, and
// prints the medians and their ratios (for a loaded machine) and each one's
// first frame. Road "first" times the first frames of a model handed to the
// view, the grid as it is and as a drop leaves it (through the solid
// clean-up: faces joined, edges made, face attributes cleared): its first
// paint (the CDC
// way, as the view paints a new model: display copies and caches made on
// the way) and the first frame of a turn after it (the recording and its
// drawing, from the call to the frame in the window's picture; the view's
// first turn in the run, so its contexts are made too), the later frames,
// and the first frame of the next model dropped into the same view (its
// contexts kept), at the default shares and at three, each in a child
// pinned to 2 processors (2,3) and to 6 (2-7), the four alternating over
// rounds; prints the medians and the load.
//   bench_ViewTurnBench [frames [triangles [road | alternate | first [rounds]]]]
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <omp.h>
#include <string>
#include <thread>
#include <vector>

#include "app/TurnFramesGL.h"
#include "bench/ChildBasics.h"
#include "bench/PartsGrid.h"
#include "bench/PrivateFolders.h"
#include "bench/Stopwatch.h"
#include "conversion/PartsA_C3D.h"
#include "draw2d/MemoryDC.h"
#include "geometry/Eye.h"
#include "geometry/Map2D.h"
#include "parts/PartsA.h"
#include "platform/GuiApp.h"
#include "platform/Wnd.h"

namespace {

constexpr int kWidth = 1280, kHeight = 800;
constexpr double kStep = 3 * 3.141592653589793 / 180;

// A height field of triangles, 1000 squares a row, as the only part.
PartsA Model(int triangles)
{
    PartsA model;
    model.Add(GridPart(triangles, 1000));
    return model;
}

// The eye of frame i and the view's mapping fitted to the model as it sees it.
EyeM FrameEye(int i)
{
    EyeM eye = EyeM::EyeM_Copy(EyeV::EyeV_Preset('R').RotateH(i * kStep));
    eye.BuildMatrix();
    return eye;
}

Map2D FitMap(const EyeM& eye, const Box3& box)
{
    Box2 extent;
    eye.ProjectBox(box.min, box.max, extent);
    Map2D map;
    map.SetRects(0, kHeight, kWidth, 0, extent.minX, extent.minY, extent.maxX, extent.maxY);
    return map;
}

struct Road {
    const char* name;
    bool immediate;
    int shares;
};

// Frames per second of one road of the OpenGL frames, the first frame (which
// records the model) apart, in ms.
struct RoadTimes {
    double later, first;
    bool drawn;
    int shares;  // the shares the road drew in
    // The first frame of the next model (another generation) in the same
    // view, whose contexts are kept from the turn before; when asked.
    double next = 0;
};

RoadTimes TimeRoad(const Road& road, PartsA& model, const Box3& box, int frames, CWnd& window,
                   bool nextModel = false)
{
    TurnFramesGL gl;
    gl.SetImmediate(road.immediate);
    if (road.shares > 0)
        gl.SetShares(road.shares);
    const CRect view(0, 0, kWidth, kHeight);
    bool drawn = true;
    const double first =
        Seconds([&] { drawn = gl.Draw(&window, model, 1, FrameEye(0), FitMap(FrameEye(0), box), view); });
    const double later = Seconds([&] {
        for (int i = 1; i <= frames; ++i) {
            const EyeM eye = FrameEye(i);
            drawn = gl.Draw(&window, model, 1, eye, FitMap(eye, box), view) && drawn;
        }
    });
    gl.EndTurn();
    RoadTimes times{later, first, drawn, gl.RecordedShares()};
    if (nextModel) {
        times.next =
            Seconds([&] { drawn = gl.Draw(&window, model, 2, FrameEye(0), FitMap(FrameEye(0), box), view); });
        times.drawn = times.drawn && drawn;
        gl.EndTurn();
    }
    return times;
}

const Road kRoads[] = {{"immediate list, guard per frame", true, 1},
                       {"arrays, one context", false, 1},
                       {"arrays in 4 shares", false, 4},
                       {"arrays in 8 shares", false, 8},
                       {"default road", false, 0}};

void RunRoad(int triangles, int frames, int road, CWnd& window)
{
    PartsA model = Model(triangles);
    const RoadTimes t = TimeRoad(kRoads[road], model, model.GetExtent(), frames, window);
    std::printf("%8d triangles: OpenGL %-32s %8.1f ms/frame (%6.2f fps, first frame %8.1f ms)%s\n", triangles,
                kRoads[road].name, 1000 * t.later / frames, frames / t.later, 1000 * t.first,
                t.drawn ? "" : "   (OpenGL failed)");
}

// Frames per second of the frames a turn draws after its first.
double TurnFps(TurnFramesGL& gl, PartsA& model, const Box3& box, int frames, CWnd& window, bool& drawn)
{
    const CRect view(0, 0, kWidth, kHeight);
    const double seconds = Seconds([&] {
        for (int i = 1; i <= frames; ++i) {
            const EyeM eye = FrameEye(i);
            drawn = gl.Draw(&window, model, 1, eye, FitMap(eye, box), view) && drawn;
        }
    });
    gl.EndTurn();
    return frames / seconds;
}

void Alternate(int triangles, int frames, CWnd& window)
{
    PartsA model = Model(triangles);
    const Box3 box = model.GetExtent();
    // 1 to 4 shares, and one a processor where there are more.
    std::vector<int> shares = {1, 2, 3, 4};
    const int processors = omp_get_num_procs();
    if (processors > shares.back())
        shares.push_back(processors);
    constexpr int kRounds = 5;
    std::vector<std::unique_ptr<TurnFramesGL>> roads;
    std::vector<std::vector<double>> fps(shares.size());
    std::vector<double> firsts;
    bool drawn = true;
    // The display copies made first, as the view's painted frames leave them
    // before a turn: the first frames time the recording alone.
    for (int i = 0; i < model.GetCount(); ++i)
        model.At(i).DrawnPartGL();
    for (int count : shares) {
        roads.push_back(std::make_unique<TurnFramesGL>());
        roads.back()->SetShares(count);
        // The frame that records the model.
        firsts.push_back(1 / TurnFps(*roads.back(), model, box, 1, window, drawn));
    }
    for (int round = 0; round < kRounds; ++round)
        for (size_t r = 0; r < shares.size(); ++r)
            fps[r].push_back(TurnFps(*roads[r], model, box, frames, window, drawn));
    double load[3] = {};
    getloadavg(load, 3);
    for (size_t r = 0; r < shares.size(); ++r) {
        std::sort(fps[r].begin(), fps[r].end());
        const double median = fps[r][kRounds / 2], first = fps[0][kRounds / 2];
        std::printf("%8d triangles: OpenGL arrays in %d share%s  median %6.2f fps (%6.2f..%6.2f)  %5.2fx one context"
                    "  (first frame %6.1f ms)%s\n",
                    triangles, shares[r], shares[r] > 1 ? "s" : " ", median, fps[r].front(), fps[r].back(),
                    median / first, 1000 * firsts[r], drawn ? "" : "   (OpenGL failed)");
    }
    std::printf("    load after: %.1f %.1f %.1f\n", load[0], load[1], load[2]);
}

// A child of road "first": one model, the grid or the grid as dropped, its
// first paint, the turn's first frame and later frames at the given shares
// (0: the default), and the first frame of the next model in the same view.
// Prints "paint_s first_s later_s_a_frame next_s shares processors faces".
int FirstFramesChild(int triangles, int frames, int shares, bool dropped, CWnd& window)
{
    PartsA model = Model(triangles);
    if (dropped)
        PartsA_CleanSolid(model);
    int faces = 0;
    for (int i = 0; i < model.GetCount(); ++i)
        faces += model.At(i).GetFaceCount();
    const Box3 box = model.GetExtent();
    MemoryDC picture;
    picture.Create(kWidth, kHeight, 32);
    const double paint =
        Seconds([&] { model.MakeDisplayData(picture.GetCDC(), FrameEye(0), FitMap(FrameEye(0), box)); });
    const RoadTimes t = TimeRoad({"", false, shares}, model, box, frames, window, true);
    std::printf("%.6f %.6f %.6f %.6f %d %d %d%s\n", paint, t.first, t.later / frames, t.next, t.shares,
                omp_get_num_procs(), faces, t.drawn ? "" : " failed");
    return t.drawn ? 0 : 1;
}

struct FirstFrames {
    std::vector<double> paint, first, later, next;
    int shares = 0, processors = 0, faces = 0;
    bool failed = false;
};

// Road "first": the children alternating, (2 and 6 processors) x (default
// and three shares), over the rounds, for each model.
void FirstFramesTable(const std::string& self, int triangles, int frames, int rounds, bool dropped)
{
    const char* cpus[] = {"2,3", "2-7"};
    const int shares[] = {0, 3};
    FirstFrames runs[2][2];
    for (int round = 0; round < rounds; ++round)
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 2; ++s) {
                const std::string command = std::string("taskset -c ") + cpus[c] + " " + self + " "
                                            + std::to_string(frames) + " " + std::to_string(triangles)
                                            + " first-child " + std::to_string(shares[s]) + " "
                                            + (dropped ? "1" : "0") + " 2>/dev/null";
                FirstFrames& r = runs[c][s];
                FILE* pipe = popen(command.c_str(), "r");
                double paint = 0, first = 0, later = 0, next = 0;
                const bool read = pipe
                                  && std::fscanf(pipe, "%lf %lf %lf %lf %d %d %d", &paint, &first, &later, &next,
                                                 &r.shares, &r.processors, &r.faces)
                                         == 7;
                r.failed = r.failed || !pipe || pclose(pipe) != 0 || !read;
                r.paint.push_back(paint);
                r.first.push_back(first);
                r.later.push_back(later);
                r.next.push_back(next);
            }
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("%d triangles, %s (%d faces), medians of %d rounds:\n", triangles,
                dropped ? "the grid as dropped" : "the grid", runs[0][0].faces, rounds);
    std::printf("  processors  shares        first paint (CDC)  turn's first frame  turn frames  next model's first "
                "frame\n");
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 2; ++s) {
            const FirstFrames& r = runs[c][s];
            std::printf("  %-10s  %d %-9s  %14.1f ms  %15.1f ms  %8.1f ms  %22.1f ms%s\n", cpus[c], r.shares,
                        shares[s] ? "(told)" : "(default)", 1000 * Median(r.paint), 1000 * Median(r.first),
                        1000 * Median(r.later), 1000 * Median(r.next), r.failed ? "   (FAILED)" : "");
        }
    std::printf("    load after: %.1f %.1f %.1f\n", load[0], load[1], load[2]);
}

void Run(int triangles, int frames, CWnd& window)
{
    PartsA model = Model(triangles);
    const Box3 box = model.GetExtent();
    MemoryDC picture;
    picture.Create(kWidth, kHeight, 32);
    CDC* dc = picture.GetCDC();
    const double gdi = Seconds([&] {
        for (int i = 0; i < frames; ++i) {
            const EyeM eye = FrameEye(i);
            model.MakeDisplayData(dc, eye, FitMap(eye, box));
        }
    });
    std::printf("%8d triangles: CDC %8.1f ms/frame (%6.2f fps)\n", triangles, 1000 * gdi / frames, frames / gdi);
    double firstRoad = 0;
    for (const Road& road : kRoads) {
        const RoadTimes t = TimeRoad(road, model, box, frames, window);
        if (firstRoad == 0)
            firstRoad = t.later;
        std::printf("    OpenGL %-32s %8.1f ms/frame (%6.2f fps, first frame %8.1f ms)   %6.2fx the first road, "
                    "%6.2fx CDC%s\n",
                    road.name, 1000 * t.later / frames, frames / t.later, 1000 * t.first, firstRoad / t.later,
                    gdi / t.later, t.drawn ? "" : "   (OpenGL failed)");
    }
}

} // namespace

// Settings of the run's own: the swap's crash guard of a turn in another
// run beside it would turn this run's OpenGL frames off.
struct PrivateRun {
    std::string root = UsePrivateFolders();
    ~PrivateRun() { RemovePrivateFolders(root); }
};

int main(int argc, char** argv)
{
    const PrivateRun run;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    int qtArgc = 1;
    GuiApplication app(qtArgc, argv, L"Quelt");
    CWnd window;
    if (!window.Create(L"view", CRect(0, 0, kWidth, kHeight)))
        return 1;
    const int only = argc > 2 ? std::max(1, std::atoi(argv[2])) : 0;
    if (argc > 5 && std::strcmp(argv[3], "first-child") == 0)
        return FirstFramesChild(only ? only : 1000000, frames, std::atoi(argv[4]), std::atoi(argv[5]) != 0, window);
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("frames of a turn at %d x %d, %d frames each; %u processors, load %.1f %.1f %.1f\n", kWidth, kHeight,
                frames, std::thread::hardware_concurrency(), load[0], load[1], load[2]);
    if (argc > 3 && std::strcmp(argv[3], "first") == 0) {
        const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
        for (const bool dropped : {false, true})
            FirstFramesTable(SelfPath(argv[0]), only ? only : 1000000, frames, rounds, dropped);
        return 0;
    }
    if (argc > 3 && std::strcmp(argv[3], "alternate") == 0) {
        Alternate(only ? only : 1000000, frames, window);
        return 0;
    }
    const int road = argc > 3 ? std::atoi(argv[3]) : 0;
    if (road >= 1 && road <= int(std::size(kRoads))) {
        RunRoad(only ? only : 1000000, frames, road - 1, window);
        return 0;
    }
    if (only)
        Run(only, frames, window);
    for (const int triangles : {100000, 500000, 1000000}) {
        if (!only)
            Run(triangles, frames, window);
    }
    return 0;
}
