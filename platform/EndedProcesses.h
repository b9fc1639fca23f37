// What processes that ended left behind, known by the process id that its
// name carries.
#pragma once

// Whether what a process of that id left, seen at a program's start, is an
// ended process's: the id does not run, or it is this process's own (an
// earlier process had it). False for ids of 0 and below.
bool LeftByEndedProcess(int pid);
