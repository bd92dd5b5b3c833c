#pragma once
// The animation companions of a mesh: files that the game loads by the mesh's name rather than
// through a plugin field. For a mesh dir\name.nif they are dir\xname.nif (the skinned model),
// dir\xname.kf (its animation) and dir\name.kf (the animation of an animated object), each a
// file of the Meshes folder's NIF list. A mesh whose name does not end in ".nif" has none.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zv {

class FileList;

// How many companions a mesh can have.
inline constexpr std::size_t COMPANION_FORMS = 3;

// The names a mesh's companions have, spelled from the mesh's name: a small "x" before its file
// name (extension kept), and ".kf" in place of its 4-character extension, in the order
// xname.nif, xname.kf, name.kf (d2\n2.NIF gives d2\xn2.NIF, d2\xn2.kf, d2\n2.kf). None when the
// name does not end in ".nif" (any case).
std::optional<std::array<std::string, COMPANION_FORMS>> CompanionNames(std::string_view meshName);

// The big icon that the game shows for a magic effect's icon dir\name.ext: dir\b_name.ext (its
// ".dds" spelling found as for every icon). None for a name without a file name.
std::optional<std::string> BigIconName(std::string_view iconName);

// The companions among one set of mesh names (relative to the Meshes folder), found through one
// index of folded names: building it and each question take time linear in the answer.
class CompanionIndex {
public:
    // Indexes the names; a name's index is its position in the vector. The views must outlive
    // the index.
    explicit CompanionIndex(std::vector<std::string_view> names);
    // Indexes a folder list's relative paths by list index.
    explicit CompanionIndex(const FileList& meshes);

    // The companions of mesh i that are present, in the order xname.nif, xname.kf, name.kf.
    const std::vector<std::uint32_t>& CompanionsOf(std::uint32_t mesh) const;
    // The meshes that name i is a companion of, in index order (at most two: xa.kf belongs to
    // a.nif and to xa.nif).
    const std::vector<std::uint32_t>& OwnersOf(std::uint32_t name) const;
    // Whether name i is a companion of any mesh.
    bool IsCompanion(std::uint32_t name) const { return !OwnersOf(name).empty(); }
    // The index of a name (without regard to case), or nothing.
    std::optional<std::uint32_t> Find(std::string_view name) const;

private:
    void Build();

    std::vector<std::string_view> names_;
    std::unordered_map<std::string, std::uint32_t> byFoldedName_;  // the first of equal names
    std::vector<std::vector<std::uint32_t>> companions_;
    std::vector<std::vector<std::uint32_t>> owners_;
};

}  // namespace zv
