#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <random>

#include "platform/UtfBytes.h"
#include "system/TextFiles.h"
#include "system/Xml_Out.h"
#include "system/Xml_Read.h"
#include "system/Xml_Walk.h"
#include "tests/common/FillingFeed.h"
#include "tests/system/TempEnv.h"

namespace {

TEST(XmlFile, ExportWritesTheDocumentAndReadsBack)
{
    TempEnv env;
    Xml_E doc(L"doc", L"a<b");
    doc.AddAttribute(L"name", L"\x00FC");
    doc.AddChild(Xml_E(L"c"));
    const std::wstring path = env.Wide("/out.xml");
    ASSERT_TRUE(Xml_Out::ExportI(doc, path));
    const ByteVec bytes = ReadFileBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), Xml_Out::DocumentUtf8(doc));
    const Xml_E back = Xml_ReadFile(path);
    EXPECT_EQ(back.GetText(), L"a<b");
    EXPECT_EQ(back.GetAttributeValue(L"name"), L"\x00FC");
    EXPECT_EQ(back.GetChild(0).GetName(), L"c");
}

TEST(XmlFile, ExportReportsAFileThatCannotBeCreated)
{
    TempEnv env;
    EXPECT_FALSE(Xml_Out::ExportI(Xml_E(L"doc"), L""));
}

TEST(XmlFile, ReadFileDecodesByTheByteOrderMark)
{
    TempEnv env;
    const std::wstring path = env.Wide("/in.xml");
    const std::string utf16 = "\xFF\xFE" + WideToUtf16(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r a=\"\x00E9\"/>",
                                                       ByteOrder::LittleEndian);
    ASSERT_TRUE(WriteFileBytes(path, ByteVec(utf16.begin(), utf16.end())));
    EXPECT_EQ(Xml_ReadFile(path).GetAttributeValue(L"a"), L"\x00E9");
    EXPECT_EQ(Xml_ReadFile(env.Wide("/missing.xml")).GetName(), L"root");
}

// Name, attributes and texts of a subtree in one line, for comparing trees.
std::wstring Outline(const Xml_E& e)
{
    std::wstring s = L"<" + e.GetName();
    for (const Xml_Attribute& a : e.Attributes())
        s += L" " + a.Name() + L"=" + a.Value();
    s += L" '" + e.GetText() + L"'";
    for (const Xml_E& c : e.Children())
        s += Outline(c);
    return s + L">";
}

ByteVec Bytes(const std::string& s) { return ByteVec(s.begin(), s.end()); }

// 300 documents of up to 29 pieces each, picked at random.
template <size_t N> void AppendStrungDocuments(std::vector<std::string>& docs, const char* const (&pieces)[N], int seed)
{
    std::mt19937 random(seed);
    for (int k = 0; k < 300; ++k) {
        std::string doc;
        for (int i = int(random() % 30); i > 0; --i)
            doc += pieces[random() % N];
        docs.push_back(doc);
    }
}

TEST(XmlFile, ReadFileDetectsUtf16And32WithoutMark)
{
    TempEnv env;
    const std::wstring path = env.Wide("/in.xml");
    const std::wstring text = L"<?xml version=\"1.0\"?><r a=\"\x00E9\U0001F600\"><b>\x3042</b></r>";
    const std::wstring utf32 = L"<r a=\"\x00E9\U0001F600\"><b>\x3042</b></r>"; // 3C 00 00 00 without "<?"
    const struct {
        std::string bytes;
        const char* what;
    } rows[] = {
        {WideToUtf16(text, ByteOrder::LittleEndian), "UTF-16LE"},
        {WideToUtf16(text, ByteOrder::BigEndian), "UTF-16BE"},
        {WideToUtf32(utf32, ByteOrder::LittleEndian), "UTF-32LE"},
        {WideToUtf32(text, ByteOrder::BigEndian), "UTF-32BE"},
    };
    for (const auto& r : rows) {
        ASSERT_TRUE(WriteFileBytes(path, Bytes(r.bytes)));
        const Xml_E doc = Xml_ReadFile(path);
        EXPECT_EQ(Outline(doc), L"<r a=\x00E9\U0001F600 ''<b '\x3042'>>") << r.what;
    }
}

