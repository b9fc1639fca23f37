/*
 * Parses bracketed text into trees and compares them, written out as strings by Dump, with
 * expected strings or with the result of a plain recursive parser. The same text goes through two
 * forms, Nst_E built from wide text and Nst_Tree built from UTF-16 units, and ToElement turns the
 * second into the first so that one Dump serves both. Other tests cover keywords, searches,
 * out-of-range children and the nesting bound. The last two compare the readers of number lists
 * with the text helpers, bit for bit for doubles.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "meshio/Nst_E.h"
#include "meshio/RangeNumbers.h"
#include "system/Brackets.h"
#include "system/NumberText.h"
#include "tests/meshio/MeshTestUtil.h"

namespace {

// The tree written out: text in quotes, children in brackets.
std::wstring Dump(const Nst_E& e)
{
    // A leaf is just its quoted text; "a{b}" gives ''['a'['b']]. Dump recurses once per level, so
    // it suits shallow trees only.
    std::wstring out = L"'" + e.Text() + L"'";
    if (e.GetChildCount()) {
        out += L"[";
        for (const Nst_E& c : e.Children())
            out += Dump(c);
        out += L"]";
    }
    return out;
}

// The straightforward recursive parser, with strings read as text: the
// oracle of the iterative one.
wchar_t CloserOf(wchar_t c) { return BracketPartner(c) ? BracketPartner(c) : c; }

// All levels share pos, so when a block returns, its caller goes on right behind it. Each block
// becomes a head holding the text before the opener, with the body as its one child.
Nst_E RecursiveBuild(const std::wstring& text, wchar_t closing, const std::wstring& openers, size_t& pos)
{
    Nst_E result;
    std::wstring acc;
    const bool quoteOpens = openers.find(L'"') != std::wstring::npos;
    while (pos < text.size()) {
        const wchar_t c = text[pos++];
        // The closer is tested before the openers; otherwise a character that is its own partner,
        // such as '|', would open a new block instead of closing this one. Only here does an
        // element get its text, the part after its last block.
        if (c == closing) {
            result.SetText(acc);
            return result;
        }
        if (openers.find(c) != std::wstring::npos) {
            // The text so far goes to the head, and acc starts anew, so text between two blocks
            // belongs to the second head.
            Nst_E head(acc);
            acc.clear();
            head.AddChild(RecursiveBuild(text, CloserOf(c), openers, pos));
            result.AddChild(head);
            continue;
        }
        acc += c;
        // Inside a string, brackets are plain text. The string ends with its closing quote, or
        // before a line break, which is left for the outer loop. None of this applies when the
        // quote is itself an opener.
        if (c == L'"' && !quoteOpens)
            while (pos < text.size()) {
                const wchar_t s = text[pos];
                if (s == L'\r' || s == L'\n')
                    break;
                acc += s;
                ++pos;
                if (s == L'"')
                    break;
            }
    }
    // The text ran out before the closer: the children stay, but the text gathered since the last
    // block is dropped.
    return result;
}

Nst_E Recursive(const std::wstring& text, const std::wstring& openers)
{
    size_t pos = 0;
    // With 0 as closer the top level runs to the end of any text without a zero character, so the
    // root's own text stays empty.
    return RecursiveBuild(text, 0, openers, pos);
}

} // namespace

TEST(NstETest, ParsesBlocksAsHeadsAndBodies)
{
    // In the second case " tail" vanishes, because the root never meets a closer. In "x { y { z }
    // w" the inner block is complete, but " w" is lost with the unclosed outer body.
    struct Case {
        const wchar_t* text;
        const wchar_t* openers;
        const wchar_t* tree;
    } cases[] = {
        {L"no blocks at all", L"{[", L"''"},
        {L"a { b } c { d } tail", L"{", L"''['a '[' b ']' c '[' d ']]"},
        {L"x { y { z } w", L"{", L"''['x '[''[' y '[' z ']]]]"},     // unclosed: empty body text
        {L"} a { b ] c }", L"{[", L"''['} a '[' b ] c ']]"},       // stray closers are text
        {L"p ( q [ r ) s ] )", L"([", L"''['p '[' '[' q '[' r ) s ']]]]"},
        {L"a|b|c", L"|", L"''['a'['b']]"},                        // closes with itself
        {L"n \"x { y\" { v }", L"{", L"''['n \"x { y\" '[' v ']]"}, // string text
        {L"s \"open { t\n{ u }", L"{", L"''['s \"open { t\n'[' u ']]"}, // a string ends at its line
        {L"a\"b\"c", L"\"", L"''['a'['b']]"}, // '"' itself opens and closes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Dump(Nst_E_FromText(c.text, c.openers)), c.tree) << c.text;
        EXPECT_EQ(Dump(Nst_Tree(WideToUnits(c.text), c.openers).ToElement(0)), c.tree) << c.text;
    }
}

TEST(NstETest, BuildStopsAtTheClosingCharacterAndMovesThePosition)
{
    // Position 2 is just behind the first '{'. The body ends at the '}' at index 7, so the
    // position becomes 8 and "e" is not read.
    size_t pos = 2;
    const Nst_E body = Nst_E_Build(L"a{b{c}d}e", L'}', L"{", pos);
    EXPECT_EQ(Dump(body), L"'d'['b'['c']]");
    EXPECT_EQ(pos, 8u);
    // The length 5 is needed: without it the wide string would end at the zero, which is the
    // closer under test.
    pos = 0;
    EXPECT_EQ(Dump(Nst_E_Build(std::wstring(L"ab\0cd", 5), L'\0', L"{", pos)), L"'ab'");
}

TEST(NstETest, KeywordsAndNameTests)
{
    // 995 or 996 letters plus " end" make 999 and 1000 characters. The shorter text gives its last
    // word; the longer one comes back whole.
    const std::wstring words999 = std::wstring(995, L'x') + L" end";
    const std::wstring words1000 = std::wstring(996, L'x') + L" end";
    struct Case {
        std::wstring text;
        std::wstring keyword;
    } cases[] = {
        {L"  DEF box Shape ", L"Shape"},
        {L" \t\r\n ", L" \t\r\n "}, // white space only: itself, untrimmed
        {L"", L""},
        {L"a\tb\r\nc", L"c"},
        {words999, L"end"},
        {words1000, words1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Nst_E(c.text).GetKeyword(), c.keyword);
        EXPECT_EQ(UnitsToWide(Nst_KeywordOf(WideToUnits(c.text))), c.keyword);
    }
    // A name matches the last word or the entire text. The tail of a word is not enough, nor is a
    // first word followed by another.
    EXPECT_TRUE(Nst_E(L"tex TextureCoordinate").Matches(L"TextureCoordinate"));
    EXPECT_FALSE(Nst_E(L"tex TextureCoordinate").Matches(L"Coordinate"));
    EXPECT_TRUE(Nst_E(L"a b").Matches(L"a b")); // the whole text
    EXPECT_FALSE(Nst_E(L"Shape x").Matches(L"Shape"));
}

TEST(NstETest, ChildrenAndSearchOutOfRangeGiveEmptyElements)
{
    // The root has two children, the heads A and D; each block hangs below its head.
    // GetChildCount() is thus the first index out of range.
    const Nst_E root = Nst_E_FromText(L"A { B { C { } } } D { }", L"{");
    EXPECT_TRUE(root.GetChild(-1).IsEmpty());
    EXPECT_TRUE(root.GetChild(root.GetChildCount()).IsEmpty());
    EXPECT_EQ(root.Find(L"Missing").GetKeyword(), L"");
    // Pre-order: the first C is found; found heads carry their subtree.
    const Nst_E c = root.Find(L"C");
    EXPECT_EQ(c.GetKeyword(), L"C");
    EXPECT_EQ(c.GetChildCount(), 1);
    EXPECT_EQ(root.Find(std::wstring(L"D")).GetKeyword(), L"D");
    const Nst_Tree tree(WideToUnits(L"A { B { C { } } } D { }"), L"{");
    // Nodes are numbered in pre-order: root 0, A 1, its body 2, B 3, its body 4, C 5.
    EXPECT_EQ(tree.Find(0, u"C"), 5u);
    EXPECT_EQ(tree.Find(0, u"Missing"), Nst_Tree::kNone);
    // The root's children are 0 and 1, so 2 gives kNone.
    EXPECT_EQ(tree.Child(0, 2), Nst_Tree::kNone);
}

TEST(NstETest, IterativeParserEqualsTheRecursiveFormOnRandomTexts)
{
    // The fixed seed makes each run try the same texts, so a failure can be repeated.
    std::mt19937 rng(41);
    const std::wstring alphabet = L"{}[]()<>|ab \"\n";
    const std::wstring openerSets[] = {L"{[", L"{[(<", L"{", L"|{", L"\"{"};
    for (int round = 0; round < 3000; ++round) {
        std::wstring text;
        const int length = int(rng() % 60);
        for (int i = 0; i < length; ++i)
            text += alphabet[rng() % alphabet.size()];
        // The sets include '|', which closes itself, and '"', which turns the string rule off.
        const std::wstring& openers = openerSets[rng() % std::size(openerSets)];
        const Nst_E expected = Recursive(text, openers);
        const Nst_E got = Nst_E_FromText(text, openers.c_str());
        ASSERT_EQ(Dump(got), Dump(expected)) << text << " / " << openers;
        const Nst_Tree tree(WideToUnits(text), openers.c_str());
        ASSERT_EQ(Dump(tree.ToElement(0)), Dump(expected)) << text;
        // Both forms must agree on whether a name is found and, if so, on the whole subtree below
        // it. The blank tests keywords that are white space only.
        for (const wchar_t* name : {L"a", L"b", L"ab", L" "}) {
            const Nst_E* found = got.FindRef(name);
            const uint32_t n = tree.Find(0, WideToUnits(name));
            ASSERT_EQ(found == nullptr, n == Nst_Tree::kNone) << text;
            if (found) {
                ASSERT_EQ(Dump(*found), Dump(tree.ToElement(n))) << text;
            }
        }
    }
}

TEST(NstETest, NestingUpToTheBoundKeepsEveryBlockDeeperGivesNoTree)
{
    // Every brace opens a block and none closes.
    const std::wstring deepest(kMaxNestDepth, L'{');
    Nst_E root = Nst_E_FromText(deepest, L"{");
    Nst_E copy = root; // deep copy, destroyed at the end: no recursion either
    const Nst_E* e = &copy;
    size_t depth = 0;
    while (e->GetChildCount()) {
        e = &e->Children()[0];
        ++depth;
    }
    // Each block adds a head and a body, hence two steps down per brace, and the root makes one
    // node more: two braces would give depth 4 and 5 nodes. The walk is a loop, since Dump would
    // recurse through all these levels.
    EXPECT_EQ(depth, 2 * kMaxNestDepth);
    const Nst_Tree tree(WideToUnits(deepest), L"{");
    EXPECT_FALSE(tree.TooDeep());
    EXPECT_EQ(tree.NodeCount(), 2 * kMaxNestDepth + 1);

    // One level more, or a million: the root alone, at once and without
    // memory for the levels read.
    for (size_t n : {kMaxNestDepth + 1, size_t(1000000)}) {
        // The complete block "a{b}" in front shows that blocks finished before the bound was
        // passed are given up too.
        const std::wstring text = L"a{b}" + std::wstring(n, L'[') + L"x";
        EXPECT_EQ(Dump(Nst_E_FromText(text, L"{[")), L"''") << n;
        const Nst_Tree deep(WideToUnits(text), L"{[");
        EXPECT_TRUE(deep.TooDeep()) << n;
        EXPECT_EQ(deep.NodeCount(), 1u) << n;
        EXPECT_EQ(deep.Find(0, u"a"), Nst_Tree::kNone);
        // The closer ')' does not occur, so even without a tree the position must end up behind
        // the whole text.
        size_t pos = 0;
        EXPECT_EQ(Dump(Nst_E_Build(text, L')', L"[", pos)), L"''") << n;
        EXPECT_EQ(pos, text.size());
    }
}

TEST(NstETest, RangeNumbersReadAsTheTextHelpers)
{
    // Overflow, underflow, hex, doubled signs, junk after digits, and integers one beyond either
    // end of the 32-bit range. The expected values come from the helpers, so the test shows
    // agreement, not which value is right.
    const std::wstring text = L"1e400 -0 +.5 0x1p3 inf nan 1.5abc 1e +-1 --1 . 1,2 -1e-320 2147483648 "
                              L"-2147483649 99999999999999999999 +7 0012 -.25e+2 1e-400 3.000000000000000444";
    const std::wstring delimiters = L", \t\r\n";
    const std::vector<double> want = ToDoubleArray(text, delimiters);
    const std::vector<double> got = RangeToDoubles(std::wstring_view(text), ", \t\r\n");
    ASSERT_EQ(got.size(), want.size());
    // Bytes are compared because NaN never equals itself and == takes -0 for 0.
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(std::memcmp(&got[i], &want[i], sizeof(double)) == 0) << i << ": " << got[i] << " vs " << want[i];
    EXPECT_EQ(RangeToInts(std::wstring_view(text), ", \t\r\n"), ToIntArray(text, delimiters));
    const std::u16string units = WideToUnits(text);
    EXPECT_EQ(RangeToInts(std::u16string_view(units), ", \t\r\n"), ToIntArray(text, delimiters));
}

// The list readers over wide texts and Latin-1 bytes give ToIntArray's,
// ToDouble2Array's and ToDouble3Array's lists, quotes (which join tokens)
// and characters from U+0080 to U+00FF included.
TEST(NstETest, TextListsReadAsTheTextHelpers)
{
    const std::wstring delimiters = L", \t\r\n";
    // The split literals keep a hex escape from swallowing the digit after it. The second text has
    // 13 tokens, so its last pair and its last triple are incomplete.
    const std::wstring texts[] = {L"0 1 2 -1 3,4,5,-1, 6\t7\r\n8 -1",
                                  L"1e400 -0 +.5 0x1p3 inf nan 1.5abc 1e +-1 . 2147483648 -2147483649 7",
                                  L"1 \"2 3\" 4 5 6 7",
                                  L"1 '2, 3' 4 5 6",
                                  L"1 \x85" L"2 \xA0" L"3 4\xE9 5 6",
                                  L"",
                                  L",,, ,",
                                  L"0.8,0.8,0.8"};
    for (const std::wstring& text : texts) {
        SCOPED_TRACE(testing::PrintToString(std::string(text.begin(), text.end())));
        // Each character becomes one byte without loss, as none of the texts goes beyond U+00FF.
        std::basic_string<unsigned char> bytes(text.begin(), text.end());
        const std::wstring_view wide(text);
        const std::basic_string_view<unsigned char> narrow(bytes);
        const std::vector<int> ints = ToIntArray(text, delimiters);
        EXPECT_EQ(TextToIntArray(wide, ", \t\r\n"), ints);
        EXPECT_EQ(TextToIntArray(narrow, ", \t\r\n"), ints);
        // Wide and narrow readers are both held against the one list the helper makes, by bits, so
        // NaN and -0 count as well.
        const std::vector<Vector3<double>> three = ToDouble3Array(text, delimiters);
        EXPECT_TRUE(meshtest::SameList3(TextToDouble3Array(wide, ", \t\r\n"), three));
        EXPECT_TRUE(meshtest::SameList3(TextToDouble3Array(narrow, ", \t\r\n"), three));
        const std::vector<Vector2<double>> two = ToDouble2Array(text, delimiters);
        EXPECT_TRUE(meshtest::SameList2(TextToDouble2Array(wide, ", \t\r\n"), two));
        EXPECT_TRUE(meshtest::SameList2(TextToDouble2Array(narrow, ", \t\r\n"), two));
    }
}
