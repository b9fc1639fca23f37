// Questions about the running program and the machine: the program's path,
// the user's and computer's names, the build description, drive roots and
// the drive list, where an installed program lives, and a stopwatch.
#pragma once

#include <string>

#include "platform/CString.h"
#include "platform/Collections.h"
#include "platform/WinTypes.h"

// The program's full path (every module handle is the program's); the
// first time in a run "::get_arv() ... empty" goes to the error stream.
std::wstring GetModulePathW(HMODULE module = nullptr);

// The logon name, else the environment's "USER", else its "USERNAME".
std::wstring UserName();
// The logon name alone; empty when unknown.
CString GetUserNameCS();
// The computer's NetBIOS-style name (at most 15 characters, upper case);
// empty when unknown.
CString GetComputerNameCS();

// " OpenMP(<threads>) " of the run time, " UNICODE  AFXDLL " and
// " Win 603 ".
CString BuildInfoText();
// The OpenMP text: the processor count, or "<max threads>,<processors>"
// when the two differ; ",N" follows when nesting is on.
CString OpenMpThreadsText(int processors, int maxThreads, bool nested);
// " MFC e00 ".
CString MfcVersionText();

// The "OriginalFilename" of the file's version texts (FVersion.h).
CString GetOriginalFilename(const wchar_t* path);

// "X:" for a path that begins with a drive letter and a colon, else "?:".
CString GetDriveText(const wchar_t* path);
// GetDriveText; for "?:" and a network path \\server\share\... the part
// before the backslash that follows the share name (both backslashes must be
// present).
CString DriveRootOf(const wchar_t* path);
// The storage mount points, one line each: root, free and total size,
// file-system name, volume name and drive type. Always true.
bool ListDrives(CStringArray& list);

// Where a program lies: the name itself when it exists, else the program
// files folder's entry of that name, else (for a ".exe" name) the Windows
// folder's, else the system folder's; the name unchanged when none exists.
// An address ("https:...") is returned unchanged.
std::wstring FindProgramPath(const std::wstring& name);

// A millisecond stopwatch over the 32-bit tick count; survives one wrap.
class ElapseTick {
public:
    ElapseTick();
    virtual ~ElapseTick() = default;
    virtual DWORD ElapsedMs() const;
    // Whole seconds, the remainder dropped.
    virtual DWORD ElapsedSec() const;
    // Starts again from now; 1.
    virtual int Restart();

private:
    DWORD m_start;
};
