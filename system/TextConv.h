// Text conversions of the CString set: escapes for one-line fields, safe file
// names, line breaks, display widths, full-width forms, line replacement, and
// the byte walks of a multibyte-string program over the UTF-16 storage.
#pragma once

#include "platform/CString.h"
#include "platform/Collections.h"

// Tab, LF, CR, double quote, single quote and comma as "\t", "\n", "\r",
// "\x22", "\x27", "\x2c", and a backslash as two backslashes (where
// EscapeTextW writes "\x5c").
CString EscapeText(const CString& text);
// Tab, LF, CR, '"', ',', ';', '|' become '.'; blank, '/', ':', '?', '\'
// become '_'; '*' becomes 'x', '<' '(' and '>' ')'.
CString MakeFileNameSafe(const CString& text);
// Each CR becomes the replacement's first character and each LF the rest of
// it; an empty replacement removes both.
CString ReplaceLineBreaks(const CString& text, const CString& replacement);
// Columns: characters below 128 and half-width katakana take one, others two.
int TextDisplayWidth(const CString& text);
// The full-width form of the text (ASCII, half-width katakana joined with
// their voice marks); the text itself when nothing maps.
CString ToFullWidth(const CString& text);
// Every character a digit ('0'-'9' or full-width); true for an empty text.
bool IsAllDigits(const CString& text);
// Every occurrence of find in every line replaced, left to right, without
// overlaps and without searching a replacement again. 0 for an empty find,
// else 1.
int ReplaceInLines(const CString& find, const CString& replace, CStringArray& lines);
// ReplaceInLines on the lines of the source text file, written to the target
// (an empty one of the two paths stands for the other) in the stored form of
// the framework's text files. False for an empty find, when the source
// cannot be read (the target is then untouched) or the target written.
bool ReplaceInTextFile(const CString& find, const CString& replace, const CString& source, const CString& target);
// Whether the file opens with the flags (FileWait::OpenRead); it is closed again.
bool CanOpenForRead(const wchar_t* path, UINT flags);
// Whether the file opens with the flags and CFile::modeNoTruncate
// (FileWait::OpenWrite); it is closed again, and removed when this made it.
bool CanOpenForWrite(const wchar_t* path, UINT flags);

// The text's UTF-16LE storage walked as a byte string of the ANSI code
// page, from byte 0 while the byte position is below the length in
// characters: a lead byte steps two bytes, any other one.
// The number of lead bytes met.
int CountDoubleByteChars(const CString& text);
// The first n characters' length minus their CountDoubleByteChars.
int CharsInBytePrefix(const CString& text, int n);
// The byte position reached after at most n steps.
int BytesOfChars(const CString& text, int n);
