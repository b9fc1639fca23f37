// Text through the framework's archives and files: the stored form is
// Shift-JIS when the ANSI code page is 932 and that loses nothing, else
// UTF-16LE with a byte-order mark; the raw form is UTF-16LE without a mark.
#pragma once

#include "platform/Archive.h"
#include "platform/CString.h"
#include "platform/Collections.h"

// Reads the rest of the archive's data as one text. Raw: UTF-16LE units (a
// mark stays as U+FEFF). Otherwise as DecodeText: by byte-order mark, else
// the Shift-JIS/UTF-8 guess. 1.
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
