// The DXF document as the DXF reader keeps it: header values, tables,
// block definitions and entity lists. Every list owns its records, in file
// order; a second section of one kind replaces the first.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "cad/DxfCommon.h"

// An entity list: records appended in file order stay where they are (no
// copying as it grows), and a conversion that consumes the document frees
// them from the front as it goes.
template <typename T> using DxfList = std::deque<T>;

// The extent and limits of the HEADER section, all 0 in a new header.
class DxfHeader {
public:
    void SetExtMinX(const std::wstring& text) { m_extMin.x = DxfRealOf(text); }
    void SetExtMinY(const std::wstring& text) { m_extMin.y = DxfRealOf(text); }
    void SetExtMinZ(const std::wstring& text) { m_extMin.z = DxfRealOf(text); }
    void SetExtMaxX(const std::wstring& text) { m_extMax.x = DxfRealOf(text); }
    void SetExtMaxY(const std::wstring& text) { m_extMax.y = DxfRealOf(text); }
    void SetExtMaxZ(const std::wstring& text) { m_extMax.z = DxfRealOf(text); }
    void SetLimMinX(const std::wstring& text) { m_limMin.x = DxfRealOf(text); }
    void SetLimMinY(const std::wstring& text) { m_limMin.y = DxfRealOf(text); }
    void SetLimMaxX(const std::wstring& text) { m_limMax.x = DxfRealOf(text); }
    void SetLimMaxY(const std::wstring& text) { m_limMax.y = DxfRealOf(text); }
    void SetExtMin(const P3& p) { m_extMin = p; }
    void SetExtMax(const P3& p) { m_extMax = p; }
    P3 GetExtMin() const { return m_extMin; }
    P3 GetExtMax() const { return m_extMax; }

    P3 m_extMin;
    P3 m_extMax;
    P2 m_limMin;
    P2 m_limMax;
};

// A table entry: name (code 2) and flags (code 70).
class DxfTCommon : public CObject {
    DXF_RUNTIME_CLASS(DxfTCommon)
    DxfTCommon() = default;
    // Copies name and flags.
    virtual void CopyFrom(const DxfTCommon& other);
    virtual void SetName(const std::wstring& text) { m_name = text; }
    virtual void SetFlagsText(const std::wstring& text) { m_flags = DxfIntOf(text); }
    // Does nothing.
    virtual void SetOtherText(const std::wstring&) {}
    virtual std::wstring GetName() const { return m_name; }
    // Draws nothing. True.
    virtual bool Draw(CDC* dc) const;

    std::wstring m_name;
    int m_flags = 0;
};

class DxfAppid : public DxfTCommon {
    DXF_RUNTIME_CLASS(DxfAppid)
};
class DxfDimstyle : public DxfTCommon {
    DXF_RUNTIME_CLASS(DxfDimstyle)
};
class DxfLtype : public DxfTCommon {
    DXF_RUNTIME_CLASS(DxfLtype)
};
class DxfStyle : public DxfTCommon {
    DXF_RUNTIME_CLASS(DxfStyle)
};
class DxfUcs : public DxfTCommon {
    DXF_RUNTIME_CLASS(DxfUcs)
};
class DxfView : public DxfTCommon {
    DXF_RUNTIME_CLASS(DxfView)
};

class DxfLayer : public DxfTCommon {
    DXF_RUNTIME_CLASS(DxfLayer)
    virtual void SetLinetype(const std::wstring& text) { m_linetype = text; }
    virtual void SetColorText(const std::wstring& text) { m_color = DxfIntOf(text); }

    std::wstring m_linetype;
    int m_color = 0;
};

class DxfVport : public DxfTCommon {
    DXF_RUNTIME_CLASS(DxfVport)
    virtual void SetViewDirX(const std::wstring& text) { m_viewDir.x = DxfRealOf(text); }
    virtual void SetViewDirY(const std::wstring& text) { m_viewDir.y = DxfRealOf(text); }
    virtual void SetViewDirZ(const std::wstring& text) { m_viewDir.z = DxfRealOf(text); }
    virtual void SetTargetX(const std::wstring& text) { m_target.x = DxfRealOf(text); }
    virtual void SetTargetY(const std::wstring& text) { m_target.y = DxfRealOf(text); }
    virtual void SetTargetZ(const std::wstring& text) { m_target.z = DxfRealOf(text); }
    virtual P3 GetViewDir() const { return m_viewDir; }
    virtual P3 GetTarget() const { return m_target; }
    void Assign(const DxfVport& other) { *this = other; }

    P3 m_viewDir;
    P3 m_target;
};

