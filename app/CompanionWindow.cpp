/*
 * Passes a pattern's code to another program's window: the text is saved to a file first, then a
 * command is posted to that window. HandOverToCompanion runs the whole chain, and NotifyCompanion
 * can also be called alone, looking the window up anew each time. Finding the window also brings
 * it to the front, so every successful notification changes what the user sees in the foreground.
 */
#include "app/CompanionWindow.h"

#include <vector>

#include "blocklayout/WorkFolders.h"
#include "platform/Messages.h"
#include "platform/PeerWindows.h"
#include "platform/WindowChannel.h"
#include "platform/Wnd.h"
#include "system/Paths.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "system/TempFolders.h"
#include "system/TextFiles.h"

namespace {

constexpr wchar_t kSection[] = L"Hewmark";

std::wstring TextOf(int (*get)(HWND, wchar_t*, int), HWND hwnd)
{
    // Zero-filled, so a call that fails gives an empty string; a longer text is cut at 1023
    // characters.
    wchar_t buffer[1024] = {};
    get(hwnd, buffer, 1024);
    return buffer;
}

// The first verified peer window whose title or class name holds the text.
HWND PeerWindowHolding(const std::vector<HWND>& peers, const wchar_t* text)
{
    for (HWND peer : peers)
        if (TextOf(GetWindowTextW, peer).find(text) != std::wstring::npos ||
            TextOf(GetClassNameW, peer).find(text) != std::wstring::npos)
            return peer;
    return nullptr;
}

} // namespace

bool BringWindowToFront(HWND hwnd)
{
    if (!hwnd || !IsWindow(hwnd))
        return false;
    WINDOWPLACEMENT placement;
    if (GetWindowPlacement(hwnd, &placement) && placement.showCmd == SW_SHOWMINIMIZED) {
        placement.showCmd = SW_RESTORE;
        SetWindowPlacement(hwnd, &placement);
    }
    SetForegroundWindow(hwnd);
    return true;
}

HWND FindCompanionWindow()
{
    Env env(KAVO_ProfileName());
    const HWND stored = PeerWindowOfRecordHandle(env.GetInt64(kSection, L"HWND_Hewmark", 0));
    if (stored && BringWindowToFront(stored))
        return stored;
    const std::vector<HWND> peers = ListPeerWindows();
    HWND found = PeerWindowHolding(peers, L"墓石設計");
    if (!found)
        found = PeerWindowHolding(peers, L"形状入力");
    if (!found)
        return nullptr;
    // Looked up again by its texts, among verified peers only.
    const std::wstring className = TextOf(GetClassNameW, found), title = TextOf(GetWindowTextW, found);
    // FindWindowW searches all top-level windows, so a window of another program with the same
    // class and title may come back; hence the second peer check.
    const HWND again = FindWindowW(className.c_str(), title.c_str());
    if (!again || !IsPeerWindow(again))
        return nullptr;
    BringWindowToFront(again);
    return again;
}

std::wstring GetHandOverFilePath()
{
    GetDatedWorkFolder();
    const std::wstring folder = MakeKAVOTmpFolder(kSection);
    return folder.empty() ? std::wstring() : GetFolder(folder) + L"\\HM_CODE.txt";
}

bool HandOverToCompanion(const std::wstring& code)
{
    const std::wstring path = GetHandOverFilePath();
    if (path.empty() || !SaveTextUTF16(path, code))
        return false;
    return NotifyCompanion();
}

bool NotifyCompanion()
{
    const HWND companion = FindCompanionWindow();
    if (!companion)
        return false;
    const int id = Env(KAVO_ProfileName()).GetInt(kSection, L"CHANGE_HM_CODE", 480);
    // Posting does not wait: true means the command was queued, not that the companion has read
    // the file.
    return PostMessage(companion, WM_COMMAND, WPARAM(id), 0) != FALSE;
}
