// The application object: it sets the registry key under which every
// settings profile lives and runs the main dialog until it closes.
#pragma once

#include <string>

#include "platform/WinTypes.h"

class CQueltApp {
public:
    CQueltApp() = default;
    virtual ~CQueltApp() = default;
    CQueltApp(const CQueltApp&) = delete;
    CQueltApp& operator=(const CQueltApp&) = delete;

    // Sets the registry key "GorvaIT\KAVO", removes what killed runs left
    // (RemoveFilesOfKilledRuns), runs the main dialog as the main window,
    // removes the run's work folder, and answers FALSE, which ends the
    // program.
    virtual BOOL InitInstance();
};

// Hands the lower folders the services that live above them: the
// converter's TVR road gets the block layout's maker (SetTvrLayoutMaker).
// main calls it first; so does every other executable that reads or writes
// TVR files through the converter (benchmarks, tools, the program's tests).
// Without it those reads and writes fail and say so (ReportMissingService).
void InstallQueltServices();
// An application object with the key: when its key differs, the key is
// replaced and the profile name becomes the application's name.
void SetAppRegistryKey(const std::wstring& key);
// What runs that were killed left: their work folders, their unpacked
// archives and the half-written files of the output folder.
void RemoveFilesOfKilledRuns();
// "GorvaIT" and "KAVO" joined by a backslash.
std::wstring QueltRegistryKey();
// The text with the separator appended unless it is empty or already ends
// with '\' or '/'.
std::wstring AddPathSeparator(const std::wstring& text, wchar_t separator);
