// The file and section headers against hand-made records: formats, reads
// of both forms, round trips, the byte-order mark, searching and failures.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "draw2d/FileInf.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"
#include "tests/common/Scratch.h"

namespace {

// Compares headers byte for byte with recorded fixtures, in both directions: build and write, then
// read and write again. A successful Read leaves the file just behind the record; a failed one
// returns 0 and puts the file back where it was. The wide forms take two bytes a character and the
// older single-byte forms one, so a section record has 128 or 64 bytes and a file header 256 or
// 128. Padding is a flag of the header object, and the tests set it before they write or ask for
// the text.
std::vector<BYTE> Fixture(const char* name)
{
    std::ifstream in(std::string(QUELT_TEST_DATA) + "/fileinf/" + name, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts from an empty file, so the header is written at offset 0, the one place where FileInf
// puts its byte-order mark. The callback must return 1, the value for success.
std::vector<BYTE> Written(const std::function<int(CFile&)>& write)
{
    CMemFile file;
    EXPECT_EQ(1, write(file));
    return file.Bytes();
}

// A file whose every operation fails.
class BrokenFile : public CMemFile {
public:
    explicit BrokenFile(std::vector<BYTE> bytes) : CMemFile(std::move(bytes)) {}
    // Only Read and Write throw; seeking and the position still work, so a test can check where a
    // failed call left the file.
    UINT Read(void*, UINT) override { throw CFileException(CFileException::genericException); }
    void Write(const void*, UINT) override { throw CFileException(CFileException::diskFull); }
};

} // namespace

TEST(ClassInf, LayerColRecordsPaddedAndUnpadded)
{
    ClassInf padded = ClassInf::ClassInfWithCounts(L"LayerCol", L"1.1", 128, 1, L"色別表示");
    padded.SetPadded(1);
    EXPECT_EQ(Fixture("classinf_layercol_padded.bin"), Written([&](CFile& f) { return padded.Write(f); }));
    // Five fields of 8 characters, 4 of comment, 18 blanks and the line end make 40 + 4 + 18 + 2 =
    // 64 characters, the 128 bytes of a wide record.
    EXPECT_EQ(CString(L"CInf_U2 LayerCol1.1     128     1       色別表示") + CString(L' ', 18) + L"\r\n",
              padded.GetText());

    const ClassInf unpadded = ClassInf::ClassInfWithCounts(L"LayerCol", L"1.0", 128, 32, L"色別表示");
    ClassInf copy(unpadded);
    EXPECT_EQ(Fixture("classinf_layercol_unpadded.bin"), Written([&](CFile& f) { return copy.Write(f); }));
    // Without padding there is no text form: GetText is empty, and Format returns 0 and leaves its
    // argument alone.
    EXPECT_EQ(CString(), unpadded.GetText());
    CString untouched(L"x");
    EXPECT_EQ(0, unpadded.Format(&untouched));
    EXPECT_EQ(CString(L"x"), untouched);

    // Read and write again: the same bytes, the file behind the record.
    for (const char* name : {"classinf_layercol_padded.bin", "classinf_layercol_unpadded.bin"}) {
        CMemFile in(Fixture(name));
        ClassInf h;
        ASSERT_EQ(1, h.Read(in)) << name;
        EXPECT_EQ(128u, in.GetPosition());
        EXPECT_EQ(1, h.IsWide());
        EXPECT_EQ(CString(L"LayerCol"), h.GetName());
        EXPECT_EQ(128, h.GetFirstCount());
        EXPECT_EQ(CString(L"色別表示"), h.GetComment());
        // The flag is set to suit the fixture, since it decides which of the two byte forms is
        // written.
        h.SetPadded(std::string(name).find("unpadded") == std::string::npos);
        EXPECT_EQ(Fixture(name), Written([&](CFile& f) { return h.Write(f); })) << name;
    }
}

TEST(ClassInf, SingleByteRecordAndRejectedSignature)
{
    CMemFile in(Fixture("classinf_v1.bin"));
    ClassInf h;
    ASSERT_EQ(1, h.Read(in));
    // The same 64 characters, here at one byte each.
    EXPECT_EQ(64u, in.GetPosition());
    EXPECT_EQ(1, h.IsNarrow());
    EXPECT_EQ(0, h.IsWide());
    EXPECT_EQ(CString(L"CInf_V1"), h.GetSignature());
    EXPECT_EQ(128, h.GetFirstCount());
    EXPECT_EQ(1, h.GetLineCount());
    EXPECT_EQ(CString(L"color"), h.GetComment());
    EXPECT_TRUE(h.IsSame(CInf(L"LayerCol", L"1.10")));

    // "CInf_X9" passes the form test and fails the signature test.
    std::vector<BYTE> bytes = Fixture("classinf_layercol_padded.bin");
    // Offsets 10 and 12 are the low bytes of characters 5 and 6, turning "CInf_U2" into "CInf_X9".
    bytes[10] = 'X';
    bytes[12] = '9';
    // Six bytes in front make the record start away from 0, so going back to the start of the
    // record differs from going back to the start of the file.
    std::vector<BYTE> file(6, 'z');
    file.insert(file.end(), bytes.begin(), bytes.end());
    CMemFile bad(file);
    bad.Seek(6, CFile::begin);
    ClassInf r;
    EXPECT_EQ(0, r.Read(bad));
    EXPECT_EQ(6u, bad.GetPosition());
    // The fields stay filled after the rejection, so a caller can still see which signature was
    // met.
    EXPECT_EQ(CString(L"CInf_X9"), r.GetSignature());
    EXPECT_EQ(1, r.IsWide());
}

TEST(ClassInf, VersionsAndFailures)
{
    const CInf a(L"X", L"2.10"), b(L"X", L"1"), c(L"X", L"1.0"), d(L"x", L"1.0");
    EXPECT_EQ(2, a.MajorVersion());
    // The minor version is the whole number behind the dot, so "2.10" gives 10, not 1. A missing
    // one counts as 0, which makes "1" and "1.0" the same; names are compared by case.
    EXPECT_EQ(10, a.MinorVersion());
    EXPECT_EQ(0, b.MinorVersion());
    EXPECT_TRUE(b.IsSame(c));
    EXPECT_FALSE(c.IsSame(d));
    CInf v;
    v.SetVersionValue(1);
    // A version set as a number is written with six decimals.
    EXPECT_EQ(CString(L"1.000000"), v.GetVersion());
    v.SetName(L"Name \t\r\n");
    EXPECT_EQ(CString(L"Name"), v.GetName());

    // A short file is not read and not moved.
    CMemFile shortFile(std::vector<BYTE>(63, 'C'));
    // From position 5 only 58 bytes are left, fewer than the 64 of the smallest record.
    shortFile.Seek(5, CFile::begin);
    ClassInf h;
    EXPECT_EQ(0, h.Read(shortFile));
    EXPECT_EQ(5u, shortFile.GetPosition());

    // File errors give 0, never the value of success.
    BrokenFile broken(Fixture("classinf_layercol_padded.bin"));
    EXPECT_EQ(0, h.Read(broken));
    EXPECT_EQ(0, h.Write(broken));
    EXPECT_EQ(0u, broken.GetPosition());
}

TEST(ClassInf, SerializeThroughAnArchiveAndSeekBack)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // A number in front puts the header at offset 4, and the one behind it shows later whether
        // reading goes on at the right place.
        ar << int(7);
        ClassInf h = ClassInf::ClassInfWithCounts(L"Sec", L"1.0", 4, 1, L"");
        ASSERT_EQ(1, h.Serialize(ar));
        ar << int(9);
        // The archive buffers what it stores, so it must be closed before the length of the file
        // is checked.
        ar.Close();
    }
    ASSERT_EQ(4u + 128 + 4, file.GetLength());
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    int v = 0;
    ar >> v;
    ClassInf h;
    ASSERT_EQ(1, h.Serialize(ar));
    EXPECT_EQ(4, h.GetPosition());
    // Going back has to move the archive and not just the file, or the second Serialize would read
    // on from buffered data behind the header.
    h.SeekBack(ar);
    EXPECT_EQ(4u, file.GetPosition());
    ClassInf again;
    ASSERT_EQ(1, again.Serialize(ar));
    ar >> v;
    // v held 7 before, so 9 proves that the archive stands right behind the header after the
    // second reading.
    EXPECT_EQ(9, v);
}

