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
