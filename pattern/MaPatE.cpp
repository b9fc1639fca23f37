/*
 * Estimates the memory of a pattern copy and carries out copying, moving and undo for the editable
 * pattern. The constructors take the cursor over from the source, while both assignments set
 * cursor and flags to 0. PushUndo hands the present pattern to the history, and UndoRedoCommand
 * copies the state it reaches back into this object.
 */
#include "pattern/MaPatE.h"

namespace {

// Counts the characters without a terminator or any string overhead.
size_t TextBytes(const CString& s)
{
    return size_t(s.GetLength()) * sizeof(wchar_t);
}

template <typename Record> size_t RecordBytes(const Record* r)
{
    return r ? sizeof(Record) + TextBytes(r->GetText()) : 0;
}

// Overload resolution prefers this to the template for faces, so their vertex numbers count too: 4
// vertices add 4 DWORDs, 16 bytes.
size_t RecordBytes(const MaFace* r)
{
    return r ? sizeof(MaFace) + TextBytes(r->GetText()) + size_t(r->GetVertexCount()) * sizeof(DWORD) : 0;
}

template <typename Get> size_t SumRecords(int count, Get get)
{
    size_t bytes = 0;
    for (int i = 0; i < count; ++i)
        bytes += RecordBytes(get(i));
    return bytes;
}

} // namespace

size_t UndoBytes(const MaPat& p)
{
    size_t bytes = sizeof(MaPat) + TextBytes(p.GetHistory()) + TextBytes(p.GetComment());
    bytes += SumRecords(p.GetCompCount(), [&](int i) { return p.GetComp(i); });
    bytes += SumRecords(p.GetFaceCount(), [&](int i) { return p.GetFace(i); });
    bytes += SumRecords(p.GetVarCount(), [&](int i) { return p.GetVarS(i); });
    bytes += SumRecords(p.GetSizPCount(), [&](int i) { return p.GetSizP(i); });
    bytes += SumRecords(p.GetMejiCount(), [&](int i) { return p.GetMeji(i); });
    bytes += SumRecords(p.GetVertCount(), [&](int i) { return p.GetVert(i); });
    bytes += SumRecords(p.GetEdgeCount(), [&](int i) { return p.GetEdge(i); });
    return bytes;
}

MaPatE::MaPatE() = default;

MaPatE::MaPatE(const MaPatE& other) : MaPat(other), CursorKind(other.CursorKind), CursorIndex(other.CursorIndex)
{
    History.Assign(other.History);
}

MaPatE& MaPatE::operator=(const MaPatE& other)
{
    // CopyFrom begins by emptying this pattern, so assigning it to itself would lose the data.
    if (&other == this)
        return *this;
    CopyFrom(other);
    CursorKind = 0;
    CursorIndex = 0;
    Flag1 = 0;
    Flag2 = 0;
    History.Assign(other.History);
    return *this;
}

MaPatE::MaPatE(MaPatE&& other)
    : MaPat(std::move(other)), CursorKind(other.CursorKind), CursorIndex(other.CursorIndex),
      History(std::move(other.History))
{
}

MaPatE& MaPatE::operator=(MaPatE&& other)
{
    if (&other == this)
        return *this;
    // Moves only the base part; other.History is still intact for its own move below.
    MaPat::operator=(std::move(other));
    CursorKind = 0;
    CursorIndex = 0;
    Flag1 = 0;
    Flag2 = 0;
    History = std::move(other.History);
    return *this;
}

MaPatE::~MaPatE() = default;

int MaPatE::PushUndo(const CString& text, const CString& detail)
{
    return History.Push(*this, text, detail, CString());
}

int MaPatE::UndoRedoCommand(UINT id)
{
    // Copies just the MaPat part, so the cursor, display lists and history stay out of the stored
    // state.
    const MaPat current(*this);
    const MaPat reached = History.StepById(current, id, CString());
    // CopyFrom starts from RemoveAll, which empties the polygon cache too.
    CopyFrom(reached);
    return 1;
}
