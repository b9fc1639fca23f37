// DXF entities into parts: lines, 3D faces and horizontal texts, one part
// per entity or per run of LINEs (3DFACEs) of one colour and layer.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "cad/Dxf.h"
#include "parts/PartsA.h"
#include "system/LogMessage.h"
#include "system/Message.h"
#include "system/TextConv.h"

namespace {

constexpr double kPi = 3.141592653589793;

// A zero-length line at the first vertex, then a line from each vertex to
// the next, over the vertices at first, first + step, ... (count of them).
void AddRun(Parts& parts, const std::vector<DxfVertex>& vertices, int64_t first, int64_t step, int64_t count)
{
    if (count <= 0)
        return;
    P3 last = vertices[size_t(first)].GetPoint();
    parts.AddLine(last, last);
    for (int64_t k = 1; k < count; ++k) {
        const P3 p = vertices[size_t(first + k * step)].GetPoint();
        parts.AddLine(last, p);
        last = p;
    }
}

// The rows and then the columns of an M x N mesh, each cut to the vertices
// that exist.
void AddMesh(Parts& parts, const std::vector<DxfVertex>& vertices, int64_t m, int64_t n)
{
    const int64_t count = int64_t(vertices.size());
    if (m < 1 || n < 1)
        return;
    for (int64_t i = 0; i < m && i * n < count; ++i)
        AddRun(parts, vertices, i * n, 1, std::min(n, count - i * n));
    for (int64_t j = 0; j < n && j < count; ++j)
        AddRun(parts, vertices, j, n, std::min(m, (count - 1 - j) / n + 1));
}

// The vertex search index of part i (none below 0) freed: it is larger
// than the part's vertices and is rebuilt when a search needs it. A copied
// table starts without one, so the copy moved in lets it go (and the room
// the table grew into).
void ReleaseIndex(PartsA& parts, int i)
{
    if (i >= 0) {
        P3A& vertices = parts.At(i).m_vertices;
        vertices = P3A(vertices);
    }
}

} // namespace

// ---- Target part ----

COLORREF DxfPartsState::ColorOf(const DxfCommon& entity)
{
    const auto [at, added] = m_colors.try_emplace(entity.m_color, 0);
    if (added)
        at->second = entity.GetColor();
    return at->second;
}

bool DxfRun::Starts(COLORREF c, const std::wstring& l)
{
    if (set && color == c && layer == l)
        return false;
    set = true;
    color = c;
    layer = l;
    return true;
}

Parts& DxfCommon::TargetPart(PartsA& parts, DxfPartsState& state, DxfRun* run) const
{
    const COLORREF color = state.ColorOf(*this);
    const bool starts = !run || run->Starts(color, m_layer);
    if (!starts && state.made > 0)
        return parts.At(state.made - 1);
    // No entity adds to the last part any more: its vertex search index goes.
    ReleaseIndex(parts, state.made - 1);
    // Filled in place in the list sized for every part: no part is copied
    // as the list grows.
    Parts1& part = parts.At(state.made++);
    part.SetPenColor(color);
    part.SetName(m_layer.c_str());
    part.m_draw[Parts::kDrawFaces] = 0;
    return part;
}

// ---- Entities ----

bool DxfLine::AddToParts(Parts& parts, const DxfInsert& transform) const
{
    parts.AddLine(transform.TransformPoint(m_start), transform.TransformPoint(m_end));
    if (m_thickness != 0) {
        const P3 up = m_extrusion * m_thickness;
        const P3 topStart = m_start + up, topEnd = m_end + up;
        parts.AddLine(m_end, topEnd);
        parts.AddLine(topEnd, topStart);
        parts.AddLine(topStart, m_start);
    }
    return true;
}

bool DxfLine::AppendToPartsA(PartsA& parts, const DxfInsert& transform, DxfPartsState& state) const
{
    return AddToParts(TargetPart(parts, state, &state.lines), transform);
}

bool Dxf3dface::AddToParts(Parts& parts, const DxfInsert& transform) const
{
    parts.AddQuad(transform.TransformPoint(m_start), transform.TransformPoint(m_end),
                  transform.TransformPoint(m_third), transform.TransformPoint(m_fourth));
    return true;
}

bool Dxf3dface::AppendToPartsA(PartsA& parts, const DxfInsert& transform, DxfPartsState& state) const
{
    return AddToParts(TargetPart(parts, state, &state.faces), transform);
}

void DxfCircle::Samples(const Degrees& degrees, std::array<P3, 36>& ring, std::array<P3, 36>& top) const
{
    for (size_t i = 0; i < degrees.size(); ++i) {
        const double a = degrees[i] * kPi / 180;
        const double x = m_point.x + m_radius * std::cos(a), y = m_point.y + m_radius * std::sin(a);
        ring[i] = ToWorld(x, y, m_point.z);
        if (m_thickness != 0)
            top[i] = ToWorld(x, y, m_point.z + m_thickness);
    }
}

