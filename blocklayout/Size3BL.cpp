/*
 * Keeps 3D dimensions in owning lists and converts them to comma-separated rows and back. A set
 * passes nearly all work to its groups in index order, and an index into the set is resolved by
 * subtracting group sizes one after the other. Writing nests sections: the set's header, then for
 * each group a header, a column header and the rows. Reading walks the same nesting and builds
 * each dimension from a prototype of its kind before the row's fields are applied. A null entry
 * holds its index in memory but produces no row, so it is gone after storing and loading.
 */
#include "blocklayout/Size3BL.h"

#include <map>
#include <type_traits>
#include <typeinfo>

#include "blocklayout/MemberLines.h"
#include "blocklayout/RecordSection.h"
#include "blocklayout/Size3D.h"
#include "draw2d/Layer.h"
#include "platform/CrtNumbers.h"
#include "platform/SettingsSnapshot.h"
#include "system/ShellExec.h"

namespace {

// MarkDeleted gives an entry this colour instead of removing it, so the indices of the entries
// behind it stay valid.
constexpr int kDeletedColour = 255;

// Indexed by Size3BL::Group, so the order must follow that enum. A name is written as the comment
// of its group's header; reading assigns sections to groups by their order, not by this text.
const wchar_t* const kGroupNames[Size3BL::kGroupCount] = {L"\u3000\u3000敷地寸法", L"\u3000１部材寸法",
                                                          L"複数部材寸法", L"関連なし寸法"};

// The row's columns in order with the codes reading gives them.
const SectionColumn kColumns[] = {
    {L"種類", 1},       {L"色", 3},         {L"寸法色", 2},     {L"単位", 4},       {L"小数部桁", 5},
    {L"外観", 6},       {L"平面", 7},       {L"正面", 8},       {L"側面", 9},       {L"部材", 10},
    {L"文字列", 11},    {L"表示Ｘ", 12},    {L"表示Ｙ", 13},    {L"表示Ｚ", 14},    {L"計算式", 15},
    {L"配置１Ｘ", 16},  {L"配置１Ｙ", 17},  {L"配置１Ｚ", 18},  {L"配置２Ｘ", 19},  {L"配置２Ｙ", 20},
    {L"配置２Ｚ", 21},  {L"配置１部材", 22}, {L"配置２部材", 23}, {L"配置１頂点", 24}, {L"配置２頂点", 25},
    {L"面番号", 26},    {L"面形状", 27}};

// The concrete class of a kind, as NewSize3DOfKind makes it.
template <typename Make> std::unique_ptr<Size3D> OfKindClass(int kind, Make make)
{
    // The null pointers only carry a type to the generic callable and are never dereferenced. Any
    // kind outside 0..4 falls to the base class.
    switch (kind) {
    case 0: return make(static_cast<S3Expr*>(nullptr));
    case 1: return make(static_cast<S3Line*>(nullptr));
    case 2: return make(static_cast<S3Para*>(nullptr));
    case 3: return make(static_cast<S3Site*>(nullptr));
    case 4: return make(static_cast<S3Mark*>(nullptr));
    default: return make(static_cast<Size3D*>(nullptr));
    }
}

// A new dimension of the source's kind assigned from it. When the source is
// of that kind's class the copy constructor gives the same fields without
// reading the settings a new dimension starts from (a mark's direction and
// the display geometry are copied by neither).
std::unique_ptr<Size3D> CopyOfKind(const Size3D& source)
{
    return OfKindClass(source.GetKind(), [&source](auto* tag) -> std::unique_ptr<Size3D> {
        using Class = std::remove_pointer_t<decltype(tag)>;
        // The exact dynamic class is compared, because the copy constructor of a mere base class
        // would slice off the derived part.
        if (typeid(source) == typeid(Class))
            return std::make_unique<Class>(static_cast<const Class&>(source));
        // Kind and class disagree here, so the kind decides what is created and the fields come
        // over through an assignment on Size3D.
        std::unique_ptr<Size3D> copy(NewSize3DOfKind(source.GetKind()));
        *copy = source;
        return copy;
    });
}

} // namespace

