// 1,000 mouse moves of a rubber line and of the eye drag (box wireframe and
// rubber line) over a 1920 x 1080 window on the offscreen platform, each
// move followed by the window's repaint: the bands update only the area
// they drew, against the same moves with a whole-window update. Reports
// the time per move and the pixels the window repaints per move.
#include <benchmark/benchmark.h>

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

#include <cstdlib>

#include "bench/RatioReporter.h"
#include "platform/CDC.h"
#include "platform/GuiApp.h"
#include "platform/Messages.h"
#include "platform/QtWnd.h"
#include "platform/Wnd.h"
#include "view3d/EyeChange.h"
#include "view3d/Mouse.h"

namespace {

constexpr int kW = 1920, kH = 1080, kMoves = 1000;

// Counts the pixels the window repaints.
class PaintCounter : public QObject {
public:
    uint64_t pixels = 0;

protected:
    // Adds up the rectangles of the paint region rather than its bounding box, so two small areas
    // far apart count only for themselves. Returning false lets the event go on to the window,
    // which still paints.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                pixels += uint64_t(r.width()) * uint64_t(r.height());
        return false;
    }
};

struct BenchWindow {
    CWnd wnd;
    // Declared after the window, so it is destroyed first; Qt then drops it as a filter by itself.
    PaintCounter painted;
    BenchWindow()
    {
        wnd.Create(L"bench", CRect(0, 0, kW, kH));
        wnd.ShowWindow(SW_SHOW);
        CClientDC dc(&wnd);
        const RECT all{0, 0, kW, kH};
        dc.FillSolidRect(&all, RGB(200, 220, 240));
        GuiApplication::ProcessEvents();
        // Installed after the events of showing and filling the window have been processed, so
        // that this first painting stays out of the count.
        WidgetFromHandle(wnd.m_hWnd)->installEventFilter(&painted);
    }
};

// Keeps x in 200 to 1699 and y in 150 to 949, inside the window. Moves step by 37 and 53 pixels
// until a remainder wraps: move 41 is at (217, 723).
CPoint MovePoint(int i) { return CPoint(200 + (i * 37) % 1500, 150 + (i * 53) % 800); }

MSG MoveMessage(CWnd& wnd, int i)
{
    MSG msg;
    msg.hwnd = wnd.m_hWnd;
    msg.message = WM_MOUSEMOVE;
    POINT p = MovePoint(i);
    // The point of a message is in screen coordinates, while MovePoint gives client ones.
    wnd.ClientToScreen(&p);
    msg.pt = p;
    return msg;
}

void Report(benchmark::State& state, uint64_t pixels, int64_t moves)
{
    state.counters["pixels_per_move"] = double(pixels) / double(moves);
    // The rate is moves per second, and inverting it gives time per move: 3000 moves in 0.6 s come
    // to 200 us.
    state.counters["us_per_move"] =
        benchmark::Counter(double(moves), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RubberLine(benchmark::State& state, bool whole)
{
    BenchWindow w;
    int64_t moves = 0;
    // Starts the count at the timed moves, whatever was painted before.
    w.painted.pixels = 0;
    for (auto _ : state) {
        Mouse tools;
        tools.NewLine(&w.wnd, nullptr, P2(960, 540), PS_SOLID, 0x3366CC);
        for (int i = 0; i < kMoves; ++i) {
            tools.Move(&w.wnd, MovePoint(i));
            // Comes on top of the band's own update and before the events are processed, so that
            // one repaint covers the whole window.
            if (whole)
                w.wnd.Invalidate(FALSE);
            // Repaints after every move; without it the updates of many moves would merge into one
            // paint, and the pixels per move would mean nothing.
            GuiApplication::ProcessEvents();
        }
        tools.Remove(&w.wnd);
        moves += kMoves;
    }
    Report(state, w.painted.pixels, moves);
}

void EyeDrag(benchmark::State& state, bool whole)
{
    BenchWindow w;
    EyeChange eye;
    eye.SetWnd(&w.wnd);
    eye.SetBox(Box3{P3(0, 0, 0), P3(100, 80, 60)});
    eye.SetEye(EyeFromName(L"StdR", P3(100, 80, 60)));
    MSG start;
    start.hwnd = w.wnd.m_hWnd;
    int64_t moves = 0;
    w.painted.pixels = 0;
    for (auto _ : state) {
        // Each iteration is a complete drag, begun here and ended after the moves, so the next one
        // starts afresh. Starting and ending are timed but not counted as moves.
        eye.StartEyeDrag(start);
        for (int i = 0; i < kMoves; ++i) {
            eye.OnMouseMove(MoveMessage(w.wnd, i));
            if (whole)
                w.wnd.Invalidate(FALSE);
            GuiApplication::ProcessEvents();
        }
        eye.CancelMode();
        eye.ClearDragHint();
        ReleaseCapture();
        moves += kMoves;
    }
    Report(state, w.painted.pixels, moves);
}

// The function names are also the benchmark names that main passes to PrintRatio.
void BM_RubberLineWholeWindow(benchmark::State& state) { RubberLine(state, true); }
void BM_RubberLineBandArea(benchmark::State& state) { RubberLine(state, false); }
void BM_EyeDragWholeWindow(benchmark::State& state) { EyeDrag(state, true); }
void BM_EyeDragBandArea(benchmark::State& state) { EyeDrag(state, false); }

BENCHMARK(BM_RubberLineWholeWindow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RubberLineBandArea)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EyeDragWholeWindow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EyeDragBandArea)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application is made, as Qt picks its platform then. The last argument,
    // 0, leaves a value already set in the environment in force.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    GuiApplication app(argc, argv, L"bench");
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Rubber line, 1000 moves", "BM_RubberLineWholeWindow", "BM_RubberLineBandArea");
    reporter.PrintRatio("Eye drag, 1000 moves", "BM_EyeDragWholeWindow", "BM_EyeDragBandArea");
    benchmark::Shutdown();
    return 0;
}
