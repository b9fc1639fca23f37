/*
 * Answers questions about the drive that holds one stored path. Each query passes through Root,
 * which stores a path if one is given and turns the stored one into a drive root. The getters and
 * size texts call their query with no path, so they measure the stored path afresh and then return
 * the member it filled.
 */
#include "system/DiskInfo.h"

#include "platform/SysInfo.h"
#include "system/NumberText.h"
#include "system/SysInfo.h"

DiskInfo::DiskInfo(const wchar_t* path)
{
    // With a null path m_path stays empty, so the three reads return false and the members keep
    // their zero defaults.
    if (path)
        SetPath(path);
    ReadDriveType(path);
    ReadVolumeInfo(path);
    ReadFreeSpace(path);
}

bool DiskInfo::SetPath(const wchar_t* path)
{
    m_path = path ? path : L"";
    return true;
}

CString DiskInfo::RootOf(const CString& path)
{
    if (path.IsEmpty())
        return {};
    const std::wstring& p = path.Std();
    // "D:\data\x" gives "D:\" here without a mount lookup; "D:" alone is too short and goes on to
    // MountRootOf.
    if (p.size() >= 3 && p[1] == L':' && p[2] == L'\\')
        return CString(p.substr(0, 3));
    const std::wstring mount = MountRootOf(p);
    if (!mount.empty())
        return CString(mount);
    return DriveRootOf(path) + L"\\";
}

CString DiskInfo::Root(const wchar_t* path)
{
    if (path)
        SetPath(path);
    return RootOf(m_path);
}

bool DiskInfo::ReadDriveType(const wchar_t* path)
{
    const CString root = Root(path);
    // Returning before the member is touched keeps the value of the last successful root.
    if (root.IsEmpty())
        return false;
    m_driveType = GetDriveTypeW(root.Std());
    return true;
}

bool DiskInfo::ReadVolumeInfo(const wchar_t* path)
{
    const CString root = Root(path);
    if (root.IsEmpty())
        return false;
    // Cleared first, so that a failed query does not leave the previous drive's details behind.
    m_volumeName.Empty();
    m_fileSystem.Empty();
    m_serial = m_maxComponent = m_flags = 0;
    std::wstring volume, fileSystem;
    const bool ok = GetVolumeInformationW(root.Std(), &volume, &m_serial, &m_maxComponent, &m_flags, &fileSystem);
    m_volumeName = CString(volume);
    m_fileSystem = CString(fileSystem);
    return ok;
}

bool DiskInfo::ReadFreeSpace(const wchar_t* path)
{
    const CString root = Root(path);
    if (root.IsEmpty())
        return false;
    m_freeToCaller = m_totalBytes = m_totalFree = 0;
    m_sectorsPerCluster = m_bytesPerSector = m_freeClusters = m_totalClusters = 0;
    const bool clusters = GetDiskFreeSpaceW(root.Std(), &m_sectorsPerCluster, &m_bytesPerSector,
                                            &m_freeClusters, &m_totalClusters);
    if (clusters) {
        // Widened before multiplying, since the products can pass 32 bits: 8 sectors of 512 bytes
        // make 4,096, and 2,000,000 such clusters make 8,192,000,000 bytes.
        const uint64_t cluster = uint64_t(m_sectorsPerCluster) * m_bytesPerSector;
        m_totalBytes = cluster * m_totalClusters;
        m_freeToCaller = m_totalFree = cluster * m_freeClusters;
    }
    ULONGLONG freeToCaller = 0, total = 0, totalFree = 0;
    if (!GetDiskFreeSpaceExW(root.Std(), &freeToCaller, &total, &totalFree))
        return false;
    // These replace the cluster-based sizes, which remain as the fallback when the extended query
    // fails, even though the result is then false.
    m_freeToCaller = freeToCaller;
    m_totalBytes = total;
    m_totalFree = totalFree;
    return true;
}

UINT DiskInfo::GetDriveType()
{
    ReadDriveType();
    return m_driveType;
}

CString DiskInfo::GetVolumeName()
{
    ReadVolumeInfo();
    return m_volumeName;
}

CString DiskInfo::GetFileSystem()
{
    ReadVolumeInfo();
    return m_fileSystem;
}

CString DiskInfo::FreeSpaceText()
{
    ReadFreeSpace();
    return ByteSizeTextCS(static_cast<int64_t>(m_freeToCaller));
}

CString DiskInfo::TotalSpaceText()
{
    ReadFreeSpace();
    return ByteSizeTextCS(static_cast<int64_t>(m_totalBytes));
}

CString DiskInfo::DriveTypeText()
{
    return DriveTypeName(GetDriveType());
}

CString DriveTypeName(UINT type)
{
    // Indexed by the drive type code, so the order is fixed: 3 gives "FIXED       ".
    static const wchar_t* const names[] = {L"UNKNOWN     ", L"NO_ROOT_DIR ", L"REMOVABLE   ", L"FIXED       ",
                                           L"REMOTE      ", L"CDROM       ", L"RAMDISK     "};
    return type < std::size(names) ? CString(names[type]) : CString(L"??????????  ");
}
