/*
 * Brings a user pattern and its companion files into a layout's folder and the rescue area, and
 * saves a pattern under a new code. Copying at once and registering for later both start in
 * BeginUserPat, which builds and checks the paths. Registered pairs wait in one program-wide
 * UserPatMoveList; its Run at exit makes the copies and only then deletes sources, so until exit a
 * pattern can still be found and registered for further layouts. BAPat::OnceSaveUserPat works
 * without that list: it copies immediately and puts history texts in front of the results.
 */
#include "pattern/UserPatCopy.h"

#include <ctime>
#include <set>
#include <tuple>

#include "pattern/BAPat.h"
#include "pattern/MaPat.h"
#include "pattern/PatFile.h"
#include "platform/CrtTime.h"
#include "system/DelFiles.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "system/FolderTree.h"
#include "system/Paths.h"
#include "system/Rescue.h"
#include "system/StrToolsCS.h"

namespace {

// The files of one user pattern: the pattern P found for the code, its
// pattern-making companions M* and their places L* in the layout folder.
struct UserPatFiles {
    // The folders end in a separator, so that names can be appended directly and a prefix
    // comparison stops at a whole folder name.
    CString U, M, L;
    // The second letter gives the extension: K is .tvk, F is .tfd, U is .upt. The fields are
    // complete only after BeginUserPat returned kGo.
    CString P, MK, MF, MU, LK, LF, LU;
};

// The callers turn kRefuse into false and kNotUser into true without copying anything; only kGo
// lets them continue.
enum class Start { kRefuse, kNotUser, kGo };

// The rescue folder comes from the first path and the file name from the second, so a companion
// can be filed under the layout's rescue folder although it is read from the user folder.
CString RescueCopyPath(const CString& file, const CString& nameOf)
{
    return RescuePathCS(file, 1) + GetFileNameCS(nameOf);
}

bool InUserFolders(const CString& path, const UserPatFiles& f)
{
    return IsPathInFolder(path.Std(), f.U.Std()) || IsPathInFolder(path.Std(), f.M.Std());
}

bool InRescueArea(const CString& path) { return IsPathInFolder(path.Std(), RescueRoot()); }

// The common start: the code checked, the folders and file names made,
// every source checked to lie in the user folders and every layout target
// in the layout folder.
Start BeginUserPat(const wchar_t* code, const wchar_t* layoutFolder, UserPatFiles& f)
{
    if (!IsBareUserPatCode(code) || !IsFolderCS(layoutFolder))
        return Start::kRefuse;
    f.U = AddLastSepCS(GetUser_PatData());
    f.M = AddLastSepCS(GetUser_PatMake());
    f.L = AddLastSepCS(layoutFolder);
    f.P = FindPatFile(code);
    // A code without a pattern file also ends here: the left part of an empty path differs from
    // the folder. With the closing separator, a folder "User2" does not pass for "User".
    if (f.P.Left(f.U.GetLength()).CompareNoCase(f.U) != 0)
        return Start::kNotUser;
    const CString K = code;
    f.MK = f.M + K + L".tvk";
    f.MF = f.M + K + L".tfd";
    f.MU = f.M + K + L".upt";
    f.LK = f.L + K + L".tvk";
    f.LF = f.L + K + L".tfd";
    f.LU = f.L + K + L".upt";
    // P comes from a search and the companions from the code, so each path is tested itself rather
    // than trusting how it was built.
    for (const CString* s : {&f.P, &f.MK, &f.MF, &f.MU})
        if (!InUserFolders(*s, f))
            return Start::kRefuse;
    for (const CString* t : {&f.LK, &f.LF, &f.LU})
        if (!IsPathInFolder(t->Std(), f.L.Std()))
            return Start::kRefuse;
    return Start::kGo;
}

void CopyOver(const CString& source, const CString& target)
{
    CopyFileMkDir(source.Std(), target.Std(), false);
}

// Gives an empty text when the time cannot be converted or formatted, so a history line then lacks
// its time but is still written.
CString LocalTimeText(CTime t, const wchar_t* format)
{
    std::tm tm{};
    wchar_t buffer[64] = {};
    if (!LocalTime64(t.GetTime(), tm) || !WcsFTime(buffer, 64, format, tm))
        return CString();
    return CString(buffer);
}

// A plain bool has no destructor, so it can still be read after the static list is gone.
bool g_movesGone = false;

// The flag is set after Run, in the destructor body; the list's own destructor then calls Run once
// more and finds no entries.
struct ProgramMoves {
    UserPatMoveList list;
    ~ProgramMoves()
    {
        list.Run();
        g_movesGone = true;
    }
};

} // namespace

