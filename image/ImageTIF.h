// The TIFF reader, a codec part over ImageRoot: either byte order, every
// image file directory a page, strips or tiles stored raw or with PackBits
// at 1 to 64 bits per pixel, the entry dump and summary texts. Pages of
// compressions, colour models or layouts the own decoders do not know are
// decoded by the platform's TIFF library; TIFF is not written.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "image/ImageBytes.h"
#include "image/ImageRoot.h"

class TiffDecoder;

// The tag's name for the entry dump, 25 characters for tags 254 to 335.
CString TiffTagName(int tag);
// PackBits: copies (0..127), repeats (-1..-127), skips -128; ends with the
// input or once out holds maxOut bytes. True.
bool PackBitsDecode(ImageByteArray& out, const uint8_t* in, int64_t inLength, int64_t maxOut);
// Up to count bytes of in from start into out (replaced); false when the
// end of in came first.
bool CopyByteRange(ImageByteArray& out, const ImageByteArray& in, int64_t start, int64_t count);

class ImageTIF : public virtual ImageRoot {
public:
    // IFD walks stop after this many directories (or at one already seen).
    static constexpr int kMaxIFDs = 10000;

    ImageTIF();
    ~ImageTIF() override;

    // Codec convention, plus the TIFF header state and pages of another
    // ImageTIF.
    ImageRoot* CopyFrom(const ImageRoot* other) override;
    // FreeData, then the read without decoding: size, depth, both texts.
    virtual BOOL ReadHeader(CArchive& ar);
    // Loading: FreeData and the full read; loaded when the shown page is.
    // Storing: refused, nothing written.
    virtual void Serialize(CArchive& ar);
    virtual UINT GetPageCount() const { return PageCount; }
    // The image becomes a copy of page n; false for a page not stored.
    virtual BOOL SelectPage(int n);
    // Reads the whole file and its pages (decode: with pixels); false for an
    // empty file, a wrong byte order or a first page that fails.
    virtual BOOL ReadFile(CArchive& ar, BOOL decode);
    // As ReadFile, on bytes held in memory.
    BOOL ReadBytes(ImageByteArray data, BOOL decode);
    virtual BOOL ParseHeader(const ImageByteArray& data);
    virtual BOOL ReadPage(const ImageByteArray& data, UINT firstEntry, UINT entryCount, BOOL decode);
    virtual UINT WalkIFDs(const ImageByteArray& data);
    virtual BOOL ReadEntries(const ImageByteArray& data);
    virtual BOOL ReadBitsPerSample(const ImageByteArray& data, UINT entry);
    virtual BOOL ReadStripByteCounts(const ImageByteArray& data, UINT entry);
    virtual BOOL ReadTileByteCounts(const ImageByteArray& data, UINT entry);
    virtual BOOL ReadColorMap(const ImageByteArray& data, UINT entry);
    virtual BOOL DecodeStrips(const ImageByteArray& data, UINT entry);
    virtual BOOL DecodeTiles(const ImageByteArray& data, UINT entry);
    // Pixel decoders: length bytes from bytes to pixels from index on (the
    // index advances); pixels past the image are not stored.
    virtual BOOL Decode1(const uint8_t* bytes, int64_t length, int64_t& index);
    virtual BOOL Decode4(const uint8_t* bytes, int64_t length, int64_t& index);
    virtual BOOL Decode8(const uint8_t* bytes, int64_t length, int64_t& index);
    virtual BOOL Decode16(const uint8_t* bytes, int64_t length, int64_t& index);
    virtual BOOL Decode24(const uint8_t* bytes, int64_t length, int64_t& index);
    virtual BOOL Decode32(const uint8_t* bytes, int64_t length, int64_t& index);
    virtual BOOL Decode48(const uint8_t* bytes, int64_t length, int64_t& index);
    virtual BOOL Decode64(const uint8_t* bytes, int64_t length, int64_t& index);

