// Starting documents and programs through the shell: the plain request
// S_Exec, the program-finding request ShellExec with its known-program table,
// long texts through the message-box helper, clipboard text, and the two
// small entry points RunAsBatch and OpenExplorer.
#pragma once

#include <string>
#include <vector>

#include "platform/WinTypes.h"

class CWnd;

// The reason text of a shell result of 32 or less; empty for a result
// without one.
std::wstring ShellErrorText(int result);

// A plain request: verb, file, parameters, folder and show command, handed
// to the shell; a failure is shown as a logged message box.
class S_Exec {
public:
    // The owner is the calling thread's main window; show command 1.
    S_Exec();
    virtual ~S_Exec() = default;

    virtual bool SetShow(int command);
    virtual bool SetVerb(const wchar_t* text);
    // An address ("https:...") or an existing file or folder is kept; any
    // other name goes through the program lookup (FindProgramPath).
    virtual bool SetFile(const wchar_t* text);
    virtual bool SetParam(const wchar_t* text);
    // The parameters as one argument handed over as it stands: no splitting
    // by the command-line rules, no quoting.
    virtual bool SetArgument(const wchar_t* text);
    // Starts the request (without a file, the parameters are the file); on
    // failure shows the reason and the Operation, File and "Paramaters" lines
    // and returns false.
    virtual bool Execute();
    // Opens the folder (file "explorer.exe", the path as its one argument)
    // in the file manager; a path that is no folder starts nothing.
    virtual bool Explore(const wchar_t* path);

private:
    CWnd* m_owner;
    int m_show = 1;
    bool m_hasVerb = false, m_hasFile = false, m_hasParams = false, m_hasFolder = false, m_oneArgument = false;
    std::wstring m_verb, m_file, m_params, m_folder;
};

// A row of the known-program table: short name, program file, raw
// parameters. The table ends with a row of an empty name.
struct KnownProgram {
    const wchar_t* name;
    const wchar_t* file;
    int rawParams;
};
extern const KnownProgram kKnownPrograms[];

// A request that finds its program by a short name or a file name, falls
// back to a plain process start, and reports failures in readable texts.
class ShellExec {
public:
    ShellExec();
    virtual ~ShellExec() = default;

    virtual int SetRawParams(int flag);
    virtual int SetRawFile(int flag);
    virtual int SetOwner(CWnd* owner);
    virtual int SetVerb(const wchar_t* text);
    // Takes an existing file as it is; else the trimmed, unquoted name, and
    // for a ".exe" name the program search. True when a non-empty file was
    // found (then it is the file); else the given text is the file.
    virtual int SetFile(const wchar_t* text);
    // Without a file the text is the file (SetFile). Raw parameters are kept
    // as they are; others are put in double quotes unless they begin with
    // one.
    virtual int SetParam(const wchar_t* text);
    virtual int SetFolder(const wchar_t* text);
    virtual int SetShow(int command);
    // Executes with the verb "print" when a file and no parameters are set;
    // the verb is then set back. True when the print verb was used.
    virtual int Print();
    // Starts the request through the shell, else as a plain process with the
    // parameter arguments; shows the reason when both fail. 1 when started.
    virtual int Execute();
    virtual std::wstring GetFile() const;
    virtual std::wstring GetParam() const;
    virtual std::wstring GetFolder() const;
    // SetFile of the short name's program file (ProgramFileOf).
    virtual int SetProgram(const wchar_t* shortName);
    // SetFolder of the file's folder when the file is an ".exe"; else 0.
    virtual int SetFolderOfExe();
    // Leaves in FoundProgram the file name found in the system folder, the
    // Windows folder or the program's own folder (a later one wins), else in
    // PATH, each as named and without ".exe"; never the current folder. 1.
    virtual int FindProgram(const wchar_t* name);
    // The registered application paths: there are none here; false.
    virtual bool FindAppPath(const wchar_t* name);
    // The program file of the table's row of that name (taking its raw flag),
    // overridden by the product profile's "App" key of the name.
    virtual std::wstring ProgramFileOf(const wchar_t* shortName, const KnownProgram* table);

    int LastResult() const { return m_lastResult; }
    const std::wstring& FoundProgram() const { return m_found; }
    bool HasFile() const { return m_hasFile; }

private:
    std::vector<std::wstring> Arguments() const;
    bool StartPlain() const;

    CWnd* m_owner;
    bool m_hasVerb = false, m_hasFile = false, m_hasParams = false, m_hasFolder = false, m_oneArgument = false;
    std::wstring m_verb, m_file, m_params, m_folder;
    int m_show = 1;
    int m_lastResult = 0;
    std::wstring m_program;
    int m_rawParams = 0;
    int m_rawFile = 0;
    std::wstring m_found;
};

// Opens the folder in the desktop's file manager; whether it started.
bool OpenExplorer(const wchar_t* path);

// Splits the command line by the Windows rules and starts that program with
// those arguments, hidden and without waiting (no batch file, no shell);
// true.
bool RunAsBatch(const wchar_t* commandLine);

// Puts the text on the clipboard; without a clipboard beeps, shows "ERROR:
// Cannot access the Clipboard!" and returns false.
bool CopyTextToClipboard(const wchar_t* text);

// The longest text the helper shows; a longer one is cut and copied whole to
// the clipboard.
constexpr size_t kLessMsgBoxMax = 10000;

// The start of the names of the private files that carry the texts to the
// helper (in the user's private temporary folder); the helper removes such
// a file once read.
constexpr const wchar_t* kLessMsgBoxFilePrefix = L"msgbox-";

// The process-wide request of the message-box helper.
ShellExec& LessMsgBoxShell();

// A long text shown through the message-box helper program.
class LessMsgBox {
public:
    // SetText; fills the process-wide request with the helper program the
    // first time.
    explicit LessMsgBox(const wchar_t* text);
    virtual ~LessMsgBox() = default;
    // Stores a non-empty text; 0 for an empty one (the text stays).
    virtual int SetText(const wchar_t* text);
    virtual std::wstring GetText() const;
    // Shows the stored text (after SetText(text)): only logged without a main
    // window; cut past kLessMsgBoxMax; through the helper, else as a logged
    // message box. 1.
    virtual int Show(const wchar_t* text);

private:
    std::wstring m_text;
};

// LessMsgBox(text).Show(empty).
int ShowLessMsgBox(const wchar_t* text);
