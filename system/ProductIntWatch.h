// A product setting read again and again (the vertex search reads its window
// every 1000 searches): the answer of GetProductInt, with the full read of
// the settings only when something it depends on may have changed since the
// last one: the environment, the application context, or the stamp of the
// product profile's store file or of the registry store (two stats). Stamps
// are taken before each full read and stand for the contents only when
// settled (older than a second), so a change within the file system's time
// granularity is read in full. While the profile's write-back or trace
// switch is on every read is full, since those act on each read.
// One object is used by one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/FileStamp.h"
#include "system/AppContext.h"

class ProductIntWatch {
public:
    ProductIntWatch(const wchar_t* section, const wchar_t* key, int def);

    // GetProductInt(section, key, def).
    int Get();

private:
    bool Unchanged(uint64_t environment, const AppContext& app) const;

    std::wstring m_section;
    std::wstring m_key;
    int m_def;
    bool m_valid = false;
    int m_value = 0;
    uint64_t m_environment = 0;
    AppContext m_app;
    std::string m_storePath;
    std::string m_registryPath;
    std::optional<SysStamp> m_storeStamp;
    std::optional<SysStamp> m_registryStamp;
};
