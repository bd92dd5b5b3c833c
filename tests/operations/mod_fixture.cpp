/*
 * Builds the input files of the mod folder tests and prepares both sides of their comparisons. The
 * write methods turn short lists of names or records into bytes through the NIF and plugin
 * builders and store them under dir. The free functions format expected text and plugins, and read
 * back what a run left in the folder, sorted or filtered so that results compare directly.
 */
#include "mod_fixture.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "references/plugin_refs.h"

namespace zv::test {

void ModFixture::WriteMesh(std::string_view path, const std::vector<std::string>& textures) const {
    std::vector<NifTexture> blocks;
    for (const std::string& name : textures) blocks.push_back(NifTexture{name});
    dir.WriteFile(path, BuildNif(blocks));
}

void ModFixture::WritePlugin(std::string_view path, const std::vector<TestRecord>& records) const {
    dir.WriteFile(path, BuildPlugin(records));
}

void ModFixture::CopyCorpus(std::string_view corpusPath, std::string_view modPath) const {
    namespace fs = std::filesystem;
    const fs::path target = dir.path() / std::string(modPath);
    fs::copy_file(CorpusFile(corpusPath), target, fs::copy_options::overwrite_existing);
    // A copy can inherit the read-only mode of its source; adding the owner's write bit keeps the
    // other permissions.
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
}

TestRecord NamedRecord(std::string type, std::string name, std::string subType, std::string resource) {
    return TestRecord{std::move(type), {{"NAME", Zstring(name)}, {std::move(subType), Zstring(resource)}}};
}

std::vector<std::uint8_t> NotedPlugin(const std::vector<TestRecord>& records) {
    // The count in HEDR leaves out the header itself: two records give 2, though three are
    // written.
    std::vector<TestRecord> all = {
        TestRecord{"TES3", {{"HEDR", HedrData(static_cast<std::uint32_t>(records.size()), PLUGIN_NOTE)}}}};
    all.insert(all.end(), records.begin(), records.end());
    return BuildRecords(all);
}

// Text beyond 1999 characters is cut off.
std::string Format(const char* format, ...) {
    char text[2000];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string Literal(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (std::strchr("\\.[](){}*+?|^$", c) != nullptr) out += '\\';
        out += c;
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> ModSnapshot(const TempDir& dir) {
    auto files = dir.Snapshot();
    // The log and the tool's own state folder (its lock) are not the mod's files.
    std::erase_if(files, [](const auto& file) {
        // The prefix test covers the state folder's contents too, whose paths start with its name.
        return file.first == "zorvalith.log" || file.first.starts_with(".zorvalith");
    });
    return files;
}

std::vector<std::string> FilesBelow(const TempDir& dir, std::string_view folder) {
    namespace fs = std::filesystem;
    const fs::path root = dir.path() / std::string(folder);
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root).generic_string());
    // Directory iteration has no guaranteed order, so expected lists can match only after sorting.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace zv::test
