/*
 * Reads and writes the defaults for site and part sizes, units and cutting in one section of the
 * product profile. Each accessor passes a literal key to the base class and holds no copy, so a
 * written value is what the next read asks the profile for. FenceBL's constructor takes its
 * starting values from here.
 */
#include "blocklayout/EnvFence.h"

#include "system/SettingsLocations.h"

namespace {

const wchar_t* const kSection = L"Fence";

} // namespace

EnvFence::EnvFence() : EnvKAVO(KAVO_ProfileName()) {}

// The key text is repeated in the matching setter below; changing one without the other would make
// a saved value unreadable.
double EnvFence::PartWidth() { return GetDouble(kSection, L"部材間口", 100.0); }
double EnvFence::PartDepth() { return GetDouble(kSection, L"部材奥行", 100.0); }
double EnvFence::PartHeight() { return GetDouble(kSection, L"部材高さ", 0.0); }
// 0x7fff is 32767 and fits 16 bits, so it survives FenceBL's cast to WORD.
int EnvFence::PartUnit() { return GetInt(kSection, L"部材単位", 0x7fff); }
double EnvFence::SiteWidth() { return GetDouble(kSection, L"敷地間口", 1.0); }
double EnvFence::SiteDepth() { return GetDouble(kSection, L"敷地奥行", 1.0); }
double EnvFence::SiteHeight() { return GetDouble(kSection, L"敷地高さ", 0.0); }
int EnvFence::SiteUnit() { return GetInt(kSection, L"敷地単位", 0x7fff); }

int EnvFence::SetPartWidth(double value) { return WriteDouble(kSection, L"部材間口", value); }
int EnvFence::SetPartDepth(double value) { return WriteDouble(kSection, L"部材奥行", value); }
int EnvFence::SetPartHeight(double value) { return WriteDouble(kSection, L"部材高さ", value); }
int EnvFence::SetPartUnit(int unit) { return WriteInt(kSection, L"部材単位", unit); }
int EnvFence::SetSiteWidth(double value) { return WriteDouble(kSection, L"敷地間口", value); }
int EnvFence::SetSiteDepth(double value) { return WriteDouble(kSection, L"敷地奥行", value); }
int EnvFence::SetSiteHeight(double value) { return WriteDouble(kSection, L"敷地高さ", value); }
int EnvFence::SetSiteUnit(int unit) { return WriteInt(kSection, L"敷地単位", unit); }
int EnvFence::SetFenceCut3000(int value) { return WriteInt(kSection, L"切数3000", value); }
int EnvFence::SetFenceCutJoint(int value) { return WriteInt(kSection, L"切数目地", value); }
