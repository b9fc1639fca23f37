/*
 * Runs dialogs built from a DialogTemplate on Qt widgets. DoModal creates the window, measures the
 * font for the dialog units, builds the controls, calls OnInitDialog and then blocks in an event
 * loop until EndDialog. Qt signals from the controls come back as OnCommand calls, and UpdateData
 * moves values between controls and variables through DoDataExchange and the DDX functions.
 * CPaintDC and ViewFrame work as a pair: the first paints into the dialog's backing picture, the
 * second copies its part of that picture to the screen.
 */
#include "platform/Dialog.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <algorithm>
#include <cwctype>

#include "platform/CDCTarget.h"
#include "platform/FontEngine.h"
#include "platform/Messages.h"
#include "platform/Monitors.h"
#include "platform/IconData.h"
#include "platform/QtWnd.h"
#include "platform/Resources.h"

namespace {

// The combo box property that holds the selected item (-1 after typing).
constexpr const char* kCurSelProperty = "quelt_cursel";

// Works in double, so the product cannot overflow an int; halves round away from zero. 8 points at
// 96 DPI give 8 * 96 / 72 = 10.67, so 11.
int MulDivRound(int v, int num, int den) { return int(std::lround(double(v) * num / den)); }

// The frame's widget (the dialog's view): it has no picture of its own but
// shows the dialog's picture under it, so that what the dialog's client DC
// draws there shows over the view. The owning dialog paints the view through
// CPaintDC when the window was invalidated, not when the picture only
// changed under it.
class ViewFrame : public QFrame {
public:
    ViewFrame(QWidget* parent, CDialog* dialog) : QFrame(parent), m_dialog(dialog)
    {
        setFrameShape(QFrame::Box);
        setLineWidth(1);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, Qt::black);
        setPalette(p);
        // With this property ClientPicture hands out the parent's pixels under this widget in
        // place of a picture of its own, which is why paintEvent reads from parentWidget().
        setProperty(kSharesParentPicture, true);
        setProperty(kRepaintPending, true);
    }
    bool Painting() const { return m_painting; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The flag is cleared before OnPaint, so a repaint asked for during OnPaint stays pending
        // for the next event. A paint event without the flag only copies the picture, keeping what
        // a client DC drew there.
        if (m_dialog && property(kRepaintPending).toBool()) {
            setProperty(kRepaintPending, false);
            // CPaintDC's destructor asks Painting() and then requests no further update, since the
            // copy below already shows the new pixels.
            m_painting = true;
            m_dialog->OnPaint();
            m_painting = false;
        }
        const QImage* picture = BackingPictureOf(parentWidget());
        QPainter painter(this);
        // The event's rectangles are in the view's coordinates, the picture's in the dialog's. For
        // a view at (10, 20), the rectangle at (0, 0) is read from (10, 20).
        for (const QRect& r : event->region())
            painter.drawImage(r, *picture, r.translated(pos()));
        // The painter must end here, because QFrame opens its own on the same widget to draw the
        // border over the picture.
        painter.end();
        QFrame::paintEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        // A new size needs the content painted again, not just copied.
        setProperty(kRepaintPending, true);
        QFrame::resizeEvent(event);
    }
    void showEvent(QShowEvent* event) override
    {
        setProperty(kRepaintPending, true);
        QFrame::showEvent(event);
    }

private:
    CDialog* m_dialog;
    bool m_painting = false;
};

// The Qt window behind a CDialog. It forwards events through m_dialog, which Release() clears
// before the window is deleted, so that nothing reaches the CDialog during teardown.
class ModalDialog : public QDialog {
public:
    ModalDialog(QWidget* parent, CDialog* dialog) : QDialog(parent), m_dialog(dialog) {}
    void reject() override
    {
        // Escape and the close box cancel through the dialog's handler.
        if (m_dialog)
            m_dialog->OnCancel();
    }
    void Release() { m_dialog = nullptr; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Any URL is let in at this point; dropEvent sorts out the local files and leaves the drop
        // unaccepted when no name remains.
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        std::vector<std::string> paths;
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile())
                paths.push_back(url.toLocalFile().toStdString());
        std::vector<std::wstring> names = DroppedFilePaths(paths);
        if (names.empty() || !m_dialog)
            return;
        event->acceptProposedAction();
        m_dialog->OnDropFiles(MakeDropList(std::move(names)));
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QDialog::resizeEvent(event);
        if (m_dialog)
            m_dialog->OnSize(isMinimized() ? SIZE_MINIMIZED : isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED,
                             event->size().width(), event->size().height());
    }

