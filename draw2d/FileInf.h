// The fixed-width headers of the product's archive files: the file header
// FileInf (128 characters in four lines of 16, 16, 32 and 64, at the start
// of a file after FF FE) and the section header ClassInf (64 characters in
// one line). Both are written in UTF-16LE; the single-byte forms "FInf_V1"
// and "CInf_V1" are read only (ANSI code page). Headers are read and written
// on the archive's file itself, beside its buffered stream.
//
// File errors inside Read, Write, IsCompoundFile, IsExeFile and Search give
// 0 and leave the file where the operation began.
#pragma once

#include <cstdint>
#include <string>

#include "platform/CString.h"

class CArchive;
class CFile;

// The identity of a header: signature, name and version text. Value types,
// never deleted through a base.
template <typename Tag> class InfIdentity {
public:
    InfIdentity(const wchar_t* name = L"", const wchar_t* version = L"");

    // The name equals the text exactly.
    virtual bool IsName(const wchar_t* text) const { return m_name == (text ? text : L""); }
    // The version text read as a number (leading number; 0 when none).
    virtual double VersionValue() const;
    // The version text read as an integer; the part after the first '.'
    // read as an integer (0 without a '.').
    virtual int MajorVersion() const;
    virtual int MinorVersion() const;
    virtual CString GetName() const { return m_name; }
    virtual CString GetVersion() const { return m_version; }
    // Each stores its text with trailing white space trimmed; 1.
    virtual int SetName(const wchar_t* name);
    virtual int SetVersion(const wchar_t* version);
    // "%f" of the number; 1.
    virtual int SetVersionValue(double version);
    // Same name (exact) and same version value.
    virtual bool IsSame(const InfIdentity& other) const;
    virtual CString GetSignature() const { return m_signature; }
    virtual int SetSignature(const wchar_t* signature);

protected:
    ~InfIdentity() = default;
    // Signature, name and version of another header of the kind.
    void CopyIdentity(const InfIdentity& other) { *this = other; }
    InfIdentity(const InfIdentity&) = default;
    InfIdentity& operator=(const InfIdentity&) = default;

    CString m_signature;
    CString m_name;
    CString m_version;
};

struct CInfTag {
    static constexpr const wchar_t* kSignature = L"CInf_U2";
};
struct FInfTag {
    static constexpr const wchar_t* kSignature = L"FInf_U2";
};

// The section identity, signature "CInf_U2".
class CInf : public InfIdentity<CInfTag> {
public:
    CInf(const wchar_t* name = L"", const wchar_t* version = L"") : InfIdentity(name, version) {}
};

// The file identity, signature "FInf_U2".
class FInf : public InfIdentity<FInfTag> {
public:
    FInf(const wchar_t* name = L"", const wchar_t* version = L"") : InfIdentity(name, version) {}
};

class ClassInf : public CInf {
public:
    static constexpr int kChars = 64;
    static constexpr int kWideBytes = 128;
    static constexpr int kNarrowBytes = 64;

    ClassInf(const wchar_t* name = L"", const wchar_t* version = L"", const wchar_t* comment = L"");
    // Counts stored as "%ld" texts.
    static ClassInf ClassInfWithCounts(const wchar_t* name, const wchar_t* version, int firstCount, int lineCount,
                                       const wchar_t* comment);
    static ClassInf ClassInfFromCInf(const CInf& identity);
    ClassInf(const ClassInf&) = default;
    ClassInf& operator=(const ClassInf&) = default;
    ClassInf& Assign(const ClassInf& other) { return *this = other; }
    ClassInf& Copy(const ClassInf& other) { return *this = other; }