// One TABLE: its own name and flags, and eight entry lists. An entry goes
// into the list of its own kind whatever the table's name.
class DxfTable : public DxfTCommon {
    DXF_RUNTIME_CLASS(DxfTable)
    void Assign(const DxfTable& other);
    void RemoveAll();
    // Draw of every entry, list by list; nothing is drawn. True.
    bool Draw(CDC* dc) const override;
    bool AddAppid(const DxfAppid& e) { return Push(m_appids, e); }
    bool AddDimstyle(const DxfDimstyle& e) { return Push(m_dimstyles, e); }
    bool AddLtype(const DxfLtype& e) { return Push(m_ltypes, e); }
    bool AddLayer(const DxfLayer& e) { return Push(m_layers, e); }
    bool AddStyle(const DxfStyle& e) { return Push(m_styles, e); }
    bool AddUcs(const DxfUcs& e) { return Push(m_ucss, e); }
    bool AddView(const DxfView& e) { return Push(m_views, e); }
    bool AddVport(const DxfVport& e) { return Push(m_vports, e); }
    int GetVportCount() const { return int(m_vports.size()); }
    // The view direction (target) of the first VPORT named exactly
    // "*ACTIVE"; (0, 0, 1) ((0, 0, 0)) when none is.
    P3 GetActiveViewDir() const;
    P3 GetActiveViewTarget() const;

    std::vector<DxfAppid> m_appids;
    std::vector<DxfDimstyle> m_dimstyles;
    std::vector<DxfLtype> m_ltypes;
    std::vector<DxfLayer> m_layers;
    std::vector<DxfStyle> m_styles;
    std::vector<DxfUcs> m_ucss;
    std::vector<DxfView> m_views;
    std::vector<DxfVport> m_vports;

private:
    template <typename T> static bool Push(std::vector<T>& list, const T& e)
    {
        list.push_back(e);
        return true;
    }
};

class DxfTables {
public:
    void Assign(const DxfTables& other) { m_tables = other.m_tables; }
    void RemoveAll() { m_tables.clear(); }
    bool AddTable(const DxfTable& table);
    // Null when i is not a table's index.
    const DxfTable* GetTable(int i) const;
    // The answer of the first table with viewports (even without an
    // "*ACTIVE" one); (0, 0, 1) and (0, 0, 0) when no table has any.
    P3 GetActiveViewDir() const;
    P3 GetActiveViewTarget() const;
    // DxfTable::Draw of every table. True.
    bool Draw(CDC* dc) const;

    std::vector<DxfTable> m_tables;
};

// The nine entity lists, and the counts of the entity kinds the reader
// skipped (by name), which the conversion reports.
class DxfEntities {
public:
    // Empties this, then copies every list of other.
    void Assign(const DxfEntities& other);
    void RemoveAll();
    // Each appends a copy (or takes the record over). True.
    bool AddLine(DxfLine e);
    bool AddPoint(DxfPoint e);
    bool AddCircle(DxfCircle e);
    bool AddArc(DxfArc e);
    bool AddSolid(DxfSolid e);
    bool AddText(DxfText e);
    bool AddPolyline(DxfPolyline e);
    bool Add3dface(Dxf3dface e);
    bool AddInsert(DxfInsert e);
    // Counts one record of a kind that is not kept.
    void CountSkipped(const std::wstring& kind) { ++m_skipped[kind]; }

    // Every LINE, CIRCLE, ARC, TEXT, POLYLINE and 3DFACE in that order into
    // one part (INSERTs add nothing). parts is replaced. True.
    bool GetParts(Parts& parts, const DxfBlocks& blocks) const;
    // parts emptied and unnamed, then filled with the LINE parts
    // (consecutive LINEs of one colour and layer share one), one part per
    // CIRCLE, ARC, TEXT and POLYLINE, then the 3DFACE parts (merged like
    // the LINEs). POINT, SOLID and INSERT give none. Returns parts.
    PartsA& GetPartsA(PartsA& parts, const DxfBlocks& blocks) const&;
    // The same parts from lists that are used up: each record goes once it
    // is converted, so a large drawing is not held beside its parts. The
    // lists are left empty, the skipped counts stay.
    PartsA& GetPartsA(PartsA& parts, const DxfBlocks& blocks) &&;
    // Every entity drawn on dc (DrawView through the identity transform),
    // list by list in the order LINE, POINT, CIRCLE, ARC, SOLID, TEXT,
    // POLYLINE, 3DFACE, then the INSERTs' DrawBlock. True.
    bool Draw(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen, const DxfBlocks& blocks) const;

