#pragma once
// The listings of a mod folder's folders, each walked as the mod layout says.

#include <vector>

#include "resources/file_list.h"
#include "resources/nif_textures.h"
#include "tables/mod_layout.h"

namespace zv {

// The listing of the folder of a kind, its subfolders walked when the layout walks them.
template <class List = FileList>
List ListFolder(ResourceKind kind) {
    const ModFolder& folder = FolderOf(kind);
    return List(folder.name, folder.walked);
}

// The optional resource folders that the mod folder has (found in any case), in scan order.
std::vector<ResourceKind> PresentOptionalKinds();

// The four folder lists of a command, listed in scan order: icons, textures, meshes (as meshes,
// read for their texture names), plugins.
struct ModLists {
    FileList icons = ListFolder(KIND_ICONS);
    FileList textures = ListFolder(KIND_TEXTURES);
    NifFileList meshes = ListFolder<NifFileList>(KIND_MESHES);
    FileList plugins = ListFolder(KIND_PLUGINS);
};

}  // namespace zv
