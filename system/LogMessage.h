// The log and the logged message boxes. One UTF-16LE file per clock hour,
// <common documents>\Temp\Temp\DbgDump\WC\<%m%d_%H>.txt, created with mode
// 0600 and never through a symbolic link; a file that is empty when a line
// is written first gets the byte-order mark FF FE. A line is the local time
// ("%Y/%m/%d %H:%M:%S"), a TAB, the program's file name, a TAB, the text
// with each CR and each LF turned into a TAB, and CR LF. Writers of all
// threads and processes take turns on the file, so lines never interleave.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/WinTypes.h"

// Writes the line under the named mutex "::LogMessage" (waited for without
// a time-out); nothing inside a DLL. True when the line was written.
bool LogMessage(const wchar_t* text);
// Writes the lines, each with its own time stamp, in order under one hold of
// the mutex; nothing for no lines. True when every line was written.
bool LogMessages(const std::vector<std::wstring>& texts);
// Writes the line without the mutex; true whatever happened (the failure
// line of the file operations, which have nothing better to do with a
// failure).
bool LogLine(const wchar_t* text);
// Builds the line and appends it; true when it was written.
bool WriteLogLine(const std::wstring& text);
// Appends the bytes to the hour's file, making its folder as needed; true
// when the file was opened and every byte and the close went through. The
// line is lost when the common documents folder is unknown.
bool AppendDbgDump(std::vector<BYTE> bytes);

// Shows the box when the calling thread has a main window, else answers the
// type's default button without showing anything; logs the icon, buttons,
// default button and answer, then the text. Returns the answer.
int LogMessageBox(const wchar_t* text, UINT type = MB_OK, UINT helpId = 0);

// The process-wide argument list (a copy); nothing fills it.
std::vector<std::wstring> get_arv();

// Replaces the clock of the log (seconds since 1970 UTC, shown as local
// time) for tests; nullptr restores the system clock.
using LogClock = int64_t (*)();
void SetLogClock(LogClock clock);
