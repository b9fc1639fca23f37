// The framework's exception classes, thrown by value and caught by const
// reference.
#pragma once

#include <string>

#include "platform/WinTypes.h"

class CException {
public:
    virtual ~CException() = default;
    // A short text of what went wrong, for the log.
    virtual std::wstring GetErrorText() const { return L"exception"; }
};

// An index out of range or an argument the callee cannot take.
class CInvalidArgException : public CException {
public:
    CInvalidArgException() = default;
    explicit CInvalidArgException(std::wstring what) : m_what(std::move(what)) {}
    std::wstring GetErrorText() const override { return m_what.empty() ? L"invalid argument" : m_what; }

private:
    std::wstring m_what;
};

class CMemoryException : public CException {
public:
    std::wstring GetErrorText() const override { return L"out of memory"; }
};

class CResourceException : public CException {
public:
    std::wstring GetErrorText() const override { return L"resource failure"; }
};

class CNotSupportedException : public CException {
public:
    std::wstring GetErrorText() const override { return L"not supported"; }
};

// A failed file operation. m_cause takes the framework's cause codes.
class CFileException : public CException {
public:
    enum {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    CFileException(int cause = none, LONG osError = -1, std::wstring fileName = {})
        : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {}

    std::wstring GetErrorText() const override;

    int m_cause;
    LONG m_lOsError;
    std::wstring m_strFileName;
};

// A malformed or truncated archive.
class CArchiveException : public CException {
public:
    enum {
        none = 0,
        genericException = 1,
        readOnly = 2,
        endOfFile = 3,
        writeOnly = 4,
        badIndex = 5,
        badClass = 6,
        badSchema = 7,
        bufferFull = 9,
    };

    explicit CArchiveException(int cause = none, std::wstring fileName = {})
        : m_cause(cause), m_strFileName(std::move(fileName)) {}

    std::wstring GetErrorText() const override;

    int m_cause;
    std::wstring m_strFileName;
};
