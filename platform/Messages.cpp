/*
 * Turns Qt events, timer ticks and posted records into MSG records and gives them to one handler
 * per window. A MessagePump, made on first use as a child of the widget, filters the widget's
 * events, and its Dispatch calls the handler. Around that call Dispatch sets the thread's current
 * message and key bits, which GetCurrentMessage and GetAsyncKeyState read; MessageScope sets the
 * same pair for handlers called directly. The cursor point and the capture holder are kept apart
 * from the pumps, for the whole process.
 */
#include "platform/Messages.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <map>

#include "platform/QtWnd.h"
#include "platform/WindowChannel.h"

namespace {

// Layer key bits of the message being handled.
constexpr int kShift = 1, kControl = 2, kAlt = 4;

// Points at the caller's record, not a copy, so it holds good only while the Dispatch or
// MessageScope that set it is active.
thread_local const MSG* t_current = nullptr;
// -1: no message being handled.
thread_local int t_keys = -1;

// Written by mouse and wheel events and by SetCursorPos; timer ticks and posted messages take
// their point from it.
POINT g_cursor{0, 0};
// May outlive its window, so GetCapture checks it before handing it out.
HWND g_capture = nullptr;

int KeysOf(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? kShift : 0) | (m & Qt::ControlModifier ? kControl : 0) |
           (m & Qt::AltModifier ? kAlt : 0);
}

// Alt has no MK_ flag here, which is why key bits also travel to Dispatch as a separate argument.
WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers m)
{
    UINT keys = 0;
    keys |= buttons & Qt::LeftButton ? MK_LBUTTON : 0;
    keys |= buttons & Qt::RightButton ? MK_RBUTTON : 0;
    keys |= buttons & Qt::MiddleButton ? MK_MBUTTON : 0;
    keys |= m & Qt::ShiftModifier ? MK_SHIFT : 0;
    keys |= m & Qt::ControlModifier ? MK_CONTROL : 0;
    return keys;
}

// Saturates instead of wrapping: 40000 becomes 32767, while -5 becomes 0xFFFB, which GET_X_LPARAM
// reads back as -5.
WORD Coord(int v) { return WORD(short(std::clamp(v, -32768, 32767))); }

// Keeps the low 32 bits of the milliseconds, so the value wraps about every 49.7 days.
DWORD Now() { return DWORD(QDateTime::currentMSecsSinceEpoch()); }

// The keys of a record handled without a toolkit event: its MK_ flags (a
// mouse message's) and the Alt state given.
int KeysOfRecord(const MSG& msg, bool altDown)
{
    // Outside this range wParam means something else, such as a timer id, whose bits must not be
    // taken for keys.
    const bool mouse = msg.message >= WM_MOUSEMOVE && msg.message <= WM_MOUSEWHEEL;
    const UINT flags = mouse ? UINT(msg.wParam) : 0;
    return (altDown ? kAlt : 0) | (flags & MK_SHIFT ? kShift : 0) | (flags & MK_CONTROL ? kControl : 0);
}

// A message queued by PostMessage.
class PostedMessage : public QEvent {
public:
    static QEvent::Type Kind()
    {
        // Registered once on first use, so the posting side and the event filter compare the same
        // type number.
        static const auto kind = QEvent::Type(QEvent::registerEventType());
        return kind;
    }
    explicit PostedMessage(const MSG& msg) : QEvent(Kind()), m_msg(msg) {}
    MSG m_msg;
};

// The handler, timers and event translation of one window; a child object
// of its widget.
class MessagePump : public QObject {
public:
    // The widget is the parent, so the pump and its timers are destroyed along with it.
    MessagePump(QWidget* w, HWND hwnd) : QObject(w), m_hwnd(hwnd), m_widget(w)
    {
        setObjectName(kName);
        w->installEventFilter(this);
    }
    static MessagePump* Of(HWND hwnd)
    {
        QWidget* w = WidgetFromHandle(hwnd);
        if (!w)
            return nullptr;
        // The class has no Q_OBJECT, so the search by type would match any QObject child; the name
        // is what singles out the pump.
        auto* found = w->findChild<MessagePump*>(kName, Qt::FindDirectChildrenOnly);
        return found ? found : new MessagePump(w, hwnd);
    }

