// The debug copy of a pattern at a converter stage: its TVK file and a
// small picture of it below the temporary folder, both deleted at exit.
#include "conversion/PatternExport.h"

#include "conversion/PartsA_To.h"
#include "draw2d/TitleCache.h"
#include "parts/Parts1.h"
#include "pattern/MaPat.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/StrToolsCS.h"
#include "system/TempFolders.h"

namespace {

constexpr int kPictureSide = 200;

// Raised before each dump: the first dump of a run gets 1.
int g_patternDumps = 0;

// The dumps and their pictures, deleted when the program ends.
DelFileE& DumpDeletions()
{
    static DelFileE list;
    return list;
}

Parts1 Coloured(const Parts& geometry, COLORREF color)
{
    Parts1 part;
    static_cast<Parts&>(part) = geometry;
    part.SetPenColor(color);
    return part;
}

// The lines of the edges by display character: 'w', 'l', 'a' and the
// characters the pattern does not know; 'N', 'h' and 'e' get none.
void AddEdgeKindLines(PartsA& out, MaPat& pattern)
{
    const char kinds[3] = {'w', 'l', 'a'};
    Parts lines[4];
    for (int i = 0; i < pattern.GetEdgeCount(); ++i) {
        const MaEdge* edge = pattern.GetEdge(i);
        if (!edge)
            continue;
        const char c = edge->GetDispChar();
        if (c == 'N' || c == 'h' || c == 'e')
            continue;
        int k = 0;
        while (k < 3 && kinds[k] != c)
            ++k;
        lines[k] += pattern.MakeEdgeLine(i, true);
    }
    const COLORREF colors[4] = {0x80C080, 0xC0C080, 0xC080C0, 0x80C0C0};
    for (int k = 0; k < 4; ++k)
        out.Add(Coloured(lines[k], colors[k]));
}

} // namespace

PartsA_To MaPat_DebugDumpParts(MaPat& pattern)
{
    PartsA_To parts;
    Parts1 display;
    static_cast<Parts&>(display) = pattern.GetDisplayParts();
    parts.Add(display);
    parts.Add(Coloured(pattern.MakeLineParts(), 0xC0C0C0));
    AddEdgeKindLines(parts, pattern);
    parts.Add(Coloured(pattern.MakeVertexParts(), 0x008080));
    parts.Add(Coloured(pattern.MakeSizeParts(), 0x008000));
    return parts;
}

std::wstring MaPat_DebugDumpName(const wchar_t* tag, int counter)
{
    std::wstring stem = tag && *tag ? tag : L"Debug";
    stem = (stem + L"_____").substr(0, 5);
    CString number;
    number.Format(L"%03d", counter);
    return number.Std() + stem + number.Std() + L".tvk";
}

int MaPat_DebugDump(const MaPat& pattern, const wchar_t* tag)
{
    ++g_patternDumps;
    const CString folder = AddLastSepCS(GetTempFolderCS()) + L"KAVO.tmp\\PACnv3\\Debug\\";
    CString file = folder + MaPat_DebugDumpName(tag, g_patternDumps).c_str();
    CreateEmptyFileCS(file);
    file = GetLongPathCS(file);
    const CString picture = TitleMFCacheName(file);
    // The picture's geometry and the save fill caches and record the path:
    // a copy keeps the dumped pattern as it was.
    MaPat copy(pattern);
    EyeM eye;
    eye.SetPresetCode('R');
    MaPat_DebugDumpParts(copy).ExportEMF(picture, eye, kPictureSide, kPictureSide);
    copy.Save(file);
    DumpDeletions().Add(file);
    DumpDeletions().Add(picture);
    return 1;
}
