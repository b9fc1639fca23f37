// An ordered list of parts with an auto-grow flag and a name: what every
// reader and converter returns.
#pragma once

#include <functional>

#include "geometry/AutoGrowArray.h"
#include "parts/Parts1.h"
#include "platform/CObject.h"
#include "platform/CString.h"

class PartsA : public CObject {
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

    // ToText, FromText, HeaderText, ParseHeader and Serialize (with the
    // Parts_A_Base base) are added with the parts file, ToDisplayPartsA with
    // the convex display copy, DrawFit, DrawInWnd, DrawDefaultEye and
    // DrawWithEye with the view.

    // The flag and the parts.
    AutoGrowArray<Parts1> m_parts;
    std::wstring m_name;

private:
    int SumOver(int (Parts::*count)() const) const;
    // Calls draw on each part in order under the display-data progress.
    void ForEachPartShown(const std::function<void(Parts1&)>& draw);
};
