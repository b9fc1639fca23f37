#include "system/ProductIntWatch.h"

#include "platform/EnvironmentStamp.h"
#include "platform/RegistryStore.h"
#include "platform/SysPath.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"

namespace {

bool SameContext(const AppContext& a, const AppContext& b)
{
    return a.exists == b.exists && a.registryKey == b.registryKey && a.profileName == b.profileName;
}

// A missing file is a state of its own; a present one must be settled.
bool Stands(const std::optional<SysStamp>& stamp)
{
    return !stamp || IsSettled(*stamp);
}

} // namespace

ProductIntWatch::ProductIntWatch(const wchar_t* section, const wchar_t* key, int def)
    : m_section(section), m_key(key), m_def(def)
{
}

bool ProductIntWatch::Unchanged(uint64_t environment, const AppContext& app) const
{
    return m_valid && environment == m_environment && SameContext(app, m_app) &&
        SysStampOf(m_storePath) == m_storeStamp && SysStampOf(m_registryPath) == m_registryStamp;
}

int ProductIntWatch::Get()
{
    const uint64_t environment = EnvironmentStamp();
    const AppContext app = GetAppContext();
    if (Unchanged(environment, app))
        return m_value;
    // GetProductInt's own read; the stamps are taken before it, the store's
    // at the path the last read found (a moved store reads in full again).
    const std::string registryPath = RegStoreFilePath();
    const std::optional<SysStamp> registryStamp = SysStampOf(registryPath);
    const std::optional<SysStamp> storeStamp = SysStampOf(m_storePath);
    Env profile(KAVO_ProfileName());
    const std::string storePath = AppUsesRegistry() ? registryPath : ToSysPath(profile.GetStoreName().Std());
    m_value = profile.GetInt(m_section.c_str(), m_key.c_str(), m_def);
    m_valid = !m_storePath.empty() && storePath == m_storePath && !profile.GetWriteBack() && !profile.GetTrace() &&
        Stands(storeStamp) && Stands(registryStamp);
    m_environment = environment;
    m_app = app;
    m_storePath = storePath;
    m_registryPath = registryPath;
    m_storeStamp = storeStamp;
    m_registryStamp = registryStamp;
    return m_value;
}
