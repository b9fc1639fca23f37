// A stand-in archive program for the tests: "eZIP.exe <command> <source>
// <target>". It holds the named mutex of its source while it works, and the
// mutex "fake-archive-alive" for its whole life. QUELT_FAKE_ARCHIVE_MODE:
// "write" (default) copies the source to the target under the mutex; "fail"
// frees the mutex and exits 1 without a target; "hang" frees the mutex,
// writes "<target>.released" and stays until it is ended.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/NamedMutex.h"
#include "platform/SysPath.h"
#include "platform/SysTime.h"
#include "system/ExtProgram.h"

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    CMutex alive(L"fake-archive-alive");
    alive.Lock();
    const char* mode = std::getenv("QUELT_FAKE_ARCHIVE_MODE");
    const std::string how = mode ? mode : "write";
    const std::string source = argv[2];
    const std::string target = argv[3];
    {
        CMutex job(MutexNameOfPath(FromSysPath(source)));
        job.Lock();
        Sleep(600);
        if (how == "write") {
            std::ifstream in(source, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::ofstream(target, std::ios::binary) << argv[1] << ':' << bytes;
        }
        job.Unlock();
    }
    if (how == "fail")
        return 1;
    if (how == "hang") {
        std::ofstream(target + ".released") << "released";
        for (int i = 0; i < 600; ++i)
            Sleep(100);
    }
    alive.Unlock();
    return 0;
}
