// Outside programs and the job state: the archive program and its named-
// mutex handshake, the PATH search of a program, the image converter, the
// names of command batches, and the process-wide job state that a console
// control event asks to stop.
#pragma once

#include <memory>
#include <string>

#include "platform/WinTypes.h"

class CMutex;

// Job states.
constexpr int kJobIdle = 0;
constexpr int kJobRunning = 1;
constexpr int kJobStopRequested = 2;

// Set the state to running, idle and stop requested, each first writing its
// line to the error stream when the state was not as expected; true.
bool Set_start();
bool Set_finish();
bool Req_stop();
bool IsIdle();
// Pumps the waiting window messages first; true when a stop is requested.
bool IsStopRequested();
// Waits until the state is idle, at most maxMs; true.
bool WaitIdle(DWORD maxMs = 100000u * 100u);
// The wait of the events that end the program.
constexpr DWORD kEndingEventWaitMs = 10000;

// Registers CtrlHandler for the console events; true on success, else the
// line "::SetConsoleCtrlHandler ... " and the error number.
bool InstallCtrlHandler();
// Asks the job to stop, writes the event's name, waits for the job to end
// (at most kEndingEventWaitMs for the events that end the program), then
// answers: Ctrl+C, Ctrl+Break and unknown events are handled (true); closing,
// log-off and shut-down are not (false: the program ends).
BOOL CtrlHandler(DWORD event);

// A probe of a named mutex, made and dropped within one poll.
class W_mutex {
public:
    explicit W_mutex(const std::wstring& name);
    virtual ~W_mutex();
    W_mutex(const W_mutex&) = delete;
    W_mutex& operator=(const W_mutex&) = delete;
    // True when the name was open already (in any process of the user).
    virtual bool AlreadyExisted() const;

private:
    std::unique_ptr<CMutex> m_mutex;
    DWORD m_error;
};

// The job state held running for a scope; the first one installs the
// console handler.
class AP_state {
public:
    AP_state();
    virtual ~AP_state();
    AP_state(const AP_state&) = delete;
    AP_state& operator=(const AP_state&) = delete;
    virtual bool IsStopRequested();
};

// The archive program "eZIP.exe" beside the program, else in the folder of
// the preference "path_system"; else the line "not found ... eZIP.exe" and
// an empty text.
std::wstring FindArchiveProgram();
// The poll interval and count of the archive wait.
constexpr DWORD kArchivePollMs = 200;
constexpr int kArchivePolls = 1000;
// How long an ended wait gives the archive program after SIGTERM.
constexpr DWORD kArchiveGraceMs = 2000;
// Starts the archive program with the arguments command, source and target
// (system paths) unless the source's mutex is held already, and waits while
// it holds that mutex: the wait ends when the target exists, a stop is
// requested, the program has exited, or after kArchivePolls polls. A wait
// ended by a stop or the time-out ends the program. False at once when the
// mutex is held, the program is missing or cannot start; else whether the
// target exists.
bool RunArchiveProgram(const std::wstring& command, const std::wstring& source, const std::wstring& target);
// The path lower-cased, its parts between backslashes and slashes (empty ones
// dropped) joined with "/".
std::wstring MutexNameOfPath(const std::wstring& path);

// The full path of the program: the name itself when it has a folder part and
// exists, else the PATH search of its file name, then of that name without
// ".exe"; empty when not found or when the name is blank.
std::wstring get_which(const std::wstring& name);

// The converter is waited for at most this long, then ended.
constexpr DWORD kConvertWaitMs = 120000;
// Converts the source to a 32-bit BMP in the dated work folder (a free
// numbered name of "<source file name>.bmp"), resized to the width size when
// size > 0. The target path, also when nothing ran.
std::wstring ConvertImageToBmp(const std::wstring& source, int size);
// Converts source to target with "convert" when it is found; true.
bool ConvertImage(const std::wstring& source, const std::wstring& target);

// TEMP\Wrenkit.tmp\<tool>\cmd_bat\<%Y%m%d>\<name>.bat: the name is the command
// line with ">", ":" and blanks as separators, the separated parts joined
// with "_", double quotes as "_", cut to 50 characters. Makes the folder.
std::wstring BatPathOf(const std::wstring& commandLine);
