// Information texts and versioned icon names of files. A text is lines
// ending in U+3000, a blank and CR LF (the info line end), U+3000 and CR LF
// (the item line end) or plain CR LF; it frames the reader's own lines with
// the file name, the shell's type name, the modification time, the size and
// the folder. A missing file reads "ファイルが存在しません" followed, for a
// reader called directly, by "．" and its type word.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/CString.h"
#include "platform/Collections.h"
#include "platform/Icons.h"

// A file document: anything that names its file.
class DocI {
public:
    virtual ~DocI() = default;
    virtual CString GetFilePath() const = 0;

    // The reader of the file's type (trailing white space trimmed), else the
    // plain description.
    CString GetInfoText() const;
    // The text preview of a small text file, the TGA or STL facts, else the
    // file name, type, the three times, size and folder.
    CString GetGenericInfoText() const;
    // The icon of the file's version (size in pixels), else the shell's; null
    // for a missing file. The caller destroys it.
    HICON GetIcon(int size) const;
    // The shell's icon (small at 16 pixels or below); null for a missing file.
    HICON GetShellIcon(int size) const;
};

// A document of a path on disk.
class DocIFile : public DocI {
public:
    explicit DocIFile(const wchar_t* path) : m_path(path) {}
    CString GetFilePath() const override { return m_path; }

private:
    CString m_path;
};

// The line ends.
extern const wchar_t* const kInfoLineEnd;
extern const wchar_t* const kItemLineEnd;

// Frame pieces.
CString ModifyTimeText(const wchar_t* path);
// ByteSizeTextCS of the size and "バイト".
CString FileSizeText(const wchar_t* path);
CString ShellTypeName(const wchar_t* path);
// The folder of an existing path; else empty.
CString FolderIfExists(const wchar_t* path);
// The folder (with a backslash), the base name and ".tpg".
CString ItemFileBeside(const wchar_t* path);

// The reader by lower-case extension; empty for other types.
CString DocI_KAVO_GetInfoText(const wchar_t* path);
// Each reader: its missing-file text for a missing file, empty for another
// extension.
CString DocI_TXT_GetInfoText(const wchar_t* path);
CString DocI_TGA_GetInfoText(const wchar_t* path);
CString DocI_STL_GetInfoText(const wchar_t* path);
CString DocI_QEW_GetInfoText(const wchar_t* path);
CString DocI_UPT_GetInfoText(const wchar_t* path);
CString DocI_KAVO_TVK_GetInfoText(const wchar_t* path);
CString DocI_KAVO_TVR_GetInfoText(const wchar_t* path);
CString DocI_KAVO_TWN_GetInfoText(const wchar_t* path);
CString DocI_KAVO_TJE_GetInfoText(const wchar_t* path);
CString DocI_KAVO_TXF_GetInfoText(const wchar_t* path);
CString DocI_KAVO_TFH_GetInfoText(const wchar_t* path);
CString DocI_KAVO_TPG_GetInfoText(const wchar_t* path);
CString DocI_KAVO_TGW_GetInfoText(const wchar_t* path);

// The cleaned header lines of a QEW file, each followed by CR LF: the first
// 500 characters of a text-form file (quotes as line breaks), or the first
// 500 bytes of a binary-form file (control bytes and bytes from 0x80 up as
// line breaks) from code page 932; empty for neither. The file's text is
// scanned in parts, so memory stays bounded whatever its size.
CString DocI_QEW_ReadHeader(const wchar_t* path);

// Records the unit code in the item "IN_G3toM_P_unit" of the TPG beside a
// ".t8q" model, saved with a history item through the item file's safe
// writer. True without writing for another extension; false when there is
// no TPG beside it or the save fails.
bool WriteUnitItem(const wchar_t* path, uint16_t unit);

// Icon names by type and version; empty for types without versioned icons.
CString DocI_KAVO_GetIconName(const wchar_t* path);
CString DocI_KAVO_TPG_GetIconName(const wchar_t* path);
CString DocI_KAVO_TGW_GetIconName(const wchar_t* path);
CString DocI_KAVO_TVR_GetIconName(const wchar_t* path);
CString DocI_KAVO_TXF_GetIconName(const wchar_t* path);
CString DocI_KAVO_TVK_GetIconName(const wchar_t* path);
CString DocI_KAVO_TWN_GetIconName(const wchar_t* path);
CString DocI_KAVO_TJE_GetIconName(const wchar_t* path);
CString DocI_KAVO_TFH_GetIconName(const wchar_t* path);
CString DocI_UPT_GetIconName(const wchar_t* path);
CString DocI_QEW_GetIconName(const wchar_t* path);

// The pure rules behind the names.
CString TvrIconNameOf(double version);
CString TxfIconNameOf(double version);
// g: the version number of a pattern file; major: "MaPat"/"IconTVK_is_Major".
CString TvkIconNameOf(int g, bool major);
CString UptIconNameOf(int n);

// "ファイルが存在しません．" and the type word.
CString MissingFileText(const wchar_t* type);
// A QEW header entry: the last line equal to the keyword, else the first
// that holds the word after its first character; with next, the line after
// it. False when there is none (or the keyword is the last line).
bool QewEntryValue(const CStringArray& lines, const wchar_t* keyword, const wchar_t* word, bool next,
                   CString& value);

// The texts that follow the first occurrence of each heading in the file's
// text: the heading and up to count characters from its start, or empty
// when it does not occur. The text is scanned in parts and the scan ends
// once every heading is had, so memory stays within a part.
struct TextHeading {
    const wchar_t* heading;
    int count;
};
std::vector<CString> FindTextHeadings(const wchar_t* path, const std::vector<TextHeading>& headings);
