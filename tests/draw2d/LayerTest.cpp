// Layer tables by name and palette index, the menu binding of LayerC and the
// data blocks of the colour layer table against hand-made byte fixtures.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "draw2d/Color16.h"
#include "draw2d/Layer.h"
#include "platform/Archive.h"
#include "platform/Beep.h"
#include "platform/MemFile.h"
#include "platform/MessageBox.h"
#include "platform/SysTime.h"
#include "platform/Wnd.h"
#include "tests/common/FakeProgressSink.h"

namespace {

// A file that cannot be opened gives an empty vector and no error, so a test that compares with a
// fixture should first check that it is not empty.
std::vector<BYTE> LayerColFixture(const char* name)
{
    std::ifstream in(std::string(QUELT_TEST_DATA) + "/layercol/" + name, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// The states of the fixtures: every index on but 1, 5 and 31.
void SetFixtureStates(LayerCol& table)
{
    // Switching everything on first makes the result independent of the table's earlier states.
    table.ShowAll();
    for (int index : {1, 5, 31})
        table.HideColor(index);
}

// Returns the bytes that a store function writes. The archive is closed and gone before they are
// read, since it may still hold data in its buffer.
template <typename Fn> std::vector<BYTE> Stored(Fn store)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        store(ar);
        ar.Close();
    }
    return file.Bytes();
}

// One entry per palette index, so that whole tables can be compared at once.
std::vector<int> States(Layer& table)
{
    std::vector<int> states;
    for (int i = 0; i < 32; ++i)
        states.push_back(table.IsOnColor(i));
    return states;
}

// Filled by the beep player that a test installs; clear it before use.
std::vector<UINT> g_beeps;

// A clock that moves past every draw interval at each look.
DWORD LaterTick()
{
    // Static, so that the time goes on from one call to the next and never repeats.
    static DWORD tick = 100000;
    return tick += 1000;
}

} // namespace

TEST(Layer, AddFindToggleAndCommonState)
{
    Layer t;
    EXPECT_EQ(0, t.GetCommonState());
    EXPECT_EQ(1, t.AddRGB(L"A", 10));
    EXPECT_EQ(1, t.AddRGB(L"B", 20));
    // Adding a known name replaces its colour and makes it the last name, without a second entry:
    // the count stays 2.
    EXPECT_EQ(1, t.AddRGB(L"A", 30));
    EXPECT_EQ(2, t.GetCount());
    EXPECT_EQ(30, t.GetRGB(L"A"));
    EXPECT_EQ(1, t.IsOn(L"A"));
    EXPECT_EQ(CString(L"A"), t.GetLastName());
    EXPECT_EQ(-1, t.Find(L"a"));
    // The common state is 1 when all entries are on and 2 when they differ; the empty table above
    // gave 0.
    EXPECT_EQ(1, t.GetCommonState());

    // The state is kept as given, so 5 differs from A's 1 and the common state is mixed. Toggle
    // takes 5 as on and goes to 0, then to 1.
    EXPECT_EQ(1, t.Set(L"B", 5));
    EXPECT_EQ(2, t.GetCommonState());
    EXPECT_EQ(1, t.Toggle(L"B"));
    EXPECT_EQ(0, t.IsOn(L"B"));
    t.Toggle(L"B");
    EXPECT_EQ(1, t.IsOn(L"B"));
    t.AddRGB(L"C", 0);
    t.Hide(L"C");
    EXPECT_EQ(2, t.GetCommonState());

    // A missing name changes nothing; its colour is the palette's error entry.
    EXPECT_EQ(0, t.Show(L"Z"));
    EXPECT_EQ(0, t.Toggle(L"Z"));
    EXPECT_EQ(0, t.IsOn(L"Z"));
    EXPECT_EQ(242, t.GetRGB(L"Z"));
    EXPECT_EQ(3, t.GetCount());
}

