// Item documents and their file: markers, unknown lines, multi-line items,
// the TPG file beside a drawing and its history.
#include <algorithm>
#include <string>

#include "platform/SysTime.h"
#include "platform/UtfBytes.h"
#include "productdata/AccessItemND.h"
#include "system/Paths.h"
#include "system/SysInfo.h"
#include "system/TimeText.h"
#include "tests/productdata/DocFixture.h"

namespace {

// Runs item documents through files in a scratch folder and compares bytes, names and values. A
// typical case fills a document, writes it with SaveAsText and reads it into a fresh object, so
// that nothing held in memory can hide a loss on disk. An empty path given to SaveAsText means the
// file the document was loaded from, so a load has to come first. The later cases use AccessTPG,
// which finds its file from a drawing's path and adds multi-line items and history on top of the
// same item list.
class AccessItemNDTest : public DocFixture {};

// Keeps document order and repeats, because the tests check where an item was put. An empty name
// shows as a bare semicolon, so "A;;C;" means three items.
std::wstring Names(const AccessItemND& doc)
{
    std::wstring out;
    for (const CString& n : doc.GetNames())
        out += n.Std() + L";";
    return out;
}

} // namespace

// Both encodings of the item file come back byte for byte, with the lines
// that are not items between the separators.
TEST_F(AccessItemNDTest, ItemFilesRoundTripInBothEncodings)
{
    for (const char* name : {"items_sjis.tpg", "items_utf16.tpg"}) {
        SCOPED_TRACE(name);
        AccessItemND doc;
        ASSERT_EQ(1, doc.LoadItems(CopyFixture(name).c_str()));
        EXPECT_EQ(L"FN_Name________;IN_G3toM_P_unit;", Names(doc));
        EXPECT_EQ(CString(L"mm"), doc.GetItemData(L"IN_G3toM_P_unit"));
        // Lines without a name and value are gathered here in file order, each ended by CR LF; the
        // blank line between the two texts is kept as well.
        EXPECT_EQ(CString(L"free text line\r\n\r\nNoTabHere\r\n"), doc.GetUnknownText());
        ASSERT_EQ(1, doc.SaveAsText(L""));
        EXPECT_EQ(Fixture(name), Get(name));
    }
    AccessItemND doc;
    doc.LoadItems(P("items_utf16.tpg").c_str());
    // This value mixes an accented letter with kanji, so it is checked only for the UTF-16 file.
    EXPECT_EQ(CString(L"Caf\u00E9 \u5893\u77F3"), doc.GetItemData(L"FN_Name________"));
}

TEST_F(AccessItemNDTest, EmptyDocumentWritesFiveLinesAndReadsBackEmpty)
{
    AccessItemND doc;
    ASSERT_EQ(1, doc.SaveAsText(P("empty.tpg").c_str()));
    EXPECT_EQ(Fixture("empty_items.tpg"), Get("empty.tpg"));
    AccessItemND back;
    EXPECT_EQ(1, back.LoadItems(P("empty.tpg").c_str()));
    EXPECT_EQ(0, back.GetItemCount());
    EXPECT_EQ(CString(), back.GetUnknownText());
    // A successful load sets the path that a later save with an empty path writes to.
    EXPECT_EQ(CString(P("empty.tpg")), back.GetFilePath());

    AccessItemND none;
    // With nothing loaded there is no path to fall back on, so the save answers 0.
    EXPECT_EQ(0, none.SaveAsText(L""));
    EXPECT_EQ(0, none.LoadItems(P("missing.tpg").c_str()));
    Put("zero.tpg", "");
    // A file of zero bytes is a failed load, while the saved empty document above loads with 1 and
    // no items.
    EXPECT_EQ(0, none.LoadItems(P("zero.tpg").c_str()));
}

TEST_F(AccessItemNDTest, EmptyValuesAreNotWritten)
{
    AccessItemND doc;
    doc.Add___ItemData(L"FN_A___________", L"1");
    doc.Add___ItemData(L"FN_B___________", L"");
    ASSERT_EQ(1, doc.SaveAsText(P("a.tpg").c_str()));
    // FN_B leaves no trace in the file, so after a reload an empty value cannot be told from a
    // missing item. With no unknown lines, nothing stands between the last item and the end
    // marker.
    EXPECT_EQ("IN_DataStart___\t--------------\r\nFN_A___________\t1\r\nIN_DataEnd_____\t--------------\r\n",
              Get("a.tpg"));
}

