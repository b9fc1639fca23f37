/*
 * Writes an indented trace of nested scopes to one file, shared by all threads of the process.
 * Constructing a scope raises a common depth through Enter, and its destructor lowers it. Out
 * builds the prefix from that depth, masks secret values, converts the line to bytes and only then
 * takes the lock to write. The first scope also creates a static one whose end closes the file.
 */
#include "system/Dbg.h"

#include <atomic>
#include <string_view>

#include "platform/CObject.h"
#include "platform/CodePage.h"
#include "platform/PrivateFile.h"
#include "platform/PrivateOutFile.h"
#include "platform/SpecialFolders.h"
#include "platform/SysTime.h"
#include "system/DelFiles.h"
#include "system/MutexS.h"
#include "system/NumberText.h"
#include "system/Paths.h"
#include "system/Profile.h"
#include "system/SysInfo.h"
#include "system/TimeText.h"

namespace {

constexpr DWORD kWaitForever = 0xFFFFFFFF;
constexpr size_t kLineBytes = 1023; // a 1,024-byte buffer with its terminator
constexpr int kOldDumpDays = 10;

// The process-wide state, built before the run-long scope so that it
// outlives it at exit.
struct DbgState {
    _MutexS_ lock{L"Dbg::Out&Indent"};
    std::atomic<int> depth{0};
    std::atomic<int> on{0};
    PrivateOutFile file;
};

DbgState& State()
{
    static DbgState state;
    return state;
}

// Holds "Dbg::Out&Indent" for a scope, also one left by an exception.
class DbgLock {
public:
    DbgLock() { m_locked = State().lock.Lock(kWaitForever); }
    ~DbgLock()
    {
        // A wait that failed left nothing to release.
        if (m_locked)
            State().lock.Unlock();
    }
    DbgLock(const DbgLock&) = delete;
    DbgLock& operator=(const DbgLock&) = delete;

private:
    bool m_locked = false;
};

// <common documents>\Temp\Temp\DbgDump\, made; empty when it cannot be made.
// No fall-back below the current folder: nothing is written outside the
// user's own folders.
std::wstring DumpFolder()
{
    const std::wstring docs = GetShellFolder(CSIDL_COMMON_DOCUMENTS).Std();
    if (docs.empty())
        return docs;
    const std::wstring folder = AddLastSep(docs, L'\\') + L"Temp\\Temp\\DbgDump";
    return CreatePrivateFolders(folder) ? folder + L"\\" : std::wstring();
}

void OpenDumpFile(PrivateOutFile& file)
{
    const std::wstring folder = DumpFolder();
    if (folder.empty())
        return;
    // This only queues the old dumps; they are deleted when the list inside DeleteOldFiles is
    // destroyed at exit.
    DeleteOldFiles(folder + L".txt", kOldDumpDays);
    const std::wstring module = GetModulePathW();
    const std::wstring path = folder + GetBaseName(module) + L".txt";
    // The path is recorded before the file is opened, so the setting is written even when Open
    // fails.
    Profile().WriteString(L"Debug", L"DbgFile", path.c_str());
    if (file.Open(path))
        file.Write(DbgLineBytes(L"Created by " + module + L"\t" + TimeToText(Time64Now(), L"%m/%d/%y  %H:%M:%S")));
}

std::wstring Prefix(const Dbg& scope)
{
    const int depth = State().depth.load();
    // The run-long scope and the outermost user scope add no indent: depth 2 gives 0 blanks, depth
    // 3 gives 2, depth 4 gives 4.
    std::wstring prefix(depth > 2 ? static_cast<size_t>(depth - 2) * 2 : 0, L' ');
    if (!scope.m_className.empty())
        prefix += L"<" + scope.m_className + L">::";
    if (!scope.m_label.empty())
        prefix += L"[" + scope.m_label + L"]\t";
    return prefix;
}

// Cut to max bytes at a character boundary of code page 932.
std::string CutCp932(const std::string& bytes, size_t max)
{
    size_t end = 0;
    while (end < bytes.size()) {
        // A lead byte claims two bytes. With max 1023 and a lead byte at index 1022, next is 1024,
        // so the cut falls at 1022 and the whole character is dropped.
        const size_t next = end + (IsDBCSLeadByteEx(CP_SJIS, static_cast<BYTE>(bytes[end])) ? 2 : 1);
        if (next > max || next > bytes.size())
            break;
        end = next;
    }
    return bytes.substr(0, end);
}

bool IsNameChar(wchar_t c)
{
    return std::wstring_view(L" \t\r\n=,;&?\"'<>[](){}:").find(c) == std::wstring_view::npos;
}

bool EndsValue(wchar_t c)
{
    return std::wstring_view(L" \t\r\n,;&").find(c) != std::wstring_view::npos;
}

size_t SkipBlanks(const std::wstring& text, size_t i)
{
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t'))
        ++i;
    return i;
}

// End of the value that starts at i: a quoted value to its closing quote.
size_t ValueEnd(const std::wstring& text, size_t i)
{
    // A quote that is never closed makes the value run to the end of the text, so too much is
    // masked rather than too little.
    if (i < text.size() && (text[i] == L'"' || text[i] == L'\'')) {
        const size_t close = text.find(text[i], i + 1);
        return close == std::wstring::npos ? text.size() : close + 1;
    }
    while (i < text.size() && !EndsValue(text[i]))
        ++i;
    return i;
}

} // namespace

