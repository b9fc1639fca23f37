/*
 * Gives Qt widgets integer window handles and carries out window calls on them. RegisterWidget
 * enters a widget in a mutex-guarded table and ties the removal of its entry to the widget's
 * destroyed signal. CWnd keeps the handle rather than a widget pointer, so its members look the
 * widget up anew through WidgetOf, and a widget deleted elsewhere simply reads as no window.
 * Several free functions go on to ask the peer window table when the handle names no own widget.
 * The table mutex is not recursive: a handle lookup, a widget deletion or a caller's callback must
 * not run while it is held.
 */
#include "platform/Wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/CDC.h"
#include "platform/CDCTarget.h"
#include "platform/IconData.h"
#include "platform/Monitors.h"
#include "platform/PeerWindowTable.h"
#include "platform/PeerWindows.h"
#include "platform/QtWnd.h"

namespace {

// The QPointer turns null by itself when the widget goes, before the destroyed signal removes the
// entry, so readers test it as well as the key. The owner may be null.
struct WidgetEntry {
    QPointer<QWidget> widget;
    CWnd* owner = nullptr;
};

// Handles are never reused, so an old handle cannot name a newer window.
std::mutex g_tableMutex;
// Callers hold g_tableMutex. The map is never freed, so a widget destroyed late in program exit
// still finds it when its entry is erased.
std::unordered_map<uintptr_t, WidgetEntry>& Table()
{
    static auto* table = new std::unordered_map<uintptr_t, WidgetEntry>;
    return *table;
}
// Changed under g_tableMutex only. Handles run 0x10000, 0x10004, 0x10008 and so on, so the null
// handle is not among them.
uintptr_t g_nextHandle = 0x10000;

uintptr_t Key(HWND hwnd) { return reinterpret_cast<uintptr_t>(hwnd); }

// Accepts a null wnd, which lets Create pass its optional parent straight through. The lock is
// taken and released inside, so call this before locking the table, not after.
QWidget* WidgetOf(const CWnd* wnd) { return wnd ? WidgetFromHandle(wnd->m_hWnd) : nullptr; }

// The far edges come from the width and height because QRect::right() is one less than the
// exclusive edge a RECT holds: x 10 with width 100 has right() 109 but gives right 110 here.
CRect ToRect(const QRect& r) { return CRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height()); }

// The frame's extra size on each side: frame minus client geometry.
CRect FrameMargins(QWidget* w)
{
    // A window's frame is known once its platform window exists.
    if (w->isWindow())
        w->winId();
    // The result holds four margins, not a rectangle. A frame at (100, 100) of 816 x 639 around a
    // client area at (108, 131) of 800 x 600 gives left 8, top 31, right 916 - 908 = 8 and bottom
    // 739 - 731 = 8.
    const QRect f = w->frameGeometry();
    const QRect g = w->geometry();
    return CRect(g.x() - f.x(), g.y() - f.y(), (f.x() + f.width()) - (g.x() + g.width()),
                 (f.y() + f.height()) - (g.y() + g.height()));
}

int CopyText(const std::wstring& text, wchar_t* buffer, int count)
{
    if (!buffer || count <= 0)
        return 0;
    // One place is kept for the terminator: "Title" into a buffer of 4 copies "Tit" and returns 3.
    // A count of 1 yields an empty string and 0.
    const int n = std::min<int>(static_cast<int>(text.size()), count - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = L'\0';
    return n;
}

} // namespace

HWND RegisterWidget(QWidget* widget, CWnd* owner)
{
    std::lock_guard lock(g_tableMutex);
    const uintptr_t key = g_nextHandle;
    g_nextHandle += 4;
    Table()[key] = WidgetEntry{widget, owner};
    // The lambda holds the key, not the widget, which is already being torn down when it runs. It
    // locks the table itself, so deleting a registered widget with g_tableMutex held would
    // deadlock.
    QObject::connect(widget, &QObject::destroyed, [key] {
        std::lock_guard inner(g_tableMutex);
        Table().erase(key);
    });
    return reinterpret_cast<HWND>(key);
}

