// The shell's start of documents, folders, links and programs: "mailto:"
// links go to xdg-email, other links, folders and documents to xdg-open,
// executable files start directly with their arguments. Nothing runs through
// a shell. Results above 32 mean started; 32 or less are the shell's failure
// codes (2 file not found, 3 path not found, 5 access denied, 8 out of
// memory, 11 bad program file, 31 no associated program).
#pragma once

#include <string>
#include <vector>

#include "platform/WinTypes.h"

constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_PNF = 3;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_OOM = 8;
constexpr int SE_ERR_BADFORMAT = 11;
constexpr int SE_ERR_NOASSOC = 31;
// The result of a start.
constexpr int SE_STARTED = 42;
// How long an opener is waited for before a running one counts as started.
constexpr DWORD kOpenerWaitMs = 2000;

// Starts file (program path form, or a link "scheme:...") with the verb
// (null, "" or "open"; "explore" for folders only, anything else gives 3;
// "print" and other verbs give 31). With "open" an executable file gets args
// and runs in folder (empty: the current one); documents, folders and links
// ignore args. An opener's exit code 2
// gives 2, another failure 31; still running after kOpenerWaitMs counts as
// started.
int ShellStart(const wchar_t* verb, const std::wstring& file, const std::vector<std::wstring>& args,
               const std::wstring& folder);

// ShellStart with the parameter text split by the Windows command-line
// rules. The owner and the show command change nothing here.
int ShellExecuteW(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* params,
                  const wchar_t* folder, int show);

// True for a link text: a scheme of two or more letters, digits, '+', '-'
// or '.' (beginning with a letter) and ':' ("c:\..." is a path).
bool IsShellLink(const std::wstring& text);
