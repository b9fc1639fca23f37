// The framework's file held in memory: reads, writes and seeks over a byte
// buffer that grows as it is written.
#pragma once

#include <vector>

#include "platform/File.h"

class CMemFile : public CFile {
public:
    // An empty file; growBytes is accepted for the framework's signature.
    explicit CMemFile(UINT growBytes = 1024);
    // A file holding the bytes, positioned at the start.
    explicit CMemFile(std::vector<BYTE> bytes);

    // Up to count bytes from the position; fewer at the end.
    UINT Read(void* buffer, UINT count) override;
    // Writes at the position, growing the file.
    void Write(const void* buffer, UINT count) override;
    // The new position, held within 0 and the length.
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetLength() const override;
    // Cuts or zero-fills to the length; the position stays within it.
    void SetLength(ULONGLONG newLength) override;
    ULONGLONG GetPosition() const override;
    void Flush() override {}
    void Close() override {}
    void Abort() override {}

    // The path the file answers GetFilePath with (nothing is opened).
    void SetFilePath(const wchar_t* path) { m_strFileName = path ? path : L""; }
    const std::vector<BYTE>& Bytes() const { return m_bytes; }

private:
    std::vector<BYTE> m_bytes;
    size_t m_pos = 0;
};
