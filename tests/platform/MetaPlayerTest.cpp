// The player trusts no byte: records whose counts, offsets, object indices
// or bitmaps do not fit are skipped, and the rest still plays. What played
// is seen by playing into a recording context and reading its records
// (ending with the player selecting back the context's own objects and
// freeing its own).
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <vector>

#include "platform/CDC.h"
#include "platform/MetaFileDC.h"
#include "platform/WmfRecords.h"

namespace {

using Build = std::function<void(EmfWriter&)>;

// The builders write object indices by hand, so the writer's own handle count need not cover them.
// A `handles` of 0 or more overwrites that count, a 16-bit little-endian header field at byte 56;
// -1 leaves it alone. Index 0 is reserved, so a count of 2 admits index 1 and nothing above it.
std::vector<uint8_t> MakeEmf(const Build& build, int handles = -1)
{
    EmfWriter w;
    build(w);
    auto bytes = w.Finish(RECTL{0, 0, 2540, 2540}, SIZEL{1000, 1000}, SIZEL{254, 254}, L"");
    if (handles >= 0) {
        bytes[56] = uint8_t(handles);
        bytes[57] = uint8_t(handles >> 8);
    }
    return bytes;
}

// EMR_EOF is dropped, so an empty list means that nothing was played. Next does not hand out the
// header record.
std::vector<DWORD> TypesOf(HENHMETAFILE h)
{
    std::vector<DWORD> types;
    EmfReader r;
    EXPECT_TRUE(h && r.Open(ByteView(h->bytes.data(), h->bytes.size())));
    EmfRecord rec;
    while (r.Next(rec))
        if (rec.type != EMR_EOF)
            types.push_back(rec.type);
    return types;
}

// The record types that playing the bytes into a recording context gives.
std::vector<DWORD> Replay(const std::vector<uint8_t>& bytes, bool wmf = false)
{
    CMetaFileDC mf;
    mf.CreateEnhanced(nullptr, nullptr, nullptr, nullptr);
    const ByteView view(bytes.data(), bytes.size());
    if (wmf)
        PlayMetaFileBytes(mf, view);
    else
        PlayEnhMetaFileBytes(mf, view, RECT{0, 0, 100, 100});
    // Closing ends the recording and hands over its bytes; the types are copied out before the
    // handle is freed.
    HENHMETAFILE h = mf.CloseEnhanced();
    auto types = TypesOf(h);
    DeleteEnhMetaFile(h);
    return types;
}

// A marker put behind bad records: its EMR_LINETO in the replay shows that playing went on past
// them.
void Line(EmfWriter& w) { w.Words(EMR_LINETO, {5, 5}); }

// A 2 x 2, 32-bit DIB record; `rows` bytes of pixels kept.
void Dib(EmfWriter& w, int32_t width, int32_t height, uint32_t rows)
{
    // The record has 80 bytes of fields, the 40-byte bitmap header at 80 and the pixels at 120.
    // The source and target sizes stay 2 x 2 while `width` and `height` go into the bitmap header
    // alone, so a caller can make that header ask for more than is there: 2 x 3 pixels of 4 bytes
    // need 24 bytes when 16 are kept.
    ByteSink& s = w.Begin(EMR_STRETCHDIBITS);
    for (int32_t v : {0, 0, 1, 1, 0, 0, 0, 0, 2, 2})
        s.I32(v);
    s.U32(80);
    s.U32(40);
    s.U32(120);
    s.U32(rows);
    s.U32(DIB_RGB_COLORS);
    s.U32(SRCCOPY);
    s.I32(2);
    s.I32(2);
    for (int32_t v : {40, width, height})
        s.I32(v);
    s.U16(1);
    s.U16(32);
    // Completes the 40-byte bitmap header after its first 16 bytes; zero compression means plain
    // RGB rows.
    s.Zeros(24);
    s.Zeros(rows);
    w.End();
}

} // namespace

