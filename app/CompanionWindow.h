// Hand-over of a pattern to the companion program: its code is written to
// "HM_CODE.txt" and a command is posted to the companion's window, which is
// only ever a verified window of the same user.
#pragma once

#include <string>

#include "platform/WinTypes.h"

// The companion's window: the handle stored in "Hewmark"/"HWND_Hewmark" when
// it names a live verified window record, else the first verified window
// whose title or class name holds "墓石設計", else "形状入力"; brought to
// the front. Null when there is none.
HWND FindCompanionWindow();
// Restores a minimised window and makes it the foreground window; false for
// no live window.
bool BringWindowToFront(HWND hwnd);
// <temporary folder>\KAVO.tmp\Hewmark\HM_CODE.txt (its folders and today's
// work folder created).
std::wstring GetHandOverFilePath();
// Writes the code as the hand-over file's whole text (UTF-16LE with a mark),
// then NotifyCompanion; false when either fails.
bool HandOverToCompanion(const std::wstring& code);
// Posts WM_COMMAND "CHANGE_HM_CODE" (default 480), lParam 0, to the
// companion; false without a companion or when the post fails.
bool NotifyCompanion();
