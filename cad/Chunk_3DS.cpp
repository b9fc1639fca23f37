/*
 * Keeps one 3DS chunk with its payload, decoded fields and children, which it owns by value, so
 * copying a chunk copies its whole subtree. The setters store what they are given and return true;
 * none of them updates the stored length. After a tree is built or edited, CalcLength has to run
 * before the lengths match the contents again. Lookups walk the same child lists, and the text
 * methods extend one common id and length prefix.
 */
#include "cad/Chunk_3DS.h"

#include <cwchar>
#include <type_traits>

bool Chunk_3DS::SetID(uint16_t id)
{
    m_id = id;
    return true;
}

bool Chunk_3DS::SetLength(uint32_t length)
{
    m_length = length;
    return true;
}

bool Chunk_3DS::SetData(std::vector<uint8_t> data)
{
    m_data = std::move(data);
    return true;
}

// One rule for both: a const chunk only sums, a mutable one also stores.
template <class Chunk> uint64_t Chunk_3DS::SumLength(Chunk& chunk)
{
    // Only the header, raw payload and children count; names, points, faces and index lists add
    // nothing. Four payload bytes and one empty child give 6 + 4 + 6 = 16.
    uint64_t length = 6 + uint64_t(chunk.m_data.size());
    for (auto& child : chunk.m_children)
        length += SumLength(child);
    // The stored length is cut to 32 bits while the full sum is returned, so callers compare the
    // result with UINT32_MAX.
    if constexpr (!std::is_const_v<Chunk>)
        chunk.m_length = uint32_t(length);
    return length;
}

uint64_t Chunk_3DS::CalcLength()
{
    return SumLength(*this);
}

uint64_t Chunk_3DS::TreeLength() const
{
    return SumLength(*this);
}

bool Chunk_3DS::AddChild(const Chunk_3DS& child)
{
    m_children.push_back(child);
    return true;
}

bool Chunk_3DS::AddChild(Chunk_3DS&& child)
{
    m_children.push_back(std::move(child));
    return true;
}

Chunk_3DS Chunk_3DS::GetChild(int i) const
{
    return GetChildRef(i);
}

const Chunk_3DS& Chunk_3DS::GetChildRef(int i) const
{
    // Shared by every out-of-range or negative index, so the returned reference stays valid.
    static const Chunk_3DS empty;
    return i >= 0 && size_t(i) < m_children.size() ? m_children[size_t(i)] : empty;
}

const Chunk_3DS* Chunk_3DS::FindChildPtr(uint16_t id) const
{
    // An explicit stack: a deep tree from a file must not exhaust the call stack.
    std::vector<const Chunk_3DS*> stack{this};
    while (!stack.empty()) {
        const Chunk_3DS* c = stack.back();
        stack.pop_back();
        // The search starts with this chunk itself, so it can return its own address.
        if (c->m_id == id)
            return c;
        // Pushed in reverse so the first child is popped first: the match is the first in file
        // order, parents before children.
        for (auto it = c->m_children.rbegin(); it != c->m_children.rend(); ++it)
            stack.push_back(&*it);
    }
    return nullptr;
}

Chunk_3DS Chunk_3DS::FindChild(uint16_t id) const
{
    const Chunk_3DS* found = FindChildPtr(id);
    return found ? *found : Chunk_3DS();
}

std::wstring Chunk_3DS::ToText() const
{
    wchar_t text[32];
    swprintf(text, 32, L"%04x\t%u", unsigned(m_id), unsigned(m_length));
    return text;
}

std::wstring Chunk_3DS::ToTextValue16() const
{
    return ToText() + L"\t" + std::to_wstring(m_value16);
}

std::wstring Chunk_3DS::ToTextName() const
{
    return ToText() + L"\t" + m_name;
}

std::wstring Chunk_3DS::ToTextValue32() const
{
    return ToText() + L"\t" + Value32Text();
}

std::wstring Chunk_3DS::Value32Text() const
{
    wchar_t text[16];
    // Six digits are a minimum. Colour bytes FF 80 00 are held as 0x0080FF and print as "0080ff".
    swprintf(text, 16, L"%06x", unsigned(m_value32));
    return text;
}

bool Chunk_3DS::SetName(const std::wstring& name)
{
    m_name = name;
    return true;
}

bool Chunk_3DS::SetValue16(uint16_t value)
{
    m_value16 = value;
    return true;
}

bool Chunk_3DS::SetValue32(uint32_t value)
{
    m_value32 = value;
    return true;
}

bool Chunk_3DS::SetPoints(std::vector<Vector3<float>> points)
{
    m_points = std::move(points);
    return true;
}

bool Chunk_3DS::SetTexCoords(std::vector<Vector2<float>> texCoords)
{
    m_texCoords = std::move(texCoords);
    return true;
}

bool Chunk_3DS::SetFaces(std::vector<Face> faces)
{
    m_faces = std::move(faces);
    return true;
}

bool Chunk_3DS::SetIndexList(std::vector<uint16_t> indices)
{
    m_indexList = std::move(indices);
    return true;
}
