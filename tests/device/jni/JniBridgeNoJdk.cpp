// Stands in for the bridge's test against a real Java VM when the build
// found no JDK, so the run reports the test as skipped and says why.

#include <gtest/gtest.h>

TEST(JniBridgeVm, NeedsAJdk) { GTEST_SKIP() << "no JDK found: " << SKYDART_NO_JDK; }
