/*
 * Reads curves and surfaces in two passes and turns the outcome into polygon sets. The parser
 * gathers degrees and knots in one open record and control rows in a waiting list, and closes them
 * into a finished record when a line of another kind, a complete count or the end of the input
 * comes. The second pass evaluates a single row as a curve and several rows as a lofted surface,
 * and falls back on the record's ready polylines when nothing results. Empty results keep their
 * place, since a list's position later chooses its colour.
 */
#include "meshio/EFK.h"

#include <algorithm>
#include <climits>

#include "geometry/CurveSampling.h"
#include "geometry/PointText.h"
#include "meshio/GonsOps.h"
#include "system/Message.h"

bool BSP_Rec::BSP_Rec_Copy(const BSP_Rec& other)
{
    *this = other;
    return true;
}

bool BSP_Rec::Clear()
{
    *this = BSP_Rec();
    return true;
}

bool BSP_Rec::SetKnots(const std::vector<std::vector<double>>& lists)
{
    // A list that is not given leaves the earlier knots standing: with one list the v knots stay
    // as they were.
    if (!lists.empty())
        uKnots = lists[0];
    if (lists.size() > 1)
        vKnots = lists[1];
    return true;
}

// ---- First pass ----

void EFKParser::Append()
{
    m_result.emplace_back();
    m_result.back().BSP_Rec_Copy(m_rec);
}

void EFKParser::Flush()
{
    // Without waiting rows the open record is left alone. Degrees and knots come in lines ahead of
    // their rows, and the flush made by a later knot line must not wipe the degrees just read.
    if (m_pending.empty())
        return;
    m_rec.rows = std::move(m_pending);
    Append();
    m_rec.Clear();
    m_pending.clear();
}

void EFKParser::SetDegrees(const std::wstring& line)
{
    const std::pair<int, int> d = ParseOrderLine(line);
    m_rec.uDegree = d.first;
    m_rec.vDegree = d.second;
}

void EFKParser::TakeTop(const std::wstring& line)
{
    const wchar_t kind = PLFLineKind(line);
    if (kind == 'C' || (kind == 'p' && IsPLFCountPointLine(line))) {
        Flush();
        const PLFCount c = ParseCountLine(line);
        // A count of 0 or none at all starts nothing, but rows waiting before it have been closed
        // by then.
        if (c.given && c.count != 0)
            StartCount(c.count, c.per);
    } else if (kind == 'p') {
        // No flush here: successive runs may be the rows of one surface, and EndRun decides
        // whether they are kept together.
        StartRun(line);
    } else if (kind == 'F' || kind == 'L' || kind == 'P') {
        Flush();
        StartBlock(uint16_t(kind));
    } else if (kind == 'M') {
        Flush();
        SetDegrees(line);
    } else if (kind == 'T') {
        Flush();
        m_rec.SetKnots(ParseKnotLine(line));
    }
}

bool EFKParser::EndCountRow(Double4List row, bool)
{
    if (row.empty())
        return false;
    // A row that was read consumes the line that ended it.
    m_pending.push_back(std::move(row));
    // Every counted row becomes a record of its own, and the flush also resets the degrees and
    // knots it used.
    Flush();
    return true;
}

bool EFKParser::EndGroupRow(Double4List row, const std::wstring* stopper)
{
    if (!row.empty()) {
        m_pending.push_back(std::move(row));
        --m_left;
    } else if (stopper && PLFLineKind(*stopper) == 'M') {
        // Set without a flush, so degrees or knots met inside a group apply to the whole group,
        // rows already read included. Such a line does not count as a row.
        SetDegrees(*stopper);
    } else if (stopper && PLFLineKind(*stopper) == 'T') {
        m_rec.SetKnots(ParseKnotLine(*stopper));
    }
    return m_left == 0;
}

void EFKParser::EndGroup()
{
    // A group without degrees is taken as quadratic in both directions. One degree given is enough
    // to keep both as they are, so (3, 0) stays (3, 0).
    if (!m_pending.empty() && m_rec.uDegree == 0 && m_rec.vDegree == 0)
        m_rec.uDegree = m_rec.vDegree = 2;
    Flush();
}

void EFKParser::EndBlock(PLF_List records)
{
    if (records.empty())
        return;
    m_rec.polylines = std::move(records);
    Append();
    m_rec.Clear();
    m_pending.clear();
}

void EFKParser::EndRun(Double4List run)
{
    if (run.empty())
        return;
    // Without degrees the run is no control row but a finished polyline, kept twice: as points and
    // as a line.
    if (m_rec.uDegree == 0 && m_rec.vDegree == 0) {
        m_rec.polylines = {PLF_Rec('P', run), PLF_Rec('L', run)};
        Append();
        m_rec.Clear();
        return;
    }
    m_pending.push_back(std::move(run));
    // With degrees (3, 0) two runs give two records; with (3, 3) four runs wait together and
    // become one record of four rows at the next flush.
    if (m_rec.vDegree == 0) {
        // A curve: each run is a record; degrees and knots stay for the next.
        m_rec.rows = std::move(m_pending);
        Append();
        m_pending.clear();
        m_rec.rows.clear();
    }
}

std::vector<BSP_Rec> EFKParser::Finish()
{
    // Must come before the flush, so that rows still open at the end of the input get into the
    // last record.
    EndOpenItem();
    Flush();
    return std::move(m_result);
}

