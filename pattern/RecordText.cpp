/*
 * Keeps a string in eight bytes whose first byte tells their form: bytes in place, a block's
 * address, no text or the made mark. Assign chooses narrow or wide storage, Resize provides the
 * room, and the readers go through Bytes, which hides where the text lies. Copies duplicate the
 * bytes, while moves hand the block over. Each block has one owner, and Release returns the object
 * to all zeros.
 */
#include "pattern/RecordText.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string>

static_assert(std::endian::native == std::endian::little, "the tag byte is the address's low byte");
static_assert(sizeof(char*) == sizeof(RecordText));

namespace {

using BlockCount = uint32_t;

} // namespace

bool RecordText::OnHeap() const
{
    // An even first byte is either an address or the all-zero empty state, which the null test
    // sorts out. In-place tags and the made mark are odd.
    return m_raw[0] % 2 == 0 && Block() != nullptr;
}

char* RecordText::Block() const
{
    char* block;
    std::memcpy(&block, m_raw, sizeof block);
    return block;
}

std::string_view RecordText::Bytes() const
{
    // Has to come first: the mark is odd too and would be read as 127 bytes in place.
    if (IsMade())
        return {};
    if (!OnHeap())
        return {reinterpret_cast<const char*>(m_raw + 1), size_t(m_raw[0] >> 1)};
    const char* block = Block();
    BlockCount n;
    std::memcpy(&n, block, sizeof n);
    return {block + sizeof n, n};
}

void RecordText::Release()
{
    if (OnHeap())
        delete[] Block();
    std::memset(m_raw, 0, sizeof m_raw);
}

char* RecordText::Resize(size_t n)
{
    // A block of the same size is kept and overwritten. Any other size drops the old text first,
    // so if new throws, the text is left empty.
    if (OnHeap() && Bytes().size() == n)
        return Block() + sizeof(BlockCount);
    Release();
    if (n <= kInPlace) {
        // Three bytes give the tag 7 and seven give 15, so no in-place tag equals the made mark.
        m_raw[0] = static_cast<unsigned char>(n << 1 | 1);
        return reinterpret_cast<char*>(m_raw + 1);
    }
    if (n > UINT32_MAX - sizeof(BlockCount))
        throw std::bad_alloc();
    char* block = new char[sizeof(BlockCount) + n];
    const BlockCount count = static_cast<BlockCount>(n);
    std::memcpy(block, &count, sizeof count);
    // new's blocks are aligned for any object: the address's low bit is clear.
    std::memcpy(m_raw, &block, sizeof block);
    return block + sizeof count;
}

void RecordText::CopyBytes(std::string_view bytes)
{
    char* out = Resize(bytes.size());
    // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
    if (!bytes.empty())
        std::memcpy(out, bytes.data(), bytes.size());
}

void RecordText::Take(RecordText& other)
{
    // Overwrites without releasing, so this object must own no block. Zeroing the other one leaves
    // the block a single owner.
    std::memcpy(m_raw, other.m_raw, sizeof m_raw);
    std::memset(other.m_raw, 0, sizeof other.m_raw);
}

void RecordText::CopyFrom(const RecordText& other)
{
    // A made text reads as empty, so copying its bytes would lose the mark.
    if (other.IsMade())
        MarkMade();
    else
        CopyBytes(other.Bytes());
}

RecordText& RecordText::operator=(const RecordText& other)
{
    // Resize clears text held in place before the copy, so assigning an object to itself would
    // lose it.
    if (&other != this)
        CopyFrom(other);
    return *this;
}

RecordText& RecordText::operator=(RecordText&& other) noexcept
{
    if (&other != this) {
        Release();
        Take(other);
    }
    return *this;
}

void RecordText::Assign(std::wstring_view text)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](wchar_t c) { return unsigned(c) < 0x80u; });
    if (ascii) {
        char* out = Resize(text.size());
        std::transform(text.begin(), text.end(), out, [](wchar_t c) { return char(c); });
        return;
    }
    // Where wchar_t has two bytes, three characters take 7 bytes and stay in place; four take 9
    // and need a block.
    char* out = Resize(1 + text.size() * sizeof(wchar_t));
    out[0] = kWideMark;
    std::memcpy(out + 1, text.data(), text.size() * sizeof(wchar_t));
}

size_t RecordText::Widen(wchar_t* out) const
{
    const std::string_view bytes = Bytes();
    std::transform(bytes.begin(), bytes.end(), out, [](char c) { return wchar_t(c); });
    return bytes.size();
}

CString RecordText::Get() const
{
    std::wstring text;
    if (IsWide()) {
        text.resize((Bytes().size() - 1) / sizeof(wchar_t));
        std::memcpy(text.data(), Bytes().data() + 1, text.size() * sizeof(wchar_t));
    } else {
        text.resize(Bytes().size());
        Widen(text.data());
    }
    return CString(std::move(text));
}

wchar_t RecordText::At(size_t i) const
{
    if (!IsWide())
        return wchar_t(Bytes()[i]);
    wchar_t c;
    // Behind the mark byte the characters are not aligned, so they are copied out instead of read
    // through a wchar_t pointer.
    std::memcpy(&c, Bytes().data() + 1 + i * sizeof(wchar_t), sizeof c);
    return c;
}

bool RecordText::StartsWith(std::wstring_view prefix) const
{
    if (prefix.size() > Length())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (At(i) != prefix[i])
            return false;
    return true;
}

bool RecordText::Equals(std::wstring_view text) const
{
    return text.size() == Length() && StartsWith(text);
}

int RecordText::Compare(const RecordText& other) const
{
    // ASCII bytes sort as their wide characters do, so they need no widening. Only the sign of the
    // result counts.
    if (!IsWide() && !other.IsWide())
        return Bytes().compare(other.Bytes());
    const size_t n = Length(), m = other.Length();
    for (size_t i = 0; i < std::min(n, m); ++i) {
        const wchar_t a = At(i), b = other.At(i);
        if (a != b)
            return std::char_traits<wchar_t>::lt(a, b) ? -1 : 1;
    }
    return n < m ? -1 : n > m ? 1 : 0;
}
