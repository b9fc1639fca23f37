// The EMF and WMF record writers and the bounded readers: sizes, handle
// tables and every malformed-record rule.
#include <gtest/gtest.h>

#include <vector>

#include "platform/EmfRecords.h"
#include "platform/WmfRecords.h"

namespace {

// The file is 172 bytes long: a header of 120, two records of 16 and an EMR_EOF of 20. The tests
// below patch and cut it at offsets that follow from these sizes. The description is built with an
// explicit length because a plain literal would end at its first NUL.
std::vector<uint8_t> SmallEmf()
{
    EmfWriter w;
    w.Words(EMR_MOVETOEX, {1, 2});
    w.Words(EMR_LINETO, {3, 4});
    w.AddBounds(RECT{1, 2, 3, 4});
    return w.Finish(RECTL{0, 0, 100, 100}, SIZEL{800, 600}, SIZEL{211, 158}, std::wstring(L"a\0b\0\0", 5));
}

// A refused file gives the single value 0xFFFFFFFF, which keeps it apart from a file that opens
// but yields no record and gives an empty list.
std::vector<DWORD> Types(const std::vector<uint8_t>& bytes)
{
    EmfReader r;
    std::vector<DWORD> types;
    if (!r.Open(ByteView(bytes.data(), bytes.size())))
        return {0xFFFFFFFF};
    EmfRecord rec;
    while (r.Next(rec))
        types.push_back(rec.type);
    return types;
}

// Overwrites four bytes in place, little-endian; `at` + 4 must lie within the buffer, but `at`
// need not be aligned.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

} // namespace

TEST(EmfRecordsTest, WriterHeaderCountsSizesAndDescription)
{
    const auto bytes = SmallEmf();
    EmfReader r;
    ASSERT_TRUE(r.Open(ByteView(bytes.data(), bytes.size())));
    const ENHMETAHEADER& h = r.Header();
    EXPECT_EQ(h.nBytes, bytes.size());
    EXPECT_EQ(h.nRecords, 4u); // header, move, line, EOF
    EXPECT_EQ(h.nSize, 108u + 12u); // 5 UTF-16 units padded to 12 bytes
    EXPECT_EQ(h.nDescription, 5u);
    EXPECT_EQ(r.Description(), std::wstring(L"a\0b\0\0", 5));
    EXPECT_EQ(h.rclBounds.right, 3);
    EXPECT_EQ(h.szlMicrometers.cx, 211000);
    // Three types against nRecords of 4: the header is counted there but is not returned by Next.
    EXPECT_EQ(Types(bytes), (std::vector<DWORD>{EMR_MOVETOEX, EMR_LINETO, EMR_EOF}));
}

TEST(EmfRecordsTest, HandlesReuseTheLowestFreeIndexAndCountThePeak)
{
    EmfWriter w;
    EXPECT_EQ(w.NewHandle(), 1u);
    EXPECT_EQ(w.NewHandle(), 2u);
    w.FreeHandle(1);
    EXPECT_EQ(w.NewHandle(), 1u);
    EXPECT_EQ(w.NewHandle(), 3u);
    const auto bytes = w.Finish(RECTL{}, SIZEL{1, 1}, SIZEL{1, 1}, L"");
    ENHMETAHEADER h;
    ASSERT_TRUE(ReadEmfHeader(ByteView(bytes.data(), bytes.size()), h));
    // The highest index in use was 3, and the reserved index 0 counts too.
    EXPECT_EQ(h.nHandles, 4);
    EXPECT_EQ(h.offDescription, 0u);
    EXPECT_EQ(h.rclBounds.right, -1); // nothing drawn
}

