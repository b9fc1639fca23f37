// The texts that describe the running program in the main dialog's title and
// about box. Each piece carries its own blanks so that pieces join without
// separators.
#pragma once

#include <string>

#include "platform/WinTypes.h"

// The window's DPI divided by 96 (the desktop's for a null window).
double GetDpiScale(HWND hwnd);
// "  DPI 150%" from the main window's scale; empty at scale 1.
std::wstring DpiText();
// " GCC 12 ": the compiler that built the program and its major version.
std::wstring CompilerVersionText();
// "(<file name>)" when the program file is not stored under the program's
// name, then " Ver.<version> " when the file has a version.
std::wstring ProgramVersionText();
// A blank, ProgramVersionText, CompilerVersionText.
std::wstring VersionInfoText();
// VersionInfoText, DpiText.
std::wstring VersionInfoTextWithDpi();
// The version without blanks, every "," written as ".".
std::wstring NormalizeVersionText(const std::wstring& version);
// The "FileVersion" / "ProductVersion" of the file's version texts.
std::wstring GetFileVersionText(const std::wstring& path);
std::wstring GetProductVersionText(const std::wstring& path);

// The system's version: the kernel release cut to its leading dotted numbers
// ("6.1.0" of "6.1.0-18-amd64"); the Of form takes the release as given.
std::wstring WindowsVersionNumber();
std::wstring WindowsVersionNumberOf(const std::string& release);
// "Linux " + the leading number of the version read as a decimal ("6.1" of
// "6.1.0", "10" of "10.0.1") + " (" + the version + ")".
std::wstring WindowsVersionText();
std::wstring WindowsVersionTextOf(const std::wstring& number);
// What every HTTP request names as its agent: the program's name, the
// system's version text, the program's version, build, framework and
// compiler pieces, the scale, and a closing blank. The log-on name is left
// out: the text leaves the machine unasked. Built once per process.
std::wstring AgentText();
