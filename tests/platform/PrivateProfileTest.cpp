#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/CodePage.h"
#include "platform/PrivateProfile.h"
#include "platform/SettingsSnapshot.h"
#include "platform/SysPath.h"
#include "platform/UtfBytes.h"
#include "tests/common/FifoGuard.h"
#include "tests/common/Scratch.h"

namespace {

using namespace std::string_literals;

// A scratch folder for profile files.
class IniFolder {
public:
    // The program path of a file in the folder.
    std::wstring Path(const std::string& name) const { return m_scratch.WidePath("/" + name); }
    void Write(const std::string& name, const std::string& bytes) const { WriteSysFile(Sys(name), bytes); }
    std::string Read(const std::string& name) const { return ReadSysFile(Sys(name)); }
    std::string Sys(const std::string& name) const { return m_scratch.Path() + "/" + name; }

private:
    ScratchFolder m_scratch;
};

std::string Utf16File(const std::wstring& text) { return "\xFF\xFE" + WideToUtf16(text, ByteOrder::LittleEndian); }

std::wstring GetString(const wchar_t* section, const wchar_t* key, const wchar_t* def, const std::wstring& file,
                       DWORD size = 100)
{
    std::vector<wchar_t> buffer(size + 1, L'#');
    const DWORD n = GetPrivateProfileString(section, key, def, buffer.data(), size, file.c_str());
    return std::wstring(buffer.data(), n);
}

const wchar_t* const kSample =
    L"; settings\r\n"
    L"[General]\r\n"
    L"Name = \"  quoted value  \"\r\n"
    L"Single='x'\r\n"
    L"Mixed=\"a'\r\n"
    L"Empty=\r\n"
    L"  Spaces =   inner  text   \r\n"
    L"Dup=first\r\n"
    L"Dup=second\r\n"
    L"Number=  42abc\r\n"
    L"Neg=-17\r\n"
    L"Junk=abc\r\n"
    L"Plus=+8\r\n"
    L"Wrap=4294967297\r\n"
    L"no equals sign\r\n"
    L"[general]\r\n"
    L"Other=hidden\r\n"
    L"[\u65e5\u672c\u8a9e]\n"
    L"\u30ad\u30fc=\u5024\n"
    L"[Last]\r"
    L"k=v\r";

struct StringRow {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* def;
    std::wstring expected;
};

TEST(PrivateProfile, ReadSemanticsTable)
{
    IniFolder dir;
    const std::wstring file = dir.Path("a.ini");
    dir.Write("a.ini", Utf16File(kSample));
    const StringRow rows[] = {
        {L"general", L"NAME", L"d", L"  quoted value  "}, // names ignore case; one pair of quotes dropped
        {L"General", L"Single", L"d", L"x"},
        {L"General", L"Mixed", L"d", L"\"a'"},             // quotes that do not match stay
        {L"General", L"Empty", L"d", L""},                 // an empty value is a value
        {L"General", L"Spaces", L"d", L"inner  text"},
        {L"General", L"Dup", L"d", L"first"},
        {L"General", L"Other", L"d", L"d"},                // only the first section of a name counts
        {L"General", L"no equals sign", L"d", L"d"},
        {L"General", L"Missing", L"def  ", L"def"},        // the default loses its trailing blanks
        {L"Nowhere", L"k", nullptr, L""},
        {L"\u65e5\u672c\u8a9e", L"\u30ad\u30fc", L"d", L"\u5024"}, // LF line ends
        {L"last", L"K", L"d", L"v"},                       // CR line ends
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, GetString(row.section, row.key, row.def, file)) << row.key;

    const struct {
        const wchar_t* key;
        UINT expected;
    } ints[] = {
        {L"Number", 42}, {L"Neg", static_cast<UINT>(-17)}, {L"Junk", 0}, {L"Plus", 8}, {L"Wrap", 1},
        {L"Name", 0},    {L"Empty", 5},                     {L"Missing", 5},
    };
    for (const auto& row : ints)
        EXPECT_EQ(row.expected, GetPrivateProfileInt(L"General", row.key, 5, file.c_str())) << row.key;
    EXPECT_EQ(static_cast<UINT>(-3), GetPrivateProfileInt(L"General", L"x", -3, dir.Path("none.ini").c_str()));
}

TEST(PrivateProfile, TruncationAndNameLists)
{
    IniFolder dir;
    const std::wstring file = dir.Path("a.ini");
    dir.Write("a.ini", Utf16File(kSample));
    // The buffer's content up to its last terminator, and the count returned.
    const struct {
        const wchar_t* section;
        const wchar_t* key;
        DWORD size;
        std::wstring buffer;
        DWORD returned;
    } rows[] = {
        {L"General", L"Spaces", 12, L"inner  text\0"s, 11},
        {L"General", L"Spaces", 11, L"inner  tex\0"s, 10},
        {L"General", L"Spaces", 5, L"inne\0"s, 4},
        {L"General", L"Spaces", 1, L"\0"s, 0},
        {nullptr, nullptr, 100, L"General\0general\0\u65e5\u672c\u8a9e\0Last\0\0"s, 25},
        {nullptr, nullptr, 8, L"Genera\0\0"s, 6},            // a cut list: size - 2 characters, two terminators
        {nullptr, nullptr, 2, L"\0\0"s, 0},
        {L"Last", nullptr, 100, L"k\0\0"s, 2},
        {L"Nowhere", nullptr, 100, L"\0"s, 0},
    };
    for (const auto& row : rows) {
        std::vector<wchar_t> buffer(row.size + 1, L'#');
        const DWORD n = GetPrivateProfileString(row.section, row.key, L"d", buffer.data(), row.size, file.c_str());
        EXPECT_EQ(row.returned, n) << row.size;
        EXPECT_EQ(row.buffer, std::wstring(buffer.data(), row.buffer.size())) << row.size;
        EXPECT_EQ(L'#', buffer[row.size]) << "wrote past the buffer";
    }
    wchar_t untouched = L'#';
    EXPECT_EQ(0u, GetPrivateProfileString(L"General", L"Spaces", L"d", &untouched, 0, file.c_str()));
    EXPECT_EQ(L'#', untouched);
}

TEST(PrivateProfile, WritesKeepEverythingElse)
{
    IniFolder dir;
    const std::wstring file = dir.Path("w.ini");
    dir.Write("w.ini", "; head\n[A]\nKey=1 ; not a comment\n; note\n\n[B]\nx=1\ny=2\n[C]\nc=3\n");
    const wchar_t* f = file.c_str();
    EXPECT_TRUE(WritePrivateProfileString(L"a", L"KEY", L"2", f));     // keeps the file's spelling of the key
    EXPECT_TRUE(WritePrivateProfileString(L"A", L"New", L"n", f));     // goes before the blank line
    EXPECT_TRUE(WritePrivateProfileString(L"B", L"x", nullptr, f));    // null value deletes the key
    EXPECT_TRUE(WritePrivateProfileString(L"c", nullptr, nullptr, f)); // null key deletes the section
    EXPECT_TRUE(WritePrivateProfileString(L"D", L"d", L" 4 ", f));     // a new section goes last
    EXPECT_TRUE(WritePrivateProfileString(L"B", L"gone", nullptr, f)); // deleting nothing succeeds
    EXPECT_EQ(Utf16File(L"; head\r\n[A]\r\nKey=2\r\n; note\r\nNew=n\r\n\r\n[B]\r\ny=2\r\n[D]\r\nd= 4 \r\n"),
              dir.Read("w.ini"));
    EXPECT_EQ(L"4", GetString(L"D", L"d", L"", file));
}

// Names are compared without blanks at their ends, in the file and as
// arguments: a name written with such blanks reads back, and writing it again
// changes the one section instead of appending another.
TEST(PrivateProfile, NamesWithBlanksAtTheEnds)
{
    IniFolder dir;
    const std::wstring file = dir.Path("b.ini");
    const wchar_t* f = file.c_str();
    dir.Write("b.ini", "[ A ]\nk=1\n");
    EXPECT_EQ(L"1", GetString(L"A\t", L" k", L"", file));
    EXPECT_EQ(1u, GetPrivateProfileInt(L" A", L"k\v", 0, f));
    EXPECT_EQ(std::wstring(L"k\0", 2), GetString(L"A ", nullptr, L"", file));
    for (const wchar_t* value : {L"v1", L"v2"}) {
        EXPECT_TRUE(WritePrivateProfileString(L"S\v", L" key\f", value, f));
        EXPECT_EQ(value, GetString(L"S\v", L" key\f", L"", file));
    }
    EXPECT_TRUE(WritePrivateProfileString(L" A ", L"k ", nullptr, f));
    EXPECT_EQ(Utf16File(L"[ A ]\r\n[S]\r\nkey=v2\r\n"), dir.Read("b.ini"));
}

TEST(PrivateProfile, JapaneseRoundTripAsUtf16)
{
    IniFolder dir;
    const std::string name = "\u8a2d\u5b9a.ini"; // UTF-8 on the system side
    const std::wstring file = dir.Path(name);
    const std::wstring section = L"Position\\\u753b\u9762_2002_08";
    const std::wstring value = L"\u65e5\u672c\u8a9e\u3000\uff71\U0001F600";
    ASSERT_TRUE(WritePrivateProfileString(section.c_str(), L"\u540d\u524d", value.c_str(), file.c_str()));
    EXPECT_EQ(Utf16File(L"[" + section + L"]\r\n\u540d\u524d=" + value + L"\r\n"), dir.Read(name));
    EXPECT_EQ(value, GetString(section.c_str(), L"\u540d\u524d", L"", file));
}

TEST(PrivateProfile, ReadsEveryEncoding)
{
    const std::wstring text = L"[\u8a2d\u5b9a]\r\n\u540d\u524d=\u65e5\u672c\u8a9e\uff71\r\n";
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"utf16le.ini", Utf16File(text)},
        {"utf16be.ini", "\xFE\xFF" + WideToUtf16(text, ByteOrder::BigEndian)},
        {"utf8bom.ini", "\xEF\xBB\xBF" + WideToCodePage(CP_UTF8, text)},
        {"utf8.ini", WideToCodePage(CP_UTF8, text)},
        {"cp932.ini", "[\x90\xdd\x92\xe8]\r\n\x96\xbc\x91\x4f=\x93\xfa\x96\x7b\x8c\xea\xb1\r\n"},
    };
    IniFolder dir;
    for (const auto& row : rows) {
        const std::wstring file = dir.Path(row.name);
        dir.Write(row.name, row.bytes);
        EXPECT_EQ(L"\u65e5\u672c\u8a9e\uff71", GetString(L"\u8a2d\u5b9a", L"\u540d\u524d", L"", file)) << row.name;
    }
}

