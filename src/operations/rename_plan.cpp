#include "operations/rename_plan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "log/message_log.h"
#include "references/mesh_textures.h"
#include "work/scheduler.h"
#include "operations/format_faults.h"
#include "operations/keep_list.h"
#include "operations/emptied_folders.h"
#include "operations/path_text.h"
#include "platform/fs.h"
#include "platform/path_within.h"
#include "references/companions.h"
#include "references/resolved_entries.h"
#include "tables/cfg_table.h"

namespace zv {
namespace {

// For every kind and folded original name, the first entry in table order that renames the
// file; entries whose new name equals the original name byte for byte rename nothing, and so do
// those that change only the case of a folder on the way (the folder stays as it is).
std::unordered_map<std::string, std::uint32_t> IndexRenamingEntries() {
    std::unordered_map<std::string, std::uint32_t> index;
    index.reserve(Cfg.count);
    for (std::uint32_t i = 0; i < Cfg.count; ++i) {
        const CfgEntry& e = Cfg.entries[i];
        if (std::strcmp(e.originalName, e.newName) == 0) continue;
        if (EqualNoCase(e.originalName, e.newName) &&
            platform::LastComponent(e.originalName) == platform::LastComponent(e.newName))
            continue;
        index.emplace(KindNameKey(e.kind, e.originalName), i);  // keeps the first
    }
    return index;
}

// The folders of a target path that a move may have to create, from the top down: every
// prefix ending before a backslash after the first one (the list's own folder exists).
std::vector<std::string> TargetFolders(const std::string& target) {
    std::vector<std::string> folders;
    const std::size_t last = target.rfind('\\');
    const std::size_t first = target.find('\\');
    if (last == std::string::npos || last == first) return folders;
    for (std::size_t pos = target.find('\\', first + 1); pos != std::string::npos && pos <= last;
         pos = target.find('\\', pos + 1))
        folders.push_back(target.substr(0, pos));
    return folders;
}

// What lies on disk, listed once per folder and compared without regard to case. A target is
// looked up in its folder's listing rather than resolved on its own, which on a case-sensitive
// file system would list the folder again for every missing target; a folder that its parent's
// listing does not hold in any spelling is known to be missing without asking the system, which
// would list the parent again to find it in another spelling.
class DiskEntries {
public:
    enum class Found { Nothing, File, Folder };

    // What the path names on disk.
    Found Find(const std::string& path) {
        const std::size_t slash = path.rfind('\\');
        const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
        const Names& names = Listing(folder).names;
        const auto found = names.find(FoldedName(std::string_view(path).substr(slash + 1)));
        if (found == names.end()) return Found::Nothing;
        return found->second ? Found::Folder : Found::File;
    }

    // Whether the folder (a trailing separator allowed) is known to have no entry in any spelling:
    // its parent was listed and holds nothing of its name.
    bool Missing(std::string_view folder) {
        while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.remove_suffix(1);
        const std::size_t slash = folder.find_last_of("\\/");
        const std::string_view name = slash == std::string_view::npos ? folder : folder.substr(slash + 1);
        if (name.empty() || name == "." || name == "..") return false;
        const std::string parentFolder = slash == std::string_view::npos ? "." : std::string(folder.substr(0, slash));
        const Listed& parent = Listing(parentFolder);
        return parent.listed && !parent.names.contains(FoldedName(name));
    }

private:
    // Folded entry name to whether it is a folder.
    using Names = std::unordered_map<std::string, bool>;
    struct Listed {
        Names names;          // empty for a folder that is missing or cannot be listed
        bool listed = false;  // the system listed it
    };

    const Listed& Listing(const std::string& folder) {
        const std::string key = FoldedName(folder);
        if (const auto known = listings_.find(key); known != listings_.end()) return known->second;
        Listed listing;
        if (!Missing(folder)) {
            if (const auto entries = platform::ListDirectory(folder)) {
                listing.listed = true;
                for (const platform::DirEntry& entry : *entries)
                    listing.names.emplace(FoldedName(entry.name), entry.isDirectory);
            }
        }
        return listings_.insert_or_assign(key, std::move(listing)).first->second;
    }

