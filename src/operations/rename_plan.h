#pragma once
// The rename plan: everything a rename will do, worked out whole before the first change. One
// function plans; the preview prints the plan, the rename carries it out, the journal records it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "operations/content_hash.h"
#include "operations/mod_lists.h"
#include "references/mesh_textures.h"
#include "references/plugin_refs.h"
#include "resources/file_list.h"
#include "resources/nif_textures.h"

namespace zv {

// The folder lists of a rename, walked once before anything moves: they keep the paths the files
// have before the run. BookArt and Sound are empty where the mod has none.
struct RenameLists : ModLists {
    FileList bookArt = ListFolder(KIND_BOOKART);
    FileList sound = ListFolder(KIND_SOUND);
};

// One file of a folder list that the rename table moves. An animation companion of a mesh moves
// with its mesh, right after it, to the name derived from the mesh's new name.
struct PlannedMove {
    std::uint32_t item;                  // the file's index in its folder list
    std::optional<std::uint32_t> entry;  // the rename table entry that counts the move (a
                                         // companion without an entry of its own has none)
    std::string from;     // the file's stored path, for example Textures\a.dds
    std::string target;   // the list's folder, a backslash and the new name
    std::vector<std::string> newFolders;  // folders this move creates first, from the top down
    std::string newName;  // the new name relative to the folder, as the log shows it
    bool companionsStay = false;  // a mesh moved to another extension: its companions keep their names
    std::optional<ContentHash> before = std::nullopt;  // the content hash, when the plan has taken it
};

// One rename step: a folder list and the moves of its files, in list order.
struct MoveStep {
    const FileList* list;
    const char* label;  // for the step's log block: "texture files", ...
    std::vector<PlannedMove> moves;
};

// A mesh whose texture names the rename rewrites.
struct MeshRewrite {
    std::string path;  // the mesh's path before any move, for example Meshes\chair.nif
    std::vector<MeshNameChange> names;
    ContentHash before;  // the mesh's content hash before the rename
    std::string native;  // the mesh's native path (NativePath), found as the plan read it
    bool replaceable = true;  // whether a crash-safe replace may replace it (CanReplace)
};

struct RenamePlan {
    // The rename steps in run order: textures, icons, meshes, book art, sounds. Meshes are
    // rewritten between the first and the second step, plugins after the last.
    MoveStep textures;
    MoveStep icons;
    MoveStep meshes;
    // Then BookArt and Sound, where the mod has them (no list otherwise), before the plugins.
    MoveStep bookArt{nullptr, nullptr, {}};
    MoveStep sound{nullptr, nullptr, {}};
    std::vector<MeshRewrite> meshRewrites;       // in mesh list order
    std::vector<MeshTextures> meshTextures;      // every mesh of the list, in list order, read once
    std::vector<PluginUpdatePlan> pluginRewrites;  // in plugin list order, only plugins written
    std::vector<ContentHash> pluginHashes;         // each rewritten plugin's content hash before the rename
    // The keep file's new lines, appended as the run's last step: an exact line for the new
    // name of each moved file that a keep line kept and no line keeps under its new name.
    std::vector<std::string> keepLines;
    // The folders below the resource folders that the moves leave empty, deepest first: removed
    // once every file has moved (the resource folders themselves always stay).
    std::vector<std::string> emptied;
};

// Plans a rename by the loaded rename table over the lists, running the pre-change check as it
// goes: any refusal ends the run (through FatalError) before anything has changed. With
// hashMoves, the content hash of every moved file is taken as well (PlannedMove::before, for the
// journal), the textures and icons on several threads while the meshes and plugins are read; a
// file that cannot be read then is left without one.
RenamePlan PlanRename(const RenameLists& lists, bool hashMoves = false);

// The pre-change check over a whole plan, in the order of the steps: every folder the rename
// changes can be changed (the folders of moved files, the targets' nearest existing folders,
// the folders of rewritten meshes and plugins), every target stays in the mod folder, every
// mesh that will be rewritten can be replaced. A refusal gives the message that the step
// would give, with the system's reason in the log. (Targets are checked against each other as
// the moves are planned, plugins as they are read.)
void CheckBeforeChange(const RenamePlan& plan);

// Every folder the plan creates, in the order it creates them.
std::vector<std::string> PlannedFolders(const RenamePlan& plan);

}  // namespace zv
