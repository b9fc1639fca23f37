// The machine's identity and its drives. Linux has no drive letters: a
// "drive" is a mount point of the mount table, its root the mount folder in
// program path form with a trailing backslash ("\", "\home\").
#pragma once

#include <string>
#include <vector>

#include "platform/WinTypes.h"

// The logon name of the effective user (password database), at most 256
// characters; empty when unknown.
std::wstring GetUserNameW();
// The effective user's number, which names the private temporary folder.
unsigned GetEffectiveUserId();
// The host name cut to 15 characters and upper-cased (A-Z), as NetBIOS
// names are; empty when unknown.
std::wstring GetComputerNameW();
// Pins the two names for tests (files that record who saved them); nullptr
// restores the machine's.
void SetUserNameOverride(const wchar_t* name);
void SetComputerNameOverride(const wchar_t* name);
// The running kernel's release text as uname gives it ("6.1.0-18-amd64");
// empty when unknown.
std::string GetKernelRelease();

constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

constexpr DWORD FILE_CASE_SENSITIVE_SEARCH = 0x00000001;
constexpr DWORD FILE_CASE_PRESERVED_NAMES = 0x00000002;
constexpr DWORD FILE_READ_ONLY_VOLUME = 0x00080000;

// The type of the drive whose root (a mount folder) is given;
// DRIVE_NO_ROOT_DIR when the path is not a mount point.
UINT GetDriveTypeW(const std::wstring& root);
// The mount source as the volume name, the file-system id's low 32 bits as
// the serial, the longest name and flags of the mount, the file-system type
// ("ext4") as its name. FALSE when root is not a mount point.
BOOL GetVolumeInformationW(const std::wstring& root, std::wstring* volumeName, DWORD* serial,
                           DWORD* maxComponent, DWORD* flags, std::wstring* fileSystem);
// Counts of 512-byte sectors per block; counts above 32 bits are capped.
BOOL GetDiskFreeSpaceW(const std::wstring& root, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                       DWORD* freeClusters, DWORD* totalClusters);
BOOL GetDiskFreeSpaceExW(const std::wstring& root, ULONGLONG* freeToCaller, ULONGLONG* total,
                         ULONGLONG* totalFree);

// The roots of the mount points that hold storage (file systems with
// blocks), in mount-table order, each once.
std::vector<std::wstring> ListMountRoots();
// The root of the mount point that holds an absolute program path (the
// longest mount folder that is a prefix of it); empty for a relative path.
std::wstring MountRootOf(const std::wstring& path);

// Writes the text and a line end to the process's standard error as UTF-8,
// whatever orientation the C library's stream has taken.
void WriteErrorLine(const std::wstring& text);
