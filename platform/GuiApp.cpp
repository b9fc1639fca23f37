/*
 * Connects the program's message boxes, beeps and clipboard calls to a Qt application object. The
 * constructor creates that object first and then registers the presenter and the beep player; the
 * destructor unregisters both before it deletes the windows and the object. A message box becomes
 * a QMessageBox, answered by the user or by a registered responder, and the clicked button is
 * translated back into an ID answer. g_app is the shared sign that Qt is up: without it the
 * clipboard and event functions do nothing.
 */
#include "platform/GuiApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QTranslator>
#include <QWidget>
#include <mutex>

#include "platform/Beep.h"
#include "platform/BitmapData.h"
#include "platform/Locale.h"
#include "platform/MessageBox.h"
#include "platform/QtWnd.h"

namespace {

// Set and cleared only by GuiApplication; null means there is no application object.
QApplication* g_app = nullptr;
std::mutex g_responderMutex;
std::function<int(const MessageBoxView&)> g_responder;

// The buttons of each MB_ button set 0..5, in the order the box shows them.
struct ButtonSet {
    int answers[3];
    int count;
};
constexpr ButtonSet kButtonSets[6] = {
    {{IDOK}, 1},
    {{IDOK, IDCANCEL}, 2},
    {{IDABORT, IDRETRY, IDIGNORE}, 3},
    {{IDYES, IDNO, IDCANCEL}, 3},
    {{IDYES, IDNO}, 2},
    {{IDRETRY, IDCANCEL}, 2},
};

QMessageBox::StandardButton StandardButtonOf(int answer)
{
    switch (answer) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    // IDNO, and also any value not listed above.
    default: return QMessageBox::No;
    }
}

QMessageBox::Icon IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

class QtPresenter : public MessageBoxPresenter {
public:
    int Show(CWnd* owner, const std::wstring& text, UINT type, UINT) override
    {
        const UINT set = type & MB_TYPEMASK;
        // MB_TYPEMASK lets through set numbers above 5, which the table lacks; they show OK alone.
        const ButtonSet& buttons = kButtonSets[set < 6 ? set : 0];
        QMessageBox box(IconOf(type), QApplication::applicationName(), ToQ(text), QMessageBox::NoButton,
                        owner ? WidgetFromHandle(owner->GetSafeHwnd()) : nullptr);
        MessageBoxView view{FromQ(box.windowTitle()), text, {}, DefaultMessageBoxAnswer(type), type & MB_ICONMASK};
        for (int i = 0; i < buttons.count; ++i) {
            box.addButton(StandardButtonOf(buttons.answers[i]));
            view.answers.push_back(buttons.answers[i]);
        }
        box.setDefaultButton(StandardButtonOf(view.defaultAnswer));
        // Escape answers as the box's cancel button would, else as the default.
        std::function<int(const MessageBoxView&)> responder;
        {
            // Copied under the lock and called after its release, so a responder may itself call
            // SetMessageBoxResponder without a deadlock.
            std::lock_guard lock(g_responderMutex);
            responder = g_responder;
        }
        if (responder) {
            // Shown without exec, which would wait for the user; the responder is called directly
            // on this thread.
            box.show();
            const int answer = responder(view);
            // An answer whose button is not in the box clicks nothing, and the default is
            // returned: IDYES for a box with only OK ends as view.defaultAnswer.
            if (QAbstractButton* b = box.button(StandardButtonOf(answer)))
                b->click();
            return AnswerOf(box.standardButton(box.clickedButton()), view.defaultAnswer);
        }
        box.exec();
        return AnswerOf(box.standardButton(box.clickedButton()), view.defaultAnswer);
    }

private:
    // Reverses StandardButtonOf by trying IDOK to IDNO, the consecutive values 1 to 7. NoButton,
    // which Qt reports when nothing was clicked, matches none of them and gives the fallback.
    static int AnswerOf(QMessageBox::StandardButton button, int fallback)
    {
        for (int answer = IDOK; answer <= IDNO; ++answer)
            if (StandardButtonOf(answer) == button)
                return answer;
        return fallback;
    }
};

QtPresenter g_presenter;

// The beep type is ignored, as Qt has one sound for all.
void PlayBeep(UINT)
{
    if (g_app)
        QApplication::beep();
}

} // namespace

GuiApplication::GuiApplication(int& argc, char** argv, const wchar_t* appName)
{
    g_app = new QApplication(argc, argv);
    // The toolkit called setlocale(LC_ALL, ""); numbers and classes stay ours.
    InitProcessLocale();
    QApplication::setApplicationName(ToQ(appName ? appName : L""));
    // Otherwise closing the last window would end the event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    // The toolkit's own texts (standard buttons, dialogs) in the system's
    // language; without a translation for it they stay English.
    auto* translator = new QTranslator(g_app);
    if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    SetMessageBoxPresenter(&g_presenter);
    SetBeepPlayer(&PlayBeep);
}

GuiApplication::~GuiApplication()
{
    SetMessageBoxPresenter(nullptr);
    SetBeepPlayer(nullptr);
    // Parents first take their child windows with them; the pointers see it.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows.append(w);
    // Windows with a parent are skipped: a dialog owned by the main window goes when the main
    // window is deleted.
    for (const QPointer<QWidget>& w : windows)
        if (w && !w->parentWidget())
            delete w.data();
    // Comes after the windows, since no widget may outlive the application object. The translator
    // is its child and goes with it.
    delete g_app;
    g_app = nullptr;
    InitProcessLocale();
}

void GuiApplication::ProcessEvents()
{
    if (g_app)
        QApplication::processEvents();
}

bool HasGuiApplication()
{
    return g_app != nullptr;
}

void SetMessageBoxResponder(std::function<int(const MessageBoxView&)> responder)
{
    std::lock_guard lock(g_responderMutex);
    g_responder = std::move(responder);
}

bool SetClipboardBitmap(const CBitmap& bitmap)
{
    if (!g_app || !bitmap.GetData())
        return false;
    // Plain copies of a QImage share their pixels; copy() gives the clipboard its own, whatever is
    // drawn into the bitmap later.
    QApplication::clipboard()->setImage(bitmap.GetData()->image.copy());
    return true;
}

bool SetClipboardText(const std::wstring& text)
{
    if (!g_app)
        return false;
    QApplication::clipboard()->setText(ToQ(text));
    return true;
}

std::wstring GetClipboardText()
{
    return g_app ? FromQ(QApplication::clipboard()->text()) : std::wstring();
}
