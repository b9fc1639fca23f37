/*
 * Saves polygon sets to disk in the format the output extension selects. GonsA_Save looks the
 * extension up in a fixed table, brings the textures beside the output where the writer needs
 * that, fills in normals, and then passes the model to the row's writer. The model moves from step
 * to step, so anything read from it has to be taken before the next move. The 3DS and COLLADA
 * writers join a conversion to a file writer, while the zae writer goes back through GonsA_Save
 * for its inner COLLADA file and packs the folder around it.
 */
#include "import/MeshExport.h"

#include <iterator>
#include <utility>

#include "cad/Chunk3DSFile.h"
#include "cad/EW7Write.h"
#include "cad/GonsTo3DS.h"
#include "meshio/CalcNormal.h"
#include "meshio/DQVWrite.h"
#include "meshio/EFKWrite.h"
#include "meshio/OBJWrite.h"
#include "meshio/STLWrite.h"
#include "meshio/TextWrite.h"
#include "meshio/TextureFiles.h"
#include "meshio/Triangulate.h"
#include "meshio/X3DWrite.h"
#include "platform/SafeReplace.h"
#include "system/DelFiles.h"
#include "system/MissingService.h"
#include "system/Paths.h"
#include "system/StrTools.h"
#include "system/TempFolders.h"
#include "system/ZipFiles.h"
#include "xmlformats/AMFWrite.h"
#include "xmlformats/DAEWrite.h"
#include "xmlformats/ThreeMFPackage.h"
#include "xmlformats/ZAEManifest.h"

namespace {

// A row's writer takes the working copy over.
using RowWriter = bool (*)(GonsA&& model, const std::wstring& outputPath, const ExportStamps& stamps);

// These adapters give every writer the one signature the table stores. Some writers take the model
// over and others only read it; those for ac, 3ds and stl take no stamps, so theirs are dropped
// here.
bool ToOBJ(GonsA&& m, const std::wstring& p, const ExportStamps& s) { return GonsA_ToOBJ(std::move(m), p, s); }
bool ToWRL(GonsA&& m, const std::wstring& p, const ExportStamps& s) { return GonsA_ToWRL(std::move(m), p, s); }
bool ToX3D(GonsA&& m, const std::wstring& p, const ExportStamps& s) { return GonsA_ToX3D(m, p, s); }
bool ToAC3D(GonsA&& m, const std::wstring& p, const ExportStamps&) { return GonsA_ToAC3D(std::move(m), p); }
bool ToPLY(GonsA&& m, const std::wstring& p, const ExportStamps& s) { return GonsA_ToPLY(m, p, s); }
bool ToDQV(GonsA&& m, const std::wstring& p, const ExportStamps& s) { return GonsA_ToDQV(m, p, s); }
bool ToMQO(GonsA&& m, const std::wstring& p, const ExportStamps& s) { return GonsA_ToMQO(std::move(m), p, s); }
bool To3DS(GonsA&& m, const std::wstring& p, const ExportStamps&) { return GonsA_Save3DS(std::move(m), p); }
bool ToEW7(GonsA&& m, const std::wstring& p, const ExportStamps& s) { return GonsA_ToEW7(std::move(m), p, s); }
bool ToAMF(GonsA&& m, const std::wstring& p, const ExportStamps& s)
{
    return GonsA_ToAMF(std::move(m), p, AMF_RunIds(), s);
}
bool To3MF(GonsA&& m, const std::wstring& p, const ExportStamps& s)
{
    return GonsA_To3MF(std::move(m), p, tMF_RunIds(), s);
}
bool ToDAE(GonsA&& m, const std::wstring& p, const ExportStamps& s) { return GonsA_SaveDAE(std::move(m), p, s); }
bool ToZAE(GonsA&& m, const std::wstring& p, const ExportStamps& s) { return GonsA_ToZAE(std::move(m), p, s); }
bool ToSTL(GonsA&& m, const std::wstring& p, const ExportStamps&) { return GonsA_SaveSTL(std::move(m), p); }
bool ToEFK(GonsA&& m, const std::wstring& p, const ExportStamps& s) { return GonsA_ToEFK(m, p, s); }

// The extension is stored in lower case without its dot, because RowOf compares it exactly with
// the lowered extension of the path.
struct Row {
    const wchar_t* ext;
    // Null for the page rows, written by the page writer the caller hands over.
    RowWriter write;
};

// The dispatch table in its order; the first equal extension decides.
const Row kRows[] = {
    {L"obj", ToOBJ},  {L"wrl", ToWRL},  {L"x3d", ToX3D},   {L"x3dv", ToWRL}, {L"ac", ToAC3D},
    {L"ply", ToPLY},  {L"dqv", ToDQV},  {L"amf", ToAMF},   {L"3mf", To3MF},   {L"mqo", ToMQO},
    {L"3ds", To3DS},  {L"dae", ToDAE},  {L"zae", ToZAE},   {L"stl", ToSTL}, {L"ew7", ToEW7},
    {L"efk", ToEFK}, {L"eqa", ToOBJ}, {L"ey7", ToWRL},    {L"htm", nullptr},  {L"html", nullptr},
};
// Adding or removing a row stops the build until this count, and with it the documented list of
// extensions, is brought into line.
static_assert(std::size(kRows) == 20);

// The pointer leads into the static table and stays valid; null means the extension has no row.
const Row* RowOf(const std::wstring& outputPath)
{
    const std::wstring ext = GetExtLower(outputPath);
    for (const Row& row : kRows)
        if (ext == row.ext)
            return &row;
    return nullptr;
}

// The rows that write no texture reference, or keep their textures in the
// file or a folder of their own.
bool PlacesOwnTextures(const Row& row)
{
    // The test goes by writer, not extension, so rows sharing a writer get the same answer. Page
    // rows hold null, match nothing here and have their textures copied.
    return row.write == ToAMF || row.write == To3MF || row.write == ToZAE || row.write == ToSTL || row.write == ToEFK;
}

} // namespace

