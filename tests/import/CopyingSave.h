// The straightforward save by extension the tests and benchmarks compare
// GonsA_Save with: the model copied, its normals made on a second copy, and
// every writer handed a copy of its own.
#pragma once

#include <string>

#include "cad/EW7Write.h"
#include "import/MeshExport.h"
#include "meshio/CalcNormal.h"
#include "meshio/DQVWrite.h"
#include "meshio/OBJWrite.h"
#include "meshio/TextWrite.h"
#include "meshio/X3DWrite.h"
#include "system/Paths.h"

inline bool GonsA_SaveCopying(const GonsA& model, const std::wstring& path)
{
    const GonsA copy(model);
    const GonsA prepared = GonsA_CalcNormal(copy, false);
    const std::wstring ext = GetExtLower(path);
    if (ext == L"obj" || ext == L"eqa")
        return GonsA_ToOBJ(prepared, path);
    if (ext == L"wrl" || ext == L"x3dv" || ext == L"ey7")
        return GonsA_ToWRL(prepared, path);
    if (ext == L"x3d")
        return GonsA_ToX3D(GonsA(prepared), path);
    if (ext == L"ac")
        return GonsA_ToAC3D(prepared, path);
    if (ext == L"ply")
        return GonsA_ToPLY(GonsA(prepared), path);
    if (ext == L"dqv")
        return GonsA_ToDQV(GonsA(prepared), path);
    if (ext == L"mqo")
        return GonsA_ToMQO(prepared, path);
    if (ext == L"3ds")
        return GonsA_Save3DS(prepared, path);
    if (ext == L"ew7")
        return GonsA_ToEW7(prepared, path);
    return false;
}