private:
    CDialog* m_dialog;
};

// Null when the exchange, its window or the item is missing. The DDX functions cast the result
// with qobject_cast, which passes null through, so a missing or different control is skipped
// silently.
QWidget* ItemWidget(CDataExchange* dx, int id)
{
    CWnd* item = dx && dx->m_pDlgWnd ? dx->m_pDlgWnd->GetDlgItem(id) : nullptr;
    return item ? WidgetFromHandle(item->GetSafeHwnd()) : nullptr;
}

// An empty prefix matches any text.
bool StartsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower(wint_t(text[i])) != std::towlower(wint_t(prefix[i])))
            return false;
    return true;
}

} // namespace

SIZE DialogBaseUnits(const std::wstring& face, int points)
{
    LOGFONTW lf;
    // A negative height asks for the character height rather than the cell height. 96 DPI is fixed
    // here, whatever the screen.
    lf.lfHeight = -MulDivRound(points, 96, 72);
    std::copy_n(face.begin(), std::min<size_t>(face.size(), LF_FACESIZE - 1), lf.lfFaceName);
    static const wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent{};
    TEXTMETRICW tm;
    if (!FontTextExtent(lf, letters, 52, extent) || !FontTextMetrics(lf, tm))
        return {8, 16};
    // The average letter width, rounded: the 52 letters are divided by 26 and then halved with 1
    // added. An extent of 364 gives 14, then 15 / 2 = 7.
    return {(extent.cx / 26 + 1) / 2, tm.tmHeight};
}

// Delivers a drop without a Qt drag event, on the same path as ModalDialog::dropEvent. False when
// the window is no dialog, takes no drops or no name is left.
bool DropFilesOnWindow(HWND hwnd, const std::vector<std::string>& sysPaths)
{
    auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hwnd));
    const QWidget* w = WidgetFromHandle(hwnd);
    if (!dialog || !w || !w->acceptDrops())
        return false;
    std::vector<std::wstring> names = DroppedFilePaths(sysPaths);
    if (names.empty())
        return false;
    dialog->OnDropFiles(MakeDropList(std::move(names)));
    return true;
}

// ---- Data exchange ----

void DDX_Text(CDataExchange* dx, int id, std::wstring& value)
{
    QWidget* w = ItemWidget(dx, id);
    // When loading, equal text is not set again, because setPlainText would reset the caret and
    // the undo history.
    if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) {
        if (dx->m_bSaveAndValidate)
            value = FromQ(edit->toPlainText());
        else if (FromQ(edit->toPlainText()) != value)
            edit->setPlainText(ToQ(value));
    } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
        if (dx->m_bSaveAndValidate)
            value = FromQ(line->text());
        else
            line->setText(ToQ(value));
    }
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    if (auto* button = qobject_cast<QAbstractButton*>(ItemWidget(dx, id))) {
        if (dx->m_bSaveAndValidate)
            value = button->isChecked() ? 1 : 0;
        else
            button->setChecked(value != 0);
    }
}

void DDX_CBString(CDataExchange* dx, int id, std::wstring& value)
{
    auto* combo = qobject_cast<QComboBox*>(ItemWidget(dx, id));
    if (!combo)
        return;
    if (dx->m_bSaveAndValidate) {
        value = FromQ(combo->currentText());
        return;
    }
    // Loading selects the first item that begins with the value, whatever its case: "cou" finds
    // "Courier New". With no match the value becomes the edit text and the selection is -1.
    int found = -1;
    for (int i = 0; i < combo->count() && found < 0; ++i)
        if (StartsWithIgnoringCase(FromQ(combo->itemText(i)), value))
            found = i;
    if (found >= 0)
        combo->setCurrentIndex(found);
    else
        combo->setEditText(ToQ(value));
    // Stored by hand, since the activated signal that otherwise records the selection fires only
    // for the user's choices.
    combo->setProperty(kCurSelProperty, found);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // Attaches on the first exchange only; a control that already has a handle keeps it, so
    // repeated UpdateData calls do no harm.
    CWnd* item = dx && dx->m_pDlgWnd ? dx->m_pDlgWnd->GetDlgItem(id) : nullptr;
    if (item && !control.GetSafeHwnd())
        control.Attach(item->GetSafeHwnd());
}

