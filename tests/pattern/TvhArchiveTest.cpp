// The TVH archive form against files built here byte by byte from its
// layout (the file and section headers by their own classes): strings of
// 0, 254, 255 and 0xFFFE units, a number list past the 0xFFFF escape, the
// old variable section, header version 1.0, and files the reader refuses.
#include <gtest/gtest.h>

#include "draw2d/FileInf.h"
#include "pattern/MaPat.h"
#include "platform/MemFile.h"
#include "tests/common/Scratch.h"

namespace {

// Builds TVH files in memory and holds MaPat's reader and writer to them. Bytes appends numbers,
// strings, counts and headers in call order, so a chain of calls spells out the file's layout;
// Sample makes a whole pattern that way. The tests put such bytes into a scratch folder through
// Write, load them, and compare the fields or the bytes saved again. Further tests cover refused
// files, a pattern streamed as an archive object, and the stored fuzz seeds.
class Bytes {
public:
    // Numbers are copied as they lie in memory, so the files come out in the byte order of the
    // machine running the test.
    Bytes& I32(int32_t v) { return Raw(&v, 4); }
    Bytes& F64(double v) { return Raw(&v, 8); }
    Bytes& U8(uint8_t v) { return Raw(&v, 1); }
    Bytes& U16(uint16_t v) { return Raw(&v, 2); }
    // The framework's Unicode string: the mark, the length, the units.
    Bytes& Str(const std::u16string& s)
    {
        // On a little-endian machine the mark is FF FE FF; a string of three units goes on with 03
        // and six bytes of text.
        U8(0xFF).U16(0xFFFE);
        const size_t n = s.size();
        // The length grows in steps: 254 is the single byte FE, 255 becomes FF FF 00, and 0xFFFE
        // becomes FF FF FF FE FF 00 00. 0xFFFE cannot use the 16-bit form, because there it is the
        // Unicode mark.
        if (n < 0xFF)
            U8(uint8_t(n));
        else if (n < 0xFFFE)
            U8(0xFF).U16(uint16_t(n));
        else
            U8(0xFF).U16(0xFFFF).I32(int32_t(n));
        return Raw(s.data(), n * 2);
    }
    // A single-byte string without the mark.
    Bytes& Ansi(const std::string& s) { return U8(uint8_t(s.size())).Raw(s.data(), s.size()); }
    // List counts have no one-byte form: 3 is 03 00, while 0x10004 is FF FF followed by 04 00 01
    // 00.
    Bytes& Count(uint32_t n) { return n < 0xFFFF ? U16(uint16_t(n)) : U16(0xFFFF).I32(int32_t(n)); }
    Bytes& FileHeader(const wchar_t* version)
    {
        CMemFile f;
        FileInf(L"K Arc B", version, L"９７／０７／２５", L"寸法の項目追加，頂点をインデックスに変更").Write(f);
        return Raw(f.Bytes().data(), f.Bytes().size());
    }
    // The section's comment is the count as text unless one is given, as the last section does
    // with OherInf.
    Bytes& Section(const wchar_t* name, const wchar_t* version, int count, const wchar_t* comment = nullptr)
    {
        CMemFile f;
        const std::wstring n = std::to_wstring(count);
        ClassInf header(name, version, comment ? comment : n.c_str());
        header.SetLineCount(count);
        header.Write(f);
        return Raw(f.Bytes().data(), f.Bytes().size());
    }
    // The other appending methods end up here, and returning the object is what lets them be
    // chained.
    Bytes& Raw(const void* p, size_t n)
    {
        m_bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
    const std::string& Get() const { return m_bytes; }

private:
    std::string m_bytes;
};

// These sit on the borders of the length forms: the longest with one byte, the shortest with 16
// bits, and the shortest with 32 bits.
const std::u16string kText254(254, u'w');
const std::u16string kText255(255, u'x');
const std::u16string kTextFFFE(0xFFFE, u'y');
constexpr uint32_t kListSize = 0x10004;

// The sample: two variables, a vertex, a face with a long list, an edge
// shown 'l' and the three texts.
std::string Sample(const wchar_t* fileVersion)
{
    Bytes b;
    b.FileHeader(fileVersion);
    b.Section(L"MaSize", L"0.2", 2);
    // A variable is its text line, number, name, value, direction and formula, in this order.
    b.Str(u"1 A 200 1 200 \"\"").I32(0).Str(u"A").F64(200).I32(1).Str(u"200");
    b.Str(kText255).I32(1).Str(u"").F64(-0.5).I32(3).Str(kTextFFFE);
    b.Section(L"MaVert", L"0.1", 1);
    // The three indexes after the number name the variables for x, y and z; -1 means z has none.
    // The point itself follows.
    b.Str(u"1 1 2 0 1 0").I32(1).Str(u"1").Str(u"2").Str(kText254).I32(0).I32(1).I32(-1).F64(200).F64(-0.5).F64(0);
    b.Section(L"MaFace", L"0.1", 1);
    b.Str(u"1 0 2 \"1\",1").I32(1).I32(0).I32(2).Count(kListSize);
    // The entries run 0, 1, 2, 0 and so on, though the sample has one vertex: loading has to keep
    // them as they stand.
    for (uint32_t i = 0; i < kListSize; ++i)
        b.I32(int32_t(i % 3));
    b.Section(L"MaEdge", L"0.1", 1);
    // The display code is stored twice, as the integer 108 and as the character 'l', which has
    // that code.
    b.Str(u"1 1 2 108 1 0 1 0").I32(1).I32(0).I32(1).I32(108).U8('l');
    b.Section(L"MaOthe", L"0.1", 1, L"OherInf");
    b.Str(u"竿石").Str(u"1").Str(u"A*B*H");
    return b.Get();
}

std::wstring Write(const TempFolder& folder, const wchar_t* name, const std::string& bytes)
{
    const std::wstring path = folder / name;
    WriteSysFile(ToSysPath(path), bytes);
    return path;
}

} // namespace

TEST(TvhArchive, SampleLoadsAndIsWrittenByteForByte)
{
    TempFolder folder;
    // The reader takes all three header versions; the sections are the same in each.
    for (const wchar_t* version : {L"0.2", L"1.0", L"0.1"}) {
        const std::string sample = Sample(version);
        MaPat p;
        ASSERT_TRUE(p.Load(Write(folder, L"s.tvh", sample).c_str())) << version;
        ASSERT_EQ(2, p.GetVarCount());
        const MaVarS* a = p.GetVarS(0);
        EXPECT_EQ(CString(L"A"), a->GetName());
        EXPECT_EQ(200, a->GetValue());
        EXPECT_EQ(1, a->GetDirection());
        EXPECT_EQ(CString(L"200"), a->GetFormula());
        const MaVarS* b = p.GetVarS(1);
        EXPECT_EQ(255, b->GetText().GetLength());
        EXPECT_EQ(1, b->GetNumber());
        EXPECT_EQ(CString(), b->GetName());
        EXPECT_EQ(0xFFFE, b->GetFormula().GetLength());
        ASSERT_EQ(1, p.GetVertCount());
        const MaVert* v = p.GetVert(0);
        EXPECT_EQ(254, v->GetRefZ().GetLength());
        EXPECT_EQ(-1, v->GetVarIndexes().z);
        EXPECT_EQ(P3(200, -0.5, 0), v->GetPoint());
        ASSERT_EQ(1, p.GetFaceCount());
        EXPECT_EQ(int(kListSize), p.GetFace(0)->GetVertexCount());
        EXPECT_EQ(2, p.GetFace(0)->GetJointFlag());
        // The last index is 65539, so the entry is 1. A count or list read out of step would show
        // here.
        EXPECT_EQ(int((kListSize - 1) % 3), p.GetFace(0)->GetVertex(int(kListSize) - 1));
        ASSERT_EQ(1, p.GetEdgeCount());
        EXPECT_TRUE(p.GetEdge(0)->IsDisplayL());
        EXPECT_EQ(1, p.GetEdge(0)->GetEnd());
        EXPECT_EQ(CString(L"竿石"), p.GetPartName());
        EXPECT_EQ(CString(L"A*B*H"), p.GetVolumeFormula());
        // The form holds no version: a fresh pattern's stays.
        EXPECT_EQ(0, p.GetVersion());
        // Written again (in capitals too): the same bytes, under version 0.2.
        const std::wstring out = folder / L"OUT.TVH";
        ASSERT_TRUE(p.Save(out.c_str()));
        // Whatever version was read, the writer puts 0.2 in the header. Comparing inside
        // EXPECT_TRUE keeps a mismatch from printing both files, some hundreds of kilobytes each.
        EXPECT_TRUE(ReadSysFile(ToSysPath(out)) == Sample(L"0.2")) << version;
    }
}

TEST(TvhArchive, EmptyPatternAndOldVariableSection)
{
    TempFolder folder;
    MaPat empty;
    const std::wstring out = folder / L"e.tvh";
    ASSERT_TRUE(empty.Save(out.c_str()));
    Bytes expected;
    // An empty pattern still has all five sections, and the last one still carries its three
    // strings.
    expected.FileHeader(L"0.2").Section(L"MaSize", L"0.2", 0).Section(L"MaVert", L"0.1", 0);
    expected.Section(L"MaFace", L"0.1", 0).Section(L"MaEdge", L"0.1", 0);
    expected.Section(L"MaOthe", L"0.1", 1, L"OherInf").Str(u"").Str(u"").Str(u"");
    EXPECT_TRUE(ReadSysFile(ToSysPath(out)) == expected.Get());

    // Version 0.1 variables carry no number; single-byte strings are read too.
    Bytes old;
    old.FileHeader(L"0.2").Section(L"MaSize", L"0.1", 1);
    // Compared with version 0.2 the number after the text line is absent. The formula has the
    // Unicode mark and the other strings do not, so the reader must tell the forms apart string by
    // string.
    old.Ansi("1 B 5 2 5").Ansi("B").F64(5).I32(2).Str(u"5");
    old.Section(L"MaVert", L"0.1", 0).Section(L"MaFace", L"0.1", 0).Section(L"MaEdge", L"0.1", 0);
    old.Section(L"MaOthe", L"0.1", 1, L"OherInf").Str(u"").Str(u"").Str(u"");
    MaPat p;
    ASSERT_TRUE(p.Load(Write(folder, L"old.tvh", old.Get()).c_str()));
    ASSERT_EQ(1, p.GetVarCount());
    EXPECT_EQ(-1, p.GetVarS(0)->GetNumber());
    EXPECT_EQ(CString(L"B"), p.GetVarS(0)->GetName());
    EXPECT_EQ(CString(L"1 B 5 2 5"), p.GetVarS(0)->GetText());
}

TEST(TvhArchive, TextFileNamedTvhIsReadAsText)
{
    TempFolder folder;
    // The content decides, not the extension: this has no archive header and is read as text
    // lines.
    const std::string text = ";形状コード\r\nTX\r\n;変数No\r\n1 A 1 1 1 \"\"\r\n";
    MaPat p;
    ASSERT_TRUE(p.Load(Write(folder, L"t.tvh", text).c_str()));
    EXPECT_EQ(CString(L"TX"), p.GetShapeCode());
    EXPECT_EQ(1, p.GetVarCount());
}

TEST(TvhArchive, RefusedFilesLeaveAnEmptyPattern)
{
    TempFolder folder;
    const std::string sample = Sample(L"0.2");
    const size_t varSection = 258;
    std::string otherClass = sample;
    // The explicit length 5 keeps the zero bytes, which would otherwise end the text after M.
    // MaVert becomes MaXert at the same size, so nothing behind it moves.
    otherClass.replace(otherClass.find(std::string("M\0a\0V", 5)), 5, std::string("M\0a\0X", 5));
    std::string otherVersion = Bytes().FileHeader(L"0.2").Section(L"MaSize", L"0.3", 0).Get();
    // Two billion variables are announced and four bytes follow, so loading must fail at the end
    // of the file.
    std::string hugeCount = Bytes().FileHeader(L"0.2").Section(L"MaSize", L"0.2", 2000000000).Get() + "xxxx";
    std::string hugeList = Bytes()
                               .FileHeader(L"0.2")
                               .Section(L"MaSize", L"0.2", 0)
                               .Section(L"MaVert", L"0.1", 0)
                               .Section(L"MaFace", L"0.1", 1)
                               .Str(u"f")
                               .I32(1)
                               .I32(0)
                               .I32(0)
                               .Count(0xFFFFFFF0u)
                               .Get();
    const std::pair<const char*, std::string> cases[] = {
        {"cut in the variables", sample.substr(0, varSection + 128 + 20)},
        {"cut in the face list", sample.substr(0, sample.size() / 2)},
        {"cut in the last texts", sample.substr(0, sample.size() - 3)},
        {"another class", otherClass},
        {"another version", otherVersion},
        {"count beyond the file", hugeCount},
        {"list beyond the file", hugeList},
    };
    for (const auto& [what, bytes] : cases) {
        MaPat p;
        // A name set beforehand shows that a refused load also clears what the pattern held.
        p.SetPartName(L"before");
        EXPECT_FALSE(p.Load(Write(folder, L"bad.tvh", bytes).c_str())) << what;
        EXPECT_EQ(0, p.GetVarCount() + p.GetVertCount() + p.GetFaceCount() + p.GetEdgeCount()) << what;
        EXPECT_EQ(CString(), p.GetPartName()) << what;
    }
}

TEST(TvhArchive, PatternAsAnArchiveObject)
{
    MaPat p;
    p.AppendVarS(std::make_unique<MaVarS>(L"1 A 5 1 '5' \"\""));
    p.SetPartName(L"台");
    CMemFile file;
    file.SetFilePath(L"\\x\\placed.tvh");
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(&p);
        // Closing flushes the archive's buffer into the memory file, whose bytes are read next.
        ar.Close();
    }
    CMemFile in(file.Bytes());
    in.SetFilePath(L"\\x\\placed.tvh");
    CArchive ar(&in, CArchive::load);
    MaPat* loaded = nullptr;
    ar >> loaded;
    // The archive creates the object and leaves it to the caller, so it is owned from here on.
    std::unique_ptr<MaPat> owned(loaded);
    ASSERT_NE(nullptr, owned);
    EXPECT_EQ(1, owned->GetVarCount());
    EXPECT_EQ(CString(L"台"), owned->GetPartName());
    // The path is expected to come from the file under the archive.
    EXPECT_EQ(CString(L"\\x\\placed.tvh"), owned->GetPath());
}

