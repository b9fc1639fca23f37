// Test files whose tests need Qt's application object (windows, dialogs,
// widgets) say so with QUELT_TESTS_USE_WIDGETS() at file scope. The test main
// makes the application object when a test to run comes from such a file, so
// the other tests of the same program keep running without one.
#pragma once

// Notes the file as one whose tests use widgets; true.
bool MarkWidgetTestFile(const char* file);

#define QUELT_TESTS_USE_WIDGETS() \
    [[maybe_unused]] static const bool quelt_tests_use_widgets_ = MarkWidgetTestFile(__FILE__)
