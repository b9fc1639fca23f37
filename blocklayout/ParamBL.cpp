/*
 * Keeps an ordered list of named dimensions, each with a formula and a value, and evaluates the
 * formulas against one another until the values settle. The site and layout setters put entries in
 * by name; Recalc then registers all values in a VarCnv, runs passes over the list and keeps that
 * VarCnv in m_calc. The site box is held beside the entries, which lets the set tell a size edited
 * by hand from one it was given. The archive, the text section and the user's file share one row
 * format, written by MakeCSVLines and read by ReadCSVLines.
 */
#include "blocklayout/ParamBL.h"

#include <cmath>

#include "blocklayout/RecordSection.h"
#include "calc/ExpText.h"
#include "draw2d/FileInf.h"
#include "draw2d/List.h"
#include "pattern/PatValueText.h"
#include "platform/CrtNumbers.h"
#include "platform/RuntimeClass.h"
#include "system/NumberText.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "system/StrToolsCS.h"
#include "system/TextArchive.h"

namespace {

constexpr const wchar_t* kParamSection = L"ParamBL";
// Passes after the first before a recalculation gives up.
constexpr int kMaxFurtherPasses = 10;

CString NumberText(double value)
{
    return DoubleToCStr(value, 15);
}

// The formula as it goes in where its name stood: a single token (a name
// or a number) bare, anything longer in brackets so it keeps its value.
CString Substitute(const CString& formula)
{
    // Replacing A by "B+1" in "A*2" must give "(B+1)*2"; without brackets it would read "B+1*2"
    // and change the value.
    CStringArray tokens;
    SplitExpTokens(formula, tokens);
    return tokens.GetSize() > 1 ? CString(L"(") + formula + L")" : formula;
}

} // namespace

// --- Param1 ------------------------------------------------------------------------

Param1::Param1(const Param1& other)
    : CObject(), m_name(other.m_name), m_formula(other.m_formula), m_value(other.m_value),
      m_remark(other.m_remark), m_direction(other.m_direction), m_part(other.m_part), m_dim(other.m_dim),
      m_axis(other.m_axis)
{
}

// The mark is not copied, just as in the copy constructor: it tells the outcome of the target's
// own last recalculation, and the target keeps it.
Param1& Param1::operator=(const Param1& other)
{
    m_name = other.m_name;
    m_formula = other.m_formula;
    m_value = other.m_value;
    m_remark = other.m_remark;
    m_direction = other.m_direction;
    m_part = other.m_part;
    m_dim = other.m_dim;
    m_axis = other.m_axis;
    return *this;
}

// A null pointer is stored as an empty string, as in the other text setters of this class.
int Param1::SetName(const wchar_t* name)
{
    m_name = name ? name : L"";
    return 1;
}

int Param1::SetFormula(const wchar_t* formula)
{
    m_formula = formula ? formula : L"";
    return 1;
}

// Leaves the formula alone, so the next Recalc replaces this value with the formula's result.
int Param1::SetValue(double value)
{
    m_value = value;
    return 1;
}

int Param1::SetRemark(const wchar_t* remark)
{
    m_remark = remark ? remark : L"";
    return 1;
}

int Param1::SetDirection(const wchar_t* direction)
{
    m_direction = direction ? direction : L"";
    return 1;
}

int Param1::SetPartIndex(int part)
{
    m_part = part;
    return 1;
}

int Param1::SetDimIndex(int dim)
{
    m_dim = dim;
    return 1;
}

int Param1::SetAxis(int axis)
{
    m_axis = axis;
    return 1;
}

int Param1::SetMark(const wchar_t* mark)
{
    m_mark = mark ? mark : L"";
    return 1;
}

int Param1::MarkUnchanged() { return SetMark(kParamMarkUnchanged); }
int Param1::MarkChanged() { return SetMark(kParamMarkChanged); }
int Param1::MarkError() { return SetMark(kParamMarkError); }
int Param1::MarkUnsettled() { return SetMark(kParamMarkUnsettled); }

// Compares the number the formula begins with to the value, exactly. "600" with value 600 is
// fixed; "600+50" with value 650 is not, because 600 is what is read. An empty formula is never
// fixed.
bool Param1::IsFixedValue() const
{
    return !m_formula.IsEmpty() && WinWcstod(m_formula) == m_value;
}

// Adds five cells to a row the caller has already started. Remark and direction share the last
// cell, parted by a full-width space.
int Param1::WriteListRow(List& list) const
{
    list.AddItem(m_name);
    list.AddItem(m_formula);
    list.AddItem(GroupDigits(FormatSizeValue(m_value), 3, ','));
    list.AddItem(m_mark);
    list.AddItem(m_remark + L"\u3000" + m_direction);
    return 1;
}

