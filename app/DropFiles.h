// Dropped files: shortcut resolution and the message of a file that gave
// no model (the names of their previews: draw2d/PreviewCache.h).
#pragma once

#include <string>

#include "platform/WinTypes.h"
#include "system/ReadFailure.h"

// The path, or for an extension "lnk" (any case) the shortcut's target
// (empty when it cannot be resolved).
std::wstring ResolveIfShortcut(const std::wstring& path, HWND owner);
// ResolveIfShortcut with the main window as owner.
std::wstring ResolveDroppedPath(const std::wstring& path);

// The path as the system writes it (slashes), for the user's eyes.
std::wstring ShownPath(const std::wstring& path);
// Why a dropped file gave no model, first that holds: missing
// ("ファイルが存在しません"), not readable ("ファイルを読み込むことができません"),
// empty, the reason a reader gave (ReadFailure::Text), a folder without a
// model, an archive without a model, a format a reader takes but that gave
// no face or line, else a format the program does not read
// ("この形式はサポートしていません"); then a line break and ShownPath of the
// path.
std::wstring DropFailureText(const std::wstring& path, const ReadFailure& why = {});