TEST(FileInf, MarkAtOffsetZeroOnlyAndFullWidthFields)
{
    // Fields are measured in characters: the eight full-width digits fill the version field
    // exactly.
    FileInf h(L"KAVOPAT", L"１２３４５６７８", L"2026/01/02    24", L"９８／０３／１０ Win32");
    h.SetPadded(1);
    const std::vector<BYTE> expected = Fixture("fileinf_fullwidth.bin");
    EXPECT_EQ(expected, Written([&](CFile& f) { return h.Write(f); }));
    // Away from offset 0 no mark is written.
    CMemFile later;
    later.Write("ab", 2);
    ASSERT_EQ(1, h.Write(later));
    // The first two bytes differ, "ab" here and the mark there; the 256 bytes of the header must
    // be equal.
    EXPECT_EQ(std::vector<BYTE>(expected.begin() + 2, expected.end()),
              std::vector<BYTE>(later.Bytes().begin() + 2, later.Bytes().end()));

    CMemFile in(expected);
    FileInf r;
    ASSERT_EQ(1, r.Read(in));
    // 2 bytes of mark and 256 of header.
    EXPECT_EQ(258u, in.GetPosition());
    EXPECT_EQ(1, r.IsWide());
    EXPECT_EQ(CString(L"１２３４５６７８"), r.GetVersion());
    EXPECT_EQ(CString(L"９８／０３／１０ Win32"), r.GetComment());
    r.SetPadded(1);
    EXPECT_EQ(expected, Written([&](CFile& f) { return r.Write(f); }));
    EXPECT_EQ(128, r.GetText().GetLength());
}