// An unknown code changes nothing and still returns 1.
int Param1::SetColumn(const CString& text, int code)
{
    switch (code) {
    case kParamName: m_name = text; break;
    case kParamFormula: m_formula = text; break;
    case kParamValue: m_value = WinWcstod(text); break;
    case kParamRemark: m_remark = text; break;
    case kParamDirection: m_direction = text; break;
    case kParamPart: m_part = WinWtoi(text); break;
    case kParamDim: m_dim = WinWtoi(text); break;
    case kParamAxis: m_axis = WinWtoi(text); break;
    default: break;
    }
    return 1;
}

// --- ParamBL: the set ------------------------------------------------------------------

const CRuntimeClass* ParamBL::RuntimeClass()
{
    static const CRuntimeClass record{"ParamBL", 0, [] { return static_cast<CObject*>(new ParamBL); },
                                      [](CObject* object, CArchive& ar) { static_cast<ParamBL*>(object)->Serialize(ar); },
                                      nullptr};
    // The second static makes registration happen once, at the first call; it must follow record,
    // whose address it registers.
    static const CRuntimeClass* registered = RegisterRuntimeClass(&record);
    return registered;
}

const CRuntimeClass* ParamBL::GetRuntimeClass() const
{
    return RuntimeClass();
}

ParamBL::ParamBL() : m_env(KAVO_ProfileName()) {}

// The entries are owned through unique_ptr, so they are cloned one by one and the two sets share
// none.
ParamBL::ParamBL(const ParamBL& other) : CObject(), m_box(other.m_box), m_calc(other.m_calc), m_env(other.m_env)
{
    CopyEntries(other);
}

ParamBL& ParamBL::operator=(const ParamBL& other)
{
    // Without this test, assigning a set to itself would clear the entries before they are copied.
    // m_env is left out of the assignment, so the target goes on using its own settings access.
    if (this == &other)
        return *this;
    m_box = other.m_box;
    m_calc = other.m_calc;
    m_entries.clear();
    CopyEntries(other);
    return *this;
}

ParamBL::~ParamBL()
{
    Clear();
}

void ParamBL::CopyEntries(const ParamBL& other)
{
    m_entries.reserve(other.m_entries.size());
    for (const auto& entry : other.m_entries)
        m_entries.push_back(std::make_unique<Param1>(*entry));
}

// The box is reset with the entries; were it kept, SetSiteBox with the same box would return early
// and not put W and S back.
int ParamBL::Clear()
{
    m_entries.clear();
    m_box = Box3{};
    return 1;
}

// W, S and M are the set's own entries. Those three alone give false; W, S and another name give
// true, and so does any fourth entry.
bool ParamBL::HasUserDims() const
{
    return GetCount() > 3 || (GetCount() == 3 && Find(L"M") < 0);
}

// With a box maximum of 3000 and W now 3200 the answer is true; differences below 1e-7 count as
// equal. Without W or S there is nothing to compare and the answer is false.
bool ParamBL::SiteSizeEdited() const
{
    const Param1* w = GetAt(Find(L"W"));
    const Param1* s = GetAt(Find(L"S"));
    if (!w || !s)
        return false;
    return std::fabs(w->GetValue() - m_box.max.x) >= 1e-7 || std::fabs(s->GetValue() - m_box.max.y) >= 1e-7;
}

// Out-of-range indexes give null, so the -1 of a failed Find can be passed straight in. The set
// keeps ownership, and the pointer ends with its entry.
Param1* ParamBL::GetAt(int i)
{
    return i >= 0 && i < GetCount() ? m_entries[size_t(i)].get() : nullptr;
}

const Param1* ParamBL::GetAt(int i) const
{
    return i >= 0 && i < GetCount() ? m_entries[size_t(i)].get() : nullptr;
}

// Removing an entry writes its formula into the others that name it, so they keep their meaning.
// The values are not recalculated here.
int ParamBL::RemoveAt(int i)
{
    const Param1* removed = GetAt(i);
    if (!removed)
        return 0;
    const CString name = removed->GetName();
    const CString text = Substitute(removed->GetFormula());
    for (int k = 0; k < GetCount(); ++k) {
        if (k == i)
            continue;
        CString replaced;
        if (ExpReplaceToken(m_entries[size_t(k)]->GetFormula(), name, text, replaced))
            m_entries[size_t(k)]->SetFormula(replaced);
    }
    // Indexes of later entries drop by one, so an index held from before the call may name another
    // entry.
    m_entries.erase(m_entries.begin() + i);
    return 1;
}