    // Used on its own: also resets the TIFF state; "tif" and "tiff" files.
    int FreeData() override;
    int LoadHeader(const wchar_t* path) override;
    void SerializeByExt(CArchive& ar) override;

    // Header state, in the order of the format.
    char ByteOrder[2] = {0, 0};
    int FileLength = 0;
    UINT ParsePosition = 0;
    UINT Compression = 0;
    UINT Photometric = 0;
    int LittleEndian = 0;
    uint16_t Version = 0;
    int FirstIFD = 0;
    UINT EntryTotal = 0;
    std::vector<uint16_t> Tags, Types;
    std::vector<uint32_t> Counts, Values;
    std::vector<uint32_t> Palette;
    std::vector<uint32_t> StripByteCounts;
    UINT TileWidth = 0;
    UINT TileLength = 0;
    std::vector<uint32_t> TileByteCounts;
    int SelectedPage = -1;
    UINT PageCount = 0;
    std::vector<uint32_t> EntriesPerIFD;
    std::vector<ImageRoot> Pages;
    std::vector<uint32_t> IFDOffsets;
    std::vector<uint32_t> NextPointers;

private:
    // What a page's own tags say, for choosing its decoder.
    struct PageTags {
        bool hasCompression = false, hasPhotometric = false, hasColorMap = false;
        UINT compression = 1, photometric = 0, planar = 1, samples = 1;
    };
    uint32_t U16(const ImageByteArray& data, int64_t pos) const;
    uint32_t U32(const ImageByteArray& data, int64_t pos) const;
    // The entry count of the IFD at offset, held to the entries the file
    // holds.
    UINT EntryCountAt(const ImageByteArray& data, uint32_t offset) const;
    void ResetTiffState();
    void PageSummary();
    bool NeedsLibrary(const PageTags& tags) const;
    BOOL DecodeWithLibrary(const ImageByteArray& data);
    // Sizes and data checks before the pixels of a page are made.
    bool MakePage(uint64_t availableBytes);
    // The elements an offset array of the entry can hold in the file.
    uint64_t ElementsInFile(UINT entry, int elementBytes) const;
    uint32_t ElementAt(const ImageByteArray& data, UINT entry, uint64_t i) const;
    // Strips or tiles of the offsets entry (the parse position moves to it).
    uint64_t ChunkCount(UINT entry);
    // Offset and length of chunk i; false past the byte counts.
    bool ChunkAt(const ImageByteArray& data, UINT entry, uint64_t i, const std::vector<uint32_t>& byteCounts,
                 int64_t& start, int64_t& count) const;
    BOOL ReadCounts(const ImageByteArray& data, UINT entry, uint16_t tag, std::vector<uint32_t>& out);
    // Bytes the decoders can still take from pixel index on, plus one (so
    // that surplus bytes are still seen).
    int64_t ExpectedBytes(int64_t index) const;
    // A strip's or tile's bytes (at most maxOut), unpacked when PackBits.
    void LoadChunk(const ImageByteArray& data, int64_t start, int64_t count, int64_t maxOut, ImageByteArray& out);
    BOOL DecodeByDepth(const uint8_t* bytes, int64_t length, int64_t& index);
    bool SupportedDepth() const;
    void NoteUnsupportedDepth();
    void FillDefaultPalette(size_t entries, uint32_t step);
    // Store one pixel at index when it lies inside the image; advance.
    void Put(int64_t& index, uint32_t value);
    template <int Bytes, typename Make> BOOL DecodeWhole(const uint8_t* bytes, int64_t length, int64_t& index, Make make);

    PageTags m_tags;
    bool m_pageRefused = false;
    UINT m_pageIndex = 0;
    int64_t m_storedPixels = 0;
    // The detail text grows only by appending: each page keeps its length.
    std::vector<size_t> m_pageDetailLength;
    // Open while a read needs it.
    std::shared_ptr<TiffDecoder> m_library;
};
