// The records of the DXF entities the DXF reader keeps: one class per kind,
// each holding the group values of one entity as read, its points in world
// coordinates, its extent and its conversion into part elements.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/CObject.h"
#include "platform/RuntimeClass.h"
#include "platform/WinGdiTypes.h"
#include "system/P3.h"

class CDC;
class DxfBlocks;
class DxfInsert;
class EyeM;
class Map2D;
class Parts;
class PartsA;

// ---- Value texts ----
// Parsed from the start of the text: white space (blank, tab, line breaks,
// vertical tab, form feed) skipped, an optional sign, then decimal digits;
// the rest ignored. Independent of the locale.

// The integer; 0 without a leading digit; beyond 32 bits the nearest limit.
int DxfIntOf(std::wstring_view text);
int DxfIntOf(std::string_view text);
// The decimal number (digits, an optional fraction, an optional exponent);
// 0 without a leading digit, and 0 for "nan", "inf", a hexadecimal float and
// a value out of range, so the result is always finite.
double DxfRealOf(std::wstring_view text);
double DxfRealOf(std::string_view text);

// The registered run-time class of a DXF class T named name on base (null
// for a direct CObject); no serialisation, created by T's default
// constructor.
template <typename T> const CRuntimeClass* DxfRuntimeClass(const char* name, const CRuntimeClass* base)
{
    static const CRuntimeClass record{name, 0xFFFF, [] { return static_cast<CObject*>(new T); }, nullptr, base};
    static const CRuntimeClass* const registered = RegisterRuntimeClass(&record);
    return registered;
}

