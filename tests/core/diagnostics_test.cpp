// The core's diagnostic lines on standard output.
#include "diagnostics.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace kovra {
namespace {

TEST(Diagnostics, CheckErrorWritesOneLineWithTwoBlanksOrNothing) {
    test::StdoutCapture output;
    checkError("");
    checkError("disk full");
    EXPECT_EQ(output.linesStartingWith("Error:"), std::vector<std::string>{"Error:  disk full"});
}

}  // namespace
}  // namespace kovra
