// The binary 3DS file read straight into drawing-side polygon sets: the
// chunk headers are walked one after another, descending into the chunks
// understood and seeking over the rest, without a chunk tree.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Material.h"
#include "geometry/d3D_Polygons.h"
#include "platform/WinTypes.h"
#include "system/P3.h"

class Message;

// The bytes of the file being read and the read position, which may be
// set anywhere; reads stop at the end of the bytes.
class D3dsBytes {
public:
    D3dsBytes(const BYTE* data, uint64_t size) : m_data(data), m_size(size) {}

    // n bytes from the position into out, the position moving past them;
    // false, nothing moved, when fewer remain.
    bool Read(void* out, uint64_t n);
    uint64_t GetPosition() const { return m_position; }
    // The position set, kept to the end of the bytes.
    void Seek(uint64_t position) { m_position = position < m_size ? position : m_size; }
    uint64_t GetLength() const { return m_size; }

private:
    const BYTE* m_data;
    uint64_t m_size;
    uint64_t m_position = 0;
};

// One chunk header and the last value read after it.
class D3ds_Chunk {
public:
    explicit D3ds_Chunk(D3dsBytes& file) : m_file(file) {}
    virtual ~D3ds_Chunk() = default;

    // Notes the position, reads the id and the length; false when either
    // read is short or the length is 0, else the header counts as read.
    virtual bool ReadHeader();
    // Back to the header's position when it was read; true then.
    virtual bool Rewind();
    virtual bool ReadByte();
    virtual bool ReadWord();
    virtual bool ReadFloat();
    // Three bytes, the first in bits 0-7.
    virtual bool ReadColor24();
    // Bytes appended to the name up to a zero byte (true) or the end of the
    // file (false); each byte one character of the same value (0 to 255).
    virtual bool ReadString();
    virtual bool ReadPoint();
    virtual bool ReadTexCoord();
    // From just after the header to the chunk's end. A length below 6, or
    // an end past the file's, moves to the end of the file: the walk never
    // goes backwards and ends there. False then.
    virtual bool Skip();

    virtual uint16_t GetID() const { return m_id; }
    virtual uint32_t GetLength() const { return m_length; }
    virtual BYTE GetByte() const { return m_byte; }
    virtual uint16_t GetWord() const { return m_word; }
    // No read fills it: 0.
    virtual uint32_t GetDword() const { return m_dword; }
    virtual float GetFloat() const { return m_float; }
    virtual COLORREF GetColor() const { return m_color; }
    virtual std::wstring GetName() const { return m_name; }
    virtual P3 GetPoint() const { return m_point; }
    virtual P2 GetTexCoord() const { return m_texCoord; }

    virtual bool IsMain() const { return m_id == 0x4D4D; }
    virtual bool IsEditor() const { return m_id == 0x3D3D; }
    virtual bool IsKeyframer() const { return m_id == 0xB000; }
    virtual bool IsMaterial() const { return m_id == 0xAFFF; }
    virtual bool IsObject() const { return m_id == 0x4000; }
    virtual bool IsTrimesh() const { return m_id == 0x4100; }
    virtual bool IsFaces() const { return m_id == 0x4120; }

private:
    D3dsBytes& m_file;
    std::wstring m_name;
    uint16_t m_id = 0;
    uint32_t m_length = 0;
    bool m_headerRead = false;
    uint64_t m_position = 0;
    BYTE m_byte = 0;
    uint16_t m_word = 0;
    uint32_t m_dword = 0;
    float m_float = 0;
    COLORREF m_color = 0;
    P3 m_point;
    P2 m_texCoord;
};

class D3dsIn {
public:
    D3dsIn() = default;
    D3dsIn(const D3dsIn&) = delete;
    D3dsIn& operator=(const D3dsIn&) = delete;
    virtual ~D3dsIn() = default;

    // False with the log line "ファイルが存在しない...." and the path when
    // no file or folder is there; otherwise sets the file name and Reads.
    // The sets read are appended to those of an earlier Load.
    virtual bool Load(const wchar_t* path);
    // Reads the file named: false with the message box "ファイルを開くこと
    // ができません......." and the path when it cannot be opened, false
    // without a word when its first chunk is not a main chunk 0x4D4D;
    // otherwise true with what was read up to the first header that fails.
    virtual bool Read();
    // The file name, then a tab and the name and a tab and the face count
    // of each set's part (named after its group, or its object for a mesh
    // without groups), each as its own log line.
    virtual bool LogParts();
    virtual d3D_PgonsA GetPgonsA() const { return m_result; }
    // The sets read, moved out; the reader holds none afterwards.
    d3D_PgonsA TakePgonsA();
    // The steps of the walk, each from the current position: a run of
    // materials, the objects up to the end of the file, one mesh. Each
    // ends on a header it does not take by rewinding to it; false when a
    // header read failed.
    virtual bool ReadMaterial();
    virtual bool ReadObject();
    virtual bool ReadTrimesh();
    virtual void SetObjectName(const std::wstring& name) { m_objectName = name; }
    virtual std::wstring GetObjectName() const { return m_objectName; }
    virtual void SetFileName(const std::wstring& name) { m_fileName = name; }
    virtual std::wstring GetFileName() const { return m_fileName; }

private:
    using Triangles = std::vector<std::array<uint16_t, 3>>;
    // A mesh's point and texture-coordinate lists, shared by its groups'
    // sets; a list read after a group goes to a copy of its own.
    struct Lists {
        P3A points;
        P2A texCoords;
    };
    // The mesh of ReadTrimesh while it is read.
    struct Mesh {
        std::shared_ptr<Lists> lists = std::make_shared<Lists>();
        Triangles triangles;
        bool grouped = false;
    };
    // A set to be built once the walk is done, each on a thread of its own.
    struct SetJob {
        std::shared_ptr<const Lists> lists;
        Triangles triangles;
        Material material;
        std::wstring partName;
    };

    bool ReadHeaderShown(D3ds_Chunk& chunk, Message& progress);
    // The texture name of a 0xA200 map; false when a header read failed.
    bool ReadTextureMap(Material& material, Message& progress);
    void ReadPoints(D3ds_Chunk& chunk, Mesh& mesh);
    void ReadTexCoords(D3ds_Chunk& chunk, Mesh& mesh);
    void ReadFaces(D3ds_Chunk& chunk, Mesh& mesh);
    void ReadGroup(D3ds_Chunk& chunk, Mesh& mesh);
    void AddUngrouped(Mesh& mesh);
    // The lists of the mesh, copied first when a set shares them.
    Lists& OwnLists(Mesh& mesh);
    // The sets of the jobs, built on the team and appended in order.
    void BuildSets();

    std::wstring m_fileName;
    d3D_PgonsA m_result;
    // The name of each set's part, in the order of the sets.
    std::vector<std::wstring> m_partNames;
    std::wstring m_objectName;
    std::vector<Material> m_materials;
    std::vector<SetJob> m_jobs;
    D3dsBytes* m_file = nullptr;
};

// The set built from the triangles' corners (a, -1, a): only the points
// and texture coordinates they use, exactly equal values once, in first
// use; an index outside its list gives -1. The same set as copies of the
// whole lists with the triangles, compacted (d3D_Polygons::Compact).
d3D_Polygons D3ds_TrianglesSet(const P3A& points, const P2A& texCoords, const std::vector<std::array<uint16_t, 3>>& triangles);

// D3dsIn::Load of the path into a fresh reader: its sets named after the
// path as passed; empty when Load fails.
d3D_PgonsA PgonsA_From3DS(const wchar_t* path);
