// The debug dump: a trace file for developers, written only while the
// application profile's "Debug"/"DbgDump" is set (read once per run).
// <common documents>\Temp\Temp\DbgDump\<program base name>.txt is rewritten
// at each run in code page 932 ("_" for characters without a form), CR LF
// line ends, created with mode 0600 and never through a symbolic link; its
// path is recorded as "Debug"/"DbgFile". The depth of open scopes and every
// write run under the named mutex "Dbg::Out&Indent". The first scope of a
// run also opens a run-long scope that keeps the file open until exit, so
// user scopes start at depth 2.
#pragma once

#include <string>

class CObject;

class Dbg {
public:
    // Opens a scope; the class name is the object's class name (none for a
    // null object).
    explicit Dbg(const CObject* object = nullptr);
    // Closes the scope; the run-long scope closes the file.
    virtual ~Dbg();
    Dbg(const Dbg&) = delete;
    Dbg& operator=(const Dbg&) = delete;

    // Writes one line: two blanks for each open scope beyond the second,
    // "<class>::" and "[label]" TAB when set, then the value. Values after
    // "name=" are masked when the name is a secret key (IsSecretKey). A line
    // whose code page 932 form exceeds 1,023 bytes is cut there. Always 1.
    int Out(const std::wstring& text);
    // The number in decimal.
    int Out(int value);
    // The number with 15 significant digits (DoubleToCStr).
    int Out(double value);

    std::wstring m_className;
    // The operation's name; callers assign it after construction.
    std::wstring m_label;

private:
    struct RunLong {};
    explicit Dbg(RunLong);
    void Enter();
};

// Opens a scope without an object, writes the value through it, closes it.
int DbgOut(const std::wstring& text);
int DbgOut(int value);
int DbgOut(double value);

// The line's bytes as written to the dump: code page 932, cut to 1,023 bytes
// without splitting a character, each LF written as CR LF, then CR LF.
std::string DbgLineBytes(const std::wstring& line);
// The text with the value of each "name=value" (blanks allowed around "=")
// masked when the name is a secret key; a value runs to the next blank,
// TAB, line break, "," ";" or "&", a quoted one to its closing quote.
std::wstring MaskSecretValues(const std::wstring& text);
