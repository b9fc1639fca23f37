// The main dialog on the offscreen platform: the prompt state, the shape
// commands (typed text, thickness, rotation) with the eye and the buttons
// they leave, the thickness button only where it acts, the extra part of
// outlines that turn both ways, the drop's one face clean-up, the about box
// from the system command, the position kept between runs, the one picture
// of dialog and view, the icon, and the turn of slow models through OpenGL
// frames.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "app/CompanionWindow.h"
#include "app/DropFiles.h"
#include "app/OutputNames.h"
#include "app/QueltDlg.h"
#include "app/QueltIcon.h"
#include "outline/OutlineSets.h"
#include "outline/PLFParts.h"
#include "platform/CDC.h"
#include "platform/FileApi.h"
#include "platform/FileDialog.h"
#include "platform/GuiApp.h"
#include "platform/IconData.h"
#include "platform/Messages.h"
#include "platform/PeerWindows.h"
#include "platform/QtWnd.h"
#include "platform/Resources.h"
#include "platform/SpecialFolders.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "platform/UtfBytes.h"
#include "platform/WindowChannel.h"
#include "platform/ZipEngine.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/SettingsLocations.h"
#include "system/SmallUtils.h"
#include "system/TempFolders.h"
#include "system/TextFiles.h"
#include "system/ToolPreferences.h"
#include "tests/common/CubeObj.h"
#include "tests/common/FaceMeshes.h"
#include "tests/common/FakeCompanion.h"
#include "tests/common/Scratch.h"
#include "tests/common/SheetStl.h"
#include "tests/common/Widgets.h"
#include "tests/pattern/PinnedSaveInfo.h"
#include "tests/system/GuiFixture.h"
#include "web/LocalServer.h"
#include "web/UpFile.h"

QUELT_TESTS_USE_WIDGETS();

namespace {

PLF_Rec Loop(std::initializer_list<std::tuple<double, double, double>> pts)
{
    PLF_Rec r;
    r.kind = 'L';
    for (const auto& [x, y, z] : pts)
        r.points.push_back({x, y, z, 1});
    r.points.push_back(r.points.front());
    return r;
}

// A unit square in the XY plane, counter-clockwise.
PLF_Sets SquareXY() { return {{Loop({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}})}}; }

// The typed-text road with a fixed answer instead of the text dialog.
class TypedDlg : public CQueltDlg {
public:
    PLF_Sets outlines = SquareXY();
    std::wstring face = L"ＭＳ ゴシック";
    std::wstring text = L"ab\ncd";
    INT_PTR answer = IDOK;

    INT_PTR RunTextInput(PLF_Sets& o, std::wstring& f, std::wstring& t) override
    {
        o = outlines;
        f = face;
        t = text;
        return answer;
    }
};

class QueltDlgTest : public GuiTest {
protected:
    // Runs the dialog; act runs once it is up, then the dialog is closed.
    void Run(CQueltDlg& dlg, std::function<void(CQueltDlg&)> act)
    {
        QTimer::singleShot(0, [&] {
            act(dlg);
            dlg.EndDialog(IDCANCEL);
        });
        dlg.DoModal();
    }
};

bool Enabled(CQueltDlg& dlg, int id) { return dlg.GetDlgItem(id)->IsWindowEnabled(); }

// (to TVK, thickness, rotate) enabled.
std::tuple<bool, bool, bool> Buttons(CQueltDlg& dlg)
{
    return {Enabled(dlg, IDC_QUELT_TO_TVK), Enabled(dlg, IDC_QUELT_THICKNESS), Enabled(dlg, IDC_QUELT_ROTATE)};
}

P3 Size(const PartsA& model)
{
    const Box3 b = model.GetExtent();
    return {b.max.x - b.min.x, b.max.y - b.min.y, b.max.z - b.min.z};
}

TEST_F(QueltDlgTest, EmptyModelDisablesTheModelButtons)
{
    CQueltDlg dlg;
    Run(dlg, [](CQueltDlg& d) {
        EXPECT_EQ(Buttons(d), std::make_tuple(false, false, false));
        EXPECT_TRUE(Enabled(d, IDC_QUELT_TEXT));
        EXPECT_EQ(d.m_model.GetCount(), 0);
        // The view stretches to one pixel inside the client's left, right and bottom edges.
        CRect client;
        d.GetClientRect(&client);
        const CRect view = d.ViewRect();
        EXPECT_EQ(view.left, 1);
        EXPECT_EQ(view.right, client.right - 1);
        EXPECT_EQ(view.bottom, client.bottom - 1);
        EXPECT_GT(view.top, 0);
    });
}

TEST_F(QueltDlgTest, TypedSquareThickenedThenRotated)
{
    TypedDlg dlg;
    Run(dlg, [](CQueltDlg& d) {
        d.OnTextInput();
        EXPECT_EQ(d.m_name, L"ＭＳ ゴシック\tab  cd");
        EXPECT_EQ(d.m_model.GetName(), CString(d.m_name.c_str()));
        EXPECT_EQ(d.m_eyeChg.GetEye().m_code, 'n');
        EXPECT_EQ(Buttons(d), std::make_tuple(true, true, true));

        d.OnThickness();
        EXPECT_NEAR(Size(d.m_model).z, 0.01 * std::sqrt(2.0), 1e-9);
        EXPECT_EQ(d.m_eyeChg.GetEye().m_code, 'R');
        // A solid: no thickness any more, and pressing it changes nothing.
        EXPECT_EQ(Buttons(d), std::make_tuple(true, false, true));
        const PLF_Sets solid = d.m_plf.Sets();
        d.OnThickness();
        EXPECT_EQ(d.m_plf, solid);
    });
}

TEST_F(QueltDlgTest, ShapeFlatInXZIsThickenedAlongY)
{
    CQueltDlg dlg;
    Run(dlg, [](CQueltDlg& d) {
        d.m_plf = SquareXY();
        d.RefreshModel();
        d.OnRotateX90();
        const P3 flat = Size(d.m_model);
        EXPECT_NEAR(flat.y, 0, 1e-12);
        EXPECT_NEAR(flat.z, 1, 1e-12);
        EXPECT_EQ(d.m_eyeChg.GetEye().m_code, 'R');
        EXPECT_EQ(Buttons(d), std::make_tuple(true, true, true));
        d.OnThickness();
        const P3 solid = Size(d.m_model);
        EXPECT_NEAR(solid.y, 0.01 * std::sqrt(2.0), 1e-9);
        EXPECT_NEAR(solid.z, 1, 1e-9);
    });
}

TEST_F(QueltDlgTest, ThicknessDisabledWhereItWouldDoNothing)
{
    CQueltDlg dlg;
    Run(dlg, [](CQueltDlg& d) {
        // Flat in YZ: the press would do nothing, so the button is off.
        d.m_plf = PLF_Sets{{Loop({{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}})}};
        d.RefreshModel();
        EXPECT_EQ(Buttons(d), std::make_tuple(true, false, true));
        const PLF_Sets before = d.m_plf.Sets();
        d.OnThickness();
        EXPECT_EQ(d.m_plf, before);
    });
}

TEST_F(QueltDlgTest, OutlinesTurningBothWaysAddTheHolePart)
{
    TypedDlg dlg;
    // An outer square counter-clockwise and a hole clockwise in one list.
    dlg.outlines = {{Loop({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}),
                     Loop({{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}})}};
    Run(dlg, [](CQueltDlg& d) {
        d.OnTextInput();
        ASSERT_EQ(d.m_model.GetCount(), 2);
        const Parts1 extra = d.m_model.GetAt(1);
        EXPECT_EQ(extra.GetPenStyle(), 1);
        EXPECT_EQ(extra.MetricP::GetWidth(), 0.7);
        EXPECT_EQ(extra.GetPenColor(), COLORREF(0));
        EXPECT_EQ(extra.GetName(), CString(L""));
    });
}