    std::unordered_map<std::string, Listed> listings_;
};

// The target of a file: the list's folder and the new name, every separator a backslash. A new
// name that changes only the case of the file's name keeps the folders as the file has them.
std::string TargetPath(const std::string& folder, const char* newName, std::string_view from = {}) {
    std::string target = folder + "\\" + newName;
    std::replace(target.begin(), target.end(), '/', '\\');
    if (!from.empty() && EqualNoCase(target, from))
        target = platform::ParentOf(from) + std::string(platform::LastComponent(target));
    return target;
}

// The case twins of a folder list: files whose stored paths differ only in case. The game loads
// one of them, and an entry names both alike, so neither can move without the other taking its
// place or its target: a move of one is refused.
class CaseTwins {
public:
    explicit CaseTwins(const FileList& list) : list_(list) {
        std::unordered_map<std::string, std::uint32_t> first;  // folded path, first index
        for (std::uint32_t i = 0; i < list.count(); ++i) {
            const auto [known, isNew] = first.try_emplace(FoldedName(*list.Item(i)), i);
            if (isNew) continue;
            twinOf_.emplace(i, known->second);
            twinOf_.try_emplace(known->second, i);
        }
    }

    // Ends the run when the file at an index of the list has a case twin. The refusal names
    // first the twin that the entry spells as it is stored (the name its line gives), whichever
    // of the two the list holds first.
    void RefuseMove(std::uint32_t index, std::string_view named) const {
        const auto twin = twinOf_.find(index);
        if (twin == twinOf_.end()) return;
        std::uint32_t moved = index;
        std::uint32_t other = twin->second;
        if (list_.RelativePath(other) == named && list_.RelativePath(moved) != named) std::swap(moved, other);
        FatalError("Cannot rename %s apart from its case twin %s", list_.Item(moved)->c_str(),
                   list_.Item(other)->c_str());
    }

private:
    const FileList& list_;
    std::unordered_map<std::uint32_t, std::uint32_t> twinOf_;  // each twin to one other
};

// Plans the moves of the three steps and keeps track of what the planned moves take.
class MovePlanner {
public:
    explicit MovePlanner(DiskEntries& disk) : entries_(IndexRenamingEntries()), disk_(disk) {}

    // Gives the icon list's big icons: each magic effect's icon (by list index) to its big icon.
    void SetBigIcons(const std::unordered_map<std::uint32_t, std::uint32_t>& bigOf) {
        bigOf_ = bigOf;
        for (const auto& [icon, big] : bigOf) ownerOf_.try_emplace(big, icon);
    }

    // The moves of one folder list by the entries of its kind, in list order. A big icon moves
    // with its icon, right after it, to the name derived from the icon's new one.
    MoveStep PlanFolder(const FileList& list, ResourceKind kind, const char* label) {
        MoveStep step{&list, label, {}};
        const CaseTwins twins(list);
        const bool icons = kind == KIND_ICONS;
        for (std::uint32_t i = 0; i < list.count(); ++i) {
            if (icons && ownerOf_.contains(i)) {
                CheckBigIconEntry(list, i);
                continue;
            }
            const auto found = entries_.find(KindNameKey(kind, list.RelativePath(i)));
            if (found == entries_.end()) continue;
            twins.RefuseMove(i, Cfg.entries[found->second].originalName);
            const char* newName = Cfg.entries[found->second].newName;
            PlannedMove move{i, found->second, *list.Item(i), TargetPath(list.folder, newName, *list.Item(i)), {},
                             newName};
            Take(move);
            step.moves.push_back(std::move(move));
            if (!icons) continue;
            if (const auto big = bigOf_.find(i); big != bigOf_.end()) {
                const std::string name = DerivedBigIcon(newName, list.RelativePath(big->second));
                PlannedMove bigMove{big->second, RenamingEntry(KIND_ICONS, list.RelativePath(big->second)),
                                    *list.Item(big->second), TargetPath(list.folder, name.c_str()), {}, name};
                Take(bigMove);
                step.moves.push_back(std::move(bigMove));
            }
        }
        return step;
    }

