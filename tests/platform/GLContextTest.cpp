// The layer's off-screen OpenGL context: where its pixels land in the
// caller's buffer, what it refuses, its release, that gl* and GLU calls
// reach OSMesa rather than the GL dispatch library Qt brings along, and that
// OSMesa is loaded only when first used.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/GL.h"
#include "platform/GLContext.h"
#include "platform/GLLibrary.h"
#include "platform/Process.h"
#include "platform/SpecialFolders.h"

namespace {

constexpr uint32_t kFill = 0x5A5A5A5A;

// Clears the current context's picture to an opaque colour (bytes 0..255).
void ClearTo(int r, int g, int b)
{
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

TEST(GLContextTest, RowsAreTopDownBytesBGRAWithinTheRowLength)
{
    const int width = 10, height = 6, rowPixels = 13;
    std::vector<uint32_t> buffer(size_t(rowPixels) * height, kFill);
    auto context = GLContext::Create();
    ASSERT_TRUE(context);
    ASSERT_TRUE(context->MakeCurrent(buffer.data(), width, height, rowPixels * 4));
    EXPECT_EQ(GLContext::Current(), context.get());
    EXPECT_EQ(context->Width(), width);
    EXPECT_EQ(context->Height(), height);
    ClearTo(0x10, 0x20, 0x30);
    // OpenGL's top row, y = height - 1, in red.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, height - 1, width, 1);
    ClearTo(0xFF, 0, 0);
    glDisable(GL_SCISSOR_TEST);
    GLContext::ReleaseCurrent();

    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
    EXPECT_EQ(bytes[0], 0x00); // B
    EXPECT_EQ(bytes[1], 0x00); // G
    EXPECT_EQ(bytes[2], 0xFF); // R
    EXPECT_EQ(bytes[3], 0xFF); // A
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < rowPixels; ++x) {
            const uint32_t expected = x >= width ? kFill : y == 0 ? 0xFFFF0000 : 0xFF102030;
            ASSERT_EQ(buffer[size_t(y) * rowPixels + x], expected) << x << "," << y;
        }
}

TEST(GLContextTest, RefusesBuffersThatDoNotFit)
{
    struct Case {
        bool pixels;
        int width, height, rowBytes;
    };
    const Case cases[] = {
        {false, 4, 4, 16},
        {true, 0, 4, 16},
        {true, 4, 0, 16},
        {true, -1, 4, 16},
        {true, 4, 4, 15},  // not whole pixels
        {true, 4, 4, 18},  // not a multiple of 4
        {true, 4, 4, 12},  // shorter than a row
        {true, GLContext::kMaxSide + 1, 1, (GLContext::kMaxSide + 1) * 4},
        {true, 1, GLContext::kMaxSide + 1, 4},
    };
    uint32_t pixels[16];
    auto context = GLContext::Create();
    ASSERT_TRUE(context);
    for (const Case& c : cases) {
        std::vector<uint32_t> other(4);
        ASSERT_TRUE(context->MakeCurrent(other.data(), 2, 2, 8));
        EXPECT_FALSE(context->MakeCurrent(c.pixels ? pixels : nullptr, c.width, c.height, c.rowBytes))
            << c.width << "x" << c.height << " " << c.rowBytes;
        EXPECT_EQ(GLContext::Current(), nullptr);
    }
    EXPECT_FALSE(GLContext::Create(8));
}

TEST(GLContextTest, ReleasedContextChangesNothing)
{
    std::vector<uint32_t> buffer(16, kFill);
    auto context = GLContext::Create();
    ASSERT_TRUE(context && context->MakeCurrent(buffer.data(), 4, 4, 16));
    ClearTo(0, 0xFF, 0);
    GLContext::ReleaseCurrent();
    // The picture reached the buffer on release.
    EXPECT_EQ(buffer[5], 0xFF00FF00u);
    EXPECT_EQ(GLContext::Current(), nullptr);
    GLContext::ReleaseCurrent();
    ClearTo(0xFF, 0, 0);
    glFinish();
    glEnable(0x1234);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(buffer, std::vector<uint32_t>(16, 0xFF00FF00));
}

TEST(GLContextTest, DestroyingTheCurrentContextReleasesIt)
{
    std::vector<uint32_t> buffer(4);
    auto context = GLContext::Create(24);
    ASSERT_TRUE(context && context->MakeCurrent(buffer.data(), 2, 2, 8));
    context.reset();
    EXPECT_EQ(GLContext::Current(), nullptr);
}

// With the GL dispatch library answering instead, there would be no renderer
// and GLU's matrices would not reach the context.
TEST(GLContextTest, GLAndGLUCallsReachTheRenderer)
{
    std::vector<uint32_t> buffer(16);
    auto context = GLContext::Create();
    ASSERT_TRUE(context && context->MakeCurrent(buffer.data(), 4, 4, 16));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_GE(version[0], '1');
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, 4, 0, 8);
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    EXPECT_DOUBLE_EQ(m[0], 0.5);
    EXPECT_DOUBLE_EQ(m[5], 0.25);
    // GLU's own matrix calls (glMultMatrixd, glMultMatrixf, glTranslated).
    glLoadIdentity();
    gluPerspective(90, 1, 1, 3);
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    EXPECT_NEAR(m[0], 1, 1e-12);
    EXPECT_NEAR(m[10], -2, 1e-12);
    EXPECT_DOUBLE_EQ(m[11], -1);
    EXPECT_NEAR(m[14], -3, 1e-12);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 5, 0, 0, 0, 0, 1, 0);
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    EXPECT_DOUBLE_EQ(m[0], 1);
    EXPECT_DOUBLE_EQ(m[14], -5);
    EXPECT_STREQ(reinterpret_cast<const char*>(gluErrorString(GL_INVALID_ENUM)), "invalid enumerant");
    GLContext::ReleaseCurrent();
}

