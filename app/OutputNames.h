// Short codes of the pattern files the program writes: four base-36
// characters drawn from counters of the product profile, section
// "PartsCnvTV\2005_11_30".
#pragma once

#include <cstdint>
#include <string>

#include "system/RegAccess.h"

// Writes a value only when it is missing. Each write also drops the settings
// read cache's entries of that value, so that profiles read it at once.
class RegDefault : public RegAccess {
public:
    RegDefault() = default;
    // Closes the open key.
    ~RegDefault() override;

    // The write's result when the value did not exist, else 0.
    virtual int WriteIntIfMissing(HKEY root, const wchar_t* path, const wchar_t* name, int value);
    virtual int WriteStringIfMissing(HKEY root, const wchar_t* path, const wchar_t* name, const wchar_t* text);

private:
    static void DropCached(HKEY root, const wchar_t* path, const wchar_t* name);
};

// Counter kinds: 0 single-use codes, 1 convert, 2 change, 10 combine; any
// other kind reads the key of kind 0 without its modulo or prefix.
constexpr int kCounterOnce = 0;
constexpr int kCounterConvert = 1;
constexpr int kCounterChange = 2;
constexpr int kCounterCombine = 10;
// The value of "ZZZZ".
constexpr int64_t kCounterMax = 1679615;

// The value of the last four characters, upper-cased, as base-36 digits.
int64_t CounterFromText(const std::wstring& text);
// Four base-36 characters; "Over" from 1679616 on.
std::wstring CounterToText(int64_t value);
// Above "ZZZZ": 0; kind 0 then modulo 46656.
int64_t ClampCounter(int64_t value, int kind);
// ClampCounter, then raised until the last three characters are decimal
// digits (at most 36 passes).
int64_t NormalizeCounter(int64_t value, int kind);
// "OncePrefix" (default "-").
std::wstring GetOncePrefix();
// "Use36Power4" (default 0).
int IsUse36Power4();
// Stores the counters' first values once per user ("_Call_RegDefault_Yet_");
// 1.
int WriteCounterDefaults();
// The folder pattern files are written to, ending with a backslash: the
// user pattern folder when it is set. Unset, the program's own folder
// <data home>\quelt\patterns\ (the common application-data folder, which is
// the XDG data home), made with mode 0700 when missing, else the private
// temporary folder; empty (never the current folder) when neither can be
// had. The fallback's path is logged at each call.
std::wstring GetOutputFolder();
// The full path of the next pattern file whose code is free in every place
// patterns are kept or staged. With consume the counter is left past the
// code, else on it. Codes are drawn under a named mutex, so two running
// programs never draw the same one. After 1296 taken codes the counter
// starts at "0000" again and the result is the output folder +
// "FileFull.TVK".
std::wstring NextOutputName(int kind, bool consume);
