/*
 * Holds a layout's management record: its name, site and part sizes with their units, cutting
 * figures, costs, times and record counts. The site and part sizes are one size in two units, and
 * the size and unit setters convert one from the other. The record is saved as a title row and a
 * value row, either in CSV text or in an archive, and both loading paths end in SetColumn.
 * SetColumn fills fields directly, without the setters' conversion. The remaining methods format
 * sizes and list cells for display.
 */
#include "blocklayout/FenceBL.h"

#include <cwchar>
#include <ctime>
#include <iterator>

#include "blocklayout/EnvFence.h"
#include "blocklayout/RecordSection.h"
#include "draw2d/List.h"
#include "geometry/LenUnit.h"
#include "pattern/PatValueText.h"
#include "platform/CrtNumbers.h"
#include "platform/MsvcFormat.h"
#include "system/NumberText.h"
#include "system/SettingsLocations.h"
#include "system/ShellExec.h"
#include "system/TimeText.h"

namespace {

const wchar_t* const kFenceClass = L"FenceBL";
const wchar_t* const kFenceVersion = L"1.1";
const wchar_t* const kFenceComment = L"管理情報";
const wchar_t* const kDummyComment = L"管理情報 Dummy";
constexpr int kFenceLines = 2;

// These titles must stay in the order in which MakeCsvRow puts its cells, because readers find
// each value by the title above it.
const wchar_t* const kFenceTitles[] = {L"名称", L"間口", L"奥行", L"高さ", L"単位", L"Ｗ", L"Ｄ",
                                  L"Ｈ", L"部材単位", L"目地", L"変換", L"切数", L"体積", L"作成",
                                  L"更新", L"原価", L"概算", L"視点情報数", L"共通寸法数", L"３次元寸法数", L"配置部材数"};

// The codes are SetColumn's case numbers, not column positions: 作成 is the fourteenth title written
// but has code 16. Renumbering here requires the same change in SetColumn.
const SectionColumn kFenceColumns[] = {
    {L"名称", 1},        {L"間口", 2},        {L"奥行", 3},        {L"高さ", 4},         {L"単位", 5},
    {L"Ｗ", 6},          {L"Ｄ", 7},          {L"Ｈ", 8},          {L"部材単位", 9},     {L"目地", 10},
    {L"変換", 11},       {L"切数", 12},       {L"体積", 13},       {L"原価", 14},        {L"概算", 15},
    {L"作成", 16},       {L"更新", 17},       {L"視点情報数", 18}, {L"配置部材数", 19},  {L"共通寸法数", 20},
    {L"３次元寸法数", 21},
};

// Stands in when no class information is found, so that the loading code can go on with two lines
// as usual.
ClassInf DummyHeader()
{
    return SectionHeader(kFenceClass, kFenceVersion, kFenceLines, kDummyComment);
}

P3 Converted(const P3& size, int from, int to)
{
    return {ConvertLength(size.x, from, to), ConvertLength(size.y, from, to), ConvertLength(size.z, from, to)};
}

// An exact comparison: a size counts as unset only when all three values are 0, so a flat size
// with height 0 is still a size.
bool IsZero(const P3& size)
{
    return size.x == 0.0 && size.y == 0.0 && size.z == 0.0;
}

// The seconds of a time cell (digits up to the "_"), read in 64 bits so that
// times after 2038 survive.
int64_t TimeCell(const CString& text)
{
    // Parsing stops at the first character that is no digit, so "1700000000_2023/11/14 22:13:20"
    // gives 1700000000, and text without leading digits gives 0.
    return std::wcstoll(text.GetString(), nullptr, 10);
}

CString TimeText(int64_t time)
{
    // The number before the underscore is what TimeCell reads back; the date after it is there for
    // people.
    return CString(std::to_wstring(time) + TimeToText(time, L"_%Y/%m/%d %H:%M:%S"));
}

CString JoinSizes(const CString* values, int count, int unit)
{
    CString text;
    // The separator goes before every value but the first, so two values "3" and "4" give "3 × 4",
    // followed by a space and the unit name.
    for (int i = 0; i < count; ++i)
        text += (i ? L" \u00D7 " : L"") + values[i];
    return text + L" " + UnitNameCS(unit);
}

CString SizeText(const P3& size, int count, int unit, CString (*format)(double))
{
    // All three values are formatted even when count is 2; JoinSizes then takes the first two, so
    // count must not exceed 3.
    const CString values[] = {format(size.x), format(size.y), format(size.z)};
    return JoinSizes(values, count, unit);
}

void ShowUnreadable(const CStringArray& rows)
{
    // The row list may be empty, hence the test before rows[0].
    ShowLessMsgBox(CString(L"このファイルの管理情報を読み込めません\n") + (rows.GetSize() ? rows[0] : CString()));
}

} // namespace