TEST_F(QueltDlgTest, ViewPaintedInTheDialogsCoordinates)
{
    CQueltDlg dlg;
    Run(dlg, [](CQueltDlg& d) {
        d.m_plf = SquareXY();
        d.RefreshModel();
        QWidget* view = WidgetFromHandle(d.m_view.GetSafeHwnd());
        const QImage picture = view->grab().toImage();
        // The mapping meets the mouse tools' points: the view's rectangle
        // as the dialog sees it, bottom up.
        const CRect r = d.ViewRect();
        EXPECT_EQ(d.m_map.m_device, (Map2D::DeviceRect{r.left, r.bottom, r.right, r.top}));
        // The square is drawn inside the view, away from its edges.
        int marked = 0;
        for (int y = 5; y < picture.height() - 5; ++y)
            for (int x = 5; x < picture.width() - 5; ++x)
                marked += picture.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_GT(marked, 100);
    });
}

TEST_F(QueltDlgTest, CancelledTextInputChangesNothing)
{
    TypedDlg dlg;
    dlg.answer = IDCANCEL;
    Run(dlg, [](CQueltDlg& d) {
        d.OnTextInput();
        EXPECT_EQ(d.m_model.GetCount(), 0);
        EXPECT_EQ(d.m_name, L"");
    });
}

// A typed model stays when the next input is cancelled or confirmed with
// no text (the dialog then gives no outlines).
TEST_F(QueltDlgTest, TextInputWithoutATextKeepsTheModel)
{
    for (const INT_PTR answer : {IDCANCEL, IDOK}) {
        TypedDlg dlg;
        Run(dlg, [&](CQueltDlg& d) {
            d.OnTextInput();
            const int parts = d.m_model.GetCount();
            ASSERT_GT(parts, 0);
            const std::wstring name = d.m_name;
            dlg.answer = answer;
            dlg.outlines.clear();
            dlg.text.clear();
            d.OnTextInput();
            EXPECT_EQ(d.m_model.GetCount(), parts) << answer;
            EXPECT_EQ(d.m_name, name) << answer;
            EXPECT_TRUE(Enabled(d, IDC_QUELT_TO_TVK)) << answer;
        });
    }
}

// The main dialog is an ordinary application window to the window manager
// (no dialog type, no modality, nothing it is transient for) and keeps the
// dialog's keys; a dialog it opens stays a modal dialog over it.
TEST_F(QueltDlgTest, MainDialogIsAnOrdinaryTopLevelWindow)
{
    CQueltDlg dlg;
    Run(dlg, [](CQueltDlg& d) {
        QWidget* main = WidgetFromHandle(d.GetSafeHwnd());
        ASSERT_NE(main, nullptr);
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(main->windowType(), Qt::Window);
        EXPECT_EQ(main->windowModality(), Qt::NonModal);
        EXPECT_FALSE(main->testAttribute(Qt::WA_ShowModal));
        ASSERT_NE(main->windowHandle(), nullptr);
        EXPECT_EQ(main->windowHandle()->transientParent(), nullptr);
        EXPECT_NE(qobject_cast<QDialog*>(main), nullptr) << "Escape and Enter still end it as a dialog";

        Qt::WindowType boxType = Qt::Widget;
        bool boxModal = false;
        QTimer::singleShot(0, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                boxType = box->windowType();
                boxModal = box->isModal() && box->windowHandle()->transientParent() == main->windowHandle();
                static_cast<QDialog*>(box)->done(IDOK);
            }
        });
        CAboutDlg about(&d);
        about.DoModal();
        EXPECT_EQ(boxType, Qt::Dialog);
        EXPECT_TRUE(boxModal);
    });
}

TEST_F(QueltDlgTest, SystemCommandsSixteenToThirtyOneOpenTheAboutBox)
{
    for (const UINT id : {16u, 31u, 32u}) {
        CQueltDlg dlg;
        std::wstring about;
        Run(dlg, [&](CQueltDlg& d) {
            QTimer::singleShot(0, [&] {
                if (QWidget* box = QApplication::activeModalWidget(); box && box->windowTitle() != "") {
                    about = box->windowTitle().toStdWString();
                    if (about == L"ﾊﾞｰｼﾞｮﾝ情報")
                        static_cast<QDialog*>(box)->done(IDOK);
                }
            });
            MSG msg;
            msg.hwnd = d.GetSafeHwnd();
            msg.message = WM_SYSCOMMAND;
            msg.wParam = id;
            d.OnWindowMessage(msg);
            // The check runs while its results still live.
            QApplication::processEvents();
        });
        EXPECT_EQ(about == L"ﾊﾞｰｼﾞｮﾝ情報", id < 32) << id;
    }
}

// The about box shows the program's icon (resource 128) at 11,17 in dialog
// units, once the application has entered it.
TEST_F(QueltDlgTest, AboutBoxShowsTheProgramIcon)
{
    for (const bool registered : {true, false}) {
        SCOPED_TRACE(registered);
        if (registered)
            RegisterQueltIcon();
        CAboutDlg about;
        QImage shown;
        QPoint at;
        RECT expected{};
        QTimer::singleShot(0, [&] {
            CWnd* item = about.GetDlgItem(-1);
            if (auto* label = item ? qobject_cast<QLabel*>(WidgetFromHandle(item->GetSafeHwnd())) : nullptr) {
                shown = label->pixmap().toImage();
                at = label->pos();
            }
            expected = about.MapDialogRect({11, 17, 31, 37});
            about.EndDialog(IDOK);
        });
        about.DoModal();
        EXPECT_EQ(at, QPoint(expected.left, expected.top));
        if (registered) {
            HICON icon = MakeQueltIcon();
            EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), icon->image.convertToFormat(QImage::Format_ARGB32));
            DestroyIcon(icon);
        } else {
            EXPECT_TRUE(shown.isNull()) << "no picture without the resource";
        }
        RegisterIconResource(IDR_MAINFRAME, nullptr);
    }
}

TEST_F(QueltDlgTest, AboutItemOfTheContextMenuPostsTheSystemCommand)
{
    CQueltDlg dlg;
    std::wstring about;
    Run(dlg, [&](CQueltDlg& d) {
        QAction* item = nullptr;
        for (QAction* a : WidgetFromHandle(d.GetSafeHwnd())->actions())
            if (a->text() == QString::fromStdWString(L"ﾊﾞｰｼﾞｮﾝ情報(&A)..."))
                item = a;
        ASSERT_NE(item, nullptr);
        QTimer::singleShot(0, [&] {
            // The posted command arrives first; the box is up on the next turn.
            QTimer::singleShot(0, [&] {
                if (QWidget* box = QApplication::activeModalWidget()) {
                    about = box->windowTitle().toStdWString();
                    static_cast<QDialog*>(box)->done(IDOK);
                }
            });
        });
        item->trigger();
        for (int i = 0; i < 5 && about.empty(); ++i)
            QApplication::processEvents();
    });
    EXPECT_EQ(about, L"ﾊﾞｰｼﾞｮﾝ情報");
}

// What the popups showed of some items (by command id): greyed, checked and
// the text.
struct ShownItem {
    bool greyed;
    bool checked;
    std::wstring text;
};

// Pops up the menu of the view controls the program's way (the dialog is
// the main window) and gives what it showed of the items.
std::map<UINT, ShownItem> ShownItems(const std::function<void()>& popUp, std::initializer_list<UINT> ids)
{
    std::map<UINT, ShownItem> shown;
    SetPopupMenuResponder([&](const CMenu& menu, POINT) -> UINT {
        for (const UINT id : ids)
            if (const UINT state = menu.GetMenuState(id, MF_BYCOMMAND); state != 0xFFFFFFFF)
                shown[id] = {(state & MF_GRAYED) != 0, (state & MF_CHECKED) != 0, menu.GetMenuString(id).Std()};
        return 0;
    });
    popUp();
    SetPopupMenuResponder(nullptr);
    return shown;
}

MSG CommandTo(CQueltDlg& dlg, UINT id)
{
    MSG msg;
    msg.hwnd = dlg.GetSafeHwnd();
    msg.message = WM_COMMAND;
    msg.wParam = id;
    return msg;
}

