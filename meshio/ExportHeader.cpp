/*
 * Builds the comment block that a mesh writer puts at the top of its file. The writer's enum value
 * picks a row of kRows, and that row decides the prefix, number format, units, size tail and final
 * shape of the text. A model's box, count, names and stamps are gathered first;
 * ExportHeaderEntries then has BlockLines make the prefixed lines and frames them as the row's
 * form asks. Apart from the table and the build text, nothing is kept between calls.
 */
#include "meshio/ExportHeader.h"

#include <iterator>

#include "geometry/PointText.h"
#include "geometry/d3D_Polygons.h"
#include "meshio/GonsOps.h"
#include "meshio/TextWriteParts.h"
#include "system/NumberText.h"
#include "system/SysInfo.h"
#include "system/TimeText.h"

namespace {

using Form = ExportHeaderForm;
using Tail = ExportSizeTail;

// Indexed by ExportWriter.
const ExportHeaderRow kRows[] = {
    {Form::Obj, L"OBJ Exporter \t1.40\t", L"2021/07/07 16:40:10", L"fe_obj", false, Tail::T1, true, false},
    {Form::Line, L"AC3D Exporter\t1.10\t", L"2021/07/07 16:41:37", L"ga_ac3", false, Tail::T3, true, false},
    {Form::LineMqo, L"MQO Exporter \t1.20\t", L"2021/07/07 16:44:37", L"ga_mqo", false, Tail::T3, true, false},
    {Form::Ply, L"PLY Exporter \t1.10\t", L"2021/07/07 16:46:46", L"ga_ply", false, Tail::T3, true, false},
    {Form::Line, L"WRL Exporter \t1.11\t", L"2021/07/07 16:48:24", L"ga_wrl", false, Tail::T2, true, false},
    {Form::Xml, L"X3D Exporter \t1.22\t", L"2021/07/07 16:50:13", L"ga_x3d", false, Tail::T2, true, false},
    {Form::Xml, L"DQV Exporter \t1.20\t", L"2021/07/07 16:45:33", L"ga_dqv", false, Tail::T3, true, false},
    {Form::Xml, L"AMF Exporter \t1.10\t", L"2021/07/07 16:40:11", L"ga_amf", false, Tail::T3, true, false},
    {Form::Xml, L"3MF Exporter \t1.10\t", L"2021/07/07 16:40:54", L"ga_3mf", false, Tail::T3, true, false},
    {Form::Xml, L"DAE Exporter \t1.20\t", L"2021/07/07 16:43:04", L"ga_dae", false, Tail::T3, true, false},
    {Form::Ew7, L"ew7 Exporter \t1.21\t", L"2021/07/07 17:01:43", L"ga_ew7", false, Tail::T3, true, false},
    {Form::Obj, L"OBJ Exporter \t1.20\t", L"2017/06/21 17:19:20", L"P_A_OBJ", true, Tail::T4, false, false},
    {Form::Line, L"AC3D Exporter\t1.01\t", L"2023/04/17 17:44:56", L"PgA_AC3", true, Tail::T3, false, false},
    {Form::LineMqo, L"MQO Exporter \t1.10\t", L"2023/04/17 17:44:20", L"PgA_MQO", true, Tail::T3, false, false},
    {Form::Ply, L"PLY Exporter \t1.01\t", L"2023/04/17 17:45:18", L"PgA_PLY", true, Tail::T3, false, false},
    {Form::Line, L"WRL Exporter \t1.01\t", L"2023/04/17 17:51:12", L"PgA_WRL", true, Tail::T3, false, false},
    {Form::Xml, L"X3D Exporter \t1.11\t", L"2023/04/17 17:35:57", L"PgA_X3D", true, Tail::T3, false, false},
    {Form::Xml, L"DQV Exporter \t1.12\t", L"2016/09/28 15:03:49", L"P_A_DQV", true, Tail::T3, false, false},
    {Form::Xml, L"AMF Exporter \t1.01\t", L"2023/04/17 17:51:12", L"PgA_AMF", false, Tail::T3, true, false},
    {Form::Xml, L"3MF Exporter \t1.01\t", L"2023/04/17 17:43:23", L"PgA_3MF", false, Tail::T3, true, false},
    {Form::Xml, L"DAE Exporter \t1.11\t", L"2015/07/16 18:17:13", L"P_A_DAE", true, Tail::T3, true, false},
    {Form::Ew7, L"ew7 Exporter \t1.11\t", L"2015/07/03 13:54:46", L"P_A_ew7", true, Tail::T3, false, false},
    {Form::Line, L"EFK exporter \t1.02\t", L"2023/10/04 13:27:40", L"f_efk", false, Tail::EfkExtent, false, true},
};
// Ties the table's length to the last enumerator, so a writer added before Efk without a row stops
// the build. It can't notice rows in the wrong order: those would give a writer another one's
// label and units.
static_assert(std::size(kRows) == size_t(ExportWriter::Efk) + 1);

// The default serves Obj, Line and LineMqo, which share the "#" prefix. Xml gets none, so its
// lines start with their label.
const wchar_t* PrefixOf(Form form)
{
    switch (form) {
    case Form::Ply:
        return L"comment\t";
    case Form::Xml:
        return L"";
    case Form::Ew7:
        return L"\t\t";
    default:
        return L"#\t\t";
    }
}

std::wstring Number(const ExportHeaderRow& row, double value)
{
    return row.fifteen ? DoubleToCStr(value, 15).Std() : DoubleToWStr(value, 0, 6);
}

std::wstring CornerText(const P3& p) { return Double3Text({p.x, p.y, p.z}, L" "); }

// Has to agree with TailText: the tails named here are the ones that print "m", and ExportSizeText
// scales the numbers by this answer. A new metre tail belongs in both places.
bool InMetres(Tail tail) { return tail == Tail::T2 || tail == Tail::T3; }

std::wstring TailText(const ExportHeaderRow& row, const ExportHeaderModel& model)
{
    const std::wstring count = L"size= " + std::to_wstring(model.count) + L"\t";
    switch (row.tail) {
    case Tail::T1:
        return L"\t" + count;
    case Tail::T2:
        return L"\tm\t" + count;
    case Tail::T3:
        return L"\tm";
    case Tail::T4:
        return L"\t";
    case Tail::EfkExtent:
        break;
    }
    const P3& lo = model.extent.min;
    // With the minimum at the origin, W, D and H already equal the maximum corner, so the extent
    // would add nothing. The test is exact: a minimum of 0 0 0.001 still prints both corners.
    if (lo.x == 0 && lo.y == 0 && lo.z == 0)
        return L"\t" + count;
    return L"\t" + count + L"Extent= " + CornerText(lo) + L"\t" + CornerText(model.extent.max) + L"\t";
}

// The lines from the exporter line to the last one, each with the prefix.
std::vector<std::wstring> BlockLines(const ExportHeaderRow& row, const ExportHeaderModel& model)
{
    const std::wstring p = PrefixOf(row.form);
    const std::wstring pad = row.paddedLabels ? L"\t    \t" : L"\t";
    // A name or path that holds a line break would end the comment line.
    const bool lineForm = row.form != Form::Xml && row.form != Form::Ew7;
    const std::wstring read = lineForm ? LineSafeName(model.read, false) : model.read;
    const std::wstring save = lineForm ? LineSafeName(model.save, false) : model.save;
    const ExportStamps& stamps = model.stamps;
    std::vector<std::wstring> lines = {
        p + row.label + row.revision + L"\t" + row.source,
        p + L"EXE          \t    \t" + stamps.build + L"\t" + stamps.program,
        p + L"Time         \t    \t" + stamps.now,
        p + L"Size         " + pad + ExportSizeText(row, model),
        p + L"Read         " + pad + read,
        p + L"Save         " + pad + save,
    };
    // In the Xml form the prefix is empty, so this line comes out blank.
    if (row.contact)
        lines.push_back(p);
    return lines;
}

// The last line gets its CR LF too, so a caller can append closing text directly.
std::wstring JoinedCrLf(const std::vector<std::wstring>& lines)
{
    std::wstring text;
    for (const std::wstring& line : lines)
        text += line + L"\r\n";
    return text;
}

} // namespace