// Null counts as empty and is refused. Two dots in a row are refused anywhere, as in "A..B", while
// a single dot passes.
bool IsBareFileTitle(const wchar_t* code)
{
    const std::wstring c = code ? code : L"";
    if (c.empty() || c.find(L"..") != std::wstring::npos)
        return false;
    for (wchar_t ch : c)
        if (ch < 0x20 || ch == L'\\' || ch == L'/' || ch == L':' || ch == L'*' || ch == L'?')
            return false;
    return true;
}

bool IsBareUserPatCode(const wchar_t* code) { return IsBareFileTitle(code) && IsUserPatName(code); }

bool CopyUserPatOnce(const wchar_t* code, const wchar_t* layoutFolder)
{
    UserPatFiles f;
    const Start start = BeginUserPat(code, layoutFolder, f);
    if (start != Start::kGo)
        return start == Start::kNotUser;
    // The layout's .tvk alone decides: when it is there, the .tfd and .upt are not copied here
    // either. P and MK share this target, so the companion is copied second to replace P where it
    // exists.
    if (!FileExists(f.LK)) {
        CopyOver(f.P, f.LK);
        CopyOver(f.MK, f.LK);
        CopyOver(f.MF, f.LF);
        CopyOver(f.MU, f.LU);
    }
    for (const CString* s : {&f.P, &f.MK, &f.MF, &f.MU})
        CopyOver(*s, RescueCopyPath(*s, *s));
    // The companions get a second backup, under the rescue folder belonging to the layout. These
    // are the same targets that RegisterUserPatMove lists for the exit.
    CopyOver(f.MK, RescueCopyPath(f.LK, f.MK));
    CopyOver(f.MF, RescueCopyPath(f.LF, f.MF));
    CopyOver(f.MU, RescueCopyPath(f.LU, f.MU));
    return RegisterUserPatMove(code, layoutFolder);
}

bool RegisterUserPatMove(const wchar_t* code, const wchar_t* layoutFolder)
{
    UserPatFiles f;
    const Start start = BeginUserPat(code, layoutFolder, f);
    if (start != Start::kGo)
        return start == Start::kNotUser;
    using K = UserPatMoveList::Kind;
    // Run copies in this order, and both MK and P go to f.LK, so P's content is what stays there
    // when both exist. Each source needs a pair of both kinds, or Run would leave it undeleted.
    const std::vector<std::tuple<CString, CString, K>> pairs = {
        {f.MK, f.LK, K::kLayout},
        {f.P, f.LK, K::kLayout},
        {f.MF, f.LF, K::kLayout},
        {f.MU, f.LU, K::kLayout},
        {f.P, RescueCopyPath(f.P, f.P), K::kRescue},
        {f.MK, RescueCopyPath(f.MK, f.MK), K::kRescue},
        {f.MF, RescueCopyPath(f.MF, f.MF), K::kRescue},
        {f.MU, RescueCopyPath(f.MU, f.MU), K::kRescue},
        {f.MK, RescueCopyPath(f.LK, f.MK), K::kRescue},
        {f.MF, RescueCopyPath(f.LF, f.MF), K::kRescue},
        {f.MU, RescueCopyPath(f.LU, f.MU), K::kRescue},
    };
    // All rescue targets are tested before the first Add, so a refusal leaves no half-registered
    // pattern in the list. The layout targets were tested in BeginUserPat.
    for (const auto& [source, target, kind] : pairs)
        if (kind == K::kRescue && !InRescueArea(target))
            return false;
    UserPatMoveList* moves = UserPatMoves();
    if (!moves)
        return false;
    for (const auto& [source, target, kind] : pairs)
        moves->Add(source, target, kind);
    return true;
}

// --- The list of moves ----------------------------------------------------------

UserPatMoveList::~UserPatMoveList() { Run(); }

void UserPatMoveList::Add(const CString& source, const CString& target, Kind kind)
{
    m_entries.push_back({source, target, kind});
}

