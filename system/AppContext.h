// The state of the application object that the settings layer asks about:
// whether one exists, its registry key and its profile name. The program
// sets it at start-up (QueltAppContext); tests set their own. Until then
// there is no application object and profiles use INI files.
#pragma once

#include <string>

struct AppContext {
    bool exists = false;
    // Empty: the application keeps its settings in INI files.
    std::wstring registryKey;
    std::wstring profileName;
};

// A copy of the current state; safe from any thread.
AppContext GetAppContext();
void SetAppContext(const AppContext& context);
// The same questions without a copy.
bool AppObjectExists();
// An application object with a registry key.
bool AppUsesRegistry();
// Replaces the profile name alone (an application object must exist).
void SetAppProfileName(const std::wstring& name);
// Counts the changes of the state; an object that chose its store from the
// state (registry or INI file) is stale once this moved.
unsigned AppContextGeneration();
// The program's own state: registry key "GorvaIT\KAVO", profile "Quelt".
AppContext QueltAppContext();
