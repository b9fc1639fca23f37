/*
 * Maps palette colour numbers to texture names through a CSV table whose row index is the colour
 * number. EnsureLoaded brings the rows into memory from the file, or from MakeDefault when there
 * is none, under the exclusive lock; GetTexture looks them up under the shared lock and loads
 * nothing itself, so EnsureLoaded has to run first. The M class changes the path, the row type and
 * the defaults through virtual calls.
 */
#include "productdata/ColorToTexture.h"

#include <mutex>

#include "draw2d/Color32.h"
#include "productdata/TextureCopy.h"
#include "productdata/TextureToPath.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/StrTools.h"

namespace {

const wchar_t* const kTitles[] = {L"No", L"Name", L"Tex1", L"Tex2", L"Tex3", L"Tex4"};

} // namespace

// ---- ColorTo_1 ----

int ColorTo_1::ColumnOf(const std::wstring& title)
{
    for (int i = 0; i < 6; ++i)
        if (title == kTitles[i])
            return i + 1;
    return 0;
}

bool ColorTo_1::SetField(const std::wstring& value, int column)
{
    // Columns are 1-based and the first has no field, so column 3 lands in m_fields[1]. Column 1
    // and unknown titles (0) go to the extra values.
    if (column >= 2 && column <= 6) {
        m_fields[column - 2] = value;
        return true;
    }
    AppendExtraValueString(value);
    return false;
}

std::wstring ColorTo_1::HeaderLine()
{
    std::wstring line;
    // Starts at 1 to leave out "No", so the header's five titles match the five fields of
    // DataLine.
    for (int i = 1; i < 6; ++i)
        line += (i > 1 ? L"," : L"") + QuoteIfSpacedW(kTitles[i]);
    return line;
}

std::wstring ColorTo_1::DataLine()
{
    std::wstring line;
    for (int i = 0; i < 5; ++i)
        line += (i > 0 ? L"," : L"") + QuoteIfSpacedW(m_fields[i]);
    return line;
}

std::wstring ColorTo_1::GetTex(int number) const
{
    return number >= 1 && number <= 4 ? m_fields[number] : std::wstring();
}

// ---- ColorToTexture ----

std::wstring ColorToTexture::FilePath() { return TexPathFolder() + L"Col_Tex.csv"; }

std::wstring MColorToTexture::FilePath() { return GetUser_Master().Std() + L"Col_Tex.csv"; }

bool ColorToTexture::SaveFile()
{
    const bool saved = SaveUTF16(FilePath());
    // Remembering the file just written keeps EnsureLoaded from taking this write for an outside
    // change.
    if (saved)
        m_file.Remember(FilePath());
    return saved;
}

bool ColorToTexture::EnsureLoaded()
{
    // Held to the end, over SaveFile as well. The mutex is not recursive, so nothing called from
    // here may lock it again.
    std::unique_lock<std::shared_mutex> lock(m_lock);
    const std::wstring path = FilePath();
    if (!FileExistsW(path)) {
        MakeDefault();
        SaveFile();
    }
    if (m_file.Changed(path)) {
        Load(path);
        ++m_reads;
        m_file.Remember(FilePath());
    }
    if (GetRowCount() == 0) {
        MakeDefault();
        SaveFile();
    }
    return true;
}

std::wstring ColorToTexture::GetTexture(int colour, int number)
{
    // The narrowing comes before the range checks: 65539 becomes colour 3, and 40000 becomes
    // negative and gets the first text.
    const int16_t c = static_cast<int16_t>(colour);
    const int16_t n = static_cast<int16_t>(number);
    std::shared_lock<std::shared_mutex> lock(m_lock);
    if (c < 0)
        return L"Out of range. color <   0  ";
    if (static_cast<unsigned>(c) >= GetRowCount())
        return L"Out of range. color > count";
    if (n < 1)
        return L"Out of range. texNo <   1  ";
    if (n > 4)
        return L"Out of range. texNo >   4  ";
    auto* row = dynamic_cast<ColorTo_1*>(GetRow(static_cast<unsigned>(c)));
    return row ? row->GetTex(n) : L"GetData1 ... Empty";
}

bool ColorToTexture::MakeDefault()
{
    for (int i = 0; i < 16; ++i) {
        const Color16 entry(static_cast<int16_t>(i));
        // The cast is unchecked, so an override of NewRow must return a ColorTo_1 or a class
        // derived from it.
        auto* row = static_cast<ColorTo_1*>(NewRow());
        row->SetColor(entry.GetName().Std());
        row->SetTex1(GetBaseName(entry.GetTextureName().Std()));
        AddRow(row);
    }
    return true;
}

bool MColorToTexture::MakeDefault()
{
    for (int i = 0; i < 32; ++i) {
        const Color32 entry(static_cast<int16_t>(i));
        auto* row = static_cast<ColorTo_1*>(NewRow());
        const std::wstring texture = entry.GetTextureName().Std();
        const std::wstring title = GetBaseName(texture);
        row->SetColor(entry.GetName().Std());
        row->SetTex1(title);
        row->SetTex2(title);
        row->SetTex3(title);
        row->SetTex4(title);
        AddRow(row);
        MTextureCopy().CopyTexture(texture);
    }
    return true;
}