    // Saves and restores the previous message and keys, so a handler may send another message and
    // still find its own as the current one afterwards.
    LRESULT Dispatch(const MSG& msg, int keys)
    {
        if (!m_handler)
            return 0;
        const MSG* prevMsg = t_current;
        const int prevKeys = t_keys;
        t_current = &msg;
        t_keys = keys;
        // A copy: the handler may replace itself.
        const WindowMessageHandler handler = m_handler;
        // The handler may destroy the window and this pump with it, so the lines after the call
        // use locals and thread variables, no members.
        const LRESULT result = handler(msg);
        t_current = prevMsg;
        t_keys = prevKeys;
        return result;
    }

    void SetTimer(UINT_PTR id, UINT ms)
    {
        QTimer*& timer = m_timers[id];
        if (!timer) {
            timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this, id] { Tick(id); });
        }
        // An interval of 0 would make QTimer fire on each pass of the event loop, and one above
        // the int range would turn negative.
        timer->start(int(std::clamp<UINT>(ms, 1, 0x7FFFFFFF)));
    }
    bool KillTimer(UINT_PTR id)
    {
        const auto it = m_timers.find(id);
        if (it == m_timers.end())
            return false;
        it->second->stop();
        it->second->disconnect(this);
        // Deleted later because the call can come from a handler running inside this very timer's
        // timeout signal.
        it->second->deleteLater();
        m_timers.erase(it);
        return true;
    }

    WindowMessageHandler m_handler;
    HWND m_hwnd;

protected:
    // Returning true keeps the event from the widget; false lets the widget handle it as usual.
    bool eventFilter(QObject* obj, QEvent* event) override
    {
        if (obj != m_widget)
            return false;
        if (event->type() == PostedMessage::Kind()) {
            const MSG msg = static_cast<PostedMessage*>(event)->m_msg;
            // The handler may delete the widget, and this pump with it, so the close below tests a
            // local guarded pointer instead of m_widget.
            const QPointer<QWidget> widget = m_widget;
            const LRESULT handled = Dispatch(msg, KeysOf(QGuiApplication::queryKeyboardModifiers()));
            // A close the window does not handle closes it, as the system's
            // default does (a dialog cancels).
            if (msg.message == WM_CLOSE && !handled && widget && widget->isWindow())
                widget->close();
            return true;
        }
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: return Mouse(*static_cast<QMouseEvent*>(event));
        case QEvent::Wheel: return Wheel(*static_cast<QWheelEvent*>(event));
        default: return false;
        }
    }

