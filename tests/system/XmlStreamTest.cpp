#include <gtest/gtest.h>

#include <random>

#include "system/Xml_Out.h"
#include "tests/common/Scratch.h"

namespace {

// Texts with what the line rules treat apart: white space at the ends,
// markup characters, quotes, tabs and line breaks, a letter beyond ASCII.
std::wstring RandomText(std::mt19937& rng, bool withQuote)
{
    static const std::wstring alphabet = L"ab \t\r\n&<>'\"\x00E4\x3042-";
    std::wstring text;
    const int n = int(rng() % 9);
    for (int i = 0; i < n; ++i) {
        const wchar_t c = alphabet[rng() % alphabet.size()];
        if (c != L'"' || withQuote)
            text += c;
    }
    return text;
}

// A random element; quoted marks whether values may hold a double quote
// (only values written whole may: a streamed value always stands in double
// quotes).
Xml_E RandomTree(std::mt19937& rng, int depth, bool quoted)
{
    if (rng() % 8 == 0) {
        Xml_E comment;
        comment.SetComment(L"c" + std::to_wstring(rng() % 100));
        return comment;
    }
    Xml_E e(L"e" + std::to_wstring(rng() % 5));
    const int attributes = int(rng() % 3);
    for (int i = 0; i < attributes; ++i)
        e.AddAttribute(L"a" + std::to_wstring(i), RandomText(rng, quoted));
    if (rng() % 2)
        e.SetText(RandomText(rng, true));
    const int children = depth > 15 ? 0 : int(rng() % 4);
    for (int i = 0; i < children; ++i)
        e.AddChild(RandomTree(rng, depth + 1, quoted));
    return e;
}

// The tree handed to a sink in pieces chosen at random: whole elements,
// or open tags with whole or piecewise values, texts cut anywhere
// (white space runs too), dissolved wrappers, children and a close.
void Feed(Xml_Sink& out, const Xml_E& e, std::mt19937& rng)
{
    if (e.IsComment() || rng() % 4 == 0)
        return out.Element(e);
    const bool wrapped = rng() % 6 == 0;
    if (wrapped)
        out.Open(L"");
    out.Open(e.Name());
    for (const Xml_Attribute& a : e.Attributes()) {
        const std::wstring value = a.Value();
        if (value.find(L'"') != std::wstring::npos || rng() % 2) {
            out.Attribute(a.Name(), value);
            continue;
        }
        out.AttributeBegin(a.Name());
        for (size_t at = 0; at < value.size();) {
            const size_t n = 1 + rng() % 3;
            out.AttributeMore(std::wstring_view(value).substr(at, n));
            at += n;
        }
        out.AttributeEnd();
    }
    const std::wstring text = e.GetText();
    for (size_t at = 0; at < text.size();) {
        const size_t n = rng() % 4;
        out.Text(std::wstring_view(text).substr(at, n));
        at += n;
    }
    for (const Xml_E& c : e.Children())
        Feed(out, c, rng);
    out.Close();
    if (wrapped)
        out.Close();
}

// Random trees written by the tree writer and streamed in random pieces
// give the same bytes; the tree sink builds the same tree.
TEST(XmlStream, RandomTreesGiveTheTreeWritersBytes)
{
    ScratchFolder dir;
    const std::wstring path = dir.WidePath("/out.xml");
    std::mt19937 rng(7);
    // Each file holds some random trees below one root (a file is synced
    // on commit, which takes its time).
    for (int round = 0; round < 10; ++round) {
        Xml_E tree = RandomTree(rng, 0, round % 2 == 0);
        for (int i = 0; i < 12 && !tree.IsComment(); ++i)
            tree.AddChild(RandomTree(rng, 1, round % 2 == 0));
        const std::string expected = Xml_Out::DocumentUtf8(tree);

        Xml_OutStream stream;
        ASSERT_TRUE(stream.Begin(path));
        Feed(stream, tree, rng);
        ASSERT_TRUE(stream.Commit());
        ASSERT_EQ(expected, ReadSysFile(dir.Path() + "/out.xml")) << "round " << round;

        Xml_TreeSink built;
        Feed(built, tree, rng);
        ASSERT_EQ(expected, Xml_Out::DocumentUtf8(built.Result())) << "round " << round;
    }
}

// Open tags left open are closed by Commit; an empty element opened and
// closed at once is "/>", a text alone closes on its line.
TEST(XmlStream, CommitClosesWhatIsOpen)
{
    ScratchFolder dir;
    Xml_OutStream out;
    ASSERT_TRUE(out.Begin(dir.WidePath("/a.xml")));
    out.Open(L"a");
    out.Open(L"b");
    out.Close();
    out.Open(L"c");
    out.Text(L" x ");
    out.Close();
    out.Open(L"d");
    ASSERT_TRUE(out.Commit());
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a\t>\r\n\t<b\t/>\r\n\t<c\t>&#x20;x&#x20;</c>\r\n"
              "\t<d\t/>\r\n\t</a>\r\n",
              ReadSysFile(dir.Path() + "/a.xml"));
}

// A file that cannot be written is reported, and an old file stays whole.
TEST(XmlStream, UnwritableTargetsAreReported)
{
    ScratchFolder dir;
    Xml_OutStream missing;
    EXPECT_FALSE(missing.Begin(dir.WidePath("/no/such/folder/a.xml")));
    missing.Open(L"a");
    EXPECT_FALSE(missing.Commit());

    WriteSysFile(dir.Path() + "/ro.xml", "old");
    RunSh("chmod a-w \"$0\"", {dir.Path() + "/ro.xml"});
    Xml_OutStream readOnly;
    readOnly.Begin(dir.WidePath("/ro.xml"));
    readOnly.Open(L"a");
    EXPECT_FALSE(readOnly.Commit());
    EXPECT_EQ("old", ReadSysFile(dir.Path() + "/ro.xml"));
}

} // namespace
