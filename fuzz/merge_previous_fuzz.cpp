// Bytes as the previous pattern file of a re-export: the merge with a
// converted cube ends, whatever the previous file binds or lacks, the
// result is written as text, and the straightforward merge writes the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "conversion/MaPatMerge.h"
#include "conversion/PartsA_CTVK.h"
#include "fuzz/common/FuzzEnv.h"
#include "platform/SafeReplace.h"
#include "platform/SysTime.h"
#include "tests/conversion/MergeOracle.h"

namespace {

const MaPatE& NewPattern()
{
    static const MaPatE pattern = [] {
        Parts1 part;
        const P3 c[8] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 3}, {2, 0, 3}, {2, 1, 3}, {0, 1, 3}};
        const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {0, 1, 5, 4}, {3, 7, 6, 2}};
        for (const auto& q : quads) {
            P3A face;
            for (int k : q)
                face.Add(c[k]);
            part.AddFace(face, 1);
        }
        part.MakeEdges();
        PartsA_CTVK model;
        model.Add(part);
        return model.Convert();
    }();
    return pattern;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::wstring path = FuzzPath(L"previous.tvk");
    // A fixed clock: the two texts compared carry the save time.
    static const bool pinned = (SetWallClockSource([] { return int64_t(1767323045); }), true);
    (void)pinned;
    const MaPatE& n = NewPattern();
    if (!SafeReplace(path, std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    MaPatE merged = MaPat_MergePrevious(n, path.c_str());
    CStringArray lines;
    FuzzCheck(merged.ExportText(lines) == 1);
    // The straightforward merge, which reads the whole file, gives the same
    // text (the new pattern is small: its quadratic searches stay short).
    MaPatE plain = oracle::MergePrevious(n, path.c_str());
    CStringArray plainLines;
    FuzzCheck(plain.ExportText(plainLines) == 1);
    FuzzCheck(plainLines.GetSize() == lines.GetSize());
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        FuzzCheck(plainLines[i] == lines[i]);
    return 0;
}
