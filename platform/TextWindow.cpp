/*
 * Builds a modal Qt dialog on the stack, with a read-only text view above an OK button, and runs
 * it until it is accepted, closed or timed out.
 */
#include "platform/TextWindow.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/GuiApp.h"
#include "platform/QtWnd.h"

bool ShowTextWindow(const std::wstring& caption, const std::wstring& text, int timeoutMs)
{
    if (!HasGuiApplication())
        return false;
    QDialog dialog;
    dialog.setWindowTitle(ToQ(caption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* view = new QPlainTextEdit(ToQ(text), &dialog);
    view->setReadOnly(true);
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.resize(640, 400);
    // The dialog is the timer's context object, so a timer still pending when the dialog is
    // destroyed never fires.
    if (timeoutMs > 0)
        QTimer::singleShot(timeoutMs, &dialog, &QDialog::accept);
    dialog.exec();
    return true;
}
