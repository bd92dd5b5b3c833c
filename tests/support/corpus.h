#pragma once
// The corpus of real plugins, meshes and archives that some tests read. It lives outside the
// repository and is optional: the folder named by ZORVALITH_CORPUS (a relative path counts from
// the source folder), by default ../shared/corpus beside the source folder. A test that needs a
// corpus file starts with ZV_REQUIRE_CORPUS and is skipped, saying why, when the file is not there.

#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace zv::test {

// The corpus folder (it need not exist).
std::filesystem::path CorpusDir();

// The path of a file of the corpus.
std::filesystem::path CorpusFile(std::string_view relative);

// Empty when the corpus file exists; otherwise why a test that needs it cannot run.
std::string MissingCorpus(std::string_view relative);

}  // namespace zv::test

// Skips the current test (in a test body or SetUp) when the corpus file is not there.
#define ZV_REQUIRE_CORPUS(relative)                                                     \
    do {                                                                                \
        const std::string zvMissingCorpus = ::zv::test::MissingCorpus(relative);        \
        if (!zvMissingCorpus.empty()) GTEST_SKIP() << zvMissingCorpus;                   \
    } while (false)
