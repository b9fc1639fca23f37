// Font files, metrics and glyph outlines behind the device contexts.
// fontconfig picks the file of a LOGFONTW by face name and weight (Windows'
// Japanese faces map to IPAGothic, their proportional "Ｐ" faces to
// IPAPGothic); a character the face lacks comes from fontconfig's fallback
// for that character. FreeType reads the file unhinted at the size of the
// LOGFONTW: lfHeight above 0 is the cell height (ascent plus descent),
// below 0 the character height (the em), 0 the stock font's cell of 16;
// lfWidth other than 0 scales the width so that the average character
// width becomes lfWidth. A face name beginning with "@" is the same face
// with full-width characters turned a quarter to the left for vertical
// writing, advancing by the cell height. Every function is thread-safe.
#pragma once

#include <string>

#include "platform/Gdi.h"
#include "platform/TTOutline.h"

// The text metrics of the font; false only when no font can be had.
bool FontTextMetrics(const LOGFONTW& lf, TEXTMETRICW& tm);

// GetGlyphOutline on the font. GGO_METRICS fills gm and returns 0;
// GGO_NATIVE with a null buffer or cb 0 returns the bytes needed, else
// writes the records (coordinates in pixels as 16.16 values, y up, the pen
// origin at (0, 0)) and returns their size; a blank character needs 0
// bytes. GDI_ERROR for a null gm or mat, another format, a buffer smaller
// than needed, or when no font can be had.
DWORD FontGlyphOutline(const LOGFONTW& lf, UINT ch, UINT format, GLYPHMETRICS* gm, DWORD cb, void* buffer,
                       const MAT2* mat);

// The glyph's outline records and metrics as GGO_NATIVE gives them with
// the identity matrix; false as GDI_ERROR.
bool FontGlyph(const LOGFONTW& lf, UINT ch, TTOutline& outline, GLYPHMETRICS& gm);

// The extent of n characters: the sum of their cell advances and the cell
// height; false only when no font can be had.
bool FontTextExtent(const LOGFONTW& lf, const wchar_t* text, int n, SIZE& size);

// The path of the font file the face name of lf resolves to; empty when
// none. For diagnostics and tests.
std::wstring FontFileName(const LOGFONTW& lf);
