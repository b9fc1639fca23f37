// COLLADA documents into one polygon set list: every part of every
// instanced geometry, placed by its node record and dressed in its bound
// material, then turned to Z up and scaled to millimetres.
#pragma once

#include <vector>

#include "geometry/Gons.h"
#include "geometry/Material.h"
#include "platform/FillingBytes.h"
#include "xmlformats/DAE.h"
#include "xmlformats/DAEDiag.h"

// The file's document as polygon sets, named after the path (flag set),
// texture names resolved beside it. A file that holds no COLLADA document
// gives an empty model that still carries the name.
GonsA GonsA_FromDAE(const wchar_t* path);
// The same of a file's bytes held in memory: path is the file they stand
// for (name, messages, textures resolved beside it), not read.
GonsA GonsA_FromDAEBytes(const unsigned char* data, size_t size, const wchar_t* path);
// GonsA_FromDAEBytes in two steps for bytes that arrive while they are read:
// the document walked as they come (DaeFilled::Read, nothing shown or
// logged), then, once the file they stand for is known, its model
// (GonsA_FromFilledDAE). With the debug dump on, nothing is read: the bytes
// are read whole after.
struct DaeFilled {
    dae_COLLADA document;
    DaeIndexCounts counts;
    // The document is DAE_ParseBytes of the bytes, which came whole.
    bool whole = false;
    static DaeFilled Read(FillingBytes& bytes);
};
// GonsA_FromDAEBytes(bytes, path) of a read that was whole.
GonsA GonsA_FromFilledDAE(DaeFilled&& read, const wchar_t* path);
// For each record of the visual scenes in order, each geometry of its url
// (the first of that id), each part whose material name is the record's
// symbol: named after the geometry and coloured by the record's target
// material when there is one, points placed by the matrix (normals by the
// inverse transpose of its 3 x 3 part, made unit again). Then X up turned by
// (x, y, z) -> (-y, -z, x), Y up by +90 degrees about X, and the unit scaled
// to millimetres (a unit that is not finite and above 0 counts as metres).
GonsA to_GonsA(const dae_COLLADA& document);
// The same from a document given up: each part moves into its last
// placement instead of being copied.
GonsA to_GonsA(dae_COLLADA&& document);
// One material per dae_material in order: its id, the colour of the first
// effect of its url (0xFF4080C0 when none), the init_from of the first image
// of that effect's image id (empty when none).
std::vector<Material> DAE_BuildMaterials(const dae_COLLADA& document);
// The set's points by the row-major matrix, its normals by the inverse
// transpose of the 3 x 3 part, unit again (a null normal stays null).
void DAE_TransformSet(Gons1& set, const DaeMatrix& matrix);
