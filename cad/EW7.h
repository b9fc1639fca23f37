// The ew7 reader: the XML form of a 3DS chunk tree back into a Chunk_3DS
// tree and through it into polygon sets. Elements carry their chunk id and
// length in "ew7_id" and "ew7_len" (or the id in the name "_XXXX_WORD");
// only the chunk kinds below are decoded, every other element is a plain
// header chunk whose children are not read.
#pragma once

#include "cad/Chunk_3DS.h"
#include "geometry/Gons.h"
#include "system/Xml_E.h"

// Chunk3DS_ToGonsA of EW7_ReadChunks, named with the path (flag set), its
// texture names resolved against it (GonsA_ResolveTexturesInPlace); not
// turned. Logs one line when a face index, count or material index was cut
// to 16 bits or a face or group index was dropped.
GonsA GonsA_FromEW7(const wchar_t* path);

// Values cut to 16 bits while reading (faces, counts, material indices).
struct EW7_Cuts {
    int values = 0;
};

// EW7_ToChunks of the file's root; the empty chunk (0xFFFF) for a file that
// is not read or whose root is not "e_xml_3DS".
Chunk_3DS EW7_ReadChunks(const wchar_t* path, EW7_Cuts* cuts = nullptr);
// The main chunk from the first "_4D4D_MAIN3DS" of the root's subtree; the
// empty chunk when the root is not "e_xml_3DS" or has none.
Chunk_3DS EW7_ToChunks(const Xml_E& root, EW7_Cuts* cuts = nullptr);
// Id ("ew7_id" in hex, else hex digits of the name from its second
// character) and length ("ew7_len", 0 when missing) only.
Chunk_3DS EW7_ChunkHeader(const Xml_E& e);
Chunk_3DS EW7_PlainChunk(const Xml_E& e);

// One handler per element kind; each starts with EW7_ChunkHeader.
Chunk_3DS EW7_ReadEdit(const Xml_E& e, EW7_Cuts& cuts);
Chunk_3DS EW7_ReadMaterial(const Xml_E& e);
Chunk_3DS EW7_ReadDiffuse(const Xml_E& e);
Chunk_3DS EW7_ReadTexMap(const Xml_E& e);
Chunk_3DS EW7_ReadObject(const Xml_E& e, EW7_Cuts& cuts);
Chunk_3DS EW7_ReadTrimesh(const Xml_E& e, EW7_Cuts& cuts);
Chunk_3DS EW7_ReadVertexList(const Xml_E& e, EW7_Cuts& cuts);
Chunk_3DS EW7_ReadMappingCoords(const Xml_E& e, EW7_Cuts& cuts);
Chunk_3DS EW7_ReadFaceList(const Xml_E& e, EW7_Cuts& cuts);
Chunk_3DS EW7_ReadFaceMaterial(const Xml_E& e, EW7_Cuts& cuts);
Chunk_3DS EW7_ReadKeyframer(const Xml_E& e);
Chunk_3DS EW7_ReadObjectDesc(const Xml_E& e);
Chunk_3DS EW7_ReadHierarchy(const Xml_E& e);
