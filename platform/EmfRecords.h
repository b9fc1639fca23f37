// Enhanced metafile (EMF) records on the published layout: the header, the
// record types this layer writes and plays, a writer that builds a file's
// bytes and a bounded reader that walks them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/MetaBytes.h"
#include "platform/WinGdiTypes.h"

using RECTL = RECT;
using SIZEL = SIZE;

constexpr DWORD EMR_HEADER = 1;
constexpr DWORD EMR_POLYGON = 3;
constexpr DWORD EMR_POLYLINE = 4;
constexpr DWORD EMR_POLYPOLYGON = 8;
constexpr DWORD EMR_SETWINDOWEXTEX = 9;
constexpr DWORD EMR_SETWINDOWORGEX = 10;
constexpr DWORD EMR_SETVIEWPORTEXTEX = 11;
constexpr DWORD EMR_SETVIEWPORTORGEX = 12;
constexpr DWORD EMR_EOF = 14;
constexpr DWORD EMR_SETPIXELV = 15;
constexpr DWORD EMR_SETMAPMODE = 17;
constexpr DWORD EMR_SETBKMODE = 18;
constexpr DWORD EMR_SETPOLYFILLMODE = 19;
constexpr DWORD EMR_SETROP2 = 20;
constexpr DWORD EMR_SETSTRETCHBLTMODE = 21;
constexpr DWORD EMR_SETTEXTALIGN = 22;
constexpr DWORD EMR_SETTEXTCOLOR = 24;
constexpr DWORD EMR_SETBKCOLOR = 25;
constexpr DWORD EMR_MOVETOEX = 27;
constexpr DWORD EMR_SAVEDC = 33;
constexpr DWORD EMR_RESTOREDC = 34;
constexpr DWORD EMR_SELECTOBJECT = 37;
constexpr DWORD EMR_CREATEPEN = 38;
constexpr DWORD EMR_CREATEBRUSHINDIRECT = 39;
constexpr DWORD EMR_DELETEOBJECT = 40;
constexpr DWORD EMR_ELLIPSE = 42;
constexpr DWORD EMR_RECTANGLE = 43;
constexpr DWORD EMR_ARC = 45;
constexpr DWORD EMR_CHORD = 46;
constexpr DWORD EMR_PIE = 47;
constexpr DWORD EMR_LINETO = 54;
constexpr DWORD EMR_BEGINPATH = 59;
constexpr DWORD EMR_ENDPATH = 60;
constexpr DWORD EMR_CLOSEFIGURE = 61;
constexpr DWORD EMR_FILLPATH = 62;
constexpr DWORD EMR_STROKEANDFILLPATH = 63;
constexpr DWORD EMR_STROKEPATH = 64;
constexpr DWORD EMR_SELECTCLIPPATH = 67;
constexpr DWORD EMR_ABORTPATH = 68;
constexpr DWORD EMR_EXTSELECTCLIPRGN = 75;
constexpr DWORD EMR_BITBLT = 76;
constexpr DWORD EMR_STRETCHDIBITS = 81;
constexpr DWORD EMR_EXTCREATEFONTINDIRECTW = 82;
constexpr DWORD EMR_EXTTEXTOUTW = 84;
constexpr DWORD EMR_ALPHABLEND = 114;

constexpr DWORD ENHMETA_SIGNATURE = 0x464D4520;
constexpr DWORD ENHMETA_STOCK_OBJECT = 0x80000000;
// Header of the published layout with both extensions: 108 bytes.
constexpr size_t kEmfHeaderSize = 108;
// Neither file loaded nor bytes played beyond this size.
constexpr size_t kMetaFileMaxBytes = size_t(256) << 20;
// A bitmap of a record is played only up to this many pixels.
constexpr uint64_t kMetaDibMaxPixels = uint64_t(1) << 28;

struct ENHMETAHEADER {
    DWORD iType = EMR_HEADER;
    DWORD nSize = kEmfHeaderSize;
    RECTL rclBounds{};
    RECTL rclFrame{};
    DWORD dSignature = ENHMETA_SIGNATURE;
    DWORD nVersion = 0x10000;
    DWORD nBytes = 0;
    DWORD nRecords = 0;
    WORD nHandles = 1;
    WORD sReserved = 0;
    DWORD nDescription = 0;
    DWORD offDescription = 0;
    DWORD nPalEntries = 0;
    SIZEL szlDevice{};
    SIZEL szlMillimeters{};
    DWORD cbPixelFormat = 0;
    DWORD offPixelFormat = 0;
    DWORD bOpenGL = 0;
    SIZEL szlMicrometers{};
};

// Builds an EMF file record by record. Object indices come from a table
// whose size (the largest index in use at any time, plus one) the header
// records.
class EmfWriter {
public:
    // A record of 32-bit fields only.
    void Words(DWORD type, std::initializer_list<int32_t> fields);
    // Starts a record; its fields go to Body() until End() sets its size.
    ByteSink& Begin(DWORD type);
    ByteSink& Body() { return m_sink; }
    void End();
    // Widens the picture's bounds by an inclusive device box.
    void AddBounds(const RECT& box);
    const RECT& Bounds() const { return m_bounds; }
    bool HasBounds() const { return m_hasBounds; }
    // The lowest free object index (from 1); FreeHandle gives it back.
    DWORD NewHandle();
    void FreeHandle(DWORD index);
    // The whole file: the header (bounds (0, 0, -1, -1) when nothing was
    // drawn; frame and reference sizes from the caller), the records and
    // EMR_EOF. The description is stored as given (its zeros included).
    std::vector<uint8_t> Finish(const RECTL& frame, SIZEL device, SIZEL millimeters,
                                const std::wstring& description);

private:
    ByteSink m_sink;
    size_t m_recordStart = 0;
    DWORD m_records = 0;
    RECT m_bounds{0, 0, -1, -1};
    bool m_hasBounds = false;
    std::vector<bool> m_used{true};
    size_t m_maxHandles = 1;
};

// One record of a file: its type and its bytes (size field included).
struct EmfRecord {
    DWORD type = 0;
    ByteView bytes;
};

// Walks the records of EMF bytes without reading past them. Open checks the
// header (108 bytes at least, EMR_HEADER, the signature, a size inside the
// data that is a multiple of 4); Next stops at EMR_EOF, at the end of the
// data, and at a record whose size is below 8, not a multiple of 4 or past
// the end.
class EmfReader {
public:
    bool Open(ByteView data);
    const ENHMETAHEADER& Header() const { return m_header; }
    // The header's description (its zeros kept); empty when it overruns.
    std::wstring Description() const;
    bool Next(EmfRecord& rec);

private:
    ByteView m_data;
    ENHMETAHEADER m_header;
    size_t m_offset = 0;
    bool m_done = true;
};

// Reads the header fields from the first bytes; false when fewer than 108
// bytes, a wrong type or a wrong signature.
bool ReadEmfHeader(ByteView data, ENHMETAHEADER& header);
