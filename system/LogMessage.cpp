#include "system/LogMessage.h"

#include <atomic>

#include "platform/PrivateFile.h"
#include "platform/RegistryStore.h"
#include "platform/SpecialFolders.h"
#include "platform/SysTime.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/MutexS.h"
#include "system/Paths.h"
#include "system/StrTools.h"
#include "system/SysInfo.h"
#include "system/TempFolders.h"
#include "system/TimeText.h"

namespace {

constexpr const wchar_t* kLineTimeFormat = L"%Y/%m/%d %H:%M:%S";
constexpr const wchar_t* kFileStemFormat = L"%m%d_%H";
constexpr DWORD kWaitForever = 0xFFFFFFFF;
constexpr int kOldLogDays = 10;

std::atomic<LogClock> g_clock{nullptr};
std::atomic<bool> g_firstWrite{true};
// Set while this thread appends: a line that the header's or the purge's
// helpers log meanwhile is dropped, since the file is locked by this thread.
thread_local bool t_appending = false;

int64_t LogNow()
{
    const LogClock clock = g_clock.load(std::memory_order_relaxed);
    return clock ? clock() : Time64Now();
}

// Never destroyed, so that destructors of other static objects can still
// log at exit.
const std::wstring& ModulePath()
{
    static const std::wstring* const path = new std::wstring(GetModulePathW());
    return *path;
}

// The line's bytes: time, TAB, the fields, the text with CR and LF as TABs,
// CR LF.
std::vector<BYTE> LineBytes(const std::wstring& fields)
{
    return WStrToBytes(TimeToText(LogNow(), kLineTimeFormat) + L"\t" + ReplaceCrLf(fields, L"\t\t") + L"\r\n");
}

// A logged text's line: the program's file name before the text.
std::vector<BYTE> TextLineBytes(const std::wstring& text)
{
    return LineBytes(GetFileName(ModulePath()) + L"\t" + text);
}

// The first line of a file: user, temporary folder, current folder and
// program path, each followed by two TABs.
std::vector<BYTE> HeaderBytes()
{
    return LineBytes(UserName() + L"\r\n" + GetTempFolder() + L"\r\n" + GetCurrentFolder() + L"\r\n" + ModulePath()
                     + L"\r\n");
}

// Hands the ".txt" files of the folder that are 10 days old and writable to
// the deletion at exit.
void QueueOldLogs(const std::wstring& folder)
{
    DeleteOldFiles(folder + L".txt", kOldLogDays);
}

struct AppendScope {
    AppendScope() { t_appending = true; }
    ~AppendScope() { t_appending = false; }
};

// The settings store tells of a corrupt file in the log; standard error
// takes the line when the log cannot.
bool LogCorruptStore(const std::wstring& text)
{
    return WriteLogLine(text);
}

[[maybe_unused]] const bool g_storeReportsToLog = (SetCorruptStoreReporter(LogCorruptStore), true);

// <common documents>\Temp\Temp\DbgDump\ ; empty when the common documents
// folder is unknown, so that no log lands below whatever the current folder
// happens to be.
std::wstring DbgDumpFolder()
{
    std::wstring folder = GetSpecialFolder(CSIDL_COMMON_DOCUMENTS);
    if (folder.empty())
        return folder;
    for (const wchar_t* part : {L"Temp", L"Temp", L"DbgDump"})
        folder = AddLastSep(folder, L'\\') + part;
    return AddLastSep(folder, L'\\');
}

bool AppendTo(PrivateAppendFile& file, const std::vector<BYTE>& bytes)
{
    return bytes.empty() || file.Write(bytes.data(), bytes.size());
}

const wchar_t* IconField(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return L"Stop ";
    case MB_ICONQUESTION: return L"(?)  ";
    case MB_ICONEXCLAMATION: return L"(!)  ";
    case MB_ICONASTERISK: return L"(i)  ";
    default: return L"---- ";
    }
}