TEST(PrivateProfile, RefusedWrites)
{
    IniFolder dir;
    const std::wstring file = dir.Path("r.ini");
    const std::wstring inMissingFolder = dir.Path("missing") + L"\\r.ini";
    EXPECT_FALSE(WritePrivateProfileString(L"S", L"k", L"v", inMissingFolder.c_str()));
    EXPECT_FALSE(WritePrivateProfileString(nullptr, L"k", L"v", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileString(L"S", L"k", L"a\r\n[T]\r\nx=1", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileString(L"S]", L"k", L"v", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileString(L"S", L"k=j", L"v", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileString(L"S", L";k", L"v", file.c_str()));
    EXPECT_EQ("", dir.Read("r.ini"));
    EXPECT_EQ(L"d", GetString(L"S", L"k", L"d", file));
}

// A FIFO in the file's place reads as an unreadable file and is not
// written, without blocking on the FIFO.
TEST(PrivateProfile, FifoIsRefusedWithoutBlocking)
{
    IniFolder dir;
    ASSERT_TRUE(MakeFifo(dir.Sys("f.ini")));
    const std::wstring file = dir.Path("f.ini");
    std::wstring value;
    UINT number = 0;
    BOOL written = TRUE;
    EXPECT_TRUE(ReturnsWithin(10, dir.Sys("f.ini"), [&] {
        value = GetString(L"S", L"k", L"d", file);
        number = GetPrivateProfileInt(L"S", L"n", 7, file.c_str());
        written = WritePrivateProfileString(L"S", L"k", L"v", file.c_str());
    }));
    EXPECT_EQ(L"d", value);
    EXPECT_EQ(7u, number);
    EXPECT_FALSE(written);
    EXPECT_EQ(0, RunSh("test -p \"$0\"", {dir.Sys("f.ini")}));
}

// A file the writer creates is private to the user; a rewrite keeps an
// existing file's mode; no temporary file is left behind.
TEST(PrivateProfile, NewFilesArePrivateAndRewritesKeepTheMode)
{
    IniFolder dir;
    dir.Write("shared.ini", "[S]\r\nk=1\r\n");
    ASSERT_EQ(0, RunSh("chmod 0644 \"$0\"", {dir.Sys("shared.ini")}));
    EXPECT_TRUE(WritePrivateProfileString(L"S", L"k", L"2", dir.Path("new.ini").c_str()));
    EXPECT_TRUE(WritePrivateProfileString(L"S", L"k", L"2", dir.Path("shared.ini").c_str()));
    EXPECT_EQ(L"2", GetString(L"S", L"k", L"", dir.Path("shared.ini")));
    const auto modeIs = [&](const std::string& name, const std::string& mode) {
        return RunSh("test \"$(stat -c %a \"$0\")\" = $1", {dir.Sys(name), mode}) == 0;
    };
    EXPECT_TRUE(modeIs("new.ini", "600"));
    EXPECT_TRUE(modeIs("shared.ini", "644"));
    EXPECT_EQ(0, RunSh("test \"$(ls \"$0\" | wc -l)\" = 2", {dir.Sys("")}));
}

// Writers of one file in parallel lose no key: each write reads, changes and
// replaces the file under the folder's lock.
TEST(PrivateProfile, ParallelWritersLoseNothing)
{
    IniFolder dir;
    const std::wstring file = dir.Path("p.ini");
    constexpr int kThreads = 4;
    constexpr int kKeys = 20;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&file, t] {
            for (int k = 0; k < kKeys; ++k) {
                const std::wstring key = L"k" + std::to_wstring(t) + L"_" + std::to_wstring(k);
                WritePrivateProfileString(L"S", key.c_str(), std::to_wstring(k).c_str(), file.c_str());
            }
        });
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kKeys; ++k) {
            const std::wstring key = L"k" + std::to_wstring(t) + L"_" + std::to_wstring(k);
            EXPECT_EQ(static_cast<UINT>(k), GetPrivateProfileInt(L"S", key.c_str(), -1, file.c_str())) << key;
        }
}

} // namespace

