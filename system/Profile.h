// Settings profiles. A profile names a store: the registry below
// HKEY_CURRENT_USER\Software\<application key>\<store name> while the
// application object has a registry key, else an INI file. Callers pass a
// section, a key and a literal default and always get a value: reads never
// fail, writes answer non-zero on success. Null sections or keys give the
// default (reads) or 0 (writes) without touching anything.
//
// Each profile reads two switches of its own store at construction:
// "Debug"/"Write" writes every value read back to the store, "Debug"/"Log"
// traces every store read to the log. Values of keys that name secrets
// (IsSecretKey) are masked in every trace.
//
// Reads pass through the process-wide read cache (ProfileCache.h). It holds
// only values the store returned: an absent key is read from the store
// again and answers each caller's own default. A failed write leaves the
// cache as it was. All store accesses and the cache run under the settings
// lock (CriticalS.h).
#pragma once

#include <cstdint>

#include "platform/CString.h"
#include "platform/WinGdiTypes.h"
#include "system/P3.h"

class CWnd;

class Profile {
public:
    // name: empty for the application's own profile, else the profile's
    // name ("KAVO", "Log", a component's name). In registry mode the store
    // name is the name (the application's profile name for an empty one);
    // otherwise the full path of the INI file (IniPathForName).
    explicit Profile(const wchar_t* name = L"");
    virtual ~Profile() = default;
    Profile(const Profile&) = default;
    Profile& operator=(const Profile&) = default;

