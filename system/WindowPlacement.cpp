/*
 * Saves and restores window positions in the profile, and places child windows and panes inside
 * their container. Saving a dialog or main frame also records the window's DPI; restoring first
 * calls ClearPositionsOnDpiChange, which throws saved layouts away when that DPI differs, and then
 * fits the rectangle to the work area of the nearest monitor. The mask and uniform variants for
 * children end in AnchorChildEdges, which moves single edges, or AlignChild, which moves the whole
 * child. The remaining getters and setters each handle one profile entry.
 */
#include "system/WindowPlacement.h"

#include <algorithm>

#include "platform/CDC.h"
#include "platform/MessageBox.h"
#include "system/CriticalS.h"
#include "system/DeviceUnits.h"
#include "system/Profile.h"
#include "system/ProfileCache.h"
#include "system/RegAccess.h"

namespace {

// Parent of the two sections below. It holds the DPI entry and is among the sections that
// ClearPositionsOnDpiChange empties.
constexpr wchar_t kPosition[] = L"Position";
constexpr wchar_t kDialogSection[] = L"Position\\Dialog_2002_08";
constexpr wchar_t kMainFrameSection[] = L"Position\\MainFrame";
constexpr wchar_t kMainFrameKey[] = L"Position200208";

HWND HandleOf(CWnd* window)
{
    return window ? window->GetSafeHwnd() : nullptr;
}

int DpiOf(CWnd* window)
{
    return static_cast<int>(GetDpiForWindow(HandleOf(window)));
}

CString DialogKey(const CWnd& dialog, const wchar_t* name)
{
    // The class name keeps dialogs of different classes apart under one name: "Find" and the class
    // CFindDlg give "Position_Find_CFindDlg". A null name counts as empty, so unnamed dialogs of
    // one class share a position.
    return CString(L"Position_") + (name ? name : L"") + L"_" + CString(dialog.GetClassName());
}

// The work area of the monitor nearest the rectangle's centre, one pixel
// smaller on each side when there are several monitors.
CRect WorkAreaNear(const CRect& rect, bool shrink)
{
    CRect work;
    GetMonitorAreas(rect.CenterPoint(), nullptr, &work);
    // Pulls the sides back from a neighbouring monitor: a work area from 1920 to 3840 becomes 1921
    // to 3839.
    if (shrink && GetMonitorCount() > 1)
        work.DeflateRect(1, 1);
    return work;
}

// The primary monitor's rule: within the area moved to (0, 0).
CRect KeepInWorkspace(CRect rect, CRect area)
{
    // The normal position in a WINDOWPLACEMENT is relative to the work area, so an area of (0,
    // 40)-(1920, 1080) is treated as (0, 0)-(1920, 1040).
    area.OffsetRect(-area.left, -area.top);
    // With no saved rectangle the window takes the whole work area.
    if (rect.IsRectNull())
        return area;
    // The size is cut first, so the shifts below cannot push the opposite side out. In an area
    // 1920 wide, 1800 to 2200 becomes 1520 to 1920.
    rect.right = rect.left + std::min(rect.Width(), area.Width());
    rect.bottom = rect.top + std::min(rect.Height(), area.Height());
    if (rect.right > area.right)
        rect.OffsetRect(area.right - rect.right, 0);
    if (rect.bottom > area.bottom)
        rect.OffsetRect(0, area.bottom - rect.bottom);
    if (rect.left < area.left)
        rect.OffsetRect(area.left - rect.left, 0);
    if (rect.top < area.top)
        rect.OffsetRect(0, area.top - rect.top);
    return rect;
}

UINT ShowStateOf(bool iconic, bool maximized)
{
    // Tested first, so a window saved while minimized comes back restored and not as an icon.
    if (iconic)
        return SW_RESTORE;
    return maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
}

// The child's rectangle in the container's client coordinates and the
// container's client rectangle; false without both windows.
bool ChildAndClient(CWnd* container, CWnd* child, CRect& rect, CRect& client)
{
    if (!container || !child || !container->GetSafeHwnd() || !child->GetSafeHwnd())
        return false;
    // GetWindowRect gives screen coordinates, while MoveWindow places a child in its parent's
    // client coordinates; hence the conversion, and hence container has to be the child's parent
    // for the result to land correctly.
    child->GetWindowRect(&rect);
    container->ScreenToClient(&rect);
    container->GetClientRect(&client);
    return true;
}

// One axis of AlignChild: low/high chosen, the client span, the margins.
void AlignAxis(LONG& low, LONG& high, bool lowChosen, bool highChosen, LONG clientLow, LONG clientHigh, int lowMargin,
               int highMargin)
{
    const LONG size = high - low;
    // Both sides chosen means centred, and the margins are then not used: a size of 100 in a span
    // of 400 gives 150 to 250. The centre leaves out clientLow, which is 0 in a client rectangle.
    // With neither side chosen the axis stays as it is.
    if (lowChosen && highChosen) {
        const LONG centre = (clientHigh - clientLow) / 2;
        low = centre - size / 2;
        high = centre + size / 2;
    } else if (lowChosen) {
        low = clientLow + lowMargin;
        high = low + size;
    } else if (highChosen) {
        high = clientHigh - highMargin;
        low = high - size;
    }
}

Sides Uniform(int margin)
{
    return Sides{margin, margin, margin, margin};
}

} // namespace

