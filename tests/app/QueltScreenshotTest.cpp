// The program's window on a virtual X display: a cube dropped on it through
// its channel is painted where the view's mapping puts the cube's projected
// box, and nothing is painted around it. The picture is taken in this
// process through Qt's screen grab on the same display and saved as PNG in
// the test folder. Runs only under the ctest entry that starts the display
// (xvfb-run); elsewhere it returns at once.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <regex>
#include <sstream>

#include "app/QueltDlg.h"
#include "geometry/Eye.h"
#include "geometry/Map2D.h"
#include "tests/app/ProgramFixture.h"
#include "view3d/EyeChange.h"

namespace {

// The program's top-level window on the display: the largest window of the
// program's class in xwininfo's tree, at its absolute position.
QRect ProgramWindowOnScreen()
{
    std::istringstream tree(RunShOutput("xwininfo -root -tree 2>/dev/null"));
    const std::regex line(R"(\("quelt" "quelt"\)\s+(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+))", std::regex::icase);
    QRect best;
    for (std::string text; std::getline(tree, text);) {
        std::smatch m;
        if (!std::regex_search(text, m, line))
            continue;
        const QRect r(std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[1]), std::stoi(m[2]));
        if (r.width() * r.height() > best.width() * best.height())
            best = r;
    }
    return best;
}

// The view's rectangle in the client area of the given size: one pixel in
// from the left, right and bottom edges, its top where the template puts it.
QRect ViewRectOfClient(QSize client)
{
    const DialogTemplate t = QueltDlgTemplate();
    const SIZE base = DialogBaseUnits(t.fontFace, t.fontPoints);
    int top = 0;
    for (const DialogItem& item : t.items)
        if (item.id == IDC_QUELT_VIEW)
            top = int(std::lround(double(item.y) * base.cy / 8));
    return QRect(QPoint(1, top), QPoint(client.width() - 2, client.height() - 2));
}

// Where the dialog's mapping puts the unit cube seen from preset 'R' in
// the view: the device box of its eight projected corners.
QRect ProjectedCube(const QRect& view)
{
    EyeChange eyes;
    eyes.SetEye(EyeV::EyeV_Preset('R'));
    const Box3 cube{{0, 0, 0}, {1, 1, 1}};
    eyes.SetBox(cube);
    EyeV eye;
    eyes.GetEyeTo(eye);
    EyeM projection = EyeM::EyeM_Copy(eye);
    projection.BuildMatrix();
    Box2 box;
    projection.ProjectBox(cube.min, cube.max, box);
    Map2D map;
    map.SetRects(view.left(), view.bottom() + 1, view.right() + 1, view.top(), box.minX, box.minY, box.maxX,
                 box.maxY);
    QRect out;
    for (int corner = 0; corner < 8; ++corner) {
        const P2 p = projection.ProjectPoint(corner & 1, corner >> 1 & 1, corner >> 2 & 1);
        const POINT d = map.ToDevice(p.x, p.y);
        out |= QRect(d.x, d.y, 1, 1);
    }
    return out;
}

struct PixelCounts {
    int inside = 0, insideDrawn = 0, outside = 0, outsideDrawn = 0;
    // Drawn pixels within 2 pixels of the box's left, top, right and bottom edge.
    int edges[4] = {};

    // The cube's edges (at least half the box's perimeter in pixels), out
    // to each side of its box, and nothing else in the view.
    bool ShowsTheCube(const QRect& box) const
    {
        for (const int edge : edges)
            if (edge < 3)
                return false;
        return insideDrawn >= (box.width() + box.height()) && outsideDrawn <= outside / 1000;
    }
};

// Drawn pixels (not the view's white) inside the box, and in the view
// outside it, leaving a margin around the box and the view's frame out.
PixelCounts CountPixels(const QImage& picture, const QRect& view, const QRect& box)
{
    PixelCounts n;
    const QRect near = box.adjusted(-4, -4, 4, 4), inner = view.adjusted(3, 3, -3, -3);
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const bool drawn = (picture.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
            if (box.contains(x, y)) {
                ++n.inside;
                n.insideDrawn += drawn;
                n.edges[0] += drawn && x <= box.left() + 2;
                n.edges[1] += drawn && y <= box.top() + 2;
                n.edges[2] += drawn && x >= box.right() - 2;
                n.edges[3] += drawn && y >= box.bottom() - 2;
            } else if (!near.contains(x, y)) {
                ++n.outside;
                n.outsideDrawn += drawn;
            }
        }
    return n;
}

class QueltScreenshotChild : public ProgramFixture {};

TEST_F(QueltScreenshotChild, DroppedCubeIsPaintedInsideItsProjectedBox)
{
    if (!std::getenv("QUELT_XVFB_SCREENSHOT") || !std::getenv("DISPLAY"))
        return;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int argc = 1;
    char name[] = "screenshot";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    StartProgram(L"xcb");
    const HWND dialog = FindProgramDialog();
    ASSERT_NE(dialog, nullptr) << "the program registered no dialog";
    ASSERT_TRUE(SendDropToPeerWindow(dialog, {ToSysPath(m_cube)}));

    QRect window, view, box;
    QImage picture;
    PixelCounts counts;
    // The window may still be on its way to its place, or show the prompt:
    // grab until the cube shows in the view's white, or the time is out.
    WaitUntil(
        [&] {
            window = ProgramWindowOnScreen();
            if (window.isEmpty())
                return false;
            view = ViewRectOfClient(window.size());
            box = ProjectedCube(view);
            picture = app.primaryScreen()->grabWindow(0, window.x(), window.y(), window.width(), window.height())
                          .toImage();
            counts = CountPixels(picture, view, box);
            return counts.ShowsTheCube(box);
        },
        kStepMs);
    const std::string png = m_env.Sys() + "/quelt.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(png), "PNG"));
    if (const char* keep = std::getenv("QUELT_SCREENSHOT_OUT"))
        picture.save(QString::fromUtf8(keep), "PNG");
    ASSERT_FALSE(window.isEmpty()) << "no window of the program on the display";
    SCOPED_TRACE(testing::Message() << "window " << window.width() << "x" << window.height() << " view "
                                    << view.left() << "," << view.top() << " " << view.width() << "x" << view.height()
                                    << " cube box " << box.left() << "," << box.top() << " " << box.width() << "x"
                                    << box.height());
    // The cube's box fills the view along one axis.
    EXPECT_GT(box.width() * box.height(), view.width() * view.height() / 8);
    EXPECT_TRUE(counts.ShowsTheCube(box))
        << "drawn " << counts.insideDrawn << " of " << counts.inside << " inside the box (at its edges "
        << counts.edges[0] << " " << counts.edges[1] << " " << counts.edges[2] << " " << counts.edges[3] << "), "
        << counts.outsideDrawn << " of " << counts.outside << " outside";
    ASSERT_TRUE(PostMessage(dialog, WM_CLOSE, 0, 0));
    EXPECT_TRUE(m_program.Wait(kStepMs));
}

} // namespace
