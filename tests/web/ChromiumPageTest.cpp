// The model page shown by headless Chromium through q_hub_6: a red cube's
// page and eqa file, the page library beside them, software WebGL, no
// network but the loopback server.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <string>

#include "geometry/Gons.h"
#include "platform/Process.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "system/Files.h"
#include "tests/common/Scratch.h"
#include "tests/system/SettingsFixture.h"
#include "tests/web/HubProcess.h"
#include "web/GonsPage.h"
#include "web/ThreeJsPage.h"

namespace {

const char kChromium[] = "/usr/bin/chromium";

// A red cube of 1000 model units, its six faces as quads.
GonsA RedCube()
{
    Gons1 cube;
    cube.SetPoints({{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0},
                    {0, 0, 1000}, {1000, 0, 1000}, {1000, 1000, 1000}, {0, 1000, 1000}});
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    GonsFaceList faces;
    for (const auto& q : quads)
        faces.push_back({{q[0], -1, -1}, {q[1], -1, -1}, {q[2], -1, -1}, {q[3], -1, -1}});
    cube.SetFaces(std::move(faces));
    cube.SetName(L"red");
    cube.SetColor(0x0000FF);
    GonsA model;
    model.SetName(L"cube");
    model.push_back(cube);
    return model;
}

bool IsRed(QRgb p) { return qRed(p) > 120 && qGreen(p) < 90 && qBlue(p) < 90; }
bool IsBackground(QRgb p) { return qRed(p) == 0x40 && qGreen(p) == 0x40 && qBlue(p) == 0x40; }

class ChromiumPageTest : public SettingsFixture {};

} // namespace

// The screenshot shows red model pixels where the cube stands and the page
// background around it; the server's log names the six scripts it served
// from the page library.
TEST_F(ChromiumPageTest, RedCubeOverTheLoopbackServer)
{
    // scripts/setup installs both: a missing one is a failed set-up.
    ASSERT_TRUE(SysFileExists(kChromium)) << "no chromium";
    ASSERT_TRUE(SysFileExists(std::string(QUELT_TEST_BIN_DIR) + "/_lib/js/webgl/threejs/r131/build/three.min.js"))
        << "no page library";
    const std::wstring folder = m_env.Wide("/pages");
    ASSERT_TRUE(CreateFolders(folder));
    ASSERT_TRUE(GonsA_ToHTML(RedCube(), folder + L"\\cube.htm"));

    Hub hub(ToSysPath(folder), {});
    ASSERT_FALSE(hub.Address().empty());
    const std::string shot = m_env.Sys() + "/shot.png";
    ChildProcess chromium;
    ASSERT_TRUE(chromium.Start(Utf8ToWide(kChromium),
                               {L"--headless", L"--no-sandbox", L"--use-angle=swiftshader",
                                L"--enable-unsafe-swiftshader", L"--disable-background-networking",
                                L"--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
                                L"--user-data-dir=" + Utf8ToWide(m_env.Sys() + "/profile"),
                                L"--window-size=800,600", L"--virtual-time-budget=15000", L"--hide-scrollbars",
                                L"--screenshot=" + Utf8ToWide(shot), Utf8ToWide(hub.Address() + "cube.htm")}));
    int code = -1;
    if (!chromium.Wait(120000, &code))
        chromium.Kill();
    ASSERT_TRUE(SysFileExists(shot)) << "chromium ended with " << code;

    const QImage image(QString::fromStdString(shot));
    ASSERT_FALSE(image.isNull());
    const int w = image.width(), h = image.height();
    // The cube stands in the middle; its front face covers the central third.
    int red = 0, inner = 0, background = 0, outer = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb p = image.pixel(x, y);
            if (x > w * 2 / 5 && x < w * 3 / 5 && y > h * 2 / 5 && y < h * 3 / 5) {
                ++inner;
                red += IsRed(p);
            } else if (x < w / 10 || x > w * 9 / 10) {
                ++outer;
                background += IsBackground(p);
            }
        }
    }
    EXPECT_GT(red, inner * 9 / 10);
    EXPECT_GT(background, outer * 9 / 10);

    std::string log;
    for (std::string line = hub.Line(1000); !line.empty(); line = hub.Line(200))
        log += line + "\n";
    for (const std::wstring& file : PageLibraryFiles()) {
        std::string path = "/_lib/" + WideToUtf8(file) + " 200";
        for (char& c : path)
            if (c == '\\')
                c = '/';
        EXPECT_NE(std::string::npos, log.find(path)) << path << "\n" << log;
    }
    EXPECT_NE(std::string::npos, log.find("/cube.eqa 200")) << log;
}