// The lock covers the lookup alone. The pointer returned is good only until something deletes the
// widget, so use it at once and do not store it.
QWidget* WidgetFromHandle(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    std::lock_guard lock(g_tableMutex);
    const auto it = Table().find(Key(hwnd));
    return it == Table().end() ? nullptr : it->second.widget.data();
}

bool HasGuiApp()
{
    return QApplication::instance() != nullptr;
}

// Peer windows are not in this table, so they give nullptr, as does an own widget registered
// without an owner.
CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    std::lock_guard lock(g_tableMutex);
    const auto it = Table().find(Key(hwnd));
    return it == Table().end() || !it->second.widget ? nullptr : it->second.owner;
}

BOOL IsWindow(HWND hwnd)
{
    return WidgetFromHandle(hwnd) || IsPeerWindowAlive(hwnd);
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    QWidget* w = WidgetFromHandle(hwnd);
    if (!w)
        return FALSE;
    if (!(flags & SWP_NOMOVE))
        w->move(x, y);
    // Negative sizes count as 0.
    if (!(flags & SWP_NOSIZE))
        w->resize(std::max(cx, 0), std::max(cy, 0));
    // HWND_TOP is the null handle, so passing nullptr also raises the window. Any other
    // insertAfter leaves the order as it is, and the call still returns TRUE.
    if (!(flags & SWP_NOZORDER) && insertAfter == HWND_TOP)
        w->raise();
    if (!(flags & SWP_NOACTIVATE) && w->isWindow())
        w->activateWindow();
    return TRUE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    if (QWidget* w = WidgetFromHandle(hwnd))
        return w->isVisible();
    // A peer window counts as visible for as long as it is alive.
    return IsPeerWindowAlive(hwnd);
}

int GetClassNameW(HWND hwnd, wchar_t* buffer, int count)
{
    if (QWidget* w = WidgetFromHandle(hwnd)) {
        const CWnd* owner = CWnd::FromHandlePermanent(hwnd);
        // The virtual GetClassName of the owner names the window; a widget without an owner falls
        // back to its Qt class, such as "QPushButton".
        const std::string name = owner ? owner->GetClassName() : w->metaObject()->className();
        return CopyText(std::wstring(name.begin(), name.end()), buffer, count);
    }
    PeerWindow peer;
    return PeerWindowOfHandle(hwnd, peer) ? CopyText(peer.className, buffer, count) : 0;
}

namespace {

// A control's text (edit fields, an editable combo box's edit field,
// labels, buttons), else the window title.
QString WidgetText(const QWidget* w)
{
    if (const auto* e = qobject_cast<const QPlainTextEdit*>(w))
        return e->toPlainText();
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (const auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    return w->windowTitle();
}

} // namespace

int GetWindowTextW(HWND hwnd, wchar_t* buffer, int count)
{
    if (QWidget* w = WidgetFromHandle(hwnd))
        return CopyText(FromQ(WidgetText(w)), buffer, count);
    PeerWindow peer;
    return PeerWindowOfHandle(hwnd, peer) ? CopyText(peer.title, buffer, count) : 0;
}

// The length is taken after the conversion, in the same units GetWindowTextW copies, so a buffer
// of this length plus one holds the whole text.
int GetWindowTextLengthW(HWND hwnd)
{
    if (QWidget* w = WidgetFromHandle(hwnd))
        return int(FromQ(WidgetText(w)).size());
    PeerWindow peer;
    return PeerWindowOfHandle(hwnd, peer) ? int(peer.title.size()) : 0;
}

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // An attached window is left alone. The derived part of the object is already gone here, so an
    // override of DestroyWindow in a derived class does not run.
    if (m_owned)
        CWnd::DestroyWindow();
}

void CWnd::Own(HWND hwnd)
{
    m_hWnd = hwnd;
    m_owned = true;
}

// The window lives on, and the destructor no longer deletes it. The handle comes back as stored,
// even if its window has died.
HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    m_hWnd = nullptr;
    m_owned = false;
    return h;
}

