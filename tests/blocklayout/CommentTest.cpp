/*
 * Checks how Comment stores text as lines, writes them as a section under a header, and reads such
 * a section back. Texts and Lines convert between CStringArray and vectors of std::wstring, so the
 * tables can hold plain strings and gtest can compare whole lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocklayout/Comment.h"

namespace {

std::vector<std::wstring> Texts(const CStringArray& lines)
{
    std::vector<std::wstring> out;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        out.push_back(lines[i].Std());
    return out;
}

CStringArray Lines(const std::vector<std::wstring>& texts)
{
    CStringArray lines;
    for (const std::wstring& t : texts)
        lines.Add(t.c_str());
    return lines;
}

// The 3 is the line count that Import returns. The trailing blanks are compared too, so trimming
// them breaks the export test.
const std::wstring kHeader3 = L"CInf_U2 Comment 1.0     0       3       " + std::wstring(22, L' ') + L"\r\n";

TEST(Comment, AddTextStoresLinesEndingInCrLf)
{
    struct Case {
        std::vector<const wchar_t*> texts;
        std::vector<std::wstring> lines;
    };
    const Case cases[] = {
        {{L"a"}, {L"a\r\n"}},
        {{L""}, {L"\r\n"}},
        {{L"a\r\nb"}, {L"a\r\n", L"b\r\n"}},
        {{L"a\r\n\r\nb\r\n"}, {L"a\r\n", L"\r\n", L"b\r\n"}},
        {{L"x", L"y\r\n"}, {L"x\r\n", L"y\r\n"}},
    };
    // A fresh Comment per case keeps lines from piling up, since AddText appends to those already
    // held.
    for (const Case& c : cases) {
        Comment comment;
        for (const wchar_t* t : c.texts)
            EXPECT_EQ(1, comment.AddText(t));
        EXPECT_EQ(c.lines, Texts(comment.GetLines())) << c.texts[0];
    }
    Comment comment;
    comment.AddText(L"a");
    EXPECT_EQ(1, comment.Clear());
    EXPECT_TRUE(comment.GetLines().IsEmpty());
}

TEST(Comment, SectionIsByteExactAndReadsBack)
{
    Comment comment;
    // The inner break makes this one text two lines; the empty text below adds a third, matching
    // the 3 in kHeader3.
    comment.AddText(L"2020/01/01 09:00:00 \\usr\\bin\\quelt\r\nhost user\r\n");
    comment.AddText(L"");
    CStringArray lines;
    EXPECT_EQ(1, comment.ExportCSV(lines));
    EXPECT_EQ((std::vector<std::wstring>{kHeader3, L"2020/01/01 09:00:00 \\usr\\bin\\quelt\r\n", L"host user\r\n",
                                         L"\r\n"}),
              Texts(lines));

    Comment read;
    EXPECT_EQ(3, read.Import(lines, 0));
    EXPECT_EQ(Texts(comment.GetLines()), Texts(read.GetLines()));
}

TEST(Comment, ImportTakesTheCountAsWrittenUpToTheLastLine)
{
    const std::wstring old = L"CInf_U2 Comment 0.0     0       2";
    const std::wstring far = L"CInf_U2 Comment 1.0     0       9";
    struct Case {
        std::vector<std::wstring> lines;
        int count;
        std::vector<std::wstring> kept;
    };
    // With count 2, the third line "c" stays out. With count 9 and two lines left, Import still
    // returns 9 but keeps two.
    const Case cases[] = {
        {{old, L"a", L"b", L"c"}, 2, {L"a", L"b"}},
        {{far, L"a", L"b"}, 9, {L"a", L"b"}},
        {{L"no header", L"a"}, 0, {}},
    };
    for (const Case& c : cases) {
        Comment read;
        EXPECT_EQ(c.count, read.Import(Lines(c.lines), 0)) << c.lines[0];
        EXPECT_EQ(c.kept, Texts(read.GetLines())) << c.lines[0];
    }
}

} // namespace
