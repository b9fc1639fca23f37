// Parts lists of the converters of 3D exchange formats (PartsA_C3D) and of
// the product's formats, which carry a length unit (PartsA_C3M).
#pragma once

#include "parts/PartsA.h"
#include "platform/WinTypes.h"

#include <string>

// True when the model has width, depth and height and no edges yet: the
// models whose faces the solid clean-up joins.
bool IsUncleanedSolid(const PartsA& model);
// The solid clean-up: PartsA_JoinFaces, PartsA_MakeEdges 'w' and
// PartsA_ClearFaceAttr, the model then marked cleaned when the vertex
// search sees whole tables (FaceCleanupReadsCornersAlone). Nothing for a
// model marked so (with such a search): cleaning it again gives it back.
void PartsA_CleanSolid(PartsA& model);
// PartsA_CleanSolid of model; but when cleaned is marked cleaned, the
// vertex search sees whole tables, and cleaned holds as many parts as model,
// each reading the same to the clean-up (Parts_SameCleanupInput), the
// clean-up would give cleaned's parts: model's parts take their contents
// instead (each part's pen, brush, hatch, name, type and marked lines stay
// model's) and model is marked cleaned. True when taken.
bool PartsA_CleanSolidLike(PartsA& model, const PartsA& cleaned);
// The same, cleaned's contents moved into model's parts when taken (cleaned
// then keeps its parts, emptied); left as it was when not.
bool PartsA_CleanSolidLike(PartsA& model, PartsA&& cleaned);
// The OBJ or eqa file read the drawing side's way (PgonsA_FromOBJ) as
// parts, given the solid clean-up when it has width, depth and height, no
// edges and at least one face. No parts for a file that cannot be read or
// holds no face.
PartsA OBJ_ToPartsA(const wchar_t* path);

class PartsA_C3D : public PartsA {
public:
    PartsA_C3D() { PartsA_C3D::RemoveAll(); }
    PartsA_C3D(const PartsA_C3D&) = default;
    ~PartsA_C3D() override = default;
    // RemoveAll, then the parts copied one by one.
    PartsA_C3D& operator=(const PartsA& other);
    PartsA_C3D& operator=(const PartsA_C3D& other) { return *this = static_cast<const PartsA&>(other); }
    // The same, the parts moved over instead of copied (other is left
    // without parts, the cleaned mark with this list): a model made to be
    // stored is not copied.
    PartsA_C3D& operator=(PartsA&& other);
    const char* GetClassName() const override { return "PartsA_C3D"; }

    // Empties the list. True.
    bool RemoveAll() override;

    // The face clean-up of an imported model: unless forced, nothing (true)
    // for a model of zero width, depth or height or one with edges; false
    // for a model without 3D faces; else PartsA_JoinFaces, PartsA_MakeEdges
    // 'w' and PartsA_ClearFaceAttr, true.
    virtual bool CleanFaces(bool force);
    // For a model without lines and edges: one line per side of each 3D face
    // (a side of two faces gives two lines). 1.
    virtual int MakeOutlineLines();

    // ---- Import and export by extension ----
    // Extensions compare in lower case. An extension of no format answers
    // false like a failing format.

    // Replaces the parts by the file (through a valid efw cache entry when
    // "UseCacheEFW" is on); on success named after the path read and, for
    // a non-efw source, cached. Other extensions by their XML root ("X3D",
    // "dqv", "COLLADA", "svg", "e_xml_3DS", case-sensitive). False for an
    // unknown or failing format and when the reader failed.
    virtual bool Import(const wchar_t* path);
    // Writes the parts by extension (a written file is cached like an
    // imported one); efw through WriteEfw, uncached. False otherwise.
    virtual bool Export(const wchar_t* path);
    // The parts text file at path (efw only) read into the list; false when
    // missing, empty or not read whole.
    virtual bool FromText(const wchar_t* path);
    using PartsA::FromText;
    // With "UseCacheEFW" on: a copy with its faces cleaned written to the
    // cache file of path with the source's modification time. False when
    // the switch is off, path is an efw file or the write fails.
    virtual bool StoreEfwCache(const wchar_t* path);

