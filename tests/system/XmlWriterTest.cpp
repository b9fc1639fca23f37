/*
 * Pins the exact characters the XML writer puts out in two shapes: the indented lines of
 * CreateElement, which the Document calls set below a declaration, and the one-line text of
 * ToText. The cases build small Xml_E trees, or feed a tree sink, and compare the result with
 * literals, so the tabs inside tags, the quote style and the line ends are part of the contract.
 * One case goes the other way and parses the output again. The cases share no state, so their
 * order does not matter.
 */
#include <gtest/gtest.h>

#include "system/Xml_Out.h"
#include "system/Xml_Read.h"

namespace {

using Lines = std::vector<std::wstring>;

TEST(XmlWriter, DocumentGoldenBytes)
{
    Xml_E a(L"a", L"t");
    a.AddAttribute(L"x", L"1");
    a.AddChild(Xml_E(L"b"));
    Xml_E note;
    Xml_MakeComment(note, L"note");
    a.AddChild(note);
    EXPECT_EQ(Xml_Out::DocumentUtf8(a), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                        "<a\tx=\"1\"\t>t\r\n"
                                        "\t<b\t/>\r\n"
                                        "\t<!--\tnote\t-->\r\n"
                                        "\t</a>\r\n");
    // UTF-8 without a byte-order mark.
    EXPECT_EQ(Xml_Out::DocumentUtf8(Xml_E(L"\x00E4")), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<\xC3\xA4\t/>\r\n");
    // A nameless element gives no lines, not even for its text, so the declaration stands alone.
    EXPECT_EQ(Xml_Out::DocumentLines(Xml_E(L"", L"lost")), Lines{kXmlDeclaration});
}

TEST(XmlWriter, ElementLines)
{
    Xml_E leaf(L"e", L"text");
    EXPECT_EQ(Xml_Out::CreateElement(leaf, 2), Lines{L"\t\t<e\t>text</e>"});
    EXPECT_EQ(Xml_Out::CreateElement(Xml_E(L"e"), 1), Lines{L"\t<e\t/>"});
    EXPECT_TRUE(Xml_Out::CreateElement(Xml_E(L"", L"t"), 0).empty());

    // Twenty levels: indent stops at 13 tabs, closing tags one level deeper.
    Xml_E chain(L"n19");
    // Builds from the inside out: n19 is wrapped in n18, then n17, down to n0. The moved-from
    // chain is assigned again at the end of a pass, so the next pass moves a valid element.
    for (int i = 18; i >= 0; --i) {
        Xml_E up(L"n" + std::to_wstring(i));
        up.AddChild(std::move(chain));
        chain = std::move(up);
    }
    const Lines lines = Xml_Out::CreateElement(chain, 0);
    // n0 to n18 take an opening and a closing line, the childless n19 takes one: 2 x 19 + 1 = 39.
    ASSERT_EQ(lines.size(), 39u);
    EXPECT_EQ(lines[13], std::wstring(13, L'\t') + L"<n13\t>");
    EXPECT_EQ(lines[19], std::wstring(13, L'\t') + L"<n19\t/>");
    EXPECT_EQ(lines[38], L"\t</n0>");
    EXPECT_EQ(lines[37], L"\t\t</n1>");
}

TEST(XmlWriter, CommentChildrenAreCommentedOut)
{
    Xml_E c;
    Xml_MakeComment(c, L"c");
    c.AddChild(Xml_E(L"k"));
    // The whole comment is one entry of the list, with its line breaks inside. XML comments cannot
    // nest, so the child goes into a second comment after the first.
    EXPECT_EQ(Xml_Out::CreateElement(c, 1), Lines{L"\t<!--\tc\t-->\r\n\t<!--\r\n\t\t<k\t/>\r\n\t\t-->"});
}

TEST(XmlWriter, TextAndValuesAreEscaped)
{
    // The file form changes to single quotes once the value holds a double quote, and then has to
    // escape apostrophes. ToText stays with double quotes and escapes those instead.
    const struct {
        const wchar_t* value;
        const wchar_t* line;   // file form
        const wchar_t* oneLine; // ToText
    } rows[] = {
        {L"plain", L"<e\ta=\"plain\"\t/>", L"<e\ta=\"plain\"\t/>"},
        {L"say \"hi\"", L"<e\ta='say \"hi\"'\t/>", L"<e\ta=\"say &quot;hi&quot;\"\t/>"},
        {L"it's \"x\"", L"<e\ta='it&apos;s \"x\"'\t/>", L"<e\ta=\"it's &quot;x&quot;\"\t/>"},
        {L"\"><script>&", L"<e\ta='\"&gt;&lt;script&gt;&amp;'\t/>", L"<e\ta=\"&quot;&gt;&lt;script&gt;&amp;\"\t/>"},
    };
    for (const auto& r : rows) {
        Xml_E e(L"e");
        e.AddAttribute(L"a", r.value);
        EXPECT_EQ(Xml_Out::CreateElement(e, 0), Lines{r.line}) << r.value;
        EXPECT_EQ(e.ToText(), r.oneLine) << r.value;
    }
    Xml_E t(L"t", L"a<b & \"c\">");
    EXPECT_EQ(Xml_Out::CreateElement(t, 0), Lines{L"<t\t>a&lt;b &amp; &quot;c&quot;&gt;</t>"});
    EXPECT_EQ(Xml_EscapeText(L"x'y"), L"x'y");
    EXPECT_EQ(Xml_EscapeValue(L"x'y\"", L'\''), L"x&apos;y\"");
}

// Characters XML 1.0 forbids even as references (control characters of a
// name read from a model file) become U+FFFD in values, texts and at the
// ends of a text, in the tree form and the stream form alike; tab, CR and
// LF stay.
TEST(XmlWriter, ForbiddenCharactersBecomeReplacementCharacters)
{
    // The rows hold std::wstring because one value has a NUL inside, which needs an explicit
    // length. The literal with \x01 is split in two, since the hex escape would otherwise swallow
    // the b.
    const struct {
        std::wstring value;
        std::wstring written;
    } rows[] = {
        {std::wstring(L"a\x01" L"b", 3), L"a\uFFFDb"},
        {std::wstring(L"n\0l", 3), L"n\uFFFDl"},
        {L"\x1F\x7F\x85", L"\uFFFD\x7F\x85"},
        {L"x\uFFFEy\uFFFF", L"x\uFFFDy\uFFFD"},
        {L"t\tc\rl\n", L"t\tc\rl\n"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(Xml_EscapeText(r.value), r.written);
        EXPECT_EQ(Xml_EscapeValue(r.value, L'"'), r.written);
    }
    // At the ends of a text: vertical tab and form feed count as white
    // space there, and a reference to them is no better.
    EXPECT_EQ(Xml_E(L"t", L"\va\f").ToText(), L"<t\t>\uFFFDa\uFFFD</t>");
    // The sink takes the element as a sequence of calls, and the result is read after Close. The
    // element fits on one line, so it is the last line of the document.
    Xml_TreeSink tree;
    tree.Open(L"t");
    tree.Attribute(L"a", L"\x02");
    tree.Text(L"\x03");
    tree.Close();
    EXPECT_EQ(Xml_Out::DocumentLines(tree.Result()).back(), L"<t\ta=\"\uFFFD\"\t>\uFFFD</t>");
}

TEST(XmlWriter, WhiteSpaceAtTheEndsOfATextReadsBack)
{
    // The reader trims white space around a text; written as references it
    // stays part of the text.
    for (const wchar_t* text : {L" x", L"x\t", L"\r\n x y \n", L"\x3000a\x3000", L" "}) {
        Xml_E e(L"t", text);
        const Xml_E back = Xml_ParseDocument(e.ToText());
        EXPECT_EQ(back.Text(), text) << e.ToText();
        // The file form has to read back too. Its leading tab and the enclosing r show that white
        // space around the element does not leak into the text.
        EXPECT_EQ(Xml_ParseDocument(L"<r>" + Xml_Out::CreateElement(e, 1)[0] + L"</r>").Children().at(0).Text(), text);
    }
    EXPECT_EQ(Xml_E(L"t", L" a b ").ToText(), L"<t\t>&#x20;a b&#x20;</t>");
}

TEST(XmlWriter, RawTextStandsAsMarkup)
{
    Xml_E coords(L"coordinates");
    coords.AddChild(Xml_E(L"x", L"1"));
    Xml_E vertex(L"vertex");
    vertex.SetRawText(L"\t" + coords.ToText() + L"\t");
    EXPECT_EQ(Xml_Out::CreateElement(vertex, 0),
              Lines{L"<vertex\t>\t<coordinates\t>\t\t<x\t>1</x>\t</coordinates>\t</vertex>"});
    // Setting plain text drops the raw mark, so markup given this way is escaped again.
    vertex.SetText(L"<y/>");
    EXPECT_FALSE(vertex.IsRawText());
    EXPECT_EQ(vertex.ToText(), L"<vertex\t>&lt;y/&gt;</vertex>");
}

TEST(XmlWriter, OneLineForms)
{
    Xml_E a(L"a");
    a.AddChild(Xml_E(L"b"));
    EXPECT_EQ(a.ToText(), L"<a\t>\t\t<b\t/>\t</a>");
    a.SetText(L"t");
    a.AddChild(Xml_E(L"c", L"u"));
    EXPECT_EQ(a.ToText(), L"<a\t>t\t\t<b\t/>\t<c\t>u</c>\t</a>");
    EXPECT_EQ(a.ChildrenToText(), L"<b\t/>\t<c\t>u</c>");
    EXPECT_EQ(Xml_E(L"e").ChildrenToText(), L"");

    // Unlike CreateElement, the one-line form keeps the content of a nameless element and leaves
    // out just its tags.
    Xml_E nameless(L"", L"x<y");
    EXPECT_EQ(nameless.ToText(), L"x&lt;y");
    Xml_E group(L"");
    group.AddChild(Xml_E(L"p"));
    group.AddChild(Xml_E(L"q"));
    EXPECT_EQ(group.ToText(), L"<p\t/>\t<q\t/>");

    Xml_E c;
    Xml_MakeComment(c, L"n");
    EXPECT_EQ(c.ToText(), L"<!--\tn\t-->");
    c.AddChild(Xml_E(L"k"));
    EXPECT_EQ(c.ToText(), L"<!--\tn\t-->\r\n<!--<k\t/>-->");
}

} // namespace
