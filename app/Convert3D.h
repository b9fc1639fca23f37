// The two model forms the program works with, a parts model and polygon
// sets, kept side by side; either may be empty and is made from the other
// on request.
#pragma once

#include <future>
#include <string>

#include "conversion/PartsA_C3D.h"
#include "geometry/d3D_Polygons.h"

class GonsA;

class Convert3D {
public:
    Convert3D() = default;
    virtual ~Convert3D() = default;
    Convert3D(const Convert3D&) = delete;
    Convert3D& operator=(const Convert3D&) = delete;

    // Removes every part and every polygon set, once the title images of the
    // last read are written (WaitTitleImages). True.
    virtual bool Clear();
    // Reads the model file into both forms: the mesh import first, then the
    // polygon-set readers by extension or by the text's kind, else the
    // polyline files and the parts importers; makes its title image and
    // keeps the parts cache. With complete, a missing form is made from the
    // other. True when the parts read draw something (a face, a line or a
    // point the window's outlines take); else both forms are left empty and
    // the reason goes to the read's ReadFailureScope.
    virtual bool Read(const std::wstring& path, bool complete);
    // Read(path, false) for a caller that takes only the parts: a mesh whose
    // sets give part faces has its title images drawn on a thread of their
    // own while the parts are made, and the sets are let go, so the polygon
    // sets are left empty. The images are written by the time
    // WaitTitleImages, Clear, the next read or the destructor returns.
    bool ReadToParts(const std::wstring& path);
    // Returns once the title images a read draws on their own thread are
    // written (or could not be: a picture is a cache file, never a failed read).
    void WaitTitleImages();
    // Writes the model by extension. With the mesh route, an extension
    // GonsA_Save takes is written from the triangulated polygon sets through
    // it first (pages by GonsA_ToHTML); when that fails, or without the
    // route, the polygon-set writer of the extension writes (html and htm
    // make their title image themselves), and any other extension
    // goes to the parts writers. A pattern
    // file that cannot be written shows its message ("ファイルに保存できません\n"
    // and the path). On success the title image is made (from the polygon
    // sets, with those of an OBJ file's material files, or from the parts,
    // which are then cached).
    virtual bool Write(const std::wstring& path, bool meshRoute);
    // The parts, made from the polygon sets first when there are none; a
    // solid model without edges but with faces gets its faces joined and
    // hidden-line edges.
    virtual const PartsA_C3M& Parts();
    // A copy of Parts().
    virtual PartsA_C3M ToPartsA();
    // A copy of the polygon sets, made from the parts first when there are none.
    virtual d3D_PgonsA ToPgonsA();
    // The title image of the path from the current model (from the parts
    // for a flat model or one without faces); the cache name.
    virtual std::wstring MakeTitleImage(const std::wstring& path);

    PartsA_C3M m_parts;
    d3D_PgonsA m_pgons;

private:
    class TitleImages;
    // Read; with keepSets false, ReadToParts.
    bool ReadForms(const std::wstring& path, bool complete, bool keepSets);
    // Read's mesh road for ReadToParts: the title images from the sets on a
    // thread of their own, the parts made of the same sets meanwhile, cleaned
    // and cached; false, both forms cleared, when the parts draw nothing.
    bool PartsGivingUpSets(const std::wstring& path, const std::wstring& ext, TitleImages& titles);
    // The title images of an OBJ model's material files, from the sets.
    static void MaterialTitleImages(const d3D_PgonsA& sets, const std::wstring& path, const std::wstring& ext,
                                    TitleImages& titles);
    // The mesh import and the direct polygon-set readers; true when a mesh
    // was found (also by a direct reader that read nothing).
    bool ReadMesh(const std::wstring& path, const std::wstring& ext);
    // The parts of a file without faces; false when the importer failed.
    bool ReadParts(const std::wstring& path, const std::wstring& ext);
    // True when the parts draw something (PartsA_HasOutlines); else the
    // reason is reported as the extension's and both forms are cleared.
    bool KeepIfDrawn(const std::wstring& ext);
    // The parts cache after a read.
    void KeepPartsCache(const std::wstring& path, bool meshFound, bool complete, TitleImages& titles);

    // The title images ReadToParts draws on their own thread.
    std::future<void> m_titleImages;
};

// Every set's corner normals let go (the corners keep their indices): the
// parts made of the sets take none.
void PgonsA_LetNormalsGo(d3D_PgonsA& sets);
// True when some set has at least one face.
bool PgonsA_HasFaces(const d3D_PgonsA& sets);
// True when some set has a face of three corners or more, each naming one
// of the set's points: a face that PgonsA_ToPartsA makes a part face of.
bool HasPartFaces(const d3D_PgonsA& sets);
// Why the sets read and the parts made of them draw nothing: circles alone,
// faces without three corners, flat or without points, or nothing at all.
std::wstring NothingDrawnReason(const d3D_PgonsA& sets, const PartsA& parts);
// The kind of a text model file from its first 16384 bytes, decoded: "mqo",
// "ply", "obj", "wrl", "ac3", or "non".
std::wstring SniffText3D(const std::wstring& path);
// Writes the parts-cache switch "UseCacheEFW" of section
// "PartsAry\Convert3D" in the application's profile.
void SetUseCacheEFW(int value);
// The title-image cache name of the path, with the thumbnail of the sets
// written there. The cache name also when the picture could not be written.
std::wstring MakePgonsTitleImage(const d3D_PgonsA& sets, const std::wstring& path, int flag);
// The title image of a parts model (PartsTitleEMF); the cache name.
std::wstring MakePartsTitleImage(const PartsA& parts, const std::wstring& path);
// True when the box has no size along X, Y or Z.
bool IsFlatExtent(const Box3& box);
