// The local page road: the local web-server program (q_hub_6) found beside
// the program or in the tool family's system folder, and started once per
// run with the folder of the written pages.
#pragma once

#include <string>

// The server program: beside the running program (as "q_hub_6.exe", then
// "q_hub_6"), else in the folder of Preference path_system (default the
// program's folder) when it is a trusted program file there
// (IsTrustedProgramFile; a refused one is named on the error stream).
// Empty, with "not found ... q_hub_6.exe" on the error stream, when neither.
std::wstring FindLocalServerExe();

// Hands the folder or page (one trailing separator removed) to the server
// program: false when the path or the program is missing or the start
// fails (shown as the shell's failure box). The program is started once per
// run: after one successful start every call answers true at once.
bool OpenWithLocalServer(const std::wstring& path);

// Tests: forgets the start of this run.
void ResetLocalServerStartForTests();