TEST(XmlFile, ReadFileInPlaceMatchesTheDecodedText)
{
    // UTF-8 and ASCII files are read as bytes: every tree must equal the one
    // of the decoded text (LoadText), also where white space beyond ASCII,
    // references, broken sequences, NULs and the guess between UTF-8, ASCII
    // and code page 932 come in.
    TempEnv env;
    const std::wstring path = env.Wide("/in.xml");
    const std::string rows[] = {
        "<?xml version=\"1.0\"?>\r\n<r a=\"1\" b='x>y'>\r\n <c/> text <d>t</d>\r\n</r>",
        "\xEF\xBB\xBF<r>bom</r>",
        // U+3000 and U+00A0 around texts, inside tags, before a quoted value.
        "<r\xE3\x80\x80" "a=\xE3\x80\x80\"x>y\"\xC2\xA0>\xE3\x80\x80 t\xC3\xA9xt\xC2\xA0<n\xC3\xA9/>\xE2\x80\x83</r>",
        "<r\xC2\xA0/><s/>",
        "<a t=\"&lt;&amp;&#65;&#x3042;&bogus;&#0;\">x &gt; y &amp;lt; \xE6\x97\xA5&#x1F600;</a>",
        "<\xE6\x97\xA5 \xE6\x9C\xAC=\"\xE8\xAA\x9E\"><\xE6\x97\xA5>i</\xE6\x97\xA5></\xE6\x97\xA5>",
        "<r><a>x</a>\0<b/></r>",
        "<r>ascii ending high</r>\xE9",
        "<r>\x82\xA0 cp932 text</r>",
        "<r a=\"\xC3\x28\">broken \xE3\x80</r>",
        "<r x=\"\xE3\x80\x80\xE3\x80\x80\" y=\xE3\x80\x80v\xE3\x80\x80/>",
        "<!DOCTYPE r><r><!--\t\xC3\xA9\t--><?p q=\"\xC3\xA9\"?></r>",
        "<r><a>",
        // Texts that begin as plain ASCII and go on with other runs.
        "<r>ascii first<c/>then \xC3\xA9<d/>&amp; last</r>",
        "<r>one <c/> two<c/>&lt;three<c/>four</r>",
        "<r>a long run of plain characters, past eight<c/>\xE3\x80\x80</r>",
        // One plain run read where it stands; later runs, plain or not, join it.
        "<r> only run <c/>  \r\n<c/></r>",
        "<r><c/>late run<c/>and another<c/>and a third</r>",
        "<r>plain<c/>&amp;after</r>",
        "<r>plain<c>inner<d>deeper</d>inner again</c>\xC3\xA9 outer</r>",
        "",
    };
    std::vector<std::string> docs(std::begin(rows), std::end(rows));
    // And documents strung together from markup, references, spaces and
    // broken or foreign bytes.
    static const char* const pieces[] = {"<", ">", "/", "=", "\"", "'", " ", "\r\n", "a", "<a", "</a>", "<b", "</b>",
                                         "<!--", "-->", "<?", "?>", "<!DOCTYPE", "&amp;", "&#x3042;", "&", ";",
                                         "\xE3\x80\x80", "\xC2\xA0", "\xC2\x85", "\xC3\xA9", "\xE3\x80", "\x80",
                                         "\x82\xA0", "\xF0\x9F\x98\x80", "x=", "y=\""};
    AppendStrungDocuments(docs, pieces, 7);
    for (const std::string& doc : docs) {
        ASSERT_TRUE(WriteFileBytes(path, Bytes(doc)));
        EXPECT_EQ(Outline(Xml_ReadFile(path)), Outline(Xml_ParseDocument(LoadText(path)))) << doc;
    }
}

