/*
 * Tests the own JPEG decoder against two references: PlainJPG, which must give identical pixels,
 * and libjpeg-turbo, which only has to come close because its arithmetic differs. Fixture bytes go
 * through a loading archive into Serialize, Parse or ReadHeader, and the outcome is read from
 * IsLoaded, the pixel data and the summary text. Damaged and unusual files are made by changing
 * bytes at offsets counted from a marker that FindMarker locates. Some tests skip the file level
 * and set the decoder's fields by hand before calling a single step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include <jpeglib.h>

#include "image/ImageJPG.h"
#include "tests/image/ImageTestUtil.h"
#include "tests/image/JpegOracle.h"

namespace {

// The pixels libjpeg-turbo decodes, 0x00RRGGBB top row first; empty when it
// cannot.
std::vector<uint32_t> PeerDecode(const ImageByteArray& bytes, int& w, int& h)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    // The library's default handler ends the process. Throwing an int leaves the failing call and
    // lands in the catch below. The handler must be in place before jpeg_create_decompress, which
    // already reports errors through it.
    err.error_exit = [](j_common_ptr) { throw 1; };
    std::vector<uint32_t> out;
    try {
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, bytes.data(), (unsigned long)bytes.size());
        jpeg_read_header(&cinfo, TRUE);
        // These choices belong between jpeg_read_header, which sets the defaults, and
        // jpeg_start_decompress, which acts on them. Asking for RGB also turns a grey file into
        // three equal samples, so the loop below can count on 3 bytes per pixel.
        cinfo.out_color_space = JCS_RGB;
        // Chroma by replication, as the own decoder upsamples.
        cinfo.do_fancy_upsampling = FALSE;
        jpeg_start_decompress(&cinfo);
        w = int(cinfo.output_width);
        h = int(cinfo.output_height);
        std::vector<uint8_t> row(size_t(w) * 3);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW r = row.data();
            jpeg_read_scanlines(&cinfo, &r, 1);
            for (int x = 0; x < w; ++x)
                out.push_back(uint32_t(row[size_t(3 * x)]) << 16 | uint32_t(row[size_t(3 * x + 1)]) << 8
                              | row[size_t(3 * x + 2)]);
        }
        jpeg_finish_decompress(&cinfo);
    } catch (int) {
        // Rows read before the error are dropped, so a failure cannot be taken for a short
        // picture. The width and height keep the caller's values if the error came before they
        // were set.
        out.clear();
    }
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// Peak signal-to-noise ratio in dB over red, green and blue; alpha is left out. The peer must have
// the image's size, because it is indexed by the image's width and height.
double Psnr(const ImageJPG& image, const std::vector<uint32_t>& peer)
{
    double sum = 0;
    const int w = image.GetWidth(), h = image.GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The image counts rows from the bottom and the peer from the top, hence h - 1 - y on
            // one side only.
            const uint32_t a = image.GetPixelXY(x, h - 1 - y), b = peer[size_t(y * w + x)];
            for (int s = 0; s < 24; s += 8) {
                const double d = double(a >> s & 0xFF) - double(b >> s & 0xFF);
                sum += d * d;
            }
        }
    const double mse = sum / (3.0 * w * h);
    // Identical pictures would divide by zero, so they get 99. A mean squared error of 65.025
    // gives 10 * log10(1000) = 30 dB, a typical difference of about 8 levels per sample.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

void Decode(ImageJPG& image, const ImageByteArray& bytes)
{
    // Serialize returns nothing, so the 0 only gives the helper a value to pass on; callers judge
    // success by the image's state.
    WithLoadingArchive(bytes, L"x.jpg", [&](CArchive& ar) {
        image.Serialize(ar);
        return 0;
    });
}

// Parse with decoding of a fixture; its answer.
BOOL ParseFixture(ImageJPG& image, const std::string& name)
{
    return WithLoadingArchive(FixtureBytes(name), L"x.jpg", [&](CArchive& ar) { return image.Parse(ar, TRUE); });
}

} // namespace

TEST(ImageJPG, InverseDctOfKnownBlocks)
{
    ImageJPG own;
    oracle::PlainJPG plain;
    for (ImageJPG* decoder : {&own, static_cast<ImageJPG*>(&plain)}) {
        SCOPED_TRACE(decoder == &plain ? "straightforward" : "own");
        ImageJPG& jpg = *decoder;
        // No frame header is read here, so the sample precision has to be set by hand; 8 bits give
        // the offset of 128.
        jpg.P = 8;
        // DC only: 128 + trunc(d / 8), clamped.
        const std::pair<int, int> dc[] = {{8, 129}, {4, 128}, {-4, 128}, {-8, 127}, {80, 138}, {1016, 255}};
        for (auto [d, sample] : dc) {
            jpg.Coefficient = {};
            jpg.Coefficient[0] = d;
            jpg.InverseDCT();
            for (uint8_t s : jpg.Sample)
                ASSERT_EQ(s, sample) << d;
        }
        jpg.Coefficient = {};
        // The lowest horizontal frequency gives a falling cosine: at x = 0 it adds 100 * 0.7071 /
        // 4 * cos(pi / 16) = 17.3, cut to 17, which makes 145; at x = 7 it takes 17 away, which
        // makes 111.
        jpg.Coefficient[1] = 100;
        jpg.InverseDCT();
        const uint8_t row[] = {145, 142, 137, 131, 125, 119, 114, 111};
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(jpg.Sample[size_t(x)], row[x]) << x;
    }
    const JpegIdctTables& t = JpegTables();
    // The tables hold factors times 1000: 500 is 1/2 for the DC term, 707 is 1/sqrt(2) along the
    // first row, and 1000 is 1 elsewhere.
    EXPECT_EQ(t.F[0], 500);
    EXPECT_EQ(t.F[1], 707);
    EXPECT_EQ(t.F[9], 1000);
    EXPECT_EQ(t.T[0], 1000);
}

TEST(ImageJPG, FixturesDecodeLikeTheStraightforwardVersionAndTheLibrary)
{
    const char* files[] = {"grey.jpg", "rgb444.jpg", "rgb420.jpg", "rgb420_17x9.jpg", "rgb420_restart4.jpg",
                           "rgb420_app1.jpg"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const ImageByteArray bytes = FixtureBytes(name);
        ImageJPG fast;
        oracle::PlainJPG plain;
        Decode(fast, bytes);
        Decode(plain, bytes);
        EXPECT_EQ(fast.IsLoaded(), 1);
        EXPECT_EQ(fast.Pixels(), plain.Pixels());
        EXPECT_EQ(fast.GetSummaryText(), plain.GetSummaryText());
        int w = 0, h = 0;
        const std::vector<uint32_t> peer = PeerDecode(bytes, w, h);
        // The sizes must agree before Psnr runs, since it walks the peer's pixels by the image's
        // size.
        ASSERT_EQ(fast.GetWidth(), w);
        ASSERT_EQ(fast.GetHeight(), h);
        EXPECT_GT(Psnr(fast, peer), 30.0);
    }
}

TEST(ImageJPG, FrameDetails)
{
    ImageJPG grey;
    Decode(grey, FixtureBytes("grey.jpg"));
    EXPECT_EQ(grey.GetBitDepth(), 8);
    for (int64_t i = 0; i < grey.GetPixelCount(); i += 7) {
        const uint32_t p = grey.GetPixel(i);
        EXPECT_EQ(p >> 16 & 0xFF, p & 0xFF);
        EXPECT_EQ(p >> 8 & 0xFF, p & 0xFF);
    }
    ImageJPG odd;
    Decode(odd, FixtureBytes("rgb420_17x9.jpg"));
    EXPECT_EQ(odd.GetWidth(), 17);
    EXPECT_EQ(odd.GetHeight(), 9);
    // With chroma halved both ways an MCU covers 16 x 16 pixels, so 17 x 9 needs 2 across and 1
    // down. Each holds 4 blocks of 64 samples, and the plane keeps all 512 although the picture
    // shows only 153.
    EXPECT_EQ(odd.PlaneR.size(), size_t(2 * 1 * 4 * 64));
    EXPECT_EQ(odd.GetBitDepth(), 24);
    ImageJPG restart;
    Decode(restart, FixtureBytes("rgb420_restart4.jpg"));
    EXPECT_EQ(restart.Ri, 4);
    ImageJPG app1;
    Decode(app1, FixtureBytes("rgb420_app1.jpg"));
    EXPECT_NE(app1.GetSummaryText().Find(L" Skip APP1 (0xFFE1)"), -1);
    EXPECT_NE(app1.GetSummaryText().Find(L" JFIF 1.01"), -1);
    EXPECT_NE(app1.GetSummaryText().Find(L"　　24 Ｘ 16 　 811 Byte　　24"), -1);
}

TEST(ImageJPG, ProgressiveStopsWithItsText)
{
    NoticeCapture notices;
    ImageJPG jpg;
    EXPECT_FALSE(ParseFixture(jpg, "progressive.jpg"));
    EXPECT_EQ(jpg.IsLoaded(), 0);
    const CString summary = jpg.GetSummaryText();
    // The stop entry is the last thing in the summary, so parsing added nothing after it.
    EXPECT_EQ(summary.Right(19), CString(L" Stop SOF2 (0xFFC2)"));
    ASSERT_EQ(notices.Shown().size(), 1u);
    EXPECT_EQ(notices.Shown()[0], L"この形式は未サポートです Stop SOF2 (0xFFC2)");
}

TEST(ImageJPG, CutScanGivesAPartialImageNotLoaded)
{
    NoticeCapture notices;
    ImageJPG jpg;
    // Parse answers TRUE although the scan is cut short, so its answer alone does not mean a
    // complete image; IsLoaded tells the two apart.
    EXPECT_TRUE(ParseFixture(jpg, "rgb420_cut.jpg"));
    EXPECT_EQ(jpg.IsLoaded(), 0);
    EXPECT_EQ(jpg.GetPixelCount(), 24 * 16);
    EXPECT_EQ(jpg.GetDataCount(), 24 * 16);
    // The image is made from what was decoded, as the straightforward version makes it.
    EXPECT_NE(jpg.GetPixelXY(0, 15), 0xFF000000u);
    oracle::PlainJPG plain;
    ParseFixture(plain, "rgb420_cut.jpg");
    EXPECT_EQ(jpg.Pixels(), plain.Pixels());
}

TEST(ImageJPG, UnsupportedFramesAndScansStop)
{
    // Offsets into rgb444.jpg's SOF0 and SOS segments, found at run time.
    const ImageByteArray base = FixtureBytes("rgb444.jpg");
    const size_t sof = FindMarker(base, 0xC0), sos = FindMarker(base, 0xDA);
    ASSERT_TRUE(sof && sos);
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        const wchar_t* stop;
    };
    // Offsets count from the marker's 0xFF. In SOF0 the component count is at 9, and the first
    // component has its sampling byte at 11 (horizontal factor in the high four bits) and its
    // quantisation table at 12. In SOS the component count is at 4 and the first selector at 5.
    const Case cases[] = {
        {"four components", sof + 9, 4, L" Stop SOF0 (0xFFC0)"},
        {"quantisation table 5", sof + 12, 5, L" Stop SOF0 (0xFFC0)"},
        {"sampling factor 5", sof + 11, 0x51, L" Stop SOF0 (0xFFC0)"},
        {"sampling factor 0", sof + 11, 0x01, L" Stop SOF0 (0xFFC0)"},
        {"more scan components than the frame", sos + 4, 4, L" Stop SOS  (0xFFDA)"},
        {"a scan component not in the frame", sos + 5, 9, L" Stop SOS  (0xFFDA)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageByteArray bytes = base;
        bytes[c.at] = c.value;
        NoticeCapture notices;
        ImageJPG jpg;
        Decode(jpg, bytes);
        EXPECT_EQ(jpg.IsLoaded(), 0);
        EXPECT_EQ(jpg.GetDataCount(), 0);
        EXPECT_NE(jpg.GetSummaryText().Find(c.stop), -1) << jpg.GetSummaryText().GetString();
    }
}

TEST(ImageJPG, ScanComponentsAreMatchedByTheirSelector)
{
    // The scan names the two chroma components the other way round: the
    // second block of each MCU goes to Cr and the third to Cb, which is the
    // original decoded with its chroma buffers exchanged (taken in frame
    // order the file would decode as the original).
    struct ChromaExchanged : ImageJPG {
        void StoreMCU(int c, int r) override
        {
            std::swap(McuCb, McuCr);
            ImageJPG::StoreMCU(c, r);
            // The second exchange puts the buffers back, so the next MCU is again decoded into the
            // members the base class expects.
            std::swap(McuCb, McuCr);
        }
    };
    const ImageByteArray original = FixtureBytes("rgb444.jpg");
    ImageByteArray bytes = original;
    const size_t sos = FindMarker(bytes, 0xDA);
    // Makes sure that offset 7 really is the second component's selector. The exchange below moves
    // only the selectors at 7 and 9; the table choices at 8 and 10 stay where they are.
    ASSERT_EQ(bytes[sos + 7], 2);
    std::swap(bytes[sos + 7], bytes[sos + 9]);
    ImageJPG jpg, plain;
    ChromaExchanged expected;
    Decode(jpg, bytes);
    Decode(plain, original);
    Decode(expected, original);
    EXPECT_EQ(jpg.IsLoaded(), 1);
    EXPECT_EQ(jpg.Pixels(), expected.Pixels());
    // Guards against an empty success: if exchanging chroma changed nothing in this picture, the
    // check above would prove nothing.
    EXPECT_NE(jpg.Pixels(), plain.Pixels());
}

TEST(ImageJPG, FrameSizesAreChecked)
{
    const ImageByteArray base = FixtureBytes("rgb444.jpg");
    const size_t sof = FindMarker(base, 0xC0);
    // No lines: refused before the planes are made.
    ImageByteArray noLines = base;
    // The height is the two bytes after marker, length and precision, at offsets 5 and 6.
    noLines[sof + 5] = noLines[sof + 6] = 0;
    ImageJPG empty;
    Decode(empty, noLines);
    EXPECT_EQ(empty.IsLoaded(), 0);
    EXPECT_EQ(empty.GetDataCount(), 0);
    EXPECT_TRUE(empty.PlaneR.empty());
    // More pixels than the bound.
    SetImagePixelLimit(100);
    ImageJPG big;
    Decode(big, base);
    // The limit belongs to no single image, so it is reset right after the decode; otherwise later
    // tests would run under a bound of 100 pixels.
    SetImagePixelLimit(0);
    EXPECT_EQ(big.IsLoaded(), 0);
    EXPECT_EQ(big.GetDataCount(), 0);
    EXPECT_EQ(big.GetSummaryText().Find(L"画像サイズが大きすぎます"), 0);
}

TEST(ImageJPG, NoticesOfADamagedFileShowOncePerKind)
{
    ImageByteArray bytes = FixtureBytes("rgb444.jpg");
    const size_t sos = FindMarker(bytes, 0xDA);
    // Noise over the entropy-coded data (no 0xFF, so no markers).
    std::mt19937 random(3);
    // The SOS segment of three components takes 2 + 12 bytes, so the coded data starts at 14. The
    // last two bytes are spared to keep the end marker.
    for (size_t i = sos + 14; i + 2 < bytes.size(); ++i)
        bytes[i] = uint8_t(random() % 255);
    NoticeCapture notices;
    ImageJPG fast;
    oracle::PlainJPG plain;
    Decode(fast, bytes);
    // Copied before the second decode, whose own notices would otherwise land in the same capture
    // and spoil the counts.
    const std::vector<std::wstring> shown = notices.Shown();
    Decode(plain, bytes);
    EXPECT_EQ(fast.Pixels(), plain.Pixels());
    for (const std::wstring& text : shown)
        EXPECT_EQ(std::count(shown.begin(), shown.end(), text), 1) << text;
}

TEST(ImageJPG, HuffmanLookupAgreesWithTheBitSearchOnAnyTable)
{
    // Random tables, malformed ones among them, and random bits: both searches
    // answer the same values and consume the same bits.
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        ImageByteArray segment = {0xFF, 0xC4, 0, 0, 0x00};
        int total = 0;
        for (int j = 0; j < 16; ++j) {
            // About one code length in four gets codes. Every third round allows up to 39 for a
            // length, far more than short codes can have (only two codes of one bit exist), which
            // gives the malformed tables.
            const int n = random() % 4 == 0 ? int(random() % (round % 3 == 0 ? 40 : 5)) : 0;
            segment.push_back(uint8_t(n));
            total += n;
        }
        for (int i = 0; i < total; ++i)
            segment.push_back(uint8_t(random()));
        // The segment length counts its own two bytes but not the marker: a table without codes
        // has 21 bytes here and a length of 19.
        segment[3] = uint8_t(segment.size() - 2);
        ImageByteArray scan(64);
        for (uint8_t& b : scan)
            b = uint8_t(random());
        ImageJPG a;
        oracle::PlainJPG b;
        for (ImageJPG* jpg : {&a, static_cast<ImageJPG*>(&b)}) {
            // ImageLength bounds the buffer being read, so it is set to the segment for ReadDHT
            // and to the scan before decoding. The component fields stand in for the frame and
            // scan headers, which are not read here.
            jpg->ImageLength = int(segment.size());
            jpg->ImageIndex = 0;
            ASSERT_TRUE(jpg->ReadDHT(segment));
            jpg->Nf = 1;
            jpg->Ns = 1;
            jpg->C[0] = jpg->Cs[0] = 1;
            jpg->ImageLength = int(scan.size());
        }
        NoticeCapture quiet;
        // Forty codes of up to 16 bits can ask for 640 bits while the scan has 512, so behaviour
        // at the end of the data is compared too.
        for (int k = 0; k < 40; ++k) {
            const int va = a.Decode1HuffmanCode(scan, 0, 0), vb = b.Decode1HuffmanCode(scan, 0, 0);
            ASSERT_EQ(va, vb) << round << " " << k;
            // Equal values are not enough: a search that used up a different number of bits would
            // start the next code in the wrong place.
            ASSERT_EQ(a.ImageBitPos, b.ImageBitPos) << round << " " << k;
        }
    }
}

TEST(ImageJPG, StoringIsRefused)
{
    NoticeCapture notices;
    ImageJPG jpg;
    // The image has pixels, so the empty output comes from the refusal and not from having nothing
    // to write.
    jpg.Create(4, 4);
    EXPECT_TRUE(StoredBytes(L"x.jpg", [&](CArchive& ar) { jpg.Serialize(ar); }).empty());
    ASSERT_EQ(notices.Shown().size(), 1u);
    EXPECT_EQ(notices.Shown()[0], L"ＪＰＧ形式の出力はサポートしていません　ファイルサイズは０になります");
}

TEST(ImageJPG, HeaderReadDecodesNothing)
{
    ImageJPG jpg;
    EXPECT_TRUE(WithLoadingArchive(FixtureBytes("rgb420.jpg"), L"x.jpg", [&](CArchive& ar) { return jpg.ReadHeader(ar); }));
    EXPECT_EQ(jpg.GetWidth(), 24);
    EXPECT_EQ(jpg.GetHeight(), 16);
    EXPECT_EQ(jpg.GetDataCount(), 0);
    // Names are padded to five characters, which is why the stop text for SOS elsewhere has two
    // spaces before its bracket.
    EXPECT_EQ(JpegMarkerName(0xC2), CString(L"SOF2 "));
    EXPECT_EQ(JpegMarkerName(0xCA), CString(L"SOF10"));
    EXPECT_EQ(JpegMarkerName(0xFF), CString(L"Mark1"));
    EXPECT_EQ(JpegMarkerName(0x01), CString(L"?????"));
    // No SOI: false.
    EXPECT_FALSE(WithLoadingArchive(ImageByteArray{1, 2, 3}, L"x.jpg", [&](CArchive& ar) { return jpg.ReadHeader(ar); }));
}

TEST(ImageJPG, LoadedOnlyWhenAScanFilledTheLastFrame)
{
    const ImageByteArray base = FixtureBytes("rgb444.jpg");
    const size_t sof = FindMarker(base, 0xC0), sos = FindMarker(base, 0xDA);
    ASSERT_TRUE(sof && sos);
    // The cut at base.end() - 2 further down relies on the file ending in EOI with nothing after
    // it.
    ASSERT_EQ(base[base.size() - 2], 0xFF);
    ASSERT_EQ(base[base.size() - 1], 0xD9);
    const ImageByteArray eoi = {0xFF, 0xD9};
    // The tables and the frame, then EOI at once.
    ImageByteArray noScan(base.begin(), base.begin() + ptrdiff_t(sos));
    noScan.insert(noScan.end(), eoi.begin(), eoi.end());
    // The whole file, then a second, taller frame before EOI.
    ImageByteArray secondFrame(base.begin(), base.end() - 2);
    const size_t sofLength = size_t(base[sof + 2]) << 8 | base[sof + 3];
    // The length counts itself but not the marker, so the segment ends at sof + 2 + length.
    ImageByteArray frame(base.begin() + ptrdiff_t(sof), base.begin() + ptrdiff_t(sof + 2 + sofLength));
    // Raises the low byte of the height by 8. The finished scan then belongs to the earlier frame,
    // and the new one has no samples of its own, so the image must not count as loaded.
    frame[6] = uint8_t(frame[6] + 8);
    secondFrame.insert(secondFrame.end(), frame.begin(), frame.end());
    secondFrame.insert(secondFrame.end(), eoi.begin(), eoi.end());
    struct Case {
        const char* what;
        const ImageByteArray& bytes;
        int loaded;
    };
    for (const Case& c : {Case{"whole file", base, 1}, Case{"no scan", noScan, 0},
                          Case{"second frame without its scan", secondFrame, 0}}) {
        SCOPED_TRACE(c.what);
        NoticeCapture notices;
        ImageJPG jpg;
        Decode(jpg, c.bytes);
        EXPECT_EQ(jpg.IsLoaded(), c.loaded);
        if (jpg.IsLoaded()) {
            EXPECT_EQ(jpg.GetDataCount(), jpg.GetPixelCount());
        }
        // The header read still names a frame's size.
        ImageJPG header;
        EXPECT_TRUE(WithLoadingArchive(c.bytes, L"x.jpg", [&](CArchive& ar) { return header.ReadHeader(ar); }));
        EXPECT_EQ(header.GetWidth(), 24);
        EXPECT_GT(header.GetPixelCount(), 0);
    }
}