void DxfCircle::AddSamples(Parts& parts, const Degrees& degrees, bool close) const
{
    std::array<P3, 36> ring, top;
    Samples(degrees, ring, top);
    for (size_t i = 0; i < ring.size(); ++i) {
        if (i > 0)
            parts.AddLine(ring[i - 1], ring[i]);
        if (m_thickness != 0) {
            if (i > 0)
                parts.AddLine(top[i - 1], top[i]);
            parts.AddLine(ring[i], top[i]);
        }
    }
    if (!close)
        return;
    parts.AddLine(ring.back(), ring.front());
    if (m_thickness != 0) {
        parts.AddLine(top.back(), top.front());
        parts.AddLine(ring.front(), top.front());
    }
}

DxfCircle::Degrees DxfCircle::RingDegrees()
{
    Degrees degrees;
    for (size_t i = 0; i < degrees.size(); ++i)
        degrees[i] = double(i) * 10;
    return degrees;
}

bool DxfCircle::AddToParts(Parts& parts, const DxfInsert&) const
{
    AddSamples(parts, RingDegrees(), true);
    return true;
}

bool DxfCircle::AppendToPartsA(PartsA& parts, const DxfInsert& transform, DxfPartsState& state) const
{
    return AddToParts(TargetPart(parts, state, nullptr), transform);
}

DxfCircle::Degrees DxfArc::SampleDegrees() const
{
    const double limit = m_startAngle > m_endAngle ? m_endAngle + 360 : m_endAngle;
    Degrees degrees;
    for (size_t i = 0; i < degrees.size(); ++i) {
        const double d = m_startAngle + 10 * double(i);
        degrees[i] = d > limit ? m_endAngle : d;
    }
    return degrees;
}

bool DxfArc::AddToParts(Parts& parts, const DxfInsert&) const
{
    AddSamples(parts, SampleDegrees(), false);
    return true;
}

bool DxfArc::AppendToPartsA(PartsA& parts, const DxfInsert& transform, DxfPartsState& state) const
{
    return AddToParts(TargetPart(parts, state, nullptr), transform);
}

bool DxfText::AddToParts(Parts& parts, const DxfInsert& transform) const
{
    const double h = m_height;
    const double w = m_xScale == 0 ? 0.5 : m_xScale;
    const double n = TextDisplayWidth(CString(m_text.c_str()));
    const P2 insertion{m_start.x, m_start.y};
    const P2 at = insertion.Rotate(P2{m_start.x + h * w * n / 2, m_start.y + h / 2}, m_rotation * kPi / 180);
    parts.AddTextH(transform.TransformPoint(P3(at.x, at.y, 0)), m_text.c_str(), h * m_xScale, h, m_rotation,
                   -m_oblique, L"", 1);
    return true;
}

bool DxfText::AppendToPartsA(PartsA& parts, const DxfInsert& transform, DxfPartsState& state) const
{
    return AddToParts(TargetPart(parts, state, nullptr), transform);
}

bool DxfPolyline::AddToParts(Parts& parts, const DxfInsert&) const
{
    const int64_t count = int64_t(m_vertices.size());
    if (count == 0)
        return true;
    if (m_flags & 16) {
        AddMesh(parts, m_vertices, m_mCount, m_nCount);
    } else if (m_flags & 64) {
        AddRun(parts, m_vertices, 0, 1, std::min<int64_t>(std::max(m_mCount, 0), count));
    } else {
        AddRun(parts, m_vertices, 0, 1, count);
        if (m_flags & 1)
            parts.AddLine(m_vertices.back().GetPoint(), m_vertices.front().GetPoint());
    }
    return true;
}

bool DxfPolyline::AppendToPartsA(PartsA& parts, const DxfInsert& transform, DxfPartsState& state) const
{
    return AddToParts(TargetPart(parts, state, nullptr), transform);
}

bool DxfInsert::AddToParts(Parts&, const DxfBlocks&) const
{
    return true;
}

bool DxfInsert::AppendToPartsA(PartsA&, const DxfBlocks&) const
{
    return true;
}

// ---- Lists and document ----

bool DxfEntities::GetParts(Parts& parts, const DxfBlocks& blocks) const
{
    parts.RemoveAll();
    const DxfInsert identity;
    for (const DxfLine& e : m_lines)
        e.AddToParts(parts, identity);
    for (const DxfCircle& e : m_circles)
        e.AddToParts(parts, identity);
    for (const DxfArc& e : m_arcs)
        e.AddToParts(parts, identity);
    for (const DxfText& e : m_texts)
        e.AddToParts(parts, identity);
    for (const DxfPolyline& e : m_polylines)
        e.AddToParts(parts, identity);
    for (const Dxf3dface& e : m_3dfaces)
        e.AddToParts(parts, identity);
    for (const DxfInsert& e : m_inserts)
        e.AddToParts(parts, blocks);
    return true;
}