// The reference points into the static table and stays valid for the whole run. The enum value is
// the index, with no range check.
const ExportHeaderRow& ExportHeaderRowOf(ExportWriter writer) { return kRows[size_t(writer)]; }

ExportStamps CurrentExportStamps()
{
    // Made once, on the first call, since it can't change during a run. The "- 1" leaves out the
    // literal's closing null, which would otherwise become part of the string. The date and time
    // are those of compiling this source file.
    static const std::wstring build =
        BuildDateTextEx(std::wstring(std::begin(__DATE__), std::end(__DATE__) - 1), L"%Y/%m/%d", L"%b %d %Y") + L" " +
        std::wstring(std::begin(__TIME__), std::end(__TIME__) - 1);
    // The time is read at each call, so files that should carry the same time need one set of
    // stamps handed to all of them.
    return {build, GetModulePathW(), NowToText(L"%Y/%m/%d %H:%M:%S")};
}

ExportHeaderModel ExportHeaderModelOf(const GonsA& model, const std::wstring& outputPath, const ExportStamps& stamps)
{
    return {GonsA_GetExtent(model), model.size(), model.GetName(), outputPath, stamps};
}

ExportHeaderModel ExportHeaderModelOf(const d3D_PgonsA& model, const std::wstring& outputPath,
                                      const ExportStamps& stamps)
{
    return {model.GetExtent(), size_t(model.GetCount()), model.GetName(), outputPath, stamps};
}