bool ClearPositionsOnDpiChange(CWnd* window)
{
    Profile app;
    const int current = DpiOf(window);
    // The current DPI is also the default, so a profile without a DPI entry counts as unchanged
    // and nothing is deleted.
    if (app.GetInt(kPosition, L"DPI", current) == current)
        return true;
    const CString store = app.GetStoreName();
    RegAccess reg;
    for (const wchar_t* section : {L"Position", L"Bar", L"WindowLayout"})
        for (const std::wstring& key : ListSubkeysDeep(HKEY_CURRENT_USER, RegSectionPath(store, section)))
            reg.SetString(HKEY_CURRENT_USER, key.c_str(), nullptr, nullptr);
    {
        // The read cache would still answer the deleted positions.
        SettingsLockHold hold;
        ClearCache(ProfileIntCache(), 0);
        ClearCache(ProfileStringCache(), 0);
    }
    // Saving the DPI now keeps the next restore from deleting again what was
    // saved at this DPI.
    app.WriteInt(kPosition, L"DPI", current);
    return true;
}

int GetMonitorCount()
{
    // GetSystemMetrics gives 0 on failure, which counts as one monitor.
    const int count = GetSystemMetrics(SM_CMONITORS);
    return count == 0 ? 1 : count;
}

int GetMonitorAreas(POINT point, RECT* monitor, RECT* work)
{
    CRect monitorRect;
    CRect workRect;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workRect, 0);
    // Stays 1, meaning primary, with a single monitor or when the query fails; the work area is
    // then the primary monitor's, read above. Otherwise it becomes dwFlags, where
    // MONITORINFOF_PRIMARY marks the primary monitor.
    int result = 1;
    if (GetMonitorCount() >= 2) {
        MONITORINFO info;
        if (GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info)) {
            monitorRect = info.rcMonitor;
            workRect = info.rcWork;
            result = static_cast<int>(info.dwFlags);
        }
    }
    if (monitor)
        *monitor = monitorRect;
    if (work)
        *work = workRect;
    return result;
}

bool IsOnPrimaryMonitor(POINT point)
{
    // A point outside the monitors is judged by the nearest one.
    return GetMonitorAreas(point, nullptr, nullptr) != 0;
}

