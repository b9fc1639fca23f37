// Bitmap and icon resources of the application by 16-bit id: a table from
// id to a picture in Qt's resource system (":/...") or a file, or to a
// picture the program made, filled by
// the application at start-up (tests register their own). An id without
// an entry, or whose picture does not load, loads nothing.
#pragma once

#include <string>

#include "platform/GdiObjects.h"
#include "platform/Icons.h"
#include "platform/WinTypes.h"

constexpr UINT RT_BITMAP_ID = 2;
constexpr UINT RT_GROUP_ICON_ID = 14;

// Enters (or replaces) the picture of id for the kind (RT_BITMAP_ID or
// RT_GROUP_ICON_ID); an empty source removes the entry.
void RegisterImageResource(UINT kind, UINT id, const std::wstring& source);

// Enters (or replaces) an icon picture the program makes itself under id
// (a copy of the icon's picture); a null icon removes the entry.
void RegisterIconResource(UINT id, HICON icon);

// A new device-dependent 32-bit bitmap of the resource, freed by
// DeleteObject; null when the id has no loadable picture.
HBITMAP LoadBitmapW(HINSTANCE instance, UINT id);
// A new icon of the resource, freed by DestroyIcon; null as above.
HICON LoadIconW(HINSTANCE instance, UINT id);
// A new icon (32 x 32) of the group-icon resource of that name: the Qt
// resource ":/icons/<name>.png" or ":/icons/<name>.ico"; null when there is
// none, as in a build that ships no such icons.
HICON LoadIconByNameW(const std::wstring& name);
// A new zeroed 32-bit bitmap of the size for the caller, freed by
// DeleteObject; null for a size the layer refuses.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
