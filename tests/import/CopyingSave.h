// The straightforward save by extension the tests and benchmarks compare
// GonsA_Save with: the model copied, its normals made on a second copy, and
// every writer handed a copy of its own.
#pragma once

#include <string>

#include "cad/EW7Write.h"
#include "import/MeshExport.h"
#include "meshio/CalcNormal.h"
#include "meshio/DQVWrite.h"
#include "meshio/EFKWrite.h"
#include "meshio/STLWrite.h"
#include "meshio/OBJWrite.h"
#include "meshio/TextWrite.h"
#include "meshio/TextureFiles.h"
#include "meshio/Triangulate.h"
#include "meshio/X3DWrite.h"
#include "system/DelFiles.h"
#include "system/Paths.h"
#include "system/StrTools.h"
#include "system/TempFolders.h"
#include "system/ZipFiles.h"
#include "xmlformats/AMFWrite.h"
#include "xmlformats/DAEWrite.h"
#include "xmlformats/ThreeMFPackage.h"
#include "xmlformats/ZAEManifest.h"

// Declared ahead because the two functions call each other: the zae row comes here, and this one
// saves its dae through GonsA_SaveCopying.
inline bool GonsA_ToZAECopying(const GonsA& model, const std::wstring& path, const ExportStamps& stamps);

// The AMF and 3MF rows draw their ids from the counters given; the header
// blocks show the stamps.
inline bool GonsA_SaveCopying(const GonsA& model, const std::wstring& path, IdCounter& amfIds = AMF_RunIds(),
                              IdCounter& tmfIds = tMF_RunIds(),
                              const ExportStamps& stamps = CurrentExportStamps())
{
    const std::wstring ext = GetExtLower(path);
    // For these extensions the model is copied plainly. For the others GonsA_CopyTexturesBeside
    // also puts the textures next to the output, and the writer gets the model which that call
    // returns.
    const bool ownTextures = ext == L"amf" || ext == L"3mf" || ext == L"zae" || ext == L"stl" || ext == L"efk";
    const GonsA copy = ownTextures ? GonsA(model) : GonsA_CopyTexturesBeside(model, path);
    const GonsA prepared = GonsA_CalcNormal(copy, false);
    if (ext == L"obj" || ext == L"eqa")
        return GonsA_ToOBJ(prepared, path, stamps);
    if (ext == L"wrl" || ext == L"x3dv" || ext == L"ey7")
        return GonsA_ToWRL(prepared, path, stamps);
    if (ext == L"x3d")
        return GonsA_ToX3D(GonsA(prepared), path, stamps);
    if (ext == L"ac")
        return GonsA_ToAC3D(prepared, path);
    if (ext == L"ply")
        return GonsA_ToPLY(GonsA(prepared), path, stamps);
    if (ext == L"dqv")
        return GonsA_ToDQV(GonsA(prepared), path, stamps);
    if (ext == L"mqo")
        return GonsA_ToMQO(prepared, path, stamps);
    if (ext == L"stl")
        return GonsA_SaveSTL(prepared, path);
    if (ext == L"efk")
        return GonsA_ToEFK(prepared, path, stamps);
    if (ext == L"3ds")
        return GonsA_Save3DS(prepared, path);
    if (ext == L"ew7")
        return GonsA_ToEW7(prepared, path, stamps);
    if (ext == L"amf")
        return GonsA_ToAMF(prepared, path, amfIds, stamps);
    if (ext == L"3mf")
        return GonsA_To3MF(prepared, path, tmfIds, stamps);
    if (ext == L"dae") {
        // Header and body are both made from this one model, so the texture paths they show agree.
        const GonsA relative = GonsA_TexturePathsForOutput(prepared, path, true);
        return GonsA_SaveDAEFile(relative, SplitLines(GonsA_ToDAE_Header(relative, path, stamps), true), path, stamps);
    }
    if (ext == L"zae")
        return GonsA_ToZAECopying(prepared, path, stamps);
    // Reached by an extension without a branch above, htm and html included; no writer has been
    // called.
    return false;
}

inline bool GonsA_ToZAECopying(const GonsA& model, const std::wstring& path, const ExportStamps& stamps)
{
    // Work folder for the parts of the archive; it is removed again before returning.
    const std::wstring folder = GetConvertFolder(path);
    const GonsA copy(model);
    // Triangles come before normals, so that the normals are worked out on the faces that get
    // written.
    const GonsA triangles = To_Triangulate(copy);
    const GonsA normals = GonsA_CalcNormal(triangles, false);
    // The file name only points the texture copy at the work folder; nothing here writes a
    // tmp.eqa.
    const GonsA copies = GonsA_CopyTextures(normals, folder + L"\\tmp.eqa");
    // For \out\m.zae this is m.dae in the work folder. Its extension sends the nested save to the
    // dae branch, so the recursion ends there.
    const std::wstring dae = folder + L"\\" + ChangeExt(GetFileName(path), L"dae");
    // Each step needs the one before, and && stops at the first failure, so the target path is not
    // packed onto unless document and manifest were written. The counters are passed only to reach
    // the stamps argument; the dae branch draws no ids from them.
    const bool written = GonsA_SaveCopying(copies, dae, AMF_RunIds(), tMF_RunIds(), stamps) && ZAE_WriteManifest(dae) &&
                         PackFolderOnto(folder, L"package.zae", path);
    // Runs after success and failure alike, which is why the result is held in a variable first.
    DeleteTree(folder);
    return written;
}
