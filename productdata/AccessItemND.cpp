/*
 * Keeps an ordered list of named text values, reads and writes it as a tab-separated text file,
 * and holds on to the lines it cannot read as items. Loading runs LoadItems, ImportLines,
 * ParseLines and then ApplyMarkers, which takes the file's framing lines back out of the list;
 * saving runs SaveAsText, ExportLines, ExportItemData and ExportTxt, which writes them again.
 * Names and values sit in two parallel arrays, so code that inserts or removes must treat both
 * alike. A name may occur several times, and AccessTPG uses that to store multi-line text as one
 * item per line.
 */
#include "productdata/AccessItemND.h"

#include <algorithm>
#include <string>

#include "platform/SysTime.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/Paths.h"
#include "system/StrTools.h"
#include "system/StrToolsCS.h"
#include "system/SysInfo.h"
#include "system/TextArchive.h"
#include "system/TimeText.h"

namespace {

constexpr wchar_t kStart[] = L"IN_DataStart___";
constexpr wchar_t kEnd[] = L"IN_DataEnd_____";
constexpr wchar_t kSeparator[] = L"IN_Separator___";
constexpr wchar_t kComment[] = L"IN_DataComment_";
constexpr wchar_t kDashes[] = L"--------------";
constexpr wchar_t kHistory[] = L"IN_History_____";

// The marker items ApplyMarkers takes out, in order: name, how many, and
// the log prefix of a non-empty value (null: dropped silently).
struct Marker {
    const wchar_t* name;
    int count;
    const wchar_t* logPrefix;
};
// The counts are upper limits, since taking a missing name does nothing: an export adds at most
// two separator lines and three comment items, within the 4 allowed for each. An ordinary item
// must not use one of these names, or loading takes it out.
constexpr Marker kMarkers[] = {
    {kStart, 1, nullptr},          {kEnd, 1, nullptr},
    {kComment, 4, nullptr},        {kSeparator, 4, L""},
    {L"IN_Debug_______", 6, L""},  {L"IN_XXXXXXX____D", 3, L"XXX_D "},
    {L"IN_XXXXXX______", 3, L"Old_X "},
};

// The name and value of an item line: the first tab piece (a quoted run
// kept whole) and everything after the delimiter that ends it. False when
// the second piece is empty: the line is not an item; name is still set.
bool SplitItemLine(const CString& line, CString& name, CString& value)
{
    const std::wstring& text = line.Std();
    const WStrVec pieces = SplitAny(text, L"\t\r\n");
    if (pieces.empty())
        return false;
    name = pieces[0];
    if (pieces.size() < 2 || pieces[1].empty())
        return false;
    // Cut from the raw line, not from the pieces, so later tabs stay in the value: for A, tab, b,
    // tab, c the name has 1 character, and the text from offset 2 is b, tab, c.
    value = text.substr(pieces[0].size() + 1);
    return true;
}

} // namespace

// ---- AccessItemND ----

AccessItemND::AccessItemND(const AccessItemND& other)
    : BDoc_Draw(), m_names(other.m_names), m_values(other.m_values), m_unknown(other.m_unknown),
      m_filePath(other.m_filePath)
{
}

AccessItemND::~AccessItemND() { AccessItemND::Clear(); }

int AccessItemND::Clear()
{
    m_names.RemoveAll();
    m_values.RemoveAll();
    m_unknown.Empty();
    m_filePath.Empty();
    return 1;
}

int AccessItemND::LoadItems(const wchar_t* path)
{
    // The old contents go first, so a failed load leaves no items behind rather than the previous
    // ones.
    Clear();
    if (!FileExistsW(path ? path : L""))
        return 0;
    // Set before the lines are read: an existing file that yields no lines still gives 0, but a
    // later SaveAsText with an empty path writes to it.
    m_filePath = path;
    CStringArray lines;
    if (!LoadLinesFileCS(path, lines) || lines.IsEmpty())
        return 0;
    return ImportLines(lines);
}

int AccessItemND::SaveAsText(const wchar_t* path)
{
    const CString target = (path && *path) ? CString(path) : m_filePath;
    if (target.IsEmpty())
        return 0;
    BDocText file;
    // This can change the document: without items, ExportLines adds the placeholder comments to
    // the list itself, and they stay there after the save.
    ExportLines(file.GetLines());
    return file.Save(target);
}

int AccessItemND::ExportLines(CStringArray& lines)
{
    ExportItemData();
    return ExportTxt(lines);
}

int AccessItemND::ImportLines(const CStringArray& lines)
{
    // New items are appended to those already present, while the unknown text is replaced.
    // LoadItems clears beforehand; a direct caller who wants only the new items must do the same.
    ParseLines(lines);
    return ApplyMarkers();
}

