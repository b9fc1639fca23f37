#include <gtest/gtest.h>

#include "platform/Utf8.h"
#include "system/ReadFailure.h"
#include "system/Xml_Out.h"
#include "system/Xml_Read.h"

namespace {

// Name, attributes and texts of a subtree in one line, for comparing trees.
std::wstring TreeOutline(const Xml_E& e)
{
    std::wstring s = e.GetName();
    for (int i = 0; i < e.GetAttributeCount(); ++i)
        s += L" " + e.GetAttribute(i).GetName() + L"=" + e.GetAttribute(i).GetValue();
    if (!e.GetText().empty())
        s += L" '" + e.GetText() + L"'";
    if (e.GetChildCount() > 0) {
        s += L" [";
        for (int i = 0; i < e.GetChildCount(); ++i)
            s += (i ? L", " : L"") + TreeOutline(e.GetChild(i));
        s += L"]";
    }
    return s;
}

TEST(XmlReader, EdgeTable)
{
    const struct {
        const wchar_t* text;
        const wchar_t* outline;
    } rows[] = {
        // Declaration first: the root element is the result.
        {L"<?xml version=\"1.0\"?>\r\n<r a=\"1\"><b/>\r\n</r>", L"r a=1 [b]"},
        {L"\xFEFF<r/>", L"r"},
        // A ">" inside a quoted value does not end the tag.
        {L"<r t=\"x>y\" u='p>q' v = \"a>\"><b/></r>", L"r t=x>y u=p>q = [b]"},
        // End tags close only their own element: "</ab>" is not a's end.
        {L"<r><a>t</ab><b/></a><c/></r>", L"r [a 't' [b], c]"},
        // A missing end tag: the enclosing element's end tag ends it.
        {L"<r><a><b/></r>", L"r [a [b]]"},
        // Texts after the first child are kept.
        {L"<a>one<b/>two <c/>\r\n three</a>", L"a 'one two three' [b, c]"},
        {L"<a>  \r\n\t<b/>  </a>", L"a [b]"},
        // Entities and character references are decoded once.
        {L"<a t=\"&lt;&amp;&#65;&#x42;&bogus;&#0;\">x &gt; y &amp;lt;</a>", L"a t=<&AB&bogus;&#0; 'x > y &lt;'"},
        // CDATA is read as a child element.
        {L"<a>t<![CDATA[x y]]></a>", L"a 't' [![CDATA[x]"},
        // Unquoted values, "/" cuts them, tokens without "=" are ignored.
        {L"<a x=b flag y=c/d z='say \"hi\"'/>", L"a x=b y=c z=say \"hi\""},
        // Trailing processing instructions and comments do not replace the root.
        {L"<?xml version=\"1.0\"?><r/><?pi a=\"1\"?>", L"r"},
        {L"<r/>\r\n<!-- end -->", L"r"},
        {L"<?xml version=\"1.0\"?><!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
         L"\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\r\n<svg w=\"1\"><g/></svg><!-- end --><?pi?>",
         L"svg w=1 [g]"},
        // A DOCTYPE, comment or processing instruction first, without a
        // declaration in front: the element is still the root.
        {L"<!DOCTYPE r><r><a/><b/></r>", L"r [a, b]"},
        {L"<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"x.dtd\">\r\n<svg w=\"1\"><g/></svg>", L"svg w=1 [g]"},
        {L"<!-- c --><!DOCTYPE r><r><a/></r>", L"r [a]"},
        {L"<?pi x=\"1\"?><!DOCTYPE r><r><a/></r>", L"r [a]"},
        {L"<!-- c --><r><a/></r>", L"r [a]"},
        // A DOCTYPE with nothing after it.
        {L"<?xml version=\"1.0\"?><!DOCTYPE x>", L""},
        {L"<!DOCTYPE x>", L""},
        // Unclosed "<", "<!--" and "<?" end reading.
        {L"<r><a>x</a><b", L"r [a 'x']"},
        {L"<r><a/><!-- never closed <c/></r>", L"r [a]"},
        {L"<r><a/><?pi <c/></r>", L"r [a]"},
        {L"<r><a/>", L"r [a]"},
        // Stray end tags and "<" that starts no tag.
        {L"</x><r>1 < 2 <a/></q></r>", L"r '1 < 2' [a]"},
        // No element at all.
        {L"", L"root"},
        {L"no markup", L"root"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(TreeOutline(Xml_ParseDocument(r.text)), r.outline) << r.text;
}

TEST(XmlReader, EscapedNamesRoundTrip)
{
    const std::wstring hostile = L"\"><script>alert('x&y')</script>";
    Xml_E doc(L"doc", hostile);
    doc.AddAttribute(L"name", hostile);
    doc.AddAttribute(L"both", L"a\"b'c");
    Xml_E child(L"c");
    child.AddAttribute(L"v", L"<");
    doc.AddChild(child);
    const std::string bytes = Xml_Out::DocumentUtf8(doc);
    EXPECT_EQ(bytes.find("<script"), std::string::npos);
    const Xml_E back = Xml_ParseDocument(Utf8ToWide(bytes));
    EXPECT_EQ(TreeOutline(back), TreeOutline(doc));
    EXPECT_EQ(TreeOutline(Xml_ParseDocument(L"<r>" + doc.ToText() + L"</r>").GetChild(0)), TreeOutline(doc));
}

TEST(XmlReader, CommentKeepsItsTextThroughRoundTrips)
{
    Xml_E doc = Xml_ParseDocument(L"<r><!--note--><!--\ttabbed\t--></r>");
    ASSERT_EQ(doc.GetChildCount(), 2);
    EXPECT_EQ(doc.GetChild(0).GetText(), L"\tnote\t");
    EXPECT_EQ(doc.GetChild(1).GetText(), L"\ttabbed\t");
    for (int round = 0; round < 3; ++round)
        doc = Xml_ParseDocument(Utf8ToWide(Xml_Out::DocumentUtf8(doc)));
    EXPECT_EQ(doc.GetChild(0).GetText(), L"\tnote\t");
    EXPECT_EQ(doc.GetChild(1).GetText(), L"\ttabbed\t");
}

std::wstring Nested(int depth)
{
    std::wstring s;
    for (int i = 0; i < depth; ++i)
        s += L"<e>";
    for (int i = 0; i < depth; ++i)
        s += L"</e>";
    return s;
}

TEST(XmlReader, NestingDeeperThan1000Fails)
{
    const Xml_E ok = Xml_ParseDocument(Nested(1000));
    EXPECT_EQ(ok.GetName(), L"e");
    EXPECT_TRUE(Xml_ParseDocument(Nested(1001)).IsEmpty());
    // Far deeper than any stack would take: still a plain failure.
    EXPECT_TRUE(Xml_ParseDocument(std::wstring(200000, L'x').replace(0, 0, Nested(100000))).IsEmpty());
}

namespace {

struct XmlLimitsScope {
    explicit XmlLimitsScope(const Xml_Limits& limits) : old(Xml_GetLimits()) { Xml_SetLimits(limits); }
    ~XmlLimitsScope() { Xml_SetLimits(old); }
    Xml_Limits old;
};

// The outline of the UTF-8 document read in place (walked when names are
// given), and the reason told.
std::wstring ReadBounded(const std::string& text, const std::vector<std::wstring>& walk, std::wstring& why)
{
    ReadFailureScope scope;
    const auto bytes = reinterpret_cast<const unsigned char*>(text.data());
    const Xml_E doc = walk.empty() ? Xml_ReadBytes(bytes, text.size())
                                   : Xml_WalkBytes(bytes, text.size(), walk, [](Xml_E&&) {});
    why = scope.Failure().Text();
    return doc.IsEmpty() ? L"" : TreeOutline(doc);
}

} // namespace

// A tag's name or attribute (name, "=" and value) past the bound makes the
// document an empty element, wherever it stands, and tells why; one at the
// bound is read, and so is a text of any length.
TEST(XmlReader, TagTokensPastTheBoundFail)
{
    const XmlLimitsScope limits({16});
    const std::wstring past = L"XML: タグの名前か属性が 16 文字より長くなっています";
    const struct {
        std::string text;
        std::vector<std::wstring> walk;
        const wchar_t* outline;
        std::wstring why;
    } cases[] = {
        {"<r><p d=\"0123456789AB\"/></r>", {}, L"r [p d=0123456789AB]", L""},
        {"<r><p d=\"0123456789ABC\"/></r>", {}, L"", past + L"（要素 <p>）"},
        {"<r><p d=0123456789ABCDE/></r>", {}, L"", past + L"（要素 <p>）"},
        {"<r><p k=\"1\" d=\"01&amp;3456789ABC\"/></r>", {}, L"", past + L"（要素 <p>）"},
        {"<r><abcdefghijklmnopq/></r>", {}, L"", past},
        {"<?pi href=\"0123456789ABCDEF\"?><r/>", {}, L"", past + L"（要素 <pi>）"},
        // Outside the elements a walk keeps, as inside them.
        {"<r><q d=\"0123456789ABC\"/><p/></r>", {L"p"}, L"", past + L"（要素 <q>）"},
        {"<r><p><q d=\"0123456789ABC\"/></p></r>", {L"p"}, L"", past + L"（要素 <q>）"},
        {"<r>" + std::string(100, '7') + "</r>", {}, L"r '777", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::wstring why;
        EXPECT_EQ(ReadBounded(c.text, c.walk, why).substr(0, std::wcslen(c.outline)), c.outline);
        EXPECT_EQ(why, c.why);
    }
    EXPECT_TRUE(Xml_ParseDocument(L"<r a=\"0123456789ABCDEF\"/>").IsEmpty());
    EXPECT_EQ(TreeOutline(Xml_ParseTag(L"r a=\"0123456789AB\"")), L"r a=0123456789AB");
}

// At the default bound an attribute of a quarter GiB and more is refused,
// without a copy of its value.
TEST(XmlReader, AnAttributePastTheDefaultBoundFails)
{
    std::string text = "<svg><path d=\"";
    text.reserve(Xml_Limits{}.maxToken + 32);
    text.append(Xml_Limits{}.maxToken, '1').append("\"/></svg>");
    std::wstring why;
    EXPECT_EQ(ReadBounded(text, {}, why), L"");
    EXPECT_EQ(why, L"XML: タグの名前か属性が 268435456 文字より長くなっています（要素 <path>）");
}

TEST(XmlReader, ParseElementPositions)
{
    const std::wstring text = L"ab<x k=\"v\">t</x>cd<y";
    size_t pos = 0;
    const Xml_E x = Xml_ParseElement(text, pos, nullptr);
    EXPECT_EQ(TreeOutline(x), L"x k=v 't'");
    EXPECT_EQ(pos, text.find(L"</x>") + 3);
    ++pos;
    EXPECT_TRUE(Xml_ParseElement(text, pos, nullptr).IsEmpty());
    EXPECT_EQ(pos, text.find(L"<y"));
    pos = 0;
    EXPECT_EQ(Xml_ParseWithProgress(text, pos).GetName(), L"x");
}

TEST(XmlReader, TagHelpers)
{
    EXPECT_EQ(Xml_SplitTag(L"a  b='x y'/c\t\"q\"r"), (std::vector<std::wstring>{L"a", L"b='x y'", L"c", L"\"q\"r"}));
    size_t pos = 1;
    EXPECT_EQ(Xml_ReadQuoted(L"a'bc'd", L'\'', pos), L"'bc'");
    EXPECT_EQ(pos, 4u);
    pos = 1;
    EXPECT_EQ(Xml_ReadQuoted(L"a'bcd", L'\'', pos), L"'bcd");
    EXPECT_EQ(pos, 4u);
    pos = 0;
    EXPECT_EQ(Xml_ReadQuoted(L"a'b'", L'\'', pos), L"");
    EXPECT_EQ(Xml_NextTagName(L"x <abc d>", 0), L"abc");
    EXPECT_EQ(Xml_NextTagName(L"x </abc>", 0), L"");
    EXPECT_EQ(Xml_NextTagName(L"<!-- c -->", 0), L"!--");
    EXPECT_EQ(Xml_NextTagName(L"<abc", 0), L"abc");
    EXPECT_EQ(Xml_NextTagName(L"abc", 0), L"");
    pos = 0;
    EXPECT_TRUE(Xml_SkipToChar(L"ab>c", pos, L'>'));
    EXPECT_EQ(pos, 2u);
    EXPECT_FALSE(Xml_SkipToChar(L"ab>c", pos = 3, L'>'));
    EXPECT_EQ(pos, 3u);
    EXPECT_TRUE(Xml_IsCommentTag(L"!-- --"));
    EXPECT_TRUE(Xml_IsCommentTag(L"!----"));
    EXPECT_FALSE(Xml_IsCommentTag(L"!---"));
    EXPECT_TRUE(Xml_ParseTag(L"  ?xml a=1?  ").IsEmpty());
    EXPECT_TRUE(Xml_ParseTag(L"!-- x --").IsEmpty());
    EXPECT_EQ(TreeOutline(Xml_ParseTag(L"xml version=\"1.0\" encoding='UTF-8'")), L"xml version=1.0 encoding=UTF-8");
    EXPECT_EQ(Xml_DecodeEntities(L"&#x10FFFF;&#x110000;&#xD800;&quot&apos;"), L"\U0010FFFF&#x110000;&#xD800;&quot'");
}

TEST(XmlReader, DeclaredEncoding)
{
    const struct {
        const wchar_t* text;
        int code;
    } rows[] = {
        {L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 8},
        {L"<?xml version=\"1.0\" encoding=\"utf-16\"?>", 16},
        {L"<?xml version='1.0' encoding='Shift_JIS'?>", 74},
        {L"<?xml encoding UTF-8", 8},                  // no "=": the line's first 20 characters
        {L"<?xml version=\"1.0\" encoding \"UTF-8\"", 0}, // ... which do not hold it here
        {L"<?xml version=\"1.0\" encoding=\"ascii\"?><html><meta charset=\"Shift_JIS\">", 74},
        {L"#VRML V2.0 utf8", 8},
        {L"#X3D V3.0 utf8", 8},
        {L"#VRML V1.0 ascii", 0},
        {L"#VRML V2.0 UTF8", 0},
        {L"<svg/>", 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Xml_DeclaredEncoding(r.text), r.code) << r.text;

    std::vector<std::wstring> lines(9, L"filler");
    lines.push_back(L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_EQ(Xml_DeclaredEncodingOfLines(lines), 8);
    lines.insert(lines.begin(), L"filler");
    EXPECT_EQ(Xml_DeclaredEncodingOfLines(lines), 0);

    // The CString form splits at CR LF and knows only the declaration.
    EXPECT_EQ(Xml_DeclaredEncodingCS(CString(L"a\r\nb\r\n<?xml encoding=\"utf-8\"?>")), 8);
    EXPECT_EQ(Xml_DeclaredEncodingCS(CString(L"<html><meta charset=\"utf-8\">")), 0);
    std::wstring eleven;
    for (int i = 0; i < 10; ++i)
        eleven += L"x\r\n";
    EXPECT_EQ(Xml_DeclaredEncodingCS(CString(eleven + L"<?xml encoding=\"utf-8\"?>")), 0);
}

TEST(XmlReader, RootName)
{
    const struct {
        const wchar_t* text;
        const wchar_t* name;
    } rows[] = {
        {L"<?xml version=\"1.0\"?>\r\n<!DOCTYPE svg PUBLIC \"x\">\r\n<svg\r\nwidth=\"1\">", L"svg"},
        {L"<?xml version=\"1.0\"?><COLLADA xmlns=\"x\">", L"COLLADA"},
        {L"<?xml version=\"1.0\"?><amf>", L"amf"},
        {L"<amf>", L""},
        {L"<?xml version=\"1.0\"?> no tag", L""},
        {L"<?xml version=\"1.0\"", L""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Xml_RootName(r.text), r.name) << r.text;
}

} // namespace