TEST_F(QueltDlgTest, PopupsShowTheStateOfTheZoomAndTheEye)
{
    CQueltDlg dlg;
    Run(dlg, [&](CQueltDlg& d) {
        SetThreadMainWnd(&d);
        // A flat model: the eye looks from above, the view is fitted.
        d.m_plf = SquareXY();
        d.RefreshModel();
        const int view = d.m_zoom.GetCurrentView();
        ASSERT_GE(view, 0);
        ASSERT_LT(view, 3);
        const UINT current = 40010 + UINT(view);
        const auto zoomMenu = [] { ShowPopupMenu(nullptr, 4001, POINT{0, 0}, 0, 0); };
        auto zoom = ShownItems(zoomMenu, {40001, current, current + 1, 40014});
        ASSERT_EQ(zoom.size(), 4u);
        EXPECT_TRUE(zoom[40001].greyed) << "fitted: nothing to fit";
        EXPECT_TRUE(zoom[current].checked);
        EXPECT_TRUE(zoom[current + 1].greyed) << "no such view yet";
        EXPECT_TRUE(zoom[40014].greyed);
        // A stored view later: zoomed, and that view is the current one.
        d.OnWindowMessage(CommandTo(d, 40002));
        zoom = ShownItems(zoomMenu, {40001, current, current + 1});
        EXPECT_FALSE(zoom[40001].greyed);
        EXPECT_FALSE(zoom[current].checked);
        EXPECT_TRUE(zoom[current + 1].checked);
        EXPECT_FALSE(zoom[current + 1].greyed);

        auto eye = ShownItems([] { ShowPopupMenu(nullptr, 4002, POINT{0, 0}, 0, 0); }, {41010, 41040, 41000, 41002});
        ASSERT_EQ(eye.size(), 4u);
        EXPECT_TRUE(eye[41010].checked) << "from above";
        EXPECT_FALSE(eye[41040].checked);
        EXPECT_TRUE(eye[41000].checked) << "parallel";
        EXPECT_TRUE(eye[41002].greyed) << "no two-point view from above";
        // The user eyes' popup the eye command opens shows each eye.
        eye = ShownItems([&] { d.OnWindowMessage(CommandTo(d, 41100)); }, {41101});
        ASSERT_EQ(eye.size(), 1u);
        EXPECT_EQ(eye[41101].text.find(L"視点１　 ２点 "), 0u) << testing::PrintToString(eye[41101].text);
        SetThreadMainWnd(&m_main);
    });
}

TEST_F(QueltDlgTest, PositionRestoredInTheNextRun)
{
    CRect moved;
    {
        CQueltDlg dlg;
        Run(dlg, [&](CQueltDlg& d) {
            CRect r;
            d.GetWindowRect(&r);
            d.MoveWindow(11, 13, r.Width(), r.Height());
            d.GetWindowRect(&moved);
        });
    }
    CQueltDlg again;
    Run(again, [&](CQueltDlg& d) {
        CRect r;
        d.GetWindowRect(&r);
        EXPECT_EQ(r.left, moved.left);
        EXPECT_EQ(r.top, moved.top);
    });
}

// The path as the system writes it.
std::wstring SystemWritten(const std::wstring& path) { return Utf8ToWide(ToSysPath(path)); }

const char kTriangleStl[] = "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 2 0 0\nvertex 0 2 0\n"
                            "endloop\nendfacet\nendsolid t\n";

class QueltDropTest : public QueltDlgTest {
protected:
    std::wstring m_cube, m_stl, m_bad;
    std::vector<std::wstring> m_boxes;

    void SetUp() override
    {
        QueltDlgTest::SetUp();
        m_cube = Write("/cube.obj", kCubeObj);
        m_stl = Write("/other.stl", kTriangleStl);
        m_bad = Write("/unreadable.xyz", "no model here\n");
        SetMessageBoxResponder([this](const MessageBoxView& box) {
            m_boxes.push_back(box.text);
            return box.defaultAnswer;
        });
    }
    std::wstring Write(const std::string& name, const std::string& text)
    {
        const std::wstring path = m_env.Wide(name);
        EXPECT_TRUE(WriteFileBytes(path, ByteVec(text.begin(), text.end())));
        return path;
    }
};

TEST_F(QueltDropTest, FirstReadableNameOfTheDropIsTaken)
{
    CQueltDlg dlg;
    Run(dlg, [&](CQueltDlg& d) {
        d.OnDropFiles(MakeDropList({m_bad, m_cube, m_stl}));
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0], L"この形式はサポートしていません\n" + SystemWritten(m_bad));
        EXPECT_EQ(d.m_name, m_cube);
        const P3 size = Size(d.m_model);
        EXPECT_NEAR(size.x, 1, 1e-9);
        EXPECT_NEAR(size.y, 1, 1e-9);
        EXPECT_NEAR(size.z, 1, 1e-9);
        EXPECT_FALSE(d.m_plf.empty());
        EXPECT_EQ(Buttons(d), std::make_tuple(true, false, true));
    });
}

TEST_F(QueltDropTest, RefusedFileKeepsModelAndName)
{
    CQueltDlg dlg;
    Run(dlg, [&](CQueltDlg& d) {
        d.OnDropFiles(MakeDropList({m_stl}));
        ASSERT_EQ(d.m_name, m_stl);
        const int parts = d.m_model.GetCount();
        d.OnDropFiles(MakeDropList({m_bad}));
        EXPECT_EQ(m_boxes.size(), 1u);
        // A refused file does not rename the model.
        EXPECT_EQ(d.m_name, m_stl);
        EXPECT_EQ(d.m_model.GetCount(), parts);
        d.OnRotateX90();
        EXPECT_EQ(d.m_model.GetName(), CString(m_stl.c_str()));
    });
}

// A binary STL of 20 facets under a header of blanks, cut in its last
// facet, shows the 19 whole ones with a message; the whole file shows none.
TEST_F(QueltDropTest, CutStlShownWithItsMessage)
{
    std::string bytes(80, ' ');
    bytes += std::string("\24\0\0\0", 4);
    for (int i = 0; i < 20; ++i) {
        const float record[12] = {0, 0, 1, float(i), 0, 0, float(i) + 1, 0, 0, float(i), 1, 0};
        bytes.append(reinterpret_cast<const char*>(record), sizeof record);
        bytes += std::string(2, '\0');
    }
    const std::wstring whole = Write("/whole.stl", bytes), cut = Write("/cut.stl", bytes.substr(0, bytes.size() - 30));
    CQueltDlg dlg;
    Run(dlg, [&](CQueltDlg& d) {
        d.OnDropFiles(MakeDropList({whole}));
        EXPECT_TRUE(m_boxes.empty());
        EXPECT_NEAR(Size(d.m_model).x, 20, 1e-9);
        d.OnDropFiles(MakeDropList({cut}));
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0], L"ファイルが途中で切れています。読めたところまで表示します\n" + ShownPath(cut));
        EXPECT_EQ(d.m_name, cut);
        EXPECT_NEAR(Size(d.m_model).x, 19, 1e-9);
    });
}

TEST_F(QueltDropTest, ToolkitDropGivesNamesInOrderAndLinkTargets)
{
    const std::string link = m_env.Sys() + "/link.obj";
    ASSERT_EQ(symlink(ToSysPath(m_cube).c_str(), link.c_str()), 0);
    CQueltDlg dlg;
    Run(dlg, [&](CQueltDlg& d) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(ToSysPath(m_bad))),
                      QUrl::fromLocalFile(QString::fromStdString(link))});
        QWidget* target = WidgetFromHandle(d.GetSafeHwnd());
        // The toolkit delivers a drop to the target its drag entered.
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        EXPECT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(d.m_name, m_cube);
    });
}

namespace {

std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string Corner(const P3& p) { return Number(p.x) + " " + Number(p.y) + " " + Number(p.z); }

// The parts' faces as OBJ text, a group per part.
std::string ObjText(const std::vector<Parts1>& parts)
{
    std::string text;
    int first = 1;
    for (size_t g = 0; g < parts.size(); ++g) {
        const Parts1& part = parts[g];
        text += "g part" + std::to_string(g) + "\n";
        for (int v = 0; v < part.GetVertexCount(); ++v)
            text += "v " + Corner(part.GetVertex(v)) + "\n";
        for (int f = 0; f < part.GetFaceCount(); ++f) {
            text += "f";
            for (int k = 0; k < part.GetFace(f).m_vertices.GetSize(); ++k)
                text += " " + std::to_string(first + part.GetFace(f).m_vertices[k]);
            text += "\n";
        }
        first += part.GetVertexCount();
    }
    return text;
}

// The part's triangles as STL text.
std::string StlText(const Parts1& part)
{
    std::string text = "solid part\n";
    for (int f = 0; f < part.GetFaceCount(); ++f) {
        const P3A corners = part.GetFacePolygon(f);
        text += "facet normal 0 0 1\nouter loop\n";
        for (int k = 0; k < corners.GetSize(); ++k)
            text += "vertex " + Corner(corners.GetAt(k)) + "\n";
        text += "endloop\nendfacet\n";
    }
    return text + "endsolid part\n";
}

} // namespace

