/*
 * Keeps ordered tables of named on/off entries and moves the colour table's states to and from
 * archives. The name is the key: colour calls turn a palette index into its name and go on to the
 * name calls, which change the entry that Find gives, if there is one. A table owns its entries,
 * so copies are deep and removal deletes them. LayerC fills itself from a temporary LayerCol.
 * SerializeTable picks Load or Store, which choose the data block by the header or the version.
 */
#include "draw2d/Layer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cwchar>

#include "draw2d/Color16.h"
#include "draw2d/FileInf.h"
#include "platform/Archive.h"
#include "platform/Beep.h"
#include "platform/CodePage.h"
#include "platform/CrtNumbers.h"
#include "platform/MessageBox.h"
#include "platform/MsvcFormat.h"
#include "platform/SysTime.h"
#include "platform/Wnd.h"
#include "system/LogMessage.h"
#include "system/Message.h"
#include "system/StrTools.h"

// ---- Layer1 ----------------------------------------------------------------------

Layer1::Layer1(const wchar_t* name, int value) : m_name(name ? name : L""), m_value(value) {}

Layer1 Layer1::operator=(const Layer1& other)
{
    m_name = other.m_name;
    m_value = other.m_value;
    m_on = other.m_on;
    return *this;
}

int Layer1::SetRGB(int value)
{
    m_value = value;
    return 1;
}

int Layer1::SetOn(int on)
{
    m_on = on;
    return 1;
}

// ---- Layer -----------------------------------------------------------------------

Layer::Layer(const Layer& other) : CObject(other), m_lastName(other.m_lastName)
{
    // Each table needs Layer1 objects of its own, since each destructor deletes what its table
    // holds. The last value and colour start at their defaults, 0 and 1.
    CopyEntries(other);
}

Layer Layer::operator=(const Layer& other)
{
    // Assigning a table to itself would delete the entries before they could be copied.
    if (this != &other) {
        RemoveAll();
        CopyEntries(other);
    }
    // The result is a separate deep copy, so changing it leaves this table alone.
    return *this;
}

Layer::~Layer()
{
    // Not the virtual RemoveAll: the derived part is gone already.
    Layer::RemoveAll();
}

void Layer::CopyEntries(const Layer& other)
{
    for (int i = 0; i < other.GetCount(); ++i)
        if (const Layer1* e = other.GetEntry(i))
            m_entries.Add(new Layer1(*e));
}

Layer1* Layer::GetEntry(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    // The array holds CObject pointers; the cast relies on AddRGB and CopyEntries adding nothing
    // but Layer1 objects.
    return static_cast<Layer1*>(m_entries.GetAt(index));
}

template <typename Fn> int Layer::WithEntry(const wchar_t* name, Fn fn)
{
    // Find's -1 is out of range for GetEntry, so an unknown name ends in 0 without a test of its
    // own. IsOn therefore answers 0 both for an entry that is off and for one that is missing.
    Layer1* e = GetEntry(Find(name));
    return e ? fn(*e) : 0;
}

int Layer::RemoveAll()
{
    for (int i = 0; i < GetCount(); ++i)
        delete GetEntry(i);
    // The array does not own the objects, so they are deleted while their pointers can still be
    // reached.
    m_entries.RemoveAll();
    return 1;
}

int Layer::Find(const wchar_t* name) const
{
    // A null name is looked up as the empty one, which matches how Layer1 stores a null name.
    const CString wanted(name ? name : L"");
    for (int i = 0; i < GetCount(); ++i)
        if (const Layer1* e = GetEntry(i); e && e->GetName() == wanted)
            return i;
    return -1;
}

int Layer::AddRGB(const wchar_t* name, int value)
{
    // A known name keeps its place and is only updated: adding it twice leaves one entry with the
    // later value, switched on.
    if (Find(name) < 0)
        m_entries.Add(new Layer1(name, value));
    Layer1* e = GetEntry(Find(name));
    if (!e)
        return 0;
    e->SetRGB(value);
    e->SetOn(1);
    m_lastName = name ? name : L"";
    m_lastValue = value;
    return 1;
}

