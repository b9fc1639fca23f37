/*
 * Tests publishing a model as a web page: building the page set, copying textures, uploading to a
 * local server, then opening and copying the link. The fixture builds on the upload server's own
 * and adds a fixed user name, a fake xdg-open and settings that point at that server. Results are
 * read back from recorded arguments, the clipboard, the request log, the stored files and the
 * message boxes. The last test needs no server and compares parallel with sequential normal
 * calculation.
 */
#include <gtest/gtest.h>

#include "geometry/Gons.h"
#include "meshio/CalcNormal.h"
#include "meshio/GonsOps.h"
#include "platform/GuiApp.h"
#include "platform/SysPath.h"
#include "platform/SysInfo.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/TempFolders.h"
#include "tests/common/FakePrograms.h"
#include "tests/common/HttpFetch.h"
#include "tests/common/MessageBoxRecorder.h"
#include "tests/common/Widgets.h"
#include "tests/web/UploadServerFixture.h"
#include "web/PageSet.h"
#include "web/Publish.h"
#include "web/ThreeJsPage.h"
#include "web/UpFile.h"

QUELT_TESTS_USE_WIDGETS();

using namespace upload_server;

namespace {

// One triangle with a material named after the texture given.
Gons1 Triangle(const std::wstring& texture, const wchar_t* name)
{
    Gons1 set;
    set.SetName(name);
    set.SetPoints({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
    set.SetTexCoords({{0, 0}, {1, 0}, {0, 1}});
    // Corner i pairs point i with texture coordinate i; the middle index is -1 because no normals
    // are set here.
    set.SetFaces({{{0, -1, 0}, {1, -1, 1}, {2, -1, 2}}});
    set.SetTexture(texture);
    return set;
}

class PublishTest : public UploadServerTest {
protected:
    PublishTest()
    {
        // The names abc.htm and abc_index.htm expected below follow from this override, so they
        // don't depend on the account that runs the tests.
        SetUserNameOverride(L"abc");
        m_fakes.Add("xdg-open");
        Settings(L"server=" + Plain() + L"\r\nopen_http=http\r\n");
    }
    // The override outlives the fixture object, so it is cleared here; otherwise later tests would
    // still see "abc".
    ~PublishTest() override { SetUserNameOverride(nullptr); }
    std::wstring Texture(const std::string& folder, const std::string& name)
    {
        // The folder must exist before File writes into it. The path goes in as $0, so the shell
        // never parses it as part of the command.
        RunSh("mkdir -p \"$0\"", {m_files.Path() + "/" + folder});
        return File(folder + "/" + name, "\x89PNG not really");
    }
    // A GET of the path from the upload server's plain port.
    static Fetched Get(const std::string& object) { return HttpFetch("127.0.0.1", uint16_t(s_http), object); }
    FakePrograms m_fakes;
};

// Keeps the order and drops only the folders, so comparing the result checks the sequence as well
// as the names.
std::vector<std::wstring> Names(const std::vector<std::wstring>& paths)
{
    std::vector<std::wstring> names;
    for (const std::wstring& p : paths)
        names.push_back(GetFileName(p));
    return names;
}

} // namespace

TEST_F(PublishTest, PageSetInItsOrder)
{
    GonsA model;
    model.push_back(Triangle(L"", L"plain"));
    // Of the model path only the base name "Model" shows in the results; the files land in the
    // dated work folder, not in \out.
    const std::vector<std::wstring> list = MakeModelPageSet(model, L"\\out\\Model.obj", L"abc.htm");
    EXPECT_EQ((std::vector<std::wstring>{L"Model.eqa", L"Model.htm", L"Model.emf", L"abc.emf", L"abc.htm"}),
              Names(list));
    for (const std::wstring& path : list)
        EXPECT_TRUE(FileExistsW(path)) << path;
    EXPECT_EQ(DelLastSep(GetDatedWorkFolder()), GetFolder(list[0]));
}

// Textures of one name from two folders get two copies, each material its
// own; a material naming no image keeps its colour.
TEST_F(PublishTest, TextureCopiesNeverCollide)
{
    const std::wstring a = Texture("a", "wood.png");
    const std::wstring b = Texture("b", "wood.png");
    const std::wstring notImage = File("notes.txt", "secret");
    GonsA model;
    model.push_back(Triangle(a, L"A"));
    model.push_back(Triangle(b, L"B"));
    // Uses the first texture again: it must share the copy wood.png and not get a third one.
    model.push_back(Triangle(a, L"C"));
    model.push_back(Triangle(notImage, L"D"));
    model.push_back(Triangle(L"\\missing\\x.png", L"E"));
    // Only the folder of this path matters to the checks: the copies are expected beside m.eqa,
    // which the test itself never creates.
    const std::wstring eqa = FromSysPath(m_files.Path() + "/out/m.eqa");
    const GonsA copied = CopyTexturesForPage(model, eqa);
    EXPECT_EQ(GetFolder(eqa) + L"\\wood.png", copied[0].GetTexture());
    EXPECT_EQ(GetFolder(eqa) + L"\\wood_2.png", copied[1].GetTexture());
    EXPECT_EQ(copied[0].GetTexture(), copied[2].GetTexture());
    EXPECT_EQ(L"", copied[3].GetTexture()) << "not an image: left out";
    EXPECT_EQ(L"\\missing\\x.png", copied[4].GetTexture()) << "a missing texture keeps its path";
    EXPECT_TRUE(FileExistsW(copied[1].GetTexture()));
}

// The whole road: textures, other files, pages, each with its folder; the
// link opened and on the clipboard; a GET of the link gives the page.
TEST_F(PublishTest, PublishedPageIsOpenedAndCopied)
{
    GonsA model;
    model.push_back(Triangle(Texture("t", "wood.png"), L"A"));
    ASSERT_TRUE(PublishPageAndOpen(FromSysPath(m_files.Path() + "/Model.obj"), model, L""));
    const std::wstring link = GetLinkBase() + L"abc.htm";
    // Narrowing the link character by character is right only while it is plain ASCII. The
    // recorder gives one argument per line, hence the added line break.
    EXPECT_EQ(std::string(link.begin(), link.end()) + "\n", m_fakes.Args("xdg-open", 3));
    EXPECT_EQ(link, GetClipboardText());
    const std::vector<std::string> log = Log();
    ASSERT_FALSE(log.empty());
    // The log holds request bodies as hex, so the searched text is converted the same way.
    EXPECT_NE(std::string::npos, log.front().find(Hex("filename=\"wood.png\""))) << "the textures first";
    const std::string stored = s_dir->Path() + "/root/Wrenkit/upload/share/data/";
    // The texture, the five files of the page set and abc_index.htm must all end up in one folder,
    // since the page refers to its files by bare name.
    for (const char* name : {"wood.png", "Model.eqa", "Model.emf", "abc.emf", "abc.htm", "Model.htm", "abc_index.htm"})
        EXPECT_EQ(0, RunSh("test -f \"$0$1\"", {stored, name})) << name;
}

// The published page, fetched from the upload server as the browser does,
// finds its model and every viewer script it loads beside it there.
TEST_F(PublishTest, PublishedPageLoadsItsViewerFromTheServer)
{
    GonsA model;
    model.push_back(Triangle(L"", L"A"));
    ASSERT_TRUE(PublishPageAndOpen(FromSysPath(m_files.Path() + "/Model.obj"), model, L""));
    const std::string folder = "/Wrenkit/upload/share/data/";
    const Fetched page = Get(folder + "abc.htm");
    ASSERT_EQ(200, page.status);
    EXPECT_NE(std::string::npos, page.body.find("\"Model.eqa\"")) << page.body;
    EXPECT_EQ(200, Get(folder + "Model.eqa").status);
    const std::vector<std::string> scripts = ScriptSources(page.body);
    // The loop below indexes the library list by i, so both lists must have the same length; it
    // also relies on the page loading its scripts in list order.
    ASSERT_EQ(PageLibraryFiles().size(), scripts.size()) << page.body;
    for (size_t i = 0; i < scripts.size(); ++i) {
        const Fetched script = Get(folder + scripts[i]);
        EXPECT_EQ(200, script.status) << scripts[i];
        // Status 200 alone would also pass for wrong content, so each body is compared with the
        // library file.
        EXPECT_EQ(ReadAll(ToSysPath(GetPageLibraryFolder() + L"\\" + PageLibraryFiles()[i])), script.body)
            << scripts[i];
    }
}

// A failed upload opens nothing and tells why: the server's error, or the
// certificate setting that names no file (then nothing is sent at all).
TEST_F(PublishTest, FailedUploadOpensNothingAndSaysWhy)
{
    // The cases fail at different stages: the closed port takes no request, the server answers
    // 500, and the certificate path with an added "x" stops the upload before it sends.
    struct Case {
        std::wstring settings;
        std::wstring reasonPart;
        bool requests;
    } const cases[] = {
        {L"server=127.0.0.1:" + std::to_wstring(s_closed) + L"\r\nopen_http=http\r\n", L"127.0.0.1 ", false},
        {L"server=" + Plain() + L"\r\nphp_fn=/x/500\r\nopen_http=http\r\n", L"HTTP 500", true},
        {L"server=" + Secure() + L"\r\nself_certificate=" + FromSysPath(CertFile()) + L"x\r\n", L"self_certificate",
         false},
    };
    GonsA model;
    model.push_back(Triangle(L"", L"A"));
    for (const Case& c : cases) {
        SCOPED_TRACE(ToSysPath(c.settings));
        // Without this the requests logged by the second case would still be there when the third
        // expects none.
        std::remove((s_dir->Path() + "/log.jsonl").c_str());
        Settings(c.settings);
        // Made anew for each case, so the count of one below covers this case alone.
        MessageBoxRecorder boxes;
        EXPECT_FALSE(PublishPageAndOpen(FromSysPath(m_files.Path() + "/Model.obj"), model, L""));
        EXPECT_EQ("(none)", m_fakes.Args("xdg-open"));
        ASSERT_EQ(1u, boxes.Texts().size());
        const std::wstring& text = boxes.Texts()[0];
        // Searching backwards from position 0 can match only at the start: the message must open
        // with the general failure text, and the reason follows on the next line.
        EXPECT_EQ(0u, text.rfind(PublishFailedText(L"") + L"\n", 0)) << ToSysPath(text);
        EXPECT_NE(std::wstring::npos, text.find(c.reasonPart)) << ToSysPath(text);
        EXPECT_EQ(c.requests, !Log().empty());
    }
}

TEST_F(PublishTest, LinksOpenOnlyOverTheWeb)
{
    // True doesn't mean that a browser was started: this link is only copied.
    EXPECT_TRUE(OpenOrMailLink(L"file:///etc/passwd", L'O'));
    EXPECT_EQ("(none)", m_fakes.Args("xdg-open", 1));
    EXPECT_EQ(L"file:///etc/passwd", GetClipboardText()) << "copied all the same";
    // The scheme is a web one this time, so only the code letter can be what keeps the link from
    // opening.
    EXPECT_TRUE(OpenOrMailLink(L"https://x.invalid/p.htm", L'x'));
    EXPECT_EQ("(none)", m_fakes.Args("xdg-open")) << "another code only copies";
    EXPECT_EQ(L"https://x.invalid/p.htm", GetClipboardText());
}

TEST(PageSetParallel, SameResultOnOneThreadOrMany)
{
    GonsA model;
    for (int i = 0; i < 12; ++i) {
        Gons1 set = Triangle(L"", L"s");
        // Raising the first point to z = i gives each set its own normal, along (i, i, 10): set 0
        // points straight up, set 11 along (11, 11, 10). A result stored in the wrong slot would
        // show.
        set.SetPoints({{0, 0, double(i)}, {10, 0, 0}, {0, 10, 0}});
        model.push_back(set);
    }
    const GonsA many = GonsA_CalcNormalParallel(GonsA_PackParallel(model), 30);
    GonsA one = model;
    // The sequential reference takes the same steps in the same order, packing before normals,
    // with the same 30.
    for (Gons1& set : one) {
        Gons1_Pack(set);
        CalcNormal(set, 30);
    }
    ASSERT_EQ(one.size(), many.size());
    for (size_t i = 0; i < one.size(); ++i) {
        ASSERT_EQ(one[i].NormalList().size(), many[i].NormalList().size());
        for (size_t j = 0; j < one[i].NormalList().size(); ++j) {
            const Vector3<double>& a = one[i].NormalList()[j];
            const Vector3<double>& b = many[i].NormalList()[j];
            // Exact equality is intended: threads may divide the sets among themselves but must
            // not change the arithmetic within one.
            EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << i << " " << j;
        }
    }
    EXPECT_TRUE(GonsA_PackParallel(GonsA()).empty());
}
