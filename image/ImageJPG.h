// The own baseline JPEG reader, a codec part over ImageRoot: Huffman coded
// SOF0 frames of one or three components, 8-bit quantisation tables,
// restart intervals, an integer inverse DCT on fixed tables and a fixed
// YCbCr conversion. It writes a description of the file into the summary
// text and does not write JPEG.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "image/ImageBytes.h"
#include "image/ImageRoot.h"

// The five-character name of a marker code ("SOF0 ", "APP1 ", "?????").
CString JpegMarkerName(int code);

// The process-wide tables of the inverse DCT: T[(y*8+x)*64 + v*8+u] =
// trunc(1000 C[v][y] C[u][x]) with C[u][x] = cos((2x+1) u K), K =
// 0.196349540625, and F[v*8+u] = trunc(1000 c(u) c(v)).
struct JpegIdctTables {
    std::array<int32_t, 4096> T;
    std::array<int32_t, 64> F;
    // T transposed: Tk[k*64 + n] = T[n*64 + k], for sums over the non-zero
    // coefficients.
    std::array<int32_t, 4096> Tk;
};
const JpegIdctTables& JpegTables();
// Natural position of zig-zag index k.
extern const std::array<uint8_t, 64> kJpegZigZag;

struct HuffmanTable {
    int Count = 0;
    std::vector<uint16_t> Length;
    std::vector<uint16_t> Code;
    std::vector<uint16_t> Value;
    // Bits a failed search reads: the longest code length.
    int MaxLength = 0;
    // For each 16-bit window, length << 8 | value of the first entry that
    // the bit-by-bit search would match; 0 for none. Built on first use.
    std::vector<uint16_t> Lookup;
    void BuildLookup();
};

class ImageJPG : public virtual ImageRoot {
public:
    ImageJPG();

    // Codec convention: the other's ImageRoot, nothing of the codec.
    ImageRoot* CopyFrom(const ImageRoot* other) override;
    // FreeData and a walk over every marker without decoding: size, depth
    // and summary text. False on a storing archive.
    virtual BOOL ReadHeader(CArchive& ar);
    // Loading: FreeData and the full read (the loaded flag tells the result).
    // Storing: refused, nothing written.
    virtual void Serialize(CArchive& ar);
    // Reads the file and walks its markers, decoding scans when decode is
    // set. False without SOI, for an unsupported frame or table, and when a
    // scan cannot be decoded; true otherwise (loaded only after EOI, and
    // when decoding only after a scan of the last frame).
    virtual BOOL Parse(CArchive& ar, BOOL decode);
    // Parses bytes held in memory (as Parse after reading the file).
    BOOL ParseBytes(ImageByteArray data, BOOL decode);
    virtual int FindSOI(const ImageByteArray& data);
    virtual BOOL ReadSOF0(const ImageByteArray& data);
    virtual BOOL ReadAPP0(const ImageByteArray& data);
    virtual BOOL ReadDQT(const ImageByteArray& data);
    virtual BOOL ReadDHT(const ImageByteArray& data);
    virtual BOOL ReadSOS(const ImageByteArray& data);
    virtual BOOL ReadCOM(const ImageByteArray& data);
    virtual BOOL ReadDRI(const ImageByteArray& data);
    virtual BOOL SkipMarker(int code);
    virtual BOOL StopMarker(int code);
    virtual BOOL DecodeScan(const ImageByteArray& data);
    virtual void DecodeMCU(const ImageByteArray& scan);
    virtual void StoreMCU(int mcuColumn, int mcuRow);
    // The coefficient block to samples: sum of T x F x coefficient / 4e6 +
    // 128 (2048 above 8 bits), clamped to 0..255.
    virtual void InverseDCT();
    virtual void DecodeHuffman(const ImageByteArray& scan, int component);
    virtual int Decode1HuffmanCode(const ImageByteArray& scan, int tableClass, int component);
    virtual void Dequantize(int component);

    // Used on its own: the six JPEG extensions.
    int LoadHeader(const wchar_t* path) override;
    void SerializeByExt(CArchive& ar) override;

    // Decoder state, in the order of the format.
    int ImageLength = 0;
    int ImageIndex = 0;
    int64_t ImageBitPos = 0;
    uint8_t P = 0;
    uint16_t Y = 0;
    uint16_t X = 0;
    uint8_t Nf = 0;
    std::array<uint8_t, 4> C{}, H{}, V{}, Tq{};
    uint16_t MaxH = 0;
    uint16_t MaxV = 0;
    uint8_t Ns = 0;
    std::array<uint8_t, 3> Cs{}, Td{}, Ta{};
    uint8_t Ss = 0, Se = 0, Ah = 0, Al = 0;
    uint16_t Ri = 0;
    HuffmanTable Huffman[2][4];
    std::array<std::array<uint8_t, 64>, 4> Quant{};
    std::vector<uint8_t> PlaneR, PlaneG, PlaneB;
    std::vector<uint8_t> McuY, McuCb, McuCr;
    std::array<int32_t, 3> Predictor{};
    std::array<int32_t, 64> Coefficient{};
    std::array<uint8_t, 64> Sample{};

protected:
    // A notice, shown once per kind and file; the rest are counted for the
    // log.
    void Notify(const wchar_t* kind, const CString& text, DWORD ms, bool notice = false);

private:
    int32_t ReceiveExtend(const ImageByteArray& scan, int bits);
    // Scan component of frame component i (matched by identifier); -1 when
    // the scan does not hold it.
    int ScanIndexOf(int frameComponent) const;
    // Frame component with the identifier; -1 for none.
    int FrameIndexOf(int identifier) const;
    void LogSuppressedNotices();
    BOOL ReadHuffmanTable(const ImageByteArray& data, int64_t at, int64_t& used);

    ImageByteArray m_data;
    // A scan of the last frame filled the pixels of its size.
    bool m_frameDecoded = false;
    std::map<std::wstring, int> m_notices;
};