namespace {

// Each record of the list given to convert, in order.
template <typename T, typename Convert> void EachOf(const DxfList<T>& list, Convert convert)
{
    for (const T& e : list)
        convert(e);
}

// The same for a list used up: each record goes once converted.
template <typename T, typename Convert> void EachOf(DxfList<T>&& list, Convert convert)
{
    for (; !list.empty(); list.pop_front())
        convert(list.front());
    DxfList<T>().swap(list);
}

// The parts the conversion makes: one per run of LINEs and one per run of
// 3DFACEs of one colour and layer, one per CIRCLE, ARC, TEXT and POLYLINE.
// The colours met are noted in the state.
template <typename Entities> size_t PartCount(const Entities& entities, DxfPartsState& state)
{
    const auto runs = [&state](const auto& list) {
        DxfRun run;
        size_t n = 0;
        for (const auto& e : list)
            n += run.Starts(state.ColorOf(e), e.m_layer);
        return n;
    };
    return runs(entities.m_lines) + entities.m_circles.size() + entities.m_arcs.size() + entities.m_texts.size() +
           entities.m_polylines.size() + runs(entities.m_3dfaces);
}

// DxfEntities::GetPartsA over the lists of entities, a const or an rvalue
// reference.
template <typename Entities> void AppendEntities(Entities&& entities, PartsA& parts, const DxfBlocks& blocks)
{
    parts.RemoveAll();
    parts.SetName(L"");
    const DxfInsert identity;
    Message progress(L"");
    const size_t total = entities.m_lines.size() + entities.m_circles.size() + entities.m_arcs.size() +
                         entities.m_texts.size() + entities.m_polylines.size() + entities.m_3dfaces.size() +
                         entities.m_inserts.size();
    progress.SetTextRange(L"DxfEntities::GetPartsA ...", int(std::min<size_t>(total, INT32_MAX)), 0x008000);
    DxfPartsState state;
    // Sized once: growing part by part would copy every part made before.
    const size_t count = PartCount(entities, state);
    if (count > 0)
        parts.At(int(std::min<size_t>(count, INT32_MAX)) - 1);
    const auto append = [&](const auto& e) { e.AppendToPartsA(parts, identity, state); };
    EachOf(std::forward<Entities>(entities).m_lines, append);
    EachOf(std::forward<Entities>(entities).m_circles, append);
    EachOf(std::forward<Entities>(entities).m_arcs, append);
    EachOf(std::forward<Entities>(entities).m_texts, append);
    EachOf(std::forward<Entities>(entities).m_polylines, append);
    EachOf(std::forward<Entities>(entities).m_3dfaces, append);
    EachOf(std::forward<Entities>(entities).m_inserts, [&](const DxfInsert& e) { e.AppendToPartsA(parts, blocks); });
    ReleaseIndex(parts, state.made - 1);
}

} // namespace

PartsA& DxfEntities::GetPartsA(PartsA& parts, const DxfBlocks& blocks) const&
{
    AppendEntities(*this, parts, blocks);
    return parts;
}

PartsA& DxfEntities::GetPartsA(PartsA& parts, const DxfBlocks& blocks) &&
{
    AppendEntities(std::move(*this), parts, blocks);
    DxfList<DxfPoint>().swap(m_points);
    DxfList<DxfSolid>().swap(m_solids);
    return parts;
}

bool Dxf::GetParts(Parts& parts) const
{
    Parts all;
    m_entities.GetParts(all, m_blocks);
    return parts.Copy(all);
}

namespace {

// "INSERT n, KIND n, ..." of what the conversion leaves out; empty when
// nothing is.
std::wstring NotConvertedText(const DxfEntities& entities)
{
    std::wstring text;
    const auto add = [&text](const std::wstring& kind, size_t n) {
        if (n == 0)
            return;
        text += (text.empty() ? L"" : L", ") + kind + L" " + std::to_wstring(n);
    };
    add(L"INSERT", entities.m_inserts.size());
    for (const auto& [kind, n] : entities.m_skipped)
        add(kind, size_t(n));
    return text;
}

// Dxf::GetPartsA of a const document or of one used up.
template <typename Document> PartsA& DxfPartsOf(Document&& document, PartsA& parts)
{
    Message progress(L"");
    progress.SetText(L"Dxf::GetPartsA ...");
    // Counted first: a document used up has no INSERTs left afterwards.
    const std::wstring left = NotConvertedText(document.m_entities);
    std::forward<Document>(document).m_entities.GetPartsA(parts, document.m_blocks);
    if (!left.empty())
        LogMessage((L"Dxf::GetPartsA: not converted: " + left).c_str());
    progress.SetText(L"Dxf::GetPartsA return");
    return parts;
}

} // namespace

PartsA& Dxf::GetPartsA(PartsA& parts) const&
{
    return DxfPartsOf(*this, parts);
}

PartsA& Dxf::GetPartsA(PartsA& parts) &&
{
    return DxfPartsOf(std::move(*this), parts);
}