BOOL CWnd::Create(const wchar_t* title, const RECT& rect, CWnd* parent)
{
    // GetSafeHwnd checks for a live widget, so a stale handle left by a window deleted elsewhere
    // does not stop a new one from being made.
    if (!HasGuiApp() || GetSafeHwnd())
        return FALSE;
    QWidget* parentWidget = WidgetOf(parent);
    // A parent without a live window gives a top-level window. With a parent, Qt deletes this
    // widget along with it; the handle then goes dead and a later DestroyWindow returns FALSE.
    auto* w = new QWidget(parentWidget);
    w->setWindowTitle(ToQ(title ? title : L""));
    w->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    Own(RegisterWidget(w, this));
    return TRUE;
}

// Deletes the window whether it was created here or attached; the ownership flag matters only to
// the destructor.
BOOL CWnd::DestroyWindow()
{
    QWidget* w = WidgetOf(this);
    // Cleared before the delete, so code that runs during the widget's teardown already finds this
    // object without a window.
    m_hWnd = nullptr;
    m_owned = false;
    if (!w)
        return FALSE;
    delete w;
    return TRUE;
}

HWND CWnd::GetSafeHwnd() const
{
    return WidgetOf(this) ? m_hWnd : nullptr;
}

BOOL CWnd::GetWindowRect(LPRECT rect) const
{
    QWidget* w = WidgetOf(this);
    if (!w || !rect)
        return FALSE;
    if (w->isWindow()) {
        *rect = ToRect(w->frameGeometry());
    } else {
        // A child's own geometry is relative to its parent, so its origin is mapped to the screen.
        // A child of 80 x 24 whose origin maps to (300, 200) gives (300, 200, 380, 224).
        const QPoint p = w->mapToGlobal(QPoint(0, 0));
        *rect = CRect(p.x(), p.y(), p.x() + w->width(), p.y() + w->height());
    }
    return TRUE;
}

void CWnd::GetClientRect(LPRECT rect) const
{
    if (!rect)
        return;
    QWidget* w = WidgetOf(this);
    *rect = w ? CRect(0, 0, w->width(), w->height()) : CRect();
}

void CWnd::ScreenToClient(LPPOINT point) const
{
    QWidget* w = WidgetOf(this);
    if (!w || !point)
        return;
    const QPoint p = w->mapFromGlobal(QPoint(point->x, point->y));
    point->x = p.x();
    point->y = p.y();
}

void CWnd::ScreenToClient(LPRECT rect) const
{
    if (!rect)
        return;
    POINT a{rect->left, rect->top};
    POINT b{rect->right, rect->bottom};
    // Both corners go through the virtual point overload, so an override of it shifts rectangles
    // too. Without a window the points, and so the rectangle, stay unchanged.
    ScreenToClient(&a);
    ScreenToClient(&b);
    *rect = CRect(a.x, a.y, b.x, b.y);
}

