/*
 * Helpers for line-based text exports: they build texture references, turn and rename the model,
 * and write header lines and colour fractions. The references keep one entry per set, empty ones
 * included, so the list can be indexed by set position.
 */
#include "meshio/TextWrite.h"

#include <numbers>

#include "meshio/ExportHeader.h"
#include "meshio/GonsOps.h"
#include "meshio/TextureFiles.h"
#include "system/DoubleChars.h"
#include "system/TextFiles.h"

std::vector<std::wstring> GonsA_QuotedTextureRefs(const GonsA& model, const std::wstring& outputPath, bool asUrl)
{
    std::vector<std::wstring> refs;
    refs.reserve(model.size());
    for (const Gons1& set : model)
        refs.push_back(TextureRefForText(asUrl ? TextureUrlForOutput(outputPath, set.GetTexture())
                                               : TexturePathForOutput(outputPath, set.GetTexture()),
                                         true, set.GetName()));
    return refs;
}

GonsA GonsA_TurnedYUpNamed(GonsA model)
{
    return GonsA_UniqueName(GonsA_Rotate(std::move(model), {-std::numbers::pi / 2, 0, 0}));
}

void WriteExportHeader(Utf8LinesWriter& out, ExportWriter writer, const ExportHeaderModel& header)
{
    for (const std::wstring& entry : ExportHeaderEntries(writer, header))
        out.Line(entry);
}

void AppendColorFractions(std::wstring& line, int color, const wchar_t* sep)
{
    for (int shift : {0, 8, 16}) {
        if (shift)
            line += sep;
        // A colour of -1 has every bit set as unsigned, so each channel gives 255 / 255 = 1, which
        // is white.
        AppendDoubleWStr(line, double((unsigned(color) >> shift) & 0xFF) / 255.0, 6);
    }
}