TEST(Layer, CopiesAreDeepAndSetFromTakesStatesByName)
{
    Layer a;
    a.AddRGB(L"X", 1);
    a.AddRGB(L"Y", 2);
    // The copy has its own entries, so hiding X in it leaves a unchanged. It also takes over the
    // last name.
    Layer b(a);
    b.Hide(L"X");
    EXPECT_EQ(1, a.IsOn(L"X"));
    EXPECT_EQ(CString(L"Y"), b.GetLastName());

    Layer c;
    c.AddRGB(L"Y", 7);
    c.AddRGB(L"Q", 8);
    c.Hide(L"Y");
    // Only names present in both tables count: Y takes the state off, X keeps its own, and Q is
    // not added.
    EXPECT_EQ(1, a.SetFrom(c));
    EXPECT_EQ(0, a.IsOn(L"Y"));
    EXPECT_EQ(-1, a.Find(L"Q"));

    // Assignment replaces the entries but not the last name: c still answers Q, which it no longer
    // contains. The copy constructor differs in this.
    c = a;
    EXPECT_EQ(2, c.GetCount());
    EXPECT_EQ(CString(L"Q"), c.GetLastName());
    EXPECT_EQ(1, c.IsOn(L"X"));
}

TEST(LayerCol, NewTableHoldsThe32PaletteColoursAllOn)
{
    LayerCol table;
    ASSERT_EQ(32, table.GetCount());
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(Color32ToName(i), table.GetEntry(i)->GetName());
        EXPECT_EQ(int(Color32ToRGB(i)), table.GetRGBColor(i));
        EXPECT_EQ(1, table.IsOnColor(i));
    }
    EXPECT_EQ(31, table.GetLastColor());
    EXPECT_EQ(Color32ToName(31), table.GetLastName());
    EXPECT_DOUBLE_EQ(1.0, table.GetVersion());
    LayerC menuTable;
    EXPECT_EQ(32, menuTable.GetCount());
    EXPECT_EQ(1, menuTable.GetCommonState());
}

TEST(LayerCol, DataBlocksMatchTheFixturesBothWays)
{
    LayerCol table;
    SetFixtureStates(table);
    // Each fixture goes with the member that writes it and the function that reads it. The lambdas
    // even out the different load signatures; they capture nothing, so they convert to plain
    // function pointers.
    const struct {
        const char* fixture;
        int (LayerCol::*store)(CArchive&);
        int (*load)(LayerCol&, CArchive&);
    } blocks[] = {
        {"text_1_1.bin", &LayerCol::StoreText, [](LayerCol& t, CArchive& ar) { return t.LoadText(ar, true); }},
        {"ints_1_0.bin", &LayerCol::StoreInts, [](LayerCol& t, CArchive& ar) { return t.LoadInts(ar); }},
        {"codes.bin", &LayerCol::StoreCodes, [](LayerCol& t, CArchive& ar) { return t.LoadCodes(ar); }},
    };
    for (const auto& block : blocks) {
        const std::vector<BYTE> expected = LayerColFixture(block.fixture);
        ASSERT_FALSE(expected.empty()) << block.fixture;
        EXPECT_EQ(expected, Stored([&](CArchive& ar) { (table.*block.store)(ar); })) << block.fixture;

        // A new table has every index on, so the indices found off below were switched off by the
        // block.
        LayerCol back;
        CMemFile file(expected);
        CArchive ar(&file, CArchive::load);
        EXPECT_EQ(1, block.load(back, ar)) << block.fixture;
        std::vector<int> expectedStates = States(table);
        // Index 31 has no colour code: the code block leaves it on.
        if (block.store == &LayerCol::StoreCodes)
            expectedStates[31] = 1;
        EXPECT_EQ(expectedStates, States(back)) << block.fixture;
    }
}

TEST(LayerCol, CodeBlockCoversTwelveColoursOnly)
{
    LayerCol table;
    // Starting with everything off, an index found on can only come from the block.
    table.HideAll();
    CMemFile file(LayerColFixture("codes.bin"));
    CArchive ar(&file, CArchive::load);
    table.LoadCodes(ar);
    // Codes 5 (index 1) and 2 (index 5) are off; indices without a code stay off.
    EXPECT_EQ(0, table.IsOnColor(1));
    EXPECT_EQ(0, table.IsOnColor(5));
    EXPECT_EQ(1, table.IsOnColor(13));
    EXPECT_EQ(0, table.IsOnColor(6));
    EXPECT_EQ(0, table.IsOnColor(20));
}

TEST(LayerCol, TextBlockWithThreePiecesSetsThreeIndices)
{
    LayerCol table;
    // Hidden beforehand to show that the block leaves indices beyond its three pieces alone: 7
    // stays off, and the others stay on.
    table.HideColor(7);
    CMemFile file(LayerColFixture("text_three_pieces.bin"));
    CArchive ar(&file, CArchive::load);
    EXPECT_EQ(1, table.LoadText(ar, true));
    std::vector<int> expected(32, 1);
    expected[0] = 0;
    expected[2] = 0;
    expected[7] = 0;
    EXPECT_EQ(expected, States(table));
}

