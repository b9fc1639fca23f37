// Checks the mesh-reader fuzz targets share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "geometry/Gons.h"
#include "system/TextFiles.h"

// The bytes written to the named file below the scratch home; its path, or
// empty when it cannot be written.
inline std::wstring WriteFuzzInput(const wchar_t* name, const uint8_t* data, size_t size)
{
    FuzzHome();
    const std::wstring path = FuzzPath(name);
    return WriteFileBytes(path, ByteVec(data, data + size)) ? path : std::wstring();
}

// Every corner and line index of every set is -1 or inside its list.
inline bool IndicesInside(const GonsA& model)
{
    const auto in = [](int i, size_t n) { return i == -1 || (i >= 0 && size_t(i) < n); };
    for (const Gons1& set : model) {
        for (const GonsFaceCRef face : set.Faces())
            for (const GonsCorner& c : face)
                if (!in(c.x, set.Points().size()) || !in(c.y, set.NormalList().size()) ||
                    !in(c.z, set.TexCoordList().size()))
                    return false;
        for (const GonsLine& line : set.Lines())
            for (int i : line)
                if (!in(i, set.Points().size()))
                    return false;
    }
    return true;
}

// The two models hold the same sets: lists bit for bit, corners, names,
// colours and textures.
inline bool SameModel(const GonsA& a, const GonsA& b)
{
    const auto same = [](const auto& x, const auto& y) {
        return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof x[0]) == 0);
    };
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const Gons1& x = a[i];
        const Gons1& y = b[i];
        if (!same(x.Points(), y.Points()) || !same(x.NormalList(), y.NormalList()) ||
            !same(x.TexCoordList(), y.TexCoordList()) || x.Faces().size() != y.Faces().size() ||
            x.GetName() != y.GetName() || x.GetColor() != y.GetColor() || x.GetTexture() != y.GetTexture())
            return false;
        for (size_t f = 0; f < x.Faces().size(); ++f) {
            const GonsFaceCRef fx = x.Faces()[f], fy = y.Faces()[f];
            if (fx.size() != fy.size())
                return false;
            for (size_t k = 0; k < fx.size(); ++k)
                if (fx[k].x != fy[k].x || fx[k].y != fy[k].y || fx[k].z != fy[k].z)
                    return false;
        }
    }
    return true;
}

// The bytes as the named file, read by the vector reader (its indices
// checked when asked) and by the drawing-side reader.
template <typename ReadGons, typename ReadPgons>
void ReadInBothForms(const wchar_t* name, const uint8_t* data, size_t size, ReadGons readGons, ReadPgons readPgons,
                     bool checkIndices)
{
    const std::wstring path = WriteFuzzInput(name, data, size);
    if (path.empty())
        return;
    const GonsA model = readGons(path.c_str());
    if (checkIndices)
        FuzzCheck(IndicesInside(model));
    readPgons(path.c_str());
}