CRect FitRectInto(const CRect& rect, const CRect& area)
{
    // The size is cut first, then the corner is moved in from the left and top, then back from the
    // right and bottom. In the area (0, 0)-(1920, 1040), the rectangle (1700, -50)-(2100, 250)
    // starts at (1700, 0), passes the right side by 180 and becomes (1520, 0)-(1920, 300).
    const LONG width = std::min(rect.Width(), area.Width());
    const LONG height = std::min(rect.Height(), area.Height());
    CRect result(std::max(rect.left, area.left), std::max(rect.top, area.top), 0, 0);
    result.right = result.left + width;
    result.bottom = result.top + height;
    if (result.right > area.right)
        result.OffsetRect(area.right - result.right, 0);
    if (result.bottom > area.bottom)
        result.OffsetRect(0, area.bottom - result.bottom);
    return result;
}

CRect AnchorChildEdges(CWnd* container, CWnd* child, const Sides& sides, const Sides& margins)
{
    CRect rect;
    CRect client;
    if (!ChildAndClient(container, child, rect, client))
        return CRect();
    // Edges not chosen stay where they are, so two opposite sides stretch the child: in a client
    // area 400 wide, left and right with margins of 10 give 10 to 390.
    if (sides.left)
        rect.left = client.left + margins.left;
    if (sides.top)
        rect.top = client.top + margins.top;
    if (sides.right)
        rect.right = client.right - margins.right;
    if (sides.bottom)
        rect.bottom = client.bottom - margins.bottom;
    child->MoveWindow(&rect, TRUE);
    return rect;
}

CRect AnchorChildEdgesMask(CWnd* container, CWnd* child, int mask, const Sides& margins)
{
    return AnchorChildEdges(container, child, SideFlags(mask), margins);
}

CRect AnchorChildEdgesUniform(CWnd* container, CWnd* child, int mask, int margin)
{
    return AnchorChildEdges(container, child, SideFlags(mask), Uniform(margin));
}

CRect AlignChild(CWnd* container, CWnd* child, const Sides& sides, const Sides& margins)
{
    CRect rect;
    CRect client;
    if (!ChildAndClient(container, child, rect, client))
        return CRect();
    // Unlike AnchorChildEdges, this moves the child without stretching it between the sides. The
    // axes are independent, so left together with top and bottom puts the child at the left
    // margin, centred vertically.
    AlignAxis(rect.left, rect.right, sides.left, sides.right, client.left, client.right, margins.left, margins.right);
    AlignAxis(rect.top, rect.bottom, sides.top, sides.bottom, client.top, client.bottom, margins.top, margins.bottom);
    child->MoveWindow(&rect, TRUE);
    return rect;
}

CRect AlignChildMask(CWnd* container, CWnd* child, int mask, const Sides& margins)
{
    return AlignChild(container, child, SideFlags(mask), margins);
}

CRect AlignChildUniform(CWnd* container, CWnd* child, int mask, int margin)
{
    return AlignChild(container, child, SideFlags(mask), Uniform(margin));
}

Sides SideFlags(int mask)
{
    // One hexadecimal digit stands for each side, in the order of the members of Sides. The values
    // stay 0x10 or 0x100 instead of becoming 1, which is enough because they are tested for
    // nonzero.
    return Sides{mask & 0x1, mask & 0x10, mask & 0x100, mask & 0x1000};
}

int SplitPaneRects(int code, const CRect& r, POINT split, CRectArray* panes)
{
    if (!panes)
        return 0;
    panes->RemoveAll();
    const LONG L = r.left, T = r.top, R = r.right, B = r.bottom, x = split.x, y = split.y;
    const CRect topLeft(L, T, x, y), topRight(x, T, R, y), bottomLeft(L, y, x, B), bottomRight(x, y, R, B);
    std::vector<CRect> list;
    // The tens digit is the number of panes; an unknown code gives four panes row by row, where 41
    // goes column by column. For (0, 0)-(100, 80) split at (30, 20), code 31 gives (0, 0)-(30,
    // 80), (30, 0)-(100, 20) and (30, 20)-(100, 80). The order within a list decides each pane's
    // index, so callers depend on it.
    switch (code) {
    case 21: list = {CRect(L, T, x, B), CRect(x, T, R, B)}; break;
    case 22: list = {CRect(L, T, R, y), CRect(L, y, R, B)}; break;
    case 31: list = {CRect(L, T, x, B), topRight, bottomRight}; break;
    case 32: list = {CRect(L, T, R, y), bottomLeft, bottomRight}; break;
    case 36: list = {topLeft, bottomLeft, CRect(x, T, R, B)}; break;
    case 37: list = {topLeft, topRight, CRect(L, y, R, B)}; break;
    case 41: list = {topLeft, bottomLeft, topRight, bottomRight}; break;
    default: list = {topLeft, topRight, bottomLeft, bottomRight}; break;
    }
    for (const CRect& pane : list)
        panes->Add(pane);
    return 1;
}

