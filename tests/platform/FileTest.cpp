/*
 * Exercises the file layer on files made in temporary folders: sharing between opens, lookup that
 * ignores case, system error texts, text-mode line ends and the refusal of special files. Tests
 * that probe an open go through OpenCause, which reduces the outcome to one integer that a table
 * can hold. Sharing is checked within one process and across two: ShareModesBetweenProcesses holds
 * a file and starts the test program again with the path in an environment variable, then
 * FileChild writes its outcomes to a file beside the held one, which the parent reads once the
 * child has ended.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/File.h"
#include "platform/FileApi.h"
#include "platform/FileFind.h"
#include "platform/LastError.h"
#include "platform/Process.h"
#include "platform/Utf8.h"
#include "tests/common/FifoGuard.h"
#include "tests/common/Scratch.h"

namespace {

// modeCreate without modeNoTruncate empties a file that already exists, so the bytes given become
// the whole content.
void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    f.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    f.Close();
}

std::string ReadBytes(const std::wstring& path)
{
    CFile f(path.c_str(), CFile::modeRead | CFile::shareDenyNone);
    std::string bytes(static_cast<size_t>(f.GetLength()), '\0');
    f.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// The cause an open meets: 0 when it succeeds.
int OpenCause(const std::wstring& path, UINT flags)
{
    // Local, so a successful open is closed again on return and cannot disturb the next open of
    // the same path.
    CFile f;
    CFileException e;
    return f.Open(path.c_str(), flags, &e) ? 0 : e.m_cause;
}

// ShareModesBetweenProcesses spells this name out again as a wide literal; the two must stay
// equal, or the child finds no path and does nothing.
constexpr const char* kChildVar = "QUELT_SHARE_CHILD_FILE";

// The opens the second process tries while the first holds the file for
// reading and writing with deny-write.
const UINT kChildOpens[] = {
    CFile::modeRead | CFile::shareDenyNone,
    CFile::modeWrite | CFile::shareDenyNone,
    CFile::modeRead | CFile::shareDenyWrite,
    CFile::modeReadWrite | CFile::shareExclusive,
};
// One number for each entry of kChildOpens in order, then the result of _wfopen_s. Plain reading
// passes (0); the writer meets the holder's deny-write, the reader that denies writers meets the
// holder's own write access, and the exclusive open meets both (11, a sharing violation). The last
// number is an errno value, 13 for EACCES, not a CFile cause.
const char* const kChildExpected = "0 11 11 11 13";

} // namespace

TEST(File, ShareModesBetweenOpensOfOneProcess)
{
    TempFolder dir;
    const std::wstring path = dir / L"shared.bin";
    WriteBytes(path, "data");
    using F = CFile;
    // The check runs both ways: each open's access must be allowed by the other's share mode. Two
    // readers that deny writing get along, but once the first also writes, the second's deny-write
    // refuses it. Two writers that both deny reading pass, as neither reads. shareCompat shuts out
    // even a plain reader, as shareExclusive does.
    struct Case {
        UINT first, second;
        int cause;
    } cases[] = {
        {F::modeRead | F::shareDenyWrite, F::modeRead | F::shareDenyNone, 0},
        {F::modeRead | F::shareDenyWrite, F::modeWrite | F::shareDenyNone, 11},
        {F::modeRead | F::shareDenyWrite, F::modeRead | F::shareDenyWrite, 0},
        {F::modeReadWrite | F::shareDenyWrite, F::modeRead | F::shareDenyWrite, 11},
        {F::modeRead | F::shareExclusive, F::modeRead | F::shareDenyNone, 11},
        {F::modeRead | F::shareDenyNone, F::modeRead | F::shareExclusive, 11},
        {F::modeWrite | F::shareDenyRead, F::modeWrite | F::shareDenyRead, 0},
        {F::modeRead | F::shareDenyNone, F::modeWrite | F::shareDenyRead, 11},
        {F::modeWrite | F::shareDenyNone, F::modeRead | F::shareDenyRead, 0},
        {F::modeRead | F::shareCompat, F::modeRead | F::shareDenyNone, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.first << " then " << c.second);
        CFile first(path.c_str(), c.first);
        EXPECT_EQ(c.cause, OpenCause(path, c.second));
        first.Close();
        // The same open must pass once the holder is closed, which shows that a refusal came from
        // the sharing and not from the flags or the path.
        EXPECT_EQ(0, OpenCause(path, c.second));
    }
    // A refused create must not have cut the file held by the other open.
    {
        CFile holder(path.c_str(), F::modeRead | F::shareDenyWrite);
        EXPECT_EQ(11, OpenCause(path, F::modeCreate | F::modeWrite | F::shareDenyNone));
        EXPECT_EQ(4u, holder.GetLength());
        // Deleting counts as a conflict too while the holder is open; the block ends the holder's
        // life so that the delete after it can succeed.
        EXPECT_FALSE(DeleteFileW(path.c_str()));
        EXPECT_EQ(ERROR_SHARING_VIOLATION, GetLastError());
    }
    EXPECT_TRUE(DeleteFileW(path.c_str()));
}

// Run by ShareModesBetweenProcesses in a second process; returns at once
// in an ordinary run.
TEST(FileChild, ShareMode)
{
    const char* target = std::getenv(kChildVar);
    if (!target)
        return;
    const std::wstring path = FromSysPath(target);
    std::string result;
    for (UINT flags : kChildOpens)
        result += std::to_string(OpenCause(path, flags)) + " ";
    FILE* stream = nullptr;
    result += std::to_string(_wfopen_s(&stream, path.c_str(), L"rb"));
    if (stream)
        fclose(stream);
    // A separate file carries the result because the parent still holds the target with
    // deny-write.
    WriteBytes(path + L".result", result);
}

TEST(File, ShareModesBetweenProcesses)
{
    TempFolder dir;
    const std::wstring path = dir / L"held.bin";
    WriteBytes(path, "held");
    // Must stay open until the child has ended, as its access and share mode are what the child's
    // opens run into.
    CFile holder(path.c_str(), CFile::modeReadWrite | CFile::shareDenyWrite);
    ChildProcess child;
    const std::wstring self = FromSysPath(QUELT_TEST_BIN_DIR "/test_platform");
    ASSERT_TRUE(child.Start(self, {L"--gtest_filter=FileChild.ShareMode"},
                            {L"QUELT_SHARE_CHILD_FILE=" + Utf8ToWide(ToSysPath(path))}));
    int code = -1;
    ASSERT_TRUE(child.Wait(60000, &code));
    // Exit code 0 is not proof enough: FileChild also passes when it finds no variable. Only the
    // result file shows that the opens were tried.
    EXPECT_EQ(0, code);
    EXPECT_EQ(kChildExpected, ReadBytes(path + L".result"));
}

TEST(File, ExistingFilesAreFoundIgnoringCase)
{
    TempFolder dir;
    ASSERT_TRUE(CreateDirectoryW((dir / L"Sub Dir").c_str()));
    ASSERT_TRUE(CreateDirectoryW((dir / L"Ärger").c_str()));
    WriteBytes(dir / L"Sub Dir\\Data.TXT", "one");
    WriteBytes(dir / L"Ärger\\Größe.Ini", "two");

    EXPECT_EQ("one", ReadBytes(dir / L"sub dir\\DATA.txt"));
    // Folder and file name both differ in case outside ASCII (Ä and ä, ö and Ö), while ß is the
    // same in both spellings.
    EXPECT_EQ("two", ReadBytes(dir / L"äRGER\\GRÖßE.ini"));
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus((dir / L"SUB DIR\\data.txt").c_str(), status));
    EXPECT_EQ(3u, status.m_size);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((dir / L"sub dir").c_str()));

    // Creating under another case opens the existing file: no second file appears.
    WriteBytes(dir / L"SUB DIR\\DATA.TXT", "new");
    CFileFind find;
    ASSERT_TRUE(find.FindFile((dir / L"Sub Dir\\*.txt").c_str()));
    // FindNextFile loads the match that FindFile found and returns whether another follows, so
    // FALSE on the first call means exactly one file. GetFileName is valid only after this call.
    EXPECT_FALSE(find.FindNextFile());
    EXPECT_EQ(L"Data.TXT", find.GetFileName().Std());

    // Missing entries: the file, or the folder too.
    struct Missing {
        const wchar_t* name;
        int cause;
        DWORD error;
    } missing[] = {
        {L"sub dir\\none.txt", CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
        {L"no dir\\data.txt", CFileException::badPath, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& m : missing) {
        EXPECT_EQ(m.cause, OpenCause(dir / m.name, CFile::modeRead));
        // OpenCause has already destroyed its CFile here, so that cleanup must leave the thread's
        // last error as the failed open set it.
        EXPECT_EQ(m.error, GetLastError());
    }
    EXPECT_EQ(L"The system cannot find the file specified.\r\n", FormatSystemMessage(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(L"The process cannot access the file because it is being used by another process.\r\n",
              FormatSystemMessage(ERROR_SHARING_VIOLATION));
    // A code without a message gives an empty text, not a failure.
    EXPECT_EQ(L"", FormatSystemMessage(999999));
}

TEST(File, StdioTextLinesUseAnsiBytesAndCrLf)
{
    TempFolder dir;
    const std::wstring path = dir / L"lines.txt";
    {
        CStdioFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        f.WriteString(L"first\n");
        f.WriteString(L"あ\nlast");
    }
    // Each \n grows to \r\n on the way out, and WriteString adds no line end of its own, so "last"
    // ends the file bare.
    EXPECT_EQ("first\r\n" + WideToAnsi(L"あ") + "\r\nlast", ReadBytes(path));
    CStdioFile f(path.c_str(), CFile::modeRead | CFile::typeText);
    std::vector<std::wstring> lines;
    CString line;
    // ReadString drops the line end and still delivers a last line that has none; it returns false
    // only when nothing is left.
    while (f.ReadString(line))
        lines.push_back(line.Std());
    EXPECT_EQ((std::vector<std::wstring>{L"first", L"あ", L"last"}), lines);
}

// Anything but a regular file is refused at once, as Windows refuses a path
// that names no file: the cause is accessDenied for every access, also for a
// FIFO, whose open and reads would otherwise wait for a writer for ever.
TEST(File, SpecialFilesAreRefusedWithoutBlocking)
{
    ScratchFolder dir;
    const std::string fifo = dir.Path() + "/pipe";
    ASSERT_TRUE(MakeFifo(fifo));
    // The FIFO must stay first, since the copy and the stdio open below use paths[0].
    const std::vector<std::wstring> paths = {dir.WidePath("/pipe"), FromSysPath("/dev/null"), dir.WidePath()};
    const UINT opens[] = {
        CFile::modeRead,
        CFile::modeRead | CFile::shareDenyNone,
        CFile::modeWrite,
        CFile::modeReadWrite | CFile::shareExclusive,
        CFile::modeCreate | CFile::modeWrite,
        CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite,
    };
    std::vector<int> causes;
    // Starts as TRUE so that the FALSE expected later can only come from CopyFileW.
    BOOL copied = TRUE;
    FILE* stream = nullptr;
    errno_t streamError = 0;
    EXPECT_TRUE(ReturnsWithin(10, fifo, [&] {
        for (const auto& path : paths)
            for (UINT flags : opens)
                causes.push_back(OpenCause(path, flags));
        copied = CopyFileW(paths[0].c_str(), dir.WidePath("/copy").c_str(), FALSE);
        streamError = _wfopen_s(&stream, paths[0].c_str(), L"rb");
    }));
    // Causes were pushed path by path with six opens each, so index 8 is path 1, open 2: /dev/null
    // opened with modeWrite.
    for (size_t i = 0; i < causes.size(); ++i)
        EXPECT_EQ(CFileException::accessDenied, causes[i]) << "path " << i / std::size(opens) << " open "
                                                           << i % std::size(opens);
    EXPECT_FALSE(copied);
    EXPECT_EQ(EACCES, streamError);
    EXPECT_EQ(nullptr, stream);
    // The create opens must not have replaced the pipe with a regular file of the same name.
    EXPECT_EQ(0, RunSh("test -p \"$0\"", {fifo}));
}