int ComboGetCurSel(const CComboBox& combo)
{
    auto* c = qobject_cast<QComboBox*>(WidgetFromHandle(combo.GetSafeHwnd()));
    if (!c)
        return CB_ERR;
    // The property takes precedence because currentIndex() does not turn to -1 when the user
    // types. A stored index past the end of the list gives CB_ERR.
    const QVariant sel = c->property(kCurSelProperty);
    const int index = sel.isValid() ? sel.toInt() : c->currentIndex();
    return index >= 0 && index < c->count() ? index : CB_ERR;
}

void CEdit::SetWindowText(const wchar_t* text)
{
    // Outside UpdateData(FALSE) this raises textChanged, so the dialog gets OnCommand with
    // EN_UPDATE before the call returns.
    if (auto* e = qobject_cast<QPlainTextEdit*>(WidgetFromHandle(m_hWnd)))
        e->setPlainText(ToQ(text ? text : L""));
}

CString CEdit::GetWindowText() const
{
    auto* e = qobject_cast<QPlainTextEdit*>(WidgetFromHandle(m_hWnd));
    return e ? CString(FromQ(e->toPlainText())) : CString();
}

// ---- CDialog ----

struct CDialog::Impl {
    // Set while DoModal runs and null again once the window is deleted; DoModal uses it to refuse
    // a nested run.
    QPointer<ModalDialog> dialog;
    // The windows the controls were made with (GetDlgItem answers them).
    std::map<int, std::unique_ptr<CWnd>> items;
    // Pixels per 4 horizontal and 8 vertical dialog units, replaced in DoModal once the font is
    // known.
    SIZE base{8, 16};
};

CDialog::CDialog(DialogTemplate tmpl, CWnd* parent)
    : m_template(std::move(tmpl)), m_parent(parent), m_impl(std::make_unique<Impl>())
{
}

CDialog::~CDialog()
{
    if (m_impl->dialog) {
        // Released first, so that events during the deletion cannot call into a half-destroyed
        // CDialog.
        m_impl->dialog->Release();
        delete m_impl->dialog.data();
    }
    m_hWnd = nullptr;
    m_owned = false;
}

RECT CDialog::MapDialogRect(const RECT& u) const
{
    const SIZE b = m_impl->base;
    return {MulDivRound(u.left, b.cx, 4), MulDivRound(u.top, b.cy, 8), MulDivRound(u.right, b.cx, 4),
            MulDivRound(u.bottom, b.cy, 8)};
}