// The comparison is exact and the first match wins, which matters because Add and ReadCSVLines
// accept a name already present. Null is searched as the empty name.
int ParamBL::Find(const wchar_t* name) const
{
    const CString wanted(name ? name : L"");
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i]->GetName() == wanted)
            return int(i);
    return -1;
}

// Both results are 0 unless W and S both exist; one alone is not reported.
void ParamBL::GetSiteSize(double& x, double& y) const
{
    const Param1* w = GetAt(Find(L"W"));
    const Param1* s = GetAt(Find(L"S"));
    x = w && s ? w->GetValue() : 0.0;
    y = w && s ? s->GetValue() : 0.0;
}

// Takes ownership and ignores null. Names are not compared, so use UpdateOrAdd where a name must
// stay single.
int ParamBL::Add(std::unique_ptr<Param1> entry)
{
    if (entry)
        m_entries.push_back(std::move(entry));
    return 1;
}

// The entry keeps its place in the list, and so its turn in the recalculation, as well as its
// mark.
bool ParamBL::Update(const Param1& entry)
{
    Param1* target = GetAt(Find(entry.GetName()));
    if (!target)
        return false;
    *target = entry;
    return true;
}

int ParamBL::UpdateOrAdd(const Param1& entry)
{
    if (!Update(entry))
        m_entries.push_back(std::make_unique<Param1>(entry));
    return 1;
}

// Starts from a new Param1, so an existing entry of that name also has its part, dimension and
// axis put back to their initial values.
int ParamBL::PutFixed(const wchar_t* name, const CString& formula, double value, const wchar_t* remark,
                      const wchar_t* direction)
{
    Param1 entry;
    entry.SetName(name);
    entry.SetFormula(formula);
    entry.SetValue(value);
    entry.SetRemark(remark);
    entry.SetDirection(direction);
    return UpdateOrAdd(entry);
}

int ParamBL::SetSiteSize(double x, double y)
{
    Box3 box;
    // The height of the stored box is carried over, since only width and depth are given.
    box.max = P3(x, y, m_box.max.z);
    return SetSiteBox(box);
}

int ParamBL::SetSiteBox(const Box3& box)
{
    // An unchanged box returns early, so W and S edited by hand survive repeated calls with the
    // same box.
    if (box.min == m_box.min && box.max == m_box.max)
        return 1;
    m_box = box;
    PutFixed(L"W", NumberText(box.max.x), box.max.x, L"間口", L"");
    PutFixed(L"S", NumberText(box.max.y), box.max.y, L"奥行", L"");
    // M is added only when missing; a joint width already in the set is not overwritten by the
    // setting.
    if (Find(L"M") < 0) {
        const double meji = GetMejiSetting();
        PutFixed(L"M", NumberText(meji), meji, L"目地", L"");
    }
    return 1;
}

// Width and depth take the formulas W and S, so the extents passed as values last only until the
// Recalc at the end. Height has its own number as formula and keeps it. With the name "A" the
// entries are LAW, LAD and LAH.
int ParamBL::SetLayoutExtent(const Box3& box)
{
    const CString pre = GetPreName();
    const double height = box.max.z - box.min.z;
    PutFixed(L"L" + pre + L"W", L"W", box.max.x - box.min.x, pre, L"間口");
    PutFixed(L"L" + pre + L"D", L"S", box.max.y - box.min.y, pre, L"奥行");
    PutFixed(L"L" + pre + L"H", NumberText(height), height, pre, L"高さ");
    return Recalc();
}

int ParamBL::AddRegisteredNames()
{
    if (GetAddRegParam() == 0)
        return 1;
    ParamBL registered;
    registered.LoadParamCom();
    // With no names on file, LA to LZ are offered, without formulas.
    if (registered.GetCount() == 0)
        for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
            auto entry = std::make_unique<Param1>();
            entry->SetName(CString(L"L") + letter);
            registered.Add(std::move(entry));
        }
    // An entry of the same name is overwritten, its formula included.
    for (const auto& entry : registered.m_entries)
        UpdateOrAdd(*entry);
    return Recalc();
}

// --- Recalculation -------------------------------------------------------------------

