// Dropped files: shortcut resolution (the names of their previews:
// draw2d/PreviewCache.h).
#pragma once

#include <string>

#include "platform/WinTypes.h"

// The path, or for an extension "lnk" (any case) the shortcut's target
// (empty when it cannot be resolved).
std::wstring ResolveIfShortcut(const std::wstring& path, HWND owner);
// ResolveIfShortcut with the main window as owner.
std::wstring ResolveDroppedPath(const std::wstring& path);
