/*
 * Feeds the loader layout files with odd headers and damaged bodies and checks how many parts
 * survive and which messages reach the log. A good two-part layout is turned into text lines,
 * changed line by line, joined, encoded as UTF-16 and put behind a header built here. Load writes
 * the bytes, opens them and returns only the log text added meanwhile; Check does the same for
 * CheckFileInf and needs a layout that has been loaded before. Open is expected to return 1 even
 * for damaged files, so the damage shows in the part count and the log.
 */
#include <gtest/gtest.h>

#include <string>

#include "blocklayout/BlockLay.h"
#include "draw2d/FileInf.h"
#include "platform/MemFile.h"
#include "platform/UtfBytes.h"
#include "tests/blocklayout/LayoutBuilders.h"
#include "tests/system/SettingsFixture.h"
#include "tests/blocklayout/TextHelpers.h"

using layouttest::Part;

namespace {

// FF FE and the padded file information.
std::string Header(const wchar_t* type, const wchar_t* version)
{
    FileInf inf(type, version, L"remark", L"comment");
    inf.SetPadded(1);
    CMemFile memory;
    inf.Write(memory);
    const auto& b = memory.Bytes();
    return std::string(b.begin(), b.end());
}


CString ClassLine(const wchar_t* name, int count)
{
    // The count is what the loader goes by to skip an unknown section; it need not match the lines
    // that follow, which the damaged cases use.
    ClassInf c = ClassInf::ClassInfWithCounts(name, L"1.0", 0, count, L"");
    c.SetPadded(1);
    return c.GetText();
}

// The text-form body of a layout with two placed parts, as lines.
CStringArray TwoPartLines()
{
    BlockLay layout;
    layout.AddPart(Part({{0, 0, 0}}));
    layout.AddPart(Part({{1, 0, 0}}, 0, 0));
    CStringArray lines;
    layout.MakeTextLines(lines);
    return lines;
}

std::wstring Joined(const CStringArray& lines)
{
    std::wstring text;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        text += lines[i].GetString();
        // Lines that bring their own line end get no second one. The size test comes first because
        // size() - 2 would wrap around on a shorter text. An empty item behind a finished line
        // adds nothing.
        if (text.size() < 2 || text.compare(text.size() - 2, 2, L"\r\n") != 0)
            text += L"\r\n";
    }
    return text;
}

// The index of the first line that opens the named section.
INT_PTR SectionAt(const CStringArray& lines, const wchar_t* name)
{
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        if (lines[i].Find(name) == 8)
            return i;
    return -1;
}

class TvrLoaderCorpusTest : public SettingsFixture {
protected:
    // Loads the bytes; the log written meanwhile.
    std::wstring Load(const std::string& bytes, BlockLay& layout)
    {
        const std::wstring path = m_env.Wide("/c.tvr");
        WriteBytes(path, bytes);
        const std::wstring before = ReadLog();
        EXPECT_EQ(1, layout.Open(path.c_str()));
        // Cuts off what was logged before, so messages of earlier cases do not count for this one.
        return ReadLog().substr(before.size());
    }
    std::wstring Check(BlockLay& layout)
    {
        const std::wstring before = ReadLog();
        layout.CheckFileInf();
        return ReadLog().substr(before.size());
    }
};

const wchar_t* const kUnknown = L"このファイルは不明なバージョンのプログラムで作成されています";

} // namespace

