// An undo and redo history of whole copies of a document (snapshots), one
// per edit, each with a menu text and a note. `position` is the index of the
// current state; `redoCount` the number of entries from it to the end.
//
// The snapshots are kept within a byte budget (UndoBytes of each copy plus
// its texts; 512 MiB unless set): a push that passes it drops the oldest
// entries first, and undo then stops at the oldest kept state.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/CString.h"
#include "platform/CmdUI.h"
#include "platform/Collections.h"
#include "system/Message.h"

// The menu text stored with the snapshot of the newest state.
inline constexpr const wchar_t* kUndoNewest = L"最新";

template <typename T> class UndoRedo {
public:
    static constexpr size_t kDefaultBudget = size_t(512) << 20;

    UndoRedo() = default;
    UndoRedo(const UndoRedo& other) { CopyFrom(other); }
    UndoRedo& operator=(const UndoRedo& other)
    {
        Assign(other);
        return *this;
    }
    // Takes other's entries, counters and budget; other is left reset.
    UndoRedo(UndoRedo&& other) noexcept { Take(other); }
    UndoRedo& operator=(UndoRedo&& other) noexcept
    {
        if (&other != this) {
            Reset();
            Take(other);
        }
        return *this;
    }
    virtual ~UndoRedo() { Reset(); }

    // Resets, then copies the lists, the counters and the budget; this
    // history (a reference: a copy by value would copy every snapshot again).
    virtual UndoRedo& Assign(const UndoRedo& other)
    {
        if (&other != this) {
            Reset();
            CopyFrom(other);
        }
        return *this;
    }

    // n > 0 drops the undo part (the redo part moves to the front), n < 0
    // the redo part, 0 nothing. A copy of the pattern.
    virtual T Clear(const T& pattern, int n)
    {
        if (n > 0)
            DropUndoPart();
        else if (n < 0) {
            CutTo(position);
            redoCount = 0;
        }
        return T(pattern);
    }

    // No entries, both counters 0. 1.
    virtual int Reset()
    {
        texts.RemoveAll();
        notes.RemoveAll();
        snapshots.clear();
        sizes.clear();
        total = 0;
        position = 0;
        redoCount = 0;
        dropped = false;
        return 1;
    }

    virtual int GetCount() const { return int(snapshots.size()); }
    virtual int GetPosition() const { return position; }
    virtual int GetRedoCount() const { return redoCount; }

    // Records the state before an edit: the text gets the detail appended
    // (after a tab, or as ' "detail"' when there is a note); the redo part
    // is dropped, then the oldest entries while the budget is passed. 1.
    virtual int Push(const T& pattern, const CString& text, const CString& detail, const CString& note)
    {
        CString label = text;
        if (!text.IsEmpty() && !detail.IsEmpty())
            label += note.IsEmpty() ? L"\t" + detail : L" \"" + detail + L"\"";
        Store(position, pattern, label, note);
        ++position;
        CutTo(position);
        redoCount = 0;
        KeepWithinBudget();
        return 1;
    }

    // The step is not 0 and position - step indexes the texts.
    virtual bool CanStep(int step) const
    {
        const int i = position - step;
        return step != 0 && i >= 0 && i < int(texts.GetSize());
    }

    virtual CString GetMenuText(int step) const
    {
        if (step == 0)
            return L"??? 0 ???";
        const int i = position - step;
        const int r = redoCount + step;
        if (i >= 0 && i < int(texts.GetSize()))
            return texts.GetAt(step > 0 ? i : i - 1);
        // After the budget dropped entries there is more history than is kept.
        if (position <= 0 && i == -1 && !dropped)
            return L"元に戻す情報はありません";
        if (redoCount <= 0 && r == -1)
            return L"やり直しの情報はありません";
        if (i == -1)
            return L"これ以上の元に戻す情報はありません";
        if (r == 0)
            return L"これ以上のやり直しの情報はありません";
        return CString(L' ', 16);
    }

    virtual CString GetNoteText(int step) const
    {
        if (step == 0)
            return L"??? 0 ???";
        const int i = position - step;
        return i >= 0 && i < int(notes.GetSize()) ? notes.GetAt(i) : CString();
    }

    // Enables Undo when a step of 1 can be made, Redo for -1; true. Any
    // other command is disabled and shows the text of a step of 0; false.
    virtual bool UpdateCmdUI(CCmdUI* ui) const
    {
        if (ui->m_nID == ID_EDIT_UNDO || ui->m_nID == ID_EDIT_REDO) {
            ui->Enable(CanStep(ui->m_nID == ID_EDIT_UNDO ? 1 : -1));
            return true;
        }
        ui->Enable(FALSE);
        ui->SetText(GetMenuText(0));
        return false;
    }

    // The command id is the low word of the message's wParam.
    virtual T StepByMessage(const T& pattern, const MSG& message, const CString& note)
    {
        return StepByCommand(pattern, LOWORD(DWORD(message.wParam)), note);
    }
    virtual T StepByCommand(const T& pattern, WORD id, const CString& note) { return StepById(pattern, id, note); }
    // Undo steps 1, Redo -1, any other id 0.
    virtual T StepById(const T& pattern, UINT id, const CString& note)
    {
        const int step = id == ID_EDIT_UNDO ? 1 : id == ID_EDIT_REDO ? -1 : 0;
        return Step(pattern, step, note);
    }

    // The state reached by the step (1 undo, -1 redo, 0 the current one).
    // The first step after a push keeps the current state as the newest.
    virtual T Step(const T& pattern, int step, const CString& note)
    {
        if (redoCount <= 0) {
            Store(position, pattern, kUndoNewest, note);
            ++redoCount;
        }
        position -= step;
        redoCount += step;
        const int count = GetCount();
        if (position < 0)
            position = 0;
        if (position >= count)
            position = count - 1;
        redoCount = count - position;
        return T(*snapshots[size_t(position)]);
    }

    // The byte budget of the snapshots (tests and callers with other needs).
    void SetBudget(size_t bytes) { budget = bytes; }
    size_t GetBudget() const { return budget; }
    // The estimated bytes held.
    size_t GetBytes() const { return total; }
    // The text of entry i (CInvalidArgException outside the list).
    CString GetText(int i) const { return texts.GetAt(i); }

private:
    void CopyFrom(const UndoRedo& other)
    {
        texts.Copy(other.texts);
        notes.Copy(other.notes);
        for (const auto& s : other.snapshots)
            snapshots.push_back(std::make_unique<T>(*s));
        sizes = other.sizes;
        total = other.total;
        budget = other.budget;
        position = other.position;
        redoCount = other.redoCount;
        dropped = other.dropped;
    }

    void Take(UndoRedo& other) noexcept
    {
        texts = std::move(other.texts);
        notes = std::move(other.notes);
        snapshots = std::move(other.snapshots);
        sizes = std::move(other.sizes);
        total = other.total;
        budget = other.budget;
        position = other.position;
        redoCount = other.redoCount;
        dropped = other.dropped;
        other.Reset();
    }

    static size_t EntryBytes(const T& pattern, const CString& text, const CString& note)
    {
        return UndoBytes(pattern) + size_t(text.GetLength() + note.GetLength()) * sizeof(wchar_t);
    }

    // Entry i, growing the lists by one when i is their end.
    void Store(int i, const T& pattern, const CString& text, const CString& note)
    {
        const size_t bytes = EntryBytes(pattern, text, note);
        auto copy = std::make_unique<T>(pattern);
        if (size_t(i) < snapshots.size()) {
            total -= sizes[size_t(i)];
            snapshots[size_t(i)] = std::move(copy);
            sizes[size_t(i)] = bytes;
        } else {
            snapshots.push_back(std::move(copy));
            sizes.push_back(bytes);
        }
        total += bytes;
        texts.SetAtGrow(i, text);
        notes.SetAtGrow(i, note);
    }

    void CutTo(int count)
    {
        while (int(snapshots.size()) > count) {
            total -= sizes.back();
            sizes.pop_back();
            snapshots.pop_back();
        }
        texts.SetSize(count);
        notes.SetSize(count);
    }

    // Removes the first n entries of the three lists; position follows.
    void DropFront(int n)
    {
        for (int k = 0; k < n; ++k)
            total -= sizes[size_t(k)];
        snapshots.erase(snapshots.begin(), snapshots.begin() + n);
        sizes.erase(sizes.begin(), sizes.begin() + n);
        texts.RemoveAt(0, n);
        notes.RemoveAt(0, n);
        position -= n;
    }

    void DropUndoPart()
    {
        Message progress;
        progress.SetTextRange(L"UndoRedo::Clear()....", redoCount, 0x008000);
        int kept = 0;
        for (int i = 0; i < redoCount && position + i < GetCount(); ++i, ++kept)
            progress.Step();
        DropFront(position);
        CutTo(kept);
        position = 0;
    }

    // The newest entry stays whatever its size.
    void KeepWithinBudget()
    {
        int n = 0;
        size_t bytes = total;
        while (bytes > budget && n + 1 < GetCount())
            bytes -= sizes[size_t(n++)];
        if (n > 0) {
            DropFront(n);
            dropped = true;
        }
    }

    CStringArray texts;
    CStringArray notes;
    std::vector<std::unique_ptr<T>> snapshots;
    std::vector<size_t> sizes;
    size_t total = 0;
    size_t budget = kDefaultBudget;
    int position = 0;
    int redoCount = 0;
    // Entries were dropped to keep the budget.
    bool dropped = false;
};