int AccessItemND::ExportTxt(CStringArray& lines)
{
    AddItemLine(lines, kStart, kDashes, L"");
    CheckSizes(L"ExportTxt");
    // AddItemLine skips empty values, so an item with an empty value is not in the file and is
    // gone after a reload.
    for (int i = 0; i < GetItemCount(); ++i)
        AddItemLine(lines, m_names[i], ValueAt(i), L"");
    AddItemLine(lines, kEnd, kDashes, L"");
    if (m_unknown.IsEmpty())
        return 1;
    // The text says that unknown information follows; the closing line says that it ends here. On
    // reload both lines parse as items, and ApplyMarkers logs their values and removes them.
    AddItemLine(lines, kSeparator, L"---- この下は未知の情報 ----", L"");
    CStringArray pieces;
    SplitByTextCS(m_unknown, pieces, L"\r\n");
    for (const CString& piece : pieces)
        lines.Add(piece.IsEmpty() ? CString(L"\r\n") : piece);
    AddItemLine(lines, kSeparator, L"---- ここまで未知の情報 ----", L"");
    return 1;
}

int AccessItemND::ExportItemData()
{
    if (GetItemCount() > 0)
        return 1;
    // The middle line says that no data is registered. Because the name is a marker, ApplyMarkers
    // removes all three on the next load and an empty document comes back empty.
    Add___ItemData(kComment, L"----- AccessItemND::ExportItemData -----");
    Add___ItemData(kComment, L"----- データが登録されていません   -----");
    Add___ItemData(kComment, L"----- AccessItemND::ExportItemData -----");
    return 1;
}

// Position plays no part: a line with a name and a value becomes an item even outside the start
// and end markers, and the remaining lines are gathered in one text, in their order.
int AccessItemND::ParseLines(const CStringArray& lines)
{
    CStringArray kept;
    for (const CString& line : lines) {
        CString name, value;
        if (SplitItemLine(line, name, value))
            Add___ItemData(name, value);
        else
            kept.Add(name.IsEmpty() ? CString() : line);
    }
    m_unknown = JoinLinesEndedCrLf(kept);
    return 1;
}

int AccessItemND::ApplyMarkers()
{
    for (const Marker& m : kMarkers) {
        for (int i = 0; i < m.count; ++i) {
            // Each round removes the first item still bearing the name; once none is left the
            // value is empty and nothing is logged.
            const CString value = TakeItemData(m.name);
            if (m.logPrefix && !value.IsEmpty())
                LogMessage(CString(m.logPrefix) + value);
        }
    }
    return 1;
}

int AccessItemND::AddItemLine(CStringArray& lines, const CString& name, const CString& value, const CString& separator)
{
    if (value.IsEmpty())
        return 0;
    lines.Add(name + (separator.IsEmpty() ? CString(L"\t") : separator) + value);
    return 1;
}

int AccessItemND::Add___ItemData(const CString& name, const CString& value)
{
    CheckSizes(L"Add___ItemData");
    m_names.Add(name);
    m_values.Add(value);
    return 1;
}

int AccessItemND::ChangeItemData(const CString& name, const CString& value)
{
    CheckSizes(L"ChangeItemData");
    const int index = SearchItemData(name);
    if (index < 0)
        return Add___ItemData(name, value);
    // SetAtGrow rather than plain indexing, because the name may sit at an index the values array
    // does not reach.
    m_values.SetAtGrow(index, value);
    return 1;
}

int AccessItemND::SearchItemData(const CString& name)
{
    CheckSizes(L"SearchItemData");
    for (int i = 0; i < GetItemCount(); ++i)
        if (m_names[i] == name)
            return i;
    return -1;
}

CString AccessItemND::GetItemData(const CString& name)
{
    const int index = SearchItemData(name);
    // A missing item and an item with an empty value look the same here; SearchItemData tells them
    // apart.
    return index < 0 ? CString() : ValueAt(index);
}

int AccessItemND::DeleteItemData(const CString& name)
{
    const int index = SearchItemData(name);
    if (index < 0)
        return 0;
    m_names.RemoveAt(index);
    if (index < m_values.GetSize())
        m_values.RemoveAt(index);
    return 1;
}

int AccessItemND::DeleteAllItemData(const CString& name)
{
    // One pass: the same as deleting the first item of the name up to
    // 10000 times.
    CheckSizes(L"SearchItemData");
    CStringArray names, values;
    int removed = 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        // From the 10001st match on, items of this name are kept.
        if (removed < 10000 && m_names[i] == name) {
            ++removed;
            continue;
        }
        names.Add(m_names[i]);
        if (i < m_values.GetSize())
            values.Add(m_values[i]);
    }
    // Values beyond the last name belong to no item but are carried over, so this pass does not
    // hide a size mismatch that CheckSizes reports.
    for (INT_PTR i = GetItemCount(); i < m_values.GetSize(); ++i)
        values.Add(m_values[i]);
    m_names = std::move(names);
    m_values = std::move(values);
    return 1;
}