bool ParamBL::RecalcPass(VarCnv& calc, bool first)
{
    // Formulas see the values registered before the pass; results go into the entries and reach
    // the other formulas once Recalc registers them again.
    bool changed = false;
    for (const auto& entry : m_entries) {
        calc.Exp(entry->GetFormula(), 0, 1);
        const double value = calc.Calc();
        if (value != entry->GetValue()) {
            changed = true;
            if (first)
                entry->MarkChanged();
            else
                entry->MarkUnsettled();
        }
        // Tested after the change marks, so an error replaces them. The value is stored even so,
        // and an error whose value no longer changes does not keep the passes going.
        if (calc.HasError())
            entry->MarkError();
        entry->SetValue(value);
    }
    return changed;
}

// Take A = "B+1" and B = "5", both stored as 0. The first pass gives A = 1 and B = 5, the second A
// = 6, and the third finds no change and ends the loop. A circular "A+1" never settles: from 0 it
// reaches 11 after the first and ten further passes and is left marked unsettled. Marks are reset
// only here at the start.
int ParamBL::Recalc()
{
    VarCnv calc;
    for (const auto& entry : m_entries) {
        entry->MarkUnchanged();
        calc.Reg(entry->GetName(), entry->GetValue(), 0);
    }
    // The first pass sees the stored values only: a formula that names a
    // later entry is put right by the next pass.
    RecalcPass(calc, true);
    for (int pass = 0; pass < kMaxFurtherPasses; ++pass) {
        for (const auto& entry : m_entries)
            calc.Reg(entry->GetName(), entry->GetValue(), 0);
        if (!RecalcPass(calc, false))
            break;
    }
    // After a pass without changes, the registered values equal those of the entries, so users of
    // m_calc see the settled numbers.
    m_calc = calc;
    return 1;
}

// --- Settings ------------------------------------------------------------------------

double ParamBL::GetMejiSetting()
{
    return m_env.GetDouble(kParamSection, L"Meji", 2.0);
}

CString ParamBL::GetPreName()
{
    // Spaces are taken out because the text becomes the middle of a variable name in
    // SetLayoutExtent.
    return RemoveSpacesCS(m_env.GetString(kParamSection, L"PreName", L""));
}

int ParamBL::GetAddRegParam()
{
    return m_env.GetInt(kParamSection, L"AddRegParam", 1);
}

int ParamBL::SetMejiSetting(double value)
{
    return m_env.WriteDouble(kParamSection, L"Meji", value);
}

int ParamBL::SetPreName(const wchar_t* name)
{
    return m_env.WriteString(kParamSection, L"PreName", name);
}

int ParamBL::SetAddRegParam(int value)
{
    return m_env.WriteInt(kParamSection, L"AddRegParam", value);
}

// --- List block ----------------------------------------------------------------------

int ParamBL::WriteList(List& list, bool fixedOnly) const
{
    // Gives 0 when the list has no such block. The first row holds the box's maximum corner as one
    // cell, each number followed by a blank.
    if (!list.OpenBlock(L"PRM_LST"))
        return 0;
    list.NewRow();
    for (double v : {m_box.max.x, m_box.max.y, m_box.max.z}) {
        list.AppendToCell(NumberText(v));
        list.AppendToCell(L" ");
    }
    // This row stands for an empty set only; when fixedOnly leaves out every entry, just the size
    // row is written.
    if (m_entries.empty()) {
        list.NewRow();
        for (const wchar_t* cell : {L"---", L"登録されていません", L"---", L"---", L"未登録"})
            list.AddItem(cell);
        return 1;
    }
    for (const auto& entry : m_entries) {
        if (fixedOnly && !entry->IsFixedValue())
            continue;
        // Each entry's cells make a row of their own, whatever the block's
        // cell count.
        list.NewRow();
        entry->WriteListRow(list);
    }
    return 1;
}

// --- Text forms ----------------------------------------------------------------------

namespace {

constexpr const wchar_t* kClassName = L"ParamBL";
constexpr const wchar_t* kParamComment = L"共通寸法";
// The order must match the cells of Param1::MakeCsvRow, which writes by position. Reading goes by
// the title row instead, through ColumnCodes.
const SectionColumn kParamColumns[] = {
    {L"変数名", kParamName}, {L"式", kParamFormula}, {L"値", kParamValue},  {L"備考", kParamRemark},
    {L"方向", kParamDirection}, {L"部材", kParamPart}, {L"寸法", kParamDim}, {L"平行軸", kParamAxis},
};
constexpr size_t kColumnCount = sizeof kParamColumns / sizeof kParamColumns[0];

CString TitleLine()
{
    const wchar_t* names[kColumnCount];
    for (size_t i = 0; i < kColumnCount; ++i)
        names[i] = kParamColumns[i].name;
    return TitleRow(names, kColumnCount) + L"\r\n";
}

} // namespace

