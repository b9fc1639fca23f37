// Legacy pattern files built byte by byte from the record tables: a key
// file, a block file and a numbered single-pattern file, and the legacy
// block area of a test (the drive c: mapped to a scratch folder).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "draw2d/FileInf.h"
#include "pattern/PatFile.h"
#include "platform/MemFile.h"
#include "tests/common/Scratch.h"

namespace legacy_fixture {

inline void Put16(std::string& b, size_t at, int v)
{
    if (b.size() < at + 2)
        b.resize(at + 2, '\0');
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

inline void PutF64(std::string& b, double v)
{
    char bytes[8];
    std::memcpy(bytes, &v, 8);
    b.append(bytes, 8);
}

inline std::string Record(size_t size, std::initializer_list<std::pair<size_t, int>> fields)
{
    std::string r(size, '\0');
    for (const auto& [at, v] : fields)
        Put16(r, at, v);
    return r;
}

// A rectangle A x B in the XY plane: four vertices, four straight edges of
// display codes 0, 1, 2 and 7, one face, sizes "A" 10 and "B" 20, joint
// "MA1" 1 on the face, a value "N" 3 without unit and a length "R" 10.
// Lengths in bu.
struct Tables {
    int key = 23;
    // Pattern record fields that tests spoil.
    int faces = 1, edges = 4, comps = 0, verts = 4, values = 5;
    int a = 2, b = 1, c = 1, d = 1;
    int sizeCodeA = 102, sizeCodeB = 203;
    std::vector<int> faceRefs{1, 2, 3, 4};
    int edgeStart = 1;
    int vertexNumberX = 1;
    int edgeRadius = 0;
    // The face's reference count as written; kAsListed writes faceRefs' size.
    static constexpr int kAsListed = -1000;
    int faceRefCount = kAsListed;
    std::vector<double> numbers{10, 20, 1, 3, 10};
    std::vector<std::string> names{"A", "B", "MA1", "N", "R"};
    std::string title = "A*B";
    // Key record counts n1..n7.
    int n[8] = {0, 1, 1, 4, 0, 4, 5, 0};

    std::string KeyRecord() const
    {
        std::string r = Record(20, {{0, key}, {2, 1}});
        for (int k = 1; k <= 7; ++k)
            Put16(r, size_t(2 + 2 * k), n[k]);
        return r;
    }

    std::string TablesBytes() const
    {
        std::string t = Record(80, {{4, faces}, {8, edges}, {12, comps}, {16, verts}, {20, values}, {38, d}, {40, a},
                                    {42, b}, {46, 1}, {54, sizeCodeA}, {56, sizeCodeB}, {76, 7}, {78, c}});
        // Faces: id 5, kind 0, the references.
        std::string face = Record(44, {{0, 5}, {2, 0}, {14, faceRefCount != kAsListed ? faceRefCount : int(faceRefs.size())}});
        for (size_t k = 0; k < faceRefs.size() && 16 + 2 * k < 44; ++k)
            Put16(face, 16 + 2 * k, faceRefs[k]);
        t += face;
        const int ends[4][2] = {{edgeStart, 2}, {2, 3}, {3, 4}, {4, 1}};
        const int codes[4] = {0, 1, 2, 7};
        for (int e = 0; e < 4; ++e)
            t += Record(20, {{0, ends[e][0]}, {2, ends[e][1]}, {4, 1}, {8, e == 0 ? edgeRadius : 0}, {18, codes[e]}});
        // Vertices: value numbers of x, y, z (A is value 1, B value 2).
        const int vx[4][3] = {{0, 0, 0}, {vertexNumberX, 0, 0}, {1, 2, 0}, {0, 2, 0}};
        for (const auto& v : vx)
            t += Record(6, {{0, v[0]}, {2, v[1]}, {4, v[2]}});
        for (size_t i = 0; i < numbers.size(); ++i)
            t += Record(8, {{0, 0}});
        // Tables 7 to 13.
        t += std::string(24, '\0').replace(16, 8, std::string("\0\0\0\0\0\0\xf0\x3f", 8));
        for (int i = 0; i < 4; ++i)
            t += std::string(24, '\0');
        for (double v : numbers)
            PutF64(t, v);
        for (const std::string& name : names)
            t += (name + std::string(5, '\0')).substr(0, 5);
        t += (title + std::string(12, '\0')).substr(0, 12);
        return t;
    }

    // The vertex points (table 10) are zero above; face normal (0, 0, 1).
    std::string Block() const { return std::string(256, '\x11') + TablesBytes(); }

    std::string Tvq() const
    {
        CMemFile out;
        FileInf info(L"KAVOPAT", L"1.0", L"2026/01/02   123", L"test");
        info.Write(out);
        std::string b(out.Bytes().begin(), out.Bytes().end());
        b += std::string(32, 'H');
        return b + KeyRecord() + TablesBytes();
    }
};

// A key file of the records (the count at byte 13).
inline std::string KeyFile(const std::vector<std::string>& records)
{
    std::string b(256, '\0');
    const int count = int(records.size());
    for (int k = 0; k < 4; ++k)
        b[size_t(13 + k)] = char((count >> (8 * k)) & 0xFF);
    for (const std::string& r : records)
        b += r;
    return b;
}

// The drive c: of the test with its legacy block area; the key table is
// forgotten on entry and exit.
class BlockArea {
public:
    BlockArea() : m_drive("QUELT_DRIVE_C", m_scratch.Path())
    {
        RunSh("mkdir -p \"$0/kavomast/patblock\"", {m_scratch.Path()});
        UnloadPatKeyTable();
    }
    ~BlockArea() { UnloadPatKeyTable(); }
    void Write(const std::string& name, const std::string& bytes) const
    {
        WriteSysFile(m_scratch.Path() + "/kavomast/patblock/" + name, bytes);
        UnloadPatKeyTable();
    }
    void Remove(const std::string& name) const { RunSh("rm -f \"$0\"", {m_scratch.Path() + "/kavomast/patblock/" + name}); }

private:
    ScratchFolder m_scratch;
    EnvOverride m_drive;
};

} // namespace legacy_fixture
