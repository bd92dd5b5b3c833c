#pragma once
// The line cleaner shared by the configuration readers and the list lines of the message log:
// the lowest layer holds it so that both can reach it.

#include <string>

namespace zv {

// Whether a character is white space in a line of text: space, tab, line feed, vertical tab,
// form feed or carriage return (bytes of 0x80 and above are ordinary characters).
inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Cleans a line in place: leading and trailing white space and a ";" comment outside double
// quotes removed. Returns the text.
char* CleanLine(char* text);
std::string CleanLine(std::string text);

}  // namespace zv
