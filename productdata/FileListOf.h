// The files of one folder that match a wildcard name, given as one path.
#pragma once

#include <string>
#include <vector>

// The entries of the path's folder whose names match the path's file name
// taken as a wildcard pattern (GetFileList, "." and ".." skipped), as full
// paths in the listing's order; empty for a missing folder.
std::vector<std::wstring> GetFileListOf(const std::wstring& path);
