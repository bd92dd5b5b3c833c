/*
 * Locates the optional corpus and words the skip reason for a missing file. The environment is
 * read on each call, so nothing is cached between tests.
 */
#include "support/corpus.h"

#include <cstdlib>
#include <system_error>

namespace zv::test {
namespace fs = std::filesystem;

fs::path CorpusDir() {
    const char* configured = std::getenv("ZORVALITH_CORPUS");
    if (configured == nullptr || *configured == '\0') return fs::path(ZV_SOURCE_DIR) / ".." / "shared" / "corpus";
    const fs::path dir(configured);
    return dir.is_absolute() ? dir : fs::path(ZV_SOURCE_DIR) / dir;
}

fs::path CorpusFile(std::string_view relative) { return CorpusDir() / std::string(relative); }

std::string MissingCorpus(std::string_view relative) {
    // With an error code, exists returns false on a failed lookup instead of throwing.
    std::error_code error;
    if (fs::exists(CorpusFile(relative), error)) return {};
    return "needs the corpus file " + CorpusFile(relative).lexically_normal().string() +
           ", which is not there (set ZORVALITH_CORPUS to the corpus folder to run it)";
}

}  // namespace zv::test
