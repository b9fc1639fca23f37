// DXF entities into parts: lines, 3D faces and horizontal texts, one part
// per entity or per run of LINEs (3DFACEs) of one colour and layer.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "cad/Dxf.h"
#include "geometry/P3ASearch.h"
#include "geometry/PointIndex.h"
#include "parts/PartsA.h"
#include "parts/QuadCorners.h"
#include "system/LogMessage.h"
#include "system/Message.h"
#include "system/TextConv.h"

namespace {

constexpr double kPi = 3.141592653589793;

// A zero-length line at the first vertex, then a line from each vertex to
// the next, over the vertices at first, first + step, ... (count of them).
template <typename Out>
void AddRun(Out& out, const std::vector<DxfVertex>& vertices, int64_t first, int64_t step, int64_t count)
{
    if (count <= 0)
        return;
    P3 last = vertices[size_t(first)].GetPoint();
    out.AddLine(last, last);
    for (int64_t k = 1; k < count; ++k) {
        const P3 p = vertices[size_t(first + k * step)].GetPoint();
        out.AddLine(last, p);
        last = p;
    }
}

// The rows and then the columns of an M x N mesh, each cut to the vertices
// that exist.
template <typename Out> void AddMesh(Out& out, const std::vector<DxfVertex>& vertices, int64_t m, int64_t n)
{
    const int64_t count = int64_t(vertices.size());
    if (m < 1 || n < 1)
        return;
    for (int64_t i = 0; i < m && i * n < count; ++i)
        AddRun(out, vertices, i * n, 1, std::min(n, count - i * n));
    for (int64_t j = 0; j < n && j < count; ++j)
        AddRun(out, vertices, j, n, std::min(m, (count - 1 - j) / n + 1));
}

} // namespace

// ---- Target part ----

// The part the conversion fills. Numbered, its vertices are numbered
// through an exact-match hash and written to the part's table when it is
// finished: the answers of AddVertex's searches on a table that starts
// empty and is searched without a window, whose points therefore all
// differ (NaN ones apart, which match nothing). The calling thread's
// search state moves as those searches move it. Otherwise each vertex goes
// through AddVertex, and the part's search index, larger than its
// vertices, is let go when it is finished. The window setting is read once,
// as the conversion starts: numbered only when the thread's window and the
// setting are both off; the search state follows that reading throughout.
class DxfPartOut {
public:
    explicit DxfPartOut(int window) : m_window(window), m_numbered(CurrentP3ASearchState().window < 0 && window < 0) {}

    // The part before finished; part filled from here on.
    void Start(Parts& part)
    {
        Finish();
        m_part = &part;
        m_direct = !m_numbered;
        // A CIRCLE's ring without growing; longer runs grow as they go.
        if (!m_direct)
            m_index.Reserve(36);
    }

    void Finish()
    {
        if (!m_part)
            return;
        if (m_direct)
            ReleaseIndex();
        else
            WriteTable();
        m_part = nullptr;
    }

    // The part itself, for elements added through its own operations; only
    // before a vertex was added here.
    Parts& Direct()
    {
        m_direct = true;
        return *m_part;
    }

    int AddVertex(const P3& p)
    {
        if (m_direct)
            return m_part->AddVertex(p, 1);
        const int before = int(m_points.size());
        const int v = m_index.Add(m_points, p);
        FollowP3ASearch(before, v < before ? v : -1, m_window);
        return v;
    }

    // Parts::AddLine.
    bool AddLine(const P3& start, const P3& end)
    {
        Line1 line;
        line.m_vertex1 = AddVertex(start);
        line.m_vertex2 = AddVertex(end);
        m_part->m_lines.Add(line);
        return true;
    }

    // Parts::AddQuad.
    bool AddQuad(const P3& p0, const P3& p1, const P3& p2, const P3& p3)
    {
        P3 corners[4];
        const int c = QuadCorners(p0, p1, p2, p3, corners);
        if (c < 3)
            return false;
        Face face;
        face.m_attr = 1;
        face.m_vertices.SetSize(c);
        face.m_edges.SetSize(c);
        for (int i = 0; i < c; ++i) {
            face.m_vertices[i] = AddVertex(corners[i]);
            face.m_edges[i] = -1;
        }
        m_part->m_faces.Add(std::move(face));
        return true;
    }

private:
    // A copied table starts without a search index, so the copy moved in
    // lets it go (and the room the table grew into).
    void ReleaseIndex()
    {
        P3A& vertices = m_part->m_vertices;
        vertices = P3A(vertices);
    }

    // The numbered vertices into the part's empty table, flag 1 each.
    void WriteTable()
    {
        const int n = int(m_points.size());
        m_part->m_vertices.SetSize(n);
        std::copy(m_points.begin(), m_points.end(), m_part->m_vertices.GetData());
        m_part->m_vertexFlags.SetSize(n);
        std::fill_n(m_part->m_vertexFlags.GetData(), n, DWORD(1));
        m_points.clear();
        m_index = UniqueIndex<P3>();
    }

    int m_window;
    bool m_numbered;
    bool m_direct = true;
    Parts* m_part = nullptr;
    std::vector<P3> m_points;
    UniqueIndex<P3> m_index;
};

DxfPartsState::DxfPartsState() : out(std::make_unique<DxfPartOut>(P3ASearchWindowSetting())) {}

DxfPartsState::~DxfPartsState() = default;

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

