// File steps shared by the temporary folders and the deletion lists. None
// follows a final symbolic link.
#pragma once

#include <string>

// True when the path names an entry (a dangling link counts).
bool TempEntryExists(const std::wstring& path);
// True for a real folder (not a link to one).
bool TempIsFolder(const std::wstring& path);
// Makes the folder and its missing parents; true when it is a folder now.
bool TempMakeFolders(const std::wstring& folder);
// The library's log line for the folders of this layer.
void TempLogLine(const std::wstring& text);