// A dropped solid model has its faces cleaned once, by the read: the model
// the refresh rebuilds from its outlines reads the same to the clean-up and
// takes the parts read. The model, and the pattern "&TVK に" exports from it,
// are byte for byte those of the refresh that cleans the faces itself (the
// parts read are let go once taken).
TEST_F(QueltDropTest, DroppedModelIsCleanedOnceAndExportsAsWhenCleanedAgain)
{
    std::mt19937 rng(7);
    Parts1 moved = meshes::RoundedSphere(300);
    moved.Move(P3(100, 0, 0));
    const std::vector<std::pair<std::string, std::string>> files = {
        {"/quads.obj", kCubeObj},
        {"/triangles.stl", StlText(meshes::CubeTriangles())},
        {"/subdivided.obj", ObjText({meshes::SubdividedCube(5)})},
        {"/sphere.stl", StlText(meshes::RoundedSphere(1500))},
        {"/tilted.obj", ObjText({meshes::GridWithHoles(12, 5, P3(1, 2, 3), P3(0.3, 0.4, 0.5), P3(-0.4, 0.3, 0.1))})},
        {"/groups.obj", ObjText({meshes::CubeTriangles(), moved, meshes::Grid(6, true, rng)})},
    };
    // The save's time and names pinned; each export into a new file.
    PinnedSaveInfo pinned;
    const std::wstring pattern = m_env.Wide("/model.tvk");
    auto exported = [&pattern](CQueltDlg& d) {
        EXPECT_TRUE(ScaledPattern(d.m_model).Export(pattern.c_str()));
        const std::string bytes = ReadBytes(pattern);
        DeleteFileW(pattern.c_str());
        return bytes;
    };
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        const std::wstring path = Write(name, text);
        CQueltDlg dlg;
        Run(dlg, [&](CQueltDlg& d) {
            ASSERT_TRUE(d.OpenFile(path));
            ASSERT_GT(d.m_model.GetEdgeCount(), 0);
            EXPECT_TRUE(d.m_model.IsCleaned());
            // Taken by the model, the parts read are let go.
            EXPECT_EQ(d.m_convert.m_parts.GetCount(), 0);
            const std::wstring model = d.m_model.ToText();
            const std::string once = exported(d);
            d.RefreshModel();
            EXPECT_EQ(d.m_model.ToText(), model);
            EXPECT_EQ(exported(d), once);
        });
    }
}

// The dialog keeps a dropped model's outlines packed: bit for bit the joined
// outlines of the parts read, and its model part for part the one made from
// those outlines and cleaned like the parts read; a turn turns them as it
// turns the wide form.
TEST_F(QueltDropTest, DroppedOutlinesArePackedBitForBit)
{
    std::mt19937 rng(3);
    Parts1 moved = meshes::RoundedSphere(200);
    moved.Move(P3(0, 50, -0.25));
    const std::vector<std::pair<std::string, std::string>> files = {
        {"/quads.obj", kCubeObj},
        {"/sphere.stl", StlText(meshes::RoundedSphere(1500))},
        {"/groups.obj", ObjText({meshes::CubeTriangles(), moved, meshes::Grid(6, true, rng)})},
    };
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        const std::wstring path = Write(name, text);
        Convert3D read;
        ASSERT_TRUE(read.ReadToParts(path));
        const PLF_Sets wide = JoinChainsOfSets(PartsAToOutlineSets(read.Parts()));
        PartsA_C3D made;
        made = OutlineSetsToPartsA(wide);
        PartsA_CleanSolidLike(made, static_cast<const PartsA&>(read.Parts()));
        CQueltDlg dlg;
        Run(dlg, [&](CQueltDlg& d) {
            ASSERT_TRUE(d.OpenFile(path));
            EXPECT_TRUE(d.m_plf == wide);
            ASSERT_EQ(d.m_model.GetCount(), made.GetCount());
            for (int i = 0; i < made.GetCount(); ++i)
                EXPECT_EQ(d.m_model.GetAt(i).ToText(), made.GetAt(i).ToText()) << i;
            d.OnRotateX90();
            EXPECT_TRUE(d.m_plf == RotateOutlineSets(wide, {1.5707963267948966, 0, 0}));
        });
    }
}

// The refresh takes the parts read while they are marked cleaned: edges
// changed there (and the parts marked again) come over. The drop lets them
// go once taken, so they are read again here.
TEST_F(QueltDropTest, RefreshTakesThePartsReadWhileTheyAreMarkedCleaned)
{
    CQueltDlg dlg;
    Run(dlg, [&](CQueltDlg& d) {
        ASSERT_TRUE(d.OpenFile(m_cube));
        ASSERT_TRUE(d.m_convert.ReadToParts(m_cube));
        PartsA_C3M& read = d.m_convert.m_parts;
        for (Edge1& edge : read.At(0).m_edges)
            edge.m_kind = 'e';
        read.MarkCleaned();
        d.RefreshModel();
        EXPECT_EQ(d.m_model.GetAt(0).GetEdge(0).m_kind, 'e');
        read.At(0);
        d.RefreshModel();
        EXPECT_EQ(d.m_model.GetAt(0).GetEdge(0).m_kind, 'N');
    });
}

namespace {

// A binary STL whose read draws progress several times.
constexpr uint32_t kBusyFacets = 60000;

// While it lives the window is the thread's main window, in whose title the
// progress display draws.
class MainWindowScope {
public:
    explicit MainWindowScope(CWnd* wnd) : m_previous(AfxGetMainWnd()) { SetThreadMainWnd(wnd); }
    ~MainWindowScope() { SetThreadMainWnd(m_previous); }
    MainWindowScope(const MainWindowScope&) = delete;
    MainWindowScope& operator=(const MainWindowScope&) = delete;

private:
    CWnd* m_previous;
};

// A title that begins with the plain title and shows more: progress.
bool ShowsProgress(const CString& title, const CString& plain)
{
    return title.GetLength() > plain.GetLength() && title.Left(plain.GetLength()) == plain;
}

} // namespace

// While a drop is read the window's events run (the first at the first
// progress draw, shown in the title): a second drop made meanwhile is
// refused with a message and not applied once the first ends.
TEST_F(QueltDropTest, SecondDropDuringAReadIsRefusedAndNotAppliedLater)
{
    const std::wstring big = Write("/big.stl", SheetStlBytes(kBusyFacets));
    CQueltDlg dlg;
    Run(dlg, [&](CQueltDlg& d) {
        MainWindowScope main(&d);
        const CString plain = d.GetWindowText();
        bool working = false;
        CString during;
        QTimer::singleShot(0, [&] {
            working = d.m_progress.Working();
            during = d.GetWindowText();
            EXPECT_TRUE(DropFilesOnWindow(d.GetSafeHwnd(), {ToSysPath(m_cube)}));
        });
        d.OnDropFiles(MakeDropList({big}));
        // What the dialog's loop runs next.
        QApplication::processEvents();
        EXPECT_TRUE(working) << "no event ran during the read";
        EXPECT_TRUE(ShowsProgress(during, plain)) << ToSysPath(std::wstring(during));
        EXPECT_EQ(m_boxes, std::vector<std::wstring>{kBusyText});
        EXPECT_EQ(d.m_name, big);
        EXPECT_EQ(d.GetWindowText(), plain);
    });
}