DxfPartOut& DxfCommon::TargetPart(PartsA& parts, DxfPartsState& state, DxfRun* run) const
{
    const COLORREF color = state.ColorOf(*this);
    const bool starts = !run || run->Starts(color, m_layer);
    if (!starts && state.made > 0)
        return *state.out;
    // Filled in place in the list sized for every part: no part is copied
    // as the list grows.
    Parts1& part = parts.At(state.made++);
    part.SetPenColor(color);
    part.SetName(m_layer.c_str());
    part.m_draw[Parts::kDrawFaces] = 0;
    state.out->Start(part);
    return *state.out;
}

// ---- Entities ----

namespace {

// DxfLine::AddToParts into out.
template <typename Out> bool AddLineTo(Out& out, const DxfLine& e, const DxfInsert& transform)
{
    out.AddLine(transform.TransformPoint(e.m_start), transform.TransformPoint(e.m_end));
    if (e.m_thickness != 0) {
        const P3 up = e.m_extrusion * e.m_thickness;
        const P3 topStart = e.m_start + up, topEnd = e.m_end + up;
        out.AddLine(e.m_end, topEnd);
        out.AddLine(topEnd, topStart);
        out.AddLine(topStart, e.m_start);
    }
    return true;
}

// Dxf3dface::AddToParts into out.
template <typename Out> bool AddFaceTo(Out& out, const Dxf3dface& e, const DxfInsert& transform)
{
    out.AddQuad(transform.TransformPoint(e.m_start), transform.TransformPoint(e.m_end),
                transform.TransformPoint(e.m_third), transform.TransformPoint(e.m_fourth));
    return true;
}

// DxfPolyline::AddToParts into out.
template <typename Out> bool AddPolylineTo(Out& out, const DxfPolyline& e)
{
    const int64_t count = int64_t(e.m_vertices.size());
    if (count == 0)
        return true;
    if (e.m_flags & 16) {
        AddMesh(out, e.m_vertices, e.m_mCount, e.m_nCount);
    } else if (e.m_flags & 64) {
        AddRun(out, e.m_vertices, 0, 1, std::min<int64_t>(std::max(e.m_mCount, 0), count));
    } else {
        AddRun(out, e.m_vertices, 0, 1, count);
        if (e.m_flags & 1)
            out.AddLine(e.m_vertices.back().GetPoint(), e.m_vertices.front().GetPoint());
    }
    return true;
}

} // namespace

bool DxfLine::AddToParts(Parts& parts, const DxfInsert& transform) const
{
    return AddLineTo(parts, *this, transform);
}

bool DxfLine::AppendToPartsA(PartsA& parts, const DxfInsert& transform, DxfPartsState& state) const
{
    return AddLineTo(TargetPart(parts, state, &state.lines), *this, transform);
}

bool Dxf3dface::AddToParts(Parts& parts, const DxfInsert& transform) const
{
    return AddFaceTo(parts, *this, transform);
}

bool Dxf3dface::AppendToPartsA(PartsA& parts, const DxfInsert& transform, DxfPartsState& state) const
{
    return AddFaceTo(TargetPart(parts, state, &state.faces), *this, transform);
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

template <typename Out> void DxfCircle::AddSamples(Out& out, const Degrees& degrees, bool close) const
{
    std::array<P3, 36> ring, top;
    Samples(degrees, ring, top);
    for (size_t i = 0; i < ring.size(); ++i) {
        if (i > 0)
            out.AddLine(ring[i - 1], ring[i]);
        if (m_thickness != 0) {
            if (i > 0)
                out.AddLine(top[i - 1], top[i]);
            out.AddLine(ring[i], top[i]);
        }
    }
    if (!close)
        return;
    out.AddLine(ring.back(), ring.front());
    if (m_thickness != 0) {
        out.AddLine(top.back(), top.front());
        out.AddLine(ring.front(), top.front());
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

bool DxfCircle::AppendToPartsA(PartsA& parts, const DxfInsert&, DxfPartsState& state) const
{
    AddSamples(TargetPart(parts, state, nullptr), RingDegrees(), true);
    return true;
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

bool DxfArc::AppendToPartsA(PartsA& parts, const DxfInsert&, DxfPartsState& state) const
{
    AddSamples(TargetPart(parts, state, nullptr), SampleDegrees(), false);
    return true;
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
    return AddToParts(TargetPart(parts, state, nullptr).Direct(), transform);
}

bool DxfPolyline::AddToParts(Parts& parts, const DxfInsert&) const
{
    return AddPolylineTo(parts, *this);
}

bool DxfPolyline::AppendToPartsA(PartsA& parts, const DxfInsert&, DxfPartsState& state) const
{
    return AddPolylineTo(TargetPart(parts, state, nullptr), *this);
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
    progress.SetTextRange(L"DXF 変換中 ...", int(std::min<size_t>(total, INT32_MAX)), 0x008000);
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
    state.out->Finish();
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
    progress.SetText(L"DXF 変換中 ...");
    // Counted first: a document used up has no INSERTs left afterwards.
    const std::wstring left = NotConvertedText(document.m_entities);
    std::forward<Document>(document).m_entities.GetPartsA(parts, document.m_blocks);
    if (!left.empty())
        LogMessage((L"Dxf::GetPartsA: not converted: " + left).c_str());
    progress.SetText(L"DXF 変換終了");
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
