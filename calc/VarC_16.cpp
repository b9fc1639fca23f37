/*
 * Keeps a table of named doubles, together with an error state and the operator and value stacks.
 * Entries sit in fixed-size blocks that are allocated when first needed. A hash index over the
 * names is marked invalid by copying, clearing and removal, and the next lookup rebuilds it along
 * with the set of free entries. Reg and the reading calls share FindClean, but Reg cleans the name
 * first while the others only cut it. Failures are recorded through SetError as a text and m_ok =
 * 0, which ClearError resets.
 */
#include "calc/VarC_16.h"

#include <algorithm>
#include <cstdarg>
#include <cwchar>
#include <functional>
#include <new>

#include "platform/CharClass.h"
#include "platform/MsvcFormat.h"

namespace {

constexpr int kNameChars = 16;

// The first two places allow more than the rest: "$@x" is accepted whole, while "a@@" stops after
// "a@".
bool NameCharAllowed(wchar_t c, int position)
{
    if (IsAlnumW(c))
        return true;
    if (position == 0)
        return c == L'@' || c == L'$';
    if (position == 1)
        return c == L'@' || c == L'_';
    return c == L'_';
}

} // namespace

namespace {

// The length of the name's clean part (see CleanVarName): it is the name's
// start.
size_t CleanLength(const wchar_t* name)
{
    int i = 0;
    while (name && name[i] && i < kNameChars && NameCharAllowed(name[i], i))
        ++i;
    return size_t(i);
}

uint64_t NameHash(std::wstring_view name)
{
    return std::hash<std::wstring_view>()(name);
}

std::wstring_view CutView(const wchar_t* name)
{
    // wcsnlen reads at most 16 characters, so a longer name is cut; null gives an empty view.
    return name ? std::wstring_view(name, wcsnlen(name, kNameChars)) : std::wstring_view();
}

} // namespace

std::wstring CleanVarName(const wchar_t* name)
{
    return std::wstring(name ? name : L"", CleanLength(name));
}

std::wstring CutVarName(const wchar_t* name)
{
    return std::wstring(CutView(name));
}

// --- Construction and copying ------------------------------------------------

VarC_16::VarC_16(uint32_t capacity)
{
    if (capacity > kVarMax) {
        SetError(L"VarC_16(%u) max=%u,VAR_MAX=%u", capacity, capacity, kVarMax);
        capacity = kVarMax;
    }
    m_capacity = capacity;
}

VarC_16::VarC_16(const VarC_16& other)
{
    CopyFrom(other);
}