FenceBL::FenceBL()
{
    m_created = m_updated = std::time(nullptr);
    EnvFence env;
    m_siteUnit = WORD(env.SiteUnit());
    m_partUnit = WORD(env.PartUnit());
    m_joint = env.FenceCutJoint();
    m_conversion = env.FenceCut3000();
    // Must come after both units are set, because it converts the part size into the site size
    // with them.
    SetSizeWDH(env.PartWidth(), env.PartDepth(), 0);
}

bool IsFenceBLSection(const ClassInf& header)
{
    return header.GetName() == kFenceClass;
}

// --- Sizes and units -----------------------------------------------------------

int FenceBL::SetSiteSize(double width, double depth, double height)
{
    m_siteSize = {width, depth, height};
    // The site size leads here and the part size is overwritten; SetSizeWDH below works the other
    // way round.
    m_partSize = Converted(m_siteSize, m_siteUnit, m_partUnit);
    return 1;
}

int FenceBL::SetSizeWDH(double width, double depth, double height)
{
    m_partSize = {width, depth, height};
    m_siteSize = Converted(m_partSize, m_partUnit, m_siteUnit);
    return 1;
}

// Keeps the part size and works the site size out again in the new unit. With a part size of 3000
// mm, going from metres to millimetres turns a site size of 3 into 3000.
int FenceBL::SetSiteUnit(int unit)
{
    m_siteUnit = WORD(unit);
    return SetSizeWDH(m_partSize.x, m_partSize.y, m_partSize.z);
}

// The mirror of SetSiteUnit: the site size is kept and the part size is converted anew.
int FenceBL::SetPartUnit(int unit)
{
    m_partUnit = WORD(unit);
    return SetSiteSize(m_siteSize.x, m_siteSize.y, m_siteSize.z);
}

int FenceBL::SetSiteBox(const Box3& box)
{
    m_siteBox = box;
    // A zero part size means none was given; it is left at zero so that GetPartBox goes on
    // returning the box itself. Otherwise the box's far corner becomes the part size, and the site
    // size follows by conversion.
    if (!IsZero(m_partSize))
        SetSizeWDH(box.max.x, box.max.y, box.max.z);
    return 1;
}

Box3 FenceBL::GetPartBox() const
{
    // Without a part size the stored box is returned as it is, including its near corner; with
    // one, the box runs from P3{} to the part size.
    if (IsZero(m_partSize))
        return m_siteBox;
    return Box3{P3{}, m_partSize};
}

// --- Plain fields ------------------------------------------------------------------

int FenceBL::SetId(int id) { m_id = id; return 1; }
int FenceBL::SetName(const CString& name) { m_name = name; return 1; }
int FenceBL::SetJoint(int joint) { m_joint = joint; return 1; }
int FenceBL::SetConversion(int conversion) { m_conversion = conversion; return 1; }
int FenceBL::SetCutCount(double count) { m_cutCount = count; return 1; }
int FenceBL::SetVolume(double volume) { m_volume = volume; return 1; }
int FenceBL::SetCost(int cost) { m_cost = cost; return 1; }
int FenceBL::SetEstimate(int estimate) { m_estimate = estimate; return 1; }
// The four record counts are stored as given; nothing in this class works them out or compares
// them with real records.
int FenceBL::SetEyeCount(int count) { m_eyeCount = count; return 1; }
int FenceBL::SetParamCount(int count) { m_paramCount = count; return 1; }
int FenceBL::SetSize3Count(int count) { m_size3Count = count; return 1; }
int FenceBL::SetPartCount(int count) { m_partCount = count; return 1; }
int FenceBL::SetCreated(int64_t time) { m_created = time; return 1; }
int FenceBL::SetUpdated(int64_t time) { m_updated = time; return 1; }

