// The pattern export road's steps: the comment carried into a TVK file, the
// merge of the solid-pen parts, the previous pattern to merge with, the
// single write of the pattern text with its comment block, and the stage
// dumps.
#pragma once

#include <string>

#include "parts/PartsA.h"
#include "platform/CString.h"

class MaPat;
class PartsA_C3M;
class PartsA_To;

// The marker line that opens the comment block of a converted TVK file.
constexpr const wchar_t* kExportTvkMarker = L";PartsA_C3M::ExportTVK";

// The comment as read from a converted file without the export blocks'
// own lines: each marker line and the last line of its block (the model
// name that export appended) are dropped; other lines keep their order.
CString DropExportBlocks(const CString& comment);

// The comment of the block: the carried comment of the file at path (when
// one exists there and reads, its export blocks dropped), else each part's
// name followed by CR LF; then always the model's name and CR LF.
CString MakeTvkComment(const wchar_t* path, const PartsA& model);

// One part of every part whose pen style is 0 (a default part with pen
// style 0 and pen colour 0x00FFC080, equal vertices shared), followed by the
// other parts in order when keepOthers, else without them.
PartsA MergeSolidParts(const PartsA& model, bool keepOthers);
// What to = MergeSolidParts(model, keepOthers) gives (to's name emptied),
// with the merged part moved in rather than copied twice.
void MergeSolidPartsInto(const PartsA& model, bool keepOthers, PartsA& to);
// The same from a model about to be let go: the first solid part is moved
// into the merged part rather than copied, the model's part left empty (to
// must not be the model).
void MergeSolidPartsInto(PartsA&& model, bool keepOthers, PartsA& to);

// What model.Export(path, failure) does and gives, for a caller that drops
// the model after it: a pattern file's export lets the model's parts go
// (the model emptied, its unit kNoUnit) once they are merged, so that they
// are not held beside the pattern built from them. Other kinds leave the
// model as Export does.
bool ExportLettingPartsGo(PartsA_C3M& model, const wchar_t* path, std::wstring* failure = nullptr);

// The previous pattern to merge with: the base name of path with ".tvk" in
// the temporary folder's "KAVO.tmp\PACnv3" when it exists, else path itself.
CString TvkMergeCandidate(const wchar_t* path);

// The pattern's TVK text followed by the marker line, CR LF and the
// comment, written once as UTF-16LE with FF FE through the safe-replace
// writer. false (nothing written, the old file kept) when the writer
// refuses the pattern or the file cannot be replaced; then failure, when
// given, gets the message for the user (CannotSaveText of the path). Shows
// nothing: the caller tells the user.
bool SaveTvkWithComment(MaPat& pattern, const wchar_t* path, const CString& comment,
                        std::wstring* failure = nullptr);

// Whether the stage dumps are written: the program's debug dump
// ("Debug"/"DbgDump" of the application profile, read once per run).
bool StageDumpsOn();
// The dated parts dump of the list under the tag (PartsA_To::DumpEfw with
// flag 1) while StageDumpsOn; else nothing. Its result (0 when off).
int PartsA_DebugDump(const PartsA& parts, const wchar_t* tag);

// The name of a pattern dump: the counter in three digits, the tag ("Debug"
// when empty) padded with "_" and cut to 5, the counter again, ".tvk".
std::wstring MaPat_DebugDumpName(const wchar_t* tag, int counter);
// Raises the process-wide dump counter and writes a copy of the pattern to
// <temporary folder>\KAVO.tmp\PACnv3\Debug\<MaPat_DebugDumpName> with its
// title-cache picture (200 by 200 from eye 'R': display parts, drawn edges,
// edge lines by display character, reference vertices, size lines); both
// are deleted at exit. The pattern itself is not touched. 1 (a file that
// cannot be made has shown its message).
int MaPat_DebugDump(const MaPat& pattern, const wchar_t* tag);
// The parts of a pattern dump's picture, in drawing order: the display
// parts (default pen); the drawn edges (0xC0C0C0); one line per edge shown
// 'w' (0x80C080), 'l' (0xC0C080), 'a' (0xC080C0) and by a character the
// pattern does not know (0x80C0C0), 'N', 'h' and 'e' none; the reference
// vertices (0x008080); the size lines (0x008000).
PartsA_To MaPat_DebugDumpParts(MaPat& pattern);
