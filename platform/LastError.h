// The thread's last Windows error code, as the layer's wrappers set it, and
// the system's message texts for the codes the layer reports.
#pragma once

#include <string>

#include "platform/WinError.h"
#include "platform/WinTypes.h"

DWORD GetLastError();
void SetLastError(DWORD code);

// The Windows code for a C library error number (ENOENT -> 2, EACCES -> 5,
// EXDEV -> 17 ...); an unknown number gives ERROR_GEN_FAILURE.
DWORD ErrnoToWinError(int err);

// Sets the last error from errno and returns the code.
DWORD SetLastErrorFromErrno();

// The system's English text for a code, as FormatMessage with
// FORMAT_MESSAGE_FROM_SYSTEM gives it (ending in CR LF); empty for a code
// the table does not hold.
std::wstring FormatSystemMessage(DWORD code);