// Escape, or the close box, during a read stops it: the previous model, its
// name and the title stay, the forms read so far go, and the dialog runs
// on. (A close request posted by another program: QueltProgressTest.)
TEST_F(QueltDropTest, CancelledReadKeepsThePreviousModel)
{
    const std::wstring big = Write("/big.stl", SheetStlBytes(kBusyFacets));
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close box");
        CQueltDlg dlg;
        Run(dlg, [&](CQueltDlg& d) {
            MainWindowScope main(&d);
            d.OnDropFiles(MakeDropList({m_cube}));
            // What the model holds (a paint stores its eye in it).
            auto held = [&d] {
                return std::make_tuple(d.m_model.GetCount(), d.m_model.GetFaceCount(), d.m_model.GetEdgeCount(),
                                       d.m_plf.size());
            };
            const auto before = held();
            const CString plain = d.GetWindowText();
            bool working = false;
            QTimer::singleShot(0, [&] {
                working = d.m_progress.Working();
                QWidget* window = WidgetFromHandle(d.GetSafeHwnd());
                if (escape)
                    QTest::keyClick(window, Qt::Key_Escape);
                else
                    window->close();
            });
            d.OnDropFiles(MakeDropList({big}));
            QApplication::processEvents();
            EXPECT_TRUE(working) << "no event ran during the read";
            EXPECT_EQ(d.m_name, m_cube);
            EXPECT_EQ(held(), before);
            EXPECT_EQ(d.m_convert.m_pgons.GetCount(), 0);
            EXPECT_EQ(d.m_convert.m_parts.GetCount(), 0);
            EXPECT_EQ(d.GetWindowText(), plain);
            EXPECT_TRUE(d.IsWindowVisible()) << "the dialog ended";
            EXPECT_TRUE(m_boxes.empty());
            // The next drop reads as usual.
            d.OnDropFiles(MakeDropList({m_stl}));
            EXPECT_EQ(d.m_name, m_stl);
        });
    }
}

TEST(DroppedFiles, CountThenEachNameInOrder)
{
    HDROP drop = MakeDropList({L"\\a\\x.obj", L"\\b\\long name.stl"});
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFileW(drop, 1, nullptr, 0), 16u);
    wchar_t small[5];
    EXPECT_EQ(DragQueryFileW(drop, 1, small, 5), 4u);
    EXPECT_EQ(std::wstring(small), L"\\b\\l");
    EXPECT_EQ(DragQueryFileW(drop, 2, small, 5), 0u);
    EXPECT_EQ(GetDroppedFiles(drop), (std::vector<std::wstring>{L"\\a\\x.obj", L"\\b\\long name.stl"}));
    DragFinish(drop);
}

TEST_F(QueltDlgTest, NoCommandRunsInsideAnother)
{
    struct NestingDlg : TypedDlg {
        INT_PTR RunTextInput(PLF_Sets& o, std::wstring& f, std::wstring& t) override
        {
            // A button press while the text dialog runs.
            OnCommand(IDC_QUELT_ROTATE, BN_CLICKED);
            return TypedDlg::RunTextInput(o, f, t);
        }
    };
    std::vector<std::wstring> boxes;
    SetMessageBoxResponder([&boxes](const MessageBoxView& box) {
        boxes.push_back(box.text);
        return box.defaultAnswer;
    });
    NestingDlg dlg;
    Run(dlg, [](CQueltDlg& d) {
        d.OnCommand(IDC_QUELT_TEXT, BN_CLICKED);
        // The square stays in the XY plane: the rotation did not run.
        EXPECT_EQ(d.m_eyeChg.GetEye().m_code, 'n');
        EXPECT_NEAR(Size(d.m_model).z, 0, 1e-12);
    });
    // The press was told it was not taken, and it does not run later.
    EXPECT_EQ(boxes, std::vector<std::wstring>{kBusyText});
    EXPECT_NEAR(Size(dlg.m_model).z, 0, 1e-12);
}

// A product installation below program files (the system, list, master and
// pattern-data folders with their marks), the user's master, pattern and
// made-pattern folders stored and a plan folder in the common documents:
// the data-folder check finds all of it without asking. Folder browsers are
// cancelled and their titles kept; the companion, where a case asks, is the
// test's own: a verified window record of a live process and its channel
// socket.
class QueltCompanionTest : public QueltDlgTest {
protected:
    EnvOverride m_programs{"QUELT_PROGRAM_FILES", m_env.Sys() + "/pf"};
    EnvOverride m_appData{"QUELT_COMMON_APPDATA", m_env.Sys() + "/appdata"};
    EnvOverride m_personal{"QUELT_PERSONAL", m_env.Sys() + "/home"};
    std::wstring m_user;
    std::vector<std::wstring> m_boxes;
    std::vector<std::wstring> m_browsed;
    FakeCompanion m_companion;

    void SetUp() override
    {
        QueltDlgTest::SetUp();
        RunSh("cd \"$0\" && mkdir -p pf/KAVO/Sys pf/KAVO/List pf/KAVO/Master/BMaster pf/KAVO/PatData appdata home "
              "docs/KAVO/Plan master user make && touch pf/KAVO/Sys/MsgBox.exe pf/KAVO/List/Master.mtl "
              "pf/KAVO/PatData/00101.tvq",
              {m_env.Sys()});
        // Also forgets the folders an earlier test left in the readers' caches.
        for (const wchar_t* key : {L"KAVO_System", L"KAVO_List", L"KAVO_Master", L"KAVO_PatData", L"User_Master",
                                   L"User_PatData", L"User_PatMake", L"User_Data"})
            EnvKAVO(KAVO_ProfileName()).SetKAVOPath(key, L"");
        m_user = m_env.Wide("/user");
        SetUser_Master(m_env.Wide("/master").c_str());
        SetUser_PatData(m_user.c_str());
        SetUser_PatMake(m_env.Wide("/make").c_str());
        SetMessageBoxResponder([this](const MessageBoxView& box) {
            m_boxes.push_back(box.text);
            return box.defaultAnswer;
        });
        SetFileDialogHook([this](const FileDialogRequest& request) {
            m_browsed.push_back(request.title);
            return FileDialogAnswer{};
        });
    }
    void StartCompanion() { ASSERT_TRUE(m_companion.Start(L"墓石設計")); }
    // A folder below the scratch folder as the folder settings hand it out.
    CString Folder(const std::string& rel) const { return CString(m_env.Wide(rel)) + L"\\"; }
};

TEST_F(QueltCompanionTest, DataFoldersAreCheckedWhenBuiltWithTheCompanionRunning)
{
    const CString unset = L".\\";
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running);
        if (running)
            StartCompanion();
        CQueltDlg dlg;
        EXPECT_EQ(GetKAVO_System(), running ? Folder("/pf/KAVO/Sys") : unset);
        EXPECT_EQ(GetKAVO_List(), running ? Folder("/pf/KAVO/List") : unset);
        EXPECT_EQ(GetKAVO_Master(), running ? Folder("/pf/KAVO/Master") : unset);
        EXPECT_EQ(GetKAVO_PatData(), running ? Folder("/pf/KAVO/PatData") : unset);
        EXPECT_EQ(GetUser_Data(), running ? Folder("/docs/KAVO/Plan") : unset);
    }
    EXPECT_TRUE(m_browsed.empty());
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(QueltCompanionTest, UserFoldersAreCheckedAfterACancelledProductFolder)
{
    RunSh("rm \"$0/pf/KAVO/Sys/MsgBox.exe\"", {m_env.Sys()});
    StartCompanion();
    CQueltDlg dlg;
    // The cancelled browser of the system folder ends the product folders.
    EXPECT_EQ(m_browsed, std::vector<std::wstring>{L"ＫＡＶＯ のシステムフォルダを確認してください"});
    EXPECT_EQ(GetKAVO_List(), CString(L".\\"));
    EXPECT_EQ(GetUser_Data(), Folder("/docs/KAVO/Plan"));
}

// The "&TVK に" command with the data folders in the scratch folder; the
// local page server is looked for in an empty system folder.
class QueltToTVKTest : public QueltCompanionTest {
protected:
    void SetUp() override
    {
        QueltCompanionTest::SetUp();
        UseSystemFolder("/nohub");
    }
    void TearDown() override
    {
        DeleteFileW(GetPrefFilePath().c_str());
        ResetPreferenceReadMode();
        QueltCompanionTest::TearDown();
    }
    // Preference path_system set to the scratch folder's folder (made).
    void UseSystemFolder(const std::string& rel)
    {
        RunSh("mkdir -p \"$0$1\"", {m_env.Sys(), rel});
        ASSERT_TRUE(CreateFolders(GetPrefFolder()));
        ASSERT_TRUE(SaveTextUTF16(GetPrefFilePath(), L"[Preference]\r\npath_system=" + m_env.Wide(rel) + L"\r\n"));
        ResetPreferenceReadMode();
    }
    // The messages that reached the companion (not its activate requests).
    int ReceivedMessages() { return int(FakeCompanion::Messages(m_companion.Received()).size()); }
    // Presses "&TVK に" on a typed square.
    void PressOnSquare(CQueltDlg& dlg)
    {
        Run(dlg, [](CQueltDlg& d) {
            d.m_plf = SquareXY();
            d.RefreshModel();
            d.OnCommand(IDC_QUELT_TO_TVK, BN_CLICKED);
        });
    }
};