CString Param1::MakeCsvRow() const
{
    CString row;
    PutTextCell(row, m_name);
    PutTextCell(row, m_formula);
    PutRealCell(row, m_value);
    PutTextCell(row, m_remark);
    PutTextCell(row, m_direction);
    PutIntCell(row, m_part);
    PutIntCell(row, m_dim);
    PutIntCell(row, m_axis);
    return EndRow(row) + L"\r\n";
}

int Param1::ReadCsvRow(const CString& row, const CWordArray& codes)
{
    ReadRowCells(row, codes, [this](const CString& cell, WORD code) { SetColumn(cell, code); });
    return 1;
}

int ParamBL::MakeCSVLines(CStringArray& lines) const
{
    lines.Add(TitleLine());
    for (const auto& entry : m_entries)
        lines.Add(entry->MakeCsvRow());
    return 1;
}

// The first line must be the title row. Entries are appended without clearing or comparing names,
// so a caller that wants a replacement clears the set first.
int ParamBL::ReadCSVLines(const CStringArray& lines)
{
    if (lines.GetSize() == 0)
        return 0;
    const CWordArray codes = ColumnCodes(lines[0], kParamColumns, kColumnCount);
    for (INT_PTR i = 1; i < lines.GetSize(); ++i) {
        auto entry = std::make_unique<Param1>();
        entry->ReadCsvRow(lines[i], codes);
        m_entries.push_back(std::move(entry));
    }
    return 1;
}

int ParamBL::ExportCSV(CStringArray& lines) const
{
    // The count includes the title row: three entries are announced as 4 lines.
    lines.Add(SectionHeaderLine(kClassName, L"1.0", GetCount() + 1, kParamComment));
    return MakeCSVLines(lines);
}

// Gives the number of lines the caller has to skip, or 0 when no section could be read.
int ParamBL::ImportCSV(const CStringArray& lines, int index)
{
    TextSection section;
    if (!ReadTextSection(lines, index, L"ParamBL::ImportCSV", section))
        return 0;
    ReadCSVLines(section.rows);
    return section.lineCount;
}

int ParamBL::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // An empty set writes nothing, not even a header, so loading has to expect that the next
        // record belongs to something else.
        if (!m_entries.empty()) {
            CStringArray lines;
            MakeCSVLines(lines);
            StoreMemberSection(ar, SectionHeader(kClassName, L"1.0", GetCount() + 1, kParamComment), lines);
        }
        return 1;
    }
    ClassInf header;
    if (!header.Serialize(ar))
        return 1;
    const CString version = header.GetVersion();
    if (!header.IsName(kClassName) || (version != L"1.0" && version != L"0.1")) {
        // Puts the archive back before the header just read, so that its real owner can load it.
        header.SeekBack(ar);
        return 1;
    }
    CStringArray lines = LoadMemberLines(ar, SectionLineCount(header));
    // A line read holds its LF at least: empty ones lay past the data.
    while (lines.GetSize() > 0 && lines[lines.GetSize() - 1].IsEmpty())
        lines.RemoveAt(lines.GetSize() - 1);
    // The box is not part of the record, so loading leaves m_box as it was.
    ReadCSVLines(lines);
    return 1;
}

bool ParamBL::StoreSection01(CArchive& ar)
{
    if (ar.IsLoading()) {
        Serialize(ar);
        return false;
    }
    if (!m_entries.empty()) {
        CStringArray lines;
        MakeCSVLines(lines);
        // Version "0.1" counts the entries without the title row, so three entries give 3 although
        // four lines follow. Loading returns false, storing true.
        StoreMemberSection(ar, SectionHeader(kClassName, L"0.1", GetCount(), kParamComment), lines);
    }
    return true;
}

// --- The user's file of registered names ----------------------------------------------

CString ParamBL::ParamComPath()
{
    // The name is joined on directly, so the folder text has to end in a separator.
    return GetUser_Master() + L"ParamCom.csv";
}

// A file that cannot be read leaves the set as it was, and the result is 1 all the same.
int ParamBL::LoadParamCom()
{
    CStringArray lines;
    if (LoadLinesFileCS(ParamComPath(), lines))
        ReadCSVLines(lines);
    return 1;
}

// No section header is written: the file starts with the title row, where LoadParamCom expects it.
bool ParamBL::SaveParamCom() const
{
    CStringArray lines;
    MakeCSVLines(lines);
    return SaveLinesFileCS(ParamComPath(), lines, false);
}
