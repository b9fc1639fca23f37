/*
 * Starts programs, documents and folders, mostly through the shell, and shows long messages
 * through a helper program. S_Exec and ShellExec collect a verb, a file and parameters in their
 * setters; Execute passes them to StartRequest, where a result above 32 means success and a lower
 * one is turned into a message. In ShellExec the file must be set before the parameters, because a
 * parameter set without a file is taken as the file. LessMsgBox shares one ShellExec across the
 * process, sets it up on first use and gives it the name of a private file holding the text.
 */
#include "system/ShellExec.h"


#include "platform/Beep.h"
#include "platform/CommandLine.h"
#include "platform/FileApi.h"
#include "platform/GuiApp.h"
#include "platform/MessageBox.h"
#include "platform/PrivateFile.h"
#include "platform/Process.h"
#include "platform/ShellExecute.h"
#include "platform/SpecialFolders.h"
#include "platform/SysPath.h"
#include "platform/SzView.h"
#include "platform/Utf8.h"
#include "system/EnvKAVO.h"
#include "system/ExtProgram.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/Paths.h"
#include "system/Profile.h"
#include "system/SearchFF.h"
#include "system/StrTools.h"
#include "system/SysInfo.h"

namespace {

// Pairs a shell result with its message. ShellErrorText compares for the exact value, so the order
// of the rows is free.
struct ReasonRow {
    int result;
    const wchar_t* text;
};

constexpr ReasonRow kReasons[] = {
    {0, L"The operating system is out of memory or resources."},
    {2, L"The specified file was not found."},
    {3, L"The specified path was not found."},
    {5, L"The operating system denied access to the specified file."},
    {8, L"There was not enough memory to complete the operation."},
    {11, L"The .EXE file is invalid (non-Win32 .EXE or error in .EXE image)."},
    {26, L"A sharing violation occurred."},
    {27, L"The filename association is incomplete or invalid."},
    {28, L"The DDE transaction could not be completed because the request timed out."},
    {29, L"The DDE transaction failed."},
    {30, L"The DDE transaction could not be completed because other DDE transactions were being processed."},
    {31, L"There is no application associated with the given file name extension."},
    {32, L"The specified dynamic-link library was not found."},
};

bool EndsWithExe(const std::wstring& name)
{
    // The length is tested first because size() - 4 would wrap around for a shorter name.
    return name.size() >= 4 && ToLower(name.substr(name.size() - 4)) == L".exe";
}

bool IsExplorer(const std::wstring& file)
{
    // Only the bare name matches, in any case; a full path ending in explorer.exe is started like
    // any other program.
    return ToLower(file) == L"explorer.exe";
}

// The shell start of a request; "explorer.exe" opens its parameter folder.
int StartRequest(const wchar_t* verb, const std::wstring& file, const std::vector<std::wstring>& args,
                 const std::wstring& folder)
{
    // An explorer request drops the caller's verb and folder and uses only the first argument, as
    // the folder to open.
    if (IsExplorer(file))
        return ShellStart(L"explore", args.empty() ? std::wstring() : args.front(), {}, {});
    return ShellStart(verb, file, args, folder);
}

// The first of the name and the name without ".exe" that is a file in the
// folder; empty when neither is.
std::wstring ProgramInFolder(const std::wstring& folder, const std::wstring& file)
{
    if (folder.empty())
        return {};
    // For tool.exe the candidates are tool.exe and then tool. A name without that ending gives an
    // empty second entry, which the test below skips.
    for (const std::wstring& name : {file, EndsWithExe(file) ? DelExt(file) : std::wstring()}) {
        const std::wstring candidate = AddLastSep(folder, L'\\') + name;
        if (!name.empty() && FileExistsW(candidate, true))
            return candidate;
    }
    return {};
}

// The nearby-file search at depth 2 (the file's folder, then the one above);
// empty when it finds nothing. A bare name has no folder to search from.
std::wstring NearbyFile(const std::wstring& path)
{
    if (::GetFolder(path).empty())
        return {};
    const std::wstring found = static_cast<const wchar_t*>(FindFileNearby(path.c_str(), 2));
    // FindFileNearby hands back its own input when it finds nothing, so an unchanged path counts
    // as no match.
    return found == path ? std::wstring() : found;
}

} // namespace

std::wstring ShellErrorText(int result)
{
    for (const auto& row : kReasons)
        if (row.result == result)
            return row.text;
    // Empty tells both Execute methods that the result has no row, and they build a text from the
    // file and parameters instead.
    return {};
}

// ---- S_Exec ----

S_Exec::S_Exec() : m_owner(AfxGetMainWnd()) {}

bool S_Exec::SetShow(int command)
{
    m_show = command;
    return true;
}