// Without the companion, the local page server or an upload server, the
// press writes the page in the work folder and names it in one message; no
// question is asked, nothing is sent, and the code drawn stays used.
TEST_F(QueltToTVKTest, WithoutCompanionThePageIsWrittenAndNamed)
{
    CQueltDlg dlg;
    PressOnSquare(dlg);
    const std::wstring page = GetDatedWorkFolder() + L"-000.htm";
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], PageNotShownText(page));
    EXPECT_TRUE(FileExistsW(page));
    EXPECT_TRUE(FileExistsW(ChangeExt(page, L"eqa")));
    EXPECT_FALSE(FileExistsW(m_user + L"\\-000.tvk"));
    EXPECT_FALSE(FileExistsW(GetHandOverFilePath()));
    EXPECT_EQ(GetFileName(NextOutputName(0, false)), L"-001.tvk");
}

// With the local page server installed (a stand-in in path_system) the page
// and its eqa file lie in the work folder; each press hands its own page to
// a server of its own.
TEST_F(QueltToTVKTest, WithoutCompanionTheLocalServerShowsEachPage)
{
    const std::string note = m_env.Sys() + "/started.txt";
    UseSystemFolder("/sys");
    WriteSysFile(m_env.Sys() + "/sys/q_hub_6", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + note + "'\n");
    chmod((m_env.Sys() + "/sys/q_hub_6").c_str(), 0755);
    CQueltDlg dlg;
    PressOnSquare(dlg);
    PressOnSquare(dlg);
    const std::wstring first = GetDatedWorkFolder() + L"-000.htm", second = GetDatedWorkFolder() + L"-001.htm";
    for (const std::wstring& page : {first, second}) {
        EXPECT_TRUE(FileExistsW(page));
        EXPECT_TRUE(FileExistsW(ChangeExt(page, L"eqa")));
    }
    EXPECT_TRUE(m_boxes.empty());
    // The two servers run side by side: their notes come in either order.
    const std::string expected = ToSysPath(first) + "\n" + ToSysPath(second) + "\n";
    const auto noted = [&] { return SysFileExists(note) ? RunShOutput("sort \"$0\"", {note}) : std::string(); };
    for (int i = 0; i < 500 && noted().size() < expected.size(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(expected, noted());
}

// With an upload server configured the press asks first; the answer No
// (the default, and a headless run's) sends nothing and names the page.
TEST_F(QueltToTVKTest, WithoutCompanionPublishingWaitsForYes)
{
    CreateFolders(GetFolder(GetUpFileIniPath()));
    ASSERT_TRUE(SaveTextUTF8(GetUpFileIniPath(), L"[Preference_202206]\r\nserver=127.0.0.1:9\r\n", false));
    CQueltDlg dlg;
    PressOnSquare(dlg);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0], L"モデルのページをアップロードして公開しますか\n" + GetLinkBase());
    EXPECT_EQ(m_boxes[1], PageNotShownText(GetDatedWorkFolder() + L"-000.htm"));
    DeleteFileW(GetUpFileIniPath().c_str());
}

// With no user pattern folder set the pattern goes to the program's own
// folder below the data home, not to the current folder.
TEST_F(QueltToTVKTest, UnsetUserFolderWritesToTheProgramsOwnFolder)
{
    StartCompanion();
    CQueltDlg dlg;
    // Unset after the dialog's folder check, which would ask for it.
    EnvKAVO(KAVO_ProfileName()).SetKAVOPath(L"User_PatData", L"");
    const std::string cwd = m_env.Sys() + "/cwd";
    RunSh("mkdir -p \"$0\"", {cwd});
    const std::wstring before = GetCurrentDirectoryW();
    ASSERT_TRUE(SetCurrentDirectoryW(FromSysPath(cwd)));
    PressOnSquare(dlg);
    SetCurrentDirectoryW(before);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_TRUE(SysFileExists(m_env.Sys() + "/appdata/quelt/patterns/-000.tvk"));
    EXPECT_EQ("", RunShOutput("ls -A \"$0\"", {cwd}));
    EXPECT_EQ(ReceivedMessages(), 1);
}

TEST_F(QueltToTVKTest, SavedPatternIsHandedOver)
{
    StartCompanion();
    CQueltDlg dlg;
    PressOnSquare(dlg);
    EXPECT_TRUE(m_boxes.empty());
    // A UTF-16LE pattern file under the code, the code for the companion.
    const std::string tvk = ReadSysFile(ToSysPath(m_user + L"\\-000.tvk"));
    ASSERT_GE(tvk.size(), 2u);
    EXPECT_EQ(tvk.substr(0, 2), "\xFF\xFE");
    EXPECT_TRUE(FileExistsW(GetHandOverFilePath()));
    EXPECT_EQ(ReceivedMessages(), 1);
}

// The press lets its own scaled copy go, never the dialog's model: the
// model shown stays as it was, and a second press writes the same pattern
// under the next code.
TEST_F(QueltToTVKTest, SecondPressWritesTheSamePattern)
{
    const PinnedSaveInfo pinned;
    StartCompanion();
    CQueltDlg dlg;
    // Each part's text without its header line, whose view eye a repaint
    // during the press sets.
    const auto modelText = [&dlg] {
        std::wstring text;
        for (int i = 0; i < dlg.m_model.GetSize(); ++i) {
            std::wstring part = dlg.m_model.m_parts.GetData()[i].ToText();
            const size_t header = part.find(L"\r\n") + 2;
            part.erase(header, part.find(L"\r\n", header) + 2 - header);
            text += part;
        }
        return text;
    };
    std::wstring shown, afterFirst;
    Run(dlg, [&](CQueltDlg& d) {
        d.m_plf = SquareXY();
        d.RefreshModel();
        shown = modelText();
        d.OnCommand(IDC_QUELT_TO_TVK, BN_CLICKED);
        afterFirst = modelText();
        d.OnCommand(IDC_QUELT_TO_TVK, BN_CLICKED);
    });
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(shown, afterFirst);
    EXPECT_EQ(shown, modelText());
    const std::string first = ReadSysFile(ToSysPath(m_user + L"\\-000.tvk"));
    std::string second = ReadSysFile(ToSysPath(m_user + L"\\-001.tvk"));
    ASSERT_GT(first.size(), 2u);
    // The work file's name is written in the history lines.
    const std::string code = WideToUtf16(L"-001", ByteOrder::LittleEndian);
    for (size_t at = second.find(code); at != std::string::npos; at = second.find(code, at + 1))
        second.replace(at, code.size(), WideToUtf16(L"-000", ByteOrder::LittleEndian));
    EXPECT_EQ(first, second);
}

TEST_F(QueltToTVKTest, FailedSaveIsNotHandedOver)
{
    StartCompanion();
    CQueltDlg dlg;
    // The user pattern folder is a file (made so after the dialog's folder
    // check, which would ask for it): the copy of the pattern fails.
    RunSh("rm -r \"$0/user\" && : > \"$0/user\"", {m_env.Sys()});
    PressOnSquare(dlg);
    // No code is handed over for a file that was not written.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], L"ファイルに保存できません\n" + m_user + L"\\-000.tvk");
    EXPECT_FALSE(FileExistsW(GetHandOverFilePath()));
    EXPECT_EQ(ReceivedMessages(), 0);
    // The code drawn stays used.
    EXPECT_EQ(GetFileName(NextOutputName(0, false)), L"-001.tvk");
}

// The export of the work copy fails: the user hears of it once, from the
// export's message, and nothing is copied or handed over.
TEST_F(QueltToTVKTest, FailedExportIsToldOnceAndNotHandedOver)
{
    StartCompanion();
    CQueltDlg dlg;
    // The work copy's name is a link into a folder that does not exist.
    const std::wstring work = GetDatedWorkFolder() + L"-000.tvk";
    RunSh("ln -s \"$1/nowhere/-000.tvk\" \"$0\"", {ToSysPath(work), m_env.Sys()});
    PressOnSquare(dlg);
    EXPECT_EQ(m_boxes, std::vector<std::wstring>{L"ファイルに保存できません\n" + work});
    EXPECT_FALSE(FileExistsW(m_user + L"\\-000.tvk"));
    EXPECT_FALSE(FileExistsW(GetHandOverFilePath()));
    EXPECT_EQ(ReceivedMessages(), 0);
}