    // Gives each companion that will move with its mesh the entry that the configuration could
    // have given it, one that renames it to the derived name, so that every plugin naming the
    // companion is rewritten with it. A companion without an entry gets one (line 0); an entry
    // that keeps its name or gives the derived name up to case takes the derived spelling. Any
    // other entry is left for the check at the companion's place in the list. Runs before any
    // move is planned: the table is sorted again, and entry indices change.
    void AddCompanionEntries(const FileList& list, const CompanionIndex& companions) {
        std::vector<std::pair<std::uint32_t, std::string>> moving;  // companion, derived name
        for (std::uint32_t i = 0; i < list.count(); ++i) {
            if (companions.IsCompanion(i)) continue;
            const std::optional<std::uint32_t> entry = RenamingEntry(KIND_MESHES, list.RelativePath(i));
            if (!entry) continue;
            const auto derived = CompanionNames(Cfg.entries[*entry].newName);
            if (!derived) continue;
            ForEachCompanionMove(list, companions, i, *derived,
                                 [&moving](std::uint32_t companion, const std::string& name) {
                                     moving.emplace_back(companion, name);
                                 });
        }
        // Every lookup comes before the first new entry: the table is sorted only then.
        std::vector<std::pair<std::string_view, const std::string*>> added;
        bool changed = false;
        for (const auto& [companion, name] : moving) {
            const std::string_view original = list.RelativePath(companion);
            if (original.size() >= CFG_NAME_SIZE || name.size() >= CFG_NAME_SIZE) continue;  // no entry holds it
            const std::uint32_t known = FindCfgEntry(KIND_MESHES, original);
            if (known >= Cfg.count) {
                added.emplace_back(original, &name);
                continue;
            }
            CfgEntry& e = Cfg.entries[known];
            if (!EqualNoCase(e.newName, name) && !EqualNoCase(e.originalName, e.newName)) continue;
            std::memcpy(e.newName, name.c_str(), name.size() + 1);
            changed = true;
        }
        // Beyond the table's capacity if need be: it bounds what a configuration holds, and these
        // are at most three per entry.
        for (const auto& [original, name] : added) AppendCfgEntry(KIND_MESHES, original, *name);
        if (!added.empty()) SortCfgTable();
        if (changed || !added.empty()) entries_ = IndexRenamingEntries();
    }

    // The moves of the mesh list: each mesh by its entry, its animation companions right after
    // it to the names derived from its new one. A companion never moves by an entry of its own;
    // such an entry is checked at the companion's place in the list.
    MoveStep PlanMeshes(const FileList& list, const CompanionIndex& companions, const char* label) {
        MoveStep step{&list, label, {}};
        const CaseTwins twins(list);
        for (std::uint32_t i = 0; i < list.count(); ++i) {
            if (companions.IsCompanion(i)) {
                CheckCompanionEntry(list, companions, i);
                continue;
            }
            const std::optional<std::uint32_t> entry = RenamingEntry(KIND_MESHES, list.RelativePath(i));
            if (!entry) continue;
            twins.RefuseMove(i, Cfg.entries[*entry].originalName);
            const char* newName = Cfg.entries[*entry].newName;
            PlannedMove move{i, entry, *list.Item(i), TargetPath(list.folder, newName, *list.Item(i)), {}, newName};
            const auto derived = CompanionNames(newName);
            move.companionsStay = !derived && !companions.CompanionsOf(i).empty();
            Take(move);
            step.moves.push_back(std::move(move));
            if (derived) PlanCompanions(list, companions, i, *derived, step);
        }
        return step;
    }

private:
    // The first entry of a kind in table order that renames the file of that name.
    std::optional<std::uint32_t> RenamingEntry(ResourceKind kind, std::string_view name) const {
        const auto found = entries_.find(KindNameKey(kind, name));
        if (found == entries_.end()) return std::nullopt;
        return found->second;
    }

    // Calls move(companion, derived name) for each present companion of a mesh, in the order
    // xname.nif, xname.kf, name.kf, with the name derived from the mesh's new name.
    template <typename Move>
    static void ForEachCompanionMove(const FileList& list, const CompanionIndex& companions, std::uint32_t mesh,
                                     const std::array<std::string, COMPANION_FORMS>& derived, Move move) {
        const auto forms = CompanionNames(list.RelativePath(mesh));
        if (!forms) return;  // a mesh that is no .nif has no companions
        for (std::size_t form = 0; form < COMPANION_FORMS; ++form)
            if (const std::optional<std::uint32_t> companion = companions.Find((*forms)[form]))
                move(*companion, derived[form]);
    }

    // The moves of a mesh's companions, each to the name derived from the mesh's new name. The
    // companion's entry (its own or the one AddCompanionEntries gave it) counts the move.
    void PlanCompanions(const FileList& list, const CompanionIndex& companions, std::uint32_t mesh,
                        const std::array<std::string, COMPANION_FORMS>& derived, MoveStep& step) {
        ForEachCompanionMove(list, companions, mesh, derived, [&](std::uint32_t companion, const std::string& name) {
            PlannedMove move{companion, RenamingEntry(KIND_MESHES, list.RelativePath(companion)),
                             *list.Item(companion), TargetPath(list.folder, name.c_str()), {}, name};
            Take(move);
            step.moves.push_back(std::move(move));
        });
    }

