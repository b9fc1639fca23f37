// User patterns carried into a layout's folder: immediate copies, rescue
// backups and the moves done at program exit; and the history texts of a
// pattern given a new user code (BAPat::OnceSaveUserPat).
//
// A code names a file only as a bare title (IsBareUserPatCode), and every
// file copied or later deleted lies in the user pattern folders, the layout
// folder or the rescue area: a crafted layout cannot reach other files.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/CTime.h"

// A bare file title: not empty, no separator, ":", "..", wildcard ("*",
// "?") or control character.
bool IsBareFileTitle(const wchar_t* code);
// IsBareFileTitle and IsUserPatName.
bool IsBareUserPatCode(const wchar_t* code);

// Copies the user pattern's files into the layout folder when it has no
// copy of the pattern yet, backs every file up into the rescue area and
// registers the moves at exit (RegisterUserPatMove). False for a code that
// is no bare user pattern code, a layout folder that is no folder, or a
// file outside the allowed folders; true (nothing done) for a pattern that
// is not in the user pattern folder.
bool CopyUserPatOnce(const wchar_t* code, const wchar_t* layoutFolder);
// Registers the moves at exit of the user pattern's files into the layout
// folder and the rescue area; the same results.
bool RegisterUserPatMove(const wchar_t* code, const wchar_t* layoutFolder);

// The item file's history line and the pattern file's history block of a
// renaming at the local time t.
CString UserPatItemHistoryLine(const wchar_t* oldCode, const wchar_t* newCode, CTime t);
CString UserPatTvkHistoryBlock(const wchar_t* oldCode, const wchar_t* newCode, CTime t);

// The list of moves done when it is destroyed: each existing source copied
// onto its targets in the order of registration (overwriting); a source is
// then deleted only when a copy into the layout folder and a copy into the
// rescue area were both made with its size. The program-wide list is
// destroyed at exit.
class UserPatMoveList {
public:
    enum Kind { kLayout, kRescue };

    UserPatMoveList() = default;
    UserPatMoveList(const UserPatMoveList&) = delete;
    UserPatMoveList& operator=(const UserPatMoveList&) = delete;
    ~UserPatMoveList();

    void Add(const CString& source, const CString& target, Kind kind);
    // The copies and the deletions, once; the list is emptied.
    void Run();
    size_t GetSize() const { return m_entries.size(); }

private:
    struct Entry {
        CString source;
        CString target;
        Kind kind;
    };
    std::vector<Entry> m_entries;
};

// The program-wide list; null once it has done its work at exit.
UserPatMoveList* UserPatMoves();
