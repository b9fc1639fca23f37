// The framework's archive over a CFile: a buffered little-endian byte
// stream with the framework's string and count layouts. Every read that
// runs past the end of the data throws CArchiveException(endOfFile); a
// length read from the data is checked against the bytes that remain
// before anything is allocated.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/CString.h"
#include "platform/Exceptions.h"
#include "platform/RuntimeClass.h"
#include "platform/File.h"
#include "platform/WinTypes.h"

class CArchive {
public:
    enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2 };

    // bufSize below 128 counts as 128; buffer is not used (the archive owns
    // its buffer).
    CArchive(CFile* file, UINT mode, int bufSize = 4096, void* buffer = nullptr);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    // A storing archive writes what it holds (unless bNoFlushOnDelete);
    // errors are dropped here, so callers Close explicitly to see them.
    ~CArchive();

    BOOL IsLoading() const { return m_loading; }
    BOOL IsStoring() const { return !m_loading; }
    CFile* GetFile() const { return m_file; }

    // Storing: writes the buffer to the file. Loading: moves the file back
    // to the first byte not yet taken from the buffer.
    void Flush();
    // Flush, then detach from the file (the file stays open).
    void Close();
    // Detaches without writing.
    void Abort();

    // Up to count bytes; fewer only at the end of the data.
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);

    // UTF-16LE units up to LF; a CR ends the line too and takes the unit
    // after it. The line break is removed. FALSE at the end of the data.
    BOOL ReadString(CString& line);
    // The text's UTF-16LE units, no terminator and no line break.
    void WriteString(LPCTSTR text);

    // The framework's element counts: 16 bits, or 0xFFFF and 32 bits.
    ULONGLONG ReadCount();
    void WriteCount(ULONGLONG count);

    // Objects with the framework's tags: a null pointer is the tag 0; a new
    // class 0xFFFF, its schema (16 bits), its name's length (16 bits) and
    // name; a class seen before 0x8000 | its index; an object seen before
    // its index; indices from 0x7FFF on as 0x7FFF and 32 bits (classes with
    // 0x80000000). Classes and objects share one index count from 1.
    // WriteObject stores an object whose class has a serialiser; ReadObject
    // makes and loads one (the caller owns it), or gives the object or null
    // a tag refers to. A tag out of range, an unknown class, another schema
    // or a class that is not the requested one (when given) throw
    // CArchiveException (badIndex, badClass, badSchema).
    void WriteObject(const CObject* object);
    CObject* ReadObject(const CRuntimeClass* requested);
    void WriteClass(const CRuntimeClass* cls);
    // A class tag's class (a new one loaded); null with *objectTag set for
    // an object tag.
    const CRuntimeClass* ReadClass(const CRuntimeClass* requested, UINT* schema, DWORD* objectTag);

    // Bytes that remain to be read: in the buffer and in the file.
    ULONGLONG BytesLeft() const;

    CArchive& operator<<(BYTE v) { return Put(v); }
    CArchive& operator<<(char v) { return Put(static_cast<BYTE>(v)); }
    CArchive& operator<<(bool v) { return Put(static_cast<BYTE>(v ? 1 : 0)); }
    CArchive& operator<<(WORD v) { return Put(v); }
    CArchive& operator<<(SHORT v) { return Put(static_cast<WORD>(v)); }
    // A character above U+FFFF has no single unit and is stored as U+FFFD.
    CArchive& operator<<(wchar_t v) { return Put(static_cast<WORD>(static_cast<uint32_t>(v) > 0xFFFF ? 0xFFFD : v)); }
    CArchive& operator<<(int v) { return Put(static_cast<uint32_t>(v)); }
    CArchive& operator<<(UINT v) { return Put(v); }
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator<<(LONGLONG v) { return Put(static_cast<uint64_t>(v)); }
    CArchive& operator<<(ULONGLONG v) { return Put(v); }

    CArchive& operator>>(BYTE& v) { v = Get<BYTE>(); return *this; }
    CArchive& operator>>(char& v) { v = static_cast<char>(Get<BYTE>()); return *this; }
    CArchive& operator>>(bool& v) { v = Get<BYTE>() != 0; return *this; }
    CArchive& operator>>(WORD& v) { v = Get<WORD>(); return *this; }
    CArchive& operator>>(SHORT& v) { v = static_cast<SHORT>(Get<WORD>()); return *this; }
    CArchive& operator>>(wchar_t& v) { v = static_cast<wchar_t>(Get<WORD>()); return *this; }
    CArchive& operator>>(int& v) { v = static_cast<int>(Get<uint32_t>()); return *this; }
    CArchive& operator>>(UINT& v) { v = Get<uint32_t>(); return *this; }
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(LONGLONG& v) { v = static_cast<LONGLONG>(Get<uint64_t>()); return *this; }
    CArchive& operator>>(ULONGLONG& v) { v = Get<uint64_t>(); return *this; }

    CString m_strFileName;

private:
    template <typename T> CArchive& Put(T v)
    {
        BYTE bytes[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i)
            bytes[i] = static_cast<BYTE>(static_cast<uint64_t>(v) >> (8 * i));
        Write(bytes, sizeof(T));
        return *this;
    }
    template <typename T> T Get()
    {
        Require(sizeof(T));
        uint64_t v = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            v |= static_cast<uint64_t>(m_buf[m_cur + i]) << (8 * i);
        m_cur += sizeof(T);
        return static_cast<T>(v);
    }
    // Makes count bytes available in the buffer, or throws endOfFile.
    void Require(size_t count);
    void CheckLoading() const;
    void CheckStoring() const;
    [[noreturn]] void ThrowEnd() const;

    // Stored classes and objects by address; loaded ones by index (entries
    // of classes are flagged).
    struct Loaded {
        const void* ptr;
        bool isClass;
    };
    std::unordered_map<const void*, DWORD> m_storeMap;
    std::vector<Loaded> m_loadArray{Loaded{nullptr, false}};
    DWORD m_mapCount = 1;

    CFile* m_file;
    bool m_loading;
    bool m_flushOnDelete;
    std::vector<BYTE> m_buf;
    size_t m_cur = 0; // next byte
    size_t m_max = 0; // end of the loaded bytes (loading)
};

// Strings in the framework's layout: a CString is the Unicode mark (0xFF,
// then 0xFFFE as 16 bits), its length in UTF-16 units (one byte below 255;
// else 0xFF and 16 bits below 0xFFFE; else 0xFF, 0xFFFF and 32 bits) and
// its UTF-16LE units. A CStringA is its length without the mark and its
// bytes. Loading takes either form: single-byte text is in the ANSI code
// page.
CArchive& operator<<(CArchive& ar, const CString& s);
CArchive& operator>>(CArchive& ar, CString& s);
CArchive& operator<<(CArchive& ar, const CStringA& s);
CArchive& operator>>(CArchive& ar, CStringA& s);
