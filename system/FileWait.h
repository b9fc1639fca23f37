// The registry marker of a file being written: the program notes the path it
// is writing below the product key ("FileWait": "Open_WriteMode",
// "Open_FilePath", "Open_ExeName") and clears it afterwards.
#pragma once

#include <string>
#include <string_view>

#include "platform/Archive.h"
#include "platform/CString.h"
#include "platform/File.h"
#include "platform/SafeReplace.h"

// The registry key of the marker, below HKEY_CURRENT_USER.
const wchar_t* FileWaitRegKey();

class FileWait {
public:
    FileWait() = default;
    // Begin with the archive's file path, writing when the archive stores.
    explicit FileWait(const CArchive& ar);
    // End when a path is held.
    virtual ~FileWait();
    FileWait(const FileWait&) = delete;
    FileWait& operator=(const FileWait&) = delete;

    // Holds the path; false for an empty path, else true. The marker is
    // written only when write is set and the path exists.
    virtual bool Begin(const wchar_t* path, bool write);
    // Writes the cleared marker and forgets the path.
    virtual void End();

    // Open the file with the flags while another program holds it: a
    // missing file gets one plain open (OpenWrite goes on waiting when that
    // fails); then up to 100 attempts 100 ms apart, only while the open fails
    // with a sharing violation, with a progress display from the first one.
    static bool OpenRead(const wchar_t* path, CFile& file, UINT flags);
    static bool OpenWrite(const wchar_t* path, CFile& file, UINT flags);

    CString m_path;
};

// The stored "Open_WriteMode" value (0 when none).
int IsFileWaitWriting();

// The streaming form of ReplaceFileWaiting: Open waits as OpenWrite does
// while another program holds an existing file and holds it exclusively
// until Commit or the end; the bytes go to the safe-replace writer, so a
// failed or abandoned write leaves the old file whole.
class ReplaceFileWaitingStream {
public:
    // False when the wait or the start of the replacement fails.
    bool Open(const std::wstring& path);
    // False once a write failed (Commit then refuses).
    bool Write(std::string_view bytes) { return m_out.Write(bytes); }
    // Replaces the file; false on any failure of the stream. The file is let
    // go at the end.
    bool Commit();

private:
    CFile m_held;
    SafeReplaceFile m_out;
};

// Replaces the file whole with the bytes: first waits as OpenWrite does
// while another program holds an existing file (held exclusively until the
// end), then writes through the safe-replace writer, so a failed write
// leaves the old file whole. False when the wait or the write fails.
bool ReplaceFileWaiting(const std::wstring& path, std::string_view bytes);