CString Size3ColumnHeader()
{
    // The titles come from the same table that reading looks names up in, so a column added there
    // is both written and recognised.
    const wchar_t* names[std::size(kColumns)];
    for (size_t i = 0; i < std::size(kColumns); ++i)
        names[i] = kColumns[i].name;
    return TitleRow(names, std::size(kColumns));
}

int Size3ColumnCode(const CString& name)
{
    for (const SectionColumn& column : kColumns)
        if (name == column.name)
            return column.code;
    return 0;
}

int ParseSize3Columns(const CString& header, CWordArray& codes)
{
    codes.Copy(ColumnCodes(header, kColumns, std::size(kColumns)));
    return 1;
}

// ---------------------------------------------------------------- Size3A

Size3A::Size3A() = default;

Size3A::Size3A(const Size3A& other) : CObject()
{
    CopyItems(other);
}

Size3A& Size3A::operator=(const Size3A& other)
{
    if (this != &other)
        CopyItems(other);
    return *this;
}

Size3A::~Size3A() = default;

void Size3A::CopyItems(const Size3A& other)
{
    // The copies are collected in a separate list, so the present entries survive if making one
    // throws; they are freed only by the final move. Null entries are carried over to keep every
    // index the same.
    std::vector<std::unique_ptr<Size3D>> items;
    items.reserve(other.m_items.size());
    for (const auto& item : other.m_items) {
        if (!item) {
            items.push_back(nullptr);
            continue;
        }
        items.push_back(CopyOfKind(*item));
    }
    m_items = std::move(items);
}

int Size3A::SetName(const wchar_t* name)
{
    m_name = name ? name : L"";
    return 1;
}

int Size3A::CountOfColour(int colour) const
{
    int count = 0;
    for (const auto& item : m_items)
        count += item && item->GetColour() == colour;
    return count;
}

Size3D* Size3A::GetAt(int i) const
{
    return i >= 0 && i < GetCount() ? m_items[i].get() : nullptr;
}

int Size3A::MarkDeleted(int i)
{
    if (i < 0 || i >= GetCount())
        return 0;
    // A null entry within range is left alone, and the result is still 1.
    if (Size3D* item = m_items[i].get()) {
        item->SetColour(kDeletedColour);
        item->SetDisplayGeometry(Parts());
    }
    return 1;
}

Parts Size3A::GetDisplayGeometry(int i) const
{
    Size3D* item = GetAt(i);
    return item ? item->GetDisplayGeometry() : Parts();
}

Box3 Size3A::GetExtent(int i) const
{
    Size3D* item = GetAt(i);
    return item ? item->GetDisplayGeometry().GetExtent() : Box3();
}

int Size3A::Add(std::unique_ptr<Size3D> dimension)
{
    m_items.push_back(std::move(dimension));
    return 1;
}

int Size3A::Draw(CDC* dc, const EyeM& eye, const Map2D& map, Layer& layers)
{
    // LayerSize3 switches the whole group, while LayerSvtx is only handed on to each dimension.
    // With LayerSvtx on and LayerSize3 off nothing is drawn.
    const int texts = layers.IsOn(L"LayerSize3");
    const int points = layers.IsOn(L"LayerSvtx");
    if (!texts)
        return 1;
    for (const auto& item : m_items)
        if (item && layers.IsOnColor(item->GetColour()))
            item->Draw(dc, eye, map, texts, texts, points);
    return 1;
}

int Size3A::RemoveAll()
{
    m_items.clear();
    return 1;
}

// ---------------------------------------------------------------- Size3BL

Size3BL::Size3BL()
{
    for (int g = 0; g < kGroupCount; ++g)
        m_groups[g].SetName(kGroupNames[g]);
}

Size3BL::Size3BL(const Size3BL& other) : CObject()
{
    for (int g = 0; g < kGroupCount; ++g)
        m_groups[g] = other.m_groups[g];
}

Size3BL& Size3BL::operator=(const Size3BL& other)
{
    // Without this test RemoveAll would empty the source before it is copied.
    if (this == &other)
        return *this;
    RemoveAll();
    for (int g = 0; g < kGroupCount; ++g)
        m_groups[g] = other.m_groups[g];
    return *this;
}