private:
    static constexpr const char* kName = "quelt-message-pump";

    MSG Record(UINT message, WPARAM wParam, LPARAM lParam, QPoint global, DWORD time) const
    {
        MSG msg;
        msg.hwnd = m_hwnd;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        msg.time = time;
        msg.pt = POINT{global.x(), global.y()};
        return msg;
    }

    // Gives 0 for the right and other buttons; Mouse then leaves the event to the widget.
    static UINT ButtonMessage(const QMouseEvent& e)
    {
        const bool left = e.button() == Qt::LeftButton, middle = e.button() == Qt::MiddleButton;
        if (!left && !middle)
            return 0;
        switch (e.type()) {
        case QEvent::MouseButtonPress: return left ? WM_LBUTTONDOWN : WM_MBUTTONDOWN;
        case QEvent::MouseButtonRelease: return left ? WM_LBUTTONUP : WM_MBUTTONUP;
        case QEvent::MouseButtonDblClick: return left ? WM_LBUTTONDBLCLK : WM_MBUTTONDBLCLK;
        default: return 0;
        }
    }

    bool Mouse(const QMouseEvent& e)
    {
        if (!m_handler)
            return false;
        const QPoint global = e.globalPosition().toPoint(), local = e.position().toPoint();
        // Set before dispatching, so a handler that calls GetCursorPos gets the point of this
        // event.
        g_cursor = POINT{global.x(), global.y()};
        const int keys = KeysOf(e.modifiers());
        const WPARAM wParam = MouseKeys(e.buttons(), e.modifiers());
        const LPARAM lParam = MAKELPARAM(Coord(local.x()), Coord(local.y()));
        const DWORD time = DWORD(e.timestamp());
        if (e.type() == QEvent::MouseMove) {
            // This record's wParam holds the window handle, so the key state reaches the handler
            // through the keys argument alone.
            Dispatch(Record(WM_SETCURSOR, WPARAM(reinterpret_cast<uintptr_t>(m_hwnd)),
                            MAKELPARAM(HTCLIENT, WORD(WM_MOUSEMOVE)), global, time),
                     keys);
            Dispatch(Record(WM_MOUSEMOVE, wParam, lParam, global, time), keys);
            return true;
        }
        const UINT message = ButtonMessage(e);
        if (!message)
            return false;
        Dispatch(Record(message, wParam, lParam, global, time), keys);
        return true;
    }

    bool Wheel(const QWheelEvent& e)
    {
        // Purely horizontal scrolling has a y delta of 0 and is left to the widget.
        const int delta = e.angleDelta().y();
        if (!m_handler || delta == 0)
            return false;
        const QPoint global = e.globalPosition().toPoint();
        g_cursor = POINT{global.x(), global.y()};
        // One notch back with Control held: the low word is 0x0008 and the high word 0xFF88, which
        // GET_WHEEL_DELTA_WPARAM reads as -120.
        const WPARAM wParam = MAKEWPARAM(WORD(MouseKeys(e.buttons(), e.modifiers())), Coord(delta));
        const LPARAM lParam = MAKELPARAM(Coord(global.x()), Coord(global.y()));
        Dispatch(Record(WM_MOUSEWHEEL, wParam, lParam, global, DWORD(e.timestamp())), KeysOf(e.modifiers()));
        return true;
    }

    void Tick(UINT_PTR id)
    {
        // A timer that has been killed is no longer in the map, so a late tick ends here.
        if (!m_timers.count(id))
            return;
        Dispatch(Record(WM_TIMER, id, 0, QPoint(g_cursor.x, g_cursor.y), Now()),
                 KeysOf(QGuiApplication::queryKeyboardModifiers()));
    }

    QWidget* m_widget;
    std::map<UINT_PTR, QTimer*> m_timers;
};

} // namespace

BOOL SetWindowMessageHandler(HWND hwnd, WindowMessageHandler handler)
{
    MessagePump* pump = MessagePump::Of(hwnd);
    if (!pump)
        return FALSE;
    // An empty handler leaves the pump and its timers in place: Dispatch then answers 0 and mouse
    // events go on to the widget.
    pump->m_handler = std::move(handler);
    return TRUE;
}

// Runs the handler before returning, without the event queue, and takes Shift and Control from the
// record instead of the keyboard.
LRESULT SendMessageRecord(const MSG& msg, bool altDown)
{
    MessagePump* pump = MessagePump::Of(msg.hwnd);
    return pump ? pump->Dispatch(msg, KeysOfRecord(msg, altDown)) : 0;
}

const MSG* GetCurrentMessage() { return t_current; }

// Keeps the address of msg, so the record must outlive the scope; nested scopes must end in
// reverse order.
MessageScope::MessageScope(const MSG& msg, bool altDown) : m_prevMsg(t_current), m_prevKeys(t_keys)
{
    t_current = &msg;
    t_keys = KeysOfRecord(msg, altDown);
}