VarC_16& VarC_16::operator=(const VarC_16& other)
{
    if (this != &other) {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

void VarC_16::CopyFrom(const VarC_16& other)
{
    // Count and capacity go first, since EnsureBlock lowers both when a block cannot be had.
    m_capacity = other.m_capacity;
    m_count = other.m_count;
    m_postfix = other.m_postfix;
    m_degrees = other.m_degrees;
    m_ok = other.m_ok;
    m_holes = other.m_holes;
    m_hasErrorText = other.m_hasErrorText;
    m_error = other.m_error;
    m_exp = other.m_exp;
    m_indexValid = false;
    // Entries at or above the count are never read before they are written.
    for (int b = 0; b < kBlocks; ++b) {
        if (!other.m_blocks[b])
            continue;
        const uint32_t first = uint32_t(b) * kBlockSize;
        if (!EnsureBlock(first))
            break;
        // With blocks of 100, a count of 150 copies 100 entries and then 50; a block wholly above
        // the count copies none.
        const uint32_t used = m_count > first ? std::min(m_count - first, kBlockSize) : 0;
        std::copy_n(other.m_blocks[b].get(), used, m_blocks[b].get());
    }
}

int VarC_16::AllocatedBlocks() const
{
    int n = 0;
    for (const Block& b : m_blocks)
        n += b ? 1 : 0;
    return n;
}

// A block that cannot be had shrinks the capacity to the blocks before it.
bool VarC_16::EnsureBlock(uint32_t index)
{
    const uint32_t b = index / kBlockSize;
    if (m_blocks[b])
        return true;
    // Left unset: an entry at or above the count is written whole before it
    // is read, and a freed one is cleared.
    m_blocks[b].reset(new (std::nothrow) VarData[kBlockSize]);
    if (m_blocks[b])
        return true;
    SetError(L"VarC_16(%d) Can't new VarData[%d]", int(m_capacity), int(kBlockSize));
    // The lower limit makes Reg report a full table for later new names. For b = 2, two blocks of
    // entries remain.
    m_capacity = b * kBlockSize;
    m_count = std::min(m_count, m_capacity);
    return false;
}

int VarC_16::Clear()
{
    m_count = 0;
    // With a capacity of 0 a new name is refused; assignment sets the capacity again in CopyFrom.
    m_capacity = 0;
    for (Block& b : m_blocks)
        b.reset();
    m_hasErrorText = false;
    m_error.clear();
    m_exp.clear();
    m_holes = 0;
    m_indexValid = false;
    return 1;
}

// --- Variable table ----------------------------------------------------------

void VarC_16::EnsureIndex() const
{
    if (m_indexValid)
        return;
    m_index.Reset(m_count);
    m_free.clear();
    for (uint32_t i = 0; i < m_count; ++i) {
        if (Entry(i).inUse) {
            const uint64_t hash = NameHash(NameOf(i));
            m_index.Place(hash, SlotOf(i, hash));
        } else {
            m_free.insert(i);
        }
    }
    m_indexValid = true;
}

std::wstring_view VarC_16::NameOf(uint32_t i) const
{
    const VarData& e = Entry(i);
    return std::wstring_view(e.name, wcsnlen(e.name, kNameChars));
}

int64_t VarC_16::FindClean(std::wstring_view name) const
{
    EnsureIndex();
    const uint64_t hash = NameHash(name);
    // Only the tag is wanted here, so the entry number 0 has no meaning. Comparing tags first
    // spares reading the name of an entry whose tag differs.
    const uint32_t tag = SlotOf(0, hash).tag;
    const TaggedIndexSlot* s =
        m_index.Find(hash, [&](const TaggedIndexSlot& slot) { return slot.tag == tag && NameOf(slot.at) == name; });
    return s ? int64_t(s->at) : -1;
}

int64_t VarC_16::Find(const wchar_t* name) const
{
    // Only cut, never cleaned: a name that Reg would have cleaned is another
    // name, so a typo is reported instead of reading another variable.
    return FindClean(CutView(name));
}

void VarC_16::Store(uint32_t index, std::wstring_view name, double value, int substitute)
{
    VarData& e = Entry(index);
    e.inUse = 1;
    // Block memory starts out unset, and a name of the full 16 characters needs the zero behind
    // it.
    wmemset(e.name, 0, kNameChars + 1);
    wmemcpy(e.name, name.data(), name.size());
    e.value = value;
    e.substitute = substitute;
    // Reg stores only a name the index does not hold.
    m_index.Reserve(m_index.Size() + 1, [this](const TaggedIndexSlot& slot) { return NameHash(NameOf(slot.at)); });
    const uint64_t hash = NameHash(name);
    m_index.Place(hash, SlotOf(index, hash));
}

// Told once per name past the limit; the text changes only with the count
// or the limit, so it is made again only then.
void VarC_16::SetFullError()
{
    const uint64_t key = uint64_t(m_count) << 32 | m_capacity;
    if (m_fullText.empty() || m_fullKey != key) {
        wchar_t text[96];
        std::swprintf(text, std::size(text), L"VarC_16::Reg(..) cnt(%d) >= RegMax(%d)", int(m_count), int(m_capacity));
        m_fullText = text;
        m_fullKey = key;
    }
    // The same text is already held, so only m_ok has to change and the string is not copied
    // again.
    if (m_hasErrorText && m_error == m_fullText)
        m_ok = 0;
    else
        SetErrorText(m_fullText.c_str());
}

int VarC_16::Reg(const wchar_t* name, double value, int substitute)
{
    const std::wstring_view clean(name ? name : L"", CleanLength(name));
    // This lookup also brings m_free up to date, which the search for a free entry below relies
    // on.
    if (const int64_t i = FindClean(clean); i >= 0) {
        // The entry holds this name already.
        VarData& e = Entry(uint32_t(i));
        e.value = value;
        e.substitute = substitute;
        return 1;
    }
    // Freed entries are filled before the capacity is looked at, so a full table takes a new name
    // after a removal.
    if (m_holes) {
        if (!m_free.empty()) {
            const uint32_t index = *m_free.begin();
            m_free.erase(m_free.begin());
            Store(index, clean, value, substitute);
            return 1;
        }
        m_holes = 0;
    }
    if (m_count >= m_capacity) {
        SetFullError();
        return 0;
    }
    // The count goes up only after the block is there; on failure EnsureBlock has set the error
    // and lowered the limit.
    if (!EnsureBlock(m_count))
        return 0;
    Store(m_count++, clean, value, substitute);
    return 1;
}

int VarC_16::Remove(const wchar_t* name)
{
    const int64_t i = Find(name);
    if (i < 0)
        return 0;
    VarData& e = Entry(uint32_t(i));
    // Made again, with the free entries, at the next lookup: removal is rare.
    m_indexValid = false;
    // Clears inUse, by which EnsureIndex knows a free entry. The count stays, so the other entries
    // keep their numbers.
    e = VarData{};
    m_holes = 1;
    return 1;
}

double VarC_16::GetValue(const wchar_t* name)
{
    const int64_t i = Find(name);
    if (i >= 0)
        return Entry(uint32_t(i)).value;
    SetError(L"変数が未定義です \"%s\"", name ? name : L"");
    // A variable may hold 0 itself; the error state tells the two cases apart.
    return 0;
}

// --- Error state -------------------------------------------------------------

int VarC_16::SetError(const wchar_t* format, ...)
{
    wchar_t text[kErrorChars] = {};
    // A null format leaves the text empty, but the error is still recorded.
    if (format) {
        va_list args;
        va_start(args, format);
        msvc_format::SnPrintfV(text, kErrorChars - 1, format, args);
        va_end(args);
        text[kErrorChars - 1] = 0;
    }
    return SetErrorText(text);
}

int VarC_16::SetErrorText(const wchar_t* text)
{
    try {
        m_error = text;
    } catch (const std::bad_alloc&) {
        m_hasErrorText = false;
        m_error.clear();
        return 0;
    }
    m_hasErrorText = true;
    m_ok = 0;
    return 1;
}

int VarC_16::ClearError()
{
    m_hasErrorText = false;
    m_error.clear();
    m_ok = 1;
    return 1;
}

int VarC_16::ErrorText(wchar_t* buffer, int size) const
{
    if (buffer) {
        // A single blank is the answer when there is no text or it does not fit: a text of 5
        // characters needs a size of at least 6. The return value reports the error either way.
        if (size > 1) {
            buffer[0] = L' ';
            buffer[1] = 0;
        }
        if (m_hasErrorText && int(m_error.size()) < size)
            wmemcpy(buffer, m_error.c_str(), m_error.size() + 1);
    }
    return m_ok == 0 ? 1 : 0;
}

// --- Stacks --------------------------------------------------------------------

int VarC_16::PushOperator(const wchar_t* token)
{
    if (m_stack.PushOperator(token))
        return 1;
    SetError(L"Stack full %c", token ? token[0] : L'\0');
    return 0;
}

const wchar_t* VarC_16::PopOperator()
{
    const wchar_t* top = m_stack.PopOperator();
    if (!top)
        SetError(L"Stack empty");
    return top;
}

int VarC_16::PushValue(double value)
{
    if (m_stack.PushValue(value))
        return 1;
    SetError(L"Stack full %g", value);
    return 0;
}

double VarC_16::PopValue()
{
    double value = 0;
    // Popping an empty stack is an error only once a formula text is set; otherwise it passes
    // without one. During a run m_runTextSet answers this in place of m_exp.
    const bool textSet = m_running ? m_runTextSet : !m_exp.empty();
    if (!m_stack.PopValue(value) && textSet)
        SetError(L"式が完成していません");
    return value;
}
