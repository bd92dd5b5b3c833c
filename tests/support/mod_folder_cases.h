#pragma once
// The cases of entering the mod folder, shared by the dialog logic's test and the Qt dialog's
// (which takes them through its own settings and chooser).

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace zv::test {

// Folders below a scratch root: "here" (the current folder), "mod" and "old" (mod folders).
// Names in a case are relative to the root; "gone" does not exist.
struct FolderCase {
    const char* name;
    bool hereHasASubfolder;
    const char* argument;    // the folder named on the command line, or none
    const char* stored;      // the remembered folder, or none
    const char* reply;       // the chooser's answer, or none (cancelled)
    const char* offered;     // the folder the chooser offers, or none when it is not shown
    const char* entered;     // the current folder afterwards
    const char* remembered;  // the remembered folder afterwards, or none
    const char* error;       // the folder of the error shown, or none
};

inline void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

inline const FolderCase FOLDER_CASES[] = {
    {"AModFolderIsUsedAsItIs", true, nullptr, "old", "mod", nullptr, "here", "old", nullptr},
    {"ElsewhereTheChosenFolderIsEntered", false, nullptr, nullptr, "mod", "here", "mod", "mod", nullptr},
    {"TheLastFolderIsOfferedFirst", false, nullptr, "old", "mod", "old", "mod", "mod", nullptr},
    {"CancelStaysWhereItWas", false, nullptr, "old", nullptr, "old", "here", "old", nullptr},
    {"AVanishedLastFolderIsNotOffered", false, nullptr, "gone", nullptr, "here", "here", "gone", nullptr},
    {"TheNamedFolderIsEnteredWithoutAsking", false, "mod", "old", nullptr, nullptr, "mod", "mod", nullptr},
    {"ANamedFolderNeedNotBeAModFolder", true, "here", nullptr, nullptr, nullptr, "here", "here", nullptr},
    {"ANamedFolderThatCannotBeEnteredIsAnErrorThenAsked", false, "gone", nullptr, "mod", "here", "mod", "mod", "gone"},
    {"AChosenFolderThatCannotBeEnteredIsAnError", false, nullptr, nullptr, "gone", "here", "here", nullptr, "gone"},
};

// A case's test name.
inline std::string FolderCaseName(const ::testing::TestParamInfo<FolderCase>& info) { return info.param.name; }

}  // namespace zv::test
