/*
 * Draws the one named cursor with Qt's painter on first request and keeps it for later calls, so a
 * handle stays the same pointer throughout. SetCursor remembers the handle in g_current, which
 * GetCursor reads back, and puts the Qt cursor on one widget. The wait cursor goes another way,
 * through Qt's application-wide override stack, and leaves g_current alone. Pixmaps and override
 * cursors need a QGuiApplication, hence the checks before both.
 */
#include "platform/Cursors.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

#include <cwchar>
#include <memory>

#include "platform/Messages.h"
#include "platform/QtWnd.h"

struct CursorResource {
    QCursor cursor;
    POINT hotSpot;
    SIZE size;
};

namespace {

constexpr int kSide = 32;

// One arrow from the centre outwards, turned by quarter turns.
void Arrow(QPainter& p, int quarter)
{
    // Quarter 0 points up, its tip at (0, -15) landing on pixel position (16, 1); quarter 1 turns
    // it clockwise to (31, 16).
    p.save();
    p.translate(kSide / 2.0, kSide / 2.0);
    p.rotate(90.0 * quarter);
    QPainterPath head;
    head.moveTo(0, -15);
    head.lineTo(-4, -10);
    head.lineTo(4, -10);
    head.closeSubpath();
    p.drawLine(QPointF(0, -10), QPointF(0, -8));
    p.fillPath(head, p.pen().color());
    p.restore();
}

// Four arrows around an eye, black on a white outline.
QImage DragMoveEyePicture()
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // White must come first: its 3.0 wide strokes stay visible as a rim of about 0.9 on either
    // side of the 1.2 wide black ones.
    for (const QColor& colour : {QColor(Qt::white), QColor(Qt::black)}) {
        const qreal width = colour == QColor(Qt::white) ? 3.0 : 1.2;
        p.setPen(QPen(colour, width));
        for (int q = 0; q < 4; ++q)
            Arrow(p, q);
        QPainterPath eye;
        eye.moveTo(8, 16);
        eye.quadTo(16, 8, 24, 16);
        eye.quadTo(16, 24, 8, 16);
        p.setBrush(Qt::NoBrush);
        p.drawPath(eye);
        p.setBrush(colour);
        p.drawEllipse(QPointF(16, 16), 2.5, 2.5);
    }
    return image;
}

HCURSOR DragMoveEye()
{
    static const std::unique_ptr<CursorResource> cursor = [] {
        auto made = std::make_unique<CursorResource>();
        made->cursor = QCursor(QPixmap::fromImage(DragMoveEyePicture()), kSide / 2, kSide / 2);
        made->hotSpot = POINT{kSide / 2, kSide / 2};
        made->size = SIZE{kSide, kSide};
        return made;
    }();
    return cursor.get();
}

HCURSOR g_current = nullptr;

} // namespace

HCURSOR LoadCursor(HINSTANCE, const wchar_t* name)
{
    if (!name || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    if (std::wcscmp(name, L"IDC_DRAG_MOVE_EYE") == 0)
        return DragMoveEye();
    return nullptr;
}

HCURSOR LoadCursorW(HINSTANCE instance, const wchar_t* name) { return LoadCursor(instance, name); }

HCURSOR SetCursor(HCURSOR cursor)
{
    // The new handle is recorded even when no widget is found to show it on.
    const HCURSOR prev = g_current;
    g_current = cursor;
    const MSG* msg = GetCurrentMessage();
    QWidget* w = WidgetFromHandle(msg ? msg->hwnd : GetCapture());
    if (w) {
        if (cursor)
            w->setCursor(cursor->cursor);
        else
            w->unsetCursor();
    }
    return prev;
}

HCURSOR GetCursor() { return g_current; }

bool GetCursorGeometry(HCURSOR cursor, POINT& hotSpot, SIZE& size)
{
    if (!cursor)
        return false;
    hotSpot = cursor->hotSpot;
    size = cursor->size;
    return true;
}

CWaitCursor::CWaitCursor()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_shown = true;
    }
}

CWaitCursor::~CWaitCursor()
{
    // Pops only what this object pushed, and only while the application still exists.
    if (m_shown && QCoreApplication::instance())
        QGuiApplication::restoreOverrideCursor();
}