TEST(FileInf, SingleByteFormSearchAndMagic)
{
    CMemFile v1(Fixture("fileinf_v1.bin"));
    FileInf h;
    ASSERT_EQ(1, h.Read(v1));
    EXPECT_EQ(1, h.IsNarrow());
    EXPECT_EQ(CString(L"FInf_V1"), h.GetSignature());
    EXPECT_EQ(CString(L"old remark"), h.GetRemark());
    EXPECT_DOUBLE_EQ(1.0, h.VersionValue());

    CMemFile at384(Fixture("fileinf_at384.bin"));
    FileInf found;
    ASSERT_EQ(1, found.Search128(at384));
    // The search tries steps of 128 and meets the header at the third, 3 x 128 = 384; the file
    // then stands behind its 256 bytes.
    EXPECT_EQ(384 + 256u, at384.GetPosition());
    EXPECT_EQ(384, found.GetPosition());
    EXPECT_EQ(CString(L"KAVOLAY"), found.GetName());
    found.SeekBack(at384);
    EXPECT_EQ(384 + 128u, at384.GetPosition());
    // A step that misses the header: 0 and the file back at the start.
    at384.Seek(0, CFile::begin);
    // Steps of 100 go from 300 to 400 and so pass over 384.
    EXPECT_EQ(0, FileInf().Search(at384, 100));
    EXPECT_EQ(0u, at384.GetPosition());

    std::vector<BYTE> ole(128, 0);
    // The signature with which an OLE compound file begins.
    const BYTE magic[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(std::begin(magic), std::end(magic), ole.begin());
    CMemFile oleFile(ole);
    EXPECT_EQ(1, h.IsCompoundFile(oleFile));
    EXPECT_EQ(0, h.IsExeFile(oleFile));
    EXPECT_EQ(0u, oleFile.GetPosition());
    // "MZ" alone is not enough: 127 bytes are refused, and the one added below makes the 128 that
    // are accepted.
    std::vector<BYTE> mz(127, 0);
    mz[0] = 'M';
    mz[1] = 'Z';
    CMemFile shortExe(mz);
    EXPECT_EQ(0, h.IsExeFile(shortExe));
    EXPECT_EQ(0, h.Search128(shortExe));
    mz.push_back(0);
    CMemFile exe(mz);
    EXPECT_EQ(1, h.IsExeFile(exe));

    BrokenFile broken(Fixture("fileinf_at384.bin"));
    EXPECT_EQ(0, h.Search128(broken));
    EXPECT_EQ(0, h.IsCompoundFile(broken));
    EXPECT_EQ(0, h.Write(broken));
}

TEST(FileInf, VersionOfAFile)
{
    ScratchFolder scratch;
    const std::wstring missing = scratch.WidePath("/none.tvr");
    // Failures are negative, which keeps them apart from a version: -4 for a missing file, -3 for
    // an empty one and -1 for content without a header.
    EXPECT_EQ(-4, GetFileInfVersion(missing.c_str()));
    WriteSysFile(scratch.Path() + "/empty.tvr", "");
    EXPECT_EQ(-3, GetFileInfVersion(scratch.WidePath("/empty.tvr").c_str()));
    // 300 bytes are more than either header form needs, so the content is what fails here, not the
    // length.
    WriteSysFile(scratch.Path() + "/text.tvr", std::string(300, 'a'));
    EXPECT_EQ(-1, GetFileInfVersion(scratch.WidePath("/text.tvr").c_str()));
    const std::vector<BYTE> v1 = Fixture("fileinf_v1.bin");
    WriteSysFile(scratch.Path() + "/v1.tvr", std::string(v1.begin(), v1.end()));
    EXPECT_DOUBLE_EQ(1.0, GetFileInfVersion(scratch.WidePath("/v1.tvr").c_str()));
}