    // Ends the run unless a companion's own entry, if it has one, gives exactly the name that
    // its moving mesh derives for it. The refusal names the owner that moves, else the first.
    void CheckCompanionEntry(const FileList& list, const CompanionIndex& companions, std::uint32_t companion) {
        const std::string_view name = list.RelativePath(companion);
        const std::optional<std::uint32_t> entry = RenamingEntry(KIND_MESHES, name);
        if (!entry) return;
        const std::vector<std::uint32_t>& owners = companions.OwnersOf(companion);
        std::uint32_t named = owners.front();
        for (const std::uint32_t owner : owners) {
            if (companions.IsCompanion(owner)) continue;  // a companion's companions do not move
            const std::optional<std::uint32_t> ownerEntry = RenamingEntry(KIND_MESHES, list.RelativePath(owner));
            if (!ownerEntry) continue;
            named = owner;
            if (DerivedName(list.RelativePath(owner), Cfg.entries[*ownerEntry].newName, name) ==
                FoldedName(Cfg.entries[*entry].newName))
                return;
            break;
        }
        FatalError("Cannot rename %s apart from its mesh %s", list.Item(companion)->c_str(), list.Item(named)->c_str());
    }

    // The name a big icon moves to with its icon: "b_" before the icon's new file name, the big
    // icon's own extension kept (a .dds big icon of a .tga icon stays .dds).
    static std::string DerivedBigIcon(std::string_view iconNewName, std::string_view bigName) {
        const std::size_t fileStart = iconNewName.find_last_of("\\/") + 1;  // 0 without a folder
        std::string_view stem = iconNewName;
        if (const std::size_t dot = stem.rfind('.'); dot != std::string_view::npos && dot >= fileStart)
            stem = stem.substr(0, dot);
        const std::size_t bigFile = bigName.find_last_of("\\/") + 1;
        const std::size_t bigDot = bigName.rfind('.');
        const std::string_view extension =
            bigDot != std::string_view::npos && bigDot >= bigFile ? bigName.substr(bigDot) : std::string_view();
        return std::string(stem.substr(0, fileStart)) + "b_" + std::string(stem.substr(fileStart)) +
               std::string(extension);
    }

    // Ends the run unless a big icon's own entry, if it has one, gives exactly the name that its
    // moving icon derives for it.
    void CheckBigIconEntry(const FileList& list, std::uint32_t big) const {
        const std::optional<std::uint32_t> entry = RenamingEntry(KIND_ICONS, list.RelativePath(big));
        if (!entry) return;
        const std::uint32_t icon = ownerOf_.at(big);
        if (const std::optional<std::uint32_t> iconEntry = RenamingEntry(KIND_ICONS, list.RelativePath(icon)))
            if (EqualNoCase(DerivedBigIcon(Cfg.entries[*iconEntry].newName, list.RelativePath(big)),
                            Cfg.entries[*entry].newName))
                return;
        FatalError("Cannot rename %s apart from its icon %s", list.Item(big)->c_str(), list.Item(icon)->c_str());
    }

    // The folded name that a mesh moving to newName derives for one of its companions; empty when
    // the new name derives none.
    static std::string DerivedName(std::string_view mesh, const char* newName, std::string_view companion) {
        const auto forms = CompanionNames(mesh);
        const auto derived = CompanionNames(newName);
        if (!forms || !derived) return {};
        for (std::size_t form = 0; form < COMPANION_FORMS; ++form)
            if (EqualNoCase((*forms)[form], companion)) return FoldedName((*derived)[form]);
        return {};
    }

    // Ends the run unless the move can be made after the moves planned before it; notes the
    // folders it has to create.
    void Take(PlannedMove& move) {
        const std::string key = FoldedName(move.target);
        // A change of case only: the file takes its own place under a new spelling.
        if (key == FoldedName(move.from)) {
            if (!files_.insert(key).second) FatalError("Cannot rename %s into %s", move.from.c_str(), move.target.c_str());
            return;
        }
        bool free = disk_.Find(move.target) == DiskEntries::Found::Nothing && !files_.contains(key) &&
                    !folders_.contains(key);
        const std::vector<std::string> levels = TargetFolders(move.target);
        for (const std::string& level : levels) {
            if (files_.contains(FoldedName(level)) || disk_.Find(level) == DiskEntries::Found::File) free = false;
        }
        if (!free) FatalError("Cannot rename %s into %s", move.from.c_str(), move.target.c_str());
        files_.insert(key);
        for (const std::string& level : levels) {
            const bool planned = !folders_.insert(FoldedName(level)).second;
            if (!planned && disk_.Find(level) == DiskEntries::Found::Nothing) move.newFolders.push_back(level);
        }
    }