    DxfList<DxfLine> m_lines;
    DxfList<DxfPoint> m_points;
    DxfList<DxfCircle> m_circles;
    DxfList<DxfArc> m_arcs;
    DxfList<DxfSolid> m_solids;
    DxfList<DxfText> m_texts;
    DxfList<DxfPolyline> m_polylines;
    DxfList<Dxf3dface> m_3dfaces;
    DxfList<DxfInsert> m_inserts;
    std::map<std::wstring, int> m_skipped;

protected:
    // The lists drawn as Draw draws them, through the transform.
    void DrawLists(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen, const DxfBlocks& blocks,
                   const DxfInsert& transform) const;
};

// A block definition: its entities, and its header record (the point the
// base point).
class DxfBlock : public DxfEntities, public DxfPoint {
    DXF_RUNTIME_CLASS(DxfBlock)
    DxfBlock() = default;
    void SetName(const std::wstring& text) { m_name = text; }
    void SetAltName(const std::wstring& text) { m_altName = text; }
    void SetFlagsText(const std::wstring& text) { m_flags = DxfIntOf(text); }
    // Copies the common fields of the ENDBLK record into the end record.
    void SetEnd(const DxfEndblk& end) { m_end.CopyFrom(end); }
    // The extent from (0.1, 0.1, 0.1) - (-0.1, -0.1, -0.1) merged with every
    // LINE, SOLID (first two corners) and 3DFACE.
    void CalcExtent();
    std::wstring GetName() const { return m_name; }
    P3 GetExtMin() const { return m_extMin; }
    P3 GetExtMax() const { return m_extMax; }
    // The block's entities drawn as DxfEntities::Draw draws them, through
    // the transform, then the end record's DrawSimple. True.
    bool DrawEntities(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen, const DxfBlocks& blocks,
                      const DxfInsert& transform) const;
    // Draws nothing. True.
    bool Draw(CDC* dc) const override;
    void Assign(const DxfBlock& other) { *this = other; }

    std::wstring m_name;
    std::wstring m_altName;
    int m_flags = 0;
    DxfEndblk m_end;
    P3 m_extMin{0.1, 0.1, 0.1};
    P3 m_extMax{-0.1, -0.1, -0.1};
};

class DxfBlocks {
public:
    void Assign(const DxfBlocks& other) { m_blocks = other.m_blocks; }
    void RemoveAll() { m_blocks.clear(); }
    bool AddBlock(const DxfBlock& block);
    // The first block named exactly text; null when none is.
    const DxfBlock* FindBlock(const std::wstring& text) const;
    // Null when i is not a block's index.
    const DxfBlock* GetBlock(int i) const;
    int GetCount() const { return int(m_blocks.size()); }
    // DrawEntities of every block through the identity transform. True.
    bool DrawBlocks(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen) const;
    // Draws nothing. True.
    bool Draw(CDC* dc) const;

    std::vector<DxfBlock> m_blocks;
};

class Dxf {
public:
    void SetHeader(const DxfHeader& header) { m_header = header; }
    void SetTables(const DxfTables& tables) { m_tables.Assign(tables); }
    void SetBlocks(const DxfBlocks& blocks) { m_blocks.Assign(blocks); }
    void SetEntities(const DxfEntities& entities) { m_entities.Assign(entities); }
    // EXTMIN (EXTMAX) of the header; when the two are equal they are first
    // filled with the extent of GetParts.
    P3 GetExtMin();
    P3 GetExtMax();
    P3 GetViewDir() const { return m_tables.GetActiveViewDir(); }
    P3 GetViewTarget() const { return m_tables.GetActiveViewTarget(); }
    P3 ViewDir() const { return GetViewDir(); }
    P3 ViewTarget() const { return GetViewTarget(); }
    // The geometry of all entities in one part, copied into parts.
    bool GetParts(Parts& parts) const;
    // parts replaced by the entities' parts (DxfEntities::GetPartsA) under
    // a progress display. When INSERTs or skipped kinds were met, one log
    // line counts them. Returns parts.
    PartsA& GetPartsA(PartsA& parts) const&;
    // The same, using the entity lists up as it goes (they are left empty).
    PartsA& GetPartsA(PartsA& parts) &&;
    // The tables' and blocks' Draw, then the entities drawn on dc
    // (DxfEntities::Draw; the blocks are not expanded). Its result.
    bool Draw(CDC* dc, const EyeM& eye, const Map2D& map, int keepPen) const;

    DxfHeader m_header;
    DxfTables m_tables;
    DxfBlocks m_blocks;
    DxfEntities m_entities;

private:
    void FillEmptyExtent();
};
