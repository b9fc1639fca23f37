// STL files, ASCII and binary, read into polygon sets through a solid of
// facets (STL_solid of STL_face), which the STL writer fills as well.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/Gons.h"
#include "meshio/AsciiLines.h"

// One facet: three corners, the normal as stored and the 16-bit attribute.
class STL_face {
public:
    STL_face() = default;
    STL_face(const STL_face&) = default;
    STL_face& operator=(const STL_face&) = default;
    virtual ~STL_face() = default;

    virtual Vector3<double> GetVertex0() const { return m_vertex[0]; }
    virtual Vector3<double> GetVertex1() const { return m_vertex[1]; }
    virtual Vector3<double> GetVertex2() const { return m_vertex[2]; }
    virtual Vector3<double> GetNormal() const { return m_normal; }
    virtual uint16_t GetAttribute() const { return m_attribute; }
    virtual bool SetVertex0(const Vector3<double>& p) { return Store(m_vertex[0], p); }
    virtual bool SetVertex1(const Vector3<double>& p) { return Store(m_vertex[1], p); }
    virtual bool SetVertex2(const Vector3<double>& p) { return Store(m_vertex[2], p); }
    virtual bool SetNormal(const Vector3<double>& n) { return Store(m_normal, n); }
    virtual bool SetAttribute(uint16_t a)
    {
        m_attribute = a;
        return true;
    }
    // Corner i (0 to 2) set; false for any other i.
    bool SetVertex(int i, const Vector3<double>& p) { return i >= 0 && i < 3 && Store(m_vertex[i], p); }

private:
    static bool Store(Vector3<double>& to, const Vector3<double>& v)
    {
        to = v;
        return true;
    }

    Vector3<double> m_vertex[3]{};
    Vector3<double> m_normal{};
    uint16_t m_attribute = 0;
};

// A whole model: its facets in file order and a name (the binary header's
// text; empty from ASCII files).
class STL_solid : public std::vector<STL_face> {
public:
    STL_solid() = default;
    STL_solid(const STL_solid&) = default;
    STL_solid& operator=(const STL_solid&) = default;
    STL_solid(STL_solid&&) noexcept = default;
    STL_solid& operator=(STL_solid&&) noexcept = default;
    virtual ~STL_solid() = default;

    virtual bool SetName(const std::wstring& name)
    {
        m_name = name;
        return true;
    }
    virtual std::wstring GetName() const { return m_name; }

private:
    std::wstring m_name;
};

// The attribute every ASCII facet carries (red 192, green 128, blue 64).
inline constexpr uint16_t kStlAsciiAttribute = 0xE208;

// STL_Read, then STL_ToGonsA (the file told apart as STL_Read tells it);
// named after the path, flag set.
GonsA GonsA_FromSTL(const wchar_t* path);
// The same with ASCII files read on the given road (GonsA_FromSTL takes Auto).
GonsA STL_ReadGonsA(const wchar_t* path, TextRoad road);
// STL_Read_Binary for a file whose length is exactly 84 + 50 x the count
// at byte 80 (whatever its header says); else STL_Read_ASCII when
// IsTextFile says text, else STL_Read_Binary. A binary file shorter than
// its count is read to its last whole facet and logged as cut, unless a
// corner of its records is no finite number (NaN or infinite): such a file
// is other bytes, not a cut STL, and gives an empty solid.
STL_solid STL_Read(const wchar_t* path);
// A binary file (as STL_Read tells it) shorter than its count asks for,
// and not refused by STL_Read.
bool STL_IsCut(const wchar_t* path);
// Facets of every "solid" block, read line by line; each has the ASCII
// attribute. Malformed lines are skipped, unreadable numbers count as 0.
STL_solid STL_Read_ASCII(const wchar_t* path);
// The same on the given road (STL_Read_ASCII takes Auto).
STL_solid STL_ReadAscii(const wchar_t* path, TextRoad road);
// The header's text as name and the whole 50-byte records after it, at most
// the stored count, read in parts. Empty for a file below 134 bytes, one that
// cannot be opened, or one that reads shorter than its size.
STL_solid STL_Read_Binary(const wchar_t* path);
// One Gons1 per run of equal attributes (colour from a set bit 15, else
// black), corners and normals merged with the windowed exact search of the
// last 10000 entries from each end; a single black part becomes 0xC08040.
GonsA STL_ToGonsA(const STL_solid& solid);
// The colour of an attribute: 5-bit red, green, blue times 8 when bit 15 is
// set, else 0.
int STL_AttributeColor(uint16_t attribute);