bool S_Exec::SetVerb(const wchar_t* text)
{
    m_verb = FromSz(text);
    // The flag, not the text, decides what Execute passes on: an empty verb set here goes out as
    // an empty string, an unset one as null.
    m_hasVerb = true;
    return true;
}

bool S_Exec::SetFile(const wchar_t* text)
{
    const std::wstring name = FromSz(text);
    // An address goes to the opener as it is: it names no program.
    m_file = IsShellLink(name) || FileExistsW(name) || FolderExistsW(name) ? name : FindProgramPath(name);
    m_hasFile = true;
    return true;
}

bool S_Exec::SetParam(const wchar_t* text)
{
    m_params = FromSz(text);
    m_hasParams = true;
    return true;
}

bool S_Exec::SetArgument(const wchar_t* text)
{
    // Keeps Execute from splitting the text at blanks, so that C:\My Files stays one argument.
    m_oneArgument = true;
    return SetParam(text);
}

bool S_Exec::Execute()
{
    // Without a file the parameter text takes its place and the argument text is empty, so
    // SetParam alone is enough to open something.
    const std::wstring& file = m_hasFile ? m_file : m_params;
    const std::wstring params = m_hasFile ? m_params : std::wstring();
    const std::vector<std::wstring> args =
        m_oneArgument && m_hasFile ? std::vector<std::wstring>{params} : SplitCommandArgs(params);
    const int result = StartRequest(m_hasVerb ? m_verb.c_str() : nullptr, file, args, m_folder);
    if (result > 32)
        return true;
    std::wstring text = ShellErrorText(result);
    if (text.empty())
        text = L"Error\n" + m_file + L"\n" + m_params;
    text += L"\nOperation=" + QuoteTextW(m_verb, L'\"') + L"\nFile=" + QuoteTextW(m_file, L'\"') +
            L"\nParamaters=" + QuoteTextW(m_params, L'\"');
    LogMessageBox(text.c_str(), MB_OK);
    return false;
}

bool S_Exec::Explore(const wchar_t* path)
{
    // Assigned directly because SetFile could replace the bare name with a full path, which
    // IsExplorer would no longer recognise.
    m_file = L"explorer.exe";
    m_hasFile = true;
    // The folder is one argument, blanks and all.
    return SetArgument(path) && Execute();
}

// ---- ShellExec ----

const KnownProgram kKnownPrograms[] = {
    {L"MS Word", L"WinWord.exe", 0},
    {L"MS Excel", L"Excel.exe", 0},
    {L"MS Access", L"MSAccess.exe", 0},
    {L"MS PowerPoint", L"PowerPnt.exe", 0},
    {L"PaintShopPro", L"PSP.exe", 0},
    {L"Version", L"Version.exe", 0},
    {L"Message Box", L"MsgBox.exe", 1},
    {L"Renderer", L"Render.exe", 0},
    {L"CAD", L"Cad.exe", 0},
    {L"Text Viewer", L"TextView.exe", 0},
    {L"Notepad", L"Notepad.exe", 0},
    {L"", L"", 0},
};

ShellExec::ShellExec() : m_owner(AfxGetMainWnd()) {}

int ShellExec::SetRawParams(int flag)
{
    m_rawParams = flag;
    return 1;
}

int ShellExec::SetRawFile(int flag)
{
    m_rawFile = flag;
    return 1;
}

int ShellExec::SetOwner(CWnd* owner)
{
    m_owner = owner;
    return 1;
}

int ShellExec::SetVerb(const wchar_t* text)
{
    m_verb = FromSz(text);
    m_hasVerb = true;
    return 1;
}

// Resolves the name step by step, but keeps the outcome only when it is a file. Otherwise the text
// as given is stored and 0 returned, so Execute can still pass it to the shell. A name that
// already exists as a file or folder is not searched for.
int ShellExec::SetFile(const wchar_t* text)
{
    const std::wstring given = FromSz(text);
    std::wstring name = given;
    if (!m_rawFile && !FileExistsW(name) && !FolderExistsW(name)) {
        name = Trim(name);
        // Quotes come off only when no file has the name with them. The size test keeps a lone
        // quote, which is both first and last character, from counting as a pair.
        if (!FileExistsW(name) && name.size() >= 2 && name.front() == L'"' && name.back() == L'"')
            name = name.substr(1, name.size() - 2);
        if (!FileExistsW(name, true) && EndsWithExe(name)) {
            // The answer arrives in m_found; the return value is 1 even when nothing was found, so
            // the file test further down decides.
            FindProgram(name.c_str());
            name = m_found;
        } else if (!FileExistsW(name, true) && !name.empty()) {
            name = NearbyFile(name);
        }
    }
    const bool found = FileExistsW(name, true);
    m_file = found ? name : given;
    m_hasFile = true;
    return found ? 1 : 0;
}