int Layer::Add(const wchar_t* name, int color)
{
    m_lastColor = int16_t(color);
    return AddRGB(name, int(Color32ToRGB(color)));
}

// These rely on each index having a name of its own; two indexes with one name would share an
// entry and its state.
int Layer::AddColor(int color) { return Add(Color32ToName(color), color); }
int Layer::ToggleColor(int color) { return Toggle(Color32ToName(color)); }
int Layer::ShowColor(int color) { return Show(Color32ToName(color)); }
int Layer::HideColor(int color) { return Hide(Color32ToName(color)); }
int Layer::SetColor(int color, int on) { return Set(Color32ToName(color), on); }
int Layer::IsOnColor(int color) { return IsOn(Color32ToName(color)); }
int Layer::GetRGBColor(int color) { return GetRGB(Color32ToName(color)); }

int Layer::Show(const wchar_t* name) { return Set(name, 1); }
int Layer::Hide(const wchar_t* name) { return Set(name, 0); }

int Layer::Set(const wchar_t* name, int on)
{
    return WithEntry(name, [on](Layer1& e) { return e.SetOn(on); });
}

int Layer::Toggle(const wchar_t* name)
{
    // Non-zero counts as on, so a state of 5 toggles to 0 and then to 1.
    return WithEntry(name, [](Layer1& e) { return e.SetOn(!e.IsOn()); });
}

int Layer::IsOn(const wchar_t* name)
{
    return WithEntry(name, [](Layer1& e) { return e.IsOn(); });
}

int Layer::GetRGB(const wchar_t* name)
{
    const Layer1* e = GetEntry(Find(name));
    return e ? e->GetRGB() : 242;
}

int Layer::ShowAll()
{
    for (int i = 0; i < GetCount(); ++i)
        if (Layer1* e = GetEntry(i))
            e->SetOn(1);
    return 1;
}

int Layer::HideAll()
{
    for (int i = 0; i < GetCount(); ++i)
        if (Layer1* e = GetEntry(i))
            e->SetOn(0);
    return 1;
}

int Layer::ToggleAll()
{
    for (int i = 0; i < GetCount(); ++i)
        if (Layer1* e = GetEntry(i))
            e->SetOn(!e->IsOn());
    return 1;
}

int Layer::SetFrom(const Layer& other)
{
    // Matching goes by name, so the two tables may differ in order and length. A state of 5
    // arrives here as 1.
    for (int i = 0; i < other.GetCount(); ++i)
        if (const Layer1* e = other.GetEntry(i))
            Set(e->GetName(), e->IsOn() ? 1 : 0);
    return 1;
}

int Layer::GetCommonState()
{
    const Layer1* first = GetEntry(0);
    if (!first)
        return 0;
    // States are compared as numbers: 1, 1, 0 gives 2, and so does 1, 5. A table that is all off
    // answers 0, as an empty one does.
    for (int i = 1; i < GetCount(); ++i)
        if (const Layer1* e = GetEntry(i); e && e->IsOn() != first->IsOn())
            return 2;
    return first->IsOn();
}

// ---- LayerV, LayerC --------------------------------------------------------------

int LayerV::SetWnd(CWnd* wnd)
{
    if (m_wnd)
        LogMessageBox(L"LayerV の    Wnd   が既に初期化されてる");
    m_wnd = wnd;
    return 1;
}

int LayerV::OnMessage(MSG* msg)
{
    // The command still goes out after the report, so an OnMenuCommand has to cope with a null
    // window, as Redraw does.
    if (!m_wnd)
        LogMessageBox(L"！　ＬａｙｅｒＶの　Ｗｎｄ　が初期化されていない　！");
    if (msg && msg->message == WM_COMMAND)
        return OnMenuCommand(msg);
    return 0;
}