// Makes one widget per template item, in template order, which Qt also takes as the tab order. The
// connections use d as context and so end with the window. Needs m_impl->dialog and m_impl->base
// to be set.
void CDialog::BuildControls()
{
    QDialog* d = m_impl->dialog;
    for (const DialogItem& item : m_template.items) {
        QWidget* w = nullptr;
        switch (item.kind) {
        case DialogItemKind::DefPushButton:
        case DialogItemKind::PushButton: {
            auto* b = new QPushButton(ToQ(item.text), d);
            b->setDefault(item.kind == DialogItemKind::DefPushButton);
            // Qt makes push buttons in a dialog auto-default, so Enter would press whichever has
            // the focus; only the template's default button keeps that.
            b->setAutoDefault(item.kind == DialogItemKind::DefPushButton);
            const int id = item.id;
            QObject::connect(b, &QPushButton::clicked, d, [this, id] {
                // A handler that returns nonzero has dealt with the click, and the standard OK or
                // Cancel action is then left out.
                if (!OnCommand(id, BN_CLICKED)) {
                    if (id == IDOK)
                        OnOK();
                    else if (id == IDCANCEL)
                        OnCancel();
                }
            });
            w = b;
            break;
        }
        case DialogItemKind::PushLikeCheckBox: {
            auto* b = new QPushButton(ToQ(item.text), d);
            b->setCheckable(true);
            b->setAutoDefault(false);
            const int id = item.id;
            QObject::connect(b, &QPushButton::clicked, d, [this, id] { OnCommand(id, BN_CLICKED); });
            w = b;
            break;
        }
        case DialogItemKind::DropDownCombo: {
            auto* c = new QComboBox(d);
            c->setEditable(true);
            c->setInsertPolicy(QComboBox::NoInsert);
            // A drop-down combo box completes nothing as the user types.
            c->setCompleter(nullptr);
            c->setProperty(kCurSelProperty, -1);
            const int id = item.id;
            QObject::connect(c, &QComboBox::activated, d, [this, id, c](int index) {
                // Stored before OnCommand, so that ComboGetCurSel already gives the new index
                // inside the handler.
                c->setProperty(kCurSelProperty, index);
                OnCommand(id, CBN_SELCHANGE);
            });
            // textEdited comes only from typing, not from setEditText, so loading a value does not
            // look like an edit.
            QObject::connect(c->lineEdit(), &QLineEdit::textEdited, d, [this, id, c] {
                c->setProperty(kCurSelProperty, -1);
                OnCommand(id, CBN_EDITCHANGE);
            });
            w = c;
            break;
        }
        case DialogItemKind::MultiLineEdit: {
            auto* e = new QPlainTextEdit(d);
            e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            e->setTabChangesFocus(true);
            const int id = item.id;
            // textChanged, unlike textEdited, also fires when the program sets the text;
            // UpdateData blocks it for that reason.
            QObject::connect(e, &QPlainTextEdit::textChanged, d, [this, id] { OnCommand(id, EN_UPDATE); });
            w = e;
            break;
        }
        case DialogItemKind::BlackFrame:
            w = new ViewFrame(d, this);
            break;
        case DialogItemKind::CenteredStatic:
            w = new QLabel(ToQ(item.text), d);
            static_cast<QLabel*>(w)->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            break;
        case DialogItemKind::Icon: {
            auto* label = new QLabel(d);
            // The pixmap is made from the icon's image before the icon is destroyed. Without an
            // icon the label stays empty.
            if (HICON icon = LoadIconW(nullptr, item.icon)) {
                label->setPixmap(QPixmap::fromImage(icon->image));
                DestroyIcon(icon);
            }
            w = label;
            break;
        }
        }
        // Both edges are mapped and the size is their difference, so neighbours meet without gaps.
        // With a base width of 7, an item at 2 and 50 wide gets edges 4 and 91, thus 87 pixels,
        // though 50 units alone map to 88.
        const RECT r = MapDialogRect({item.x, item.y, item.x + item.cx, item.y + item.cy});
        // A drop-down combo's height in the template includes its list; an
        // icon takes the size of its picture.
        int width = r.right - r.left, height = r.bottom - r.top;
        if (item.kind == DialogItemKind::DropDownCombo)
            height = w->sizeHint().height();
        if (item.kind == DialogItemKind::Icon)
            width = w->sizeHint().width(), height = w->sizeHint().height();
        w->setGeometry(r.left, r.top, width, height);
        w->setProperty(kCtrlIdProperty, item.id);
        w->setVisible(!item.hidden);
        // The wrapper is attached to a widget that d owns; DoModal detaches it before the widgets
        // go. The map is keyed by id, so of two items with the same id the later one stays.
        auto owner = std::make_unique<CWnd>();
        owner->Attach(RegisterWidget(w, owner.get()));
        m_impl->items[item.id] = std::move(owner);
    }
}

namespace {

// The dialog shown without modality until it is done, in an event loop of
// its own as a modal run has; its result.
int RunAsMainWindow(QDialog* d)
{
    QEventLoop loop;
    QObject::connect(d, &QDialog::finished, &loop, &QEventLoop::quit);
    d->show();
    loop.exec(QEventLoop::DialogExec);
    return d->result();
}

} // namespace

INT_PTR CDialog::DoModal()
{
    // -1 means that the dialog never ran: there is no GUI application, or this object is already
    // showing.
    if (!HasGuiApp() || m_impl->dialog)
        return -1;
    QWidget* parent = m_parent ? WidgetFromHandle(m_parent->GetSafeHwnd()) : nullptr;
    auto* d = new ModalDialog(parent, this);
    m_impl->dialog = d;
    // Must come before the first MapDialogRect, which scales by it.
    m_impl->base = DialogBaseUnits(m_template.fontFace, m_template.fontPoints);
    d->setWindowTitle(ToQ(m_template.caption));
    // A dialog without an owner is the program's main window: the window
    // manager sees an ordinary application window, neither a dialog nor
    // modal, as task bars and window switchers show it.
    Qt::WindowFlags flags = (parent ? Qt::Dialog : Qt::Window) | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint;
    if (m_template.resizable)
        flags |= Qt::WindowMinMaxButtonsHint;
    d->setWindowFlags(flags);
    d->setSizeGripEnabled(m_template.resizable);
    d->setAcceptDrops(m_template.acceptFiles);
    const RECT client = MapDialogRect({0, 0, m_template.cx, m_template.cy});
    d->resize(client.right, client.bottom);
    // The order matters: the window has its handle before controls exist, and the controls exist
    // before OnInitDialog loads values into them.
    Own(RegisterWidget(d, this));
    BuildControls();
    OnInitDialog();
    const int result = parent ? d->exec() : RunAsMainWindow(d);
    // Called while the controls and their handles are still there, so an override can read them a
    // last time.
    OnDestroy();
    // Detaching leaves the widgets to d, which deletes them as its children.
    for (auto& [id, item] : m_impl->items)
        item->Detach();
    m_impl->items.clear();
    d->Release();
    m_hWnd = nullptr;
    m_owned = false;
    // This also nulls m_impl->dialog, so DoModal can be called again on the same object.
    delete d;
    return result;
}