// Copies every entry first and deletes afterwards, because one source usually has several targets
// and must survive until the last of them.
void UserPatMoveList::Run()
{
    // Per source: whether a copy of its size reached the layout folder and
    // the rescue area, and the order of first registration.
    std::map<std::wstring, std::pair<bool, bool>> made;
    std::vector<CString> order;
    for (const Entry& e : m_entries) {
        if (!made.count(e.source.Std()))
            order.push_back(e.source);
        // The entry is made even for a missing source; its flags then stay false and nothing is
        // deleted for it.
        auto& flags = made[e.source.Std()];
        if (!FileExists(e.source) || !CopyFileMkDir(e.source.Std(), e.target.Std(), false))
            continue;
        // A copy counts only if both sizes can be read and agree, which catches a target cut
        // short. A flag once set stays set, so one good copy of each kind is enough.
        const F_Stat source(e.source.Std());
        const F_Stat target(e.target.Std());
        if (source.IsError() || target.IsError() || source.GetSize() != target.GetSize())
            continue;
        (e.kind == kLayout ? flags.first : flags.second) = true;
    }
    DelFileE deletion;
    for (const CString& source : order) {
        const auto& flags = made[source.Std()];
        if (flags.first && flags.second)
            deletion.Add(source);
    }
    // Emptied before the deletion, so that another Run, such as the destructor's, has nothing to
    // repeat.
    m_entries.clear();
    deletion.DeleteAll();
}

// The list is created at the first call, and its exit work is tied to that static object. Callers
// must expect null late in the shutdown.
UserPatMoveList* UserPatMoves()
{
    static ProgramMoves moves;
    return g_movesGone ? nullptr : &moves.list;
}

// --- Renaming -------------------------------------------------------------------------

CString UserPatItemHistoryLine(const wchar_t* oldCode, const wchar_t* newCode, CTime t)
{
    return CString(L"IN_History_TVK_\t") + oldCode + L" -> " + newCode + L"    " +
           LocalTimeText(t, L"%Y/%m/%d %H:%M:%S") + L"\r\n";
}

CString UserPatTvkHistoryBlock(const wchar_t* oldCode, const wchar_t* newCode, CTime t)
{
    return CString(L";BAPat::OnceSaveUserPat\r\n") + oldCode + L" -> " + newCode + L"\r\n" +
           LocalTimeText(t, L"%Y/%m/%d_%H:%M:%S") + L"\r\n";
}

// Both codes must be exactly 8 characters long. The pattern file is copied first, and if that
// fails nothing else is touched. Its companions, found as the old code with any extension, then go
// to the pattern-making folder under the new code.
bool BAPat::OnceSaveUserPat(const wchar_t* oldCode, const wchar_t* newCode)
{
    const CString A = oldCode ? oldCode : L"";
    const CString B = newCode ? newCode : L"";
    if (A.GetLength() != 8 || B.GetLength() != 8 || !IsBareFileTitle(A) || !IsBareFileTitle(B))
        return false;
    const CString U = AddLastSepCS(GetUser_PatData());
    const CString M = AddLastSepCS(GetUser_PatMake());
    const CString D = GetUserPatPath(U + B + L".tvk");
    const CString C = FindPatFile(A);
    if (!IsPathInFolder(D.Std(), U.Std()) || C.IsEmpty() || !FileExists(C) ||
        !CopyFileMkDir(C.Std(), D.Std(), true))
        return false;
    // Taken once, so that both history texts carry the same time.
    const CTime now = CTime::GetCurrentTime();
    const CString folder = GetFolderCS(C);
    CStringArray companions;
    GetFileList(folder, &companions, A + L".*", true);
    for (INT_PTR i = 0; i < companions.GetSize(); ++i) {
        const CString target = M + B + L"." + GetExtCS(companions[i]);
        if (!IsPathInFolder(target.Std(), M.Std()))
            continue;
        CopyFileMkDir(companions[i].Std(), target.Std(), true);
        RescueCopy(companions[i]);
        RescueCopy(target);
    }
    CStringArray items;
    if (GetFileList(folder, &items, L"*.tpg", true) == 1) {
        PrependTextToFile(items[0], UserPatItemHistoryLine(A, B, now));
        RescueCopy(items[0]);
    }
    PrependTextToFile(D, UserPatTvkHistoryBlock(A, B, now));
    // Done after the history block was put in front, so the backup of D includes it.
    RescueCopy(C);
    RescueCopy(D);
    return true;
}