int ShellExec::SetParam(const wchar_t* text)
{
    if (!m_hasFile)
        return SetFile(text);
    const std::wstring params = FromSz(text);
    // Quoting makes a text such as a b one argument when Arguments splits it later. A text that
    // begins with a quote is taken as already quoted and may hold several arguments.
    m_params = m_rawParams || (!params.empty() && params[0] == L'"') ? params : QuoteTextW(params, L'\"');
    m_hasParams = true;
    return 1;
}

int ShellExec::SetFolder(const wchar_t* text)
{
    m_folder = FromSz(text);
    m_hasFolder = true;
    return 1;
}

int ShellExec::SetShow(int command)
{
    m_show = command;
    return 1;
}

int ShellExec::Print()
{
    // The print verb is used only for a file without parameters; any other request runs with its
    // own verb. The return value tells which case applied, not whether the start succeeded.
    const bool print = m_hasFile && m_params.empty();
    const bool hadVerb = m_hasVerb;
    const std::wstring verb = m_verb;
    if (print)
        SetVerb(L"print");
    Execute();
    // The request keeps its own verb for the next Execute.
    m_verb = verb;
    m_hasVerb = hadVerb;
    return print ? 1 : 0;
}

std::vector<std::wstring> ShellExec::Arguments() const
{
    // Raw parameters go out unsplit as one element; an empty text gives no element rather than one
    // empty argument.
    if (m_rawParams)
        return m_params.empty() ? std::vector<std::wstring>() : std::vector<std::wstring>{m_params};
    return SplitCommandArgs(m_params);
}

bool ShellExec::StartPlain() const
{
    ChildProcess child;
    child.SetFolder(m_folder);
    return child.Start(m_file, Arguments());
}

// Tries the shell first and StartPlain after any failing result, and shows the message only when
// both fail. m_lastResult keeps the shell's failing result even when the second start succeeds.
int ShellExec::Execute()
{
    m_lastResult = StartRequest(m_hasVerb ? m_verb.c_str() : nullptr, m_file, Arguments(), m_folder);
    if (m_lastResult > 32)
        return 1;
    std::wstring text;
    if (m_lastResult == 2)
        text = L"ファイルが見つかりませんでした";
    else if (m_lastResult == 31)
        text = L"指定されたファイル拡張子に関連付けされたプログラムがありません";
    else
        text = ShellErrorText(m_lastResult);
    if (text.empty())
        text = L"Error(" + m_file + L"," + m_params + L")\n";
    text += L"\nFile=" + QuoteTextW(m_file, L'\"') + L"\nParamaters=" + QuoteTextW(m_params, L'\"');
    if (StartPlain())
        return 1;
    LogMessageBox(text.c_str(), MB_OK);
    return 0;
}

std::wstring ShellExec::GetFile() const
{
    return m_file;
}

std::wstring ShellExec::GetParam() const
{
    return m_params;
}

std::wstring ShellExec::GetFolder() const
{
    return m_folder;
}

int ShellExec::SetProgram(const wchar_t* shortName)
{
    m_program = FromSz(shortName);
    // ProgramFileOf can also change m_rawParams, which SetParam reads to decide on quoting, so the
    // program has to be set before the parameters.
    return SetFile(ProgramFileOf(shortName, kKnownPrograms).c_str());
}

int ShellExec::SetFolderOfExe()
{
    if (GetExtLower(m_file) != L"exe")
        return 0;
    // The file must have been set before. The leading :: picks the path function, which the member
    // GetFolder would otherwise hide.
    return SetFolder(::GetFolder(m_file).c_str());
}

// Leaves the last candidate in m_found, which may be empty or no file at all, so the caller has to
// test it. After the fixed folders, each further place is tried only while the result is not yet a
// file.
int ShellExec::FindProgram(const wchar_t* name)
{
    const std::wstring given = FromSz(name);
    if (EndsWithExe(given) && FindAppPath(name))
        return 1;
    const std::wstring file = GetFileName(given);
    std::wstring result = given;
    for (const std::wstring& folder :
         {GetSpecialFolder(CSIDL_SYSTEM), GetSpecialFolder(CSIDL_WINDOWS), ::GetFolder(GetModulePathW())}) {
        const std::wstring candidate = ProgramInFolder(folder, file);
        // A later match replaces an earlier one: the folder of the running program wins over the
        // Windows folder, and that over the system folder.
        if (!candidate.empty())
            result = candidate;
    }
    // The product's system folder, when one is set: its default ".\" would
    // let the current folder supply a program.
    const std::wstring productSystem = GetKAVO_System().Std();
    if (!FileExistsW(result, true) && productSystem != L".\\")
        result = productSystem + given;
    // Off unless the product setting is nonzero. NearbyFile may empty the result, which does not
    // hinder get_which below, as it works from the bare file name.
    if (!FileExistsW(result, true) && GetProductInt(L"App", L"_Search_Program_Files", 0) != 0)
        result = NearbyFile(AddLastSep(GetSpecialFolder(CSIDL_PROGRAM_FILES), L'\\') + given);
    if (!FileExistsW(result, true)) {
        const std::wstring inPath = get_which(file);
        if (!inPath.empty())
            result = inPath;
    }
    m_found = result;
    return 1;
}

