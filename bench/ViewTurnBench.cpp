// Frames of the main view turning a model of 100k and 1M triangles at
// 1280 x 800, the eye turning by 3 degrees a frame: frames painted the CDC
// way (PartsA::MakeDisplayData into a memory DC) against OpenGL frames
// (TurnFramesGL into a window), with frames per second and their ratio in
// one run. The first OpenGL frame records the model's drawing and is shown
// apart.
//   bench_ViewTurnBench [frames]
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/TurnFramesGL.h"
#include "bench/PartsGrid.h"
#include "bench/Stopwatch.h"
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
    TurnFramesGL gl;
    const CRect view(0, 0, kWidth, kHeight);
    bool drawn = true;
    const double first = Seconds([&] { drawn = gl.Draw(&window, model, 1, FrameEye(0), FitMap(FrameEye(0), box), view); });
    const double later = Seconds([&] {
        for (int i = 1; i <= frames; ++i) {
            const EyeM eye = FrameEye(i);
            drawn = gl.Draw(&window, model, 1, eye, FitMap(eye, box), view) && drawn;
        }
    });
    std::printf("%8d triangles: CDC %8.1f ms/frame (%6.2f fps)   OpenGL %8.1f ms/frame (%6.2f fps, first frame %8.1f ms)"
                "   OpenGL/CDC speed %6.2fx%s\n",
                triangles, 1000 * gdi / frames, frames / gdi, 1000 * later / frames, frames / later, 1000 * first,
                gdi / later, drawn ? "" : "   (OpenGL failed)");
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    int qtArgc = 1;
    GuiApplication app(qtArgc, argv, L"Quelt");
    CWnd window;
    if (!window.Create(L"view", CRect(0, 0, kWidth, kHeight)))
        return 1;
    std::printf("frames of a turn at %d x %d, %d frames each\n", kWidth, kHeight, frames);
    for (const int triangles : {100000, 1000000})
        Run(triangles, frames, window);
    return 0;
}
