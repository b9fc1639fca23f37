// Metafile recording and playing: the recording context CMetaFileDC, the
// handle functions that create, close, load and play EMF and WMF files, and
// the loaded pictures behind HENHMETAFILE and HMETAFILE. Files are written
// and read on the published record layouts (EmfRecords.h, WmfRecords.h).
#pragma once

#include <memory>
#include <vector>

#include "platform/CDC.h"
#include "platform/EmfRecords.h"

class EmfRecorder;
class WmfRecorder;

// A loaded or recorded picture: the file's bytes.
struct EnhMetaFileData {
    std::vector<uint8_t> bytes;
};
struct MetaFileData {
    std::vector<uint8_t> bytes;
};
using HENHMETAFILE = EnhMetaFileData*;
using HMETAFILE = MetaFileData*;

// A context that records what is drawn on it into a metafile. It measures
// text like a 96-DPI memory context and reports the capabilities of its
// reference device (EMF; the screen without one) or of a metafile (WMF,
// DT_METAFILE).
class CMetaFileDC : public CDC {
public:
    CMetaFileDC();
    ~CMetaFileDC() override;
    const char* GetClassName() const override { return "CMetaFileDC"; }

    // Starts an EMF recording into fileName (null: memory only). frame is
    // the picture's frame in 0.01 mm (null: the box of what was drawn, at
    // the reference device's size per pixel); description is stored with
    // its zeros up to the first double zero (null: none). False when a
    // recording is under way already.
    BOOL CreateEnhanced(CDC* pDCRef, const wchar_t* fileName, const RECT* frame, const wchar_t* description);
    // Starts a WMF recording into fileName (null: memory only).
    BOOL Create(const wchar_t* fileName = nullptr);
    // Ends the recording: writes the file when one was named and returns
    // the picture (the caller deletes it with DeleteEnhMetaFile /
    // DeleteMetaFile); null when not recording that kind or when the file
    // cannot be written.
    HENHMETAFILE CloseEnhanced();
    HMETAFILE Close();
    bool IsRecording() const { return m_emf != nullptr || m_wmf != nullptr; }
    bool IsRecordingEnhanced() const { return m_emf != nullptr; }

private:
    bool Start(const CDC* ref, const wchar_t* fileName, int technology);
    bool WriteFile(const std::vector<uint8_t>& bytes) const;
    void Stop();

    std::unique_ptr<EmfRecorder> m_emf;
    std::unique_ptr<WmfRecorder> m_wmf;
    std::wstring m_path;
    bool m_hasFrame = false;
    RECTL m_frame{};
    std::wstring m_description;
    DeviceCaps m_ref;
};

// The kind of a context: OBJ_ENHMETADC or OBJ_METADC while a metafile
// context records, OBJ_MEMDC for a memory context with a bitmap selected,
// else OBJ_DC; 0 for null.
DWORD GetObjectType(HDC dc);

// The capabilities a recording takes from its reference context: those of
// ref, else of the screen, else (no screen reports a size) of a 96-DPI
// 1024 x 768 display.
DeviceCaps MetaReferenceCaps(const CDC* ref);

// The handle forms: a recording context on the heap (HDC is its address),
// closed and freed by CloseEnhMetaFile / CloseMetaFile.
HDC CreateEnhMetaFileW(HDC ref, const wchar_t* fileName, const RECT* frame, const wchar_t* description);
HENHMETAFILE CloseEnhMetaFile(HDC dc);
HDC CreateMetaFileW(const wchar_t* fileName);
HMETAFILE CloseMetaFile(HDC dc);

// Loads a file: null when it cannot be read, exceeds 256 MiB or does not
// start with a valid header (an EMF header of 108 bytes or more; a WMF
// header, so a placeable WMF is refused).
HENHMETAFILE GetEnhMetaFileW(const wchar_t* path);
HMETAFILE GetMetaFileW(const wchar_t* path);
BOOL DeleteEnhMetaFile(HENHMETAFILE mf);
BOOL DeleteMetaFile(HMETAFILE mf);
// Copies up to size bytes of the 108-byte header to out; the bytes
// copied, or 108 with a null out; 0 for a null handle.
UINT GetEnhMetaFileHeader(HENHMETAFILE mf, UINT size, ENHMETAHEADER* out);

// Copies up to cch units of the description (its zeros kept) to out; the
// description's length with a null out; 0 for a null handle or none.
UINT GetEnhMetaFileDescriptionW(HENHMETAFILE mf, UINT cch, wchar_t* out);

// Plays the records into dc with the header's frame mapped onto rect
// (logical units of dc). False for a null context or picture, bytes that
// are no EMF and a frame of zero width or height (nothing is drawn).
BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE mf, const RECT* rect);
// Plays WMF records into dc as they stand (the dc's mapping applies).
BOOL PlayMetaFile(HDC dc, HMETAFILE mf);
// Byte forms of the two players for callers holding bytes (no size cap
// beyond the data's own).
BOOL PlayEnhMetaFileBytes(CDC& dc, ByteView bytes, const RECT& rect);
BOOL PlayMetaFileBytes(CDC& dc, ByteView bytes);
