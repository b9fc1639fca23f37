#include <gtest/gtest.h>

#include "meshio/EFK.h"
#include "meshio/EFKWrite.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/FixedStamps.h"

namespace {

PLF_Rec Rec(uint16_t kind, Double4List points) { return PLF_Rec(kind, points); }

std::string Bytes(const std::wstring& path) { return ReadSysFile(ToSysPath(path)); }

// The block with the fixed stamps, the Size text and the paths.
std::string Block(const std::string& size, const std::string& read, const std::wstring& save)
{
    return "#\t\r\n"
           "#\t\tEFK exporter \t1.02\t2023/10/04 13:27:40\tf_efk\r\n"
           "#\t\tEXE          \t    \t2023/11/01 13:18:33\t/opt/quelt/bin/quelt\r\n"
           "#\t\tTime         \t    \t2026/12/14 14:20:05\r\n"
           "#\t\tSize         \t    \t" +
           size + "\r\n#\t\tRead         \t    \t" + read + "\r\n#\t\tSave         \t    \t" + WideToUtf8(save) +
           "\r\n#\t\r\n";
}

class EFKWriteTest : public ::testing::Test {
protected:
    TempFolder m_dir;
};

} // namespace

// One group of the kinds F, F, L, F: the kind line is the letter when it
// changes, else a blank; every item's points end with an empty line.
TEST_F(EFKWriteTest, KindLines)
{
    const PLF_Sets records = {{
        Rec('F', {{0, 0, 0, 1}, {2, 0, 0, 1}, {2, 1, 0, 1}}),
        Rec('F', {{0, 0, 0, 1}, {0.5, 0.25, 0, 1}, {0, 1, 0, 0.5}}),
        Rec('L', {{0, 0, 0, 1}, {1, 1, 0, 1}}),
        Rec('F', {{1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}}),
    }};
    const std::wstring path = m_dir / L"kinds.efk";
    ASSERT_TRUE(PLF_ToEFK(records, path, L"src.efk", kFixedStamps));
    EXPECT_EQ(Block("W = 2\tD = 1\tH = 0\tsize= 1\t", "src.efk", path) +
                  "F\r\n0,0,0,1\r\n2,0,0,1\r\n2,1,0,1\r\n\r\n"
                  " \r\n0,0,0,1\r\n0.5,0.25,0,1\r\n0,1,0,0.5\r\n\r\n"
                  "L\r\n0,0,0,1\r\n1,1,0,1\r\n\r\n"
                  "F\r\n1,0,0,1\r\n1,1,0,1\r\n0,1,0,1\r\n\r\n",
              Bytes(path));
}

