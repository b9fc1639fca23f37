// Files dropped on a window: the list of one drop, read as Windows reads
// WM_DROPFILES's handle. Names are full paths in the program's form
// (backslashes), in the order the drop gave them; a dropped symbolic link
// is its target.
#pragma once

#include <string>
#include <vector>

#include "platform/WinTypes.h"

using HDROP = struct HDROP__*;

// A drop list of the names (the layer's drop events and tests make them);
// DragFinish frees it.
HDROP MakeDropList(std::vector<std::wstring> names);
// index 0xFFFFFFFF: the number of names. Otherwise the length of name
// index (without the NUL) when buffer is null, else the name copied into
// buffer of size characters (cut, NUL-ended) and the characters copied;
// 0 for a bad handle or index.
UINT DragQueryFileW(HDROP drop, UINT index, wchar_t* buffer, UINT size);
// Frees the list.
void DragFinish(HDROP drop);
// The program form of a dropped local file: the target of a symbolic link,
// else the path; empty when it cannot be written in the program's form.
std::wstring DroppedFilePath(const std::string& sysPath);
// The names of a drop of local files in order, each DroppedFilePath; those
// it cannot write are left out.
std::vector<std::wstring> DroppedFilePaths(const std::vector<std::string>& sysPaths);
