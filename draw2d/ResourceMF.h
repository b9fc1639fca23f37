// Small temporary EMF pictures made on demand below the metafile work
// folder (deleted at exit): a bitmap resource copied with a raster
// operation, an icon resource, the shell icon of a file, a caption text.
// Each maker names the picture, reuses an existing file, records it
// otherwise, and returns the name whatever happened: a picture that could
// not be recorded leaves no file, so callers test the name for existence.
#pragma once

#include "platform/CString.h"
#include "platform/WinGdiTypes.h"
#include "platform/WinTypes.h"

class MetaFileSE;

// "IconMF\<program>_<stamp>_BITMAP_<id %05d><run suffix><operation suffix>.emf".
CString BitmapMF(UINT id, DWORD rop);
// "IconMF\<program>_<stamp>_ICON___<id %05d><run suffix>.emf", 32 x 32.
CString IconMF(UINT id);
// "IconMF\<safe path>.<file stamp>.s.emf" (16 x 16) or "._.emf" (32 x 32).
CString FileIconMF(const wchar_t* path, bool small);
// "FT_MF\CAPTION_<safe(colour hex + "." + text)>.emf".
CString CaptionMF(const wchar_t* text, COLORREF color, bool singleLine);
// The bitmap resource's width and height; (0, 0) when it does not load.
CSize GetBitmapResourceSize(UINT id);
// The raster-operation suffix of BitmapMF's names.
CString RopSuffix(DWORD rop);

// Records the text as a temporary picture: the default GUI font at height
// 100, a rectangle 50 x max(10, sqrt(length) + 2) wide and 10 high fitted to
// the text by format (DT_CALCRECT on the main window's client DC), drawn
// with DT_NOCLIP on a transparent background, in the colour when one is
// given. Nothing without a main window.
void RecordTextPicture(MetaFileSE& picture, const CString& text, UINT format, const COLORREF* color);