// A value keeps everything after the name's tab: tabs, a lone CR and a
// second run of quotes (a split at the tabs would keep only one of them).
TEST_F(AccessItemNDTest, ValuesKeepTheirTabsAcrossReloads)
{
    AccessItemND doc;
    doc.Add___ItemData(L"FN_Note________", L"a\tb\t'c\td'");
    // The name itself holds a tab; its quotes keep that tab from ending the name, so the value is
    // still "v".
    doc.Add___ItemData(L"'quoted\tname'", L"v");
    ASSERT_EQ(1, doc.SaveAsText(P("tabs.tpg").c_str()));
    // The second round reads what the first one saved, so damage done by either the load or the
    // save would show there.
    for (int round = 0; round < 2; ++round) {
        AccessItemND back;
        ASSERT_EQ(1, back.LoadItems(P("tabs.tpg").c_str()));
        EXPECT_EQ(CString(L"a\tb\t'c\td'"), back.GetItemData(L"FN_Note________"));
        EXPECT_EQ(CString(L"v"), back.GetItemData(L"'quoted\tname'"));
        back.SaveAsText(L"");
    }
}

TEST_F(AccessItemNDTest, ParseLinesSortsItemsFromOtherLines)
{
    // The log is written below the common documents folder; the override sends it into the scratch
    // folder, where the test can read it.
    EnvOverride docs("QUELT_COMMON_DOCUMENTS", Sys("docs"));
    AccessItemND doc;
    doc.ImportLines(CsLines({L"IN_DataStart___\t--------------", L"A\tx", L"no tab", L"", L"B\t\tlate", L"\tnameless",
                           L"IN_Separator___\tsep", L"IN_Separator___\tsep2", L"IN_DataEnd_____\t--------------",
                           L"C\ty", L"IN_XXXXXXX____D\told", L"IN_Debug_______\tdbg"}));
    // The values of separator, debug and old items go to the log.
    const std::string log = RunShOutput("cat \"$0\"/Temp/Temp/DbgDump/WC/*.txt", {Sys("docs")});
    // Skips the two bytes of the byte order mark. The min keeps substr within range when the log
    // is empty, so the test fails on its checks instead of throwing.
    const std::wstring text = Utf16ToWide(log.substr(std::min<size_t>(2, log.size())), ByteOrder::LittleEndian);
    for (const wchar_t* value : {L"\tsep\r\n", L"\tsep2\r\n", L"\tXXX_D old\r\n", L"\tdbg\r\n"})
        EXPECT_NE(std::wstring::npos, text.find(value)) << testing::PrintToString(std::wstring(value));
    EXPECT_EQ(std::wstring::npos, text.find(L"--------------"));
    // The marker, separator, debug and old lines are gone from the items. C comes after the end
    // marker and is still taken, so that marker does not stop the parsing.
    EXPECT_EQ(L"A;;C;", Names(doc));
    EXPECT_EQ(CString(L"nameless"), doc.GetItemData(L""));
    // "B" has a second tab right after its name, so the whole line goes to the unknown text;
    // "\tnameless" has an empty name but a value, and becomes an item.
    EXPECT_EQ(CString(L"no tab\r\n\r\nB\t\tlate\r\n"), doc.GetUnknownText());
    // Names beyond a marker's count stay items.
    doc.Add___ItemData(L"IN_DataStart___", L"1");
    doc.Add___ItemData(L"IN_DataStart___", L"2");
    doc.ApplyMarkers();
    // The item with "1" is used up as the marker, which leaves "2" as the first match.
    EXPECT_EQ(CString(L"2"), doc.GetItemData(L"IN_DataStart___"));
}

TEST_F(AccessItemNDTest, ItemOperations)
{
    AccessItemND doc;
    for (const wchar_t* v : {L"1", L"2", L"3"})
        doc.Add___ItemData(L"N", v);
    doc.Add___ItemData(L"M", L"m");
    EXPECT_EQ(0, doc.SearchItemData(L"N"));
    // Names are compared with case, and -1 means not found.
    EXPECT_EQ(-1, doc.SearchItemData(L"n"));
    doc.ChangeItemData(L"N", L"one");
    EXPECT_EQ(CString(L"one"), doc.GetItemData(L"N"));
    doc.ChangeItemData(L"Z", L"z");
    // Changing an absent name adds it at the end: three N, then M and Z, make five.
    EXPECT_EQ(5, doc.GetItemCount());
    EXPECT_EQ(CString(L"one"), doc.TakeItemData(L"N"));
    // Take removes the first N along with returning it, so the next lookup finds the second one,
    // which ChangeItemData had left alone.
    EXPECT_EQ(CString(L"2"), doc.GetItemData(L"N"));
    doc.DeleteAllItemData(L"N");
    EXPECT_EQ(L"M;Z;", Names(doc));
    EXPECT_EQ(0, doc.DeleteItemData(L"N"));
    EXPECT_EQ(CString(L"M     m\r\nZ     z\r\n\r\n----\r\n\r\n"), doc.ItemsAsText());

    CStringArray lines;
    // An empty value adds no line at all, which is why the next call's text lands at index 0.
    EXPECT_EQ(0, doc.AddItemLine(lines, L"E", L"", L""));
    doc.AddItemLine(lines, L"E", L"v", L" = ");
    EXPECT_EQ(CString(L"E = v"), lines[0]);
}