TEST(XmlFile, ReadFileDecodedMatchesTheDecodedText)
{
    // Code page 932 and UTF-16 files are decoded before they are read: the
    // text ends at its first NUL, and a character cut off by the end of the
    // file counts only when no NUL came before it.
    TempEnv env;
    const std::wstring path = env.Wide("/in.xml");
    const std::string nul(1, '\0');
    const auto utf16 = [](const wchar_t* text, const std::string& tail) {
        return "\xFF\xFE" + WideToUtf16(text, ByteOrder::LittleEndian) + tail;
    };
    const std::string rows[] = {
        "<r>\x82\xA0 text</r>\x82",
        "<r>\x82\xA0<a>\x82",
        "<r>\x82\xA0<a/>" + nul + "</r>\x82",
        "<r>\x82\xA0<a/>\x82" + nul + "</r>",
        nul + "<r>\x82\xA0</r>",
        "<r>\x82\xA0</r>",
        utf16(L"<r>odd byte</r>", "A"),
        utf16(L"<r>", "\x3D\xD8"),
        utf16(L"<r>x</r>", nul + nul + "<a/>"),
        utf16(L"<r>", nul + nul + "\x3D\xD8"),
    };
    std::vector<std::string> docs(std::begin(rows), std::end(rows));
    static const char* const pieces[] = {"<r>", "</r>", "<a>", "</a>", "t", "\x82\xA0", "\x82", "\xB1", "\x80"};
    AppendStrungDocuments(docs, pieces, 5);
    for (const std::string& doc : docs) {
        // Each also ends in a lead byte and in a NUL.
        for (const std::string& end : {std::string(), std::string("\x82"), nul}) {
            const std::string bytes = doc + end;
            ASSERT_TRUE(WriteFileBytes(path, Bytes(bytes)));
            EXPECT_EQ(Outline(Xml_ReadFile(path)), Outline(Xml_ParseDocument(LoadText(path)))) << bytes;
        }
    }
}

// The structure of a tree by names, with the whole outline of each element
// named "a" (as read, or as handed out where the walk left its stand-in).
std::wstring NamesAndA(const Xml_E& e, const std::vector<Xml_E>* handed)
{
    if (e.GetName() == L"a") {
        if (!handed)
            return Outline(e);
        const int k = Xml_HandedOutIndex(e);
        return k >= 0 && size_t(k) < handed->size() ? Outline((*handed)[size_t(k)]) : L"<stand-in missing>";
    }
    std::wstring s = L"<" + e.GetName();
    for (const Xml_E& c : e.Children())
        s += NamesAndA(c, handed);
    return s + L">";
}

TEST(XmlFile, WalkHandsOutWhatTheReadingHolds)
{
    // The walk keeps names only outside the elements it hands out; put
    // together again, its document is the reading's, with the same rules for
    // unclosed tags, end tags of enclosing elements, DOCTYPE and the choice
    // among top-level elements.
    TempEnv env;
    const std::wstring path = env.Wide("/walk.xml");
    std::vector<std::string> docs = {
        "<?xml version=\"1.0\"?><r x=\"1\">t<a k=\"v\">in<a>nested</a><b/></a><c><a/></c></r>",
        "<r><a>first top</a></r><!--c--><s><a q='2'>last top</a></s><?p?>",
        "<!DOCTYPE r><r><a>in doctype</a></r>",
        "<r><b><a>closed by the end of r</r><a/>",
        "<r><a>never closed",
        "\xEF\xBB\xBF<r><a t=\"\xC3\xA9&amp;\">\xE6\x97\xA5</a></r>",
        "",
    };
    static const char* const pieces[] = {"<", ">", "/", "=", "\"", " ", "a", "<a", "</a>", "<a>", "<b", "</b>", "<!--",
                                         "-->", "<?", "?>", "<!DOCTYPE", "&amp;", "x", "y=\"", "\xC3\xA9"};
    AppendStrungDocuments(docs, pieces, 11);
    for (const std::string& doc : docs) {
        ASSERT_TRUE(WriteFileBytes(path, Bytes(doc)));
        std::vector<Xml_E> handed;
        const Xml_E walked = Xml_WalkFile(path, {L"a"}, [&](Xml_E&& e) { handed.push_back(std::move(e)); });
        EXPECT_EQ(NamesAndA(walked, &handed), NamesAndA(Xml_ReadFile(path), nullptr)) << doc;
    }
    // Outside the handed-out elements nothing but names is kept.
    ASSERT_TRUE(WriteFileBytes(path, Bytes(docs[0])));
    std::vector<Xml_E> handed;
    const Xml_E walked = Xml_WalkFile(path, {L"a"}, [&](Xml_E&& e) { handed.push_back(std::move(e)); });
    EXPECT_EQ(Outline(walked), L"<r ''<a #handed=0 ''><c ''<a #handed=1 ''>>>");
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(Outline(handed[0]), L"<a k=v 'in'<a 'nested'><b ''>>");
    EXPECT_EQ(Xml_HandedOutIndex(walked), -1);
}