// The kind starts anew in every group; an unknown kind writes "L" and leaves
// the remembered kind as it was; items without points write nothing.
TEST_F(EFKWriteTest, KindTable)
{
    struct Case {
        const char* what;
        PLF_Sets records;
        const char* body;
    } cases[] = {
        {"two groups", {{Rec('F', {{1, 1, 1, 1}})}, {Rec('F', {{2, 2, 2, 1}})}}, "F\r\n1,1,1,1\r\n\r\nF\r\n2,2,2,1\r\n\r\n"},
        {"unknown then L", {{Rec('X', {{1, 1, 1, 1}}), Rec('L', {{2, 2, 2, 1}})}},
         "L\r\n1,1,1,1\r\n\r\nL\r\n2,2,2,1\r\n\r\n"},
        {"P twice", {{Rec('P', {{1, 1, 1, 1}}), Rec('P', {{2, 2, 2, 1}})}}, "P\r\n1,1,1,1\r\n\r\n \r\n2,2,2,1\r\n\r\n"},
        {"empty item", {{Rec('F', {{1, 1, 1, 1}}), Rec('L', {}), Rec('F', {{2, 2, 2, 1}})}},
         "F\r\n1,1,1,1\r\n\r\n \r\n2,2,2,1\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = m_dir / L"t.efk";
        ASSERT_TRUE(PLF_ToEFK(c.records, path, L"", kFixedStamps));
        const std::string text = Bytes(path);
        const size_t body = text.find("#\t\r\n", 4) + 4;
        EXPECT_EQ(c.body, text.substr(body));
    }
}

// The Size line: extents in model units with six decimals, the group
// count, and the extent only when the box does not start at the origin.
TEST_F(EFKWriteTest, SizeLine)
{
    struct Case {
        PLF_Sets records;
        const char* size;
    } cases[] = {
        {{{Rec('L', {{0, 0, 0, 1}, {1.5, 2, 3, 1}})}}, "W = 1.5\tD = 2\tH = 3\tsize= 1\t"},
        {{{Rec('L', {{1, 2, 3, 1}, {4, 5, 6.125, 1}})}, {Rec('F', {{1, 2, 3, 1}})}},
         "W = 3\tD = 3\tH = 3.125\tsize= 2\tExtent= 1 2 3\t4 5 6.125\t"},
        {{{Rec('L', {{-1, 0, 0, 1}, {0, 0.1234567, 0, 1}})}},
         "W = 1\tD = 0.123457\tH = 0\tsize= 1\tExtent= -1 0 0\t0 0.1234567 0\t"},
    };
    for (const Case& c : cases) {
        const std::wstring path = m_dir / L"s.efk";
        ASSERT_TRUE(PLF_ToEFK(c.records, path, L"r", kFixedStamps));
        const std::string text = Bytes(path);
        EXPECT_EQ(Block(c.size, "r", path), text.substr(0, text.find("#\t\r\n", 4) + 4));
    }
}

// Nothing to write: false and no file; an unwritable place: false.
TEST_F(EFKWriteTest, Failures)
{
    for (const PLF_Sets& records : {PLF_Sets{}, PLF_Sets{{}}, PLF_Sets{{Rec('F', {})}}}) {
        const std::wstring path = m_dir / L"none.efk";
        EXPECT_FALSE(PLF_ToEFK(records, path, L""));
        EXPECT_FALSE(SysFileExists(ToSysPath(path)));
    }
    EXPECT_FALSE(PLF_ToEFK({{Rec('F', {{1, 1, 1, 1}})}}, m_dir / L"no\\such\\m.efk", L""));
}

// The model's faces and lines written from polygon sets read back by the
// efk reader as the same faces and lines.
TEST_F(EFKWriteTest, ReadBack)
{
    Gons1 set;
    set.SetPoints({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 2.5}});
    set.SetFaces({{{0, -1, -1}, {1, -1, -1}, {2, -1, -1}, {3, -1, -1}}});
    set.SetLines({{0, 2}});
    GonsA model;
    model.SetName(L"\\in\\m.obj");
    model.push_back(set);
    const std::wstring path = m_dir / L"m.efk";
    ASSERT_TRUE(GonsA_ToEFK(model, path, kFixedStamps));
    EXPECT_NE(std::string::npos, Bytes(path).find("Read         \t    \t\\in\\m.obj\r\n"));
    // The reader gives every record a set of its own.
    const GonsA back = GonsA_FromEFK(path.c_str(), false);
    std::vector<Vector3<double>> face;
    size_t lines = 0, faces = 0;
    for (const Gons1& b : back) {
        faces += b.Faces().size();
        for (const GonsFaceCRef f : b.Faces())
            for (const GonsCorner& c : f)
                face.push_back(Vector3At(b.Points(), c.x));
        for (const GonsLine& line : b.Lines())
            lines += line.size() == 2;
    }
    EXPECT_EQ(1u, faces);
    EXPECT_EQ(1u, lines);
    ASSERT_EQ(4u, face.size());
    for (size_t c = 0; c < 4; ++c) {
        EXPECT_EQ(set.Points()[c].x, face[c].x);
        EXPECT_EQ(set.Points()[c].y, face[c].y);
        EXPECT_EQ(set.Points()[c].z, face[c].z);
    }
}
