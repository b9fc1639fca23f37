// The OpenGL half of the error collector's Check, on the layer's off-screen
// context.
#include <gtest/gtest.h>

#include "platform/LastError.h"
#include "system/Error.h"
#include "tests/common/GLPicture.h"
#include "tests/system/SettingsFixture.h"

namespace {

// Resets the check count on both sides of a test, inside the base fixture's set-up and tear-down,
// so checks counted in one test do not carry into the next.
class ErrorGLTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        ResetErrorCheckCount();
    }
    void TearDown() override
    {
        ResetErrorCheckCount();
        SettingsFixture::TearDown();
    }
};

TEST_F(ErrorGLTest, CheckCollectsPendingGLErrorsWithTheirGLUText)
{
    GLPicture pic(4, 4);
    Error error;
    // A leftover Windows error would make Check return 0 before it looks at OpenGL.
    SetLastError(0);
    EXPECT_EQ(1, error.Check(L"Start"));
    EXPECT_TRUE(error.IsEmpty());
    glEnable(0x1234);
    SetLastError(0);
    // The result stays 1 although a GL error is collected; only a Windows error turns it to 0.
    EXPECT_EQ(1, error.Check(L"InitMemDC wglMakeCurrent"));
    EXPECT_EQ(L"GL Error(00000500) InitMemDC wglMakeCurrent invalid enumerant\n", error.GetText().Std());
    // Check has already taken the error out of OpenGL's own queue.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix(); // an empty stack
    SetLastError(0);
    EXPECT_EQ(1, error.Check(L"X"));
    EXPECT_EQ(L"GL Error(00000500) InitMemDC wglMakeCurrent invalid enumerant\n"
              L"GL Error(00000504) X stack underflow\n",
              error.GetText().Std());
}

TEST_F(ErrorGLTest, WindowsErrorComesFirstAndLeavesGLErrorsPending)
{
    GLPicture pic(4, 4);
    Error error;
    glEnable(0x1234);
    SetLastError(2);
    EXPECT_EQ(0, error.Check(L"A"));
    EXPECT_EQ(error.GetText().Find(L"GL Error"), -1);
    // Empties the collected text only; the GL error is still held by the context, and the next
    // Check picks it up.
    error.Clear();
    EXPECT_EQ(1, error.Check(L"B"));
    EXPECT_EQ(L"GL Error(00000500) B invalid enumerant\n", error.GetText().Std());
}

TEST_F(ErrorGLTest, NoGLErrorsAreReadWithoutACurrentContext)
{
    GLPicture pic(4, 4);
    glEnable(0x1234);
    // The error raised above stays with the context, so an empty text below shows that Check did
    // not query OpenGL once none was current.
    GLContext::ReleaseCurrent();
    Error error;
    SetLastError(0);
    EXPECT_EQ(1, error.Check(L"After"));
    EXPECT_TRUE(error.IsEmpty());
}

} // namespace
