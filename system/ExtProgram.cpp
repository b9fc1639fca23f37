/*
 * Starts the archive program and the image converter, and keeps one atomic job state for the
 * process. RunArchiveProgram holds an AP_state while it polls its child; a console event meanwhile
 * enters CtrlHandler, which sets the state to stop requested and waits. When the poll loop sees
 * the request it ends, the AP_state destructor sets the state back to idle, and that lets
 * CtrlHandler go on before its time is up.
 */
#include "system/ExtProgram.h"

#include <atomic>
#include <cstdio>

#include "platform/ConsoleCtrl.h"
#include "platform/LastError.h"
#include "platform/NamedMutex.h"
#include "platform/Process.h"
#include "platform/SysPath.h"
#include "platform/SysTime.h"
#include "platform/Utf8.h"
#include "system/Files.h"
#include "system/Message.h"
#include "system/Paths.h"
#include "system/StrTools.h"
#include "system/SysInfo.h"
#include "system/TempFolders.h"
#include "system/ToolPreferences.h"

namespace {

std::atomic<int> g_jobState{kJobIdle};
std::atomic<bool> g_handlerPending{true};

void WriteErr(const std::wstring& text, bool lineEnd = true)
{
    const std::string bytes = WideToUtf8(lineEnd ? text + L"\n" : text);
    std::fputs(bytes.c_str(), stderr);
    std::fflush(stderr);
}

// Sets the state; the line goes out when the state was idle (warnIfIdle) or
// was not idle (!warnIfIdle).
void SetJobState(int state, bool warnIfIdle, const wchar_t* text)
{
    // The exchange stores the new state and yields the old one in one atomic step, whether or not
    // a line follows. Set_start passes false: an old kJobRunning gives false == false and writes,
    // an old kJobIdle stays silent.
    const int old = g_jobState.exchange(state);
    if ((old == kJobIdle) == warnIfIdle)
        WriteErr(text);
}

// hz and ms go to Beep; handled is both CtrlHandler's answer and its choice between the long and
// the short wait.
struct CtrlEventInfo {
    DWORD code;
    const wchar_t* name;
    DWORD hz;
    DWORD ms;
    BOOL handled;
};

constexpr CtrlEventInfo kCtrlEvents[] = {
    {CTRL_C_EVENT, L"CTRL_C_EVENT", 750, 300, TRUE},
    {CTRL_BREAK_EVENT, L"CTRL_BREAK_EVENT", 900, 200, TRUE},
    {CTRL_CLOSE_EVENT, L"CTRL_CLOSE_EVENT", 600, 200, FALSE},
    {CTRL_LOGOFF_EVENT, L"CTRL_LOGOFF_EVENT", 950, 200, FALSE},
    {CTRL_SHUTDOWN_EVENT, L"CTRL_SHUTDOWN_EVENT", 750, 200, FALSE},
};
constexpr CtrlEventInfo kOtherEvent{0xFFFFFFFF, L"CTRL_???_EVENT", 400, 200, TRUE};

const CtrlEventInfo& CtrlEventOf(DWORD event)
{
    for (const auto& info : kCtrlEvents)
        if (info.code == event)
            return info;
    return kOtherEvent;
}

// The archive wait's verdict of one poll.
enum class PollResult { Wait, TargetFound, Stopped, Exited };

PollResult PollArchive(const std::wstring& mutexName, const std::wstring& target, ChildProcess& child,
                       AP_state& state)
{
    // The mutex comes first: a target that appears while the name is still held does not count as
    // finished. The probe is a temporary that ends with this condition, so it does not keep the
    // name open until the next poll.
    if (W_mutex(mutexName).AlreadyExisted())
        return PollResult::Wait;
    if (FileExistsW(target))
        return PollResult::TargetFound;
    if (state.IsStopRequested())
        return PollResult::Stopped;
    // An exited program that left no target will never leave one.
    return child.Wait(0) ? PollResult::Exited : PollResult::Wait;
}

const wchar_t kArchiveProgram[] = L"eZIP.exe";

std::wstring ProgramFolder()
{
    return GetFolder(GetModulePathW());
}

// The system form of the path, made absolute so that no name can read as an
// option or a format prefix.
std::wstring SysArg(const std::wstring& path)
{
    const std::string sys = ToSysPath(path);
    if (!sys.empty() && sys[0] == '/')
        return Utf8ToWide(sys);
    return Utf8ToWide(ToSysPath(AddLastSep(GetCurrentFolder(), L'\\') + path));
}

// Starts the converter with the arguments and waits for it, ending it after
// kConvertWaitMs.
void RunConverter(const std::vector<std::wstring>& args)
{
    std::wstring line = L"convert";
    for (const auto& a : args)
        line += L" " + QuoteIfSpacedW(a);
    // The quoted line is only for the error stream; Start gets the arguments as a list, so this
    // quoting does not reach the converter.
    WriteErr(line);
    ChildProcess child;
    if (!child.Start(L"convert", args))
        return;
    if (!child.Wait(kConvertWaitMs))
        child.Terminate(kArchiveGraceMs);
}

} // namespace