namespace {

// The unknown command in the status display, with a beep and a pause.
int ReportUnknownCommand(UINT id)
{
    // The high word of a WM_COMMAND wParam holds the notification code, so only the low word is
    // shown: 0x00018003 appears as 0x8003 (32771).
    const unsigned code = id & 0xFFFF;
    Message display(CString(L"無効なメニューＩＤ") + FormatText(L"0x%04X (%d)", code, code).c_str(), 0xFFFFFF,
                    0x0000FF);
    MessageBeep(MB_ICONQUESTION);
    Sleep(500);
    return 0;
}

} // namespace

LayerC::LayerC()
{
    // The base assignment is called by name because a LayerCol is not a LayerC. It copies the
    // entries before the temporary deletes its own.
    Layer::operator=(LayerCol());
}

int LayerC::OnUpdateMenu(CCmdUI* cmdUI)
{
    return ReportUnknownCommand(cmdUI ? cmdUI->m_nID : 0);
}

int LayerC::OnMenuCommand(MSG* msg)
{
    return ReportUnknownCommand(msg ? UINT(msg->wParam) : 0);
}

int LayerC::Redraw()
{
    if (!m_wnd)
        return 0;
    // This only marks the window; it repaints when it next handles WM_PAINT, with the background
    // erased first.
    m_wnd->InvalidateRect(nullptr, TRUE);
    return 1;
}

int LayerC::UpdateColorMenuItem(CCmdUI* cmdUI, int color)
{
    if (!cmdUI)
        return 0;
    cmdUI->SetCheck(IsOnColor(color));
    // GetMenuState answers 0xFFFFFFFF for an id the menu lacks, and that value has the owner-draw
    // bit set too, so it is ruled out separately.
    const bool ownerDrawn =
        cmdUI->m_pMenu && (cmdUI->m_pMenu->GetMenuState(cmdUI->m_nID, MF_BYCOMMAND) & MF_OWNERDRAW) &&
        cmdUI->m_pMenu->GetMenuState(cmdUI->m_nID, MF_BYCOMMAND) != 0xFFFFFFFF;
    if (!ownerDrawn)
        cmdUI->SetText(Color32ToName(color));
    return 1;
}

// ---- LayerCol --------------------------------------------------------------------

namespace {

// The order is the archive layout. The codes themselves are not written, so reordering the list
// would give saved states to other colours.
constexpr int kColorCodes[12] = {8, 2, 3, 4, 5, 7, 16, 10, 11, 12, 13, 15};
constexpr UINT kTextChars = 128;

} // namespace

LayerCol::LayerCol()
{
    for (int i = 0; i < 32; ++i)
        AddColor(i);
}

LayerCol LayerCol::operator=(const Layer& other)
{
    // The version is left alone, so the table keeps the format set by SetVersion.
    Layer::operator=(other);
    return *this;
}

int LayerCol::SetVersion(double version)
{
    m_version = version;
    return 1;
}

int LayerCol::LoadCodes(CArchive& ar)
{
    // Each int is read even when its colour has no entry, which keeps the reading position right.
    // Colours outside the list keep their state.
    for (int code : kColorCodes) {
        int on = 0;
        ar >> on;
        SetColor(ColorCodeToColor32(code), on);
    }
    return 1;
}

int LayerCol::StoreCodes(CArchive& ar)
{
    for (int code : kColorCodes)
        ar << IsOnColor(ColorCodeToColor32(code));
    return 1;
}

int LayerCol::LoadInts(CArchive& ar)
{
    for (int i = 0; i < 32; ++i) {
        int on = 0;
        ar >> on;
        SetColor(i, on);
    }
    return 1;
}

int LayerCol::StoreInts(CArchive& ar)
{
    // A missing entry is written as 0, so the block is 32 ints long whatever the table holds.
    for (int i = 0; i < 32; ++i)
        ar << IsOnColor(i);
    return 1;
}