    virtual bool ReadSTL(const wchar_t*) { return false; }
    // The parts of a DXF drawing (DxfIn::Read, Dxf::GetPartsA), cleaned as
    // an imported solid; false when the file was not read whole. A drawing
    // read whole is taken even when it gives no part.
    virtual bool ReadDXF(const wchar_t* path);
    virtual bool ReadWRL(const wchar_t*) { return false; }
    virtual bool Read3DS(const wchar_t*) { return false; }
    // The parts of OBJ_ToPartsA ("obj", "eqa", and "tej" through
    // PartsA_C3M); false when it gave none.
    virtual bool ReadOBJ(const wchar_t* path);
    virtual bool ReadOFF(const wchar_t*) { return false; }
    virtual bool ReadX3D(const wchar_t*) { return false; }
    virtual bool ReadDQV(const wchar_t*) { return false; }
    virtual bool ReadDAE(const wchar_t*) { return false; }
    // The parts of an SVG drawing; false when the SVG reader gave nothing.
    virtual bool ReadSVG(const wchar_t* path);
    virtual bool ReadEw7(const wchar_t*) { return false; }
    virtual bool WriteSTL(const wchar_t*) { return false; }
    virtual bool WriteDXF(const wchar_t*) { return false; }
    virtual bool WriteWRL(const wchar_t*) { return false; }
    virtual bool Write3DS(const wchar_t*) { return false; }
    virtual bool WriteOFF(const wchar_t*) { return false; }
    virtual bool WriteDQV(const wchar_t*) { return false; }
    // The parts' drawing-side polygon sets written by PgonsA_ToOBJ ("obj"
    // with its MTL file; "eqa" and "tej" as one file); its result.
    virtual bool WriteOBJ(const wchar_t* path);
    // The parts' polygon sets written by GonsA_ToX3D; its result.
    virtual bool WriteX3D(const wchar_t* path);
    virtual bool WriteDAE(const wchar_t*) { return false; }
    // ExportSVG of the parts; false unless the extension is "svg".
    virtual bool WriteSVG(const wchar_t* path);
    virtual bool WriteEw7(const wchar_t*) { return false; }
    // The parts text without byte-order mark; false unless the extension
    // is "efw" or the file cannot be written.
    virtual bool WriteEfw(const wchar_t* path);

protected:
    using Reader = bool (PartsA_C3D::*)(const wchar_t*);
    // The reader of a lower-case extension (then of an XML root name when
    // byRoot); null when none.
    static Reader ReaderOf(const CString& ext);
    static Reader ReaderOfRoot(const std::wstring& root);
    // Names the model after path and caches it (non-efw).
    void AfterImport(const wchar_t* path, const CString& ext);
};

// The cache file of a source: the source itself for an efw file or when
// there is no private temporary folder; else
// <temp>PartsA.tmp\<build date value>\<ext>\<16 hex digits of a hash of the
// whole path>\<file name>.efw, its folders made (the build folder handed to
// the deletion at exit when new).
CString GetEfwCachePath(const wchar_t* path);
// The cache folder part of GetEfwCachePath that depends on the path: 16
// lower-case hex digits of the 64-bit FNV-1a hash of the path's UTF-8 bytes.
CString EfwCacheKey(const wchar_t* path);
// "PartsAry\Convert3D"/"UseCacheEFW" of the application profile (0).
bool IsUseCacheEFW();
// The cache file when the switch is on and an entry exists within 3 s of
// the source's time (an older one is deleted); else the path.
CString GetCachedEfwPath(const wchar_t* path);
// "Settings"/"G3_P_unit" (def), or for a t8q file the leading number of
// the item "IN_G3toM_P_unit" of the tpg file beside it.
int GetT8qUnit(const wchar_t* path, int def);

bool PartsA_C3D_CanImport(const wchar_t* path);
bool PartsA_C3M_CanImport(const wchar_t* path);
bool PartsA_C3D_CanExport(const wchar_t* path);
bool PartsA_C3M_CanExport(const wchar_t* path);

class PartsA_C3M : public PartsA_C3D {
public:
    static constexpr WORD kNoUnit = 0x7FFF;

    PartsA_C3M() { PartsA_C3M::RemoveAll(); }
    PartsA_C3M(const PartsA_C3M&) = default;
    ~PartsA_C3M() override { PartsA_C3M::RemoveAll(); }
    // RemoveAll and the parts copied; the unit becomes kNoUnit, the other's
    // is not taken (callers set it again).
    PartsA_C3M& operator=(const PartsA_C3M& other);
    const char* GetClassName() const override { return "PartsA_C3M"; }