Size3BL::~Size3BL() = default;

int Size3BL::Add(std::unique_ptr<Size3D> dimension)
{
    if (!dimension)
        return 0;
    // The unrelated group is never chosen here; entries reach it through AddToGroup, GetGroup or
    // reading. For kind 2 the part index is read before the pointer moves into the parameter of
    // Size3A::Add, as C++17 evaluates the object expression before the arguments.
    switch (dimension->GetKind()) {
    case 3: return m_groups[kSite].Add(std::move(dimension));
    case 2:
        return m_groups[dimension->GetPartIndex() >= 0 ? kOnePart : kSeveralParts].Add(std::move(dimension));
    case 0:
    case 1:
    case 4: return m_groups[kOnePart].Add(std::move(dimension));
    default: return 0;
    }
}

int Size3BL::AddToGroup(int group, std::unique_ptr<Size3D> dimension)
{
    // Unlike Add, this does not turn a null dimension away: in a valid group it becomes a null
    // entry.
    Size3A* target = GetGroup(group);
    return target ? target->Add(std::move(dimension)) : 0;
}

bool Size3BL::HasSiteDimensions() const
{
    return m_groups[kSite].GetCount() > 0;
}

int Size3BL::CountOfColour(int colour) const
{
    int count = 0;
    for (const Size3A& group : m_groups)
        count += group.CountOfColour(colour);
    return count;
}

int Size3BL::GetCount() const
{
    // Null entries count here, so the result can be higher than the number of rows written.
    int count = 0;
    for (const Size3A& group : m_groups)
        count += group.GetCount();
    return count;
}

Size3D* Size3BL::GetAt(int i) const
{
    if (i < 0)
        return nullptr;
    // The index shrinks by the size of each group passed over. With sizes 2, 3, 0, 1, index 4
    // becomes 2 and finds the third entry of the second group; index 5 becomes 0, passes the empty
    // group and finds the only entry of the last one. The null returned for an index past the end
    // looks the same as a null entry.
    for (const Size3A& group : m_groups) {
        if (i < group.GetCount())
            return group.GetAt(i);
        i -= group.GetCount();
    }
    return nullptr;
}

int Size3BL::MarkDeleted(int i)
{
    if (i < 0)
        return 0;
    // Must walk exactly as GetAt does, so that an index means the same dimension in both.
    for (Size3A& group : m_groups) {
        if (i < group.GetCount())
            return group.MarkDeleted(i);
        i -= group.GetCount();
    }
    return 0;
}

Size3A* Size3BL::GetGroup(int group)
{
    return group >= 0 && group < kGroupCount ? &m_groups[group] : nullptr;
}

const Size3A* Size3BL::GetGroup(int group) const
{
    return group >= 0 && group < kGroupCount ? &m_groups[group] : nullptr;
}

int Size3BL::Draw(CDC* dc, const EyeM& eye, const Map2D& map, Layer& layers)
{
    // Every dimension reads the same settings again.
    const SettingsSnapshot settings;
    for (Size3A& group : m_groups)
        group.Draw(dc, eye, map, layers);
    return 1;
}

int Size3BL::RemoveAll()
{
    for (Size3A& group : m_groups)
        group.RemoveAll();
    return 1;
}

// ---------------------------------------------------------------- sections

namespace {

// The two class names are written into headers and compared when reading, so changing one makes
// data already stored unrecognisable.
const wchar_t* const kSetName = L"Size3BL";
const wchar_t* const kGroupClass = L"Size3A";
const wchar_t* const kSetComment = L"配置３次元寸法";
// The set's line count besides its rows: four group headers and four
// column headers.
constexpr int kSetExtraLines = 8;

bool IsVersion(const ClassInf& header, const wchar_t* version)
{
    return header.GetVersion() == version;
}

// A record of another class or version read in a member form: the archive
// goes back to its start for the next reader.
int LeaveForNextReader(CArchive& ar, ClassInf& header)
{
    header.SeekBack(ar);
    return 0;
}

} // namespace

bool IsSize3AHeader(const ClassInf& header)
{
    return header.GetName() == kGroupClass;
}

