// The vertex search window setting for one scope, with a fresh search state.
#pragma once

#include "geometry/P3A.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"

inline void ResetSearchState() { CurrentP3ASearchState() = P3ASearchState{}; }

class SearchWindow {
public:
    explicit SearchWindow(int w) { Set(w); }
    ~SearchWindow() { Set(-1); }
    SearchWindow(const SearchWindow&) = delete;
    SearchWindow& operator=(const SearchWindow&) = delete;

private:
    static void Set(int w)
    {
        Env(KAVO_ProfileName()).WriteInt(L"Parts", L"P3A::Search__MaxSearch", w);
        ResetSearchState();
    }
};
