/*
 * Pins down the edge behaviour of the string and array classes: which out-of-range arguments are
 * clamped, which grow the container and which throw. Substring, search and delete calls tolerate
 * bad positions, while single-character access, a negative Tokenize position, and array reads,
 * writes and removals outside the range raise CInvalidArgException. Several tests change one
 * object step by step, so an expectation there depends on the lines above it.
 */
#include <gtest/gtest.h>

#include "platform/Collections.h"
#include "platform/CString.h"

namespace {

TEST(CString, SubstringsClampLikeTheFramework)
{
    const CString s(L"abcdef");
    struct Row {
        CString actual;
        const wchar_t* expected;
    } rows[] = {
        {s.Mid(2), L"cdef"},      {s.Mid(2, 2), L"cd"},   {s.Mid(-3, 2), L"ab"},
        {s.Mid(4, 100), L"ef"},   {s.Mid(6), L""},        {s.Mid(9, 1), L""},
        {s.Mid(1, -1), L""},      {s.Left(3), L"abc"},    {s.Left(-1), L""},
        {s.Left(99), L"abcdef"},  {s.Right(2), L"ef"},    {s.Right(0), L""},
        {s.Right(99), L"abcdef"}, {s.SpanIncluding(L"ba"), L"ab"},
        {s.SpanExcluding(L"dx"), L"abc"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.actual, row.expected);
}

TEST(CString, FindReplaceRemoveInsertDelete)
{
    CString s(L"a.b.c");
    EXPECT_EQ(1, s.Find(L'.'));
    EXPECT_EQ(3, s.Find(L'.', 2));
    EXPECT_EQ(-1, s.Find(L'.', 5));
    EXPECT_EQ(-1, s.Find(L'.', -1));
    EXPECT_EQ(2, s.Find(L"b.c"));
    // An empty needle is found at the start position itself, even at the end of the text, yet
    // Replace below counts no match for one.
    EXPECT_EQ(5, s.Find(L"", 5));
    EXPECT_EQ(3, s.ReverseFind(L'.'));
    EXPECT_EQ(1, s.FindOneOf(L"x."));
    EXPECT_EQ(0, s.Replace(L'.', L'.'));
    EXPECT_EQ(2, s.Replace(L".", L"::"));
    EXPECT_EQ(s, L"a::b::c");
    EXPECT_EQ(0, s.Replace(L"", L"x"));
    EXPECT_EQ(4, s.Remove(L':'));
    // Removing four colons left abc; Insert and Delete return the new length, not a position.
    EXPECT_EQ(4, s.Insert(1, L'-'));
    EXPECT_EQ(s, L"a-bc");
    EXPECT_EQ(2, s.Delete(1, 2));
    EXPECT_EQ(s, L"ac");
    EXPECT_EQ(2, s.Delete(5));
}

TEST(CString, TokenizeSkipsEmptyTokensAndEndsWithMinusOne)
{
    const CString s(L",,a,,bc;d,");
    int pos = 0;
    std::vector<std::wstring> tokens;
    // pos turns -1 only on the call that finds no further token, so the test comes after each call
    // and d is still stored.
    for (CString t = s.Tokenize(L",;", pos); pos != -1; t = s.Tokenize(L",;", pos))
        tokens.push_back(t.Std());
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"bc", L"d"}), tokens);
}

TEST(CString, CaseFoldingIsAsciiOnly)
{
    CString s(L"AbC\xFF21");  // full-width A stays
    s.MakeLower();
    EXPECT_EQ(s, L"abc\xFF21");
    EXPECT_EQ(0, CString(L"HELLO").CompareNoCase(L"hello"));
    // Unfolded, a (0x61) would sort after B (0x42); folding makes it less.
    EXPECT_LT(CString(L"a").CompareNoCase(L"B"), 0);
    EXPECT_GT(CString(L"ab").CompareNoCase(L"A"), 0);
}

