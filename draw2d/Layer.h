// Layer tables: ordered named entries with a value and an on/off state,
// looked up by name or by 32-colour palette index (through the palette's
// names). LayerV binds a table to a window and routes its WM_COMMAND
// messages; LayerC starts as the colour table and handles menu updates and
// commands (derived tables handle their own command ranges and pass the
// rest to these base forms). LayerCol is the colour layer table with its
// archive data blocks.
#pragma once

#include <cstdint>

#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/CmdUI.h"
#include "platform/Collections.h"
#include "platform/WinTypes.h"

class CArchive;
class CWnd;

class Layer1 : public CObject {
public:
    // Name and value taken, off.
    Layer1(const wchar_t* name, int value);
    Layer1(const Layer1& other) = default;
    // Copies name, value and state.
    Layer1 operator=(const Layer1& other);

    virtual int SetRGB(int value);
    virtual int SetOn(int on);
    virtual CString GetName() const { return m_name; }
    virtual int GetRGB() const { return m_value; }
    virtual int IsOn() const { return m_on; }

private:
    CString m_name;
    int m_value;
    int m_on = 0;
};

// Every operation that reports success answers 1 when done, 0 when the entry
// is missing or nothing was done.
class Layer : public CObject {
public:
    Layer() = default;
    // Deep copy of the entries and the last name.
    Layer(const Layer& other);
    // Replaces the entries by deep copies of the other's; the last name,
    // value and colour stay.
    Layer operator=(const Layer& other);
    ~Layer() override;

    virtual int RemoveAll();
    virtual int AddColor(int color);
    virtual int Add(const wchar_t* name, int color);
    // Appends the name when missing, sets the value and switches it on.
    virtual int AddRGB(const wchar_t* name, int value);
    virtual int ToggleColor(int color);
    virtual int ToggleAll();
    virtual int Toggle(const wchar_t* name);
    virtual int ShowColor(int color);
    virtual int ShowAll();
    virtual int Show(const wchar_t* name);
    virtual int HideColor(int color);
    virtual int HideAll();
    virtual int Hide(const wchar_t* name);
    virtual int SetColor(int color, int on);
    virtual int Set(const wchar_t* name, int on);
    // Shows or hides each name of the other table that exists here.
    virtual int SetFrom(const Layer& other);
    virtual int IsOnColor(int color);
    virtual int IsOn(const wchar_t* name);
    // 0 for an empty table; the shared state of every entry, else 2.
    virtual int GetCommonState();
    virtual int GetRGBColor(int color);
    // The entry's value; 242 (the palette's "Col_Err " entry, which callers
    // test for) when no entry has the name.
    virtual int GetRGB(const wchar_t* name);
    virtual CString GetLastName() const { return m_lastName; }
    virtual int16_t GetLastColor() const { return m_lastColor; }
    // Index of the first entry with exactly the name; -1 when none.
    virtual int Find(const wchar_t* name) const;

    int GetCount() const { return static_cast<int>(m_entries.GetSize()); }
    // The entry at the index (null out of range).
    Layer1* GetEntry(int index) const;

protected:
    template <typename Fn> int WithEntry(const wchar_t* name, Fn fn);
    void CopyEntries(const Layer& other);

    CString m_lastName;
    int m_lastValue = 0;
    int16_t m_lastColor = 1;
    CObArray m_entries;
};

// A table bound to one window (not owned).
class LayerV : public Layer {
public:
    LayerV() = default;
    // Binds the window (a second binding is reported, then takes place); 1.
    virtual int SetWnd(CWnd* wnd);
    // WM_COMMAND goes to OnMenuCommand; other messages answer 0. An unbound
    // table reports it and goes on.
    virtual int OnMessage(MSG* msg);
    virtual int OnUpdateMenu(CCmdUI* cmdUI) = 0;
    virtual int OnMenuCommand(MSG* msg) = 0;
    CWnd* GetWnd() const { return m_wnd; }

protected:
    CWnd* m_wnd = nullptr;
};

// Starts as the colour layer table (32 entries, all on).
class LayerC : public LayerV {
public:
    LayerC();
    // Base forms: report the unknown command id in the status display (white
    // on red, a beep, 500 ms) and answer 0.
    int OnUpdateMenu(CCmdUI* cmdUI) override;
    int OnMenuCommand(MSG* msg) override;
    // Invalidates the bound window's client area; 0 without one.
    virtual int Redraw();
    // The item's check mark from the colour's state and, unless the menu
    // item is owner-drawn, its text from the colour's name; 1.
    virtual int UpdateColorMenuItem(CCmdUI* cmdUI, int color);
};

// The colour layer table: one entry per palette index 0..31, stored in
// archives in version 1.1 (text), 1.0 (32 ints) or the colour-code block.
class LayerCol : public Layer {
public:
    // 32 colour entries, all on; version 1.0.
    LayerCol();
    explicit LayerCol(const Layer& other) : Layer(other) {}
    LayerCol(const LayerCol& other) : Layer(other) {}
    LayerCol operator=(const Layer& other);

    // Load when the archive is loading, else Store; 1 when that gave non-zero.
    virtual int SerializeTable(CArchive& ar);
    // Reads the "LayerCol" section header, then the block of its version
    // (1.1 text, 1.0 ints); a section of another version is skipped by the
    // header's first count (1). 0 when no header can be read.
    virtual int Load(CArchive& ar);
    // The header of the version (1.1 padded, 1.0 unpadded, none for other
    // versions), then its block; 0 when the header cannot be written.
    virtual int Store(CArchive& ar);
    // The data blocks. Loads answer 1, 0 when a text block is short (no
    // state changed); an int read past the end throws the archive's
    // end-of-file exception.
    // The 12 states of colour codes 8, 2, 3, 4, 5, 7, 16, 10, 11, 12, 13, 15.
    virtual int LoadCodes(CArchive& ar);
    virtual int StoreCodes(CArchive& ar);
    // 128 characters: "1," or "0," per index, blanks to 125, CR LF; 256
    // bytes of UTF-16LE (wide) or 128 bytes in the ANSI code page.
    virtual int LoadText(CArchive& ar, bool wide);
    virtual int StoreText(CArchive& ar);
    // The 32 states as int32.
    virtual int LoadInts(CArchive& ar);
    virtual int StoreInts(CArchive& ar);
    // The format Store writes; Load keeps it.
    virtual int SetVersion(double version);
    virtual double GetVersion() const { return m_version; }

    // Passes over a section of another version: count bytes in one bounded
    // skip; a count past the end of the data throws the archive's
    // end-of-file exception, a negative one skips nothing.
    static void SkipSection(CArchive& ar, int count);

private:
    double m_version = 1.0;
};
