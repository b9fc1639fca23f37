/*
 * Feeds hand-built section lines to ReadTvrSections and checks which readers it calls, at which
 * line index, and what it reports about lines it could not place. The readers come from Recorder,
 * which notes name and index and gives back one fixed answer, so that answer decides how far the
 * walk moves on. Stray lines show up in the report's message, headers of unknown classes in its
 * newer text.
 */
#include <gtest/gtest.h>

#include "blocklayout/RecordSection.h"
#include "blocklayout/TvrSections.h"

namespace {

// Keeps five columns of 8 and a remark of 22, together 62 characters, which drops a line end after
// them.
CString Header(const wchar_t* name, int count) { return SectionHeaderLine(name, L"1.0", count, L"").Left(62); }

// Readers that note the sections they were handed and answer a count.
struct Recorder {
    std::vector<std::wstring> seen;
    // The readers hold a pointer to this Recorder, so it has to outlive them.
    std::vector<TvrSection> Readers(int answer)
    {
        auto note = [this, answer](const wchar_t* name) {
            return [this, answer, name](CStringArray&, int i) {
                seen.push_back(std::wstring(name) + L"@" + std::to_wstring(i));
                return answer;
            };
        };
        return {{L"FenceBL", note(L"FenceBL")}, {L"BLInf__", note(L"BLInf__")}};
    }
};

CStringArray Lines(std::initializer_list<CString> lines)
{
    CStringArray a;
    for (const CString& s : lines)
        a.Add(s);
    return a;
}

} // namespace

TEST(TvrSectionsTest, SectionsStrayLinesAndUnknownClasses)
{
    struct Case {
        const char* name;
        CStringArray lines;
        int answer;
        std::vector<std::wstring> seen;
        bool stray;
        bool newer;
    };
    // A header at i with n lines after it puts the next header at i + 1 + n: 0 + 1 + 2 = 3 for Foo
    // with count 2. A negative n works as 0, and an n past the end stops the walk, so the BLInf__
    // header behind it is not read.
    const Case cases[] = {
        {"two sections", Lines({Header(L"FenceBL", 1), L"t", Header(L"BLInf__", 1), L"t"}), 1,
         {L"FenceBL@0", L"BLInf__@2"}, false, false},
        {"stray line skipped alone", Lines({L"stray", Header(L"BLInf__", 0)}), 0, {L"BLInf__@1"}, true, false},
        {"unknown class skipped by its count", Lines({Header(L"Foo", 2), L"a", L"b", Header(L"BLInf__", 0)}), 0,
         {L"BLInf__@3"}, false, true},
        {"negative count moves on", Lines({Header(L"Foo", -7), Header(L"BLInf__", 0)}), 0, {L"BLInf__@1"}, false,
         true},
        {"huge count clamped", Lines({Header(L"Foo", 99999999), Header(L"BLInf__", 0)}), 0, {}, false, true},
        {"reader's negative answer moves on", Lines({Header(L"FenceBL", 0), Header(L"BLInf__", 0)}), -3,
         {L"FenceBL@0", L"BLInf__@1"}, false, false},
        {"reader's huge answer clamped", Lines({Header(L"FenceBL", 0), Header(L"BLInf__", 0)}), 1 << 30,
         {L"FenceBL@0"}, false, false},
    };
    for (const auto& c : cases) {
        Recorder r;
        CStringArray lines = c.lines;
        const TvrSectionReport report = ReadTvrSections(lines, r.Readers(c.answer));
        EXPECT_EQ(c.seen, r.seen) << c.name;
        EXPECT_EQ(c.stray, report.message.Find(L"クラス情報が存在しません") == 0) << c.name;
        EXPECT_EQ(c.newer, !report.newer.IsEmpty()) << c.name;
    }
}

TEST(TvrSectionsTest, ReportsCarryTheLinesThemselves)
{
    // With no readers given, Foo is unknown. The message joins the two stray lines with nothing
    // between them.
    CStringArray lines = Lines({L"first stray", L"second stray", Header(L"Foo", 0)});
    const TvrSectionReport report = ReadTvrSections(lines, {});
    EXPECT_EQ(CString(L"クラス情報が存在しません\nファイルの一部をスキップして読み込みました\nfirst straysecond stray"),
              report.message);
    EXPECT_EQ(0, report.newer.Find(Header(L"Foo", 0))) << "the padded header line";
    EXPECT_EQ(lines[2], report.newer) << "the padded text replaced the line";
}