// "&TVK に" pressed again while an export runs is refused with a message:
// one pattern, one hand-over.
TEST_F(QueltToTVKTest, SecondPressDuringAnExportIsRefused)
{
    StartCompanion();
    const std::wstring big = m_env.Wide("/big.stl");
    const std::string bytes = SheetStlBytes(kBusyFacets);
    ASSERT_TRUE(WriteFileBytes(big, ByteVec(bytes.begin(), bytes.end())));
    CQueltDlg dlg;
    bool working = false;
    Run(dlg, [&](CQueltDlg& d) {
        MainWindowScope main(&d);
        ASSERT_TRUE(d.OpenFile(big));
        QTimer::singleShot(0, [&] {
            working = d.m_progress.Working();
            d.OnCommand(IDC_QUELT_TO_TVK, BN_CLICKED);
        });
        d.OnCommand(IDC_QUELT_TO_TVK, BN_CLICKED);
        QApplication::processEvents();
    });
    EXPECT_TRUE(working) << "no event ran during the export";
    EXPECT_EQ(m_boxes, std::vector<std::wstring>{kBusyText});
    EXPECT_TRUE(FileExistsW(m_user + L"\\-000.tvk"));
    EXPECT_FALSE(FileExistsW(m_user + L"\\-001.tvk"));
    EXPECT_EQ(ReceivedMessages(), 1);
}

// Escape, or the close box, during an export stops it: nothing is written
// (no pattern, no work copy) or handed over, a log line tells it, and the
// next press exports as usual.
TEST_F(QueltToTVKTest, CancelledExportWritesAndHandsOverNothing)
{
    StartCompanion();
    const std::wstring big = m_env.Wide("/big.stl");
    const std::string bytes = SheetStlBytes(kBusyFacets);
    ASSERT_TRUE(WriteFileBytes(big, ByteVec(bytes.begin(), bytes.end())));
    const std::string work = ToSysPath(GetDatedWorkFolder());
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close box");
        CQueltDlg dlg;
        bool working = false;
        Run(dlg, [&](CQueltDlg& d) {
            MainWindowScope main(&d);
            ASSERT_TRUE(d.OpenFile(big));
            QTimer::singleShot(0, [&] {
                working = d.m_progress.Working();
                QWidget* window = WidgetFromHandle(d.GetSafeHwnd());
                if (escape)
                    QTest::keyClick(window, Qt::Key_Escape);
                else
                    window->close();
            });
            d.OnCommand(IDC_QUELT_TO_TVK, BN_CLICKED);
            QApplication::processEvents();
            EXPECT_TRUE(d.IsWindowVisible()) << "the dialog ended";
        });
        EXPECT_TRUE(working) << "no event ran during the export";
        EXPECT_TRUE(m_boxes.empty());
        EXPECT_EQ("", RunShOutput("find \"$0\" \"$1\" -iname '*.tvk' 2>/dev/null", {ToSysPath(m_user), work}));
        EXPECT_FALSE(FileExistsW(GetHandOverFilePath()));
        EXPECT_EQ(ReceivedMessages(), 0);
        EXPECT_NE(ReadLog().find(kExportCancelledText), std::wstring::npos);
    }
    CQueltDlg dlg;
    PressOnSquare(dlg);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(ReceivedMessages(), 1);
}

TEST(ScaledPattern, LargestSizeBecomes80InBu)
{
    const struct {
        P3 max;
        double factor;
    } cases[] = {
        {{2, 1, 0.5}, 40},
        // One size only: it becomes 80.
        {{0, 0, 5}, 16},
        {{0.5, 4, 0}, 20},
    };
    for (const auto& c : cases) {
        PartsA_C3M model;
        Parts1 part;
        part.AddLine({0, 0, 0}, c.max);
        model.Add(part);
        model.SetUnit(2);
        const PartsA_C3M pattern = ScaledPattern(model);
        const Box3 box = pattern.GetExtent();
        EXPECT_NEAR(box.max.x, c.max.x * c.factor, 1e-9);
        EXPECT_NEAR(box.max.y, c.max.y * c.factor, 1e-9);
        EXPECT_NEAR(box.max.z, c.max.z * c.factor, 1e-9);
        EXPECT_EQ(pattern.GetUnit(), 5);
        // The model itself is left as it was.
        EXPECT_EQ(model.GetExtent().max.x, c.max.x);
    }
}

TEST(ScaledPattern, OutlineFacesBecomeLines)
{
    PartsA_C3M model;
    Parts1 part;
    P3A square;
    for (const P3& p : {P3{0, 0, 0}, P3{1, 0, 0}, P3{1, 1, 0}, P3{0, 1, 0}})
        square.Add(p);
    part.AddFace0(square, 0);
    model.Add(part);
    EXPECT_EQ(ScaledPattern(model).GetLineCount(), 3);
    EXPECT_EQ(model.GetLineCount(), 0);
}

} // namespace

// ---- The view's picture, the icon and the turn through OpenGL ----