const wchar_t* ButtonsField(UINT type)
{
    static const wchar_t* const kButtons[] = {L"OK              ", L"OK Cancel       ", L"AbortRetryInore ",
                                              L"Yes No Cancel   ", L"Yes No          ", L"Retry Cancel    "};
    const UINT buttons = type & MB_TYPEMASK;
    return buttons <= MB_RETRYCANCEL ? kButtons[buttons] : L"                ";
}

const wchar_t* DefaultButtonField(UINT type)
{
    switch (type & MB_DEFMASK) {
    case MB_DEFBUTTON1: return L"Button1  ";
    case MB_DEFBUTTON2: return L"Button2  ";
    case MB_DEFBUTTON3: return L"Button3  ";
    default: return L"Non  (1) ";
    }
}

const wchar_t* AnswerField(int answer)
{
    static const wchar_t* const kAnswers[] = {L"[OK]    \t", L"[CANCEL]\t", L"[Abort] \t", L"[Retry] \t",
                                              L"[Innore]\t", L"[Yes]   \t", L"[No]    \t"};
    return answer >= IDOK && answer <= IDNO ? kAnswers[answer - IDOK] : L"Bug...  \t";
}

} // namespace

bool LogMessage(const wchar_t* text)
{
    return LogMessages({text ? text : L""});
}

bool LogMessages(const std::vector<std::wstring>& texts)
{
    if (texts.empty())
        return true;
    _MutexS_ mutex(L"::LogMessage");
    // The lines are written whatever the wait gave; only a lock really taken
    // is released.
    mutex.Lock(kWaitForever);
    ReleaseLock guard(&mutex);
    std::vector<BYTE> bytes;
    for (const std::wstring& text : texts) {
        const std::vector<BYTE> line = TextLineBytes(text);
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    const bool written = GetExtLower(ModulePath()) != L"dll" && AppendDbgDump(std::move(bytes));
    mutex.Unlock();
    return written;
}

bool LogLine(const wchar_t* text)
{
    WriteLogLine(text ? text : L"");
    return true;
}

bool WriteLogLine(const std::wstring& text)
{
    return AppendDbgDump(TextLineBytes(text));
}

bool AppendDbgDump(std::vector<BYTE> bytes)
{
    if (t_appending)
        return false;
    const AppendScope scope;
    const std::wstring stem = TimeToText(LogNow(), kFileStemFormat);
    const std::wstring dbgDump = DbgDumpFolder();
    const std::wstring folder = dbgDump.empty() ? dbgDump : dbgDump + L"WC";
    // Once a run, also when this write fails.
    if (g_firstWrite.exchange(false) && !dbgDump.empty()) {
        QueueOldLogs(dbgDump);
        QueueOldLogs(folder + L"\\");
    }
    if (folder.empty())
        return false;
    const std::wstring path = folder + L"\\" + stem + L".txt";
    // The folders are made when the file cannot be opened without them.
    PrivateAppendFile file;
    if (!file.Open(path) && !(CreatePrivateFolders(folder) && file.Open(path)))
        return false;
    static const std::vector<BYTE>* const kByteOrderMark = new std::vector<BYTE>{0xFF, 0xFE};
    const bool written = (file.SizeAtOpen() != 0 || (AppendTo(file, *kByteOrderMark) && AppendTo(file, HeaderBytes())))
        && AppendTo(file, bytes);
    return file.Close() && written;
}

int LogMessageBox(const wchar_t* text, UINT type, UINT helpId)
{
    const int answer = AfxGetMainWnd() ? AfxMessageBox(text, type, helpId) : DefaultMessageBoxAnswer(type);
    const std::wstring entry = std::wstring(IconField(type)) + ButtonsField(type) + DefaultButtonField(type)
        + AnswerField(answer) + L"\r\n" + (text ? text : L"") + L"\r\n";
    LogMessage(entry.c_str());
    return answer;
}

std::vector<std::wstring> get_arv()
{
    static const std::vector<std::wstring> arguments;
    return arguments;
}

void SetLogClock(LogClock clock)
{
    g_clock.store(clock, std::memory_order_relaxed);
}