// Takes the elements named "a" whole (moving them away, as a reader that
// keeps them does) and walks into the others, noting each start tag.
class TakeA : public Xml_Walker {
public:
    bool Start(const Xml_E& tag) override
    {
        if (tag.Name() == L"a")
            return true;
        starts.push_back(Outline(tag));
        return false;
    }
    void End() override {}
    void Take(Xml_E&& element) override { taken.push_back(std::move(element)); }
    std::vector<std::wstring> starts;
    std::vector<Xml_E> taken;
};

std::vector<std::wstring> Outlines(const std::vector<Xml_E>& list)
{
    std::vector<std::wstring> out;
    for (const Xml_E& e : list)
        out.push_back(Outline(e));
    return out;
}

TEST(XmlFile, WalkEventsHandOverEachTagWhole)
{
    // The walk reads every tag into one element it reuses: empty elements
    // taken whole are handed over as that element and moved away, tags with
    // fewer, more or other attributes follow. Each must arrive as the
    // hand-out walk (a fresh element a tag) gives it.
    TempEnv env;
    const std::wstring path = env.Wide("/events.xml");
    std::vector<std::string> docs = {
        "<r k=\"0\"><b p=\"1\" q=\"2\"/><a x=\"1\" y=\"2\" z=\"3\"/><b p=\"3\"/><a/><b/><a w='4'/>"
        "<b q=\"4\" r=\"5\" s=\"&amp;6\">t</b><a x=\"5\">in<c/></a><a x=\"a long value past fifteen\" y=\"\xC3\xA9\"/></r>",
    };
    static const char* const pieces[] = {"<a/>", "<a x=\"1\"/>", "<a y='2' z=\"3\"/>", "<a w=\"&lt;\" x=\"\xC3\xA9\"/>",
                                         "<b/>", "<b p=\"1\">", "</b>", "<a>", "</a>", "<!--c-->", " ", "t", "<a"};
    AppendStrungDocuments(docs, pieces, 13);
    for (const std::string& doc : docs) {
        ASSERT_TRUE(WriteFileBytes(path, Bytes(doc)));
        std::vector<Xml_E> handed;
        Xml_WalkFile(path, {L"a"}, [&](Xml_E&& e) { handed.push_back(std::move(e)); });
        TakeA walker;
        Xml_WalkFileEvents(path, walker);
        EXPECT_EQ(Outlines(walker.taken), Outlines(handed)) << doc;
    }
    ASSERT_TRUE(WriteFileBytes(path, Bytes(docs[0])));
    TakeA walker;
    Xml_WalkFileEvents(path, walker);
    const std::vector<std::wstring> starts = {L"<r k=0 ''>", L"<b p=1 q=2 ''>", L"<b p=3 ''>", L"<b ''>",
                                              L"<b q=4 r=5 s=&6 ''>"};
    EXPECT_EQ(walker.starts, starts);
    const std::vector<std::wstring> taken = {L"<a x=1 y=2 z=3 ''>", L"<a ''>", L"<a w=4 ''>", L"<a x=5 'in'<c ''>>",
                                             L"<a x=a long value past fifteen y=\u00E9 ''>"};
    EXPECT_EQ(Outlines(walker.taken), taken);
}

// Notes every event of a walk that takes the elements named "a" whole; with
// runs, the plain ones after an "a" come through its run taker (which
// refuses those with an attribute "no") and are noted as Take notes them.
class NoteEvents : public Xml_Walker, public Xml_RunTaker {
public:
    explicit NoteEvents(bool runs) : m_runs(runs) {}
    bool Start(const Xml_E& tag) override
    {
        if (tag.Name() == L"a")
            return true;
        notes.push_back(L"start " + Outline(tag));
        return false;
    }
    void End() override { notes.push_back(L"end"); }
    void Take(Xml_E&& element) override { notes.push_back(L"take " + Outline(element)); }
    Xml_RunTaker* RunTaker() override { return m_runs ? this : nullptr; }

    void Begin(size_t pieces) override { m_pieces.assign(pieces, {}); }
    bool Parse(size_t piece, const Xml_PlainAttribute* attributes, size_t count) override
    {
        std::wstring note = L"take <a";
        for (size_t i = 0; i < count; ++i) {
            if (attributes[i].name == "no")
                return false;
            note += L" " + std::wstring(attributes[i].name.begin(), attributes[i].name.end()) + L"=" +
                    std::wstring(attributes[i].value.begin(), attributes[i].value.end());
        }
        m_pieces[piece].push_back(note + L" ''>");
        return true;
    }
    void Join(size_t pieces) override
    {
        for (size_t k = 0; k < pieces; ++k)
            for (std::wstring& note : m_pieces[k])
                notes.push_back(std::move(note)), ++fromRuns;
        m_pieces.clear();
    }

