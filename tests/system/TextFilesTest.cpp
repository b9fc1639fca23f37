#include <gtest/gtest.h>

#include <omp.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/MemFile.h"
#include "platform/MetaFileDC.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "platform/UtfBytes.h"
#include "system/FileContents.h"
#include "system/TextArchive.h"
#include "system/TextFiles.h"
#include "system/Tree.h"
#include "system/Xml_Out.h"
#include "system/Xml_Read.h"
#include "tests/common/FifoGuard.h"
#include "tests/system/FileFixture.h"

namespace {

using TextFilesTest = FileFixture;
// The cases a test runs in a second process.
using TextFilesChild = FileFixture;

constexpr const char* kChildVar = "QUELT_TEXTFILES_CHILD";

std::string Str(const ByteVec& b) { return std::string(b.begin(), b.end()); }

// Runs this executable's test filter in a child with extra environment and
// a shell prelude; its exit code.
int RunChild(const std::string& prelude, const std::string& filter, const std::string& env)
{
    return RunSh(prelude + " " + env + " exec \"$0\" --gtest_filter=" + filter + " >/dev/null 2>&1",
                 {QUELT_TEST_BIN_DIR "/test_system"});
}

// The bytes a storing archive writes for the text.
std::string Stored(const std::wstring& path, const CString& text, bool raw)
{
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&f, CArchive::store);
    WriteTextCS(ar, text, raw);
    ar.Close();
    f.Close();
    return FileFixture::Get(path);
}

} // namespace

