// The settings store file behind the registry functions:
// ${XDG_CONFIG_HOME:-~/.config}/GorvaIT/registry.reg, shared by every process
// of the user. Writers rewrite it whole under the exclusive lock file
// registry.reg.lock, through registry.reg.tmp, fsync and rename, so a reader
// always sees a complete file and no writer loses another's value.
#pragma once

#include <functional>
#include <string>

#include "platform/RegistryTree.h"

// The store file's system path; empty when neither XDG_CONFIG_HOME nor a
// home folder is known. Read from the environment at every call.
std::string RegStoreFilePath();

// Calls read with the current tree and returns its result. The file is read
// again when it changed since this process last saw it (inode, size, times;
// a file changed within the last seconds is compared byte for byte, since
// file times are coarse). A missing or unreadable file reads as empty.
LONG RegStoreRead(const std::function<LONG(const RegNode&)>& read);

// Under the lock: refreshes the tree, calls change, and when change sets
// changed, writes the tree back. Returns change's result, or the write's
// failure (ERROR_ACCESS_DENIED, ERROR_DISK_FULL, ERROR_CANTWRITE); the
// folders are made (0700) when missing. A store file that exists but cannot
// be read is never overwritten: ERROR_ACCESS_DENIED.
LONG RegStoreChange(const std::function<LONG(RegNode& root, bool& changed)>& change);

// Where a corrupt store file is reported: the reporter gets one line of text
// without a line end and answers whether it took it; nullptr (the default)
// or a false answer writes the line to standard error.
using CorruptStoreReporter = bool (*)(const std::wstring& text);
void SetCorruptStoreReporter(CorruptStoreReporter reporter);