    std::vector<std::wstring> notes;
    size_t fromRuns = 0;

private:
    bool m_runs;
    std::vector<std::vector<std::wstring>> m_pieces;
};

TEST(XmlFile, RunsParsedOnTheTeamGiveTheWalksEvents)
{
    // Long runs of empty "a" elements, broken now and then by something the
    // run taker must leave to the walk (each kind in the table: it may fall
    // on any boundary of the pieces, in a later piece than the first, or at
    // a span's end). The events equal those of the walk without runs.
    static const char* const plain[] = {"<a x=\"1\" y=\"2.5\" z=\"-3\"/>", "<a/>", "<a x='1' y=\"e\"/>",
                                        "<a\tx=\"10\"\r\n y=\"-0\" />", "<a x=\"\" x=\"2\"/>", "<a p.q-r_s=\"#1\"/>"};
    static const char* const breaks[] = {
        "<!--c <a x=\"9\"/> -->", "<![CDATA[<a x=\"8\"/>]]>", "<a x=\"&amp;1\"/>", "<a x=\"&#49;\"/>",
        "<a x = \"1\"/>", "<a x=\"1\"y=\"2\"/>", "<a x=1/>", "<a x=\"\xC3\xA9\"/>", "<a xmlns=\"u\" x=\"1\"/>",
        "<a xmlns:m=\"u\"/>", "<a no=\"1\"/>", "<a x=\"1\">t</a>", "<b/>", "<b><a x=\"2\"/><a/></b>", "text",
        "<a x=\"1\" / >", "<a x=\"a>b\"/>", "<a x=\"a/b\"/>", "<a x=\"a=b\"/>", "<a x=\"a b\"/>", "< a/>",
        "<ab x=\"1\"/>", "</a>", "<a:b x=\"1\"/>", "<?p?>", "\xC2\xA0", "<a x=\"1\"", "<a x=\"1\" y=\"2\" no=\"\"/>"};
    struct Case {
        const char* what;
        int elements;
        int breakEvery; // about one break in so many elements, 0 for none
        bool cut;       // the document ends inside its last element
    };
    const Case cases[] = {
        {"plain runs only", 20000, 0, false},
        {"rare breaks", 20000, 2500, false},
        {"frequent breaks", 10000, 40, false},
        {"breaks in a cut document", 15000, 900, true},
    };
    TempEnv env;
    const std::wstring path = env.Wide("/runs.xml");
    std::mt19937 rng(65);
    for (const Case& c : cases)
        for (int round = 0; round < 2; ++round) {
            std::string doc = "<?xml version=\"1.0\"?>\n<r k=\"0\">\n";
            for (int i = 0; i < c.elements; ++i) {
                if (c.breakEvery && rng() % unsigned(c.breakEvery) == 0)
                    doc += breaks[rng() % std::size(breaks)];
                doc += plain[rng() % std::size(plain)];
                doc += rng() % 4 ? "\n" : " ";
            }
            doc = c.cut ? doc.substr(0, doc.size() - 9) : doc + "</r>\n";
            ASSERT_TRUE(WriteFileBytes(path, Bytes(doc)));
            NoteEvents serial(false), runs(true);
            Xml_WalkFileEvents(path, serial);
            Xml_WalkFileEvents(path, runs);
            ASSERT_EQ(runs.notes.size(), serial.notes.size()) << c.what << " " << round;
            for (size_t i = 0; i < serial.notes.size(); ++i)
                ASSERT_EQ(runs.notes[i], serial.notes[i]) << c.what << " " << round << " note " << i;
            // Runs broken seldom are taken mostly on the team.
            if (c.breakEvery == 0 || c.breakEvery >= 2500) {
                EXPECT_GT(runs.fromRuns, serial.notes.size() / 2) << c.what;
            }
        }
}

