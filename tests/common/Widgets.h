// Test files whose tests need Qt's application object (windows, dialogs,
// widgets) say so with QUELT_TESTS_USE_WIDGETS() at file scope. The test main
// makes the application object when a test to run comes from such a file, so
// the other tests of the same program keep running without one.
#pragma once

// Notes the file as one whose tests use widgets; true.
bool MarkWidgetTestFile(const char* file);

#define QUELT_TESTS_JOIN2(a, b) a##b
#define QUELT_TESTS_JOIN(a, b) QUELT_TESTS_JOIN2(a, b)

// The counter keeps the name unique when several test files share one
// translation unit.
#define QUELT_TESTS_USE_WIDGETS()                                         \
    [[maybe_unused]] static const bool QUELT_TESTS_JOIN(                  \
        quelt_tests_use_widgets_, __COUNTER__) = MarkWidgetTestFile(__FILE__)