// --- Rows --------------------------------------------------------------------------

CString FenceBL::MakeCsvRow() const
{
    CString row;
    PutTextCell(row, m_name);
    for (double v : {m_siteSize.x, m_siteSize.y, m_siteSize.z})
        PutRealCell(row, v);
    PutIntCell(row, m_siteUnit);
    for (double v : {m_partSize.x, m_partSize.y, m_partSize.z})
        PutRealCell(row, v);
    PutIntCell(row, m_partUnit);
    PutIntCell(row, m_joint);
    PutIntCell(row, m_conversion);
    PutRealCell(row, m_cutCount);
    PutRealCell(row, m_volume);
    PutCell(row, TimeText(m_created));
    PutCell(row, TimeText(m_updated));
    // The order follows the titles, with the part count last, although its code 19 comes before
    // the codes of the two dimension counts.
    for (int v : {m_cost, m_estimate, m_eyeCount, m_paramCount, m_size3Count, m_partCount})
        PutIntCell(row, v);
    return EndRow(row);
}

int FenceBL::SetColumn(const CString& text, WORD code)
{
    // Entry i of this array belongs to entry i of realCodes: code 8 is the sixth code and reaches
    // m_partSize.z. An insertion must be made at the same place in both.
    double* const reals[] = {&m_siteSize.x, &m_siteSize.y, &m_siteSize.z, &m_partSize.x, &m_partSize.y,
                             &m_partSize.z, &m_cutCount, &m_volume};
    const WORD realCodes[] = {2, 3, 4, 6, 7, 8, 12, 13};
    for (size_t i = 0; i < std::size(realCodes); ++i)
        if (code == realCodes[i])
            *reals[i] = WinWcstod(text);
    // Paired by position with intCodes in the same way: code 19 is the sixth code and sets
    // m_partCount.
    int* const ints[] = {&m_joint, &m_conversion, &m_cost, &m_estimate, &m_eyeCount, &m_partCount, &m_paramCount,
                         &m_size3Count};
    const WORD intCodes[] = {10, 11, 14, 15, 18, 19, 20, 21};
    for (size_t i = 0; i < std::size(intCodes); ++i)
        if (code == intCodes[i])
            *ints[i] = WinWtoi(text);
    // Units are assigned directly. Calling SetSiteUnit or SetPartUnit would convert between sizes
    // while the row is half read and overwrite values already taken from it.
    if (code == 1)
        SetName(text);
    else if (code == 5)
        m_siteUnit = WORD(WinWtoi(text));
    else if (code == 9)
        m_partUnit = WORD(WinWtoi(text));
    else if (code == 16)
        m_created = TimeCell(text);
    else if (code == 17)
        m_updated = TimeCell(text);
    return 1;
}

int FenceBL::ReadCsvRow(const CString& row, const CWordArray& codes)
{
    // Cells are handled one by one, so a column the title row lacks leaves its field at the
    // earlier value.
    ReadRowCells(row, codes, [this](const CString& cell, WORD code) { SetColumn(cell, code); });
    return 1;
}

int FenceBL::MakeCSVLines(CStringArray& lines) const
{
    lines.Add(TitleRow(kFenceTitles, std::size(kFenceTitles)) + L"\r\n");
    lines.Add(MakeCsvRow() + L"\r\n");
    return 1;
}

// --- Text form -----------------------------------------------------------------------

bool FenceBL::ExportCSV(CStringArray& lines) const
{
    lines.Add(SectionHeaderLine(kFenceClass, kFenceVersion, kFenceLines, kFenceComment));
    MakeCSVLines(lines);
    return true;
}

int FenceBL::ImportCSV(const CStringArray& lines, INT_PTR index)
{
    ClassInf header;
    INT_PTR first = index + 1;
    // An index outside the list is read as an empty line instead of reaching past the array.
    if (!ReadSectionHeader(index >= 0 && index < lines.GetSize() ? lines[index] : CString(), header)) {
        // Files without class information hold the two rows alone.
        header = DummyHeader();
        // The line at index is then the title row itself: for index 4 the rows start at 4, not at
        // 5.
        first = index;
    }
    const int count = SectionLineCount(header);
    const CStringArray rows = SectionRows(lines, first, count);
    // Two rows are enough to read the record; with fewer, the fields stay unchanged.
    if (rows.GetSize() >= 2)
        ReadCsvRow(rows[1], ColumnCodes(rows[0], kFenceColumns, std::size(kFenceColumns)));
    // Tested apart from the reading above, so three rows are read and still bring up the message.
    if (rows.GetSize() != kFenceLines)
        ShowUnreadable(rows);
    // The result is the count derived from the header, even when fewer rows were present.
    return count;
}

