// The binary 3DS file as a Chunk_3DS tree, read and written, and the XML
// element of one chunk (the ew7 form). Little-endian chunks: a 16-bit id, a
// 32-bit length over the header, the payload and the children.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cad/Chunk_3DS.h"
#include "system/Xml_E.h"

class SafeReplaceFile;

// The main chunk of the file with its subtree, parsed straight from a view
// of the file; the empty chunk (0xFFFF) when the file is missing, cannot be
// opened, is below 6 bytes, of 4 GiB or more, or reads short.
Chunk_3DS Chunk3DS_ReadFile(const wchar_t* path);

// The tree of the bytes from offset 0; the empty chunk below 6 bytes or
// from 4 GiB. The main chunk's id is not examined. Every read stays inside
// the data: a header cut by the end reads with length 1 (id 0 when fewer
// than 2 bytes remain), a zero length as 1, and a chunk's payload, lists,
// name and children end at its declared end cut by its parent's end and the
// data's end, whatever a length declares (each byte is read into at most
// one chunk of a level). Which ids are decoded or descended
// into depends on the enclosing chunk, so nesting is at most seven deep;
// every other chunk keeps its payload raw.
Chunk_3DS Chunk3DS_FromBytes(const uint8_t* data, size_t size);

// Writes the chunk and its subtree with their stored lengths: header, the
// payload when the length is above 6, then each child. False, with nothing
// written, for a null file or a tree whose length (TreeLength) does not fit
// 32 bits; false when a write fails. The caller commits the file.
bool Chunk3DS_Write(SafeReplaceFile* file, const Chunk_3DS& chunk);

// The drawing side's save of a chunk tree: lengths computed (CalcLength),
// then the tree written as Chunk3DS_Write does, waiting while another
// program holds the file and through the safe-replace writer
// (ReplaceFileWaitingStream). 1 when written; 0, with nothing written and an
// old file left whole, for a tree over 32 bits or a failed wait or write.
int Chunk3DS_SaveFile(Chunk_3DS& chunk, const std::wstring& path);

// The chunk's element without its children: named by its id ("ew7_unk"
// for ids without a name), "ew7_id" (4 hex digits) and "ew7_len", then the
// decoded fields of the named list, name and colour kinds.
Xml_E Chunk3DS_ToXmlElement(const Chunk_3DS& chunk);