TEST(MetaPlayerTest, BadRecordsAreSkippedAndTheRestPlays)
{
    // `handles` becomes the header's handle count, and `played` lists what the recording holds,
    // the player's closing selections and deletions included.
    struct Case {
        const char* what;
        Build build;
        int handles;
        std::vector<DWORD> played;
    };
    const std::vector<Case> cases = {
        {"objects inside the table", [](EmfWriter& w) {
             // Two records go in and four come out: the last two put the context's own pen back
             // and delete the pen made here.
             w.Words(EMR_CREATEPEN, {1, 0, 3, 0, 0xFF});
             w.Words(EMR_SELECTOBJECT, {1});
         }, 2, {EMR_CREATEPEN, EMR_SELECTOBJECT, EMR_SELECTOBJECT, EMR_DELETEOBJECT}},
        {"object index past the header's count", [](EmfWriter& w) {
             // Index 5 is outside a table of 2, so no pen is made and selecting it does nothing.
             // 70000 is more than the 16-bit handle count can express.
             w.Words(EMR_CREATEPEN, {5, 0, 3, 0, 0xFF});
             w.Words(EMR_SELECTOBJECT, {5});
             w.Words(EMR_DELETEOBJECT, {70000});
             Line(w);
         }, 2, {EMR_LINETO}},
        {"no object table at all", [](EmfWriter& w) {
             w.Words(EMR_CREATEBRUSHINDIRECT, {1, 0, 0xFF, 0});
             w.Words(EMR_SELECTOBJECT, {1});
         }, 0, {}},
        {"stock objects need no table", [](EmfWriter& w) {
             // The top bit marks a stock object, so no table entry is needed. The second selection
             // in the result restores the old brush; with nothing created there is nothing to
             // delete.
             w.Words(EMR_SELECTOBJECT, {int32_t(0x80000005)});
         }, 0, {EMR_SELECTOBJECT, EMR_SELECTOBJECT}},
        {"point count past the record", [](EmfWriter& w) {
             // At 8 bytes a point, 0x40000000 points take 2^33 bytes, which is 0 in 32 bits: a
             // 32-bit product would let this count through.
             w.Words(EMR_POLYLINE, {0, 0, 9, 9, 0x40000000, 1, 1, 9, 9});
             // Three points need 24 bytes and 16 follow. The next record claims two points, which
             // fit exactly, and is the one that plays.
             w.Words(EMR_POLYGON, {0, 0, 9, 9, 3, 1, 1, 9, 9});
             w.Words(EMR_POLYLINE, {0, 0, 9, 9, 2, 1, 1, 9, 9});
         }, 1, {EMR_POLYLINE}},
        {"polygon counts past the points", [](EmfWriter& w) {
             // The single polygon claims 4 points against a total of 3.
             w.Words(EMR_POLYPOLYGON, {0, 0, 9, 9, 1, 3, 4, 0, 0, 9, 0, 9, 9});
             // 0x20000000 polygon counts would take 2^31 bytes, far past the record.
             w.Words(EMR_POLYPOLYGON, {0, 0, 9, 9, 0x20000000, 3, 3, 0, 0, 9, 0, 9, 9});
             w.Words(EMR_POLYPOLYGON, {0, 0, 9, 9, 1, 3, 3, 0, 0, 9, 0, 9, 9});
         }, 1, {EMR_POLYPOLYGON}},
        {"text past the record", [](EmfWriter& w) {
             // 1000 characters at 76 in an 80-byte record, then 1 at 0x7FFFFFF0.
             w.Words(EMR_EXTTEXTOUTW, {0, 0, 9, 9, 1, 0, 0, 1, 1, 1000, 76, 0, 0, 0, -1, -1, 0, 0x41});
             w.Words(EMR_EXTTEXTOUTW, {0, 0, 9, 9, 1, 0, 0, 1, 1, 1, 0x7FFFFFF0, 0, 0, 0, -1, -1, 0, 0x41});
             Line(w);
         }, 1, {EMR_LINETO}},
        {"fixed records cut short", [](EmfWriter& w) {
             // A rectangle needs four words, an arc eight, a pen five and a text colour one; these
             // four records stop short of that.
             w.Words(EMR_RECTANGLE, {1, 1, 9});
             w.Words(EMR_ARC, {1, 1, 9, 9, 0, 0});
             w.Words(EMR_CREATEPEN, {1, 0});
             w.Words(EMR_SETTEXTCOLOR, {});
             // This record is whole, yet the expected list has no EMR_SETMAPMODE: the replay does
             // not pass it on as a record.
             w.Words(EMR_SETMAPMODE, {MM_TEXT});
             w.Words(EMR_ELLIPSE, {1, 1, 9, 9});
         }, 2, {EMR_ELLIPSE}},
        {"a whole bitmap", [](EmfWriter& w) { Dib(w, 2, 2, 16); }, 1, {EMR_STRETCHDIBITS}},
        {"bitmap rows past the record", [](EmfWriter& w) { Dib(w, 2, 3, 16); }, 1, {}},
        {"bitmap over 2^28 pixels", [](EmfWriter& w) { Dib(w, 1 << 15, 1 << 14, 16); }, 1, {}},
        {"bitmap of no size", [](EmfWriter& w) { Dib(w, 0, 2, 16); }, 1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Replay(MakeEmf(c.build, c.handles)), c.played) << c.what;
}

TEST(MetaPlayerTest, UnplayableFilesAreRefusedWhole)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    const RECT rect{0, 0, 10, 10};
    // A zero frame draws nothing.
    EmfWriter w;
    // A drawable record, so that the refusal comes from the frame's zero height and not from an
    // empty file.
    Line(w);
    auto flat = w.Finish(RECTL{0, 0, 2540, 0}, SIZEL{1000, 1000}, SIZEL{254, 254}, L"");
    EXPECT_FALSE(PlayEnhMetaFileBytes(dc, ByteView(flat.data(), flat.size()), rect));
    // Beyond 256 MiB nothing is read at all (the size alone refuses it).
    const uint8_t one = 0;
    // The view claims more than the limit with a single byte behind it, so the size has to be
    // checked before the header is read; the other order would read past `one`.
    EXPECT_FALSE(PlayEnhMetaFileBytes(dc, ByteView(&one, kMetaFileMaxBytes + 1), rect));
    EXPECT_FALSE(PlayMetaFileBytes(dc, ByteView(&one, kMetaFileMaxBytes + 1)));
    EXPECT_FALSE(PlayEnhMetaFile(nullptr, nullptr, &rect));
    EXPECT_EQ(GetEnhMetaFileW(L"\\no\\such\\file.emf"), nullptr);
}