TEST(PrivateProfile, FileNameInAnotherCaseIsFound)
{
    IniFolder dir;
    ASSERT_TRUE(WritePrivateProfileString(L"S", L"k", L"1", dir.Path("KAVO.ini").c_str()));
    EXPECT_EQ(L"1", GetString(L"S", L"k", L"", dir.Path("kavo.INI")));
    // A write through the other spelling changes the existing file.
    ASSERT_TRUE(WritePrivateProfileString(L"S", L"k", L"2", dir.Path("Kavo.Ini").c_str()));
    EXPECT_EQ(L"2", GetString(L"S", L"k", L"", dir.Path("KAVO.ini")));
}

// The one-read lookups agree with the Windows calls read with two defaults.
TEST(PrivateProfile, IfPresentLookupsTellMissingKeysFromDefaults)
{
    IniFolder folder;
    folder.Write("s.ini", Utf16File(kSample));
    const std::wstring file = folder.Path("s.ini");
    const std::wstring missing = folder.Path("none.ini");
    struct Row {
        const wchar_t* section;
        const wchar_t* key;
        const std::wstring* path;
    } const rows[] = {
        {L"General", L"Number", &file}, {L"general", L"Neg", &file},   {L"General", L"Junk", &file},
        {L"General", L"Empty", &file},  {L"General", L"Name", &file},  {L"General", L"Wrap", &file},
        {L"General", L"Other", &file},  {L"Nowhere", L"Neg", &file},   {L"General", L"Neg", &missing},
        {L" General ", L" Dup ", &file},
    };
    for (const Row& row : rows) {
        const wchar_t* f = row.path->c_str();
        const bool intThere = GetPrivateProfileInt(row.section, row.key, 0, f) != 0 ||
                              GetPrivateProfileInt(row.section, row.key, 1, f) != 1;
        INT value = 99;
        EXPECT_EQ(intThere, GetPrivateProfileIntIfPresent(row.section, row.key, f, value)) << row.key;
        EXPECT_EQ(intThere ? INT(GetPrivateProfileInt(row.section, row.key, 5, f)) : 99, value) << row.key;

        const std::wstring text = GetString(row.section, row.key, L"0", *row.path, 6);
        const bool textThere = text != L"0" || GetString(row.section, row.key, L"1", *row.path, 6) != L"1";
        std::wstring read = L"stale";
        EXPECT_EQ(textThere, GetPrivateProfileStringIfPresent(row.section, row.key, f, 6, read)) << row.key;
        EXPECT_EQ(textThere ? text : L"stale", read) << row.key;
    }
}

