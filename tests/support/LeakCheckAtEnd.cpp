// Sanitizer builds: the leak check of a test program runs when its tests are
// done (the last step of the test run), not when the process exits. By then
// the exit handlers of the windowing and GL libraries have closed the display
// and unloaded the GL driver, whose memory would be reported as leaked from an
// unknown module that no suppression can name. Every test program links this
// file (tavrix_testsupport is an object library). The build defines
// TAVRIX_LEAK_CHECK when it has AddressSanitizer.
#include <gtest/gtest.h>

#if defined(TAVRIX_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>

namespace {

class LeakCheckAtEnd : public testing::Environment {
  void TearDown() override { __lsan_do_leak_check(); }
};

testing::Environment* const kLeakCheck = testing::AddGlobalTestEnvironment(new LeakCheckAtEnd);

}  // namespace
#endif