TEST_F(AccessItemNDTest, MultiLineItems)
{
    AccessTPG doc;
    doc.Add___ItemData(L"A", L"a");
    doc.Add___ItemData(L"T", L"old1");
    doc.Add___ItemData(L"T", L"old2");
    // Each line becomes an item of its own under the same name. The two old T items go, and the
    // three new ones are placed at the front, ahead of A.
    doc.SetItemText(L"T", L"x\r\ny\r\nz");
    EXPECT_EQ(L"T;T;T;A;", Names(doc));
    EXPECT_EQ(CString(L"x\r\ny\r\nz\r\n"), doc.GetItemText(L"T"));
    // A text of one line takes another path: it overwrites the first T only, CR LF included, and
    // leaves y and z in place.
    doc.SetItemText(L"T", L"one\r\n");
    EXPECT_EQ(CString(L"one\r\n"), doc.GetItemData(L"T"));
    // A value that ends with CR LF gets no second one.
    EXPECT_EQ(CString(L"one\r\ny\r\nz\r\n"), doc.GetItemText(L"T"));
    // An empty text removes every item of the name.
    doc.SetItemText(L"T", L"");
    EXPECT_EQ(L"A;", Names(doc));
    EXPECT_EQ(CString(), doc.GetItemText(L"T"));
    EXPECT_EQ(CString(L"a\r\n"), doc.GetItemText(L"A"));

    doc.SetItemLines(L"L", CsLines({L"p", L"q"}));
    doc.AppendItems(L"L", CsLines({L"r"}));
    doc.InsertItemData(L"F", L"front");
    CStringArray values;
    ASSERT_TRUE(doc.GetItemLines(L"L", values));
    EXPECT_EQ(3, values.GetSize());
    EXPECT_EQ(CString(L"r"), values[2]);
    // SetItemLines puts p and q in front of A, AppendItems puts r at the end, and InsertItemData
    // goes before them all. GetItemLines still collects the three L values in order although A
    // lies between them.
    EXPECT_EQ(L"F;L;L;A;L;", Names(doc));
    EXPECT_FALSE(doc.GetItemLines(L"none", values));
}

TEST_F(AccessItemNDTest, TpgBesideTheDrawingAndItsHistory)
{
    EXPECT_EQ(CString(L"\\d\\plan.tpg"), TpgPathOf(L"\\d\\plan.tvr"));
    // Only the part after the last dot is replaced.
    EXPECT_EQ(CString(L"\\d\\plan.a.tpg"), TpgPathOf(L"\\d\\plan.a.b"));
    CopyFixture("items_sjis.tpg", "plan.tpg");
    // No drawing was made in the scratch folder: the constructor needs just its path to find and
    // load plan.tpg.
    AccessTPG doc(P("plan.TVR").c_str());
    EXPECT_EQ(CString(P("plan.tpg")), doc.GetFilePath());
    EXPECT_EQ(CString(L"mm"), doc.GetItemData(L"IN_G3toM_P_unit"));
    AccessTPG none(P("other.tvr").c_str());
    EXPECT_EQ(0, none.GetItemCount());
    // The path stays empty when the file is missing, so a save with an empty path has no target.
    EXPECT_EQ(CString(), none.GetFilePath());

    const CString text = doc.HistoryText(0);
    EXPECT_EQ(CString(TimeToText(0, L"%Y/%m/%d %H:%M:%S")), text.Left(19));
    // The date and time take 19 characters. The 13 after them are four spaces, "plan" and five
    // spaces; the computer name and five more spaces follow.
    EXPECT_EQ(CString(L"    plan     ") + GetComputerNameCS() + L"     ", text.Mid(19, 13 + GetComputerNameCS().GetLength() + 5));
    EXPECT_TRUE(text.Right(GetUserNameCS().GetLength() + 1) == CString(L" ") + GetUserNameCS());

    ASSERT_EQ(1, doc.AddHistory());
    doc.InsertItemData(L"IN_History_____", L"newest");
    ASSERT_EQ(1, doc.SaveAsText(L""));
    AccessTPG back(P("plan.tvr").c_str());
    CStringArray history;
    ASSERT_TRUE(back.GetItemLines(L"IN_History_____", history));
    ASSERT_EQ(2, history.GetSize());
    EXPECT_EQ(CString(L"newest"), history[0]);
    // InsertItemData put the newest entry before all other items, and that order survives the
    // file.
    EXPECT_EQ(0, back.SearchItemData(L"IN_History_____"));
}
