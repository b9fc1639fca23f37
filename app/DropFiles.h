// Dropped files: shortcut resolution, and the names of the file previews
// kept in the shared preview cache below the temporary folder.
#pragma once

#include <string>

#include "platform/WinTypes.h"

// The lower-case extension of the path in the picture list (bmp, tga, ajp,
// prw, jpg, pcx, ppm, pgm, pbm, png, tif, epx, epp, itx).
bool IsImageFileExt(const std::wstring& path);
// The lower-case extension of the path in the 3D model list (3ds, 3mf, ac,
// amf, dae, ey7, eqa, efk, ew7, model, mqo, mtl, obj, ply, stl, wrl, x3d, zae).
bool Is3DFileExt(const std::wstring& path);
// The cache kind folder of the path: "DIB", "_MF", "_3D" or "Ohter".
std::wstring PreviewKindFolder(const std::wstring& path);
std::wstring ToUpperText(const std::wstring& text);
// The path with a mapped network drive replaced by its remote name; there
// are no drive mappings here, so the path itself.
std::wstring ToNetworkPath(const std::wstring& path);
// The full path of the file's preview picture:
// <temp>\Cache.tmp\<kind folder>\<EXT or ___>\<shortened path as one name>.emf.
std::wstring GetPreviewCacheName(const std::wstring& path);

// The path, or for an extension "lnk" (any case) the shortcut's target
// (empty when it cannot be resolved).
std::wstring ResolveIfShortcut(const std::wstring& path, HWND owner);
// ResolveIfShortcut with the main window as owner.
std::wstring ResolveDroppedPath(const std::wstring& path);