    // Flushes the archive, then reads (loading) or writes the header on its
    // file; 0/1.
    virtual int Serialize(CArchive& ar);
    // Moves the file to the position the last read began at; 1.
    virtual int SeekStart(CFile& file);
    // Flushes the archive, then SeekStart on its file; 1.
    virtual int SeekBack(CArchive& ar);
    // Reads a header at the file's position (a byte-order mark at offset 0
    // skipped): 1 with the file behind it; 0 for a short file, an unknown
    // form, a short read or a rejected signature (the file left where the
    // read began, or after a short read moved back by the bytes read).
    virtual int Read(CFile& file);
    // Parses kWideBytes (UTF-16 form) or kNarrowBytes (single-byte form) of
    // the buffer; 0 for an unknown form or a signature other than
    // "CInf_U2"/"CInf_V1" (flags and signature kept as parsed).
    virtual int ParseRecord(const uint8_t* buffer);
    // Writes the 128 bytes at the file's position; 1, 0 on a file error.
    virtual int Write(CFile& file);
    // The 64-character line; empty when not padded.
    virtual CString GetText() const;
    // The line into the text; 0 (text untouched) when not padded or null.
    virtual int Format(CString* text) const;
    // The record into 64 characters, padded (blanks, CR LF at 62-63) or not
    // (zeros); 1.
    virtual int FormatRecord(wchar_t* record) const;
    virtual LONG GetFirstCount() const;
    virtual LONG GetLineCount() const;
    virtual CString GetComment() const { return m_comment; }
    virtual CString GetFilePath() const { return m_path; }
    virtual int IsPadded() const { return m_padded; }
    virtual int SetFirstCount(int count);
    virtual int SetLineCount(int count);
    virtual int SetComment(const wchar_t* comment);
    virtual int SetPadded(int padded) { m_padded = padded; return 1; }
    virtual int IsNarrow() const { return m_narrow; }
    virtual int IsWide() const { return m_wide; }
    virtual int SetNarrow(int narrow) { m_narrow = narrow; return 1; }
    virtual int SetWide(int wide) { m_wide = wide; return 1; }
    virtual CString GetFirstCountText() const { return m_firstCount; }
    virtual CString GetLineCountText() const { return m_lineCount; }

    int GetPosition() const { return m_position; }

private:
    // The record's UTF-16 units, padded or not.
    std::u16string Units(bool padded) const;

    CString m_firstCount;
    CString m_lineCount;
    CString m_comment;
    CString m_path;
    int32_t m_position = 0;
    int m_padded = 0;
    int m_narrow = 0;
    int m_wide = 0;
};

class FileInf : public FInf {
public:
    static constexpr int kChars = 128;
    static constexpr int kWideBytes = 256;
    static constexpr int kNarrowBytes = 128;

    FileInf(const wchar_t* type = L"", const wchar_t* version = L"", const wchar_t* remark = L"",
            const wchar_t* comment = L"");
    static FileInf FileInfFromFInf(const FInf& identity);
    FileInf(const FileInf&) = default;
    FileInf& operator=(const FileInf&) = default;
    FileInf& Copy(const FileInf& other) { return *this = other; }

    virtual int IsWide() const { return m_wide; }
    virtual int Serialize(CArchive& ar);
    // As ClassInf::ParseRecord, 256 or 128 bytes, "FInf_U2"/"FInf_V1".
    virtual int ParseRecord(const uint8_t* buffer);
    // As ClassInf::Read with the file header's sizes.
    virtual int Read(CFile& file);
    // The four lines; empty when not padded.
    virtual CString GetText() const;
    virtual int Format(CString* text) const;
    // Padded: blanks with CR LF at 14-15, 30-31, 62-63, 126-127 (a field
    // longer than its room overwrites them); else zeros. 1.
    virtual int FormatRecord(wchar_t* record) const;
    // FF FE first at offset 0, then the 256 bytes; 1, 0 on a file error.
    virtual int Write(CFile& file);
    // Moves the file back 128 bytes; 1.
    virtual int SeekBack(CFile& file);
    virtual CString GetRemark() const { return m_remark; }
    virtual CString GetComment() const { return m_comment; }
    virtual CString GetFilePath() const { return m_path; }
    // The file name of the remembered path ("????????.???" without a separator).
    virtual CString GetFileName() const;
    virtual int GetPosition() const { return m_position; }
    virtual int IsPadded() const { return m_padded; }
    virtual int SetRemark(const wchar_t* remark);
    virtual int SetComment(const wchar_t* comment);
    virtual int SetPadded(int padded) { m_padded = padded; return 1; }
    virtual int IsNarrow() const { return m_narrow; }
    virtual int SetNarrow(int narrow) { m_narrow = narrow; return 1; }
    virtual int SetWide(int wide) { m_wide = wide; return 1; }
    // 1 for an OLE compound file (D0 CF 11 E0 A1 B1 1A E1) / a program
    // ("MZ") at the file's position; the file is left where it was.
    virtual int IsCompoundFile(CFile& file);
    virtual int IsExeFile(CFile& file);
    // Read at the start position and at every step bytes after it, 128
    // attempts, none past the file's end: 1 with the file behind the header,
    // else 0 with the file at the start.
    virtual int Search(CFile& file, int step);
    virtual int Search128(CFile& file) { return Search(file, 128); }

private:
    int TestMagic(CFile& file, const uint8_t* magic, int length);
    std::u16string Units(bool padded) const;

    CString m_remark;
    CString m_comment;
    CString m_path;
    int32_t m_position = 0;
    int m_padded = 0;
    int m_narrow = 0;
    int m_wide = 0;
};

// The version value of the file header at the start of the file; -4 no
// status, -3 empty, -2 cannot be opened, -1 no header.
double GetFileInfVersion(const wchar_t* path);
