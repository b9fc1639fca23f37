// The reader of ASCII DXF files into a DXF document: the sections HEADER,
// TABLES, BLOCKS and ENTITIES, eight kinds of table entry and nine entity
// kinds; everything else is skipped. It shows no message and writes no log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cad/Dxf.h"
#include "platform/File.h"

class DxfIn {
public:
    // No file, code 0, empty value, end flag 0.
    DxfIn();
    ~DxfIn();
    DxfIn(const DxfIn&) = delete;
    DxfIn& operator=(const DxfIn&) = delete;

    // Reads the file at path; when it was read whole up to its "EOF" record,
    // the document built replaces document and the answer is 1. Otherwise 0
    // and document is left as it was: the file cannot be opened or is empty,
    // a code line is empty, the file ends before "EOF", or a line is longer
    // than 64 KiB. One call per reader.
    int Read(const wchar_t* path, Dxf& document);
    // Opens the file for shared binary reading; a failed open leaves no
    // pair to read. 1.
    int Open(const wchar_t* path);
    void Close();

    // The next pair into the cursor: the group code (the integer at the
    // start of its line) and the value line, decoded when Value asks (from
    // the ANSI code page, or UTF-8 after an $ACADVER of AC1021 or later; bad
    // bytes become U+FFFD), a CR before each LF dropped. False, setting the end flag, when
    // the code line is empty or missing, or a line is too long.
    bool ReadPair();
    bool SkipPair() { return ReadPair(); }
    // The cursor has this code and exactly this value (no trimming).
    bool IsKeyword(int code, std::wstring_view keyword) const;

    // Section readers: each starts on its section's name pair and leaves the
    // cursor on the section's "ENDSEC"; false when the file ends first. A
    // section read whole replaces that section of the document.
    // Every pair with code 9 names a variable whose values run to the next
    // pair with code 9 or 0; $EXTMIN, $EXTMAX (10, 20, 30), $LIMMIN and
    // $LIMMAX (10, 20) are kept, $ACADVER chooses the code page.
    bool ReadHeader(DxfHeader& header);
    bool ReadTables(Dxf& document);
    bool ReadBlocks(Dxf& document);
    // Also counts, by name, the entity kinds it skips.
    bool ReadEntities(Dxf& document);

    // Record readers: each starts on its record's keyword pair, keeps the
    // group codes of its kind (a later one of a code wins) and stops on the
    // next code-0 pair, leaving it as the cursor. False, leaving the object
    // unchanged, when the file ends first.
    bool ReadTable(DxfTable& table);
    bool ReadBlock(DxfBlock& block);
    bool ReadEndblk(DxfEndblk& end);
    bool ReadAppid(DxfAppid& e);
    bool ReadDimstyle(DxfDimstyle& e);
    bool ReadLtype(DxfLtype& e);
    bool ReadLayer(DxfLayer& e);
    bool ReadStyle(DxfStyle& e);
    bool ReadUcs(DxfUcs& e);
    bool ReadView(DxfView& e);
    bool ReadVport(DxfVport& e);
    bool ReadLine(DxfLine& e);
    bool ReadPoint(DxfPoint& e);
    bool ReadCircle(DxfCircle& e);
    bool ReadArc(DxfArc& e);
    bool ReadSolid(DxfSolid& e);
    bool ReadText(DxfText& e);
    // The header, then the vertices up to "SEQEND"; other pairs between
    // them are skipped.
    bool ReadPolyline(DxfPolyline& e);
    bool ReadVertex(DxfVertex& e);
    bool ReadSeqend(DxfSeqend& e);
    bool Read3dface(Dxf3dface& e);
    bool ReadInsert(DxfInsert& e);

    int Code() const { return m_code; }
    // The value line decoded (on first use).
    const std::wstring& Value() const;
    // DxfRealOf and DxfIntOf of the value line, read from its bytes: the
    // same numbers as from the decoded text, whose leading ASCII part the
    // bytes are.
    double Real() const { return DxfRealOf(m_bytes); }
    int Int() const { return DxfIntOf(m_bytes); }

private:
    // The record rule: past the keyword, the pairs up to code 0 given to
    // keep (code, value, record); the record read replaces target.
    template <typename Rec, typename Keep> bool ReadRecord(std::wstring_view keyword, Rec& target, Keep keep);
    // The same into record itself, which keeps what was read when the file
    // ends first.
    template <typename Rec, typename Keep> bool ReadFields(std::wstring_view keyword, Rec& record, Keep keep);
    // Whether the value line holds a byte of 0x80 or above (looked at once).
    bool High() const;
    // The entity reader of the cursor's keyword into its list; false when
    // the cursor is no entity the reader keeps.
    bool ReadEntityInto(DxfEntities& entities);
    // The next line without its line break; false at the end of the file
    // or after a line longer than the limit.
    bool NextLine(std::string_view& line);
    // NextLine for a line that runs past the buffer or the file's end.
    bool NextJoinedLine(std::string_view& line);
    bool Refill();
    // Reports why the file gave no document (ReportReadFailure); 0.
    int Failed() const;
    // The read buffer's size for the opened file: its length, at least a
    // page and at most a megabyte.
    size_t BufferSize() const;

    CFile m_file;
    bool m_opened = false;
    std::vector<char> m_buf;
    size_t m_pos = 0;
    size_t m_size = 0;
    bool m_atEnd = false;
    bool m_tooLong = false;
    std::string m_joined;
    bool m_utf8 = false;

    int m_code = 0;
    // The value line's bytes, valid up to the next pair; whether one is
    // 0x80 or above (-1: not looked at yet), and the code page it is
    // decoded from.
    std::string_view m_bytes;
    mutable int m_high = 0;
    bool m_pairUtf8 = false;
    mutable bool m_decoded = true;
    mutable std::wstring m_value;
    int m_endFlag = 0;
    // Pairs read whole, and whether a SECTION was met.
    uint64_t m_pairs = 0;
    bool m_section = false;
};
