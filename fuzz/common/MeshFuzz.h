// Checks the mesh-reader fuzz targets share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "geometry/Gons.h"
#include "meshio/GonsOps.h"
#include "system/DelFiles.h"
#include "system/FolderTree.h"
#include "system/Paths.h"
#include "system/ReadFailure.h"
#include "system/TextFiles.h"
#include "system/ZipFiles.h"

// The bytes written to the named file in the input folder; its path, or
// empty when it cannot be written.
inline std::wstring WriteFuzzInput(const wchar_t* name, const uint8_t* data, size_t size)
{
    const std::wstring path = FuzzInputPath(name);
    return WriteFileBytes(path, ByteVec(data, data + size)) ? path : std::wstring();
}

// Removes what the archive readers unpacked, which would pile up until exit.
// The unpack folder itself stays, as it does through the program's imports,
// and goes at exit once empty: made again for every input, it would cost
// each unpacking the search for a folder that is missing.
inline void RemoveUnpacked()
{
    static const std::wstring folder = [] {
        const std::wstring made = ImportUnpackFolder();
        if (!made.empty())
            DelFF_E_DeleteShared(made);
        return made;
    }();
    if (folder.empty())
        return;
    // The readers unpack into folders alone.
    for (const std::wstring& sub : ListSubfolders(folder))
        DeleteTreeNow(DelLastSep(sub));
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

// The bytes as the named file read by the vector reader under a read's
// failure scope, every index of its model checked; the file's path, empty
// when it cannot be written.
template <typename ReadGons>
std::wstring ReadChecked(const wchar_t* name, const uint8_t* data, size_t size, ReadGons readGons)
{
    const std::wstring path = WriteFuzzInput(name, data, size);
    if (!path.empty()) {
        // As a drop reads it: a failure's reason is looked for.
        ReadFailureScope why;
        FuzzCheck(GonsA_IndicesInside(readGons(path.c_str())));
    }
    return path;
}

// ReadChecked, then the same file read by the drawing-side reader.
template <typename ReadGons, typename ReadPgons>
void ReadInBothForms(const wchar_t* name, const uint8_t* data, size_t size, ReadGons readGons, ReadPgons readPgons)
{
    const std::wstring path = ReadChecked(name, data, size, readGons);
    if (!path.empty())
        readPgons(path.c_str());
}
