#pragma once
// Names resolved the way the game resolves them. A plugin or a mesh names a file by a text
// that the game turns into one file of its data folders; only that file is used by the name.
//
// Icons, textures and book art:
//   (a) a folder component of the kind anywhere in the name ("textures\", "icons\",
//       "bookart\") starts the path: "C:\Data Files\Textures\x\y.dds" names Textures\x\y.dds;
//   (b) the ".dds" spelling of the name is tried first, then the name as written;
//   (c) when neither exists, the bare file name directly in the kind's folder, again the ".dds"
//       spelling first.
// Book art is looked for in BookArt, then in Textures (a name that a "textures\" folder starts,
// and no "bookart\" one, in Textures alone, its bare file name in BookArt), and a name found in neither is tried
// again with "_<width>_<height>" before its extension when its tag gives both.
// Meshes: the name below Meshes as written. Sounds: the name below Sound as written, and a
// ".wav" name also as ".mp3".

#include <optional>
#include <string>
#include <string_view>

#include "tables/resource_kind.h"

namespace zv {

// Which files exist: a path below a kind's folder (backslashes), compared without regard to case.
class ResourceLookup {
public:
    virtual ~ResourceLookup() = default;
    virtual bool Has(ResourceKind kind, std::string_view path) const = 0;
};

// How a name reached its file.
enum class NameRoute {
    AsWritten,     // the name (without a leading folder of its kind, its ".dds" or written spelling)
    FolderInName,  // (a): a folder of its kind deeper in the name started the path
    BareName,      // (c): its bare file name directly in the kind's folder
};

// The file a name resolves to.
struct ResolvedName {
    ResourceKind kind;  // the folder it lies in (a book-art name may lie in Textures)
    std::string path;   // below that folder, as tried (backslashes; the lookup's case rules)
    NameRoute route;
};

// The size a book's image tag gives (0: not given).
struct ImageSize {
    unsigned width = 0;
    unsigned height = 0;
};

// The file that a name of a kind resolves to among those of the lookup, or none.
std::optional<ResolvedName> ResolveResourceName(ResourceKind kind, std::string_view name, const ResourceLookup& lookup,
                                                ImageSize size = {});

// Whether the first file the resolution of a name tries is the name itself below the kind's own
// folder (a plain name: no "/", no leading separator, no folder of its kind in it, and for icons
// and textures a ".dds" name or one without extension). A lookup that has it then needs no more.
bool TriesItselfFirst(ResourceKind kind, std::string_view name);

// Whether a rename writes a name that took this route in its short form: the file's path below
// its folder, without the folders that the game skipped.
bool IsShortenedRoute(NameRoute route);

// The rename's log line for a name written in its short form: the old name, the new one.
inline constexpr const char* SHORT_FORM_LINE =
    "NOTE     %s is found by the game's rules; written in its short form %s\n";

}  // namespace zv