TEST(LayerCol, NarrowTextBlockReadsTheAnsiForm)
{
    std::string narrow = "0,0,1,";
    // Pads the 6 characters with 120 spaces, so that with the line end the block is exactly 128
    // bytes, half of the wide form.
    narrow += std::string(128 - 2 - narrow.size(), ' ') + "\r\n";
    LayerCol table;
    CMemFile file(std::vector<BYTE>(narrow.begin(), narrow.end()));
    CArchive ar(&file, CArchive::load);
    EXPECT_EQ(1, table.LoadText(ar, false));
    EXPECT_EQ(0, table.IsOnColor(0));
    EXPECT_EQ(0, table.IsOnColor(1));
    EXPECT_EQ(1, table.IsOnColor(2));
}

TEST(LayerCol, ShortBlocksChangeNothing)
{
    std::vector<BYTE> shortText = LayerColFixture("text_1_1.bin");
    // One byte less than the 256 of a full wide block.
    shortText.resize(255);
    LayerCol table;
    CMemFile file(shortText);
    CArchive ar(&file, CArchive::load);
    EXPECT_EQ(0, table.LoadText(ar, true));
    EXPECT_EQ(std::vector<int>(32, 1), States(table));

    std::vector<BYTE> shortInts = LayerColFixture("ints_1_0.bin");
    // A full block is 32 ints of 4 bytes, 128 in all; 100 bytes end after 25 of them. Here the
    // short data shows as an exception, while the text block returns 0.
    shortInts.resize(100);
    CMemFile intsFile(shortInts);
    CArchive intsAr(&intsFile, CArchive::load);
    EXPECT_THROW(table.LoadInts(intsAr), CArchiveException);
}

TEST(LayerCol, SectionSkipIsBoundedByTheData)
{
    std::vector<BYTE> bytes(128 + 4, 0);
    // The first byte behind the skipped part is the low byte of the int read next, which must
    // therefore be 7.
    bytes[128] = 7;
    {
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        LayerCol::SkipSection(ar, 128);
        int next = 0;
        ar >> next;
        EXPECT_EQ(7, next);
    }
    {
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        // A count past the end is the archive's end of data, at once.
        try {
            LayerCol::SkipSection(ar, 0x7FFFFFFF);
            ADD_FAILURE() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(CArchiveException::endOfFile, e.m_cause);
        }
    }
    {
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        // A negative count passes over nothing; it must not move the position back.
        LayerCol::SkipSection(ar, -5);
        EXPECT_EQ(bytes.size(), ar.BytesLeft());
    }
}

TEST(LayerCol, SectionsWithTheirHeaders)
{
    LayerCol table;
    table.HideColor(1);
    // 1.0: the unpadded header and 32 ints; 1.1: the padded header and text.
    std::vector<BYTE> v10, v11;
    // The table's version chooses the layout that is written, so the same states are stored once
    // in each form.
    for (auto [version, bytes] : {std::pair{1.0, &v10}, std::pair{1.1, &v11}}) {
        table.SetVersion(version);
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        ASSERT_EQ(1, table.SerializeTable(ar));
        // Close before taking the bytes, so that everything written has reached the file.
        ar.Close();
        *bytes = file.Bytes();
    }
    // The header takes 128 bytes in both versions; behind it come 32 ints of 4 bytes or 128
    // characters of 2 bytes.
    ASSERT_EQ(128u + 128, v10.size());
    ASSERT_EQ(128u + 256, v11.size());
    EXPECT_EQ(0, v10[124]); // no line end in the unpadded header
    // With two bytes per character, byte 124 is character 62 of 64, where the padded header has
    // its line end.
    EXPECT_EQ('\r', v11[124]);
    for (const auto* bytes : {&v10, &v11}) {
        // The new table has version 1.0 and still reads both sections, so the layout comes from
        // the stored header.
        LayerCol loaded;
        CMemFile file(*bytes);
        CArchive ar(&file, CArchive::load);
        ASSERT_EQ(1, loaded.SerializeTable(ar));
        EXPECT_EQ(0, loaded.IsOnColor(1));
        EXPECT_EQ(1, loaded.IsOnColor(2));
        EXPECT_EQ(0u, ar.BytesLeft());
    }
    // A section of another version is passed over by its first count.
    std::vector<BYTE> other = v10;
    // Changes one character of the header, so that the version no longer matches. The byte added
    // next must be the first one read after Load, which shows that exactly the 128 data bytes were
    // passed over.
    other[2 * 16 + 2] = '9';
    other.push_back(0x2A);
    CMemFile file(other);
    CArchive ar(&file, CArchive::load);
    LayerCol skipped;
    ASSERT_EQ(1, skipped.Load(ar));
    // The stored table has index 1 off; still being on shows that the data was not taken over.
    EXPECT_EQ(1, skipped.IsOnColor(1));
    BYTE next = 0;
    ar >> next;
    EXPECT_EQ(0x2A, next);
    // No header: 0.
    CMemFile none(std::vector<BYTE>(300, 'x'));
    CArchive noneAr(&none, CArchive::load);
    EXPECT_EQ(0, LayerCol().Load(noneAr));
}

