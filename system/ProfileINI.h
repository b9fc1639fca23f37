// A profile bound to one INI file, read and written directly (no lock, no
// cache, no switches). The file is kept in UTF-16, and stamps in the file
// and in the user's registry tell whether another writer changed it since
// this program last wrote it.
#pragma once

#include "system/Profile.h"

class ProfileINI : public Profile {
public:
    // name: a file name or path (empty: the program's base name). A bare
    // name lies in the INI base folder; ".ini" is appended unless the
    // extension is "ini". An unwritable folder moves the file into the
    // temporary folder. Checks the stamp and converts the file to UTF-16.
    explicit ProfileINI(const wchar_t* name = L"");
    // Writes the stamp.
    ~ProfileINI() override;
    ProfileINI(const ProfileINI&) = delete;
    ProfileINI& operator=(const ProfileINI&) = delete;

    int GetInt(const wchar_t* section, const wchar_t* key, int def) override;
    int WriteInt(const wchar_t* section, const wchar_t* key, int value) override;
    CString GetString(const wchar_t* section, const wchar_t* key, const wchar_t* def) override;
    // Stamps the file, then writes; 0 for a null section or key.
    int WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* text) override;
    CString GetStoreName() const override { return m_iniPath; }
    bool GetStringIfPresent(const wchar_t* section, const wchar_t* key, CString& value) override;

    // Binds another file (converted to UTF-16).
    virtual void SetPath(const wchar_t* path);
    virtual int IsChangedByOther() const { return m_changedByOther; }
    // Sets the changed flag when the file changed more than 5 s after this
    // program's last stamp, or when its stamp differs from the registry's;
    // then removes "ThisMTimeV". 0 when the file has no status, else 1.
    virtual int CheckStamp();
    // The time under StampValueName in the registry and (file present) in
    // the file's section "ProfileINI", with "ThisMTimeV"; 1.
    virtual int WriteStamp();

private:
    CString m_iniPath;
    int m_changedByOther = 0;
};

// 1 when the file starts with a UTF-16 mark, else ConvertIniToUtf16.
int EnsureUtf16Ini(const wchar_t* path);
// A non-empty file without a UTF-16 mark is rewritten as UTF-16LE with a
// mark; 1.
int ConvertIniToUtf16(const wchar_t* path);
// The file starts with a UTF-16 byte-order mark.
bool HasUtf16Mark(const wchar_t* path);
// Rewrites the file as UTF-16LE with a mark, the header in front of its
// text; false when it cannot be written.
bool RewriteAsUtf16(const wchar_t* path, const CString& header);
// "ThisMTimeS_" + a 32-character id of computer, user and program + path.
CString StampValueName(const wchar_t* iniPath);
// "Software\" + registry base + "\KAVO\ProfileINI".
CString StampRegPath();
