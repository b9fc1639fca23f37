// An ordered list of parts with an auto-grow flag and a name: what every
// reader and converter returns.
#pragma once

#include <cstdint>
#include <functional>

#include "geometry/AutoGrowArray.h"
#include "geometry/PartsBase.h"
#include "parts/Parts1.h"
#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/WinGdiTypes.h"

class CWnd;

class PartsA : public CObject, public Parts_A_Base {
public:
    // Auto-grow on, empty, grow-by 10, empty name.
    PartsA();
    // count default parts growing by growBy; auto-grow on exactly when growBy > 0.
    PartsA(int count, int growBy);
    // The flag, every part and the name.
    PartsA(const PartsA& other);
    // Every part (under a progress display) and the name; this list's
    // auto-grow flag stays.
    PartsA& operator=(const PartsA& other);
    ~PartsA() override;

    // Empties the list (the name stays). True.
    virtual bool RemoveAll();
    // A null name is empty. True.
    virtual bool SetName(const wchar_t* name);
    virtual CString GetName() const;

    // Reference to part i: past the end the list grows to i + 1 while
    // auto-grow is on (else CInvalidArgException); a negative index gives a
    // default part of this list's own, reset on each such access.
    Parts1& At(int i) { return m_parts.At(i); }
    // Copy of part i; a default part out of range.
    Parts1 GetAt(int i) const { return m_parts.GetAt(i); }
    int GetSize() const { return m_parts.GetSize(); }
    int GetCount() const { return m_parts.GetSize(); }
    // Appends a copy; the index it got.
    int Add(const Parts1& part);
    // Appends copies of other's parts in order; the count before. Appending
    // the list to itself raises CInvalidArgException and changes nothing.
    int Append(const PartsA& other);
    int GetAutoGrow() const { return m_parts.GetAutoGrow(); }
    void SetAutoGrow(int on) { m_parts.SetAutoGrow(on); }

    // The box over the parts that have vertices and an extent of some size
    // (Parts::GetExtent); (0,0,0)-(1,1,0) when there is none.
    virtual Box3 GetExtent() const;
    // Element counts summed over the parts.
    virtual int GetVertexCount() const;
    virtual int GetText0Count() const;
    virtual int GetLineCount() const;
    virtual int GetCircleCount() const;
    virtual int GetFace0Count() const;
    virtual int GetFace1Count() const;
    virtual int GetFaceCount() const;
    virtual int GetEdgeCount() const;
    virtual int GetPointCount() const;
    virtual int GetTextCount() const;
    virtual int GetTextHCount() const;
    virtual int GetTextVCount() const;
    virtual int GetPoint2Count() const;

    // Each part's Parts1::DrawDC in order under a progress display. True.
    virtual bool MakeDisplayData(CDC* dc, const EyeM& eye, const Map2D& map);
    // Each part's Parts1::DrawGL in order under a progress display. True.
    virtual bool MakeDisplayData2(OpGL& gl, int arg1, int arg2);

    // ---- Transforms ----
    // The Parts transform of the same name on every part in order, unless
    // the argument does nothing (the same exact tests as Parts). True.
    virtual bool Scale3(const P3& factors);
    virtual bool Scale(double factor);
    virtual bool Rotate(const P3& angles);
    virtual bool Mirror(int flagX, int flagY, int flagZ);
    virtual bool Move(const P3& offset);

    // A copy of every part in order; a part of display mode 1 is first made
    // convex and replaced by its display parts (pen, brush, hatch and name
    // kept).
    virtual PartsA ToDisplayPartsA() const;

    // ---- Cleaned mark ----
    // Marks the parts, as they stand, as the result of the face clean-up
    // (the clean-up sets it; it then leaves such parts as they are). Any
    // non-const access to the list drops the mark (At, GetData, Items, a
    // range loop, SetSize, RemoveAll, assigning the list: every edit,
    // transform, load, store and drawing through it), and so does a part
    // appended; a reference or pointer to a part taken before the mark and
    // written through after it goes unseen. A copy or an assignment of the
    // whole list carries the mark.
    void MarkCleaned();
    // Whether the parts are marked and the list unchanged since.
    bool IsCleaned() const;

    // ---- Drawing of the whole list ----
    // Null windows and contexts draw nothing; every one answers true.

    // DrawDefaultEye into a client context of the window over its client
    // rectangle.
    virtual bool DrawFit(CWnd* wnd);
    // DrawWithEye with the eye into a client context of the window over its
    // client rectangle.
    virtual bool DrawInWnd(CWnd* wnd, const EyeM& eye);
    bool DrawWithEye(CWnd* wnd, const EyeM& eye) { return DrawInWnd(wnd, eye); }
    // The preset 'R', or 'n' (from above) when the extent's Z size is
    // exactly 0; then DrawWithEye.
    virtual bool DrawDefaultEye(CDC* dc, const RECT& rect);
    // The extent as the eye (used unchanged) projects it fitted into rect,
    // which the mapping takes as (left, bottom, right, top); then
    // MakeDisplayData.
    virtual bool DrawWithEye(CDC* dc, const RECT& rect, const EyeM& eye);
    bool DrawDC(CDC* dc, const RECT& rect, const EyeM& eye) { return DrawWithEye(dc, rect, eye); }
    // The preset 'R', or 'n' when the extent's Z size is exactly 0.
    int DefaultEyeCode() const;

    // ---- Parts text file ----

    // The list header line and every part's Parts1::ToText, each line ended
    // by CR LF. Names that cannot be carried are changed and logged once
    // (PartsNameText).
    std::wstring ToText() const override;
    using Parts_A_Base::FromText;
    // Replaces the list by the one the lines hold (FromText splits a text
    // and comes here): the header's count, cut to the parts the lines after
    // it can hold (15 lines a part; a negative count reads 0), then each
    // part from its part line, header line and thirteen blocks. Never
    // throws. False when the count was cut, a block runs past the last
    // line, or a part is missing: the list then holds the parts read so far
    // (the last one with what its lines held). Without lines: an empty list,
    // true.
    bool FromLines(PartsLines lines) override;
    // Part count, auto-grow flag, ";\tPartsA\t", "\t\tExporter  Ver.",
    // BuildVersionText, a tab and the program path in double quotes.
    virtual std::wstring HeaderText() const;
    // Token 1 the part count (0 when missing or negative), token 2 the
    // auto-grow flag (0); stores the flag and sizes the list to the count,
    // cut to available. False when it was cut.
    virtual bool ParseHeader(const std::wstring& line, int available);

    // ---- Archive form ----

    // The text form: storing writes ToText by WriteTextCS (Shift-JIS, or FF
    // FE and UTF-16LE); loading reads the rest of the data by ReadTextCS
    // into FromText. 1.
    int Serialize(CArchive& ar) override;
    // Serialize when the archive's file is a parts text file
    // (IsPartsTextArchive); otherwise binary: auto-grow flag u16, part count
    // i32, each part's Parts1::Serialize. Loading empties the list, checks
    // the count against the bytes left (CArchiveException(endOfFile) before
    // sizing) and loads each part into a new default part.
    virtual void SerializeBin(CArchive& ar);

    // The flag and the parts.
    AutoGrowArray<Parts1> m_parts;
    std::wstring m_name;

private:
    // The list's change stamp and part count when marked; m_cleaned false
    // when never marked.
    bool m_cleaned = false;
    uint64_t m_cleanedStamp = 0;
    int m_cleanedCount = 0;

    int SumOver(int (Parts::*count)() const) const;
    // Calls draw on each part in order under the display-data progress.
    void ForEachPartShown(const std::function<void(Parts1&)>& draw);
};
