// Text through the framework's archives and files: the stored form is
// Shift-JIS when the ANSI code page is 932 and that loses nothing, else
// UTF-16LE with a byte-order mark; the raw form is UTF-16LE without a mark.
#pragma once

#include "platform/Archive.h"
#include "platform/CString.h"
#include "platform/Collections.h"

// Reads the rest of the archive's data as one text. Raw: UTF-16LE units (a
// mark stays as U+FEFF). Otherwise by byte-order mark; without one, UTF-8
// when an XML declaration in the first ten lines names it, else as
// DecodeText (the Shift-JIS/UTF-8 guess). 1.
int ReadTextCS(CArchive& ar, CString& text, bool raw);
// Raw: the UTF-16LE units. Otherwise the ANSI code page's bytes when it is
// 932 and every character converts losslessly, else FF FE and UTF-16LE. No
// terminator. 1.
int WriteTextCS(CArchive& ar, const CString& text, bool raw);
// Loading: ReadTextCS split at CR LF, appended to lines. Storing: the lines
// joined with CR LF after each (none added after one that ends with it), by
// WriteTextCS. 1.
int SerializeLinesCS(CArchive& ar, CStringArray& lines, bool raw);
// Loading only: sizes lines to count and reads up to count lines with the
// archive's line reader, stopping at the end of the data. 1.
int SerializeArrayCS(CArchive& ar, CStringArray& lines, int count);
// Loading: sizes lines to count; each line is read a character at a time
// (UTF-16 units when wide, else ANSI bytes) up to and including its LF.
// Storing: the first count lines as UTF-16 units, nothing between them. 1.
int SerializeLineCharsCS(CArchive& ar, CStringArray& lines, int count, bool wide);

// False (and an empty text) when the file has no status, is empty or cannot
// be opened (FileWait::OpenRead, deny write); else its text by ReadTextCS.
bool ReadTextFileCS(const wchar_t* path, CString& text);
// ReadTextFileCS split at CR LF, appended to lines.
bool LoadLinesFileCS(const wchar_t* path, CStringArray& lines);
// Replaces the file whole (ReplaceFileWaiting): with utf16, FF FE and the
// raw UTF-16LE text, else WriteTextCS. False, the old file kept as it was,
// when it cannot be replaced or a write fails.
bool SaveTextFileCS(const wchar_t* path, const CString& text, bool utf16);
// The lines with CR LF after each (none added after one that ends with it),
// by SaveTextFileCS.
bool SaveLinesFileCS(const wchar_t* path, const CStringArray& lines, bool utf16);