namespace {

// A unit cube as six outlines.
PLF_Sets CubeOutlines()
{
    return {{Loop({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}), Loop({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}),
             Loop({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}), Loop({{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}),
             Loop({{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}), Loop({{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}})}};
}

QImage ViewPicture(CQueltDlg& d) { return WidgetFromHandle(d.m_view.GetSafeHwnd())->grab().toImage(); }

QImage* DialogPicture(CQueltDlg& d) { return BackingPictureOf(WidgetFromHandle(d.GetSafeHwnd())); }

// The box of the pixels that are not white, inside the frame's border.
QRect Drawn(const QImage& picture)
{
    QRect box;
    for (int y = 2; y < picture.height() - 2; ++y)
        for (int x = 2; x < picture.width() - 2; ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                box |= QRect(x, y, 1, 1);
    return box;
}

void ExpectNear(const QRect& a, const QRect& b, int pixels)
{
    EXPECT_FALSE(a.isEmpty());
    EXPECT_LE(std::abs(a.left() - b.left()), pixels) << a.left() << " " << b.left();
    EXPECT_LE(std::abs(a.right() - b.right()), pixels) << a.right() << " " << b.right();
    EXPECT_LE(std::abs(a.top() - b.top()), pixels) << a.top() << " " << b.top();
    EXPECT_LE(std::abs(a.bottom() - b.bottom()), pixels) << a.bottom() << " " << b.bottom();
}

// A left-button message at the client point, as the layer builds it.
void Press(CQueltDlg& d, UINT message, CPoint at)
{
    MSG msg;
    msg.hwnd = d.GetSafeHwnd();
    msg.message = message;
    msg.wParam = message == WM_LBUTTONUP ? 0 : MK_LBUTTON;
    msg.lParam = MAKELPARAM(WORD(at.x), WORD(at.y));
    POINT screen = at;
    d.ClientToScreen(&screen);
    msg.pt = screen;
    d.OnWindowMessage(msg);
}

class IconicDlg : public CQueltDlg {
public:
    BOOL IsIconic() const override { return TRUE; }
};

} // namespace

TEST_F(QueltDlgTest, DialogDrawingShowsOverTheViewUntilTheViewIsPainted)
{
    CQueltDlg dlg;
    Run(dlg, [](CQueltDlg& d) {
        int clockCalls = 0;
        d.SetPaintClock([&clockCalls] { return double(++clockCalls); });
        d.m_plf = SquareXY();
        d.RefreshModel();
        ViewPicture(d);
        const int painted = clockCalls;
        ASSERT_GT(painted, 0);
        // A band on the dialog over the view, as the mouse tools draw it.
        const CRect view = d.ViewRect();
        {
            CClientDC dc(&d);
            const CRect band(view.left + 5, view.top + 5, view.left + 15, view.top + 15);
            dc.FillSolidRect(&band, RGB(255, 0, 0));
        }
        EXPECT_EQ(ViewPicture(d).pixel(10, 10), qRgb(255, 0, 0));
        // Showing it did not paint the model again.
        EXPECT_EQ(clockCalls, painted);
        // The view's own DC draws into the same picture at the view's place.
        {
            CClientDC dc(&d.m_view);
            const CRect spot(20, 20, 24, 24);
            dc.FillSolidRect(&spot, RGB(0, 0, 255));
        }
        EXPECT_EQ(DialogPicture(d)->pixel(view.left + 21, view.top + 21), qRgb(0, 0, 255));
        // An invalidated dialog paints its view again over the band.
        d.Invalidate();
        EXPECT_NE(ViewPicture(d).pixel(10, 10), qRgb(255, 0, 0));
        EXPECT_GT(clockCalls, painted);
    });
}

TEST_F(QueltDlgTest, IconForTheWindowForDraggingAndWhenMinimised)
{
    IconicDlg dlg;
    Run(dlg, [](CQueltDlg& d) {
        ASSERT_NE(d.m_hIcon, nullptr);
        EXPECT_EQ(d.GetIcon(TRUE), d.m_hIcon);
        EXPECT_EQ(d.GetIcon(FALSE), d.m_hIcon);
        EXPECT_FALSE(WidgetFromHandle(d.GetSafeHwnd())->windowIcon().isNull());
        MSG query;
        query.message = WM_QUERYDRAGICON;
        EXPECT_EQ(d.OnWindowMessage(query), LRESULT(reinterpret_cast<intptr_t>(d.m_hIcon)));

        d.OnPaint();
        CRect client;
        d.GetClientRect(&client);
        const int x = (client.Width() - 32 + 1) / 2, y = (client.Height() - 32 + 1) / 2;
        const QImage& icon = d.m_hIcon->image;
        const QImage* picture = DialogPicture(d);
        // The icon's opaque pixels centred on the erased client area.
        int opaque = 0, shown = 0;
        for (int iy = 0; iy < 32; ++iy)
            for (int ix = 0; ix < 32; ++ix)
                if (qAlpha(icon.pixel(ix, iy)) >= 128) {
                    ++opaque;
                    shown += picture->pixel(x + ix, y + iy) == (icon.pixel(ix, iy) | 0xFF000000u);
                }
        EXPECT_GT(opaque, 200);
        EXPECT_EQ(shown, opaque);
        EXPECT_EQ(picture->pixel(x - 1, y - 1), qRgb(255, 255, 255));
    });
}

TEST_F(QueltDropTest, SlowModelsTurnThroughOpenGLFramesThatMeetThePaintedOnes)
{
    struct Case {
        bool mesh;     // the cube as a mesh (3D faces and edges), else as outlines
        double ms;     // one paint the CDC way
        int glFrames;  // frames of the turn drawn through OpenGL
    };
    for (const Case& c : {Case{true, 60, 2}, Case{true, 10, 0}, Case{false, 60, 0}}) {
        SCOPED_TRACE(testing::Message() << c.mesh << " " << c.ms);
        CQueltDlg dlg;
        Run(dlg, [&](CQueltDlg& d) {
            double now = 0;
            d.SetPaintClock([&now, &c] { return std::exchange(now, now + c.ms); });
            if (c.mesh) {
                ASSERT_TRUE(d.OpenFile(m_cube));
            } else {
                d.m_plf = CubeOutlines();
                d.RefreshModel();
            }
            const QRect rest = Drawn(ViewPicture(d));
            EXPECT_EQ(d.LastPaintMs(), c.ms);
            const CPoint at = d.ViewRect().CenterPoint();
            Press(d, WM_LBUTTONDOWN, at);
            ASSERT_TRUE(d.m_eyeChg.IsTurning());
            // No turn yet: the frame shows the model where the painted one did.
            Press(d, WM_MOUSEMOVE, at);
            const QRect still = Drawn(ViewPicture(d));
            Press(d, WM_MOUSEMOVE, at + CPoint(60, 30));
            const QRect turned = Drawn(ViewPicture(d));
            EXPECT_EQ(d.GLFrameCount(), c.glFrames);
            // The release paints the CDC way, with the frame's eye.
            Press(d, WM_LBUTTONUP, at + CPoint(60, 30));
            const QRect released = Drawn(ViewPicture(d));
            EXPECT_EQ(d.GLFrameCount(), c.glFrames);
            ExpectNear(still, rest, 2);
            ExpectNear(turned, released, 2);
            EXPECT_NE(turned, rest);
        });
    }
}

// Each failed drop tells its one reason with the path as the system writes
// it, and leaves the model shown and exported as it was (the preview drawn
// while reading goes again).
TEST_F(QueltDropTest, FailedDropTellsWhyAndKeepsTheModel)
{
    const std::wstring locked = Write("/locked.obj", kCubeObj);
    ASSERT_EQ(chmod(ToSysPath(locked).c_str(), 0), 0);
    const bool lockedOut = access(ToSysPath(locked).c_str(), R_OK) != 0;
    RunSh("mkdir -p \"$0/no model\" && echo text > \"$0/no model/notes.txt\"", {m_env.Sys()});
    const std::wstring notes = Write("/notes.txt", "no model here\n");
    const std::wstring zip = m_env.Wide("/notes.zip");
    {
        ZipWriter writer;
        ASSERT_TRUE(writer.Open(zip) && writer.Add(notes) && writer.Commit());
    }
    const struct {
        std::wstring path;
        std::wstring why;
    } cases[] = {
        {Write("/empty.stl", ""), L"ファイルが空です"},
        {locked, L"ファイルを読み込むことができません"},
        {m_env.Wide("/no model"), L"フォルダに読み込めるモデルがありません"},
        {zip, L"ZIP ファイルに読み込めるモデルがありません"},
        {Write("/box.x3d", "<X3D><Scene><Shape><Box size=\"1 1 1\"/></Shape></Scene></X3D>\n"),
         L"X3D: IndexedFaceSet と IndexedLineSet のほかの形は読みません（要素 <Box>）"},
        // What a reader tells of the file stands in place of the general text.
        {Write("/binary.ply", std::string("ply\nformat binary_little_endian 1.0\nelement vertex 1\n"
                                          "property float x\nend_header\n\0\0\0\0", 85)),
         L"PLY: バイナリの PLY（binary_little_endian）は読み込みません（2 行目）"},
        {Write("/before.obj", "f -4 -3 -2\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"),
         L"OBJ: 頂点番号 -4 は、それまでに読んだ頂点 0 個のどれでもありません（1 行目）"},
        {Write("/words.3mf", "not a package\n"), L"3MF: 3MF パッケージ（ZIP）でも XML の文書でもありません"},
        {m_bad, L"この形式はサポートしていません"},
        {m_env.Wide("/gone.obj"), L"ファイルが存在しません"},
    };
    CQueltDlg dlg;
    Run(dlg, [&](CQueltDlg& d) {
        ASSERT_TRUE(d.OpenFile(m_cube));
        // Painting keeps the eye in the model: its text is taken once painted.
        const QImage shown = ViewPicture(d);
        const std::wstring model = d.m_model.ToText();
        for (const auto& c : cases) {
            SCOPED_TRACE(ToSysPath(c.path));
            if (c.path == locked && !lockedOut)
                continue; // root reads it whatever its permission bits say
            m_boxes.clear();
            d.OnDropFiles(MakeDropList({c.path}));
            ASSERT_EQ(m_boxes.size(), 1u);
            EXPECT_EQ(m_boxes[0], c.why + L"\n" + SystemWritten(c.path));
            EXPECT_EQ(m_boxes[0].find(L'\\'), std::wstring::npos);
            EXPECT_EQ(d.m_name, m_cube);
            EXPECT_EQ(d.m_model.ToText(), model);
            EXPECT_TRUE(ViewPicture(d) == shown);
        }
    });
    chmod(ToSysPath(locked).c_str(), 0600);
}

// A dropped folder gives its first model, as an unpacked archive does.
TEST_F(QueltDropTest, DroppedFolderGivesItsFirstModel)
{
    RunSh("mkdir \"$0/models\" && cp \"$1\" \"$0/models/\"", {m_env.Sys(), ToSysPath(m_cube)});
    CQueltDlg dlg;
    Run(dlg, [&](CQueltDlg& d) {
        d.OnDropFiles(MakeDropList({m_env.Wide("/models")}));
        EXPECT_TRUE(m_boxes.empty());
        EXPECT_EQ(d.m_name, m_env.Wide("/models"));
        EXPECT_GT(d.m_model.GetCount(), 0);
    });
}