bool Set_start()
{
    SetJobState(kJobRunning, false, L"Set_start  ... cannot start");
    return true;
}

bool Set_finish()
{
    SetJobState(kJobIdle, true, L"Set_finish  ... Idle ??    ");
    return true;
}

bool Req_stop()
{
    SetJobState(kJobStopRequested, true, L"Req_stop    ... Idle ??    ");
    return true;
}

bool IsIdle()
{
    return g_jobState.load() == kJobIdle;
}

bool IsStopRequested()
{
    PumpMessages();
    return g_jobState.load() == kJobStopRequested;
}

bool WaitIdle(DWORD maxMs)
{
    // Counts whole steps of 100 ms: 250 gives 2 polls, less than 100 gives none, and
    // kEndingEventWaitMs gives 100, about 10 seconds.
    for (DWORD polls = maxMs / 100; !IsIdle() && polls > 0; --polls)
        Sleep(100);
    return true;
}

bool InstallCtrlHandler()
{
    if (SetConsoleCtrlHandler(CtrlHandler, TRUE))
        return true;
    WriteErr(L"::SetConsoleCtrlHandler ... " + std::to_wstring(GetLastError()));
    return false;
}

BOOL CtrlHandler(DWORD event)
{
    if (IsIdle())
        WriteErr(L"CtrlHandler ... Idle ??  ");
    Req_stop();
    const CtrlEventInfo& info = CtrlEventOf(event);
    WriteErr(std::wstring(L"\t") + info.name + L"\t", false);
    Beep(info.hz, info.ms);
    WaitIdle(info.handled ? 100000u * 100u : kEndingEventWaitMs);
    Sleep(1000);
    return info.handled;
}

W_mutex::W_mutex(const std::wstring& name) : m_mutex(std::make_unique<CMutex>(name))
{
    m_error = m_mutex->CreateResult();
}

// Defined here, where CMutex is complete; the header only declares it, and unique_ptr cannot
// delete an incomplete type.
W_mutex::~W_mutex() = default;

bool W_mutex::AlreadyExisted() const
{
    return m_error == ERROR_ALREADY_EXISTS;
}

AP_state::AP_state()
{
    // The exchange answers true to one caller only, so later AP_state objects skip the
    // registration.
    if (g_handlerPending.exchange(false))
        InstallCtrlHandler();
    Set_start();
}

AP_state::~AP_state()
{
    Set_finish();
}

bool AP_state::IsStopRequested()
{
    // The leading :: picks the free function; without it the member would call itself without end.
    return ::IsStopRequested();
}

std::wstring FindArchiveProgram()
{
    const std::wstring own = AddLastSep(ProgramFolder(), L'\\') + kArchiveProgram;
    if (FileExistsW(own))
        return own;
    const std::wstring pref = AddLastSep(GetPreference(L"path_system", ProgramFolder()), L'\\') + kArchiveProgram;
    if (FileExistsW(pref))
        return pref;
    WriteErr(std::wstring(L"not found ... ") + kArchiveProgram);
    return {};
}

