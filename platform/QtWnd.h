// Inside the layer only: the widgets behind window handles.
#pragma once

#include <QString>
#include <string>

#include "platform/Wnd.h"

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