    std::unordered_map<std::string, std::uint32_t> entries_;
    std::unordered_map<std::uint32_t, std::uint32_t> bigOf_;    // icon list index -> its big icon
    std::unordered_map<std::uint32_t, std::uint32_t> ownerOf_;  // big icon -> its icon
    DiskEntries& disk_;
    std::unordered_set<std::string> files_;    // targets taken by planned moves, folded
    std::unordered_set<std::string> folders_;  // folders that planned moves need, folded
};

// Reads every mesh once, on several threads, taken in list order: what the rename does to it,
// and the content hashes of the meshes it rewrites or moves. The calling thread runs beside()
// meanwhile, before it takes the first mesh.
void PlanMeshRewrites(const FileList& meshes, RenamePlan& plan, const std::function<void()>& beside) {
    std::unordered_map<std::uint32_t, PlannedMove*> moved;  // by mesh list index
    for (PlannedMove& move : plan.meshes.moves) moved.emplace(move.item, &move);
    struct MeshRead {
        MeshTextures textures;
        std::optional<ContentHash> hash;  // of a mesh rewritten or moved
        std::string native;               // of a mesh rewritten
        bool replaceable = true;
    };
    plan.meshTextures.reserve(meshes.count());
    std::vector<std::optional<MeshRead>> reads(meshes.count());
    RunInOrder(
        meshes.count(),
        [&](std::size_t i) {
            std::vector<std::uint8_t> data;
            const std::string& path = *meshes.Item(static_cast<std::uint32_t>(i));
            MeshRead read{ReadMeshTextures(path, data), std::nullopt, {}, true};
            if (read.textures.Rewritten() || moved.contains(static_cast<std::uint32_t>(i))) read.hash = HashBytes(data);
            // What the check and the writes ask of a mesh to rewrite is asked here, on the workers.
            if (read.textures.Rewritten()) {
                read.native = platform::NativePath(path);
                read.replaceable = platform::CanReplace(path);
            }
            reads[i].emplace(std::move(read));
        },
        [&](std::size_t i) {
            if (i == 0) beside();
        },
        [&](std::size_t i) {
            MeshRead& read = *reads[i];
            const auto item = static_cast<std::uint32_t>(i);
            if (read.textures.Rewritten())
                plan.meshRewrites.push_back({*meshes.Item(item), read.textures.Changes(), *read.hash,
                                             std::move(read.native), read.replaceable});
            if (const auto move = moved.find(item); move != moved.end()) move->second->before = read.hash;
            plan.meshTextures.push_back(std::move(read.textures));
            reads[i].reset();
        });
    if (meshes.count() == 0) beside();
}

// The plugins whose resource names change, in list order, with their content hashes; each is
// read whole and checked, one after the other (one plugin held at a time). The last one is kept
// as read for its write: no plugin is read after it.
void PlanPluginRewrites(const FileList& plugins, RenamePlan& plan) {
    const std::string folderPrefix(FolderPathPrefix(KIND_PLUGINS));  // as the plugin updater is handed it
    for (std::uint32_t i = 0; i < plugins.count(); ++i) {
        PluginUpdatePlan update = PlanPluginUpdate(
            folderPrefix, FileNameOf(*plugins.Item(i)),
            [&plan](std::span<const std::uint8_t> bytes) { plan.pluginHashes.push_back(HashBytes(bytes)); },
            i + 1 == plugins.count());
        if (!update.changes.empty()) plan.pluginRewrites.push_back(std::move(update));
    }
}

// The folder part of a stored path ("." for a bare name).
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The folder checks of the pre-change check, each folder asked once: whether the rename may
// change it, and whether a target stays in the mod folder. Folders that the listings show to be
// missing are passed over without asking the system.
class FolderChecks {
public:
    explicit FolderChecks(DiskEntries& disk) : disk_(disk) {}

    // Why files cannot be made or removed in the folder, or nothing.
    const std::optional<std::string>& WriteProblem(const std::string& folder) {
        const auto [it, inserted] = writable_.try_emplace(FoldedName(folder));
        if (inserted) it->second = platform::FolderWriteProblem(folder);
        return it->second;
    }