bool IsSize3BLHeader(const ClassInf& header)
{
    return header.GetName() == kSetName;
}

int Size3A::RowCount() const
{
    int count = 0;
    for (const auto& item : m_items)
        count += item != nullptr;
    return count;
}

int Size3A::MakeRows(CStringArray& lines) const
{
    lines.Add(Size3ColumnHeader() + L"\r\n");
    for (const auto& item : m_items)
        if (item)
            lines.Add(item->MakeRow() + L"\r\n");
    return 1;
}

int Size3A::ExportCSV(CStringArray& lines) const
{
    // The "1.0" count includes the column header: two non-null entries and one null give 3.
    lines.Add(SectionHeaderLine(kGroupClass, L"1.0", RowCount() + 1, m_name));
    return MakeRows(lines);
}

int Size3A::TakeRows(const CStringArray& lines)
{
    // New entries go behind those already held; a caller that wants to replace the content calls
    // RemoveAll first.
    if (lines.GetSize() == 0)
        return 0;
    CWordArray codes;
    ParseSize3Columns(lines[0], codes);
    // One new dimension per kind is made from the settings; the rows start
    // from copies of it.
    std::map<int, std::unique_ptr<Size3D>> fresh;
    for (INT_PTR i = 1; i < lines.GetSize(); ++i) {
        // The kind always comes from the first field, whatever the columns.
        const int kind = WinWtoi(lines[i]);
        // All kinds outside 0..4 share the key -1, which limits the map to six prototypes. If rows
        // of kinds 7 and 9 follow each other, both start from the one made for 7.
        std::unique_ptr<Size3D>& prototype = fresh[kind >= 0 && kind <= 4 ? kind : -1];
        // The lookup inserts a null pointer for a new key, which marks the first row of that kind.
        if (!prototype)
            prototype.reset(NewSize3DOfKind(kind));
        // The row is read into a copy, so the fields of one row do not leak into the next one of
        // the same kind.
        std::unique_ptr<Size3D> item = CopyOfKind(*prototype);
        item->ImportRow(lines[i], codes);
        m_items.push_back(std::move(item));
    }
    return 1;
}

int Size3A::ImportCSV(const CStringArray& lines, int start)
{
    const CString line = start >= 0 && start < lines.GetSize() ? lines[start] : CString();
    ClassInf header;
    if (!ReadSectionHeader(line, header)) {
        ShowLessMsgBox(MissingHeaderText(L"Size3A::ImportCSV", line));
        return 0;
    }
    if (!IsVersion(header, L"1.0") && !IsVersion(header, L"0.1"))
        return 0;
    // A "0.1" header over two rows says 2 and is read as 3 lines, the column header among them.
    const CStringArray rows = SectionRows(lines, INT_PTR(start) + 1, SectionLineCount(header));
    TakeRows(rows);
    // The column header is counted and the class line is not, so a caller steps over the section
    // with this value plus one. A section that has no lines after its class line also gives 0,
    // just like a refused one.
    return static_cast<int>(rows.GetSize());
}

int Size3A::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        return StoreMemberSection(ar, SectionHeader(kGroupClass, L"1.0", RowCount() + 1, m_name), RowLines());
    ClassInf header;
    if (!header.Serialize(ar))
        return 0;
    if (!IsSize3AHeader(header) || (!IsVersion(header, L"1.0") && !IsVersion(header, L"0.1")))
        return LeaveForNextReader(ar, header);
    TakeRows(LoadStoredMemberLines(ar, SectionLineCount(header)));
    return 1;
}

int Size3A::ExportArchive(CArchive& ar)
{
    // Loading needs no path of its own, because Serialize accepts both versions; its result is
    // dropped.
    if (!ar.IsStoring()) {
        Serialize(ar);
        return 0;
    }
    // RowLines still begins with the column header, but the "0.1" count leaves it out. Two rows
    // are stored as 2, and SectionLineCount adds the missing line when they are read.
    StoreMemberSection(ar, SectionHeader(kGroupClass, L"0.1", RowCount(), m_name), RowLines());
    return 1;
}

