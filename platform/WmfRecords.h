// Windows metafile (WMF) records on the published layout: the 18-byte
// header, the placeable header, the record functions this layer writes and
// plays, a writer and a bounded reader. Sizes in records are 16-bit words.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/MetaBytes.h"
#include "platform/WinGdiTypes.h"

constexpr WORD META_EOF = 0x0000;
constexpr WORD META_SAVEDC = 0x001E;
constexpr WORD META_SETBKMODE = 0x0102;
constexpr WORD META_SETMAPMODE = 0x0103;
constexpr WORD META_SETROP2 = 0x0104;
constexpr WORD META_SETPOLYFILLMODE = 0x0106;
constexpr WORD META_SETSTRETCHBLTMODE = 0x0107;
constexpr WORD META_RESTOREDC = 0x0127;
constexpr WORD META_SELECTOBJECT = 0x012D;
constexpr WORD META_SETTEXTALIGN = 0x012E;
constexpr WORD META_DELETEOBJECT = 0x01F0;
constexpr WORD META_SETBKCOLOR = 0x0201;
constexpr WORD META_SETTEXTCOLOR = 0x0209;
constexpr WORD META_SETWINDOWORG = 0x020B;
constexpr WORD META_SETWINDOWEXT = 0x020C;
constexpr WORD META_SETVIEWPORTORG = 0x020D;
constexpr WORD META_SETVIEWPORTEXT = 0x020E;
constexpr WORD META_LINETO = 0x0213;
constexpr WORD META_MOVETO = 0x0214;
constexpr WORD META_CREATEPENINDIRECT = 0x02FA;
constexpr WORD META_CREATEFONTINDIRECT = 0x02FB;
constexpr WORD META_CREATEBRUSHINDIRECT = 0x02FC;
constexpr WORD META_POLYGON = 0x0324;
constexpr WORD META_POLYLINE = 0x0325;
constexpr WORD META_ELLIPSE = 0x0418;
constexpr WORD META_RECTANGLE = 0x041B;
constexpr WORD META_SETPIXEL = 0x041F;
constexpr WORD META_TEXTOUT = 0x0521;
constexpr WORD META_POLYPOLYGON = 0x0538;
constexpr WORD META_PATBLT = 0x061D;
constexpr WORD META_ARC = 0x0817;
constexpr WORD META_PIE = 0x081A;
constexpr WORD META_CHORD = 0x0830;
constexpr WORD META_EXTTEXTOUT = 0x0A32;
constexpr WORD META_STRETCHDIB = 0x0F43;

constexpr DWORD kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableHeaderSize = 22;
constexpr size_t kWmfHeaderSize = 18;

struct METAHEADER {
    WORD mtType = 2;
    WORD mtHeaderSize = 9;
    WORD mtVersion = 0x0300;
    DWORD mtSize = 0;
    WORD mtNoObjects = 0;
    DWORD mtMaxRecord = 0;
    WORD mtNoParameters = 0;
};

// The 22-byte header before a placeable WMF.
struct PlaceableHeader {
    DWORD key = 0;
    SHORT left = 0;
    SHORT top = 0;
    SHORT right = 0;
    SHORT bottom = 0;
    WORD inch = 0;
};

// The placeable header at the start of the bytes; false when fewer than 22
// bytes or another key.
bool ReadPlaceableHeader(ByteView data, PlaceableHeader& header);

// Builds a WMF file record by record; object indices are the lowest free
// slots of the object table, as the player assigns them.
class WmfWriter {
public:
    // A record of 16-bit parameters only.
    void Words(WORD function, std::initializer_list<int> params);
    ByteSink& Begin(WORD function);
    ByteSink& Body() { return m_sink; }
    void End();
    WORD NewObject();
    void FreeObject(WORD index);
    // The whole file: header, records, META_EOF.
    std::vector<uint8_t> Finish();

private:
    ByteSink m_sink;
    size_t m_recordStart = 0;
    DWORD m_maxRecord = 3;
    std::vector<bool> m_used;
    size_t m_maxObjects = 0;
};

// One record: its function and its bytes (size and function included).
struct WmfRecord {
    WORD function = 0;
    ByteView bytes;
};

// Walks WMF bytes (no placeable header) without reading past them. Open
// checks the header (type 1 or 2, header size 9 words); Next stops at
// META_EOF, at the end of the data and at a record of fewer than 3 words
// or past the end.
class WmfReader {
public:
    bool Open(ByteView data);
    const METAHEADER& Header() const { return m_header; }
    bool Next(WmfRecord& rec);

private:
    ByteView m_data;
    METAHEADER m_header;
    size_t m_offset = 0;
    bool m_done = true;
};
