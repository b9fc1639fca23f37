// Whether a file that decides what the program does may be believed: a file
// in a shared folder counts only when no other user could have written it.
#pragma once

#include <string>

// True for a regular file (links followed) owned by this user or by root and
// writable by neither its group nor others. The path is in program form.
bool IsTrustedFile(const std::wstring& path);
// IsTrustedFile, and executable by its owner: a program found through a
// shared setting that may be started.
bool IsTrustedProgramFile(const std::wstring& path);
