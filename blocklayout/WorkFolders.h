// The product's work folders below its temporary folder:
// <temporary folder>\KAVO.tmp\<name>\<program file name without extension>.
#pragma once

#include <string>

// The work folder of the name (not created); empty without a temporary folder.
std::wstring MakeKAVOTmpPath(const std::wstring& name);
// The same path, created with every missing folder above it.
std::wstring MakeKAVOTmpFolder(const std::wstring& name);
// Hands the work folder of the name (file or folder tree) to the deletion
// at program end; when the folder still exists, each folder below it too,
// else each folder below the "Dump", "Debug" and "Work" work folders. No
// symbolic link is followed: a link is removed itself. true.
bool ClearKAVOTmpFolder(const std::wstring& name);
