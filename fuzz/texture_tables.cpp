// "Col_Tex.csv" and "Tex_Path.csv" texts (the first byte picks the plain or
// the M form of each) read by title, looked up, put, sorted and written
// back. No crash or runaway allocation on any text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "platform/Utf8.h"
#include "productdata/ColorToTexture.h"
#include "productdata/TextureToPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FuzzHome();
    const std::wstring text = Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    const std::vector<std::wstring> records = SplitCSVRecords(text, L",");

    ColorToTexture plainColours;
    MColorToTexture masterColours;
    ColorToTexture& colours = data[0] & 1 ? static_cast<ColorToTexture&>(masterColours) : plainColours;
    colours.SetLines(records);
    colours.ParseRows();
    for (int c = -2; c < 3; ++c)
        for (int n = -1; n < 6; ++n)
            colours.GetTexture(c, n);
    colours.BuildCSVLines();

    TextureToPath plainPaths;
    MTextureToPath masterPaths;
    TextureToPath& paths = data[0] & 2 ? static_cast<TextureToPath&>(masterPaths) : plainPaths;
    paths.SetLines(records);
    paths.ParseRows();
    for (unsigned i = 0; i < paths.GetRowCount() && i < 8; ++i)
        if (auto* row = dynamic_cast<TextureTo_1*>(paths.GetRow(i)))
            FuzzCheck(paths.Find(row->GetName()) != nullptr);
    auto* row = static_cast<TextureTo_1*>(paths.NewRow());
    row->SetName(text.substr(0, 8));
    paths.Put(row);
    FuzzCheck(paths.Find(text.substr(0, 8)) == row);
    paths.SortRows();
    paths.BuildCSVLines();
    return 0;
}
