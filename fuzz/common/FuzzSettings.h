// Settings for targets whose runs write no settings file.
#pragma once

#include "fuzz/common/FuzzEnv.h"
#include "platform/SettingsSnapshot.h"

// Keeps one settings snapshot open until the process ends, so that the
// palette and INI values a reader looks up are read once, not every run. A
// write through the plain file writer does not renew the snapshot, so a
// target that writes a settings file as its input must not call this.
inline void HoldSettingsSnapshot()
{
    // Never destroyed: it stays open while static destructors run.
    static const SettingsSnapshot* held = [] {
        FuzzHome();
        return new SettingsSnapshot;
    }();
    (void)held;
}
