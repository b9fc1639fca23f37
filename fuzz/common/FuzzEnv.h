// Set-up shared by the fuzz targets: the program's process locale and a
// private scratch home, so that the settings and files a target touches stay
// in one folder that is removed when the process exits normally.
#pragma once

#include <string>

// The scratch home in program form (backslashes), made on the first call:
// <TMPDIR or /tmp>/quelt-fuzz-<random>, with HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME and XDG_CACHE_HOME pointing into it.
const std::wstring& FuzzHome();

// A program path below the scratch home.
std::wstring FuzzPath(const std::wstring& name);

// A program path in the input folder below the scratch home (made on the
// first call), which holds only what the targets write: a reader that
// searches the folder of its file for a sibling walks that alone, not the
// home's settings folders.
std::wstring FuzzInputPath(const std::wstring& name);

// A target's check: a failure aborts, which the fuzzer reports as a crash.
void FuzzCheck(bool ok);
