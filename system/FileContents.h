// What a file holds, judged from its head: its byte-order mark, whether it
// is a ZIP archive or XML. Every test answers 0 or false for a missing,
// empty or unreadable file.
#pragma once

#include "platform/WinTypes.h"

// The mark of the first up to 4 bytes: FF FE 16, FE FF 17, EF BB BF 8,
// else 0.
int GetFileBom(const wchar_t* path);
// The same from the first up to 3 bytes, through the framework's file
// (read, others may not write).
int GetFileBomCS(const wchar_t* path);
// "P" "K" and then 3 4, 5 6 or 7 8 in the first four bytes.
bool IsZipFile(const wchar_t* path);
// "<?xml" in the first 1024 bytes read as Shift-JIS text, or as UTF-16
// text, or else anywhere in the decoded text of the whole file.
bool IsXmlFile(const wchar_t* path);

// A thumbnail bitmap of the file made by the shell. There is no shell image
// extractor on this system: always null.
HANDLE GetShellThumbnail(const wchar_t* path, int width, int height);