// Reads of a settled file come from the parsed copy; every change made
// outside the layer still shows at the next read: an edit in place of the
// same size, a replacement, a removal, and the file's times set back.
TEST(PrivateProfile, ReadsFollowEveryChangeOfAKeptFile)
{
    IniFolder dir;
    const std::wstring file = dir.Path("kept.ini");
    const std::string sys = dir.Sys("kept.ini");
    auto settle = [&] { RunSh("touch -d '-1 hour' \"$0\"", {sys}); };
    auto value = [&] { return GetPrivateProfileInt(L"S", L"k", -1, file.c_str()); };

    dir.Write("kept.ini", "[S]\r\nk=1\r\n");
    settle();
    EXPECT_EQ(1u, value());
    EXPECT_EQ(1u, value());

    // In place, same size, times set back to the settled ones: the change time still moves.
    RunSh("printf '[S]\\r\\nk=2\\r\\n' | dd of=\"$0\" conv=notrunc status=none && touch -d '-1 hour' \"$0\"", {sys});
    EXPECT_EQ(2u, value());

    settle();
    EXPECT_EQ(2u, value());
    RunSh("printf '[S]\\r\\nk=3\\r\\n' > \"$0.new\" && touch -d '-1 hour' \"$0.new\" && mv \"$0.new\" \"$0\"", {sys});
    EXPECT_EQ(3u, value());

    RunSh("rm \"$0\"", {sys});
    EXPECT_EQ(static_cast<UINT>(-1), value());

    // Written through the layer right after a read.
    dir.Write("kept.ini", "[S]\r\nk=4\r\n");
    settle();
    EXPECT_EQ(4u, value());
    ASSERT_TRUE(WritePrivateProfileString(L"S", L"k", L"5", file.c_str()));
    EXPECT_EQ(5u, value());
}