TEST(EmfRecordsTest, ReaderRefusesBadHeadersAndStopsAtBadRecords)
{
    const auto good = SmallEmf();
    // Offset 0 with value 1 stands for "no patch", since the first word of an EMF is 1 already.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        size_t keep; // bytes kept (0: all)
        std::vector<DWORD> types;
    };
    const size_t first = 120; // the move record
    // The wrapping size is a multiple of 4 and well above 8, so just the end check can catch it:
    // 120 + 0xFFFFFFFC is 116 in 32 bits. Cutting at 132 ends inside the move record, which spans
    // 120 to 136. Without the EMR_EOF the file still opens, although its header names 20 bytes
    // more than there are.
    const std::vector<Case> cases = {
        {"short header", 0, 1, 100, {0xFFFFFFFF}},
        {"wrong signature", 40, 0x12345678, 0, {0xFFFFFFFF}},
        {"wrong type", 0, 2, 0, {0xFFFFFFFF}},
        {"header size past the end", 4, 4000, 0, {0xFFFFFFFF}},
        {"header size not a multiple of 4", 4, 110, 0, {0xFFFFFFFF}},
        {"record size below 8", first + 4, 4, 0, {}},
        {"record size not a multiple of 4", first + 4, 18, 0, {}},
        {"record size past the end", first + 4, 0x7FFFFFF0, 0, {}},
        {"record size wrapping", first + 4, 0xFFFFFFFC, 0, {}},
        {"truncated inside a record", 0, 1, first + 12, {}},
        {"no EOF: stops at the end", 0, 1, good.size() - 20, {EMR_MOVETOEX, EMR_LINETO}},
    };
    for (const Case& c : cases) {
        auto bytes = good;
        if (c.at != 0 || c.value != 1)
            Put32(bytes, c.at, c.value);
        if (c.keep)
            bytes.resize(c.keep);
        EXPECT_EQ(Types(bytes), c.types) << c.what;
    }
}

TEST(WmfRecordsTest, WriterAndReaderRoundTrip)
{
    WmfWriter w;
    // WMF objects are numbered from 0, with no reserved index, so a peak of two objects gives a
    // header count of 2.
    EXPECT_EQ(w.NewObject(), 0);
    EXPECT_EQ(w.NewObject(), 1);
    w.FreeObject(0);
    EXPECT_EQ(w.NewObject(), 0);
    // WMF parameters run backwards: y before x here, and bottom, right, top, left for the
    // rectangle.
    w.Words(META_MOVETO, {2, 1});
    w.Words(META_RECTANGLE, {40, 30, 20, 10});
    const auto bytes = w.Finish();
    WmfReader r;
    ASSERT_TRUE(r.Open(ByteView(bytes.data(), bytes.size())));
    EXPECT_EQ(r.Header().mtNoObjects, 2);
    // WMF sizes count 16-bit words. The largest record is the rectangle: two words of size, one of
    // function and four parameters make 7.
    EXPECT_EQ(r.Header().mtSize * 2, bytes.size());
    EXPECT_EQ(r.Header().mtMaxRecord, 7u);
    std::vector<WORD> fns;
    WmfRecord rec;
    while (r.Next(rec))
        fns.push_back(rec.function);
    EXPECT_EQ(fns, (std::vector<WORD>{META_MOVETO, META_RECTANGLE, META_EOF}));
}

TEST(WmfRecordsTest, ReaderStopsAtBadSizesAndPlaceableNeedsTheKey)
{
    WmfWriter w;
    w.Words(META_MOVETO, {2, 1});
    auto bytes = w.Finish();
    // The first record's size field is at byte 18, right behind the 9-word header. A record has at
    // least 3 words, so 0 and 2 are too small; 0x80000000 words doubled to bytes is 0 in 32 bits;
    // 1000 words run past the end. The header is intact, so Open succeeds and Next refuses.
    for (uint32_t size : {0u, 2u, 0x80000000u, 1000u}) {
        auto bad = bytes;
        Put32(bad, 18, size);
        WmfReader r;
        ASSERT_TRUE(r.Open(ByteView(bad.data(), bad.size())));
        WmfRecord rec;
        EXPECT_FALSE(r.Next(rec)) << size;
    }
    WmfReader r;
    bytes[2] = 8; // header size in words
    EXPECT_FALSE(r.Open(ByteView(bytes.data(), bytes.size())));

    // The fields not set here stay zero, the checksum in the last two bytes included, and the
    // header is still accepted.
    std::vector<uint8_t> placeable(22, 0);
    Put32(placeable, 0, kPlaceableKey);
    placeable[10] = 0x2C; // right 300
    placeable[11] = 0x01;
    PlaceableHeader ph;
    EXPECT_TRUE(ReadPlaceableHeader(ByteView(placeable.data(), 22), ph));
    EXPECT_EQ(ph.right, 300);
    EXPECT_FALSE(ReadPlaceableHeader(ByteView(placeable.data(), 21), ph));
    placeable[0] = 0;
    EXPECT_FALSE(ReadPlaceableHeader(ByteView(placeable.data(), 22), ph));
}
