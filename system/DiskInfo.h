// The drive of one path: type, volume texts and sizes. A drive here is the
// mount point that holds an absolute path; a path with a drive letter uses
// "X:\" as its root and one without either uses "?:\" (no such root).
#pragma once

#include <cstdint>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class DiskInfo {
public:
    // Stores the path when given, then reads type, volume and space.
    explicit DiskInfo(const wchar_t* path = nullptr);
    virtual ~DiskInfo() = default;

    virtual bool SetPath(const wchar_t* path);
    virtual CString GetPath() const { return m_path; }
    // Each reads again before answering.
    virtual UINT GetDriveType();
    virtual CString GetVolumeName();
    virtual DWORD GetSerial() const { return m_serial; }
    virtual CString GetFileSystem();
    // Bytes free for the caller / total bytes as size texts.
    virtual CString FreeSpaceText();
    virtual CString TotalSpaceText();
    // The drive type as a 12-character text ("FIXED       ").
    virtual CString DriveTypeText();
    // Each stores the path first when one is given; false for an empty path
    // or a failed query.
    virtual bool ReadDriveType(const wchar_t* path = nullptr);
    virtual bool ReadVolumeInfo(const wchar_t* path = nullptr);
    virtual bool ReadFreeSpace(const wchar_t* path = nullptr);

    // The root the queries use: "X:\" for "X:\...", the mount point of an
    // absolute path, else DriveRootOf(path) + "\"; empty for an empty path.
    static CString RootOf(const CString& path);

private:
    CString Root(const wchar_t* path);

    CString m_path;
    UINT m_driveType = 0;
    CString m_volumeName;
    DWORD m_serial = 0;
    DWORD m_maxComponent = 0;
    DWORD m_flags = 0;
    CString m_fileSystem;
    uint64_t m_freeToCaller = 0;
    uint64_t m_totalBytes = 0;
    uint64_t m_totalFree = 0;
    DWORD m_sectorsPerCluster = 0;
    DWORD m_bytesPerSector = 0;
    DWORD m_freeClusters = 0;
    DWORD m_totalClusters = 0;
};

// The 12-character text of a drive-type code; "??????????  " for an
// unknown code.
CString DriveTypeName(UINT type);