// Loads the variables into the controls; an override that skips this base call shows them as the
// template made them.
BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (QWidget* w = control ? WidgetFromHandle(control->GetSafeHwnd()) : nullptr)
        w->setFocus(Qt::OtherFocusReason);
}

void CDialog::OnOK()
{
    // Saves first, while the controls still hold what the user entered.
    UpdateData(TRUE);
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

// FALSE means not handled, which lets BuildControls' click handler go on to OnOK or OnCancel.
BOOL CDialog::OnCommand(int, int) { return FALSE; }

void CDialog::OnSize(UINT, int, int) {}

// The items appear in the window's context menu. False without a running dialog or with null or
// empty text.
BOOL CDialog::AppendSystemMenuItem(UINT id, const wchar_t* text)
{
    QDialog* d = m_impl->dialog;
    if (!d || !text || !*text)
        return FALSE;
    d->setContextMenuPolicy(Qt::ActionsContextMenu);
    // A separator goes before each item but the first, so two calls give item, separator, item.
    if (!d->actions().isEmpty()) {
        auto* separator = new QAction(d);
        separator->setSeparator(true);
        d->addAction(separator);
    }
    auto* item = new QAction(ToQ(text), d);
    const HWND hwnd = GetSafeHwnd();
    // Posted, not called directly, so the command is handled as an ordinary message after the
    // menu's signal has returned. The handle is captured by value.
    QObject::connect(item, &QAction::triggered, d, [hwnd, id] { PostMessage(hwnd, WM_SYSCOMMAND, id, 0); });
    d->addAction(item);
    return TRUE;
}

BOOL CDialog::UpdateData(BOOL save)
{
    CDataExchange dx(this, save);
    if (save) {
        DoDataExchange(&dx);
        return TRUE;
    }
    // Loading sets controls whose change notifications would exchange
    // again in the middle of this exchange.
    std::vector<std::unique_ptr<QSignalBlocker>> quiet;
    // The blockers live until the function returns, then restore each control's earlier signal
    // state.
    for (auto& [id, item] : m_impl->items)
        if (QWidget* w = WidgetFromHandle(item->GetSafeHwnd()))
            quiet.push_back(std::make_unique<QSignalBlocker>(w));
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::EndDialog(int result)
{
    // done() stores the result and ends the loop in DoModal, which does the cleanup; the window
    // still exists when this returns.
    if (m_impl->dialog)
        m_impl->dialog->done(result);
}

// ---- CPaintDC ----

struct CPaintDC::Impl {
    // Becomes null if the widget is destroyed while the DC lives, which the destructor checks.
    QPointer<QWidget> widget;
    std::unique_ptr<ClientPicture> picture;
};

CPaintDC::CPaintDC(CWnd* wnd) : m_impl(std::make_unique<Impl>())
{
    QWidget* w = wnd ? WidgetFromHandle(wnd->GetSafeHwnd()) : nullptr;
    m_impl->widget = w;
    if (!w) {
        AttachPaintDevice(*this, nullptr);
        return;
    }
    // For a ViewFrame this image covers just the dialog's pixels under the view, so the white fill
    // below leaves the rest of the dialog's picture alone.
    m_impl->picture = std::make_unique<ClientPicture>(w);
    QImage* picture = m_impl->picture->Image();
    // The background is erased before the window paints.
    picture->fill(Qt::white);
    AttachPaintDevice(*this, picture, int(GetDpiForWindow(wnd->GetSafeHwnd())));
}

CPaintDC::~CPaintDC()
{
    // Detached before m_impl frees the ClientPicture, whose image the context draws on.
    DetachPaintDevice(*this);
    if (!m_impl->widget || !m_impl->picture)
        return;
    // Inside the view's own paint the new pixels show at once.
    auto* frame = dynamic_cast<ViewFrame*>(m_impl->widget.data());
    // Any other window, or a view painted outside its paint event, needs an update of the whole
    // picture area to show the result.
    if (!frame || !frame->Painting())
        m_impl->picture->Update(QRegion(m_impl->picture->Image()->rect()));
}