bool OffScreenLibraryMapped()
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("libOSMesa") != std::string::npos)
            return true;
    return false;
}

// The renderer (and the LLVM it brings) is mapped at the first context, not
// at the start of a process: checked in a child process of this program, as
// an earlier test here may have loaded it already.
TEST(GLContextChild, RendererMappedAtTheFirstContext)
{
    if (!std::getenv("QUELT_GL_LOAD_CHILD"))
        return;
    EXPECT_FALSE(OffScreenLibraryMapped());
    auto context = GLContext::Create();
    ASSERT_TRUE(context);
    EXPECT_TRUE(OffScreenLibraryMapped());
    EXPECT_TRUE(GLLibraryLoaded());
    EXPECT_EQ(GLLibraryFailure(), "");
}

TEST(GLContextTest, RendererLoadedAtTheFirstContext)
{
    ChildProcess child;
    ASSERT_TRUE(child.Start(GetModuleFileNameW(), {L"--gtest_filter=GLContextChild.RendererMappedAtTheFirstContext"},
                            {L"QUELT_GL_LOAD_CHILD=1"}));
    int code = -1;
    ASSERT_TRUE(child.Wait(60000, &code));
    EXPECT_EQ(code, 0);
}

// Each thread has its own current context; two render at once.
TEST(GLContextTest, ThreadsRenderIntoTheirOwnBuffers)
{
    std::vector<uint32_t> a(64 * 64), b(64 * 64);
    bool currentA = false, currentB = false;
    const auto render = [](std::vector<uint32_t>* buffer, int r, int g, bool* current) {
        auto context = GLContext::Create();
        if (!context || !context->MakeCurrent(buffer->data(), 64, 64, 256))
            return;
        for (int i = 0; i < 50; ++i)
            ClearTo(r, g, i);
        *current = GLContext::Current() == context.get();
        GLContext::ReleaseCurrent();
    };
    std::thread ta(render, &a, 0xFF, 0, &currentA);
    std::thread tb(render, &b, 0, 0xFF, &currentB);
    ta.join();
    tb.join();
    EXPECT_TRUE(currentA);
    EXPECT_TRUE(currentB);
    EXPECT_EQ(a, std::vector<uint32_t>(64 * 64, 0xFFFF0031));
    EXPECT_EQ(b, std::vector<uint32_t>(64 * 64, 0xFF00FF31));
    EXPECT_EQ(GLContext::Current(), nullptr);
}

} // namespace
