#pragma once
// A small mod folder for the table command tests: the four subfolders in a fresh working
// directory, the process tables, and a recording user interface.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/nif_builder.h"
#include "support/corpus.h"
#include "support/plugin_builder.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "tables/tables.h"

namespace zv::test {

class ModFixture : public ::testing::Test {
public:
    ModFixture() { dir.MakeModFolders(); }

    // Writes a mesh that names the given textures (all external).
    void WriteMesh(std::string_view path, const std::vector<std::string>& textures) const;
    // Writes a plugin: a TES3 header record, then the records.
    void WritePlugin(std::string_view path, const std::vector<TestRecord>& records) const;
    // Copies a file of the corpus into the mod, writable like a file of the user's own (the
    // corpus keeps its files read-only). The test starts with ZV_REQUIRE_CORPUS for the file.
    void CopyCorpus(std::string_view corpusPath, std::string_view modPath) const;
    // The log file that the operations keep, as written (CR LF line ends).
    std::string Log() const { return dir.ReadFile("zorvalith.log"); }

    TempDir dir;
    TablesLifetime tables;
    RecordingUi ui;
    UiScope uiScope{ui};
};

// A record that names one resource: type, NAME, and the resource subrecord.
TestRecord NamedRecord(std::string type, std::string name, std::string subType, std::string resource);

// A plugin as the updater writes it back: the note in its header, the records as given.
std::vector<std::uint8_t> NotedPlugin(const std::vector<TestRecord>& records);

// printf into a string, for expected lines laid out as the product lays them out.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A text as a death test's pattern: every character that a regular expression treats
// specially escaped.
std::string Literal(std::string_view text);

// Every file below the working directory with its bytes, the log left out.
std::vector<std::pair<std::string, std::string>> ModSnapshot(const TempDir& dir);


// The file names below a folder of the working directory, relative to it with "/" and sorted.
std::vector<std::string> FilesBelow(const TempDir& dir, std::string_view folder);

}  // namespace zv::test