    // The list emptied and the unit kNoUnit. True.
    bool RemoveAll() override;

    WORD GetUnit() const { return Unit; }
    void SetUnit(WORD unit) { Unit = unit; }

    // The product's formats first ("tvr", "upt", "tvk", "tvq", "twn", "tej",
    // "t8q"), named and cached on success; any other through
    // PartsA_C3D::Import.
    bool Import(const wchar_t* path) override;
    // A product exchange file: the mesh as parts, unit GetT8qUnit (2);
    // false when the mesh reader gave nothing.
    virtual bool ReadT8Q(const wchar_t* path);
    virtual bool ReadUPT(const wchar_t*) { return false; }
    // A block layout through the program's layout maker
    // (SetTvrLayoutMaker): the parts become the layout's export parts (every
    // valid placed part, its derived geometry merged in) and the unit the
    // layout's part unit. False, the parts unchanged, for another extension
    // than "tvr", without a maker (reported as missing) or when the file
    // cannot be read.
    virtual bool ReadTVR(const wchar_t* path);
    // A pattern: its display parts (without the empty ones) when it needs
    // the 2007 format, else its faces as one part; the unit the pattern's.
    // False, nothing added, when the pattern cannot be loaded.
    virtual bool ReadTVK(const wchar_t* path);
    // A placed pattern: its edges, lines and points as three parts, the
    // unit kept; false when it cannot be loaded.
    virtual bool ReadTVQ(const wchar_t* path);
    virtual bool ReadTWN(const wchar_t*) { return false; }

    // Saves the model by the lower-case extension: "tvr" ExportTVR, "tvk"
    // ExportTVK, "upt" WriteUPT, "t8q" WriteT8Q; any
    // other from a copy scaled into millimetres: "tqz" WriteDQV, "tjr" and
    // "ey7" WriteEw7, "tej" WriteOBJ, else PartsA_C3D::Export. The writer's result. Shows
    // nothing.
    bool Export(const wchar_t* path) override;
    // Export, with the message for the user of a pattern file that could not
    // be written (ExportTVK's failure) in failure when given; other writers
    // leave it as it was.
    bool Export(const wchar_t* path, std::wstring* failure);
    // The pattern road: false for another extension than "tvk". The comment
    // of the file replaced (without its old export blocks) or the part
    // names, then the model name; the solid parts merged
    // ("PartsCnvTV\2010_10_30"/"Rsrvd_IsCompo1_TVK", "Debug_KeepALineTVK");
    // faces joined and edges made when there are faces but no edges;
    // converted; the model's unit; merged with the previous pattern unless
    // a user pattern's name ("Debug_OnceMergeTVK"); written once with the
    // comment block. false (nothing written) when the file could not be
    // written; then failure, when given, gets the message for the user
    // (SaveTvkWithComment's). Shows nothing.
    virtual bool ExportTVK(const wchar_t* path, std::wstring* failure);
    // The block-layout road: false for another extension than "tvr" or
    // without a layout maker (SetTvrLayoutMaker; reported as missing). Every usable part of the
    // model, moved to the origin and scaled into the layout's part unit,
    // becomes a pattern file beside the layout under the next free code
    // (a box part the standard box pattern "0101" when it exists) and a
    // placed part whose sizes are formulas over "LW", "LD" and "LH". The
    // code counter is written back after the patterns whatever the layout
    // save does. All or nothing: when a pattern or the layout could not be
    // saved, false, the patterns of this call removed and an old layout
    // file and its patterns left as they were; on success the patterns an
    // earlier export wrote for the old layout file, and the new one no
    // longer places, are removed.
    virtual bool ExportTVR(const wchar_t* path);
    // Never written: false.
    virtual bool WriteUPT(const wchar_t*) { return false; }
    // The parts' polygon sets saved as a product exchange file in the
    // model's unit (millimetres without one) by GonsA_SaveProductExchange;
    // its result.
    virtual bool WriteT8Q(const wchar_t* path);

private:
    // A length unit code of the model; kNoUnit for none.
    WORD Unit = kNoUnit;
};
