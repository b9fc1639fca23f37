// The editable pattern: a MaPat with a progress display, thirteen display
// part lists for the editor, an input cursor and an undo and redo history
// of whole pattern copies. The converters build every new pattern as one.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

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
    // The same as the copies, with the records and the history taken over;
    // other is left empty (as after RemoveAll, with no history).
    MaPatE(MaPatE&& other);
    MaPatE& operator=(MaPatE&& other);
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
    // The Undo and Redo items' state from the history.
    virtual bool UpdateCmdUI(CCmdUI* ui) const { return History.UpdateCmdUI(ui); }

    // --- Drawing (conversion/MaPatDraw.cpp) -------------------------------------
    // Each drawer sorts its records into axis classes (parts coloured by
    // "MaPat\DrawColor", filled by the "MaPat\DrawFlags" switches), draws
    // the classes that suit the eye's preset and keeps the parts as its
    // display list. The parts are built again only when the pattern or the
    // settings changed since the last call. 1.
    // The base drawing under a dotted pen (silver 0.3 mm, or 0.6 mm of the
    // background colour once the component parts are cached or the pattern
    // needs the 2007 format), the drawers "MaPat\DrawFlags" switches on
    // (the lists of the others emptied), then the check layers on top. 1.
    int Draw(CDC* dc, const EyeM* eye, const Map2D* map) override;
    virtual int DrawFace(CDC* dc, const EyeM* eye, const Map2D* map);
    virtual int DrawVarS(CDC* dc, const EyeM* eye, const Map2D* map);
    virtual int DrawSizP(CDC* dc, const EyeM* eye, const Map2D* map);
    virtual int DrawMeji(CDC* dc, const EyeM* eye, const Map2D* map);
    virtual int DrawVert(CDC* dc, const EyeM* eye, const Map2D* map);
    virtual int DrawEdge(CDC* dc, const EyeM* eye, const Map2D* map);

    // --- Current item (conversion/MaPatCurrentItem.cpp) -----------------------

    // Kind 1 (an input size) only with an index below the input size count;
    // other kinds as given. true when set.
    bool SetCurrentItem(int kind, WORD index);
    // Item number 0 nothing chosen, 1..count input size number - 1, up to 10
    // the last input size (false without one), above 10 nothing chosen.
    bool SelectItemNo(WORD number);
    // The next input size, from the last (or another kind) the first; with
    // none the item becomes (0, -1) and false.
    bool NextSizeItem();
    // The formula of the current input size's variable; false for another
    // kind or when it cannot be set.
    bool SetCurrentValueText(const CString& text);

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

    // --- Checks (conversion/MaPatEdgeCheck.cpp, MaPatFaceCheck.cpp,
    // MaPatDataCheck.cpp); each returns 1 when nothing was found and shows its
    // report through ShowLessMsgBox only when the caller passed no list.

    // Edges on no face (not 'l' or 'a') and repeated edges go to unneeded,
    // face sides without an edge as vertex pairs to missing; marked in the
    // edge-check layer.
    virtual int CheckEdges(CDWordArray* unneeded, CDWordArray* missing);
    // The same without showing: the report is handed back.
    int CheckEdges(CDWordArray* unneeded, CDWordArray* missing, CString& report);
    // CheckEdges; when it finds something the unneeded edges are collapsed
    // and the missing ones added (false).
    virtual bool CheckAndRepairEdges();
    // Faces to divide, repeated loops, same-direction neighbours, sides
    // without a neighbour, vertices on a straight run, faces that are lines
    // or have too few vertices; faces to delete go to the list.
    virtual int CheckFaces(CDWordArray* list);
    int CheckFaces(CDWordArray* list, CString& report);
    // CheckFaces; the listed faces deleted (false when there were any).
    virtual bool CheckAndRepairFaces();
    // One face from the listed faces' loops joined (sides walked there and
    // back removed); the listed faces deleted. 1.
    virtual int MergeFaces(const CArray<int, int>& list);
    // A face through the vertices at the points, ordered along the faces'
    // sides when they chain, with its missing edges; false when no vertex
    // lies at the points.
    virtual bool AddFaceAtPoints(const P3A& points);
    // Joints sharing a name or without a face; the list pointer only says
    // whether the report is shown.
    virtual int CheckJoints(CArray<int, int>* list);
    int CheckJoints(CArray<int, int>* list, CString& report);

    PartsA* GetFaceCheckLayer() { return &Lists[6]; }
    PartsA* GetJointCheckLayer() { return &Lists[9]; }
    PartsA* GetVertexCheckLayer() override { return &Lists[10]; }
    PartsA* GetEdgeCheckLayer() { return &Lists[11]; }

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
    // What a drawer's display list was built from: the pattern's change
    // count and the drawer's settings.
    struct DrawStamp {
        unsigned generation = ~0u;
        std::vector<int> settings;
    };
    // true when list k must be built again; the stamp is taken.
    bool NeedsRebuild(int k, std::vector<int> settings);
    std::array<DrawStamp, 6> Stamps;
    int CursorKind = 0;
    int CursorIndex = 0;
    int Flag1 = 0;
    int Flag2 = 0;
    Message Progress;
    std::array<PartsA, kDisplayLists> Lists;
    UndoRedo<MaPat> History;
};
