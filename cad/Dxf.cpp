// The DXF document model: tables, blocks, entity lists, extents.
#include "cad/Dxf.h"

#include <algorithm>

#include "parts/Parts.h"

// ---- Run-time classes ----

const CRuntimeClass* DxfTCommon::RuntimeClass() { return DxfRuntimeClass<DxfTCommon>("DxfTCommon", nullptr); }
const CRuntimeClass* DxfAppid::RuntimeClass() { return DxfRuntimeClass<DxfAppid>("DxfAppid", DxfTCommon::RuntimeClass()); }
const CRuntimeClass* DxfDimstyle::RuntimeClass() { return DxfRuntimeClass<DxfDimstyle>("DxfDimstyle", DxfTCommon::RuntimeClass()); }
const CRuntimeClass* DxfLtype::RuntimeClass() { return DxfRuntimeClass<DxfLtype>("DxfLtype", DxfTCommon::RuntimeClass()); }
const CRuntimeClass* DxfStyle::RuntimeClass() { return DxfRuntimeClass<DxfStyle>("DxfStyle", DxfTCommon::RuntimeClass()); }
const CRuntimeClass* DxfUcs::RuntimeClass() { return DxfRuntimeClass<DxfUcs>("DxfUcs", DxfTCommon::RuntimeClass()); }
const CRuntimeClass* DxfView::RuntimeClass() { return DxfRuntimeClass<DxfView>("DxfView", DxfTCommon::RuntimeClass()); }
const CRuntimeClass* DxfLayer::RuntimeClass() { return DxfRuntimeClass<DxfLayer>("DxfLayer", DxfTCommon::RuntimeClass()); }
const CRuntimeClass* DxfVport::RuntimeClass() { return DxfRuntimeClass<DxfVport>("DxfVport", DxfTCommon::RuntimeClass()); }
const CRuntimeClass* DxfTable::RuntimeClass() { return DxfRuntimeClass<DxfTable>("DxfTable", DxfTCommon::RuntimeClass()); }
// The block takes DxfPoint's class as its base here, where the table records above take
// DxfTCommon's.
const CRuntimeClass* DxfBlock::RuntimeClass() { return DxfRuntimeClass<DxfBlock>("DxfBlock", DxfPoint::RuntimeClass()); }

// ---- Tables ----

void DxfTCommon::CopyFrom(const DxfTCommon& other)
{
    // Copies the shared name and flags alone; whatever a derived record adds stays as it was.
    m_name = other.m_name;
    m_flags = other.m_flags;
}

void DxfTable::Assign(const DxfTable& other)
{
    if (this != &other)
        *this = other;
}

void DxfTable::RemoveAll()
{
    // Each list is cleared by name, so a new record list needs its own line here. Anything else
    // the table holds keeps its value, unlike DxfEntities::RemoveAll, which replaces the whole
    // object.
    m_appids.clear();
    m_dimstyles.clear();
    m_ltypes.clear();
    m_layers.clear();
    m_styles.clear();
    m_ucss.clear();
    m_views.clear();
    m_vports.clear();
}

namespace {

const DxfVport* ActiveVport(const std::vector<DxfVport>& vports)
{
    // The match is exact, case included, and the first of several viewports with this name wins.
    for (const DxfVport& v : vports)
        if (v.m_name == L"*ACTIVE")
            return &v;
    return nullptr;
}

const DxfTable* FirstWithVports(const std::vector<DxfTable>& tables)
{
    // The first table holding a viewport decides, whether or not one of them is *ACTIVE; later
    // tables are not consulted, and that table's own fallback then applies.
    for (const DxfTable& t : tables)
        if (t.GetVportCount() > 0)
            return &t;
    return nullptr;
}

} // namespace

P3 DxfTable::GetActiveViewDir() const
{
    const DxfVport* v = ActiveVport(m_vports);
    // Without an active viewport the view is along the Z axis, the same fallback DxfTables gives
    // when no table has viewports.
    return v ? v->GetViewDir() : P3(0, 0, 1);
}

P3 DxfTable::GetActiveViewTarget() const
{
    const DxfVport* v = ActiveVport(m_vports);
    return v ? v->GetTarget() : P3(0, 0, 0);
}

bool DxfTables::AddTable(const DxfTable& table)
{
    // Stores a copy. Growing the vector can move its elements, so pointers got from GetTable
    // earlier must not be used after this.
    m_tables.push_back(table);
    return true;
}

