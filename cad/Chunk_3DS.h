// The 3DS chunk tree on the polygon-set side: one node per chunk with its
// header, raw payload, children in file order and the decoded lists of the
// chunk kinds the converters use. A value: copies own their subtree.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "system/P3.h"

class Chunk_3DS {
public:
    using Face = std::array<uint16_t, 4>; // a, b, c, flags

    // Length 0, values 0, every list and the name empty. The id 0xFFFF is
    // the empty chunk that failures and misses return.
    explicit Chunk_3DS(uint16_t id = 0xFFFF) : m_id(id) {}

    bool IsID(uint16_t id) const { return m_id == id; }
    uint16_t GetID() const { return m_id; }
    uint32_t GetLength() const { return m_length; }
    std::vector<uint8_t> GetData() const { return m_data; }
    bool SetID(uint16_t id);
    bool SetLength(uint32_t length);
    bool SetData(std::vector<uint8_t> data);
    // 6 + payload bytes + the children's lengths, summed in 64 bits and
    // stored (cut to 32 bits) in every chunk of the subtree; this chunk's
    // whole length. Decoded lists do not count.
    uint64_t CalcLength();
    // The length CalcLength gives, without storing anything.
    uint64_t TreeLength() const;

    int GetCountChild() const { return int(m_children.size()); }
    bool AddChild(const Chunk_3DS& child);
    bool AddChild(Chunk_3DS&& child);
    // Copy of child i; the empty chunk out of range.
    Chunk_3DS GetChild(int i) const;
    // Child i; out of range one shared empty chunk.
    const Chunk_3DS& GetChildRef(int i) const;
    const std::vector<Chunk_3DS>& Children() const { return m_children; }
    // The first chunk of the id depth first: this chunk, then each child's
    // subtree in order; the empty chunk when none matches.
    Chunk_3DS FindChild(uint16_t id) const;
    // The same without a copy; null when none matches.
    const Chunk_3DS* FindChildPtr(uint16_t id) const;

    // "4d4d\t1234": the id as four lower-case hex digits, the length.
    std::wstring ToText() const;
    std::wstring ToTextValue16() const;
    std::wstring ToTextName() const;
    std::wstring ToTextValue32() const;
    // value32 as lower-case hex of at least six digits.
    std::wstring Value32Text() const;

    bool SetName(const std::wstring& name);
    bool SetValue16(uint16_t value);
    bool SetValue32(uint32_t value);
    uint16_t GetValue16() const { return m_value16; }
    uint32_t GetValue32() const { return m_value32; }
    std::wstring GetName() const { return m_name; }

    bool SetPoints(std::vector<Vector3<float>> points);
    bool SetTexCoords(std::vector<Vector2<float>> texCoords);
    bool SetFaces(std::vector<Face> faces);
    bool SetIndexList(std::vector<uint16_t> indices);
    std::vector<Vector3<float>> GetPoints() const { return m_points; }
    std::vector<Vector2<float>> GetTexCoords() const { return m_texCoords; }
    std::vector<Face> GetFaces() const { return m_faces; }
    std::vector<uint16_t> GetIndexList() const { return m_indexList; }
    // Read access without copies.
    const std::vector<uint8_t>& Data() const { return m_data; }
    const std::wstring& Name() const { return m_name; }
    const std::vector<Vector3<float>>& Points() const { return m_points; }
    const std::vector<Vector2<float>>& TexCoords() const { return m_texCoords; }
    const std::vector<Face>& Faces() const { return m_faces; }
    const std::vector<uint16_t>& IndexList() const { return m_indexList; }
    // Write access for builders that fill a list in place.
    std::vector<Vector3<float>>& PointsRef() { return m_points; }
    std::vector<Vector2<float>>& TexCoordsRef() { return m_texCoords; }
    std::vector<Face>& FacesRef() { return m_faces; }
    std::vector<uint16_t>& IndexListRef() { return m_indexList; }
    std::vector<Chunk_3DS>& ChildrenRef() { return m_children; }

private:
    template <class Chunk> static uint64_t SumLength(Chunk& chunk);

    uint16_t m_id;
    uint32_t m_length = 0;
    std::vector<uint8_t> m_data;
    std::vector<Chunk_3DS> m_children;
    uint16_t m_value16 = 0;
    uint32_t m_value32 = 0;
    std::wstring m_name;
    std::vector<Vector3<float>> m_points;
    std::vector<Vector2<float>> m_texCoords;
    std::vector<Face> m_faces;
    std::vector<uint16_t> m_indexList;
};
