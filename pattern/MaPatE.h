// The editable pattern: a MaPat with a progress display, thirteen display
// part lists for the editor, an input cursor and an undo and redo history
// of whole pattern copies. The converters build every new pattern as one.
#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "parts/PartsA.h"
#include "pattern/MaPat.h"
#include "pattern/UndoRedo.h"
#include "system/Message.h"

// The estimated bytes a copy of the pattern holds: its records with their
// texts and names (the undo budget counts these).
size_t UndoBytes(const MaPat& pattern);

class MaPatE : public MaPat {
public:
    // The six element lists (faces, variables, size lines, joints,
    // vertices, edges) and seven further layers.
    static constexpr int kDisplayLists = 13;

    MaPatE();
    // The pattern, the history, cursor kind and index; the display lists
    // start empty.
    MaPatE(const MaPatE& other);
    // RemoveAll, the pattern copied, cursor and flags 0, the history
    // assigned; the display lists stay.
    MaPatE& operator=(const MaPatE& other);
    ~MaPatE() override;
    const char* GetClassName() const override { return "MaPatE"; }

    // Copies of display lists 1 to 6.
    virtual PartsA GetFaceParts() const { return Lists[0]; }
    virtual PartsA GetVarSParts() const { return Lists[1]; }
    virtual PartsA GetSizPParts() const { return Lists[2]; }
    virtual PartsA GetMejiParts() const { return Lists[3]; }
    virtual PartsA GetVertParts() const { return Lists[4]; }
    virtual PartsA GetEdgeParts() const { return Lists[5]; }
    // Display lists 7 to 13, for the caller to fill.
    virtual PartsA* GetLayer1() { return &Lists[6]; }
    virtual PartsA* GetLayer2() { return &Lists[7]; }
    virtual PartsA* GetLayer3() { return &Lists[8]; }
    virtual PartsA* GetLayer4() { return &Lists[9]; }
    virtual PartsA* GetLayer5() { return &Lists[10]; }
    virtual PartsA* GetLayer6() { return &Lists[11]; }
    virtual PartsA* GetLayer7() { return &Lists[12]; }

    // Pushes a copy of the pattern with the text, the detail and no note. 1.
    virtual int PushUndo(const CString& text, const CString& detail);
    // Steps the history by the command id (Undo, Redo, other ids 0) from a
    // copy of the pattern and takes the state reached (the polygon cache
    // emptied). 1.
    virtual int UndoRedoCommand(UINT id);
    // Enables or disables the Undo and Redo items.
    virtual bool UpdateUndoRedoUI(CCmdUI* ui) const { return History.UpdateCommandUI(ui); }

    // The label the pattern view draws for variable index: its axis point
    // and "name formula" (with "=evaluated ___ stored" when c evaluates the
    // formula more than 0.01 away from the stored value), blank-padded, at
    // the axis point for an automatic variable, else beside the axis.
    virtual std::unique_ptr<Parts> MakeVarLabelParts(int index, VarCnv& c) const;
    // The editor keeps joint formulas as they are: true, nothing changed.
    bool SetMejiFormula(int, const CString&) override { return true; }

    // The item texts of the current item (kind and index).
    CString GetCurrentSizeName() const;
    CString GetCurrentCaption() const;
    CString GetCurrentValueText() const;
    // Input size i is item i + 1, joint i item i + 11; -1 for other kinds.
    int GetCurrentItemNumber() const;
    // The prompt asking for the current item.
    CString GetCurrentPrompt() const;
    // true when no two size lines share a name; the pairs are drawn into
    // the dimension-check layer and, without a list, shown in the long-text
    // box (logged only where there is no main window).
    bool CheckSameSizeNames(CArray<int, int>* list);
    // A variable from its text line appended (AddVarS); false for an empty
    // line.
    bool ParseVarSLine(const CString& line);

    UndoRedo<MaPat>& GetUndoHistory() { return History; }
    const UndoRedo<MaPat>& GetUndoHistory() const { return History; }
    int GetCursorKind() const { return CursorKind; }
    int GetCursorIndex() const { return CursorIndex; }
    // 0 none, 1 a size line, 2 a joint.
    void SetCursor(int kind, int index)
    {
        CursorKind = kind;
        CursorIndex = index;
    }

private:
    int CursorKind = 0;
    int CursorIndex = 0;
    int Flag1 = 0;
    int Flag2 = 0;
    Message Progress;
    std::array<PartsA, kDisplayLists> Lists;
    UndoRedo<MaPat> History;
};
