#include "tables/config_reader.h"

#include <algorithm>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "log/message_log.h"
#include "platform/clean_line.h"
#include "platform/fs.h"
#include "platform/plain_folder.h"
#include "platform/names.h"
#include "tables/cfg_table.h"
#include "tables/mod_layout.h"
#include "tables/resource_names.h"
#include "tables/text_lines.h"

namespace zv {
namespace {

// Meshes and icons keep new names shorter than this.
constexpr std::size_t SHORT_NAME_LIMIT = 32;
// The longest name that fits an entry of the rename table.
constexpr std::size_t LONGEST_NAME = CFG_NAME_SIZE - 1;

// The kind that a cleaned line names as a section header, if it is one.
std::optional<ResourceKind> SectionHeader(std::string_view line) {
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    const std::string_view name = line.substr(1, line.size() - 2);
    for (const ModFolder& folder : RESOURCE_FOLDERS)
        if (EqualNoCase(name, folder.name)) return folder.kind;
    return std::nullopt;
}

// Whether two names of a line are the same once stored, every "/" a backslash.
bool SameStoredName(std::string original, std::string newName) {
    std::replace(original.begin(), original.end(), '/', '\\');
    std::replace(newName.begin(), newName.end(), '/', '\\');
    return original == newName;
}

// How a line's names clash with an earlier entry of the same kind, in the order of the checks.
enum class Clash { None, SameOriginal, SameNew, OriginalUsedAsNew, NewUsedAsOriginal };

// The original and new names appended so far, by kind and folded name, each with the index of
// the first entry that has it. Answers, without visiting every earlier entry, what visiting them
// in append order would: the first entry that clashes, and its first clash.
class ClashIndex {
public:
    // The clash of a line with the first earlier entry of its kind that clashes with it.
    Clash Find(ResourceKind kind, std::string_view original, std::string_view newName) const {
        const std::optional<std::uint32_t> firsts[] = {
            First(originals_, kind, original), First(news_, kind, newName),
            First(news_, kind, original), First(originals_, kind, newName)};
        constexpr Clash clashes[] = {Clash::SameOriginal, Clash::SameNew, Clash::OriginalUsedAsNew,
                                     Clash::NewUsedAsOriginal};
        Clash result = Clash::None;
        std::optional<std::uint32_t> earliest;
        for (std::size_t i = 0; i < 4; ++i) {
            // Strictly earlier only: the same entry keeps its first clash in check order.
            if (firsts[i] && (!earliest || *firsts[i] < *earliest)) {
                earliest = firsts[i];
                result = clashes[i];
            }
        }
        return result;
    }

    // Records the names of the entry appended at `index`.
    void Add(ResourceKind kind, std::string_view original, std::string_view newName, std::uint32_t index) {
        originals_.try_emplace(KindNameKey(kind, original), index);
        news_.try_emplace(KindNameKey(kind, newName), index);
    }

private:
    using Map = std::unordered_map<std::string, std::uint32_t>;

    static std::optional<std::uint32_t> First(const Map& map, ResourceKind kind, std::string_view name) {
        const auto it = map.find(KindNameKey(kind, name));
        if (it == map.end()) return std::nullopt;
        return it->second;
    }

    Map originals_;
    Map news_;
};

// One pass over one configuration file.
class ConfigReader {
public:
    explicit ConfigReader(const std::string& path) : path_(path) {}

    // Reads every line, appends the accepted ones; true when no line had an error.
    bool Read(const std::vector<std::uint8_t>& data);

private:
    // Handles one line: a blank or comment line, a header, or a rename line with its checks.
    void ReadLine(char* line);
    // The length and folder checks of a rename line's names; lists the first one that fails.
    bool NamesAcceptable(const std::string& original, const std::string& newName);
    // Lists the line's clash with an earlier entry of its kind; a rename chain into an existing
    // original ends the process.
    void CheckDuplicates(const std::string& original, const std::string& newName);
    // Appends the line's entry to the rename table.
    void Append(const std::string& original, const std::string& newName);
    // The path as the user chose it, for the messages.
    const char* Path() const { return path_.c_str(); }

    const std::string& path_;