const DxfTable* DxfTables::GetTable(int i) const
{
    // The sign is tested before the cast: -1 as size_t would be a huge index.
    return i >= 0 && size_t(i) < m_tables.size() ? &m_tables[size_t(i)] : nullptr;
}

P3 DxfTables::GetActiveViewDir() const
{
    const DxfTable* t = FirstWithVports(m_tables);
    return t ? t->GetActiveViewDir() : P3(0, 0, 1);
}

P3 DxfTables::GetActiveViewTarget() const
{
    const DxfTable* t = FirstWithVports(m_tables);
    return t ? t->GetActiveViewTarget() : P3(0, 0, 0);
}

// ---- Entities ----

void DxfEntities::Assign(const DxfEntities& other)
{
    if (this != &other)
        *this = other;
}

void DxfEntities::RemoveAll()
{
    *this = DxfEntities();
}

// These take the entity by value and move it in, so a temporary is not copied; the result is
// always true.
bool DxfEntities::AddLine(DxfLine e) { m_lines.push_back(std::move(e)); return true; }
bool DxfEntities::AddPoint(DxfPoint e) { m_points.push_back(std::move(e)); return true; }
bool DxfEntities::AddCircle(DxfCircle e) { m_circles.push_back(std::move(e)); return true; }
bool DxfEntities::AddArc(DxfArc e) { m_arcs.push_back(std::move(e)); return true; }
bool DxfEntities::AddSolid(DxfSolid e) { m_solids.push_back(std::move(e)); return true; }
bool DxfEntities::AddText(DxfText e) { m_texts.push_back(std::move(e)); return true; }
bool DxfEntities::AddPolyline(DxfPolyline e) { m_polylines.push_back(std::move(e)); return true; }
bool DxfEntities::Add3dface(Dxf3dface e) { m_3dfaces.push_back(std::move(e)); return true; }
bool DxfEntities::AddInsert(DxfInsert e) { m_inserts.push_back(std::move(e)); return true; }

// ---- Blocks ----

void DxfBlock::CalcExtent()
{
    // The box only grows from the corners already held, and calling again after removing entities
    // does not shrink it. With m_extMin.x at 2, a line starting at x -1 lowers it to -1. The held
    // value stands first in std::min and std::max, so a NaN coordinate leaves it unchanged.
    const auto merge = [this](const DxfLine& e) {
        P3 min, max;
        e.GetMinMax(min, max);
        m_extMin = {std::min(m_extMin.x, min.x), std::min(m_extMin.y, min.y), std::min(m_extMin.z, min.z)};
        m_extMax = {std::max(m_extMax.x, max.x), std::max(m_extMax.y, max.y), std::max(m_extMax.z, max.z)};
    };
    std::for_each(m_lines.begin(), m_lines.end(), merge);
    std::for_each(m_solids.begin(), m_solids.end(), merge);
    std::for_each(m_3dfaces.begin(), m_3dfaces.end(), merge);
}

bool DxfBlocks::AddBlock(const DxfBlock& block)
{
    m_blocks.push_back(block);
    return true;
}

const DxfBlock* DxfBlocks::FindBlock(const std::wstring& text) const
{
    // With duplicate names the earliest block added is found.
    for (const DxfBlock& b : m_blocks)
        if (b.m_name == text)
            return &b;
    return nullptr;
}

const DxfBlock* DxfBlocks::GetBlock(int i) const
{
    return i >= 0 && size_t(i) < m_blocks.size() ? &m_blocks[size_t(i)] : nullptr;
}

// ---- Document ----

void Dxf::FillEmptyExtent()
{
    // Equal corners count as no extent. One differing coordinate is enough to keep the header's:
    // (0,0,0) to (10,5,0) stays, though flat in Z.
    if (m_header.m_extMin != m_header.m_extMax)
        return;
    Parts parts;
    GetParts(parts);
    const Box3 box = parts.GetExtent();
    // Both corners are stored from one box, so GetExtMax after GetExtMin does not build the parts
    // again unless they came out equal. Once they differ, entities added later do not change them.
    m_header.SetExtMin(box.min);
    m_header.SetExtMax(box.max);
}

P3 Dxf::GetExtMin()
{
    FillEmptyExtent();
    return m_header.GetExtMin();
}

P3 Dxf::GetExtMax()
{
    FillEmptyExtent();
    return m_header.GetExtMax();
}
