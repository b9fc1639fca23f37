// Names of a layout's debug copies: <Debug work folder>\%Y%m%d\%H%M_NN.tvr,
// NN a process-wide counter that runs 1, 2, ... 99, 0, 1, ...
#pragma once

#include "platform/CString.h"
#include "platform/SysTime.h"

// The dated sub-folder's name, "%Y%m%d".
CString DebugCopyFolderName(const SYSTEMTIME& t);
// The copy's file name, "%H%M_" + the counter with two digits + ".tvr".
CString DebugCopyFileName(const SYSTEMTIME& t, int counter);
// The counter of the last copy written (tests set it).
int GetDebugCopyCounter();
void SetDebugCopyCounter(int counter);