// Inside a settings snapshot a file is read once, a missing or young one
// too: another process's change shows at the first read after the last
// snapshot closed, a write of this process at once.
TEST(PrivateProfile, SnapshotReadsEachFileOnceAndOwnWritesAtOnce)
{
    IniFolder dir;
    const std::wstring file = dir.Path("snap.ini");
    const std::string sys = dir.Sys("snap.ini");
    auto value = [&] { return GetPrivateProfileInt(L"S", L"k", -1, file.c_str()); };
    auto replace = [&](int k) {
        RunSh("printf '[S]\\r\\nk=%s\\r\\n' \"$1\" > \"$0.new\" && mv \"$0.new\" \"$0\"", {sys, std::to_string(k)});
    };
    {
        const SettingsSnapshot snapshot;
        EXPECT_EQ(static_cast<UINT>(-1), value());
        replace(1);
        EXPECT_EQ(static_cast<UINT>(-1), value());
    }
    EXPECT_EQ(1u, value());
    {
        const SettingsSnapshot snapshot;
        EXPECT_EQ(1u, value());
        replace(2);
        {
            const SettingsSnapshot nested;
            EXPECT_EQ(1u, value());
        }
        EXPECT_EQ(1u, value()); // an inner close does not end the outer snapshot
        ASSERT_TRUE(WritePrivateProfileString(L"S", L"k", L"3", file.c_str()));
        EXPECT_EQ(3u, value());
        replace(4);
        EXPECT_EQ(3u, value());
    }
    EXPECT_EQ(4u, value());
}