// Files from 8 MiB on are read into a held buffer instead of mapped: the
// trees equal those of the decoded text, the walk hands out what the walk
// of the same bytes in memory does, and the guess still sees a single high
// byte wherever it stands (first, inside a block of 32, or in the tail).
TEST(XmlFile, LargeFilesReadAsTheirDecodedText)
{
    TempEnv env;
    const std::wstring path = env.Wide("/large.xml");
    std::string body;
    for (int k = 0; body.size() < (size_t(8) << 20) + 70000; ++k)
        body += "<a n=\"" + std::to_string(k) + "\">" + std::to_string(k % 977) + " 0.5 -3 &amp; 7</a>\n";
    const std::string ascii = "<?xml version=\"1.0\"?>\n<r>" + body + "</r>";
    std::string highInBlock = ascii;
    highInBlock.insert(highInBlock.size() / 2 + 13, "\xC3\xA9");
    const std::vector<std::string> docs = {
        ascii,
        "\xEF\xBB\xBF" + ascii,
        highInBlock,
        "<r>\x82\xA0</r>" + ascii,
        ascii + "\xE9",
        ascii + "<!-- \xC3\xA9 -->",
    };
    for (const std::string& doc : docs) {
        SCOPED_TRACE(doc.substr(doc.size() - 20));
        ASSERT_TRUE(WriteFileBytes(path, Bytes(doc)));
        EXPECT_EQ(Outline(Xml_ReadFile(path)), Outline(Xml_ParseDocument(LoadText(path))));
        const auto* data = reinterpret_cast<const unsigned char*>(doc.data());
        std::vector<Xml_E> fromBytes, fromFile;
        const Xml_E walkedBytes =
            Xml_WalkBytes(data, doc.size(), {L"a"}, [&](Xml_E&& e) { fromBytes.push_back(std::move(e)); });
        const Xml_E walkedFile = Xml_WalkFile(path, {L"a"}, [&](Xml_E&& e) { fromFile.push_back(std::move(e)); });
        EXPECT_EQ(NamesAndA(walkedBytes, &fromBytes), NamesAndA(walkedFile, &fromFile));
    }
}

// A file's bytes held in memory read as the file of those bytes does,
// whatever their encoding, through the read and the walk alike.
TEST(XmlFile, BytesInMemoryReadAsTheFileOfThoseBytes)
{
    TempEnv env;
    const std::wstring onDisk = env.Wide("/disk.xml");
    std::vector<std::string> docs = {
        "<?xml version=\"1.0\"?><r x=\"1\">t<a k=\"v\">in<a>nested</a></a><c/></r>",
        "\xEF\xBB\xBF<r>bom \xC3\xA9</r>",
        "\xFF\xFE" + WideToUtf16(L"<r a=\"\x00E9\"><a>x</a></r>", ByteOrder::LittleEndian),
        WideToUtf16(L"<?xml version=\"1.0\"?><r><a>\x3042</a></r>", ByteOrder::BigEndian),
        std::string("<r><a>x</a>\0<b/></r>", 20),
        "<r>\x82\xA0 cp932 text<a/></r>",
        "",
    };
    static const char* const pieces[] = {"<", ">", "/", "\"", " ", "a", "<a", "</a>", "<a>", "<b", "</b>", "<!--",
                                         "-->", "&amp;", "\xC3\xA9", "\x82\xA0"};
    AppendStrungDocuments(docs, pieces, 17);
    const auto outline = [](const Xml_E& walked, const std::vector<Xml_E>& handed) {
        return NamesAndA(walked, &handed);
    };
    for (const std::string& doc : docs) {
        ASSERT_TRUE(WriteFileBytes(onDisk, Bytes(doc)));
        const auto* data = reinterpret_cast<const unsigned char*>(doc.data());
        EXPECT_EQ(Outline(Xml_ReadBytes(data, doc.size())), Outline(Xml_ReadFile(onDisk))) << doc;
        std::vector<Xml_E> fromBytes, fromFile;
        const Xml_E walkedBytes =
            Xml_WalkBytes(data, doc.size(), {L"a"}, [&](Xml_E&& e) { fromBytes.push_back(std::move(e)); });
        const Xml_E walkedFile = Xml_WalkFile(onDisk, {L"a"}, [&](Xml_E&& e) { fromFile.push_back(std::move(e)); });
        EXPECT_EQ(outline(walkedBytes, fromBytes), outline(walkedFile, fromFile)) << doc;
    }
}

