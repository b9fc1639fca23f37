// The work folder of a run: TEMP\Wrenkit.tmp\<program base name>\<process
// id>\. Every work file of a run lies below it, so that the run removes it
// whole when it ends and the next start removes that of a run that was
// killed.
#pragma once

#include <string>

// This run's work folder, with a trailing separator; not created.
std::wstring GetRunWorkFolder();
// Removes the run's work folder now with everything below it (never
// following a link); true when it is gone.
bool RemoveRunWorkFolder();
// Removes the work folders of runs that ended without removing theirs, at
// the program's start; the count removed.
int RemoveEndedRunsWorkFolders();
// Removes now every folder in parent that a process id alone names when
// that process has ended (LeftByEndedProcess); other names stay. The count
// removed.
int RemoveEndedProcessFolders(const std::wstring& parent);
