// The text-input dialog on the offscreen platform: typed through key
// events, a face chosen, "@" toggled, OK pressed; the outlines it returns,
// thickened into a closed solid; its position kept between openings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>

#include "app/FontChoices.h"
#include "app/FontOline.h"
#include "outline/Thickness.h"
#include "platform/GuiApp.h"
#include "platform/QtWnd.h"
#include "system/StrTools.h"
#include "tests/common/Widgets.h"
#include "tests/outline/GlyphFixtures.h"
#include "tests/outline/SolidCheck.h"
#include "tests/system/GuiFixture.h"

QUELT_TESTS_USE_WIDGETS();

namespace {

constexpr double kQuarterTurn = 1.5707963267948966;

class FontOlineTest : public GuiTest {
protected:
    // Runs the dialog; act runs once it is up.
    INT_PTR Run(CFontOline& dlg, std::function<void(CFontOline&)> act)
    {
        QTimer::singleShot(0, [&] { act(dlg); });
        return dlg.DoModal();
    }
};

template <typename W> W* Item(CDialog& dlg, int id)
{
    return qobject_cast<W*>(WidgetFromHandle(dlg.GetDlgItem(id)->GetSafeHwnd()));
}

// Key events for each character; those outside ASCII as key events that
// carry their text, as an input method delivers them.
void TypeInto(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void TypeText(CDialog& dlg, const QString& text) { TypeInto(Item<QPlainTextEdit>(dlg, 1006), text); }

void TypeFace(CDialog& dlg, const QString& face)
{
    QLineEdit* edit = Item<QComboBox>(dlg, 1008)->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    TypeInto(edit, face);
}

void PressOK(CDialog& dlg) { Item<QPushButton>(dlg, IDOK)->click(); }

PLF_Sets Reference(const std::wstring& text, const std::wstring& face)
{
    MemoryPicture pic(8, 8);
    return TextToOutlines(&pic.dc, text, 0, face, 0, 0, 0, 0, 0);
}

// Holes of a glyph's solid from its Euler characteristic: 2 per component
// less 2 per hole.
int HolesOfSolid(const PLF_List& glyph, double h)
{
    const SolidCount c = CountSolid(ThickenOutlineSets({glyph}, h));
    EXPECT_EQ(0, c.openEdges);
    const int components = int(std::count_if(glyph.begin(), glyph.end(), [](const PLF_Rec& r) { return !r.points.empty(); }));
    return (2 * components - c.Euler()) / 2;
}

double Diagonal(const PLF_Sets& sets)
{
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (const PLF_List& l : sets)
        for (const PLF_Rec& r : l)
            for (const auto& p : r.points) {
                const double v[3] = {p.x, p.y, p.z};
                for (int i = 0; i < 3; ++i) {
                    lo[i] = std::min(lo[i], v[i]);
                    hi[i] = std::max(hi[i], v[i]);
                }
            }
    return std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
}

TEST_F(FontOlineTest, TypedTextBecomesAClosedSolid)
{
    const std::wstring text = L"漢字 A";
    CFontOline dlg(&m_main);
    const INT_PTR result = Run(dlg, [](CFontOline& d) {
        TypeText(d, QString::fromStdWString(L"漢字 A"));
        TypeFace(d, "IPAGothic");
        QApplication::processEvents();
        PressOK(d);
    });
    ASSERT_EQ(IDOK, result);
    EXPECT_EQ(text, dlg.m_text);
    EXPECT_EQ(L"IPAGothic", dlg.m_faceInUse);
    ASSERT_EQ(4u, dlg.m_outlines.size());
    EXPECT_EQ(Reference(text, L"IPAGothic"), dlg.m_outlines);
    EXPECT_TRUE(dlg.m_outlines[2].empty()); // the space

    const double h = 0.01 * Diagonal(dlg.m_outlines);
    const PLF_Sets solid = ThickenOutlineSets(dlg.m_outlines, h);
    EXPECT_EQ(0, CountSolid(solid).openEdges);
    for (size_t i = 0; i < text.size(); ++i) {
        if (dlg.m_outlines[i].empty())
            continue;
        EXPECT_EQ(InnerContours(RawGlyph(text[i], 0)), HolesOfSolid(dlg.m_outlines[i], h)) << i;
    }
    // The face confirmed is the most recent one now.
    EXPECT_EQ(L"IPAGothic", LoadRecentFonts().front());
}

// OK right after a keystroke, before any paint, returns the text's outlines.
TEST_F(FontOlineTest, OkBeforeAPaintReturnsTheOutlines)
{
    CFontOline dlg(&m_main);
    ASSERT_EQ(IDOK, Run(dlg, [](CFontOline& d) {
                  TypeFace(d, "IPAGothic");
                  QApplication::processEvents();
                  TypeText(d, "AB");
                  PressOK(d);
              }));
    EXPECT_EQ(Reference(L"AB", L"IPAGothic"), dlg.m_outlines);
}

// Typing starts in the text box as the dialog opens: keys sent to the
// focus reach it, and Enter there breaks the line instead of pressing OK.
TEST_F(FontOlineTest, OpensWithTheFocusInTheTextBox)
{
    CFontOline dlg(&m_main);
    bool stillOpen = false;
    ASSERT_EQ(IDOK, Run(dlg, [&](CFontOline& d) {
                  QWidget* window = WidgetFromHandle(d.GetSafeHwnd());
                  EXPECT_TRUE(QTest::qWaitForWindowActive(window));
                  QWidget* focus = QApplication::focusWidget();
                  EXPECT_EQ(focus, Item<QPlainTextEdit>(d, 1006));
                  if (!focus)
                      return d.EndDialog(IDCANCEL);
                  TypeInto(focus, "A");
                  QTest::keyClick(focus, Qt::Key_Return);
                  TypeInto(focus, "B");
                  stillOpen = window->isVisible();
                  PressOK(d);
              }));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(2u, SplitLines(dlg.m_text, false).size()) << dlg.m_text.size();
    EXPECT_EQ(L'A', dlg.m_text.front());
    EXPECT_EQ(L'B', dlg.m_text.back());
}

TEST_F(FontOlineTest, VerticalWritingTurnsTheAtFace)
{
    CFontOline dlg(&m_main);
    ASSERT_EQ(IDOK, Run(dlg, [](CFontOline& d) {
                  TypeText(d, QString::fromStdWString(L"縦書き"));
                  TypeFace(d, "IPAGothic");
                  QTest::mouseClick(Item<QPushButton>(d, 1010), Qt::LeftButton);
                  QApplication::processEvents();
                  PressOK(d);
              }));
    EXPECT_EQ(1, dlg.m_vertical);
    EXPECT_EQ(L"@IPAGothic", dlg.m_faceInUse);
    EXPECT_EQ(RotateOutlineSets(Reference(L"縦書き", L"@IPAGothic"), {0, 0, -kQuarterTurn}), dlg.m_outlines);
}

// Clearing "@" takes away only an "@" in front of the name.
TEST_F(FontOlineTest, ClearingTheCheckKeepsANameWithoutAt)
{
    CFontOline dlg(&m_main);
    ASSERT_EQ(IDOK, Run(dlg, [](CFontOline& d) {
                  TypeText(d, "x");
                  TypeFace(d, "IPAGothic");
                  QTest::mouseClick(Item<QPushButton>(d, 1010), Qt::LeftButton);
                  EXPECT_EQ(L"@IPAGothic", d.m_faceName);
                  TypeFace(d, "IPAGothic"); // the user takes the "@" away himself
                  QTest::mouseClick(Item<QPushButton>(d, 1010), Qt::LeftButton);
                  EXPECT_EQ(L"IPAGothic", d.m_faceName);
                  QTest::mouseClick(Item<QPushButton>(d, 1010), Qt::LeftButton);
                  QTest::mouseClick(Item<QPushButton>(d, 1010), Qt::LeftButton);
                  EXPECT_EQ(L"IPAGothic", d.m_faceName);
                  PressOK(d);
              }));
    EXPECT_EQ(0, dlg.m_vertical);
    EXPECT_EQ(L"IPAGothic", dlg.m_faceInUse);
}

TEST_F(FontOlineTest, FaceListAndPositionKeptBetweenOpenings)
{
    CRect moved;
    {
        CFontOline dlg(&m_main);
        ASSERT_EQ(IDCANCEL, Run(dlg, [&](CFontOline& d) {
                      auto* combo = Item<QComboBox>(d, 1008);
                      EXPECT_GT(combo->count(), 0);
                      EXPECT_EQ(combo->itemText(0), combo->currentText());
                      d.MoveWindow(100, 50, 300, 400);
                      QApplication::processEvents();
                      d.GetWindowRect(&moved);
                      d.OnCancel();
                  }));
    }
    CRect reopened;
    CFontOline again(&m_main);
    Run(again, [&](CFontOline& d) {
        QApplication::processEvents();
        d.GetWindowRect(&reopened);
        d.OnCancel();
    });
    EXPECT_EQ(moved, reopened);
}

// The dark pixels (every outline colour, not the white ground) of the view
// as the window shows it (the screen's grab of the dialog's window), inside
// its frame line.
struct ViewInk {
    int dark = 0;
    QRect box; // the dark pixels' bounds
    QSize inner;
};

ViewInk InkOfView(CDialog& dlg)
{
    QWidget* view = Item<QWidget>(dlg, 1000);
    QWidget* window = view->window();
    QApplication::processEvents();
    const QPoint at = view->mapTo(window, QPoint(0, 0));
    const QImage picture = window->screen()
                               ->grabWindow(window->winId(), at.x(), at.y(), view->width(), view->height())
                               .toImage();
    ViewInk ink;
    const QRect inner = picture.rect().adjusted(2, 2, -2, -2);
    ink.inner = inner.size();
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            if (qGray(picture.pixel(x, y)) < 192) {
                ++ink.dark;
                ink.box |= QRect(x, y, 1, 1);
            }
    return ink;
}

// The outlines fill the view along one side (fitted), with a margin left.
bool FillsTheView(const ViewInk& ink)
{
    return ink.box.width() > ink.inner.width() * 6 / 10 || ink.box.height() > ink.inner.height() * 6 / 10;
}

// The view draws the outlines as they are typed, fitted into its frame, and
// again fitted after the dialog is resized.
TEST_F(FontOlineTest, ViewShowsTheTypedOutlinesFitted)
{
    CFontOline dlg(&m_main);
    Run(dlg, [](CFontOline& d) {
        TypeFace(d, "IPAGothic");
        EXPECT_EQ(0, InkOfView(d).dark) << "an empty text draws nothing";
        TypeText(d, "A");
        const ViewInk one = InkOfView(d);
        EXPECT_GT(one.dark, 0);
        TypeText(d, QString::fromStdWString(L"b 8山田"));
        const ViewInk typed = InkOfView(d);
        EXPECT_GT(typed.dark, 0);
        EXPECT_TRUE(FillsTheView(typed)) << typed.box.width() << "x" << typed.box.height() << " in "
                                         << typed.inner.width() << "x" << typed.inner.height();
        // Six glyphs fitted into the same view are each smaller than one was.
        EXPECT_NE(one.box, typed.box);

        CRect r;
        d.GetWindowRect(&r);
        d.MoveWindow(r.left, r.top, r.Width() + 200, r.Height() + 150);
        const ViewInk larger = InkOfView(d);
        EXPECT_GT(larger.inner.width(), typed.inner.width());
        EXPECT_TRUE(FillsTheView(larger)) << larger.box.width() << "x" << larger.box.height() << " in "
                                          << larger.inner.width() << "x" << larger.inner.height();
        EXPECT_GT(larger.box.width() * larger.box.height(), typed.box.width() * typed.box.height());
        d.OnCancel();
    });
}

TEST_F(FontOlineTest, WindowTextOfHandles)
{
    EXPECT_EQ(L"", GetWindowTextStr(nullptr));
    EXPECT_EQ(L"Quelt main", GetWindowTextStr(m_main.GetSafeHwnd()));
}

} // namespace