    std::optional<ResourceKind> section_;
    unsigned lineNumber_ = 0;
    bool failed_ = false;
    bool sectionErrorShown_ = false;
    ClashIndex names_;
};

bool ConfigReader::Read(const std::vector<std::uint8_t>& data) {
    TextLines lines(data);
    std::string piece;
    while (lines.Next(piece)) {
        ++lineNumber_;
        // The line feed ends the line and is no part of it, also after a quote left open.
        if (!piece.empty() && piece.back() == '\n') piece.pop_back();
        // Checked before anything else, comments and blank lines too: a NUL would cut the line
        // short unseen.
        if (piece.find('\0') != std::string::npos) {
            PrintMessage("!ERROR: NUL character in the %s, line %u", Path(), lineNumber_);
            failed_ = true;
            continue;
        }
        ReadLine(piece.data());
    }
    return !failed_;
}

void ConfigReader::ReadLine(char* line) {
    CleanLine(line);
    if (*line == '\0') return;
    if (const auto kind = SectionHeader(line)) {
        section_ = *kind;
        sectionErrorShown_ = false;
        return;
    }
    std::string original;
    std::string newName;
    char* rest = CleanLine(ReadToken(line, &original));
    if (original.empty()) {
        PrintMessage("!ERROR: Missing filenames in the %s, line %u", Path(), lineNumber_);
        failed_ = true;
        return;
    }
    if (section_ == KIND_TEXTURES && HasTexturesPrefix(rest)) {
        rest += TEXTURES_PREFIX.size();
    }
    rest = CleanLine(ReadToken(rest, &newName));
    if (newName.empty()) {
        PrintMessage("!ERROR: Missing new filename in the %s, line %u", Path(), lineNumber_);
        failed_ = true;
        return;
    }
    if (*rest != '\0') {
        PrintMessage("!ERROR: Unrecognized part (%s) in the %s, line %u", rest, Path(), lineNumber_);
        failed_ = true;
        return;
    }
    if (!section_) {
        if (!sectionErrorShown_) {
            PrintMessage("!ERROR: Section has not been defined in the %s prior to line %u", Path(), lineNumber_);
            sectionErrorShown_ = true;
        }
        failed_ = true;
        return;
    }
    if (!NamesAcceptable(original, newName)) return;
    if (Cfg.count >= Cfg.capacity) FatalError("BUG!!! CFG array is too small to handle %s", Path());
    // Names are stored with the system's separator, so that the rename step, the meshes, the
    // plugins and the next scan of the folder all name a file alike.
    std::replace(original.begin(), original.end(), '/', '\\');
    std::replace(newName.begin(), newName.end(), '/', '\\');
    CheckDuplicates(original, newName);
    Append(original, newName);
}

bool ConfigReader::NamesAcceptable(const std::string& original, const std::string& newName) {
    // A name that stays as it is needs no room in a game's name field.
    if (section_ != KIND_TEXTURES && newName.size() >= SHORT_NAME_LIMIT && !SameStoredName(original, newName)) {
        PrintMessage("!ERROR: New filename must contain LESS than 32 characters in the %s, line %u", Path(),
                     lineNumber_);
    } else if (original.size() > LONGEST_NAME || newName.size() > LONGEST_NAME) {
        // Never cut: a shortened name would rename a different file or to a different name.
        PrintMessage("!ERROR: Filename is too long (more than 99 characters) in the %s, line %u", Path(),
                     lineNumber_);
    } else if (LeavesFolder(original) || LeavesFolder(newName)) {
        // The rename builds its target from the new name below the kind's folder.
        const std::string& bad = LeavesFolder(original) ? original : newName;
        PrintMessage("!ERROR: Filename %s leaves its folder in the %s, line %u", bad.c_str(), Path(), lineNumber_);
    } else {
        return true;
    }
    failed_ = true;
    return false;
}

void ConfigReader::CheckDuplicates(const std::string& original, const std::string& newName) {
    switch (names_.Find(*section_, original, newName)) {
        case Clash::None:
            return;
        case Clash::SameOriginal:
            PrintMessage("!ERROR: Duplicate original filename %s in the %s, line %u", original.c_str(), Path(),
                         lineNumber_);
            break;
        case Clash::SameNew:
            PrintMessage("!ERROR: Duplicate new filename %s in the %s, line %u", newName.c_str(), Path(),
                         lineNumber_);
            break;
        case Clash::OriginalUsedAsNew:
            PrintMessage("!ERROR: Original name %s has already been used as a new name in the %s, line %u",
                         original.c_str(), Path(), lineNumber_);
            break;
        case Clash::NewUsedAsOriginal:
            FatalError("New name %s has already been used as original in the %s, line %u", newName.c_str(), Path(),
                       lineNumber_);
    }
    failed_ = true;
}

void ConfigReader::Append(const std::string& original, const std::string& newName) {
    // Both names were checked to fit with their terminators.
    const std::uint32_t index = AppendCfgEntry(*section_, original, newName, lineNumber_);
    names_.Add(*section_, original, newName, index);
}

}  // namespace

char* ReadToken(char* position, std::string* name) {
    char* start = position;
    char* end = position;
    if (*position == '"') {
        start = ++end;
        while (*end != '\0' && *end != '"') ++end;
        position = *end == '"' ? end + 1 : end;
    } else {
        while (*end != '\0' && !IsBlank(*end)) ++end;
        position = end;
    }
    if (name != nullptr) name->assign(start, end);
    return position;
}

bool LoadConfigFile(const std::string& path) {
    Cfg.count = 0;
    std::vector<std::uint8_t> data;
    if (!platform::ReadWholeFile(path, data)) FatalError("%s", platform::CannotOpenMessage(path).c_str());
    ConfigReader reader(path);
    const bool ok = reader.Read(data);
    SortCfgTable();
    if (!ok) return false;
    PrintMessage("Loaded %d entries from %s\n\n", static_cast<int>(Cfg.count), path.c_str());
    return true;
}

}  // namespace zv