MessageScope::~MessageScope()
{
    t_current = m_prevMsg;
    t_keys = m_prevKeys;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    QWidget* w = WidgetFromHandle(hwnd);
    if (!w)
        return SendToPeerWindow(hwnd, ChannelRequest{ChannelKind::Message, message, wParam, lParam}) ? TRUE : FALSE;
    if (!QCoreApplication::instance())
        return FALSE;
    // Makes sure a pump is installed, since its event filter is what recognises the posted event.
    MessagePump::Of(hwnd);
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = Now();
    msg.pt = g_cursor;
    // Qt takes ownership of the event and deletes it after delivery.
    QCoreApplication::postEvent(w, new PostedMessage(msg));
    return TRUE;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessage(hwnd, message, wParam, lParam);
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT ms)
{
    MessagePump* pump = QCoreApplication::instance() ? MessagePump::Of(hwnd) : nullptr;
    if (!pump)
        return 0;
    pump->SetTimer(id, ms);
    return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    MessagePump* pump = MessagePump::Of(hwnd);
    return pump && pump->KillTimer(id) ? TRUE : FALSE;
}

BOOL PeekMessage(MSG*, HWND, UINT, UINT, UINT) { return FALSE; }

namespace {

// The offscreen platform has no mouse to grab.
bool GrabsMouse() { return QGuiApplication::platformName() != QStringLiteral("offscreen"); }

} // namespace

HWND SetCapture(HWND hwnd)
{
    const HWND prev = GetCapture();
    if (QWidget* old = WidgetFromHandle(prev); old && prev != hwnd && GrabsMouse())
        old->releaseMouse();
    QWidget* w = WidgetFromHandle(hwnd);
    if (!w)
        return prev;
    // Qt lets only a visible widget grab the mouse; for a hidden one the holder is recorded
    // without a grab.
    if (w->isVisible() && GrabsMouse())
        w->grabMouse();
    g_capture = hwnd;
    return prev;
}

BOOL ReleaseCapture()
{
    if (QWidget* w = WidgetFromHandle(g_capture); w && GrabsMouse())
        w->releaseMouse();
    g_capture = nullptr;
    return TRUE;
}

// A holder whose window is gone counts as none.
HWND GetCapture() { return WidgetFromHandle(g_capture) ? g_capture : nullptr; }

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    *point = g_cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    // Stores the point without dispatching a mouse message.
    g_cursor = POINT{x, y};
    // Only some platforms let a program move the cursor (not Wayland, not
    // the offscreen one): the virtual cursor answers everywhere.
    if (QCoreApplication::instance() && QGuiApplication::platformName() == QStringLiteral("xcb"))
        QCursor::setPos(x, y);
    return TRUE;
}

namespace {

// Converts the point in place; on FALSE it is left unchanged.
BOOL MapPoint(HWND hwnd, POINT* point, bool toScreen)
{
    QWidget* w = WidgetFromHandle(hwnd);
    if (!w || !point)
        return FALSE;
    const QPoint from(point->x, point->y);
    const QPoint p = toScreen ? w->mapToGlobal(from) : w->mapFromGlobal(from);
    *point = POINT{p.x(), p.y()};
    return TRUE;
}

} // namespace

BOOL ClientToScreen(HWND hwnd, POINT* point) { return MapPoint(hwnd, point, true); }

BOOL ScreenToClient(HWND hwnd, POINT* point) { return MapPoint(hwnd, point, false); }

SHORT GetAsyncKeyState(int key)
{
    int keys = t_keys;
    // -1 means no message is being handled, whereas 0 means one is, with no keys down, and must
    // not fall back to the keyboard.
    if (keys < 0)
        keys = QCoreApplication::instance() ? KeysOf(QGuiApplication::queryKeyboardModifiers()) : 0;
    int bit = 0;
    switch (key) {
    case VK_MENU: bit = kAlt; break;
    case VK_SHIFT: bit = kShift; break;
    case VK_CONTROL: bit = kControl; break;
    default: return 0;
    }
    // With only Alt down keys is 4, so VK_MENU gives 0x8000, negative as a SHORT, and VK_SHIFT
    // gives 0.
    return keys & bit ? SHORT(0x8000) : SHORT(0);
}
