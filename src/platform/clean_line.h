#pragma once
// The line cleaner shared by the configuration readers and the list lines of the message log:
// the lowest layer holds it so that both can reach it.

#include <string>

namespace zv {

// Cleans a line in place: leading and trailing white space and a ";" comment outside double
// quotes removed. Returns the text.
char* CleanLine(char* text);
std::string CleanLine(std::string text);

}  // namespace zv
