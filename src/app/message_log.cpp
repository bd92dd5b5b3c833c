/*
 * Formats printf-style messages and sends each to one of two places: the window's list or the open
 * log file. A leading '!' in the format picks the list, where the text is cleaned first; other
 * text goes to the file. The window pointer and the file are shared state, and output for one that
 * is absent is dropped. A fatal error closes the file, reports the message and ends the process.
 */
#include "app/message_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/fs.h"

namespace zv {

Ui* MainWindow = nullptr;

namespace {

platform::TextFile currentFile;
FatalHandler fatalHandler = nullptr;

// The list keeps lines scrollable sideways up to this width.
constexpr int LIST_EXTENT_PIXELS = 768;
// The newest line stays the 13th visible line.
constexpr int VISIBLE_LINES = 13;

// Formats like vsnprintf, but never cuts: the whole text, however long.
std::string FormatV(const char* format, va_list args) {
    // The first vsnprintf uses up the list it is given, so it gets the copy and args stays fresh
    // for a second pass. A text of 999 characters still fits in small with its terminator; one of
    // 1000 takes the second pass.
    va_list copy;
    va_copy(copy, args);
    char small[1000];
    const int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0) return std::string();
    if (static_cast<std::size_t>(needed) < sizeof small) return std::string(small, static_cast<std::size_t>(needed));
    std::vector<char> big(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), static_cast<std::size_t>(needed));
}

// Compares characters directly, so the locale plays no part and negative char values are harmless.
bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

void PrintMessage(const char* format, ...) {
    const bool forList = format[0] == '!';
    va_list args;
    va_start(args, format);
    std::string text = FormatV(forList ? format + 1 : format, args);
    va_end(args);
    if (forList) {
        AddLogLine(CleanLine(std::move(text)));
    } else if (currentFile.IsOpen()) {
        currentFile.Write(text);
    }
}

void AddLogLine(std::string_view text) {
    if (MainWindow == nullptr) return;
    MainWindow->AddListLine(text);
    const int n = MainWindow->ListLineCount();
    if (n == 1) {
        MainWindow->SetListHorizontalExtent(LIST_EXTENT_PIXELS);
    } else if (n >= VISIBLE_LINES) {
        MainWindow->SetListTopLine(n - VISIBLE_LINES);
    }
}

void ClearLog() {
    if (MainWindow != nullptr) MainWindow->ClearList();
}

void FatalError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = FormatV(format, args);
    va_end(args);
    if (currentFile.IsOpen()) {
        currentFile.Write("\nERROR: " + message + "\n\nOperation has been aborted.\n");
        currentFile.Write("Any modified files can no longer be trusted - please, delete them!\n");
        message += "\n\nDo not forget to check log file ";
        message += LOG_FILE_NAME;
        // Closed before the message is shown, so the log is already complete while a message box
        // waits.
        currentFile.Close();
    }
    if (fatalHandler != nullptr) {
        fatalHandler(message);
    } else if (MainWindow != nullptr) {
        MainWindow->ShowMessageBox(MB_OK | MB_ICONERROR, message, "Zorvalith Error");
    } else {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    // End at once from whichever thread: flush every C stream, drop unfinished temporaries,
    // and skip the destructors that the other thread may still be using.
    platform::RemovePendingTemporaries();
    // _Exit does not flush C streams itself, so buffered output would be lost without this.
    std::fflush(nullptr);
    std::_Exit(1);
}

void SetFatalHandler(FatalHandler handler) { fatalHandler = handler; }

int ShowMessage(unsigned type, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = FormatV(format, args);
    va_end(args);
    if (MainWindow == nullptr) {
        std::fprintf(stderr, "%s\n", message.c_str());
        // IDOK is not IDYES, so without a window a yes/no question counts as not agreed to.
        return IDOK;
    }
    return MainWindow->ShowMessageBox(type, message, "Zorvalith");
}

// Works in place, as the output never gets ahead of the input. Outside quotes a ';' ends the text,
// and white space before it is cut: `  a "b ; c"  ; note` becomes `a "b ; c"`.
char* CleanLine(char* text) {
    char* src = text;
    while (*src != '\0' && IsWhite(*src)) ++src;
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
            // An unclosed quote runs to the end of the text, and its trailing white space is kept.
            if (*src == '\0') break;
            *out++ = *src++;
            continue;
        }
        if (IsWhite(*src)) {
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
    // The char* overload only moves the terminator, so the string's length must be brought down to
    // match.
    text.resize(std::strlen(text.c_str()));
    return text;
}

bool OpenCurrentFile(std::string_view path) { return currentFile.Open(path); }

bool CloseCurrentFile() { return currentFile.Close(); }

bool HasCurrentFile() { return currentFile.IsOpen(); }

}  // namespace zv
