// Metafiles of the program: MetaFile records one WMF or EMF file through a
// recording context bound to a window and plays it into a rectangle keeping
// its aspect (placeable WMF files through a header-less copy); MetaFileSE is
// a MetaFile with a generated temporary name; EnhMetaF a lighter EMF
// recorder and player on a wide-string path.
#pragma once

#include <string>

#include "platform/CString.h"
#include "platform/MetaFileDC.h"
#include "platform/WmfRecords.h"

class CWnd;

class MetaFile {
public:
    // kind 1 WMF, 0 EMF; no path, not recording.
    explicit MetaFile(int kind = 0);
    // An EMF object whose path (its extension) may make it a WMF one.
    explicit MetaFile(const wchar_t* path);
    // Deletes the header-less copy this object made, when it still exists.
    virtual ~MetaFile();
    MetaFile(const MetaFile&) = delete;
    MetaFile& operator=(const MetaFile&) = delete;

    virtual int IsWMF() const { return m_kind == 1; }
    virtual int IsEMF() const { return m_kind == 0; }
    // 0 for an empty path (nothing changes). "WMF"/"EMF" extensions (any
    // case) set the kind; another extension gets ".wmf"/".emf" appended by
    // the kind. 1.
    virtual int SetFileName(const wchar_t* path);
    // The path; without one <temp>Error.Wmf or <temp>Error.Emf.
    virtual CString GetFileName() const;
    // Create with (0, 0, 700, 700), or the window's client rectangle.
    virtual int CreateForWnd(CWnd* wnd, const wchar_t* path);
    // Starts recording; the recording flag. A Create that ends without
    // recording leaves no empty file behind.
    virtual int Create(CWnd* wnd, const RECT* rect, const wchar_t* path);
    // The recording context (the bound window's DC as its attribute DC);
    // null unless recording.
    virtual CDC* GetDC();
    // Ends recording and leaves the file; 0 unless recording, else 1.
    virtual int Close();
    // Draws the file into the window's client rectangle; 0 without a
    // window or file, else Draw's result.
    virtual int PlayInWnd(CWnd* wnd, const wchar_t* path);
    // Plays the file into the rectangle keeping its aspect with a margin:
    // 0 without a dc, without the file or when the file cannot be played;
    // 1 otherwise (also when its size is zero and nothing is drawn).
    virtual int Draw(CDC* dc, const RECT& rect);
    // The placeable WMF at the path through its header-less copy (made
    // once per object); null when there is none or it cannot be opened.
    virtual HMETAFILE GetMetaFile(const wchar_t* path);
    virtual CString GetTempCopy() const { return m_tempCopy; }
    virtual int SetTempCopy(const wchar_t* path);

    // The placeable header read last (key zero when none).
    const PlaceableHeader& GetPlaceableHeader() const { return m_placeable; }

protected:
    bool StartRecording(CDC* ref, const RECT& rect, bool withDescription);
    // The picture size Draw fits: (0, 0) when nothing is to be drawn.
    CSize PictureSize(CDC* dc, HMETAFILE& wmf, HENHMETAFILE emf);

    int m_kind = 0;
    CString m_path;
    CWnd* m_wnd = nullptr;
    int m_recording = 0;
    int m_attribTaken = 0;
    CMetaFileDC m_dc;
    PlaceableHeader m_placeable;
    CString m_tempCopy;
    // Whether m_tempCopy is a copy this object made.
    bool m_ownCopy = false;
};

class MetaFileSE : public MetaFile {
public:
    MetaFileSE();
    // A unique path below the metafile temporary folder:
    // <prefix or "_">\HHMMSS_NNN.emf. 1.
    virtual int MakeTempName(const wchar_t* prefix);
    // Starts recording a temporary EMF (named "mfse\..." when no path was
    // set) bound to the window or the main window; registered for deletion
    // at exit when deleteAtExit. The recording context or null.
    virtual CDC* CreateTemp(CWnd* wnd, const RECT* rect, bool deleteAtExit);
};

class EnhMetaF {
public:
    EnhMetaF() = default;
    // Closes a recording still under way.
    virtual ~EnhMetaF();
    EnhMetaF(const EnhMetaF&) = delete;
    EnhMetaF& operator=(const EnhMetaF&) = delete;

    // Starts an EMF recording (no reference DC, frame or description) at
    // the path, or at <dated work folder>HHMMSS_<n>.emf when none is set;
    // 1 when recording.
    virtual int Create(const wchar_t* path);
    // Ends recording; 0 when the file could not be written, else 1.
    virtual int Close();
    // Create with no path; the recording context or null.
    virtual CDC* GetDC();
    virtual CDC* CreateGetDC(const wchar_t* path);
    virtual int SetFileName(const wchar_t* path);
    virtual std::wstring GetFileName() const { return m_path; }
    // Plays the file into the rectangle keeping its aspect (no margin);
    // PlayEnhMetaFile's result, 0 without a dc, path or file.
    virtual int Draw(CDC* dc, const RECT& rect);
    // Draw into the window's client rectangle; 0 without a window.
    virtual int DrawInWnd(CWnd* wnd, const wchar_t* path);

private:
    CMetaFileDC m_dc;
    std::wstring m_path;
};

// The rectangle of a picture of size W x H fitted into rect keeping its
// aspect about the rectangle's centre, shrunk by margin on every side.
RECT FitMetaPicture(const RECT& rect, int W, int H, int margin);
