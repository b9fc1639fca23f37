// The framework's object tags in archives against hand-made bytes, and the
// pinned wall clock and machine names.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/Archive.h"
#include "platform/CObject.h"
#include "platform/MemFile.h"
#include "platform/SysInfo.h"
#include "platform/SysTime.h"

namespace {

// Test class whose `other` pointer does not own its target: nothing here deletes it, so two stones
// may point at each other and whoever loads them must free each one.
class Stone : public CObject {
public:
    int value = 0;
    Stone* other = nullptr;
    const CRuntimeClass* GetRuntimeClass() const override { return Class(); }
    static const CRuntimeClass* Class()
    {
        // The name and the schema number 2 go into the archive, so the hand-made bytes below
        // depend on both. The captureless lambdas create an empty object and then move its fields;
        // storing and loading must take the fields in the same order.
        static const CRuntimeClass record{"Stone", 2, [] { return static_cast<CObject*>(new Stone); },
                                          [](CObject* o, CArchive& ar) {
                                              Stone* s = static_cast<Stone*>(o);
                                              if (ar.IsStoring()) {
                                                  ar << s->value;
                                                  ar.WriteObject(s->other);
                                              } else {
                                                  ar >> s->value;
                                                  // Loading recurses here. With the cycle a, b, a, the
                                                  // reader must know a's index before a's fields are
                                                  // complete, otherwise b's back reference would find
                                                  // nothing.
                                                  s->other = static_cast<Stone*>(ar.ReadObject(Class()));
                                              }
                                          },
                                          nullptr};
        static const CRuntimeClass* registered = RegisterRuntimeClass(&record);
        return registered;
    }
};

std::vector<BYTE> Stored(const std::function<void(CArchive&)>& store)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    store(ar);
    // Close comes before the bytes are taken, since the archive may still hold buffered output.
    ar.Close();
    return file.Bytes();
}

} // namespace

TEST(ArchiveObjects, NewClassBackReferenceAndNullTags)
{
    Stone a, b;
    a.value = 7;
    b.value = 9;
    a.other = &b;
    b.other = &a;
    const std::vector<BYTE> bytes = Stored([&](CArchive& ar) {
        ar.WriteObject(&a);
        ar.WriteObject(nullptr);
    });
    // a: new class (index 1) "Stone" schema 2, a itself is index 2; b: class
    // tag 0x8001, index 3; b's reference back to a: 2; then the null tag.
    const std::vector<BYTE> expected = {0xFF, 0xFF, 0x02, 0x00, 0x05, 0x00, 'S',  't',  'o',  'n',  'e',
                                        0x07, 0x00, 0x00, 0x00, 0x01, 0x80, 0x09, 0x00, 0x00, 0x00, 0x02,
                                        0x00, 0x00, 0x00};
    EXPECT_EQ(expected, bytes);

    CMemFile file{std::vector<BYTE>(bytes)};
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<Stone> ra(static_cast<Stone*>(ar.ReadObject(Stone::Class())));
    ASSERT_NE(nullptr, ra);
    EXPECT_EQ(7, ra->value);
    ASSERT_NE(nullptr, ra->other);
    // Takes over b, which a only points to, so each object of the cycle is freed once.
    std::unique_ptr<Stone> rb(ra->other);
    EXPECT_EQ(9, rb->value);
    EXPECT_EQ(ra.get(), rb->other);
    EXPECT_EQ(nullptr, ar.ReadObject(Stone::Class()));
}

TEST(ArchiveObjects, BigTagsAndBadInput)
{
    // A big object tag: 0x7FFF and 32 bits.
    {
        // The low byte comes first: FF 7F is the tag 0x7FFF and the next four bytes are index
        // 0x00010000, an object never loaded.
        CMemFile file{std::vector<BYTE>{0xFF, 0x7F, 0x00, 0x00, 0x01, 0x00}};
        CArchive ar(&file, CArchive::load);
        try {
            ar.ReadObject(nullptr);
            FAIL();
        } catch (const CArchiveException& e) {
            EXPECT_EQ(CArchiveException::badIndex, e.m_cause);
        }
    }
    // Each row needs its own cause, not just a failure. The length 0x50 (80) must be refused as
    // badClass before the name is read, since no name bytes follow and reading would give
    // endOfFile.
    const struct {
        std::vector<BYTE> bytes;
        int cause;
    } cases[] = {
        {{0x05, 0x00}, CArchiveException::badIndex},                                         // no object 5
        {{0x01, 0x80}, CArchiveException::badIndex},                                         // no class 1
        {{0xFF, 0xFF, 0x00, 0x00, 0x03, 0x00, 'X', 'y', 'z'}, CArchiveException::badClass},  // unknown class
        {{0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00, 'S', 't', 'o', 'n', 'e'}, CArchiveException::badSchema},
        {{0xFF, 0xFF, 0x02, 0x00, 0x50, 0x00}, CArchiveException::badClass},                 // name too long
        {{0xFF, 0xFF, 0x02, 0x00, 0x05, 0x00, 'S', 't'}, CArchiveException::endOfFile},      // cut short
    };
    Stone::Class();
    for (const auto& c : cases) {
        CMemFile file{std::vector<BYTE>(c.bytes)};
        CArchive ar(&file, CArchive::load);
        try {
            delete ar.ReadObject(Stone::Class());
            ADD_FAILURE() << c.bytes.size();
        } catch (const CArchiveException& e) {
            EXPECT_EQ(c.cause, e.m_cause) << c.bytes.size();
        }
    }
}

TEST(PinnedMachine, ClockAndNames)
{
    // 1970 has 365 days, so this many seconds after the epoch is 1 January 1971, 00:00 UTC.
    SetWallClockSource([]() -> int64_t { return 86400 * 365; });
    EXPECT_EQ(86400 * 365, Time64Now());
    SYSTEMTIME t{};
    GetSystemTime(&t);
    EXPECT_EQ(1971, t.wYear);
    EXPECT_EQ(1, t.wMonth);
    // Null brings back the real clock; 1700000000 seconds lies in November 2023, far beyond the
    // pinned 1971.
    SetWallClockSource(nullptr);
    EXPECT_GT(Time64Now(), 1700000000);

    SetComputerNameOverride(L"STONEPC");
    // An empty override is still an override and yields an empty name; null is what removes it.
    SetUserNameOverride(L"");
    EXPECT_EQ(L"STONEPC", GetComputerNameW());
    EXPECT_EQ(L"", GetUserNameW());
    SetComputerNameOverride(nullptr);
    SetUserNameOverride(nullptr);
    EXPECT_NE(L"STONEPC", GetComputerNameW());
}

// The kernel's own file names the release uname gives.
TEST(PinnedMachine, KernelReleaseIsTheRunningKernels)
{
    // Needs Linux's /proc. getline drops the newline, so the strings can be compared whole.
    std::ifstream file("/proc/sys/kernel/osrelease");
    std::string release;
    ASSERT_TRUE(std::getline(file, release));
    EXPECT_EQ(release, GetKernelRelease());
}