TEST_F(TextFilesTest, WriterLayouts)
{
    struct Row {
        bool written;
        const wchar_t* file;
        std::string bytes;
    };
    const std::wstring bomText = std::wstring(1, 0xFEFF) + L"A";
    const Row rows[] = {
        {WriteTextCp932(P(L"sjis.txt"), L"a\u3042\u00e9"), L"sjis.txt", "a\x82\xa0_"},
        {SaveTextUTF16(P(L"u16.txt"), bomText), L"u16.txt", std::string("\xFF\xFE" "A\0", 4)},
        {SaveTextUTF8(P(L"u8.txt"), L"\u3042", true), L"u8.txt", "\xEF\xBB\xBF\xE3\x81\x82"},
        {SaveTextUTF8(P(L"u8e.txt"), L"", true), L"u8e.txt", "\xEF\xBB\xBF"},
        {SaveTextUTF8(P(L"u8n.txt"), L"a", false), L"u8n.txt", "a"},
        {SaveLinesUTF8(P(L"l0.txt"), {}, true), L"l0.txt", ""},
        {SaveLinesUTF8(P(L"l2.txt"), {L"a", L"\u00e9"}, true), L"l2.txt", "\xEF\xBB\xBF" "a\r\n\xC3\xA9\r\n"},
        {WriteFileBytes(P(L"empty.bin"), {}), L"empty.bin", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(WideToUtf8(r.file));
        EXPECT_TRUE(r.written);
        EXPECT_EQ(r.bytes, Get(P(r.file)));
    }
    // Appending decodes the old text whatever its encoding.
    EXPECT_TRUE(AppendTextUTF16(P(L"sjis.txt"), L"!"));
    EXPECT_EQ(std::string("\xFF\xFE" "a\0\x42\x30\x5F\0!\0", 10), Get(P(L"sjis.txt")));
    EXPECT_EQ(L"\uFEFF", StripBOMW(L"\uFEFF"));
    EXPECT_EQ(L"a", StripBOMW(L"\uFEFF\uFEFFa"));
}

TEST_F(TextFilesTest, Readers)
{
    Put(P(L"three.bin"), "abc");
    const ByteVec head = ReadHead(P(L"three.bin"), 10);
    ASSERT_EQ(22u, head.size());
    EXPECT_EQ(std::string("abc") + std::string(19, '\0'), Str(head));
    EXPECT_TRUE(ReadHead(P(L"nothing"), 10).empty());
    EXPECT_EQ("abc", Str(ReadFileBytes(P(L"three.bin"))));

    Put(P(L"lines.txt"), "\xEF\xBB\xBFone\r\ntwo\nthree");
    EXPECT_EQ(L"one\r\ntwo\nthree", LoadText(P(L"lines.txt")));
    EXPECT_EQ((std::vector<std::wstring>{L"one", L"two\nthree"}), LoadLines(P(L"lines.txt")));
    EXPECT_EQ(ENC_UTF8, DetectFileEncoding(P(L"lines.txt")));
    EXPECT_EQ(L"", LoadText(P(L"nothing")));
}

// The head decoded from the file's bytes alone equals the decoding of the
// whole zero-padded head, for every encoding, cut at every length; the
// head of the file once open for reads at offsets is the same text.
TEST_F(TextFilesTest, HeadTextDecodesAsThePaddedHead)
{
    // Every byte of the literal, NULs included.
    const auto b = [](const auto& literal) { return std::string(literal, sizeof literal - 1); };
    const std::vector<std::string> heads = {
        "", "a", "plain ascii text\r\nv 1 2 3", b("nul\0after \x82\xA0"), b("\x82\xA0\x82\xA2 sjis"),
        b("caf\xC3\xA9 utf-8"), b("cut \xE3\x81"), b("lead last \x81"), b("\xE3\x81\x82"),
        b("\xFF\xFE" "a\0b\0\x3D\xD8\x00\xDE"), b("\xFF\xFE" "a\0\x3D\xD8"), b("\xFE\xFF\0" "a\0" "b\0"),
        b("\xFF\xFE\0\0" "a\0\0\0\x01"), b("\0\0\xFE\xFF\0\0\0" "a"), b("\xEF\xBB\xBF" "mark \xE3\x81\x82"),
        b("\xEF\xBB"), b("\xFF"), b("\xC3"), b("\x80\x80\x80"), b("mixed \xC3\xA9 \x82\xA0")};
    std::mt19937 random(7);
    std::vector<std::string> all = heads;
    const std::string alphabet = b("\0" "a\x81\x82\xA0\xC3\xE3\xFE\xFF\xBF");
    for (int i = 0; i < 200; ++i) {
        std::string bytes(random() % 40, '\0');
        for (char& c : bytes)
            c = alphabet[random() % alphabet.size()];
        all.push_back(bytes);
    }
    for (size_t i = 0; i < all.size(); ++i) {
        Put(P(L"head.bin"), all[i]);
        FileAt open;
        ASSERT_TRUE(TryOpenFileAt(P(L"head.bin"), open));
        for (const int n : {-1, 0, 1, 2, 3, 4, 5, 7, 9, 16, 64}) {
            SCOPED_TRACE(testing::Message() << "case " << i << " n " << n);
            EXPECT_EQ(DecodeText(ReadHead(P(L"head.bin"), n)), ReadHeadText(P(L"head.bin"), n));
            EXPECT_EQ(ReadHeadText(open, n), ReadHeadText(P(L"head.bin"), n));
        }
    }
    EXPECT_EQ(L"", ReadHeadText(P(L"nothing"), 10));
    FileAt missing;
    EXPECT_FALSE(TryOpenFileAt(P(L"nothing"), missing));
}

// A file open for reads at offsets gives the bytes that lie there, fewer
// at its end and none past it, also on several threads at once; a file
// that is not a regular one does not open so.
TEST_F(TextFilesTest, FileReadAtOffsets)
{
    std::mt19937 rng(9);
    std::string bytes(3000, '\0');
    for (char& c : bytes)
        c = char(rng());
    const std::wstring path = P(L"at");
    Put(path, bytes);
    FileAt file;
    ASSERT_TRUE(OpenFileAt(path, file));
    EXPECT_EQ(file.Size(), bytes.size());
    const struct {
        uint64_t offset;
        size_t n, got;
    } cases[] = {{0, 3000, 3000}, {0, 5000, 3000}, {1, 7, 7}, {2990, 100, 10}, {2999, 1, 1}, {3000, 1, 0}, {9999, 10, 0}, {5, 0, 0}};
    for (const auto& c : cases) {
        std::string got(c.n, 'x');
        EXPECT_EQ(file.Read(c.offset, got.data(), c.n), c.got) << c.offset;
        EXPECT_EQ(got.substr(0, c.got), bytes.substr(std::min<size_t>(c.offset, bytes.size()), c.got)) << c.offset;
    }
    std::vector<int> same(8);
#pragma omp parallel for num_threads(8)
    for (int k = 0; k < 8; ++k) {
        std::string got(300, 'x');
        same[size_t(k)] = file.Read(uint64_t(k) * 300, got.data(), 300) == 300 && got == bytes.substr(size_t(k) * 300, 300);
    }
    EXPECT_EQ(same, std::vector<int>(8, 1));
    FILE* device = std::fopen("/dev/null", "rb");
    ASSERT_NE(device, nullptr);
    FileAt special;
    EXPECT_FALSE(special.Open(device, 10)); // closed with special
}

// A write that runs out of room (here the file size limit) is a failure,
// and the part that was written does not stay to pass for the file.
TEST_F(TextFilesTest, ShortWriteFails)
{
    EXPECT_EQ(0, RunChild("trap '' XFSZ; ulimit -f 1;", "TextFilesChild.ShortWrite",
                          std::string(kChildVar) + "=" + m_scratch.Path() + "/big.bin"));
    EXPECT_EQ("<missing>", Get(P(L"big.bin")));
    EXPECT_EQ("<missing>", Get(P(L"big.bin.cs")));
}

TEST_F(TextFilesChild, ShortWrite)
{
    const char* target = std::getenv(kChildVar);
    if (!target)
        return;
    EXPECT_FALSE(WriteFileBytes(FromSysPath(target), ByteVec(64 * 1024, 'x')));
    EXPECT_FALSE(SaveTextFileCS(FromSysPath(std::string(target) + ".cs").c_str(), CString(std::wstring(32 * 1024, L'x')), true));
}

// The file writers replace their file whole: a write cut short (here by
// the file-size limit, as on a full disk) fails and leaves the old file
// byte for byte.
TEST_F(TextFilesTest, CutReplacingWritesLeaveTheOldFiles)
{
    const wchar_t* const names[] = {L"lines.txt", L"doc.xml",  L"text.efw", L"lines.csv",
                                    L"bytes.bin", L"bytes.cs", L"tree.txt", L"picture.emf"};
    for (const wchar_t* name : names)
        Put(P(name), "old\r\n");
    EXPECT_EQ(0, RunChild("trap '' XFSZ; ulimit -f 8;", "TextFilesChild.CutReplacingWrites",
                          std::string(kChildVar) + "=" + m_scratch.Path()));
    for (const wchar_t* name : names)
        EXPECT_EQ("old\r\n", Get(P(name))) << WideToUtf8(name);
}

TEST_F(TextFilesChild, CutReplacingWrites)
{
    const char* dir = std::getenv(kChildVar);
    if (!dir)
        return;
    auto at = [dir](const char* name) { return FromSysPath(std::string(dir) + "/" + name); };
    const std::wstring big(64 * 1024, L'x');
    EXPECT_FALSE(SaveLinesUTF8(at("lines.txt"), {big, big}, true));
    EXPECT_FALSE(Xml_Out::ExportI(Xml_E(L"doc", big), at("doc.xml")));
    EXPECT_FALSE(SaveTextFileCS(at("text.efw").c_str(), CString(big), false));
    CStringArray lines;
    lines.Add(CString(big));
    EXPECT_FALSE(SaveLinesFileCS(at("lines.csv").c_str(), lines, true));
    EXPECT_FALSE(WriteFileBytes(at("bytes.bin"), ByteVec(64 * 1024, 'x')));
    CByteArray bytes;
    bytes.SetSize(64 * 1024);
    EXPECT_FALSE(WriteFileBytesCS(at("bytes.cs").c_str(), bytes));
    const Tree tree(big.c_str());
    EXPECT_FALSE(tree.SaveDump(at("tree.txt").c_str()));
    CMetaFileDC picture;
    ASSERT_TRUE(picture.CreateEnhanced(nullptr, at("picture.emf").c_str(), nullptr, nullptr));
    for (int i = 0; i < 2000; ++i)
        picture.LineTo(i, i % 7);
    EXPECT_EQ(nullptr, picture.CloseEnhanced());
}

// Shift-JIS only when it is lossless: best-fit characters give UTF-16.
TEST_F(TextFilesTest, WriteTextCSLayouts)
{
    const std::wstring f = P(L"ar.bin");
    EXPECT_EQ("\x93\xfa\x96\x7b\x8c\xea", Stored(f, L"日本語", false));
    EXPECT_EQ("abc", Stored(f, L"abc", false));
    EXPECT_EQ(std::string("\xFF\xFE\xA5\0" "1\0", 6), Stored(f, L"\u00a51", false));
    EXPECT_EQ(std::string("\xFF\xFE\x1c\x30", 4), Stored(f, L"\u301c", false));
    EXPECT_EQ(std::string("\xFF\xFE\x3d\xd8\x00\xde", 6), Stored(f, L"\U0001F600", false));
    EXPECT_EQ(std::string("a\0", 2), Stored(f, L"a", true));
    EXPECT_EQ("", Stored(f, L"", false));
}

TEST_F(TextFilesTest, TextFilesThroughArchives)
{
    const struct {
        const wchar_t* file;
        std::string bytes;
        const wchar_t* text;
    } rows[] = {
        {L"u32.txt", std::string("\xFF\xFE\0\0" "A\0\0\0" "\x42\x30\0\0", 12), L"A\u3042"},
        {L"u16.txt", std::string("\xFF\xFE" "A\0B", 5), L"AB"},
        {L"u16be.txt", std::string("\xFE\xFF\0A", 4), L"A"},
        {L"u8.txt", "\xEF\xBB\xBF\xC3\xA9", L"\u00e9"},
        {L"sjis.txt", "\x82\xa0", L"\u3042"},
        {L"nul.txt", std::string("a\0b", 3), L"a"},
        // Declared UTF-8 wins over the guess, which would read Shift-JIS.
        {L"decl.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>\xC3\xA9\x80</a>",
         L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>\u00e9\uFFFD</a>"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(WideToUtf8(r.file));
        Put(P(r.file), r.bytes);
        CString text = L"old";
        EXPECT_TRUE(ReadTextFileCS(P(r.file).c_str(), text));
        EXPECT_EQ(r.text, text.Std());
    }
    Put(P(L"empty.txt"), "");
    CString text = L"old";
    EXPECT_FALSE(ReadTextFileCS(P(L"empty.txt").c_str(), text));
    EXPECT_EQ(L"", text.Std());
    EXPECT_FALSE(ReadTextFileCS(P(L"nothing").c_str(), text));

    CStringArray lines;
    lines.Add(L"a");
    lines.Add(L"b\r\n");
    lines.Add(L"\u00e9");
    EXPECT_TRUE(SaveLinesFileCS(P(L"lines.txt").c_str(), lines, false));
    EXPECT_EQ(std::string("\xFF\xFE" "a\0\r\0\n\0b\0\r\0\n\0\xE9\0\r\0\n\0", 20), Get(P(L"lines.txt")));
    EXPECT_TRUE(SaveTextFileCS(P(L"lines.txt").c_str(), L"x", true));
    EXPECT_EQ(std::string("\xFF\xFEx\0", 4), Get(P(L"lines.txt")));
    CStringArray loaded;
    loaded.Add(L"keep");
    EXPECT_TRUE(SaveLinesFileCS(P(L"lines.txt").c_str(), lines, false));
    EXPECT_TRUE(LoadLinesFileCS(P(L"lines.txt").c_str(), loaded));
    ASSERT_EQ(4, loaded.GetSize());
    EXPECT_EQ(L"\u00e9", loaded[3].Std());
}

TEST_F(TextFilesTest, SerializedLines)
{
    const std::wstring f = P(L"ser.bin");
    CStringArray lines;
    lines.Add(L"a\n");
    lines.Add(L"b\r\n");
    lines.Add(L"no break");
    {
        CFile file(f.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        SerializeLineCharsCS(ar, lines, 2, false);
        SerializeLinesCS(ar, lines, true);
        ar.Close();
    }
    CFile file(f.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    CStringArray read;
    SerializeLineCharsCS(ar, read, 2, true);
    ASSERT_EQ(2, read.GetSize());
    EXPECT_EQ(L"a\n", read[0].Std());
    EXPECT_EQ(L"b\r\n", read[1].Std());
    CStringArray rest;
    SerializeArrayCS(ar, rest, 5);
    ASSERT_EQ(5, rest.GetSize());
    EXPECT_EQ(L"a", rest[0].Std());
    EXPECT_EQ(L"no break", rest[3].Std());
    EXPECT_EQ(L"", rest[4].Std());
}

// Unmarked UTF-16 lines are stored line by line; the bytes must stay those of
// the lines joined by the CR LF rule (a line, or the text so far, already
// ending in CR LF gets none).
TEST(SerializedLinesStore, WideLinesEndOnceInCrLf)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> lines;
        std::wstring text;
    };
    const Case cases[] = {
        {"plain lines", {L"a", L"b"}, L"a\r\nb\r\n"},
        {"own break kept single", {L"a\r\n", L"b"}, L"a\r\nb\r\n"},
        {"empty line after a break adds none", {L"a\r\n", L""}, L"a\r\n"},
        {"empty first line", {L"", L"b"}, L"\r\nb\r\n"},
        {"lone CR and LF are no break", {L"x\r", L"\n"}, L"x\r\r\n\n\r\n"},
        {"no lines", {}, L""},
        {"outside the BMP", {L"\U0001F600"}, L"\U0001F600\r\n"},
    };
    for (const auto& c : cases) {
        CStringArray lines;
        for (const std::wstring& l : c.lines)
            lines.Add(l.c_str());
        CMemFile memory;
        {
            CArchive ar(&memory, CArchive::store);
            SerializeLinesCS(ar, lines, true);
            ar.Close();
        }
        const std::string want = WideToUtf16(c.text, ByteOrder::LittleEndian);
        EXPECT_EQ(want, std::string(memory.Bytes().begin(), memory.Bytes().end())) << c.name;
    }
}

TEST_F(TextFilesTest, NarrowLineChars)
{
    const std::wstring f = P(L"chars.bin");
    Put(f, "x\x82\xa0\ny");
    CFile file(f.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    CStringArray read;
    SerializeLineCharsCS(ar, read, 3, false);
    ASSERT_EQ(3, read.GetSize());
    EXPECT_EQ(L"x\u3042\n", read[0].Std());
    EXPECT_EQ(L"y", read[1].Std());
    EXPECT_EQ(L"", read[2].Std());
}

// With another ANSI code page every stored text is UTF-16, and unmarked
// bytes still decode as Shift-JIS.
TEST_F(TextFilesTest, OtherAnsiCodePage)
{
    EXPECT_EQ(0, RunChild("", "TextFilesChild.OtherAnsiCodePage",
                          std::string("QUELT_ACP=65001 ") + kChildVar + "=" + m_scratch.Path() + "/acp.bin"));
}

TEST_F(TextFilesChild, OtherAnsiCodePage)
{
    const char* target = std::getenv(kChildVar);
    if (!target)
        return;
    EXPECT_FALSE(FitsCp932(L"abc"));
    EXPECT_EQ(std::string("\xFF\xFE" "a\0", 4), Stored(FromSysPath(target), L"a", false));
    EXPECT_EQ(L"\u3042", DecodeText({0x82, 0xA0}));
    EXPECT_EQ(L"\u0080AB", DecodeText({0x80, 0x41, 0x42}));
}

// Each reader of whole files meets a FIFO in the file's place: none waits
// for a writer; each gives what it gives for a file that cannot be read
// (after the open's usual retries, about ten seconds, so they run at once).
TEST_F(TextFilesTest, FifosReadAsUnreadableWithoutBlocking)
{
    std::vector<std::string> fifos;
    for (const char* name : {"text", "bytes", "xml", "head"}) {
        fifos.push_back(ToSysPath(P(Utf8ToWide(name))));
        ASSERT_TRUE(MakeFifo(fifos.back()));
    }
    std::wstring text = L"x";
    ByteVec bytes{1};
    std::wstring root;
    ByteVec head;
    const auto road = [](const std::string& fifo, auto call) {
        return std::async(std::launch::async, [=] { return ReturnsWithin(5, fifo, call); });
    };
    auto textDone = road(fifos[0], [&] { text = LoadText(FromSysPath(fifos[0])); });
    auto bytesDone = road(fifos[1], [&] { bytes = ReadFileBytes(FromSysPath(fifos[1])); });
    auto xmlDone = road(fifos[2], [&] { root = Xml_ReadFile(FromSysPath(fifos[2])).GetName(); });
    auto headDone = road(fifos[3], [&] { head = ReadHead(FromSysPath(fifos[3]), 4); });
    EXPECT_TRUE(textDone.get()) << "LoadText";
    EXPECT_TRUE(bytesDone.get()) << "ReadFileBytes";
    EXPECT_TRUE(xmlDone.get()) << "Xml_ReadFile";
    EXPECT_TRUE(headDone.get()) << "ReadHead";
    EXPECT_EQ(L"", text);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(L"root", root);
    EXPECT_TRUE(head.empty());
}
