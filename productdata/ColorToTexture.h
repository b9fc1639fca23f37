// The colour-to-texture table "Col_Tex.csv": one row per palette colour, in
// palette order, with up to four texture names. The plain form lies in the
// temporary "Tex_Path" folder with the 16 palette colours as its default
// rows; the M form lies in the user master folder with the 32 colours, whose
// default textures are copied into the texture cache. The table is read
// again only when its file changed, behind a reader-writer lock.
#pragma once

#include <cstdint>
#include <shared_mutex>
#include <string>

#include "productdata/FileChange.h"
#include "productdata/iDocCSV.h"

class ColorTo_1 : public iDocCSV1 {
public:
    // "No" 1, "Name" 2, "Tex1".."Tex4" 3..6; others 0.
    int ColumnOf(const std::wstring& title) override;
    bool SetField(const std::wstring& value, int column) override;
    std::wstring HeaderLine() override;
    std::wstring DataLine() override;

    virtual std::wstring GetColor() const { return m_fields[0]; }
    virtual std::wstring GetTex1() const { return m_fields[1]; }
    virtual std::wstring GetTex2() const { return m_fields[2]; }
    virtual std::wstring GetTex3() const { return m_fields[3]; }
    virtual std::wstring GetTex4() const { return m_fields[4]; }
    virtual bool SetColor(const std::wstring& text) { m_fields[0] = text; return true; }
    virtual bool SetTex1(const std::wstring& text) { m_fields[1] = text; return true; }
    virtual bool SetTex2(const std::wstring& text) { m_fields[2] = text; return true; }
    virtual bool SetTex3(const std::wstring& text) { m_fields[3] = text; return true; }
    virtual bool SetTex4(const std::wstring& text) { m_fields[4] = text; return true; }
    // Tex1..Tex4 by number (1..4); empty for others.
    std::wstring GetTex(int number) const;

private:
    std::wstring m_fields[5];
};

class MColorTo_1 : public ColorTo_1 {};

class ColorToTexture : public iDocCSV {
public:
    bool ParseRows() override { return ParseTypedRows(); }
    bool BuildCSVLines() override { return BuildLinesFromRows(); }
    iDocCSV1* NewRow() override { return new ColorTo_1; }

    // Writes the default rows when the file is missing or has no rows; the
    // file is read again only when its size or modification time changed
    // since this process last read or wrote it. True.
    virtual bool EnsureLoaded();
    virtual bool SaveFile();
    // The temporary folder's "Tex_Path\Col_Tex.csv" (folder created).
    virtual std::wstring FilePath();
    // The texture of the colour (16-bit signed), or one of the fixed
    // out-of-range texts.
    virtual std::wstring GetTexture(int colour, int number);
    // Appends a row per 16-colour palette entry: its name and the file
    // title of its texture. True.
    virtual bool MakeDefault();

    // How many times the file was read (tests and benchmarks).
    unsigned ReadCount() const { return m_reads; }

protected:

    std::shared_mutex m_lock;
    FileChange m_file;
    unsigned m_reads = 0;
};

class MColorToTexture : public ColorToTexture {
public:
    iDocCSV1* NewRow() override { return new MColorTo_1; }
    // The user master folder's "Col_Tex.csv".
    std::wstring FilePath() override;
    // A row per 32-colour entry: its name and the file title of its texture
    // in all four columns; each texture copied into the texture cache.
    bool MakeDefault() override;
};
