/*
 * Turns the cause codes of file and archive exceptions into short texts, with a general text for
 * codes it does not know.
 */
#include "platform/Exceptions.h"

std::wstring CFileException::GetErrorText() const
{
    // Indexed by m_cause, so the order must match the enum: 13 gives "disk full". A cause added
    // after endOfFile needs a text here and a higher bound in the check below.
    static const wchar_t* const texts[] = {
        L"no error", L"generic file error", L"file not found", L"bad path",
        L"too many open files", L"access denied", L"invalid file",
        L"cannot remove the current folder", L"folder full", L"bad seek",
        L"hardware I/O error", L"sharing violation", L"lock violation",
        L"disk full", L"end of file",
    };
    std::wstring text = (m_cause >= 0 && m_cause <= endOfFile) ? texts[m_cause] : L"file error";
    if (!m_strFileName.empty())
        text += L": " + m_strFileName;
    return text;
}

std::wstring CArchiveException::GetErrorText() const
{
    switch (m_cause) {
    case readOnly: return L"archive is read-only";
    case endOfFile: return L"unexpected end of archive";
    case writeOnly: return L"archive is write-only";
    case badIndex: return L"bad object index in archive";
    case badClass: return L"bad class in archive";
    case badSchema: return L"bad schema in archive";
    case bufferFull: return L"archive buffer full";
    // Also reached by none and genericException.
    default: return L"archive error";
    }
}
