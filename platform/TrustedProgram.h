// Whether a program file found through a shared setting may be started.
#pragma once

#include <string>

// True for a regular executable file (program path form) owned by the user
// or by root and writable by neither its group nor others; a symbolic link
// is judged by its target.
bool IsTrustedProgramFile(const std::wstring& path);
