// The boundary between the program's paths and the operating system's.
// Inside the program a path uses backslashes (/home/u/a.obj is held as
// \home\u\a.obj); at the system it is UTF-8 with slashes.
#pragma once

#include <string>
#include <string_view>

// Program path -> system path: UTF-8, every backslash and slash becomes '/'.
// A drive path ("X:\\..." or "X:") maps onto the folder named by the
// environment variable QUELT_DRIVE_X (either case of the letter); an unmapped
// drive gives an empty text, which names no file.
std::string ToSysPath(std::wstring_view path);

// System path -> program path with backslashes. False (and out emptied) when
// the system name holds a backslash, which a program path cannot carry.
bool FromSysPath(std::string_view sysPath, std::wstring& out);

// As FromSysPath, for paths the system gave that are known to be clean;
// a name with a backslash gives an empty text.
std::wstring FromSysPath(std::string_view sysPath);