int Profile::SaveDialogPosition(CWnd* dialog, const wchar_t* name, const RECT* rect)
{
    WriteInt(kPosition, L"DPI", DpiOf(dialog));
    if (!HandleOf(dialog))
        return 0;
    // A rectangle from the caller is stored as given, even for a minimized dialog. Without one, a
    // minimized dialog saves nothing and keeps its earlier entry, since its window rectangle is
    // not the place it returns to.
    CRect where;
    if (rect)
        where = *rect;
    else if (dialog->IsIconic())
        return 0;
    else
        dialog->GetWindowRect(&where);
    return WriteRect(kDialogSection, DialogKey(*dialog, name), where);
}

int Profile::SaveMainFramePosition(CWnd* window, const RECT* rect)
{
    WriteInt(kPosition, L"DPI", DpiOf(window));
    CRect where;
    if (rect) {
        where = *rect;
    } else {
        WINDOWPLACEMENT placement;
        if (!HandleOf(window) || !window->GetWindowPlacement(&placement))
            return 0;
        const UINT show = placement.showCmd;
        // Both flags are stored before the minimized case returns, so the next restore sees the
        // state while the rectangle keeps its last saved value. When the caller passes a
        // rectangle, the flags are left untouched.
        StoreInt(kMainFrameSection, L"Iconic", show == SW_SHOWMINIMIZED ? 1 : 0);
        StoreInt(kMainFrameSection, L"Maximized", show != SW_SHOWNORMAL && show != SW_SHOWMINIMIZED ? 1 : 0);
        if (show == SW_SHOWMINIMIZED)
            return 0;
        where = placement.rcNormalPosition;
    }
    // For a maximized window this is the rectangle it returns to when restored, not the one it
    // fills now.
    WriteRect(kMainFrameSection, kMainFrameKey, where);
    return 1;
}

int Profile::RestoreDialogPosition(CWnd* dialog, const wchar_t* name)
{
    // Has to run before GetRect, so that a position saved at another DPI is gone before it can be
    // used.
    ClearPositionsOnDpiChange(dialog);
    if (!HandleOf(dialog))
        return 1;
    const CRect saved = GetRect(kDialogSection, DialogKey(*dialog, name), CRect());
    // Without a saved position the dialog stays where it is, and the result is still 1.
    if (saved.IsRectNull())
        return 1;
    const CRect rect = FitRectInto(saved, WorkAreaNear(saved, true));
    dialog->MoveWindow(&rect, TRUE);
    return 1;
}

int Profile::RestoreMainFramePosition(CWnd* window)
{
    ClearPositionsOnDpiChange(window);
    const bool iconic = FetchInt(kMainFrameSection, L"Iconic", 0) != 0;
    const bool maximized = FetchInt(kMainFrameSection, L"Maximized", 0) != 0;
    CRect rect = GetRect(kMainFrameSection, kMainFrameKey, CRect());
    const CRect area = WorkAreaNear(rect, false);
    // On the primary monitor the rectangle is fitted relative to the work area, elsewhere in the
    // coordinates of the monitor's own area. With nothing saved the centre is (0, 0), which lies
    // on the primary monitor, so KeepInWorkspace returns the whole work area.
    if (IsOnPrimaryMonitor(rect.CenterPoint()))
        rect = KeepInWorkspace(rect, area);
    else
        rect = FitRectInto(rect, area);
    if (!HandleOf(window))
        return 1;
    WINDOWPLACEMENT placement;
    placement.showCmd = ShowStateOf(iconic, maximized);
    placement.flags = maximized ? WPF_RESTORETOMAXIMIZED : 0;
    placement.ptMinPosition = POINT{0, 0};
    // Starts the maximized window one border width to the left of and above the origin.
    placement.ptMaxPosition = POINT{-GetSystemMetrics(SM_CXBORDER), -GetSystemMetrics(SM_CYBORDER)};
    placement.rcNormalPosition = rect;
    window->SetWindowPlacement(&placement);
    return 1;
}