std::wstring ExportSizeText(const ExportHeaderRow& row, const ExportHeaderModel& model)
{
    // Model units count as millimetres here: a box 2500 wide gives W the value 2.5 under T2 or T3,
    // and 2500 under the other tails. The efk extent corners are not scaled, which fits because
    // that tail stays in model units.
    const double scale = InMetres(row.tail) ? 0.001 : 1.0;
    const Box3& box = model.extent;
    return L"W = " + Number(row, (box.max.x - box.min.x) * scale) + L"\tD = " +
           Number(row, (box.max.y - box.min.y) * scale) + L"\tH = " + Number(row, (box.max.z - box.min.z) * scale) +
           TailText(row, model);
}

// The forms fall into two kinds. Obj, Xml and Ew7 return from the switch with the whole block as a
// single entry that holds its own line breaks. The line forms leave the switch and get one entry
// per line between an opening and a closing one, so an efk block has 6 + 2 = 8 entries and a row
// with a contact line has 9.
std::vector<std::wstring> ExportHeaderEntries(const ExportHeaderRow& row, const ExportHeaderModel& model)
{
    std::vector<std::wstring> lines = BlockLines(row, model);
    switch (row.form) {
    case Form::Obj:
        return {L"#\r\n" + JoinedCrLf(lines) + L"#"};
    case Form::Xml:
        return {JoinedCrLf(lines)};
    case Form::Ew7:
        return {L"\r\n" + JoinedCrLf(lines)};
    case Form::Line:
    case Form::LineMqo:
    case Form::Ply:
        break;
    }
    const std::wstring open = row.form == Form::Ply ? L"comment" : L"#\t";
    // The LineMqo closing entry carries a CR LF of its own, so a caller that ends every entry with
    // a line break gets an empty line after the block.
    const std::wstring close = row.form == Form::Ply ? L"comment" : row.form == Form::LineMqo ? L"#\t\r\n" : L"#\t";
    lines.insert(lines.begin(), open);
    lines.push_back(close);
    return lines;
}

std::vector<std::wstring> ExportHeaderEntries(ExportWriter writer, const ExportHeaderModel& model)
{
    return ExportHeaderEntries(ExportHeaderRowOf(writer), model);
}