TEST(LayerC, UpdatesColourMenuItemsAndReportsUnknownCommands)
{
    LayerC table;
    table.HideColor(3);
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 100, L"three");
    menu.AppendMenu(MF_OWNERDRAW, 101, L"drawn");

    CCmdUI plain(100, &menu);
    // The item gets its check from the state of the index and its text from the colour name.
    EXPECT_EQ(1, table.UpdateColorMenuItem(&plain, 3));
    EXPECT_EQ(0, plain.GetCheck());
    EXPECT_EQ(Color32ToName(3), menu.GetMenuString(100));
    EXPECT_EQ(0u, menu.GetMenuState(100, MF_BYCOMMAND) & MF_CHECKED);

    CCmdUI drawn(101, &menu);
    // An owner-drawn item gets the check mark but keeps its text.
    table.UpdateColorMenuItem(&drawn, 4);
    EXPECT_EQ(1, drawn.GetCheck());
    EXPECT_EQ(CString(L"drawn"), menu.GetMenuString(101));
    EXPECT_EQ(MF_CHECKED | MF_OWNERDRAW, menu.GetMenuState(101, MF_BYCOMMAND));

    // Without a window the redraw does nothing; unknown commands beep.
    EXPECT_EQ(0, table.Redraw());
    g_beeps.clear();
    SetBeepPlayer([](UINT type) { g_beeps.push_back(type); });
    CCmdUI unknown(0x8001, nullptr);
    EXPECT_EQ(0, table.OnUpdateMenu(&unknown));
    MSG msg;
    msg.message = WM_COMMAND;
    // The command id is the low word, 0x8001; the high word of WM_COMMAND is not part of it.
    msg.wParam = 0x18001;
    EXPECT_EQ(0, table.OnMessage(&msg));
    // The id is still in wParam, but a message that is no command must not beep: two beeps in all.
    msg.message = 0x0200;
    EXPECT_EQ(0, table.OnMessage(&msg));
    SetBeepPlayer(nullptr);
    EXPECT_EQ((std::vector<UINT>{0x20, 0x20}), g_beeps);
}

TEST(LayerC, UnknownCommandShowsItsIdWhiteOnRed)
{
    FakeSink sink(true);
    CWnd window; // no window behind it
    SetProgressSink(&sink);
    SetThreadMainWnd(&window);
    // With this clock the draw interval has passed at each look, so the label is not held back.
    SetTickSource(LaterTick);
    LayerC table;
    CCmdUI unknown(0x8001, nullptr);
    EXPECT_EQ(0, table.OnUpdateMenu(&unknown));
    // The sink and the window are locals, so the global pointers to them must be cleared before
    // the test ends.
    SetTickSource(nullptr);
    SetThreadMainWnd(nullptr);
    SetProgressSink(nullptr);
    ASSERT_FALSE(sink.labels.empty());
    // Position 0 means that the label begins with this text; the id appears in hex and in decimal.
    EXPECT_EQ(0u, sink.labels.front().find(L"無効なメニューＩＤ0x8001 (32769)"));
    // A COLORREF has red in its lowest byte, so 0x0000FF is red.
    EXPECT_EQ(std::make_pair(COLORREF(0xFFFFFF), COLORREF(0x0000FF)), sink.labelColors);
}