CString AccessItemND::TakeItemData(const CString& name)
{
    // Read before the delete, which removes the same first item.
    const CString value = GetItemData(name);
    DeleteItemData(name);
    return value;
}

int AccessItemND::SetUnknownText(const CString& text)
{
    m_unknown = text;
    return 1;
}

CString AccessItemND::ItemsAsText()
{
    CString text;
    for (int i = 0; i < GetItemCount(); ++i)
        text += m_names[i] + L"     " + ValueAt(i) + L"\r\n";
    return text + L"\r\n----\r\n" + m_unknown + L"\r\n";
}

void AccessItemND::CheckSizes(const wchar_t* op) const
{
    // Only reports a mismatch and repairs nothing; callers go on, and ValueAt covers names without
    // a value.
    if (m_names.GetSize() == m_values.GetSize())
        return;
    CString line;
    line.Format(L"AccessItemND::%s Name.Size != Data.Size %d,%d", op, static_cast<int>(m_names.GetSize()),
                static_cast<int>(m_values.GetSize()));
    LogMessage(line);
}

CString AccessItemND::ValueAt(int index) const
{
    return index >= 0 && index < m_values.GetSize() ? m_values[index] : CString();
}

// ---- AccessTPG ----

CString TpgPathOf(const wchar_t* path)
{
    // For C:\d\a.dwg this gives C:\d\a.tpg, whatever the original extension.
    return AddLastSepCS(GetFolderCS(path)) + GetBaseNameCS(path) + L".tpg";
}

AccessTPG::AccessTPG(const wchar_t* path)
{
    // When the file does not exist, LoadItems is not called and the remembered path stays empty,
    // so AddHistory then returns 0 because SaveAsText has no target.
    const CString file = TpgPathOf(path);
    if (FileExistsW(file.Std()))
        LoadItems(file);
}

CString AccessTPG::HistoryText(int64_t t) const
{
    return CString(TimeToText(t, L"%Y/%m/%d %H:%M:%S")) + L"    " + GetBaseNameCS(m_filePath) + L"     " +
           GetComputerNameCS() + L"     " + GetFileNameCS(GetModulePath(nullptr)) + L" " + BuildInfoText() +
           MfcVersionText() + L" " + GetUserNameCS();
}

int AccessTPG::AddHistory()
{
    // The item goes into memory before the save and stays there when the save fails, so a second
    // call adds another one.
    InsertItemData(kHistory, HistoryText(Time64Now()));
    return SaveAsText(L"");
}

int AccessTPG::InsertItemData(const CString& name, const CString& value)
{
    CStringArray values;
    values.Add(value);
    return InsertItems(name, values);
}

int AccessTPG::InsertItems(const CString& name, const CStringArray& values)
{
    const INT_PTR count = values.GetSize();
    if (count == 0)
        return 1;
    // Both arrays first get count new slots in front, then the values are filled in: inserting a
    // and b before an item x gives the values a, b, x, in the caller's order.
    m_names.InsertAt(0, name, count);
    m_values.InsertAt(0, CString(), count);
    for (INT_PTR i = 0; i < count; ++i)
        m_values[i] = values[i];
    return 1;
}

int AccessTPG::AppendItemData(const CString& name, const CString& value)
{
    return Add___ItemData(name, value);
}

int AccessTPG::AppendItems(const CString& name, const CStringArray& values)
{
    for (const CString& v : values)
        Add___ItemData(name, v);
    return 1;
}

int AccessTPG::SetItemText(const CString& name, const CString& text)
{
    CStringArray pieces;
    SplitByTextCS(text, pieces, L"\r\n");
    // One piece changes the first item in place and leaves further items of the name alone.
    // Several pieces replace all of them and move to the front: a, CR LF, b becomes two items with
    // the values a and b.
    if (pieces.GetSize() == 1)
        return ChangeItemData(name, text);
    DeleteItems(name);
    return InsertItems(name, pieces);
}

int AccessTPG::SetItemLines(const CString& name, const CStringArray& lines)
{
    if (lines.GetSize() == 1)
        return ChangeItemData(name, lines[0]);
    // An empty array also comes here: the items are deleted and InsertItems adds none, so this is
    // a way to remove the name.
    DeleteItems(name);
    return InsertItems(name, lines);
}

bool AccessTPG::GetItemLines(const CString& name, CStringArray& lines)
{
    lines.RemoveAll();
    for (int i = 0; i < GetItemCount(); ++i)
        if (m_names[i] == name)
            lines.Add(ValueAt(i));
    return !lines.IsEmpty();
}

CString AccessTPG::GetItemText(const CString& name)
{
    CStringArray lines;
    if (!GetItemLines(name, lines))
        return CString();
    return JoinLinesEndedCrLf(lines);
}