    // Ends the run unless every move of the step can be made: its target's nearest existing
    // folder lies, as the system resolves it, in the mod folder or in the step's own folder
    // (which may be a link), and that folder and the moved file's folder can be changed.
    void CheckMoves(const MoveStep& step) {
        for (const PlannedMove& move : step.moves) {
            const std::optional<std::string>& nearest = TargetFolder(move.target, step.list->folder);
            if (!nearest) FatalError("Cannot rename %s into %s", move.from.c_str(), move.target.c_str());
            for (const std::string& folder : {FolderOf(move.from), *nearest})
                if (const auto& problem = WriteProblem(folder))
                    FatalErrorBecause(*problem, "Cannot rename %s into %s", move.from.c_str(), move.target.c_str());
        }
    }

private:
    // The nearest existing folder of a target that stays, as the system resolves it, in the mod
    // folder or in its list's folder; nothing for a target that does not. Both depend on the
    // target's folder alone: asked once per folder, not once per target, and whether a folder lies
    // within another once per pair.
    const std::optional<std::string>& TargetFolder(const std::string& target, const std::string& listFolder) {
        const auto [it, inserted] = targets_.try_emplace(platform::ParentOf(target) + '\n' + listFolder);
        if (inserted) {
            const auto missing = [this](std::string_view folder) { return disk_.Missing(folder); };
            std::optional<std::string> nearest = platform::NearestExistingFolder(target, missing);
            if (nearest && (LiesWithin(*nearest, ".") || LiesWithin(*nearest, listFolder)))
                it->second = std::move(nearest);
        }
        return it->second;
    }

    // Whether an existing folder lies within another as the system resolves both.
    bool LiesWithin(const std::string& existingFolder, const std::string& folder) {
        const auto [it, inserted] = within_.try_emplace(existingFolder + '\n' + folder);
        if (inserted) {
            const std::string folders[] = {folder};
            it->second = platform::FolderLiesWithin(existingFolder, folders);
        }
        return it->second;
    }