    virtual int GetInt(const wchar_t* section, const wchar_t* key, int def);
    virtual int WriteInt(const wchar_t* section, const wchar_t* key, int value);
    // A null default reads as empty.
    virtual CString GetString(const wchar_t* section, const wchar_t* key, const wchar_t* def);
    // A null key deletes the section (in the registry only when it has no
    // subkeys), a null text deletes the value.
    virtual int WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* text);
    // Writes only when the store itself holds no such value (whatever the
    // cache holds); the write's result, else 0.
    virtual int WriteStringIfAbsent(const wchar_t* section, const wchar_t* key, const wchar_t* text);
    virtual int WriteIntIfAbsent(const wchar_t* section, const wchar_t* key, int value);

    // Typed values: each writer stores the suffixed form (key + "_I64_",
    // "_Flt_", "_LTRB", "_P_3_", "_L_XY") and the plain form under the key.
    // GetDouble and GetPoint3 answer the suffixed form when it is present
    // (it keeps every digit), the others the plain form.
    virtual int64_t GetInt64(const wchar_t* section, const wchar_t* key, int64_t def);
    virtual int WriteInt64(const wchar_t* section, const wchar_t* key, int64_t value);
    virtual double GetDouble(const wchar_t* section, const wchar_t* key, double def);
    virtual int WriteDouble(const wchar_t* section, const wchar_t* key, double value);
    virtual CRect GetRect(const wchar_t* section, const wchar_t* key, const CRect& def);
    virtual int WriteRect(const wchar_t* section, const wchar_t* key, const CRect& value);
    virtual Vector3<double> GetPoint3(const wchar_t* section, const wchar_t* key, const Vector3<double>& def);
    virtual CPoint GetPointXY(const wchar_t* section, const wchar_t* key, const CPoint& def);
    virtual int WritePoint3(const wchar_t* section, const wchar_t* key, const Vector3<double>& value);
    virtual int WritePointXY(const wchar_t* section, const wchar_t* key, const CPoint& value);
    // The plain forms. A 64-bit integer as two ints under key + "_H" (high)
    // and key + "_L" (low); the others as one text under the key: "%g",
    // "%09d %09d %09d %09d", "%f %f %f", "%09d %09d". A stored text reads
    // without unquoting; components it does not supply are 0.
    virtual int64_t GetInt64Pair(const wchar_t* section, const wchar_t* key, int64_t def);
    virtual int WriteInt64Pair(const wchar_t* section, const wchar_t* key, int64_t value);
    virtual double GetDoubleText(const wchar_t* section, const wchar_t* key, double def);
    virtual int WriteDoubleText(const wchar_t* section, const wchar_t* key, double value);
    virtual CRect GetRectText(const wchar_t* section, const wchar_t* key, const CRect& def);
    virtual int WriteRectText(const wchar_t* section, const wchar_t* key, const CRect& value);
    virtual Vector3<double> GetPoint3Text(const wchar_t* section, const wchar_t* key, const Vector3<double>& def);
    virtual CPoint GetPointXYText(const wchar_t* section, const wchar_t* key, const CPoint& def);
    virtual int WritePoint3Text(const wchar_t* section, const wchar_t* key, const Vector3<double>& value);
    virtual int WritePointXYText(const wchar_t* section, const wchar_t* key, const CPoint& value);

    // The store accessors behind the public operations; the caller holds
    // the settings lock.
    virtual int FetchInt(const wchar_t* section, const wchar_t* key, int def);
    virtual int StoreInt(const wchar_t* section, const wchar_t* key, int value);
    virtual CString FetchString(const wchar_t* section, const wchar_t* key, const wchar_t* def);
    virtual int StoreString(const wchar_t* section, const wchar_t* key, const wchar_t* text);
    virtual CString GetStoreName() const { return m_storeName; }

    // Window placement (WindowPlacement.cpp). Each save first writes the
    // DPI of the window's screen to "Position"/"DPI". A dialog's rectangle
    // (the given one, else its window rectangle) goes to
    // "Position\Dialog_2002_08" under "Position_<name>_<class name>"; 0
    // without a window or for a minimised dialog, else the write's result.
    virtual int SaveDialogPosition(CWnd* dialog, const wchar_t* name, const RECT* rect = nullptr);
    // The given rectangle, else the normal rectangle of the placement with
    // "Iconic" and "Maximized", to "Position\MainFrame"/"Position200208";
    // 0 for a minimised window or no window, else 1.
    virtual int SaveMainFramePosition(CWnd* window, const RECT* rect = nullptr);
    // Moves the dialog to its saved rectangle fitted into the work area of
    // the nearest monitor; a missing rectangle leaves it where it is; 1.
    virtual int RestoreDialogPosition(CWnd* dialog, const wchar_t* name);
    // Sets the saved placement kept inside the nearest monitor's work area
    // (the whole primary work area when none is saved); 1.
    virtual int RestoreMainFramePosition(CWnd* window);
    // A caller's rectangle to "Position\Dialog_2002_08"; the write's result.
    virtual int SaveDialogRect(const wchar_t* name, const RECT& rect);

    // The read cache of this profile's store (ProfileCache.h); index or -1.
    virtual int FindCachedInt(const wchar_t* section, const wchar_t* key);
    virtual int FindCachedString(const wchar_t* section, const wchar_t* key);
    // 1, or 0 while the cache is switched off.
    virtual int CacheInt(const wchar_t* section, const wchar_t* key, int value);
    virtual int CacheString(const wchar_t* section, const wchar_t* key, const wchar_t* text);
    // Clears both caches when more than 10 s passed since the last clearing; 1.
    virtual int ExpireCache();

    // The stored text, false (value unchanged) when the store holds none;
    // through the cache, without trace or write-back.
    virtual bool GetStringIfPresent(const wchar_t* section, const wchar_t* key, CString& value);

    int GetWriteBack() const { return m_writeBack; }
    int GetTrace() const { return m_trace; }

protected:
    // The store's value, read under the lock without the cache; false when
    // the store holds none (missing, empty INI value, other registry type).
    bool ReadStoreInt(const wchar_t* section, const wchar_t* key, int& value);
    bool ReadStoreString(const wchar_t* section, const wchar_t* key, CString& value);
    // Where LookUpInt and LookUpString found the value.
    enum class Found { None, Cache, Store };
    // The value from the cache or the store (cached when it came from the
    // store and an application object exists); value is left as it was
    // when neither holds one.
    Found LookUpInt(const wchar_t* section, const wchar_t* key, int& value);
    Found LookUpString(const wchar_t* section, const wchar_t* key, CString& value);
    void Trace(const wchar_t* what, const wchar_t* section, const wchar_t* key, const CString& def,
               const CString& value) const;

    CString m_storeName;
    int m_writeBack = 0;
    int m_trace = 0;
};