std::vector<BSP_Rec> efk_To_BSP(const std::wstring& path)
{
    EFKParser parser;
    FeedPLFFile(path, L"efk 読み込み中 ...", parser);
    return parser.Finish();
}

// ---- Second pass ----

namespace {

int OrderOf(int degree)
{
    // Order is degree + 1, added in a wider type so that a degree of INT_MAX stays at INT_MAX and
    // does not overflow.
    return int(std::min<long long>(static_cast<long long>(degree) + 1, INT_MAX));
}

PLF_List CurveRecord(const BSP_Rec& rec)
{
    // Needs at least one row; BSP_RecToPLF calls this for exactly one. A row of 10 points is
    // sampled 20 times.
    const Double4List& row = rec.rows.front();
    const int order = OrderOf(rec.uDegree);
    const int samples = int(std::min<size_t>(2 * row.size(), INT_MAX));
    const Double4List curve = rec.uKnots.empty() ? CurveToPolyline(row, order, samples)
                                                 : KnotCurveToPolyline(row, rec.uKnots, order, samples);
    PLF_List list;
    if (!curve.empty())
        list.emplace_back('L', curve);
    return list;
}

PLF_List SurfaceRecord(const BSP_Rec& rec)
{
    const int orderU = OrderOf(rec.uDegree), orderV = OrderOf(rec.vDegree);
    // The u knots alone decide whether the form with knots is used.
    const Double4Grid grid = rec.uKnots.empty()
                                 ? CurvesToPolylines(rec.rows, orderU, orderV, -1)
                                 : KnotCurvesToPolylines(rec.rows, rec.uKnots, rec.vKnots, orderU, orderV, -1);
    return PointLists_ToPLF(Double4ListsFromVector3(LoftPolylines(Vector3ListsFromDouble4(grid), 1, 1)), 'F');
}

} // namespace

PLF_List BSP_RecToPLF(const BSP_Rec& rec)
{
    PLF_List list = rec.rows.size() == 1 ? CurveRecord(rec) : SurfaceRecord(rec);
    return list.empty() ? rec.polylines : list;
}

PLF_Sets EFK_Read(const std::wstring& path)
{
    PLF_Sets sets;
    for (const BSP_Rec& rec : efk_To_BSP(path))
        sets.push_back(BSP_RecToPLF(rec));
    return sets;
}

std::wstring Double4x4Text(const double (&rows)[4][4])
{
    const auto row = [&](int i) { return Vector4<double>{rows[i][0], rows[i][1], rows[i][2], rows[i][3]}; };
    return Double4ListText(Double4ListOf4(row(0), row(1), row(2), row(3)), L"\t", L"\r\n");
}

std::wstring Matrix4x4ToText(const std::array<double, 16>& m)
{
    const double rows[4][4] = {
        {m[0], m[1], m[2], m[3]}, {m[4], m[5], m[6], m[7]}, {m[8], m[9], m[10], m[11]}, {m[12], m[13], m[14], m[15]}};
    return Double4x4Text(rows);
}

// ---- Polygon sets ----

Gons PLFRec_ToGons(const PLF_Rec& rec, bool fill)
{
    Gons gons;
    const int n = int(rec.points.size());
    GonsFace face;
    GonsLineList lines;
    if (rec.kind == 'F' || (rec.kind == 'L' && fill && n >= 3))
        for (int k = 0; k < n; ++k)
            face.push_back({k, -1, -1});
    if (rec.kind == 'L') {
        GonsLine line;
        for (int k = 0; k < n; ++k)
            line.push_back(k);
        lines.push_back(std::move(line));
    } else if (rec.kind == 'P') {
        for (int k = 0; k < n; ++k)
            lines.push_back({k, k});
    } else if (rec.kind != 'F') {
        return gons;
    }
    gons.SetPoints(Vector3ListFromDouble4(rec.points));
    if (!face.empty())
        gons.SetFaces({std::move(face)});
    gons.SetLines(std::move(lines));
    return gons;
}

Gons1 PLF_ToGons(const PLF_List& list, bool fill)
{
    Gons1 set;
    set.SetColor(0xC0C0C0);
    MessageMFC progress(L"線データの変換中 ...", UINT(list.size()));
    for (const PLF_Rec& rec : list) {
        progress.Step();
        if (rec.points.empty() || (rec.kind != 'F' && rec.kind != 'L' && rec.kind != 'P'))
            continue;
        Gons1 part;
        // Assigns the Gons part alone; what Gons1 adds to it keeps its initial values.
        static_cast<Gons&>(part) = PLFRec_ToGons(rec, fill);
        Gons1_Append(set, part);
    }
    return set;
}

GonsA OutlineSetsToGonsA(const PLF_Sets& sets, bool fill)
{
    GonsA model;
    for (size_t i = 0; i < sets.size(); ++i) {
        if (sets[i].empty())
            continue;
        model.push_back(PLF_ToGons(sets[i], fill));
        // Replaces the grey from PLF_ToGons. The index counts empty lists too: if list 1 of three
        // is empty, the two sets get colours 0 and 2.
        model.back().SetColor(int(IndexToColor8(int(i))));
    }
    return model;
}

GonsA GonsA_FromEFK(const wchar_t* path, bool fill)
{
    GonsA model = OutlineSetsToGonsA(EFK_Read(path ? path : L""), fill);
    model.SetName(path ? path : L"");
    return model;
}