std::wstring MutexNameOfPath(const std::wstring& path)
{
    // "C:\Work\\A.zip" becomes "c:/work/a.zip", so spellings that differ in case or slashes share
    // one mutex. A backslash could not stay, as Windows reserves it in mutex names.
    return JoinByChar(SplitTokens(ToLower(path), L"\\/"), L'/');
}

bool RunArchiveProgram(const std::wstring& command, const std::wstring& source, const std::wstring& target)
{
    const std::wstring name = MutexNameOfPath(source);
    if (W_mutex(name).AlreadyExisted())
        return false;
    const std::wstring program = FindArchiveProgram();
    if (program.empty())
        return false;
    WriteErr(program + L"\t" + command + L"  " + QuoteIfSpacedW(source) + L"  " + QuoteIfSpacedW(target));
    ChildProcess child;
    if (!child.Start(program, {command, SysArg(source), SysArg(target)}))
        return false;
    PollResult result = PollResult::Wait;
    {
        AP_state state;
        const std::wstring label = GetBaseName(GetFileName(program)) + L" " + command + L" " + GetFileName(source) +
                                   L" " + GetFileName(target);
        Message progress(label.c_str());
        progress.SetRange(kArchivePolls);
        // At most 1000 polls of 200 ms, about 200 seconds. The sleep precedes each probe, which
        // gives the new child time to create its mutex before the first one.
        for (int poll = 0; poll < kArchivePolls && result == PollResult::Wait; ++poll) {
            progress.Step();
            Sleep(kArchivePollMs);
            result = PollArchive(name, target, child, state);
        }
        progress.Clear();
    }
    // Wait at this point means that the polls ran out. After TargetFound or Exited the child is
    // not terminated but gets up to kArchiveGraceMs to finish by itself.
    if (result == PollResult::Wait || result == PollResult::Stopped)
        child.Terminate(kArchiveGraceMs);
    else
        child.Wait(kArchiveGraceMs);
    return FileExistsW(target);
}

std::wstring get_which(const std::wstring& name)
{
    const std::wstring n = Trim(name);
    if (n.empty())
        return {};
    const std::wstring file = GetFileName(n);
    if (file != n && FileExistsW(n))
        return n;
    // The folder part is dropped here: a missing "C:\x\tool.exe" is searched as "tool.exe", then
    // as "tool".
    std::wstring found = FindProgramInPath(file);
    if (found.empty() && GetExtLower(file) == L"exe")
        found = FindProgramInPath(DelExt(file));
    return found;
}

std::wstring ConvertImageToBmp(const std::wstring& source, int size)
{
    const std::wstring target = FreeNumberedName(GetDatedWorkFolder() + GetFileName(source) + L".bmp", false);
    if (target.empty() || get_which(L"convert").empty())
        return target;
    std::vector<std::wstring> args{SysArg(source)};
    if (size > 0) {
        args.push_back(L"-resize");
        // A size of 640 gives "640x": with no height named, the converter keeps the aspect ratio.
        args.push_back(std::to_wstring(size) + L"x");
    }
    for (const wchar_t* opt : {L"-depth", L"32", L"-alpha", L"set"})
        args.push_back(opt);
    args.push_back(SysArg(target));
    RunConverter(args);
    return target;
}

bool ConvertImage(const std::wstring& source, const std::wstring& target)
{
    if (!get_which(L"convert").empty())
        RunConverter({SysArg(source), SysArg(target)});
    return true;
}

std::wstring BatPathOf(const std::wstring& commandLine)
{
    std::wstring text = commandLine;
    for (auto& c : text)
        if (c == L'>' || c == L':' || c == L' ')
            c = L'/';
    // dir C:\Temp > "out.txt" splits into dir, C, Temp and "out.txt" with its quotes, and ends as
    // dir_C_Temp__out.txt_ before the cut and ".bat".
    std::wstring n = JoinByChar(SplitTokens(text, L"/\\"), L'_');
    for (auto& c : n)
        if (c == L'"')
            c = L'_';
    return AddLastSep(GetToolTempSubDated(L"cmd_bat"), L'\\') + n.substr(0, 50) + L".bat";
}