#define DXF_RUNTIME_CLASS(Name)                                                                                       \
public:                                                                                                               \
    static const CRuntimeClass* RuntimeClass();                                                                       \
    const CRuntimeClass* GetRuntimeClass() const override { return RuntimeClass(); }                                  \
    const char* GetClassName() const override { return #Name; }

// The colour and layer of the part that consecutive LINE (or 3DFACE)
// entities of one conversion merge into; unset at its start.
struct DxfRun {
    // Whether an entity of this colour and layer starts a new part: the
    // run is unset or set to others; the run takes them then.
    bool Starts(COLORREF c, const std::wstring& l);

    bool set = false;
    COLORREF color = 0;
    std::wstring layer;
};

class DxfCommon;
class DxfPartOut;

// What one conversion into parts keeps between entities: the runs of LINEs
// and of 3DFACEs, the pen colour of each colour index met, so that the
// palette settings are read once per index and not once per entity, and
// the part being filled.
class DxfPartsState {
public:
    DxfPartsState();
    ~DxfPartsState();
    DxfPartsState(const DxfPartsState&) = delete;
    DxfPartsState& operator=(const DxfPartsState&) = delete;

    // DxfCommon::GetColor of the entity.
    COLORREF ColorOf(const DxfCommon& entity);

    DxfRun lines;
    DxfRun faces;
    // The parts made so far; the list is sized for all of them first.
    int made = 0;
    // The last part made, while entities add to it (see DxfParts.cpp).
    std::unique_ptr<DxfPartOut> out;

private:
    std::unordered_map<int, COLORREF> m_colors;
};

// The fields every entity has: layer ("0"), linetype, colour index (256),
// handle, extrusion direction ((0, 0, 1)) and thickness.
class DxfCommon : public CObject {
    DXF_RUNTIME_CLASS(DxfCommon)
    DxfCommon() = default;

    // Copies layer, linetype, colour, handle, extrusion and thickness.
    virtual void CopyFrom(const DxfCommon& other);
    virtual void SetLayer(const std::wstring& text) { m_layer = text; }
    virtual void SetLinetype(const std::wstring& text) { m_linetype = text; }
    virtual void SetColorText(const std::wstring& text) { m_color = DxfIntOf(text); }
    virtual void SetHandle(const std::wstring& text) { m_handle = text; }
    virtual void SetExtrusionX(const std::wstring& text) { m_extrusion.x = DxfRealOf(text); }
    virtual void SetExtrusionY(const std::wstring& text) { m_extrusion.y = DxfRealOf(text); }
    virtual void SetExtrusionZ(const std::wstring& text) { m_extrusion.z = DxfRealOf(text); }
    virtual void SetThicknessText(const std::wstring& text) { m_thickness = DxfRealOf(text); }
    // The RGB colour of the colour index (taken as 16 bits) by AciToRGB.
    virtual COLORREF GetColor() const;
    virtual std::wstring GetLayer() const { return m_layer; }
    // The world point of the object-coordinate point (x, y, z) by the
    // arbitrary axis algorithm, the extrusion used as stored (not
    // normalised); unchanged for an extrusion of exactly (0, 0, 1).
    virtual P3 ToWorld(double x, double y, double z) const;
    // Draws nothing. True.
    virtual bool Draw(CDC* dc) const;

    std::wstring m_layer = L"0";
    std::wstring m_linetype;
    int m_color = 256;
    std::wstring m_handle;
    P3 m_extrusion{0, 0, 1};
    double m_thickness = 0;

protected:
    // The part an entity's elements go to: with a run, the last part made
    // when the run is set to this entity's colour and layer and a part was
    // made; else the next part (pen colour GetColor, name the layer, its 3D
    // faces not painted by GDI), which the run then names. Its lines and
    // faces are added through the state's DxfPartOut.
    DxfPartOut& TargetPart(PartsA& parts, DxfPartsState& state, DxfRun* run) const;
};

class DxfPoint : public DxfCommon {
    DXF_RUNTIME_CLASS(DxfPoint)
    DxfPoint() = default;
    virtual void SetXText(const std::wstring& text) { m_point.x = DxfRealOf(text); }
    virtual void SetYText(const std::wstring& text) { m_point.y = DxfRealOf(text); }
    virtual void SetZText(const std::wstring& text) { m_point.z = DxfRealOf(text); }
    virtual P3 GetPoint() const { return m_point; }
    // Both corners the point. True.
    virtual bool GetMinMax(P3& min, P3& max) const;
    // Each entity's drawing on dc: a world point goes through the eye's
    // projection and the mapping to device pixels. Lines are drawn with a
    // solid pen of width 1 in GetColor when keepPen is 0 (the previous pen
    // selected back afterwards), else with the pen dc holds. True.
    // A POINT draws one line from the point along its extrusion times its
    // thickness, nothing without a thickness (the transform unused).
    virtual bool DrawView(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen, const DxfInsert& transform) const;

    P3 m_point;
};

// A circle: centre in the point, radius. Converted into 36 lines (109 with
// a thickness), not through the transform.
class DxfCircle : public DxfPoint {
    DXF_RUNTIME_CLASS(DxfCircle)
    DxfCircle() = default;
    virtual void SetRadiusText(const std::wstring& text) { m_radius = DxfRealOf(text); }
    virtual bool AddToParts(Parts& parts, const DxfInsert& transform) const;
    // A new part of its own holding AddToParts. True.
    virtual bool AppendToPartsA(PartsA& parts, const DxfInsert& transform, DxfPartsState& state) const;
    // The ring through the samples of AddToParts, closed; with a thickness
    // also the top ring, closed too, and a line from each sample up to it
    // (the transform unused).
    bool DrawView(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen, const DxfInsert& transform) const override;

    double m_radius = 0;

protected:
    using Degrees = std::array<double, 36>;
    // 0, 10, ..., 350.
    static Degrees RingDegrees();
    // The 36 sample points at the angles in degrees: ring[i] on the
    // centre's plane and, with a thickness, top[i] raised by it, both by
    // ToWorld (top left as it is without one).
    void Samples(const Degrees& degrees, std::array<P3, 36>& ring, std::array<P3, 36>& top) const;
    // A line between consecutive samples and from each ring sample to its
    // top one; closed: also the last P to the first, the last Q to the
    // first and P(0) to Q(0).
    template <typename Out> void AddSamples(Out& out, const Degrees& degrees, bool close) const;
    // The drawing of DrawView over the samples; without close the rings
    // stay open.
    void DrawSamples(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen, const Degrees& degrees,
                     bool close) const;
};

// An arc from the start to the end angle (degrees, counter-clockwise).
class DxfArc : public DxfCircle {
    DXF_RUNTIME_CLASS(DxfArc)
    DxfArc() = default;
    virtual void SetStartAngleText(const std::wstring& text) { m_startAngle = DxfRealOf(text); }
    virtual void SetEndAngleText(const std::wstring& text) { m_endAngle = DxfRealOf(text); }
    // 36 samples 10 degrees apart from the start; a sample past the end
    // (the end + 360 when the start is the greater) lies at the end.
    bool AddToParts(Parts& parts, const DxfInsert& transform) const override;
    bool AppendToPartsA(PartsA& parts, const DxfInsert& transform, DxfPartsState& state) const override;
    // As a CIRCLE over the samples of AddToParts, without closing lines.
    bool DrawView(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen, const DxfInsert& transform) const override;

    double m_startAngle = 0;
    double m_endAngle = 0;

private:
    Degrees SampleDegrees() const;
};

class DxfVertex : public DxfPoint {
    DXF_RUNTIME_CLASS(DxfVertex)
    DxfVertex() = default;
    virtual void SetFlagsText(const std::wstring& text) { m_flags = DxfIntOf(text); }
    virtual void SetIndex1Text(const std::wstring& text) { m_index[0] = DxfIntOf(text); }
    virtual void SetIndex2Text(const std::wstring& text) { m_index[1] = DxfIntOf(text); }
    virtual void SetIndex3Text(const std::wstring& text) { m_index[2] = DxfIntOf(text); }
    virtual void SetIndex4Text(const std::wstring& text) { m_index[3] = DxfIntOf(text); }
    // Draws nothing. True.
    virtual bool DrawSimple(CDC* dc, const EyeM& eye, const Map2D& map) const;

    int m_flags = 0;
    int m_index[4] = {0, 0, 0, 0};
};

// A block reference: insertion point in the point, block name, scales
// (1, 1, 1) and rotation. A new one is the identity transform.
class DxfInsert : public DxfPoint {
    DXF_RUNTIME_CLASS(DxfInsert)
    DxfInsert() = default;
    virtual void SetBlockName(const std::wstring& text) { m_blockName = text; }
    virtual void SetFollowText(const std::wstring& text) { m_follow = DxfIntOf(text); }
    virtual void SetXScaleText(const std::wstring& text) { m_scale.x = DxfRealOf(text); }
    virtual void SetYScaleText(const std::wstring& text) { m_scale.y = DxfRealOf(text); }
    virtual void SetZScaleText(const std::wstring& text) { m_scale.z = DxfRealOf(text); }
    virtual void SetRotationText(const std::wstring& text) { m_rotation = DxfRealOf(text); }
    // p turned by the rotation about the origin, scaled, then moved by the
    // insertion point (the block's base point plays no part).
    virtual P3 TransformPoint(const P3& p) const;
    // Blocks are not expanded: nothing is added (the conversion counts the
    // INSERTs in its log line instead). True.
    virtual bool AddToParts(Parts& parts, const DxfBlocks& blocks) const;
    virtual bool AppendToPartsA(PartsA& parts, const DxfBlocks& blocks) const;
    // Blocks are not drawn either. True.
    virtual bool DrawBlock(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen, const DxfBlocks& blocks) const;

    std::wstring m_blockName;
    int m_follow = 0;
    P3 m_scale{1, 1, 1};
    double m_rotation = 0;
};

class DxfLine : public DxfCommon {
    DXF_RUNTIME_CLASS(DxfLine)
    DxfLine() = default;
    virtual void SetStartXText(const std::wstring& text) { m_start.x = DxfRealOf(text); }
    virtual void SetStartYText(const std::wstring& text) { m_start.y = DxfRealOf(text); }
    virtual void SetStartZText(const std::wstring& text) { m_start.z = DxfRealOf(text); }
    virtual void SetEndXText(const std::wstring& text) { m_end.x = DxfRealOf(text); }
    virtual void SetEndYText(const std::wstring& text) { m_end.y = DxfRealOf(text); }
    virtual void SetEndZText(const std::wstring& text) { m_end.z = DxfRealOf(text); }
    // Per axis the smaller and the larger of start and end. True.
    virtual bool GetMinMax(P3& min, P3& max) const;
    // The line through the transform; with a thickness t also end to
    // end + tN, on to start + tN and back to the start (N the extrusion as
    // stored, added to the untransformed points). True.
    virtual bool AddToParts(Parts& parts, const DxfInsert& transform) const;
    // Into the last part when the state's LINE run has this colour and
    // layer, else into a new part (see DxfCommon::TargetPart). True.
    virtual bool AppendToPartsA(PartsA& parts, const DxfInsert& transform, DxfPartsState& state) const;
    // The line through the transform; with a thickness t on from the end
    // to end + tN, start + tN and back to the start, as AddToParts.
    virtual bool DrawView(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen, const DxfInsert& transform) const;

    P3 m_start;
    P3 m_end;
};

// A SOLID: its extent covers the first two corners only; never converted.
class DxfSolid : public DxfLine {
    DXF_RUNTIME_CLASS(DxfSolid)
    DxfSolid() = default;
    virtual void SetThirdXText(const std::wstring& text) { m_third.x = DxfRealOf(text); }
    virtual void SetThirdYText(const std::wstring& text) { m_third.y = DxfRealOf(text); }
    virtual void SetThirdZText(const std::wstring& text) { m_third.z = DxfRealOf(text); }
    virtual void SetFourthXText(const std::wstring& text) { m_fourth.x = DxfRealOf(text); }
    virtual void SetFourthYText(const std::wstring& text) { m_fourth.y = DxfRealOf(text); }
    virtual void SetFourthZText(const std::wstring& text) { m_fourth.z = DxfRealOf(text); }
    // Draws nothing. True.
    bool DrawView(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen, const DxfInsert& transform) const override;

    P3 m_third;
    P3 m_fourth;
};

class Dxf3dface : public DxfSolid {
    DXF_RUNTIME_CLASS(Dxf3dface)
    Dxf3dface() = default;
    virtual void SetEdgeFlagsText(const std::wstring& text) { m_edgeFlags = DxfIntOf(text); }
    // Per axis the smallest and largest of the four corners. True.
    bool GetMinMax(P3& min, P3& max) const override;
    // Parts::AddQuad of the four corners through the transform (edge flags
    // unused). True.
    bool AddToParts(Parts& parts, const DxfInsert& transform) const override;
    bool AppendToPartsA(PartsA& parts, const DxfInsert& transform, DxfPartsState& state) const override;
    // The outline through the four corners through the transform and back
    // to the first (edge flags unused).
    bool DrawView(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen, const DxfInsert& transform) const override;

    int m_edgeFlags = 0;
};

// A TEXT: insertion point in the start, alignment point in the end.
class DxfText : public DxfLine {
    DXF_RUNTIME_CLASS(DxfText)
    DxfText() = default;
    virtual void SetText(const std::wstring& text) { m_text = text; }
    virtual void SetHorzJustText(const std::wstring& text) { m_horzJust = DxfIntOf(text); }
    virtual void SetVertJustText(const std::wstring& text) { m_vertJust = DxfIntOf(text); }
    virtual void SetHeightText(const std::wstring& text) { m_height = DxfRealOf(text); }
    virtual void SetXScaleText(const std::wstring& text) { m_xScale = DxfRealOf(text); }
    virtual void SetRotationText(const std::wstring& text) { m_rotation = DxfRealOf(text); }
    virtual void SetObliqueText(const std::wstring& text) { m_oblique = DxfRealOf(text); }
    // A horizontal text centred on its box: the insertion point plus
    // (h w n / 2, h / 2) turned by the rotation (w the x-scale, 0.5 when
    // 0; n the display width), z 0, through the transform; size values
    // h x-scale (the stored one), h, rotation, negated oblique angle. True.
    bool AddToParts(Parts& parts, const DxfInsert& transform) const override;
    // Always a new part. True.
    bool AppendToPartsA(PartsA& parts, const DxfInsert& transform, DxfPartsState& state) const override;
    // The text in a font of the height h times the mapping's scale in
    // pixels (width x-scale times that, 0 the face's own width), turned by
    // the rotation, the lightest weight of the Japanese face; its cell's
    // top left is the projected insertion point raised by h in view units
    // and turned about it by the rotation. The text colour is GetColor
    // unless keepPen (set back afterwards); the cells are left unfilled,
    // and dc keeps that background mode.
    bool DrawView(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen, const DxfInsert& transform) const override;

    std::wstring m_text;
    int m_horzJust = 0;
    int m_vertJust = 0;
    double m_height = 0;
    double m_xScale = 0; // 0, not 1, when code 41 is absent
    double m_rotation = 0;
    double m_oblique = 0;
};

class DxfSeqend : public DxfCommon {
    DXF_RUNTIME_CLASS(DxfSeqend)
    DxfSeqend() = default;
    // Draws nothing. True.
    virtual bool DrawSimple(CDC* dc, const EyeM& eye, const Map2D& map) const;
};

class DxfEndblk : public DxfCommon {
    DXF_RUNTIME_CLASS(DxfEndblk)
    DxfEndblk() = default;
    // Draws nothing. True.
    virtual bool DrawSimple(CDC* dc, const EyeM& eye, const Map2D& map) const;
};

// A POLYLINE with its vertices (in file order) and its SEQEND record.
class DxfPolyline : public DxfCommon {
    DXF_RUNTIME_CLASS(DxfPolyline)
    DxfPolyline() = default;

    // Empties this polyline, then copies every field, vertex and the end record.
    virtual void Assign(const DxfPolyline& other);
    virtual void RemoveVertices();
    virtual void SetElevXText(const std::wstring& text) { m_elev.x = DxfRealOf(text); }
    virtual void SetElevYText(const std::wstring& text) { m_elev.y = DxfRealOf(text); }
    virtual void SetElevZText(const std::wstring& text) { m_elev.z = DxfRealOf(text); }
    // Appends a copy of the vertex and counts it.
    virtual void AddVertex(const DxfVertex& vertex);
    virtual void SetFollowText(const std::wstring& text) { m_follow = DxfIntOf(text); }
    virtual void SetFlagsText(const std::wstring& text) { m_flags = DxfIntOf(text); }
    virtual void SetMCountText(const std::wstring& text) { m_mCount = DxfIntOf(text); }
    virtual void SetNCountText(const std::wstring& text) { m_nCount = DxfIntOf(text); }
    // Copies the common fields of the SEQEND record into the end record.
    virtual void SetSeqend(const DxfSeqend& seqend) { m_seqend.CopyFrom(seqend); }
    // Lines between the vertices as stored (no elevation, bulge or width;
    // the transform unused): by flag 16 the rows and columns of an M x N
    // mesh, by flag 64 the first M vertices, by flag 1 all closed, else all
    // open. Each run starts with a zero-length line at its first vertex.
    // Only vertices that exist are taken: M or N below 1 gives no rows or
    // columns, and a mesh larger than its vertex list stops at its end. True.
    virtual bool AddToParts(Parts& parts, const DxfInsert& transform) const;
    // A new part of its own holding AddToParts. True.
    virtual bool AppendToPartsA(PartsA& parts, const DxfInsert& transform, DxfPartsState& state) const;
    // Draws nothing. True.
    virtual bool DrawView(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen, const DxfInsert& transform) const;

    P3 m_elev;
    int m_follow = 0;
    int m_flags = 0;
    int m_mCount = 0;
    int m_nCount = 0;
    int m_vertexCount = 0;
    std::vector<DxfVertex> m_vertices;
    DxfSeqend m_seqend;
};
