// Cursors: the program's named cursor resources and the cursor shown over
// the window of the message being handled.
#pragma once

#include "platform/WinGdiTypes.h"
#include "platform/WinTypes.h"

struct CursorResource;
using HCURSOR = CursorResource*;

// The cursor resource of the name, shared and never freed: "IDC_DRAG_MOVE_EYE"
// is a 32 x 32 cursor of four arrows around an eye, hot spot at its centre.
// Null for another name or without an application object.
HCURSOR LoadCursor(HINSTANCE instance, const wchar_t* name);
HCURSOR LoadCursorW(HINSTANCE instance, const wchar_t* name);
// Shows the cursor over the window of the message being handled (else the
// window holding the capture); null shows the standard arrow. The cursor
// set before.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The hot spot and size of a cursor (tests); false for null.
bool GetCursorGeometry(HCURSOR cursor, POINT& hotSpot, SIZE& size);

// The wait cursor over the whole application while it lives (nested ones
// stack); nothing without an application object.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    bool m_shown = false;
};