// --- Member form ---------------------------------------------------------------------

int FenceBL::ImportCSV(const CStringArray& rows)
{
    // A wrong count brings up a message with the joined rows but does not stop the load; the first
    // two rows are still used if they exist.
    if (rows.GetSize() != kFenceLines) {
        CString joined;
        for (INT_PTR i = 0; i < rows.GetSize(); ++i)
            joined += rows[i];
        ShowLessMsgBox(L"Bug FenceBL::ImportCSV Bug?????\n" + joined);
    }
    if (rows.GetSize() >= 2)
        ReadCsvRow(rows[1], ColumnCodes(rows[0], kFenceColumns, std::size(kFenceColumns)));
    return 1;
}

void FenceBL::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CStringArray lines;
        MakeCSVLines(lines);
        StoreMemberSection(ar, SectionHeader(kFenceClass, kFenceVersion, kFenceLines, kFenceComment), lines);
        return;
    }
    ClassInf header;
    // Unlike EyeBL, a missing record does not end the load: the two lines are read all the same.
    if (!header.Serialize(ar))
        header = DummyHeader();
    // Replacing the header gives it a line count of 2, so the check below stays silent for version
    // "0.1".
    if (header.GetVersion() == L"0.1")
        header = SectionHeader(kFenceClass, kFenceVersion, kFenceLines, kFenceComment);
    if (header.GetLineCount() != kFenceLines) {
        ShowLessMsgBox(CString(L"クラス情報のレコード数が 2 でない\n強制的にレコード数を 2 にします\n") +
                       header.GetText());
    }
    // Reads two lines whatever the header says, as the message above announces.
    ImportCSV(LoadMemberLines(ar, kFenceLines));
}

bool FenceBL::StoreSection01(CArchive& ar)
{
    // Loading is passed on to Serialize and answers false; storing writes the two lines without a
    // class-information record and answers true.
    if (ar.IsLoading()) {
        Serialize(ar);
        return false;
    }
    CStringArray lines;
    MakeCSVLines(lines);
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        for (wchar_t c : lines[i].Std())
            ar << BYTE(c & 0xFF);
    return true;
}

// --- Texts ---------------------------------------------------------------------------

CString FenceBL::SiteAreaText() const
{
    // Site sizes use FormatSiteValue and part sizes FormatSizeValue, so the same length may be
    // rounded differently in the two texts.
    return SizeText(m_siteSize, 2, m_siteUnit, FormatSiteValue);
}

CString FenceBL::SiteSizeText() const
{
    return SizeText(m_siteSize, 3, m_siteUnit, FormatSiteValue);
}

CString FenceBL::PartAreaText() const
{
    return SizeText(m_partSize, 2, m_partUnit, FormatSizeValue);
}

CString FenceBL::PartSizeText() const
{
    return SizeText(m_partSize, 3, m_partUnit, FormatSizeValue);
}

int FenceBL::AddListTexts(List& list) const
{
    list.AddItem(m_name);
    const bool sized = !IsZero(m_siteSize);
    // An unset size still adds three cells, empty ones, so that the units and figures after them
    // stay in their columns.
    for (double v : {m_siteSize.x, m_siteSize.y, m_siteSize.z})
        list.AddItem(sized ? CString(FormatText(L"%5.2f", v)) : CString());
    list.AddItem(UnitNameCS(m_siteUnit));
    list.AddItem(UnitNameCS(m_partUnit));
    EnvKAVO env(KAVO_ProfileName());
    // The star takes the number of decimals from the settings: with 2 decimals, 12.5 becomes
    // "12.50" padded on the left to seven characters.
    list.AddItem(CString(FormatText(L"%7.*f", env.DecCutCount(), m_cutCount)));
    list.AddItem(CString(FormatText(L"%7.*f", env.DecVolume(), m_volume)));
    list.AddItem(CString(FormatText(L"%3d", m_partCount)));
    return 1;
}