// The archive fuzz target's seeds are these hand-built files (the list
// fitted to a seed's size); with QUELT_SEED_DIR set they are written there.
TEST(TvhArchive, FuzzSeedsAreTheHandBuiltFiles)
{
    Bytes small;
    small.FileHeader(L"0.2").Section(L"MaSize", L"0.2", 1);
    small.Str(u"1 A 200 1 200 \"\"").I32(0).Str(u"A").F64(200).I32(1).Str(u"200");
    small.Section(L"MaVert", L"0.1", 1);
    small.Str(u"1 1 1 1 1 0").I32(1).Str(u"1").Str(u"1").Str(u"1").I32(0).I32(0).I32(0).F64(200).F64(200).F64(200);
    small.Section(L"MaFace", L"0.1", 1).Str(u"1 0 0 \"1 1 1\",1").I32(1).I32(0).I32(0).Count(3).I32(0).I32(0).I32(0);
    small.Section(L"MaEdge", L"0.1", 1).Str(u"1 1 1 0 1 0 1 0").I32(1).I32(0).I32(0).I32(0).U8('N');
    small.Section(L"MaOthe", L"0.1", 1, L"OherInf").Str(u"竿石").Str(u"1").Str(u"A*B*H");
    Bytes old;
    old.FileHeader(L"1.0").Section(L"MaSize", L"0.1", 1);
    old.Ansi("1 B 5 2 5").Ansi("B").F64(5).I32(2).Str(u"5");
    old.Section(L"MaVert", L"0.1", 0).Section(L"MaFace", L"0.1", 0).Section(L"MaEdge", L"0.1", 0);
    old.Section(L"MaOthe", L"0.1", 1, L"OherInf").Str(u"").Str(u"").Str(u"");
    const std::pair<const char*, std::string> seeds[] = {
        {"small.tvh", small.Get()},
        {"old-variables.tvh", old.Get()},
        {"cut.tvh", small.Get().substr(0, small.Get().size() - 7)}};
    const std::string committed = std::string(QUELT_TEST_DATA) + "/../../fuzz/seeds/tvh_archive_fuzz/";
    const char* dir = std::getenv("QUELT_SEED_DIR");
    for (const auto& [name, bytes] : seeds) {
        if (dir)
            WriteSysFile(std::string(dir) + "/" + name, bytes);
        // The stored seeds are compared even when the variable names another folder, so writing
        // elsewhere does not renew what is checked.
        EXPECT_EQ(bytes, ReadSysFile(committed + name)) << name;
    }
}