// The walk of bytes fed in pieces of the size given; whole as the walk tells.
std::wstring WalkFed(const std::string& doc, size_t piece, bool& whole, size_t stop = FillingFeed::kAll,
                     std::chrono::microseconds pause = {})
{
    FillingBytes filling;
    const FillingFeed feed(filling, doc, piece, stop, pause);
    std::vector<Xml_E> handed;
    const Xml_E walked = Xml_WalkFilling(filling, {L"a"}, [&](Xml_E&& e) { handed.push_back(std::move(e)); }, whole);
    return NamesAndA(walked, &handed);
}

// Bytes read while they arrive read as the whole bytes do, wherever the
// pieces cut a character, a reference, a tag, a number, a mark or a NUL;
// bytes not read in place (UTF-16, UTF-32, Shift-JIS) are told so.
TEST(XmlFile, BytesReadWhileTheyArriveReadAsTheWholeBytes)
{
    struct Case {
        std::string doc;
        bool inPlace;
    };
    // The documents made here are fed slowly, so that the walk waits at
    // nearly every piece's end; the strung ones as fast as they go.
    std::vector<Case> cases = {
        {"<?xml version=\"1.0\"?><r x=\"1\">t<a k=\"v\">in<a>nested</a></a><c/></r>", true},
        {"\xEF\xBB\xBF<r>bom \xC3\xA9<a>\xC3\xA9</a></r>", true},
        {"<r a=\"\xE3\x81\x82\"><a k=\xE3\x80\x80\"x>y\" j= \xC2\xA0'w>'>\xF0\x9F\x98\x80 &amp; &#x3042; &lt;</a></r>", true},
        {"<r><a k='x>y' n=\"a/b\">1 2 3.5 -4e2 </a><a>\xC2\xA0 x \xE3\x80\x80</a>\xE3\x80\x80</r>", true},
        {"<r><!-- c <a> --><?pi x?><a>x</a></q><a>y</a></r>", true},
        {std::string("<r><a>x</a>\0<a>hidden</a></r>", 29), true},
        {"<r><a>never closed", true},
        {"<r><a", true},
        {"<", true},
        {"", true},
        {"\xFF\xFE" + WideToUtf16(L"<r><a>\x00E9</a></r>", ByteOrder::LittleEndian), false},
        {WideToUtf16(L"<?xml version=\"1.0\"?><r><a>\x3042</a></r>", ByteOrder::BigEndian), false},
        {"<r>\x82\xA0 cp932 text<a>\x82\xA0</a></r>", false},
    };
    std::vector<std::string> strung;
    static const char* const pieces[] = {"<", ">", "/", "\"", " ", "a", "<a", "</a>", "<a>", "<b", "</b>", "<!--",
                                         "-->", "&amp;", "&#", "x4", ";", "=", "'", "1 2", "?>", "<?"};
    AppendStrungDocuments(strung, pieces, 23);
    const size_t made = cases.size();
    for (const std::string& doc : strung)
        cases.push_back({doc, true});
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.doc);
        const std::chrono::microseconds pause(k < made ? 200 : 0);
        const auto* data = reinterpret_cast<const unsigned char*>(c.doc.data());
        std::vector<Xml_E> handed;
        const Xml_E walked = Xml_WalkBytes(data, c.doc.size(), {L"a"}, [&](Xml_E&& e) { handed.push_back(std::move(e)); });
        for (const size_t piece : {size_t(1), size_t(2), size_t(3), size_t(7), c.doc.size() + 1}) {
            bool whole = !c.inPlace;
            const std::wstring fed = WalkFed(c.doc, piece, whole, FillingFeed::kAll, pause);
            EXPECT_EQ(whole, c.inPlace) << piece;
            EXPECT_TRUE(!whole || fed == NamesAndA(walked, &handed)) << piece;
        }
    }
}

// Bytes that end short are never whole, wherever they stop; bytes that
// never begin give nothing at once.
TEST(XmlFile, BytesEndingShortAreNotWhole)
{
    const std::string doc = "\xEF\xBB\xBF<r><a k=\"\xC3\xA9\">1 2 &amp;</a><a/></r>";
    for (size_t stop = 0; stop < doc.size(); ++stop) {
        bool whole = true;
        WalkFed(doc, 2, whole, stop);
        EXPECT_FALSE(whole) << stop;
    }
    FillingBytes never;
    never.End(true);
    bool whole = true;
    Xml_WalkFilling(never, {L"a"}, [](Xml_E&&) { ADD_FAILURE(); }, whole);
    EXPECT_FALSE(whole);
}

} // namespace
