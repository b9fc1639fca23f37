// The crash guard of a risky call: while the guard lives, the running
// marker "Abort"/<name> is 1 in the settings (the product profile, or the
// application profile when chosen), so that after a crash the next run can
// offer to switch the function off through "Abort"/<name>_IgnoreFunction of
// the application profile.
#pragma once

#include <string>

#include "platform/CString.h"
#include "system/Profile.h"

class Abort {
public:
    // Keeps the marker found as the last run's, then writes 1.
    Abort(const wchar_t* name, int useAppProfile);
    // Writes the marker 0.
    virtual ~Abort();
    Abort(const Abort&) = delete;
    Abort& operator=(const Abort&) = delete;

    // Whether to make the guarded call. A disabled function asks (default
    // No) whether to enable it again; one whose last run crashed asks
    // (default Yes) whether to disable it. Both boxes are logged.
    virtual bool CanRun();
    virtual bool IsClean() const { return m_lastRun == 0; }
    virtual bool LastRunFailed() const { return m_lastRun != 0; }
    // The note in the system code page (callers keep the source file's name).
    virtual int SetNote(const char* note);
    virtual CString GetNote() const { return m_note; }
    virtual int UsesAppProfile() const { return m_useAppProfile; }
    virtual CString GetName() const { return m_name; }
    virtual int ReadState() { return ReadMarker(); }
    virtual int ReadMarker();
    // The write's result.
    virtual int WriteMarker(int value);

private:
    // The application profile or the product profile.
    Profile MarkerProfile() const;

    int m_useAppProfile;
    CString m_name;
    int m_lastRun = 0;
    CString m_note;
};