TEST(CString, TrimAndBuffers)
{
    CString s(L" \t x y \r\n");
    EXPECT_EQ(s.Trim(), L"x y");
    CString t(L"--x--");
    EXPECT_EQ(t.Trim(L'-'), L"x");
    CString b;
    wchar_t* p = b.GetBuffer(10);
    p[0] = L'h';
    p[1] = L'i';
    p[2] = 0;
    // Without an argument the length is found from the terminator, so p[2] must be written first.
    b.ReleaseBuffer();
    EXPECT_EQ(b, L"hi");
    EXPECT_EQ(2, b.GetLength());
}

TEST(CString, AnsiConversionUsesCodePage932)
{
    const CStringA sjis("\x93\xfa\x96\x7b");  // the two kanji of "Japan"
    const CString wide(sjis);
    EXPECT_EQ(wide, L"\x65e5\x672c");
    const CStringA back(wide);
    EXPECT_EQ(back, "\x93\xfa\x96\x7b");
}

TEST(CString, IndexOutOfRangeThrows)
{
    CString s(L"ab");
    EXPECT_EQ(L'\0', s[2]); // the terminator may be read, as in the framework
    EXPECT_THROW(s.GetAt(3), CInvalidArgException);
    EXPECT_THROW(s.GetAt(-1), CInvalidArgException);
    EXPECT_THROW(s.SetAt(2, L'x'), CInvalidArgException);
    EXPECT_THROW(s.SetAt(-1, L'x'), CInvalidArgException);
    int pos = -1;
    EXPECT_THROW(s.Tokenize(L",", pos), CInvalidArgException);
}

TEST(CArray, FrameworkRangeRules)
{
    CStringArray a;
    EXPECT_EQ(0, a.Add(L"x"));
    a.SetAtGrow(3, L"d");
    EXPECT_EQ(4, a.GetSize());
    EXPECT_TRUE(a[1].IsEmpty());
    // Beyond the end the array grows first: size 4 becomes 7, with indexes 4 and 5 as fillers.
    a.InsertAt(6, L"g");
    EXPECT_EQ(7, a.GetSize());
    a.InsertAt(0, L"first", 2);
    EXPECT_EQ(a[1], L"first");
    EXPECT_EQ(a[2], L"x");
    EXPECT_THROW(a.GetAt(9), CInvalidArgException);
    // Nine elements now: index 8 exists, but two from there run past the end.
    EXPECT_THROW(a.RemoveAt(8, 2), CInvalidArgException);
    a.RemoveAt(0, 2);
    EXPECT_EQ(a[0], L"x");

    CUIntArray other;
    other.Add(1);
    other.Add(2);
    CUIntArray both;
    both.Add(0);
    // Append returns the index of the first added element, the old size 1.
    EXPECT_EQ(1, both.Append(other));
    EXPECT_EQ(3, both.GetSize());
    EXPECT_THROW(both.SetAt(3, 9), CInvalidArgException);
}

// An element of the array passed back to it survives the storage moving.
TEST(CArray, OwnElementsAsArguments)
{
    const CString text(std::wstring(40, L'x'));
    CStringArray a;
    a.Add(text);
    for (int i = 0; i < 20; ++i)
        a.Add(a[0]);
    a.SetAtGrow(100, a[1]);
    // SetAtGrow left 101 elements, so this fills 150 to 152 and makes the size 153.
    a.InsertAt(150, a[2], 3);
    const INT_PTR before = a.GetSize();
    EXPECT_EQ(before, a.Append(a));
    ASSERT_EQ(2 * before, a.GetSize());
    // The last index, 153 + 152 = 305, is the final element of the doubled array.
    for (INT_PTR i : {INT_PTR(0), INT_PTR(20), INT_PTR(100), INT_PTR(152), before + 152})
        EXPECT_EQ(a[i], text) << i;
    EXPECT_TRUE(a[99].IsEmpty());
}

} // namespace