bool GonsA_Save(GonsA model, const std::wstring& outputPath, GonsPageWriter pageWriter, const ExportStamps& stamps)
{
    const Row* row = RowOf(outputPath);
    if (!row)
        return false;
    // Checked before the texture copy, so a refused page leaves no files behind.
    if (!row->write && !pageWriter)
        return ReportMissingService(L"GonsA_Save: page writer", outputPath);
    // A texture from elsewhere is copied beside the file, which names it
    // relative to itself.
    if (!PlacesOwnTextures(*row))
        model = GonsA_CopyTexturesBeside(std::move(model), outputPath);
    GonsA prepared = GonsA_CalcNormal(std::move(model), false);
    return row->write ? row->write(std::move(prepared), outputPath, stamps) : pageWriter(prepared, outputPath, stamps);
}

// Page extensions count too, although GonsA_Save also needs a page writer for them.
bool IsGonsAExportType(const std::wstring& outputPath) { return RowOf(outputPath) != nullptr; }

bool GonsA_Save3DS(GonsA model, const std::wstring& outputPath)
{
    const Chunk_3DS tree = GonsA_To3DS(std::move(model), outputPath);
    SafeReplaceFile file;
    // The chain stops at the first failure, so Commit runs only after a complete write and a
    // partial tree never replaces the old file.
    return file.Open(outputPath) && Chunk3DS_Write(&file, tree) && file.Commit();
}

bool GonsA_SaveDAE(GonsA model, const std::wstring& outputPath, const ExportStamps& stamps)
{
    // The texture paths are rewritten first because both the header and the document are made from
    // the model.
    model = GonsA_TexturePathsForOutput(std::move(model), outputPath, true);
    // Built before the model is moved into the writer on the next line.
    const std::vector<std::wstring> header = SplitLines(GonsA_ToDAE_Header(model, outputPath, stamps), true);
    return GonsA_SaveDAEFile(std::move(model), header, outputPath, stamps);
}

bool GonsA_ToZAE(GonsA model, const std::wstring& outputPath, const ExportStamps& stamps)
{
    const std::wstring folder = GetConvertFolder(outputPath);
    if (folder.empty())
        return false;
    // Triangles come first, so the normals are worked out for the faces that are written;
    // GonsA_Save then finds them present.
    model = GonsA_CalcNormal(To_Triangulate(std::move(model)), false);
    // Only the folder of the path counts: the copies go beside the COLLADA file.
    model = GonsA_CopyTextures(std::move(model), folder + L"\\tmp.eqa");
    // An output of C:\out\part.zae gives part.dae in the folder. That extension selects the
    // COLLADA row, so the nested GonsA_Save neither comes back here nor needs a page writer.
    const std::wstring dae = folder + L"\\" + ChangeExt(GetFileName(outputPath), L"dae");
    // No texture copy, COLLADA file or manifest takes the archive's name.
    const bool written = GonsA_Save(std::move(model), dae, nullptr, stamps) && ZAE_WriteManifest(dae) &&
                         PackFolderOnto(folder, L"package.zae", outputPath);
    // Reached after success and failure alike, and only once packing has finished with the folder.
    DeleteTree(folder);
    return written;
}