Dbg::Dbg(const CObject* object)
{
    State();
    // The RunLong constructor is needed here: the public one would enter this static's
    // initialization again while it is still running. State() comes first because statics are
    // destroyed in reverse order, and runLong's destructor still uses the lock and the file.
    static Dbg runLong{RunLong{}};
    Enter();
    if (object)
        m_className = AnsiToWide(object->GetClassName());
}

Dbg::Dbg(RunLong)
{
    Enter();
}

void Dbg::Enter()
{
    DbgState& state = State();
    DbgLock hold;
    // Depth is 0 when the run-long scope enters; that scope then keeps it at 1 or more, so later
    // scopes skip the profile read.
    if (state.depth == 0)
        state.on = Profile().GetInt(L"Debug", L"DbgDump", 0);
    if (state.on && state.depth == 0) {
        state.depth = 1;
        OpenDumpFile(state.file);
    } else {
        ++state.depth;
    }
}

Dbg::~Dbg()
{
    DbgState& state = State();
    DbgLock hold;
    if (--state.depth == 0 && state.on)
        state.file.Close();
}

int Dbg::Out(const std::wstring& text)
{
    DbgState& state = State();
    if (!state.on)
        return 1;
    // Masking comes before the cut to the line limit, so names and values are still whole when
    // they are matched.
    const std::string bytes = DbgLineBytes(MaskSecretValues(Prefix(*this) + text));
    DbgLock hold;
    if (state.file.IsOpen())
        state.file.Write(bytes);
    return 1;
}

int Dbg::Out(int value)
{
    return Out(LongToCStr(value).Std());
}

int Dbg::Out(double value)
{
    return Out(DoubleToCStr(value, 15).Std());
}

int DbgOut(const std::wstring& text)
{
    // The temporary counts as a scope until the statement ends, so a call made at depth 2 writes
    // at depth 3, indented by two blanks.
    return Dbg().Out(text);
}

int DbgOut(int value)
{
    return Dbg().Out(value);
}

int DbgOut(double value)
{
    return Dbg().Out(value);
}

std::string DbgLineBytes(const std::wstring& line)
{
    // The line end is added after the cut, so a long line keeps its LF. Neither it nor the CR
    // bytes inserted below count towards the limit.
    const std::string cut = CutCp932(WideToCodePage(CP_SJIS, line, '_'), kLineBytes) + "\n";
    // The dump is a text-mode stream: every LF goes to disk as CR LF.
    std::string bytes;
    bytes.reserve(cut.size() + 8);
    // Going byte by byte is enough, since no second byte of a code page 932 character has the
    // value of LF.
    for (char c : cut) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return bytes;
}

std::wstring MaskSecretValues(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    size_t nameStart = 0, nameEnd = 0; // the last name seen, [start, end)
    for (size_t i = 0; i < text.size();) {
        const wchar_t c = text[i];
        const std::wstring name = c == L'=' ? text.substr(nameStart, nameEnd - nameStart) : std::wstring();
        if (!name.empty() && IsSecretKey(name.c_str())) {
            const size_t start = SkipBlanks(text, i + 1);
            const size_t end = ValueEnd(text, start);
            // The "=" and the blanks after it are copied unchanged; only the value goes through
            // TraceValue.
            out += text.substr(i, start - i) + TraceValue(name.c_str(), CString(text.substr(start, end - start))).Std();
            nameStart = nameEnd = 0;
            // end is at least i + 1, so the loop advances even when the value is empty.
            i = end;
            continue;
        }
        if (IsNameChar(c)) {
            // A gap since the last name character starts a new name: in "a b=1" the name is "b".
            // Blanks leave the range alone, so in "key = abc" the name at "=" is still "key".
            if (nameEnd != i)
                nameStart = i;
            nameEnd = i + 1;
        } else if (c != L' ' && c != L'\t') {
            nameStart = nameEnd = 0;
        }
        out += c;
        ++i;
    }
    return out;
}
