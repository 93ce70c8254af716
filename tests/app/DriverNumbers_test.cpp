// The driver's numbers: one grammar on every machine and locale, and every
// number it cannot read makes the line malformed.

#include <gtest/gtest.h>

#include <string>

#include "app/DriverFixture.h"

namespace {

class DriverNumbers : public DriverFixture {};

// Lines go straight to the driver's Execute, whose second argument is the line number that its
// error messages report.
TEST_F(DriverNumbers, ReadsPlainDecimalsAndRejectsEverythingElse) {
  // A sign, a missing digit on one side of the point and an exponent are all fine for decimals:
  // 1.5e2 reads as 150. Whole-number arguments are stricter, so 1e2 and 3.0 fail below for frames.
  const char* good[] = {"advance 0.5", "advance +0.25", "advance 2.", "advance 1e-1", "advance -0",
                        "frames 3",    "frames +2",     "pointer down 1.5e2 200", "pointer move 300 .5",
                        "press OnPlayBtnClicked 0"};
  for (const char* line : good) EXPECT_TRUE(driver->Execute(line, 1)) << line << ": " << err.str();

  const char* malformed[] = {"advance inf",        "advance nan",           "advance 0x10",  "advance 1e999",
                             "advance 1,5",        "advance 1.5s",          "advance .",     "advance 1e",
                             "frames 3.0",         "frames 1e2",            "frames +-3",    "frames 0x3",
                             "frames 99999999999999999999",                 "pointer down 100 1e400",
                             "pointer move 1 nan", "press OnPlayBtnClicked one"};
  for (const char* line : malformed) {
    // Emptying the stream first makes sure the message found below comes from this line, not an
    // earlier one.
    err.str("");
    EXPECT_FALSE(driver->Execute(line, 7)) << line;
    EXPECT_NE(err.str().find("script line 7:"), std::string::npos) << line << ": " << err.str();
  }
}

}  // namespace