void CWnd::ClientToScreen(LPPOINT point) const
{
    QWidget* w = WidgetOf(this);
    if (!w || !point)
        return;
    const QPoint p = w->mapToGlobal(QPoint(point->x, point->y));
    point->x = p.x();
    point->y = p.y();
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    QWidget* w = WidgetOf(this);
    if (!w)
        return;
    if (w->isWindow()) {
        // move() places the frame; resize() sets the client size.
        const CRect m = FrameMargins(w);
        // The given size includes the frame: 816 x 639 with margins 8, 31, 8 and 8 leaves a client
        // area of 800 x 600. A size smaller than the frame becomes 0.
        w->resize(std::max(0, width - m.left - m.right), std::max(0, height - m.top - m.bottom));
        w->move(x, y);
    } else {
        w->setGeometry(x, y, std::max(0, width), std::max(0, height));
    }
    if (repaint) {
        MarkRepaintPending(w);
        w->update();
    }
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint)
{
    if (rect)
        MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::IsIconic() const
{
    QWidget* w = WidgetOf(this);
    return w && w->isMinimized();
}

BOOL CWnd::IsZoomed() const
{
    QWidget* w = WidgetOf(this);
    return w && w->isMaximized();
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const
{
    QWidget* w = WidgetOf(this);
    if (!w || !placement)
        return FALSE;
    *placement = WINDOWPLACEMENT{};
    // Minimised is tested first because Qt can hold both states at once, for a window minimised
    // while maximised. The flag set below records that restoring it leads back to maximised.
    placement->showCmd = w->isMinimized() ? SW_SHOWMINIMIZED : w->isMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    if (w->isMinimized() && w->isMaximized())
        placement->flags = WPF_RESTORETOMAXIMIZED;
    const bool normal = !(w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    // The current geometry of a maximised, minimised or full-screen window is not its normal one,
    // so normalGeometry is used unless Qt has none to give.
    const QRect g = normal || w->normalGeometry().isEmpty() ? w->geometry() : w->normalGeometry();
    const CRect m = FrameMargins(w);
    // Widens the client rectangle to the frame, then shifts it to workspace coordinates. Client
    // (108, 131) of 800 x 600 with margins 8, 31, 8 and 8 becomes (100, 100, 916, 739); with a
    // work area starting at (0, 40) the stored rectangle is (100, 60, 916, 699).
    CRect r(g.x() - m.left, g.y() - m.top, g.x() + g.width() + m.right, g.y() + g.height() + m.bottom);
    const CPoint origin = WorkspaceOrigin();
    r.OffsetRect(-origin.x, -origin.y);
    placement->rcNormalPosition = r;
    return TRUE;
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* placement)
{
    QWidget* w = WidgetOf(this);
    if (!w || !placement)
        return FALSE;
    CRect r(placement->rcNormalPosition);
    const CPoint origin = WorkspaceOrigin();
    r.OffsetRect(origin.x, origin.y);
    const CRect m = FrameMargins(w);
    // Back to the normal state first, so that the geometry set next is the normal one, to which a
    // window maximised afterwards returns.
    if (w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        w->setWindowState(Qt::WindowNoState);
    // The reverse of GetWindowPlacement: (100, 60, 916, 699) with a work area at (0, 40) and
    // margins 8, 31, 8 and 8 sets the client area to (108, 131), 800 x 600.
    w->setGeometry(r.left + m.left, r.top + m.top, std::max(0, r.Width() - m.left - m.right),
                   std::max(0, r.Height() - m.top - m.bottom));
    // A default WINDOWPLACEMENT has showCmd 0, which is SW_HIDE, so callers must fill it in to see
    // the window.
    const UINT show = placement->showCmd;
    if (show == SW_SHOWMAXIMIZED || (show == SW_RESTORE && (placement->flags & WPF_RESTORETOMAXIMIZED)))
        w->showMaximized();
    else if (show == SW_SHOWMINIMIZED)
        w->showMinimized();
    else if (show == SW_HIDE)
        w->hide();
    else
        w->showNormal();
    return TRUE;
}

BOOL CWnd::ShowWindow(int command)
{
    QWidget* w = WidgetOf(this);
    if (!w)
        return FALSE;
    // The result tells whether the window was visible before, not whether the call worked.
    const BOOL wasVisible = w->isVisible();
    switch (command) {
    case SW_HIDE: w->hide(); break;
    case SW_SHOWMINIMIZED: w->showMinimized(); break;
    case SW_SHOWMAXIMIZED: w->showMaximized(); break;
    case SW_SHOWNORMAL:
    case SW_RESTORE: w->showNormal(); break;
    // SW_SHOW lands here: show() keeps a minimised or maximised state, where showNormal() would
    // clear it.
    default: w->show(); break;
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    QWidget* w = WidgetOf(this);
    return w && w->isVisible();
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    QWidget* w = WidgetOf(this);
    if (!w)
        return FALSE;
    // isEnabled() is also false while an ancestor is disabled, so TRUE can come from the parent's
    // state.
    const BOOL wasDisabled = !w->isEnabled();
    w->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    QWidget* w = WidgetOf(this);
    return w && w->isEnabled();
}

void CWnd::SetWindowText(const wchar_t* text)
{
    QWidget* w = WidgetOf(this);
    // A label's text is its contents, as GetWindowTextW reads it.
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(ToQ(text ? text : L""));
    else if (w)
        w->setWindowTitle(ToQ(text ? text : L""));
}

CString CWnd::GetWindowText() const
{
    QWidget* w = WidgetOf(this);
    // The cast of a null widget is null, so a missing window reaches the last line and gives an
    // empty string.
    if (auto* label = qobject_cast<QLabel*>(w))
        return CString(FromQ(label->text()));
    return w ? CString(FromQ(w->windowTitle())) : CString();
}

namespace {

// Names of the dynamic widget properties that hold the icon pointers. They sit on the widget, so
// another CWnd attached to the same handle sees the same icons.
const char* IconProperty(BOOL big) { return big ? "quelt_icon_big" : "quelt_icon_small"; }

} // namespace

HICON CWnd::SetIcon(HICON icon, BOOL big)
{
    QWidget* w = WidgetOf(this);
    if (!w)
        return nullptr;
    // Read before the property is overwritten, since it is the return value.
    HICON before = GetIcon(big);
    w->setProperty(IconProperty(big), QVariant::fromValue(quintptr(icon)));
    // The window shows both sizes the program gave it.
    QIcon shown;
    // The icon is rebuilt from both stored pointers, so setting one size keeps the other, and a
    // null icon removes its size. An icon set earlier is read again here, which is why it must
    // still exist.
    for (BOOL size : {TRUE, FALSE})
        if (HICON each = GetIcon(size))
            shown.addPixmap(QPixmap::fromImage(each->image));
    w->setWindowIcon(shown);
    return before;
}

HICON CWnd::GetIcon(BOOL big) const
{
    QWidget* w = WidgetOf(this);
    // A property not yet set converts to 0, which is the null icon.
    return w ? reinterpret_cast<HICON>(w->property(IconProperty(big)).value<quintptr>()) : nullptr;
}

void CWnd::Invalidate(BOOL)
{
    if (QWidget* w = WidgetOf(this)) {
        MarkRepaintPending(w);
        // update() only schedules a repaint for the event loop; nothing is drawn before this
        // returns.
        w->update();
    }
}

BOOL CWnd::InvalidateRect(const RECT* rect, BOOL)
{
    QWidget* w = WidgetOf(this);
    if (!w)
        return FALSE;
    MarkRepaintPending(w);
    if (rect)
        w->update(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    else
        w->update();
    return TRUE;
}

void CWnd::SetRedraw(BOOL redraw)
{
    if (QWidget* w = WidgetOf(this)) {
        w->setUpdatesEnabled(redraw);
        if (redraw)
            w->update();
    }
}

CWnd* CWnd::GetDlgItem(int id) const
{
    QWidget* w = WidgetOf(this);
    if (!w)
        return nullptr;
    // findChildren searches the whole subtree, so controls inside nested containers are found too.
    for (QWidget* child : w->findChildren<QWidget*>()) {
        const QVariant ctrlId = child->property(kCtrlIdProperty);
        // Without the validity test, a child that has no id would convert to 0 and match a search
        // for id 0.
        if (!ctrlId.isValid() || ctrlId.toInt() != id)
            continue;
        // Locked only for the scan, after WidgetOf has released the same mutex. The table is keyed
        // by handle, so finding a widget means walking it. A matching child without an owner does
        // not end the search.
        std::lock_guard lock(g_tableMutex);
        for (const auto& [key, entry] : Table())
            if (entry.widget == child && entry.owner)
                return entry.owner;
    }
    return nullptr;
}

int CWnd::GetDlgCtrlID() const
{
    QWidget* w = WidgetOf(this);
    return w ? w->property(kCtrlIdProperty).toInt() : 0;
}

CWnd* CWnd::GetParent() const
{
    QWidget* w = WidgetOf(this);
    if (!w || !w->parentWidget())
        return nullptr;
    std::lock_guard lock(g_tableMutex);
    // Only the direct parent counts: if it is unregistered or has no owner, the result is null and
    // no further ancestor is tried.
    for (const auto& [key, entry] : Table())
        if (entry.widget == w->parentWidget())
            return entry.owner;
    return nullptr;
}

namespace {

// The LOGFONTW of a widget's font at the window's DPI: the character height
// in pixels (negative), weight and italic, the family as face name.
LOGFONTW LogFontOf(const QFont& font, int dpi)
{
    LOGFONTW lf;
    // pixelSize() is -1 for a font set in points, which is then converted: 10 points at 96 DPI is
    // 13.33 pixels, so lfHeight becomes -13.
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * dpi / 72.0;
    // At least 1 pixel, since a height of 0 asks GDI for a default size.
    lf.lfHeight = -std::max<LONG>(1, LONG(std::lround(pixels)));
    lf.lfWeight = font.weight();
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    // Cut one short of the array, so the copy leaves its last element for the terminator.
    const std::wstring face = FromQ(font.family()).substr(0, LF_FACESIZE - 1);
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    return lf;
}

// A DC drawing on a picture of its own, the size of a window's client area.
class WindowDC : public CDC {
public:
    // A picture of zero width or height would be null and could not be painted on, hence at least
    // 1 x 1. The size is fixed here and does not follow a later resize.
    WindowDC(QWidget* w, int dpi)
        : m_picture(std::max(1, w->width()), std::max(1, w->height()), QImage::Format_ARGB32_Premultiplied)
    {
        // A new QImage has undefined pixels, so it is filled before use.
        m_picture.fill(Qt::white);
        AttachPaintDevice(*this, &m_picture, dpi);
        const LOGFONTW lf = LogFontOf(w->font(), dpi);
        m_windowFont.CreateFontIndirect(&lf);
        SelectObject(&m_windowFont);
    }
    // Runs before the members are destroyed, so the DC lets go of the picture while it still
    // exists.
    ~WindowDC() override { DetachPaintDevice(*this); }

private:
    QImage m_picture;
    CFont m_windowFont;
};

} // namespace

CDC* CWnd::GetDC()
{
    QWidget* w = WidgetOf(this);
    if (!w)
        return nullptr;
    // Each call makes a new DC. The vector holds pointers, so a DC handed out earlier keeps its
    // address when the vector grows.
    m_dcs.push_back(std::make_unique<WindowDC>(w, int(GetDpiForWindow(m_hWnd))));
    return m_dcs.back().get();
}

int CWnd::ReleaseDC(CDC* dc)
{
    const auto it = std::find_if(m_dcs.begin(), m_dcs.end(), [dc](const auto& own) { return own.get() == dc; });
    // Only the address is compared, so a null pointer, a DC of another window or one already
    // released gives 0.
    if (!dc || it == m_dcs.end())
        return 0;
    m_dcs.erase(it);
    return 1;
}

void CWnd::SetFont(const CFont* font, BOOL redraw)
{
    QWidget* w = WidgetOf(this);
    if (!w || !font || !font->IsCreated())
        return;
    // The reverse of LogFontOf: an lfHeight of -13 sets 13 pixels, and 0 sets 16.
    const LOGFONTW& lf = font->Desc();
    QFont qfont(ToQ(lf.lfFaceName));
    // Device pixels, as the window's DC measures; a cell height (above 0)
    // is taken as the character height.
    qfont.setPixelSize(lf.lfHeight ? std::abs(int(lf.lfHeight)) : 16);
    // A weight of 0 or less leaves QFont's default. Others are held to the range QFont accepts, so
    // 700 stays bold and 1200 becomes 1000.
    if (lf.lfWeight > 0)
        qfont.setWeight(QFont::Weight(std::clamp<int>(lf.lfWeight, 1, 1000)));
    qfont.setItalic(lf.lfItalic != 0);
    w->setFont(qfont);
    if (redraw)
        w->update();
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param)
{
    if (!proc)
        return FALSE;
    // The handles are copied so that proc runs without the lock: it may look up handles or close
    // windows, both of which lock the table.
    std::vector<uintptr_t> own;
    {
        std::lock_guard lock(g_tableMutex);
        for (const auto& [key, entry] : Table())
            if (entry.widget && entry.widget->isWindow())
                own.push_back(key);
    }
    // Oldest window first, as the handles were given.
    std::sort(own.begin(), own.end());
    // A window closed by an earlier callback is still passed on, but its handle no longer finds a
    // widget. A proc that returns 0 ends the walk, peer windows included.
    for (const uintptr_t key : own)
        if (!proc(reinterpret_cast<HWND>(key), param))
            return TRUE;
    for (HWND peer : ListPeerWindows())
        if (!proc(peer, param))
            return TRUE;
    return TRUE;
}
