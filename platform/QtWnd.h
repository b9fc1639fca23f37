// Inside the layer only: the widgets behind window handles.
#pragma once

#include <QString>
#include <string>

#include "platform/Wnd.h"

class QImage;
class QRegion;
class QWidget;

// Enters the widget in the handle table with the CWnd that made it (may be
// null); the entry goes when the widget is destroyed.
HWND RegisterWidget(QWidget* widget, CWnd* owner);
// The live widget of the handle, else nullptr.
QWidget* WidgetFromHandle(HWND hwnd);
// The widget property that holds a control's id (GetDlgItem).
inline constexpr const char* kCtrlIdProperty = "quelt_ctrl_id";

// True while an application object exists.
bool HasGuiApp();

inline QString ToQ(const std::wstring& text) { return QString::fromStdWString(text); }
inline std::wstring FromQ(const QString& text) { return text.toStdWString(); }

// A widget with this property set shows its parent's backing picture under
// it and has none of its own (the dialog's view): its client DCs draw into
// the parent's picture, offset by the widget's position and clipped to it.
inline constexpr const char* kSharesParentPicture = "quelt_shares_parent_picture";
// Set on a widget and its children when the window was invalidated: the
// next paint of a sharing widget runs its owner's painting again, while a
// paint that only shows new pixels of the picture does not.
inline constexpr const char* kRepaintPending = "quelt_repaint_pending";

// The window's backing picture at its size (content kept where it
// overlaps), made on first use.
QImage* BackingPictureOf(QWidget* w);

// The picture a client DC of the widget draws on: its backing picture, or
// for a sharing widget the pixels of its parent's picture under it.
class ClientPicture {
public:
    explicit ClientPicture(QWidget* w);
    ~ClientPicture();
    ClientPicture(const ClientPicture&) = delete;
    ClientPicture& operator=(const ClientPicture&) = delete;
    // Null without a widget.
    QImage* Image();
    // Repaints the window's pixels that drawing changed (picture
    // coordinates).
    void Update(const QRegion& touched);

private:
    QWidget* m_widget = nullptr;
    QWidget* m_owner = nullptr;
    int m_x = 0, m_y = 0;
    QImage* m_view = nullptr;
};

// Marks the widget and its children as invalidated (kRepaintPending).
void MarkRepaintPending(QWidget* w);