int LayerCol::StoreText(CArchive& ar)
{
    std::wstring text;
    for (int i = 0; i < 32; ++i)
        text += IsOnColor(i) ? L"1," : L"0,";
    // The 32 pairs take 64 characters, 62 blanks bring them to 126, and CR LF makes 128. The count
    // is unsigned and would wrap if the pairs took more than 126.
    text.append(kTextChars - 2 - text.size(), L' ');
    text += L"\r\n";
    // WORD fixes the unit at two bytes, whatever the size of wchar_t.
    for (wchar_t c : text)
        ar << static_cast<WORD>(c);
    return 1;
}

int LayerCol::LoadText(CArchive& ar, bool wide)
{
    // A buffer of this call: a block is at most 256 bytes, the rest stays
    // zero so that the text always ends.
    std::array<BYTE, 266> buffer{};
    const UINT want = wide ? 2 * kTextChars : kTextChars;
    if (ar.Read(buffer.data(), want) < want)
        return 0;
    std::wstring text;
    if (wide) {
        // The low byte comes first: 0x31 0x00 is the digit 1. A zero pair ends the text early.
        for (UINT i = 0; i + 1 < want && (buffer[i] || buffer[i + 1]); i += 2)
            text += static_cast<wchar_t>(buffer[i] | buffer[i + 1] << 8);
    } else {
        const char* bytes = reinterpret_cast<const char*>(buffer.data());
        text = AnsiToWide(std::string_view(bytes, strnlen(bytes, want)));
    }
    const WStrVec pieces = SplitTokens(text, L", \r\n");
    // Surplus pieces are ignored, and with fewer than 32 the remaining indexes keep their state.
    for (int i = 0; i < 32 && i < static_cast<int>(pieces.size()); ++i)
        SetColor(i, WinWtoi(pieces[size_t(i)].c_str()));
    return 1;
}

namespace {

// Store writes these headers and Load compares against them, so a change here makes archives
// written before it fail the match.
ClassInf LayerColHeader(const wchar_t* version, int lineCount)
{
    return ClassInf::ClassInfWithCounts(L"LayerCol", version, 128, lineCount, L"色別表示");
}

} // namespace

int LayerCol::SerializeTable(CArchive& ar)
{
    return (ar.IsLoading() ? Load(ar) : Store(ar)) != 0 ? 1 : 0;
}

int LayerCol::Store(CArchive& ar)
{
    ClassInf v11 = LayerColHeader(L"1.1", 1);
    v11.SetPadded(1);
    ClassInf v10 = LayerColHeader(L"1.0", 32);
    // The comparison is exact, so SetVersion needs the literal 1.1 or 1.0; a computed value
    // slightly off would end in the code block.
    if (m_version == 1.1) {
        if (!v11.Serialize(ar))
            return 0;
        return StoreText(ar);
    }
    if (m_version == 1.0) {
        if (!v10.Serialize(ar))
            return 0;
        return StoreInts(ar);
    }
    // This block has no header, so Load cannot recognise it; LoadCodes is its counterpart.
    return StoreCodes(ar);
}

int LayerCol::Load(CArchive& ar)
{
    ClassInf header;
    if (!header.Serialize(ar))
        return 0;
    if (header.IsSame(LayerColHeader(L"1.1", 1)))
        return LoadText(ar, header.IsWide() != 0);
    if (header.IsSame(LayerColHeader(L"1.0", 32)))
        return LoadInts(ar);
    // The header is already consumed, so passing over the body lets the caller read what follows.
    // This counts as success, with the states unchanged.
    SkipSection(ar, header.GetFirstCount());
    return 1;
}

void LayerCol::SkipSection(CArchive& ar, int count)
{
    if (count <= 0)
        return;
    // The loop below does not look at what Read returns, so the length is checked beforehand.
    if (static_cast<ULONGLONG>(count) > ar.BytesLeft())
        throw CArchiveException(CArchiveException::endOfFile, L"");
    std::array<BYTE, 4096> chunk{};
    // A count of 10000 is read as 4096, 4096 and 1808 bytes.
    for (UINT left = static_cast<UINT>(count); left > 0;) {
        const UINT n = std::min<UINT>(left, chunk.size());
        ar.Read(chunk.data(), n);
        left -= n;
    }
}