int Profile::SaveDialogRect(const wchar_t* name, const RECT& rect)
{
    // Here name is the complete key. RestoreDialogPosition finds the entry when name equals what
    // DialogKey builds, such as "Position_Find_CFindDlg".
    return WriteRect(kDialogSection, name, rect);
}

// In these getters the last argument is the answer until a value has been stored. A getter and its
// setter must name the same section and key, or a saved value is not found again.
int Env::GetMouseColor1() { return GetInt(L"Mouse", L"Color1", 255); }
int Env::GetMouseColor2() { return GetInt(L"Mouse", L"Color2", 65535); }
int Env::GetMouseColorP() { return GetInt(L"Mouse", L"ColorP", 8421504); }
int Env::GetMouseColorM() { return GetInt(L"Mouse", L"ColorM", 16711680); }
int Env::GetMouseColorS() { return GetInt(L"Mouse", L"ColorS", 8388736); }
int Env::SetMouseColor1(int color) { return WriteInt(L"Mouse", L"Color1", color); }
int Env::SetMouseColor2(int color) { return WriteInt(L"Mouse", L"Color2", color); }
int Env::SetMouseColorP(int color) { return WriteInt(L"Mouse", L"ColorP", color); }
int Env::SetMouseColorM(int color) { return WriteInt(L"Mouse", L"ColorM", color); }
int Env::SetMouseColorS(int color) { return WriteInt(L"Mouse", L"ColorS", color); }
int Env::GetEyeDrawMax() { return GetInt(L"EyeChg", L"DrawMax", -1); }
int Env::SetEyeDrawMax(int value) { return WriteInt(L"EyeChg", L"DrawMax", value); }
int Env::GetMetaFileIsWMF() { return GetInt(L"Recent", L"MetaFileIsWMF", 0); }
int Env::SetMetaFileIsWMF(int value) { return WriteInt(L"Recent", L"MetaFileIsWMF", value); }
CString Env::GetRecentMetaFile() { return GetString(L"Recent", L"MetaFile", L""); }
int Env::SetRecentMetaFile(const wchar_t* path) { return WriteString(L"Recent", L"MetaFile", path); }
// Stored in millimetres, so the entry does not depend on the screen; GetMouseSearchPixels converts
// it with the current factor on each call.
double Env::GetMouseSearchMM() { return GetDouble(L"Mouse", L"SearchMM", 4.0); }
int Env::SetMouseSearchMM(double millimetres) { return WriteDouble(L"Mouse", L"SearchMM", millimetres); }

double PixelsPerMM()
{
    CWnd* main = AfxGetMainWnd();
    if (!main)
        return 3;
    CClientDC dc(main);
    // Converting a long distance keeps the fraction: 3780 pixels for 1000 mm give 3.78 pixels per
    // millimetre.
    return MillimeterToPixelMean(&dc, 1000) / 1000.0;
}

int Env::GetMouseSearchPixels()
{
    // The cast drops the fraction: 4.0 mm at 3.78 pixels per millimetre is 15.12 and gives 15.
    // Without a main window the factor 3 gives 12.
    return static_cast<int>(GetMouseSearchMM() * PixelsPerMM());
}

int Env::SetMouseSearchPixels(int pixels)
{
    const double ppm = PixelsPerMM();
    // Avoids dividing by a factor at or near 0; the pixel count is then stored unchanged as
    // millimetres.
    return SetMouseSearchMM(ppm > 0.1 ? pixels / ppm : pixels);
}