// A component's settings: the base of every component's settings class.
class Env : public Profile {
public:
    // An empty name gives the application's own profile.
    explicit Env(const wchar_t* name = L"") : Profile(name) {}

    // "FilePath"/key as a folder ending in a backslash; ".\" when empty.
    virtual CString GetFilePath(const wchar_t* key, const wchar_t* def);
    // A non-empty folder gets a trailing backslash; the write's result.
    virtual int SetFilePath(const wchar_t* key, const wchar_t* folder);

    // Component settings (WindowPlacement.cpp): the mouse tools' colours
    // ("Mouse"/"Color1" 255, "Color2" 65535, "ColorP" 8421504, "ColorM"
    // 16711680, "ColorS" 8388736), "EyeChg"/"DrawMax" (-1), "Recent"/
    // "MetaFileIsWMF" (0) and "MetaFile" (empty), "Mouse"/"SearchMM" (4.0).
    // Setters answer the write's result.
    int GetMouseColor1();
    int GetMouseColor2();
    int GetMouseColorP();
    int GetMouseColorM();
    int GetMouseColorS();
    // The mouse tools' colours written to "Mouse"; the write's result.
    int SetMouseColor1(int color);
    int SetMouseColor2(int color);
    int SetMouseColorP(int color);
    int SetMouseColorM(int color);
    int SetMouseColorS(int color);
    int GetEyeDrawMax();
    int SetEyeDrawMax(int value);
    int GetMetaFileIsWMF();
    int SetMetaFileIsWMF(int value);
    CString GetRecentMetaFile();
    int SetRecentMetaFile(const wchar_t* path);
    double GetMouseSearchMM();
    int SetMouseSearchMM(double millimetres);
    // The search radius in pixels: millimetres times PixelsPerMM, truncated.
    int GetMouseSearchPixels();
    // Stores pixels / PixelsPerMM millimetres, or the pixel count itself
    // when PixelsPerMM is 0.1 or less; the write's result.
    int SetMouseSearchPixels(int pixels);
};

// The error log profile "Log": values land in the log section, the
// application's profile name, or "ErrorLog" without an application object.
class Log : public Profile {
public:
    Log();

    using Profile::WriteDouble;
    using Profile::WriteInt;
    using Profile::WriteString;
    int WriteString(const wchar_t* key, const wchar_t* text);
    int WriteInt(const wchar_t* key, int value);
    int WriteDouble(const wchar_t* key, double value);
    // Writes the text when flag is set, else deletes the value.
    int WriteOrDelete(const wchar_t* key, const wchar_t* text, bool flag);
    const CString& GetSection() const { return m_section; }

private:
    CString m_section;
};

// The same through one process-wide Log made on first use.
void Log_WriteString(const wchar_t* key, const wchar_t* text);
void Log_WriteInt(const wchar_t* key, int value);
void Log_WriteDouble(const wchar_t* key, double value);
void Log_WriteOrDelete(const wchar_t* key, const wchar_t* text, bool flag);

// Reads of the product profile ("KAVO").
int GetProductInt(const wchar_t* section, const wchar_t* key, int def);
CString GetProductString(const wchar_t* section, const wchar_t* key, const wchar_t* def);
// Its "FilePath" folders "List" and "System" (default ".\").
CString GetProductListFolder();
CString GetProductSystemFolder();

// "Software\" + the application's registry key + "\" + store name + "\" +
// section with an application object; the section alone without one.
CString RegSectionPath(const wchar_t* storeName, const wchar_t* section);
// The INI value, cut to 9,999 characters; the default (null: empty) when
// absent.
CString ReadIniString(const wchar_t* section, const wchar_t* key, const wchar_t* def, const wchar_t* path);
// The INI int or text; false (value unchanged) when the file holds none.
bool ReadIniIntIfPresent(const wchar_t* section, const wchar_t* key, const wchar_t* path, int& value);
bool ReadIniTextIfPresent(const wchar_t* section, const wchar_t* key, const wchar_t* path, CString& value);

// True when the key names a secret: it contains "pass", "pwd", "secret",
// "token" or "auth" in any case.
bool IsSecretKey(const wchar_t* key);
// The text shown for a value of the key in a trace: masked for secrets.
CString TraceValue(const wchar_t* key, const CString& value);
