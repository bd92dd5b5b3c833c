/*
 * Cleans a line in one pass over its own buffer; the output never gets ahead of the reading
 * position, so no unread character is overwritten.
 */
#include "platform/clean_line.h"

#include <cstring>

namespace zv {

char* CleanLine(char* text) {
    char* src = text;
    while (*src != '\0' && IsBlank(*src)) ++src;
    if (*src == '\0' || *src == ';') {
        text[0] = '\0';
        return text;
    }
    char* out = text;
    char* runStart = nullptr;  // where the open run of white space began in the output
    while (*src != '\0' && *src != ';') {
        if (*src == '"') {
            runStart = nullptr;
            *out++ = *src++;
            while (*src != '\0' && *src != '"') *out++ = *src++;
            // An unclosed quote keeps the rest of the line, semicolons and trailing blanks
            // included.
            if (*src == '\0') break;
            *out++ = *src++;
            continue;
        }
        // Blanks are copied at once and cut off only if nothing follows them: "a b  ;c" becomes "a
        // b".
        if (IsBlank(*src)) {
            if (runStart == nullptr) runStart = out;
        } else {
            runStart = nullptr;
        }
        *out++ = *src++;
    }
    *(runStart != nullptr ? runStart : out) = '\0';
    return text;
}

std::string CleanLine(std::string text) {
    CleanLine(text.data());
    text.resize(std::strlen(text.c_str()));
    return text;
}

}  // namespace zv
