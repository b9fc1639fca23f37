// Monitors and system metrics. The layer reads the screens of the GUI
// toolkit; tests replace them with a monitor service of their own (several
// monitors, any DPI). Rectangles are screen pixels (device-independent).
#pragma once

#include <vector>

#include "platform/WinGdiTypes.h"
#include "platform/WinTypes.h"

using HMONITOR = struct HMONITOR__*;

constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CMONITORS = 80;

constexpr UINT SPI_GETWORKAREA = 0x0030;

constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;

struct MONITORINFO {
    DWORD cbSize = sizeof(MONITORINFO);
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags = 0;
};

// One monitor: its rectangle, its work area (without panels and task bars),
// whether it is the primary one, and its logical DPI.
struct MonitorDesc {
    CRect monitor;
    CRect work;
    bool primary = false;
    double dpi = 96.0;
};

class MonitorService {
public:
    virtual ~MonitorService() = default;
    // Every monitor; exactly one is primary. May be empty (no screen).
    virtual std::vector<MonitorDesc> Monitors() = 0;
    // The logical DPI of the window's screen (the primary screen for a null
    // or dead handle), rounded.
    virtual UINT DpiForWindow(HWND hwnd) = 0;
};

// Registers the service (nullptr: the toolkit's screens again). It must
// outlive its registration.
void SetMonitorService(MonitorService* service);

// SM_CMONITORS: the number of monitors (0 without a screen); SM_CXBORDER and
// SM_CYBORDER 1, SM_CXEDGE 2; SM_CXICON and SM_CYICON 32; SM_CXVSCROLL the width of a vertical scroll
// bar. 0 for other indices.
int GetSystemMetrics(int index);
// SPI_GETWORKAREA: the primary monitor's work area into param (a RECT*);
// FALSE for other actions or without a screen.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, void* param, UINT winIni);
// The monitor that contains the point; else by flags the nearest one, the
// primary one or nullptr.
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
// FALSE for a handle that names no monitor (monitors may have gone).
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);
UINT GetDpiForWindow(HWND hwnd);
// The primary monitor's work-area origin: where workspace coordinates start.
CPoint WorkspaceOrigin();
