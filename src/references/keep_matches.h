#pragma once
// Which keep line keeps which file: the patterns of the keep file (zorvalith.keep in the mod
// folder), whose files count as used although no plugin names them (files that only scripts
// place, say), and the rows they add to the reference table.
//
// One pattern a line, relative to the mod folder: Meshes\DDU\ballista_projectile.nif,
// Meshes\DU\DW\*crank*, Textures\splash\**. "*" is any run within one name, "?" one character
// other than a separator, "**" any run across folders; "/" or "\"; letters compared without
// regard to case.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// The keep file's name in the mod folder, as its messages name it.
inline constexpr const char* KEEP_FILE_NAME = "zorvalith.keep";

// One pattern of the keep file, ready to match stored paths.
class KeepPattern {
public:
    // The pattern as written (the trimmed line) and its line number.
    KeepPattern(std::string text, unsigned line);

    // Whether the pattern matches a whole stored path (Meshes\DU\a.nif).
    bool Matches(std::string_view storedPath) const;

    const std::string& text() const { return text_; }
    unsigned line() const { return line_; }

private:
    // One step of the pattern: a character, "?", "*", "**", or the branch in front of a part
    // that is "**" alone, which may pass over that part and its separator.
    enum class Token : std::uint8_t { Char, AnyOne, AnyInName, AnyAcross, NoFolder };
    struct Step {
        Token token;
        char folded;  // the character of a Char step, folded; separators as backslashes
    };

    std::string text_;
    unsigned line_;
    std::vector<Step> steps_;
};

// The patterns of the keep file, in line order.
class KeepList {
public:
    void Add(KeepPattern pattern) { patterns_.push_back(std::move(pattern)); }

    // The patterns that match a stored path, in line order.
    std::vector<const KeepPattern*> Matches(std::string_view storedPath) const;
    // Whether any pattern matches a stored path.
    bool Keeps(std::string_view storedPath) const;

    const std::vector<KeepPattern>& patterns() const { return patterns_; }
    bool empty() const { return patterns_.empty(); }

private:
    std::vector<KeepPattern> patterns_;
};

// One plugin row for every keep pattern that matches a file of the rename table (its stored path:
// folder\name), made as a plugin row is made: the keep file's name, KEEP, and the pattern as written.
void AddKeepReferences(const KeepList& keep, const std::string& folder);

}  // namespace zv
