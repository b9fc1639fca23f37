// The kinds of device context beside memory ones: the screen's, and a
// window's client area with its backing picture.
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/CDC.h"
#include "platform/CDCTarget.h"
#include "platform/Monitors.h"
#include "platform/QtWnd.h"

namespace {

// The screen: measures at the desktop's DPI, draws nothing.
class ScreenDC : public CDC {
public:
    ScreenDC()
    {
        const int dpi = int(GetDpiForWindow(nullptr));
        CRect screen;
        MONITORINFO info;
        if (GetMonitorInfoW(MonitorFromPoint(POINT{}, MONITOR_DEFAULTTOPRIMARY), &info))
            screen = info.rcMonitor;
        AttachPaintDevice(*this, nullptr, dpi);
        SetDeviceCaps(DeviceCapsOf(DT_RASDISPLAY, screen.Width(), screen.Height(), dpi, dpi));
    }
};

std::mutex g_screenMutex;

std::vector<std::unique_ptr<CDC>>& ScreenDCs()
{
    static auto* dcs = new std::vector<std::unique_ptr<CDC>>;
    return *dcs;
}

} // namespace

namespace {

// A window's backing picture: client DCs draw on it, and the window shows
// it under its own painting. Lives as a child object of the widget.
class BackingPicture : public QObject {
public:
    explicit BackingPicture(QWidget* w) : QObject(w), m_widget(w)
    {
        setObjectName(kName);
        w->installEventFilter(this);
    }
    static BackingPicture* Of(QWidget* w)
    {
        auto* found = w->findChild<BackingPicture*>(kName, Qt::FindDirectChildrenOnly);
        return found ? found : new BackingPicture(w);
    }
    // The picture at the widget's size (content kept where it overlaps).
    QImage* Picture()
    {
        const QSize size(std::max(1, m_widget->width()), std::max(1, m_widget->height()));
        if (m_picture.size() != size) {
            QImage next(size, QImage::Format_ARGB32_Premultiplied);
            next.fill(Qt::transparent);
            QPainter(&next).drawImage(0, 0, m_picture);
            m_picture = next;
        }
        return &m_picture;
    }
    // Repaints the part of the window that drawing changed.
    void Update(const QRegion& touched)
    {
        if (!touched.isEmpty())
            m_widget->update(touched);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override
    {
        if (obj == m_widget && event->type() == QEvent::Paint && !m_picture.isNull()) {
            // Rectangle by rectangle: a picture drawn whole through a
            // clip region of several rectangles costs far more.
            QPainter painter(m_widget);
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                painter.drawImage(r, m_picture, r);
        }
        return false;
    }

private:
    static constexpr const char* kName = "quelt-backing-picture";
    QWidget* m_widget;
    QImage m_picture;
};

} // namespace

QImage* BackingPictureOf(QWidget* w) { return BackingPicture::Of(w)->Picture(); }

void MarkRepaintPending(QWidget* w)
{
    if (!w)
        return;
    w->setProperty(kRepaintPending, true);
    for (QObject* child : w->children())
        if (child->isWidgetType())
            child->setProperty(kRepaintPending, true);
}

ClientPicture::ClientPicture(QWidget* w) : m_widget(w), m_owner(w)
{
    if (!w || !w->property(kSharesParentPicture).toBool() || !w->parentWidget())
        return;
    m_owner = w->parentWidget();
    QImage* whole = BackingPictureOf(m_owner);
    // The part of the parent's pixels under the widget, as an image of its own.
    const QRect under = QRect(w->pos(), w->size()).intersected(whole->rect());
    if (under.isEmpty()) {
        m_view = new QImage(1, 1, whole->format());
        return;
    }
    m_x = under.x();
    m_y = under.y();
    uchar* first = whole->bits() + qsizetype(m_y) * whole->bytesPerLine() + qsizetype(m_x) * 4;
    m_view = new QImage(first, under.width(), under.height(), whole->bytesPerLine(), whole->format());
}

ClientPicture::~ClientPicture() { delete m_view; }

QImage* ClientPicture::Image()
{
    if (m_view)
        return m_view;
    return m_widget ? BackingPictureOf(m_widget) : nullptr;
}

void ClientPicture::Update(const QRegion& touched)
{
    if (m_owner)
        BackingPicture::Of(m_owner)->Update(touched.translated(m_x, m_y));
}

HDC GetDC(HWND hwnd)
{
    if (hwnd) {
        CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
        CDC* dc = wnd ? wnd->GetDC() : nullptr;
        return dc ? dc->GetSafeHdc() : nullptr;
    }
    std::lock_guard lock(g_screenMutex);
    ScreenDCs().push_back(std::make_unique<ScreenDC>());
    return ScreenDCs().back()->GetSafeHdc();
}

int ReleaseDC(HWND hwnd, HDC dc)
{
    if (!dc)
        return 0;
    if (hwnd) {
        CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
        return wnd ? wnd->ReleaseDC(CDC::FromHandle(dc)) : 0;
    }
    std::lock_guard lock(g_screenMutex);
    auto& all = ScreenDCs();
    const auto it = std::find_if(all.begin(), all.end(), [dc](const auto& own) { return own->GetSafeHdc() == dc; });
    if (it == all.end())
        return 0;
    all.erase(it);
    return 1;
}

namespace {

std::vector<std::unique_ptr<CDC>>& MemoryDCs()
{
    static auto* dcs = new std::vector<std::unique_ptr<CDC>>;
    return *dcs;
}

} // namespace

HDC CreateCompatibleDC(HDC)
{
    auto dc = std::make_unique<CDC>();
    dc->CreateCompatibleDC(nullptr);
    std::lock_guard lock(g_screenMutex);
    MemoryDCs().push_back(std::move(dc));
    return MemoryDCs().back()->GetSafeHdc();
}

BOOL DeleteDC(HDC dc)
{
    // Only contexts made by CreateCompatibleDC above are freed.
    std::lock_guard lock(g_screenMutex);
    auto& all = MemoryDCs();
    const auto it = std::find_if(all.begin(), all.end(), [dc](const auto& own) { return own->GetSafeHdc() == dc; });
    if (!dc || it == all.end())
        return FALSE;
    all.erase(it);
    return TRUE;
}

namespace {
std::atomic<uint64_t> g_updatedPixels{0};
} // namespace

uint64_t ClientDCUpdatedPixels() { return g_updatedPixels.load(); }

CClientDC::CClientDC(CWnd* wnd) : m_wnd(wnd)
{
    QWidget* w = wnd ? WidgetFromHandle(wnd->m_hWnd) : nullptr;
    if (!w)
        return;
    m_picture = std::make_unique<ClientPicture>(w);
    AttachPaintDevice(*this, m_picture->Image(), int(GetDpiForWindow(wnd->m_hWnd)));
}

CClientDC::~CClientDC()
{
    const QRegion touched = TakeTouchedRegion(*this);
    DetachPaintDevice(*this);
    // The window may have gone while the DC lived.
    if (m_picture && m_wnd && WidgetFromHandle(m_wnd->m_hWnd)) {
        m_picture->Update(touched);
        for (const QRect& r : touched)
            g_updatedPixels += uint64_t(r.width()) * uint64_t(r.height());
    }
}
