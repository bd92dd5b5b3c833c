/*
 * Derives the names of files that go with a mesh or an icon by rewriting the given name, and links
 * the meshes of one name list to those companions that the list holds. Both constructors fill
 * names_ and then run Build, which looks up each derived name through Find. Later questions only
 * read the finished tables, so names_ must not change after construction.
 */
#include "references/companions.h"

#include "platform/names.h"
#include "resources/file_list.h"

namespace zv {
namespace {

constexpr std::string_view MESH_EXTENSION = ".nif";
constexpr std::string_view ANIMATION_EXTENSION = ".kf";

std::vector<std::string_view> RelativePaths(const FileList& list) {
    std::vector<std::string_view> names;
    names.reserve(list.count());
    for (std::uint32_t i = 0; i < list.count(); ++i) names.push_back(list.RelativePath(i));
    return names;
}

}  // namespace

std::optional<std::array<std::string, COMPANION_FORMS>> CompanionNames(std::string_view meshName) {
    if (!EndsWithNoCase(meshName, MESH_EXTENSION)) return std::nullopt;
    const std::size_t slash = meshName.find_last_of("\\/");
    const std::size_t fileStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string folder(meshName.substr(0, fileStart));
    const std::string_view file = meshName.substr(fileStart);
    // The matched extension holds no separator, so it lies wholly within file and the subtraction
    // cannot wrap; for d2\n2.NIF, fileStart is 3 and the stem is n2.
    const std::string_view stem = file.substr(0, file.size() - MESH_EXTENSION.size());
    const std::string skinned = folder + "x" + std::string(file);
    std::string skinnedAnimation = folder + "x" + std::string(stem) + std::string(ANIMATION_EXTENSION);
    std::string animation = folder + std::string(stem) + std::string(ANIMATION_EXTENSION);
    return std::array<std::string, COMPANION_FORMS>{skinned, std::move(skinnedAnimation), std::move(animation)};
}

std::optional<std::string> BigIconName(std::string_view iconName) {
    const std::size_t slash = iconName.find_last_of("\\/");
    const std::size_t fileStart = slash == std::string_view::npos ? 0 : slash + 1;
    if (fileStart == iconName.size()) return std::nullopt;
    return std::string(iconName.substr(0, fileStart)) + "b_" + std::string(iconName.substr(fileStart));
}

CompanionIndex::CompanionIndex(std::vector<std::string_view> names) : names_(std::move(names)) { Build(); }

CompanionIndex::CompanionIndex(const FileList& meshes) : names_(RelativePaths(meshes)) { Build(); }

void CompanionIndex::Build() {
    const auto n = static_cast<std::uint32_t>(names_.size());
    byFoldedName_.reserve(n);
    // Every name must be indexed before the loop below, since a companion may stand later in the
    // list than its mesh. try_emplace keeps the first index of equal names, so a later duplicate
    // gets no owners.
    for (std::uint32_t i = 0; i < n; ++i) byFoldedName_.try_emplace(FoldedName(names_[i]), i);
    companions_.assign(n, {});
    owners_.assign(n, {});
    for (std::uint32_t i = 0; i < n; ++i) {
        const auto forms = CompanionNames(names_[i]);
        if (!forms) continue;
        for (const std::string& form : *forms) {
            const auto found = Find(form);
            if (!found) continue;
            companions_[i].push_back(*found);
            // With a.nif, xa.nif and xa.kf at 0, 1 and 2, companions_[0] becomes {1, 2},
            // companions_[1] {2} and owners_[2] {0, 1}; rising i keeps owners in index order.
            owners_[*found].push_back(i);
        }
    }
}

// An index outside the list makes at() throw std::out_of_range; the returned reference is valid
// only while the index lives.
const std::vector<std::uint32_t>& CompanionIndex::CompanionsOf(std::uint32_t mesh) const { return companions_.at(mesh); }

const std::vector<std::uint32_t>& CompanionIndex::OwnersOf(std::uint32_t name) const { return owners_.at(name); }

std::optional<std::uint32_t> CompanionIndex::Find(std::string_view name) const {
    const auto found = byFoldedName_.find(FoldedName(name));
    if (found == byFoldedName_.end()) return std::nullopt;
    return found->second;
}

}  // namespace zv
