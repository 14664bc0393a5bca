// The core's diagnostic lines. Lines on standard output are for developers and
// never reach the user; whole lines are written at once so that the GUI and the
// discovery threads do not interleave them. Nothing here may carry a token, a
// password or an address that holds one.
#pragma once

#include <string>

namespace kovra {

// One line on standard output, flushed.
void writeOutputLine(const std::string& line);

// One line on standard error: the local date and time ("2026/12/12 15:04:05"),
// a blank and the text.
void writeTimedErrorLine(const std::string& text);

// "Error: " + " " + err on standard output when err is not empty (two blanks
// stand between the colon and the error's text).
void checkError(const std::string& err);

}  // namespace kovra