CStringArray Size3A::RowLines() const
{
    CStringArray lines;
    MakeRows(lines);
    return lines;
}

int Size3BL::MakeRows(CStringArray& lines) const
{
    // An empty group is written too, as a header and a column header. Readers rely on the position
    // of a section, so leaving one out would shift the later groups.
    for (const Size3A& group : m_groups)
        group.ExportCSV(lines);
    return 1;
}

int Size3BL::LineCount() const
{
    int rows = 0;
    for (const Size3A& group : m_groups)
        rows += group.RowCount();
    // Five rows in all give 13, however they are spread over the groups.
    return rows + kSetExtraLines;
}

int Size3BL::ExportCSV(CStringArray& lines) const
{
    // The full count: a 16-bit cut would drop a set of 65,536 dimensions.
    if (GetCount() == 0)
        return 1;
    lines.Add(SectionHeaderLine(kSetName, L"1.0", LineCount(), kSetComment));
    return MakeRows(lines);
}

int Size3BL::TakeRows(const CStringArray& lines)
{
    INT_PTR at = 0;
    for (Size3A& group : m_groups)
        at += group.ImportCSV(lines, static_cast<int>(at)) + 1;
    return 1;
}

int Size3BL::ImportCSV(const CStringArray& lines, int start)
{
    const CString line = start >= 0 && start < lines.GetSize() ? lines[start] : CString();
    ClassInf header;
    if (!ReadSectionHeader(line, header)) {
        ShowLessMsgBox(MissingHeaderText(L"Size3BL::ImportCSV", line));
        return 0;
    }
    // A "0.1" set did not count the group and column headers: a stored 5 stands for 13 lines,
    // while a "1.0" header already says 13.
    const CStringArray section = SectionRows(lines, INT_PTR(start) + 1, SectionLineCount(header, kSetExtraLines));
    int group = 0;
    for (INT_PTR p = 0; p < section.GetSize();) {
        int k = 0;
        ClassInf groupHeader;
        if (ReadSectionHeader(section[p], groupHeader)) {
            // A record of another class ends the walk; the groups read so far are kept.
            if (!IsSize3AHeader(groupHeader))
                break;
            // The group number moves on even when the section's version is refused, so later
            // sections still land in their own groups. Sections past the fourth are passed over.
            if (group < kGroupCount)
                k = m_groups[group].ImportCSV(section, static_cast<int>(p));
            ++group;
        }
        // A group that read k lines occupies k + 1 with its class line, so 3 lines move p from 0
        // to 4. When nothing was read the walk advances by two lines.
        p += k > 0 ? k + 1 : 2;
    }
    // The full length is returned even after an early end of the walk, so the caller can step past
    // the whole set.
    return static_cast<int>(section.GetSize());
}

int Size3BL::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        if (GetCount() == 0)
            return 0;
        // All groups go out as one text behind a single record, with their class lines as ordinary
        // text lines in it.
        CStringArray lines;
        MakeRows(lines);
        return StoreMemberSection(ar, SectionHeader(kSetName, L"1.0", LineCount(), kSetComment), lines);
    }
    ClassInf header;
    if (!header.Serialize(ar))
        return 0;
    if (!IsSize3BLHeader(header) || (!IsVersion(header, L"1.0") && !IsVersion(header, L"0.1"))) {
        header.SeekBack(ar);
        return 0;
    }
    TakeRows(LoadStoredMemberLines(ar, SectionLineCount(header, kSetExtraLines)));
    return 1;
}

int Size3BL::ExportArchive(CArchive& ar)
{
    if (!ar.IsStoring()) {
        Serialize(ar);
        return 0;
    }
    // An empty set writes nothing and still gives 1, where Serialize gives 0.
    if (GetCount() == 0)
        return 1;
    // Takes the eight header lines off again: with five rows LineCount is 13 and the record says
    // 5.
    ClassInf header = SectionHeader(kSetName, L"0.1", LineCount() - kSetExtraLines, kSetComment);
    header.Serialize(ar);
    // Here each group writes a record and a text of its own behind the set's record, unlike the
    // single text of Serialize.
    for (Size3A& group : m_groups)
        group.ExportArchive(ar);
    return 1;
}
