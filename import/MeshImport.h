// The single entry of the mesh import: a 3D file read into polygon sets by
// its extension, else (for text) by its XML root element or by words near
// its start; archives unpacked and their first model by priority read.
// Every failure gives an empty GonsA, upon which the caller tries its next
// way; the reader that failed tells why to the caller's ReadFailureScope
// (system/ReadFailure.h), and a .ply file no reader took (a binary one) is
// told by PLY_ReportWhyNoFaces.
//
// Every reader behind it keeps its sets whole: each corner and line index
// is -1 (none) or names an item of its own set's list. A reader drops or
// refuses a corner whose index lies outside its list where it reads it.
//
// Archives are bounded over one import: at most kMaxArchiveDepth archives
// are unpacked along one road (a member that is an archive again, under any
// extension without a reader row, is followed below that only), and the
// bytes inflated over all of them stay within the engine's bound. Every
// unpack folder is handed to the deletion at exit.
#pragma once

#include <string>

#include "geometry/Gons.h"

constexpr int kMaxArchiveDepth = 3;

// A folder is read as an unpacked archive (GonsA_FromArchive).
GonsA GonsA_FromFile(const wchar_t* path);
// Whether GonsA_FromFile has a reader for the file: a row of its extension
// with a reader, an archive or folder, or a text whose XML root or opening
// words name one. A file it has no reader for is of a format the program
// does not read as a mesh.
bool HasMeshReader(const wchar_t* path);
// "mqo", "ply", "obj", "wrl", "ac3", "stl" or "non" from case-sensitive
// tests on the decoded first 16384 bytes.
std::wstring SniffMeshText(const wchar_t* path);
// A file is unpacked into a fresh temporary folder, a folder used as it is;
// then GonsA_FromFirstModel. Empty for a missing path.
GonsA GonsA_FromArchive(const wchar_t* path);
// The same with the folder read by readFolder instead.
using FolderReader = GonsA (*)(const std::wstring& folder);
GonsA GonsA_FromArchiveWith(const wchar_t* path, FolderReader readFolder);
// GonsA_FromArchiveWith(path, GonsA_FromFirstDAE) that inflates the .dae
// it would read (the first top-level ".dae" in name order) into memory and
// reads its bytes as the file they stand for in the unpacked folder
// (GonsA_FromDAEBytes), the other files unpacked as before. When that gives
// no model, the road of GonsA_FromFirstDAE decides.
GonsA GonsA_FromArchiveFirstDAE(const wchar_t* path);
// For each extension of the priority list in order, the first file of the
// folder (the folder alone) matching "*.<ext>" read with GonsA_FromFile;
// the first result with a Gons1.
GonsA GonsA_FromFirstModel(const std::wstring& folder);
// The same with the single extension dae.
GonsA GonsA_FromFirstDAE(const std::wstring& folder);

// The extension priority of GonsA_FromFirstModel (21 entries, eqa twice).
extern const wchar_t* const kModelPriority[21];
// The reader of an extension row ("obj", "wrl", "3ds" ...) or a sniffed
// kind's reader name; null when none is wired.
using MeshReader = GonsA (*)(const wchar_t* path);
MeshReader MeshReaderOf(const std::wstring& name);
// Whether the extension has a row of its own (and so is never taken as an
// archive by its signature).
bool IsMeshExtensionRow(const std::wstring& extLower);
