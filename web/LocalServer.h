// The local page road: the local web-server program (q_hub_6) of the tool
// family's system folder, started for each page it is to show.
#pragma once

#include <string>

// The server program ("q_hub_6.exe", then "q_hub_6") in the folder of
// Preference path_system when that is set, and then only when it is a
// trusted program file there (IsTrustedProgramFile; a refused one is named
// on the error stream); while it is unset, beside the running program.
// Empty, with "not found ... q_hub_6.exe" on the error stream, when none.
std::wstring FindLocalServerExe();

// Starts the server program for the page (or folder; one trailing separator
// removed): it serves the page's folder on 127.0.0.1 and opens the page (a
// folder's page list) in the browser. Every call starts its own server, so
// each page is shown. False when the path or the program is missing or the
// start fails (shown as the shell's failure box).
bool OpenWithLocalServer(const std::wstring& path);