bool ShellExec::FindAppPath(const wchar_t*)
{
    return false;
}

// The table supplies only the default file; a product setting under App with the same short name
// overrides it. The row with an empty name ends the table, and a name found in no row leaves
// m_rawParams as it was.
std::wstring ShellExec::ProgramFileOf(const wchar_t* shortName, const KnownProgram* table)
{
    const std::wstring name = FromSz(shortName);
    std::wstring file;
    for (const KnownProgram* row = table; row && row->name[0]; ++row) {
        if (name == row->name) {
            file = row->file;
            m_rawParams = row->rawParams;
            break;
        }
    }
    return std::wstring(GetProductString(L"App", name.c_str(), file.c_str()));
}

// ---- entry points ----

bool OpenExplorer(const wchar_t* path)
{
    S_Exec request;
    return request.Explore(path);
}

bool RunAsBatch(const wchar_t* commandLine)
{
    std::vector<std::wstring> args = SplitCommandLine(FromSz(commandLine));
    // True says nothing about the start: it is returned for an empty line and also when the
    // program did not start.
    if (args.empty())
        return true;
    const std::wstring program = args.front();
    args.erase(args.begin());
    ChildProcess child;
    child.Start(program, args);
    return true;
}

bool CopyTextToClipboard(const wchar_t* text)
{
    if (SetClipboardText(FromSz(text)))
        return true;
    // The failure is reported here, so a caller only has to leave out its own success note, as
    // LessMsgBox::Show does.
    MessageBeep(MB_OK);
    AfxMessageBox(L"ERROR: Cannot access the Clipboard!", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

ShellExec& LessMsgBoxShell()
{
    // Made on first use and kept, so the helper program is looked up once. The parameter is shared
    // as well, and each Show through the helper sets its own.
    static ShellExec shell;
    return shell;
}

namespace {

// Reports can hold file data: the helper gets the name of a private file
// with the text, never the text on its command line. It removes the file
// once read; a helper that did not start leaves it to us.
bool ShowThroughHelper(const std::wstring& text)
{
    const std::wstring file = WritePrivateTempFile(kLessMsgBoxFilePrefix, WideToUtf8(text));
    if (file.empty())
        return false;
    ShellExec& shell = LessMsgBoxShell();
    // Relies on the LessMsgBox constructor having set a file; without one, SetParam would take
    // this path as the program.
    shell.SetParam(Utf8ToWide(ToSysPath(file)).c_str());
    if (shell.Execute())
        return true;
    DeleteFileW(file.c_str());
    return false;
}

} // namespace

LessMsgBox::LessMsgBox(const wchar_t* text)
{
    SetText(text);
    ShellExec& shell = LessMsgBoxShell();
    if (!shell.HasFile()) {
        shell.SetProgram(L"Message Box");
        shell.SetParam(m_text.c_str());
    }
}

int LessMsgBox::SetText(const wchar_t* text)
{
    // An empty text keeps the earlier one, which lets ShowLessMsgBox call Show with an empty
    // string and still display its text.
    if (ViewSz(text).empty())
        return 0;
    m_text = FromSz(text);
    return 1;
}

std::wstring LessMsgBox::GetText() const
{
    return m_text;
}

int LessMsgBox::Show(const wchar_t* text)
{
    SetText(text);
    std::wstring shown = m_text.empty() ? L"LessMsgBox\nMessage is Empty" : m_text;
    // Without a main window the text goes to the plain box uncut, and neither the helper nor the
    // clipboard is used.
    if (!AfxGetMainWnd()) {
        LogMessageBox(shown.c_str(), MB_ICONINFORMATION);
        return 1;
    }
    // Characters are code points here, so the cut never halves a pair.
    if (shown.size() > kLessMsgBoxMax) {
        const std::wstring whole = shown;
        // Only the displayed text is cut; the clipboard gets the whole. The dots and the note are
        // added after the cut, so the final text is longer than kLessMsgBoxMax.
        shown.resize(kLessMsgBoxMax);
        shown += L"\r\n\r\n" + std::wstring(42, L'.') + L"\r\n";
        if (CopyTextToClipboard(whole.c_str()))
            shown += L"\r\n全ての情報はクリップボードにコピーしました\r\n";
    }
    if (ShowThroughHelper(shown))
        return 1;
    // Reached when the private file could not be written or the helper did not start.
    LogMessageBox(shown.c_str(), MB_OK);
    return 1;
}

int ShowLessMsgBox(const wchar_t* text)
{
    LessMsgBox box(text);
    return box.Show(L"");
}