    DiskEntries& disk_;
    std::unordered_map<std::string, std::optional<std::string>> targets_;  // by target folder and list folder
    std::unordered_map<std::string, std::optional<std::string>> writable_;  // by folded folder
    std::unordered_map<std::string, bool> within_;  // by existing folder and folder
};

// Adds every file of a list to a set of kind-and-name keys.
void AddKeys(std::unordered_set<std::string>& keys, const FileList& list, ResourceKind kind) {
    for (std::uint32_t i = 0; i < list.count(); ++i) keys.insert(KindNameKey(kind, list.RelativePath(i)));
}

// The files of the lists, each by its path below its folder.
ListedOrEntryLookup ListedFiles(const RenameLists& lists) {
    ListedOrEntryLookup files;
    const std::pair<ResourceKind, const FileList*> folders[] = {{KIND_TEXTURES, &lists.textures},
                                                                {KIND_ICONS, &lists.icons},
                                                                {KIND_MESHES, &lists.meshes},
                                                                {KIND_BOOKART, &lists.bookArt},
                                                                {KIND_SOUND, &lists.sound}};
    for (const auto& [kind, list] : folders)
        for (std::uint32_t i = 0; i < list->count(); ++i) files.AddFile(kind, list->RelativePath(i));
    return files;
}

// Whether the rename table moves any icon.
bool MovesIcons() {
    for (std::uint32_t i = 0; i < Cfg.count; ++i)
        if (Cfg.entries[i].kind == KIND_ICONS && !EqualNoCase(Cfg.entries[i].originalName, Cfg.entries[i].newName))
            return true;
    return false;
}

// The big icons among the icon list: the index of each icon that a magic effect (MGEF) names to
// the index of its big icon, both found as the game finds them. Read from the plugins only when
// the rename moves an icon.
std::unordered_map<std::uint32_t, std::uint32_t> BigIconsOf(const RenameLists& lists, const ResourceLookup& files) {
    std::unordered_map<std::uint32_t, std::uint32_t> bigOf;
    if (!MovesIcons()) return bigOf;
    std::unordered_map<std::string, std::uint32_t> byName;  // folded path below Icons
    for (std::uint32_t i = 0; i < lists.icons.count(); ++i) byName.try_emplace(FoldedName(lists.icons.RelativePath(i)), i);
    const auto indexOf = [&](std::string_view name) -> std::optional<std::uint32_t> {
        const std::optional<ResolvedName> file = ResolveResourceName(KIND_ICONS, name, files);
        if (!file) return std::nullopt;
        const auto found = byName.find(FoldedName(file->path));
        return found == byName.end() ? std::nullopt : std::optional(found->second);
    };
    std::vector<PluginPath> plugins;
    for (std::uint32_t i = 0; i < lists.plugins.count(); ++i)
        plugins.push_back({std::string(FolderPathPrefix(KIND_PLUGINS)), FileNameOf(*lists.plugins.Item(i))});
    ReadPluginResourceNames(plugins, [&](std::size_t, const PluginResourceNames& names) {
        names.ForEach([&](const PluginResourceName& name) {
            if (name.recordType != "MGEF" || name.field != "ITEX") return;
            const std::optional<std::string> bigName = BigIconName(name.name);
            if (!bigName) return;
            const std::optional<std::uint32_t> icon = indexOf(name.name);
            const std::optional<std::uint32_t> big = indexOf(*bigName);
            if (icon && big && *icon != *big && !bigOf.contains(*big)) bigOf.try_emplace(*icon, *big);
        });
    });
    return bigOf;
}

// Warns, in configuration line order, of every entry that would rename a file that its kind's
// list does not hold.
void WarnUnmatchedEntries(const RenameLists& lists) {
    std::unordered_set<std::string> files;
    AddKeys(files, lists.textures, KIND_TEXTURES);
    AddKeys(files, lists.icons, KIND_ICONS);
    AddKeys(files, lists.meshes, KIND_MESHES);
    AddKeys(files, lists.bookArt, KIND_BOOKART);
    AddKeys(files, lists.sound, KIND_SOUND);
    std::vector<const CfgEntry*> unmatched;
    for (std::uint32_t i = 0; i < Cfg.count; ++i) {
        const CfgEntry& e = Cfg.entries[i];
        if (!IsIdentityEntry(e) && !files.contains(KindNameKey(e.kind, e.originalName))) unmatched.push_back(&e);
    }
    std::sort(unmatched.begin(), unmatched.end(), [](const CfgEntry* a, const CfgEntry* b) { return a->line < b->line; });
    for (const CfgEntry* e : unmatched) {
        PrintMessage("!WARNING! No file %s to rename (line %u)", e->originalName, e->line);
        PrintMessage("WARNING! No file %s to rename (line %u)\n", e->originalName, e->line);
    }
}

}  // namespace

namespace {

// The pre-change check over the listings that planned the moves.
void CheckBeforeChange(const RenamePlan& plan, DiskEntries& disk);
std::vector<std::string> KeepLinesFollowing(const RenamePlan& plan);
std::vector<std::string> FoldersLeftEmpty(const RenamePlan& plan);

}  // namespace

RenamePlan PlanRename(const RenameLists& lists, bool hashMoves) {
    WarnUnmatchedEntries(lists);
    // The names of meshes and plugins are resolved as the game resolves them, against the files
    // as they are before the run and the names that the table renames.
    const ListedOrEntryLookup files = ListedFiles(lists);
    const ResolvingScope resolving(files);
    DiskEntries disk;
    MovePlanner planner(disk);
    const CompanionIndex companions(lists.meshes);
    planner.AddCompanionEntries(lists.meshes, companions);
    RenamePlan plan;
    plan.textures = planner.PlanFolder(lists.textures, KIND_TEXTURES, "texture files");
    planner.SetBigIcons(BigIconsOf(lists, files));
    plan.icons = planner.PlanFolder(lists.icons, KIND_ICONS, "icon files");
    if (platform::IsDirectory(FolderOf(KIND_BOOKART).name))
        plan.bookArt = planner.PlanFolder(lists.bookArt, KIND_BOOKART, "book art files");
    if (platform::IsDirectory(FolderOf(KIND_SOUND).name))
        plan.sound = planner.PlanFolder(lists.sound, KIND_SOUND, "sound files");
    // The moved textures, icons, book art and sounds are hashed meanwhile (the meshes are as they
    // are read).
    std::vector<PlannedMove*> unread;
    if (hashMoves) {
        for (MoveStep* step : {&plan.textures, &plan.icons, &plan.bookArt, &plan.sound})
            for (PlannedMove& move : step->moves) unread.push_back(&move);
    }
    WorkAhead hashes(unread.size(), [&unread](std::size_t i) {
        if (const auto hash = HashFile(unread[i]->from)) unread[i]->before = *hash;
    });
    plan.meshes = planner.PlanMeshes(lists.meshes, companions, "mesh files");
    // The plugins are read on this thread while the workers read the meshes; what reading a
    // plugin reports comes after every mesh, at its turn, as when they are read in turn.
    std::optional<CapturedFault> pluginFault;
    PlanMeshRewrites(lists.meshes, plan,
                     [&] { pluginFault = CaptureFault([&] { ReportingFormatErrors([&] { PlanPluginRewrites(lists.plugins, plan); }); }); });
    if (pluginFault) RaiseCapturedFault(*pluginFault);
    CheckBeforeChange(plan, disk);
    plan.keepLines = KeepLinesFollowing(plan);
    plan.emptied = FoldersLeftEmpty(plan);
    for (std::size_t i = 0; i < unread.size(); ++i) hashes.Wait(i);
    return plan;
}

void CheckBeforeChange(const RenamePlan& plan) {
    DiskEntries disk;
    CheckBeforeChange(plan, disk);
}

namespace {

// The keep lines that follow the plan's moves: the new name of each moved file that the keep file
// keeps and would keep no more, once each, in move order. A keep file with errors is a refusal.
std::vector<std::string> KeepLinesFollowing(const RenamePlan& plan) {
    const std::optional<KeepList> keep = LoadKeepFile();
    if (!keep) FatalError("Cannot rename: the keep file %s has errors", KEEP_FILE_NAME);
    std::vector<std::string> lines;
    if (keep->empty()) return lines;
    std::unordered_set<std::string> added;  // folded
    for (const MoveStep* step : {&plan.textures, &plan.icons, &plan.meshes, &plan.bookArt, &plan.sound})
        for (const PlannedMove& move : step->moves)
            if (keep->Keeps(move.from) && !keep->Keeps(move.target) && added.insert(FoldedName(move.target)).second)
                lines.push_back(move.target);
    return lines;
}

// The folders on the way to the moved files below their resource folders that hold nothing once
// every move is made: no file that stays, no target, no folder that is not left empty too.
std::vector<std::string> FoldersLeftEmpty(const RenamePlan& plan) {
    std::unordered_set<std::string> leaving;  // folded paths that the moves take away
    std::unordered_set<std::string> arriving; // folded targets and every folder on their way
    std::map<std::string, std::string> candidates;  // folded to spelled
    for (const MoveStep* step : {&plan.textures, &plan.icons, &plan.meshes, &plan.bookArt, &plan.sound}) {
        for (const PlannedMove& move : step->moves) {
            leaving.insert(FoldedName(move.from));
            const std::string target = FoldedName(move.target);
            arriving.insert(target);
            for (std::size_t cut = target.find('\\'); cut != std::string::npos; cut = target.find('\\', cut + 1))
                arriving.insert(target.substr(0, cut));
            AddFoldersBelowTop(move.from, candidates);
        }
    }
    return LeftEmptyAmong(
        candidates,
        [&](const platform::DirEntry& entry, const std::string& path) {
            return entry.type == platform::EntryType::File && leaving.contains(FoldedName(path)) &&
                   !arriving.contains(FoldedName(path));
        },
        [&](const std::string& folded) { return arriving.contains(folded); });
}

// Ends the run when a plugin field or book-art tag names a file that moves and cannot take its
// new name: the file would move and the plugin name a file that is no more. Every such place is
// listed first, in the list and the log.
void RefuseUnwritableReferences(const RenamePlan& plan) {
    std::uint32_t unwritable = 0;
    for (const PluginUpdatePlan& plugin : plan.pluginRewrites) {
        for (const PluginNameChange& c : plugin.changes) {
            if (!c.tooLong) continue;
            ++unwritable;
            const std::string line = FormatText(
                "ERROR: %s: %s %s %.*s cannot take the new name %s of %s (%zu characters; at most 31)",
                plugin.path.c_str(), c.recordType.c_str(), c.recordName.c_str(), static_cast<int>(c.field.size()),
                c.field.data(), c.newName.data(), c.oldName.c_str(), c.newName.size());
            AddLogLine(line);  // as it is: a cleaned line would end at the semicolon
            WriteToCurrentFile(line + "\n");
        }
    }
    if (unwritable > 0) FatalError("Cannot rename: %u references could not take their new names", unwritable);
}

void CheckBeforeChange(const RenamePlan& plan, DiskEntries& disk) {
    RefuseUnwritableReferences(plan);
    FolderChecks folders(disk);
    folders.CheckMoves(plan.textures);
    for (const MeshRewrite& mesh : plan.meshRewrites) {
        if (!mesh.replaceable) FatalError("Cannot open file %s", mesh.path.c_str());
        if (const auto problem = folders.WriteProblem(FolderOf(mesh.path)))
            FatalErrorBecause(*problem, "Cannot open file %s", mesh.path.c_str());
    }
    folders.CheckMoves(plan.icons);
    folders.CheckMoves(plan.meshes);
    folders.CheckMoves(plan.bookArt);
    folders.CheckMoves(plan.sound);
    for (const PluginUpdatePlan& plugin : plan.pluginRewrites)
        if (const auto problem = folders.WriteProblem(FolderOf(plugin.path)))
            FatalErrorBecause(*problem, "Cannot write file %s", plugin.path.c_str());
}

}  // namespace

std::vector<std::string> PlannedFolders(const RenamePlan& plan) {
    std::vector<std::string> folders;
    for (const MoveStep* step : {&plan.textures, &plan.icons, &plan.meshes, &plan.bookArt, &plan.sound})
        for (const PlannedMove& move : step->moves)
            folders.insert(folders.end(), move.newFolders.begin(), move.newFolders.end());
    return folders;
}

}  // namespace zv
