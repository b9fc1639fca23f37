// The preview cache of title pictures: cache names of paths, the validity
// of a cached EMF against its source's time, and the list of files without
// a known picture ("OthFiles.txt") for an outside maker.
#pragma once

#include <string>

#include "platform/CString.h"
#include "platform/Collections.h"

// The path itself up to 100 characters and 100 display columns; else the
// two nearest folder names and the file name (outer folder cut to 30
// columns), or the inner folder and the file name, or the file name alone,
// whichever first stays below 100 columns.
CString ShortenPath(const wchar_t* path);
// The text with the characters file names cannot hold replaced
// (MakeFileNameSafe).
CString PathToCacheName(const wchar_t* text);
// 0 when the cache path does not end in ".emf" (any case); else 1, after
// deleting an existing, writable cache file whose modification time lies
// more than 5 s from the source's (a missing source counts as time 0).
int CheckCachedEMF(const wchar_t* cache, const wchar_t* source);
// Notes the path in the other-files list unless it equals the last path
// noted by this process; 1.
int NoteOtherFile(const wchar_t* path);
// Puts the paths before the list's lines, repeated lines dropped (first
// kept); a list of 1000 lines or more is started afresh. The list is
// rewritten whole (temporary file and rename) while the lock file
// "OthFiles.txt.lock" beside it is held, so concurrent writers lose no
// line. 1.
int AppendOtherFiles(const CStringArray& paths);

// --- Preview names of files -----------------------------------------------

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