TEST_F(TvrLoaderCorpusTest, HeadersAndVersions)
{
    const std::string body = Utf16(Joined(TwoPartLines()));
    struct Case {
        const char* name;
        std::string bytes;
        int parts;
        const wchar_t* onLoad;  // in the log while loading, or null for silence
        const wchar_t* onCheck; // in the log of CheckFileInf, or null
    };
    // The mark and "abc" are separate literals because a hex escape would swallow the letters as
    // further digits. Unknown and newer versions still load both parts and are told of only by
    // CheckFileInf; major -1 is refused while loading. The odd last byte is half a UTF-16 unit and
    // costs no part.
    const Case cases[] = {
        {"under 128 bytes", "\xFF\xFE" "abc", 0, nullptr, L"ファイル情報が存在しません"},
        {"foreign type", Header(L"KAVO XX", L"3.0") + body, 0, nullptr, L"ファイルの種類が違うか"},
        {"6.7", Header(L"KAVO BL", L"6.7") + body, 2, nullptr, kUnknown},
        {"1.6 is unknown, not newer", Header(L"KAVO BL", L"1.6") + body, 2, nullptr, kUnknown},
        {"3.1 is newer", Header(L"KAVO BL", L"3.1") + body, 2, nullptr, L"新しいバージョン"},
        {"0.4 is old", Header(L"KAVO BL", L"0.4"), 0, nullptr, L"古いバージョン"},
        {"major -1", Header(L"KAVO BL", L"-1.0") + body, 0, L"このファイルを読み込むことができません", nullptr},
        {"odd byte count", Header(L"KAVO BL", L"3.0") + body + "\x41", 2, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        BlockLay layout;
        const std::wstring loadLog = Load(c.bytes, layout);
        EXPECT_EQ(c.parts, layout.GetPartCount()) << c.name;
        if (c.onLoad)
            EXPECT_NE(std::wstring::npos, loadLog.find(c.onLoad)) << c.name;
        else
            EXPECT_EQ(std::wstring::npos, loadLog.find(L"ファイル")) << c.name << ": " << loadLog;
        // Has to follow the load, as it judges the header that the load has read.
        const std::wstring checkLog = Check(layout);
        if (c.onCheck)
            EXPECT_NE(std::wstring::npos, checkLog.find(c.onCheck)) << c.name;
        else
            EXPECT_EQ(std::wstring::npos, checkLog.find(L"バージョン")) << c.name << ": " << checkLog;
    }
}

TEST_F(TvrLoaderCorpusTest, DamagedSections)
{
    const CStringArray good = TwoPartLines();
    const INT_PTR parts = SectionAt(good, L"BLInf__");
    ASSERT_GE(parts, 0);
    // Puts the new lines before line `at`. With the parts section's opening line as `at`, the part
    // count shows whether the reader found its way back after the damage.
    auto withLines = [&](INT_PTR at, std::initializer_list<CString> insert) {
        CStringArray lines;
        for (INT_PTR i = 0; i < good.GetSize(); ++i) {
            if (i == at)
                for (const CString& s : insert)
                    lines.Add(s);
            lines.Add(good[i]);
        }
        return Header(L"KAVO BL", L"3.0") + Utf16(Joined(lines));
    };
    auto truncated = [&](INT_PTR keep) {
        CStringArray lines;
        for (INT_PTR i = 0; i < keep; ++i)
            lines.Add(good[i]);
        return Header(L"KAVO BL", L"3.0") + Utf16(Joined(lines));
    };
    struct Case {
        const char* name;
        std::string bytes;
        int parts;
        const wchar_t* message; // ends the load's message, or null
    };
    // A count of 2 skips x and y, and -5 skips nothing that matters, so both parts load. 99999999
    // runs past the end and takes the parts section along, leaving 0. The truncated file keeps the
    // section's opening line and two more, enough for one part. The last row's character needs two
    // UTF-16 units and must come back whole in the message.
    const Case cases[] = {
        {"unknown section skipped by its count", withLines(parts, {ClassLine(L"Foo", 2), L"x", L"y"}), 2,
         L"新しいバージョン"},
        {"stray line", withLines(parts, {L"stray,line"}), 2, L"stray,line"},
        {"negative count", withLines(parts, {ClassLine(L"Foo", -5)}), 2, L"新しいバージョン"},
        {"huge count", withLines(parts, {ClassLine(L"Foo", 99999999)}), 0, L"新しいバージョン"},
        {"truncated last section", truncated(parts + 3), 1, nullptr},
        {"surrogate pair", withLines(parts, {L"\U0001F600"}), 2, L"\U0001F600"},
    };
    for (const auto& c : cases) {
        BlockLay layout;
        const std::wstring log = Load(c.bytes, layout);
        EXPECT_EQ(c.parts, layout.GetPartCount()) << c.name;
        if (c.message) {
            EXPECT_NE(std::wstring::npos, log.find(c.message)) << c.name << ": " << log;
            // Each damaged file gives a single message, and CheckFileInf then answers 0 instead of
            // the 1 it gives for a file without complaints.
            EXPECT_EQ(1, layout.GetMessagesShown()) << c.name;
            EXPECT_EQ(0, layout.CheckFileInf()) << c.name << ": shown once";
        }
    }
}