TEST(MetaPlayerTest, WmfObjectsTakeTheLowestFreeSlotsWhetherPlayedOrNot)
{
    // If the unplayed palette took no slot, the pen would sit in slot 0, selecting 1 would find
    // nothing and deleting 0 would hit the pen.
    WmfWriter w;
    w.Words(0x00F7, {0x300, 0}); // a palette: not played, but it takes slot 0
    ByteSink& s = w.Begin(META_CREATEPENINDIRECT);
    s.U16(PS_SOLID);
    s.I16(1);
    s.I16(0);
    s.U32(0xFF);
    w.End();
    w.Words(META_SELECTOBJECT, {1}); // the pen
    w.Words(META_SELECTOBJECT, {0}); // the palette: nothing
    w.Words(META_DELETEOBJECT, {0});
    w.Words(META_SELECTOBJECT, {9}); // outside the table
    w.Words(META_LINETO, {5, 5});
    auto bytes = w.Finish();
    // The records were written without NewObject, so the header's object count is set by hand;
    // byte 10 is its low byte.
    bytes[10] = 2; // the object table: 2 slots
    EXPECT_EQ(Replay(bytes, true), (std::vector<DWORD>{EMR_CREATEPEN, EMR_SELECTOBJECT, EMR_LINETO, EMR_SELECTOBJECT, EMR_DELETEOBJECT}));
}

TEST(MetaPlayerTest, EmfLeavesTheTargetAsItFoundIt)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // SaveDC returns the new save level, and the restore undoes it at once. Getting the same
    // number at the end shows that playing left no level behind.
    const int depth = dc.SaveDC();
    dc.RestoreDC(-1);
    const auto bytes = MakeEmf([](EmfWriter& w) {
        w.Words(EMR_SETTEXTCOLOR, {0x123456});
        w.Words(EMR_SETBKMODE, {TRANSPARENT});
        // Two saves and one restore leave a level open when the file ends, with the raster mode
        // set inside it, so the player has to unwind it itself.
        w.Words(EMR_SAVEDC, {});
        w.Words(EMR_SAVEDC, {});
        w.Words(EMR_RESTOREDC, {-1});
        w.Words(EMR_SETROP2, {R2_XORPEN});
    });
    ASSERT_TRUE(PlayEnhMetaFileBytes(dc, ByteView(bytes.data(), bytes.size()), RECT{0, 0, 10, 10}));
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(dc.SaveDC(), depth);
}

TEST(MetaPlayerTest, WmfKeepsAJapaneseFaceNameThroughTheCodePage)
{
    CMetaFileDC wmf;
    ASSERT_TRUE(wmf.Create(nullptr));
    LOGFONTW lf;
    lf.lfHeight = -16;
    // WMF text is stored as bytes, so both the face name and the text depend on a code page that
    // can hold Japanese.
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::wcscpy(lf.lfFaceName, L"ＭＳ 明朝");
    CFont font;
    font.CreateFontIndirect(&lf);
    wmf.SelectObject(&font);
    wmf.TextOut(3, 4, L"図面", 2);
    HMETAFILE h = wmf.Close();
    ASSERT_NE(h, nullptr);
    // Played into an EMF recording: the font and the text come back whole.
    CMetaFileDC emf;
    emf.CreateEnhanced(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(PlayMetaFileBytes(emf, ByteView(h->bytes.data(), h->bytes.size())));
    // The view points into h->bytes, so the metafile may be freed only after the playback.
    DeleteMetaFile(h);
    HENHMETAFILE e = emf.CloseEnhanced();
    EmfReader r;
    ASSERT_TRUE(r.Open(ByteView(e->bytes.data(), e->bytes.size())));
    EmfRecord rec;
    std::wstring face, text;
    while (r.Next(rec)) {
        if (rec.type == EMR_EXTCREATEFONTINDIRECTW) {
            // The LOGFONTW starts at byte 12 with its height, which puts the face name of 32 units
            // at 40. The name is cut at its first NUL so that the padding does not enter the
            // comparison.
            face = rec.bytes.Utf16(40, 32);
            face.resize(face.find(L'\0'));
            EXPECT_EQ(rec.bytes.I32(12), -16);
        }
        // The character count is at byte 44 and the string's offset, measured from the start of
        // the record, at 48.
        if (rec.type == EMR_EXTTEXTOUTW)
            text = rec.bytes.Utf16(rec.bytes.U32(48), rec.bytes.U32(44));
    }
    DeleteEnhMetaFile(e);
    EXPECT_EQ(face, L"ＭＳ 明朝");
    EXPECT_EQ(text, L"図面");
}
