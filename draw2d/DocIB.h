// The picture of a document file: its title metafile, found beside the file
// or in the title-picture cache, composed from item pictures, drawn from a
// text or table file or from the file's name; and a thumbnail bitmap of it
// with a background tinted by the file's kind and a frame coloured by its
// text encoding. Thumbnails of all processes are serialised by the named
// mutex "DocIB::GetBitmap".
#pragma once

#include <string>

#include "platform/CString.h"
#include "platform/GdiObjects.h"
#include "platform/Icons.h"
#include "platform/WinTypes.h"

// Receives the path of every item picture DocIB::MakeTitleMF composes.
class DocIBList {
public:
    virtual ~DocIBList() = default;
    virtual void AddComposed(const CString& path) = 0;
};

class DocIB {
public:
    DocIB() = default;
    virtual ~DocIB() = default;
    DocIB(const DocIB&) = delete;
    DocIB& operator=(const DocIB&) = delete;

    // The EMF to draw for the file; empty for none.
    virtual CString GetTitleMF() = 0;
    // The file's icon of a square size, destroyed by the caller; null for
    // none.
    virtual HICON GetIcon(int size) = 0;
    // The file's full path.
    virtual CString GetFilePath() const = 0;

    // The path of an existing EMF picturing the file, or empty; files
    // without one are noted in the other-files list.
    CString MakeTitleMF();
    // The text or table picture of the file, a picture beside it, or the
    // file-name picture ("DocIB"/"MakeTitleMF" of the product profile);
    // empty when none has the extension "emf".
    CString MakeTextTitleMF();
    CString GetLabel() const { return m_label; }

    // A new bitmap (the caller deletes it with DeleteObject) of width x
    // height (0 x 0: 600 x 600) picturing the file; null when the file or
    // its title metafile is missing, a side is above 4,096 pixels or below
    // 0, or the mutex was not had within the wait (logged).
    HBITMAP GetBitmap(int width, int height);

    // Tests: the longest wait for the mutex in milliseconds (30,000 at
    // first).
    static void SetBitmapWait(DWORD milliseconds);

protected:
    CString m_label;
    DocIBList* m_list = nullptr;

private:
    // Rule 1 of MakeTitleMF: the four-quarter picture of an item file.
    void ComposeItemMF(const CString& cacheName);
};

// The item of a file on disk: its title metafile by MakeTitleMF and its
// shell icon.
class DocIBFile : public DocIB {
public:
    explicit DocIBFile(const wchar_t* path, DocIBList* list = nullptr);
    CString GetTitleMF() override { return MakeTitleMF(); }
    HICON GetIcon(int size) override;
    CString GetFilePath() const override { return m_path; }

private:
    CString m_path;
};

// Draws the text file (at most its first 1 MiB) into a 500 x 500 EMF in
// "MS UI Gothic" at TextFileFontSize; an EMF within 3 s of the text file's
// time is kept. With copyTime the EMF gets the text file's time. False for
// an empty text or when recording cannot start.
bool TextFileMF(const wchar_t* textPath, const wchar_t* emfPath, bool copyTime);
// The font size in tenths of a point for the text (lines counted up to 100
// CRs).
int TextFileFontSize(const std::wstring& text);
// The temporary picture of the file's name ("FT_MF\FT_<safe short path>.emf"
// below the metafile work folder); the name whatever happened.
CString FileNameMF(const wchar_t* path);
// The icon size drawn into a picture whose smaller side is m.
int DocIBIconSize(int m);
// The frame colour of an encoding code; CLR_INVALID for 0 (no frame).
COLORREF EncodingFrameColor(int code);
// The hue turn of the background for the file's kind (0 for other files).
int KindHueTurn(const wchar_t* path);
