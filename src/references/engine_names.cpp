#include "references/engine_names.h"

#include <algorithm>

#include "platform/names.h"
#include "tables/mod_layout.h"
#include "tables/resource_names.h"

namespace zv {
namespace {

// The name with "/" taken for "\" and its leading separators dropped: the name itself when it
// has neither (no copy), else `copy` holds the result.
std::string_view Normalised(std::string_view name, std::string& copy) {
    if (name.find('/') != std::string_view::npos) {
        copy = WithBackslashes(name);
        name = copy;
    }
    while (!name.empty() && name.front() == '\\') name.remove_prefix(1);
    return name;
}

// Where a name's file name begins.
std::size_t FileNameStart(std::string_view name) {
    const std::size_t slash = name.rfind('\\');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// The position of the extension's dot in the file name, or npos.
std::size_t ExtensionDot(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot < FileNameStart(name) ? std::string_view::npos : dot;
}

// The name with its extension replaced; none when it has none or already has that one.
std::optional<std::string> Respelled(std::string_view name, std::string_view extension) {
    const std::size_t dot = ExtensionDot(name);
    if (dot == std::string_view::npos || EqualNoCase(name.substr(dot), extension)) return std::nullopt;
    return std::string(name.substr(0, dot)) + std::string(extension);
}

// Whether the folder's name followed by a backslash stands at a position of the name.
bool FolderAt(std::string_view name, std::size_t at, std::string_view folder) {
    return at + folder.size() < name.size() && name[at + folder.size()] == '\\' &&
           CompareNoCasePrefix(name.substr(at), folder, folder.size()) == 0;
}

// The name without what comes before its kind's folder component, and that component: (a). The
// route says whether a folder deeper in the name was taken.
std::string_view WithoutFolder(ResourceKind kind, std::string_view name, NameRoute& route) {
    const std::string_view folder = FolderOf(kind).name;
    route = NameRoute::AsWritten;
    if (FolderAt(name, 0, folder)) return name.substr(folder.size() + 1);
    for (std::size_t slash = name.find('\\'); slash != std::string_view::npos; slash = name.find('\\', slash + 1)) {
        if (!FolderAt(name, slash + 1, folder)) continue;
        route = NameRoute::FolderInName;
        return name.substr(slash + 1 + folder.size() + 1);
    }
    return name;
}

// A found file.
ResolvedName Found(ResourceKind kind, std::string_view path, NameRoute route) {
    return ResolvedName{kind, std::string(path), route};
}

// (a), (b) and (c) for a name in one folder; the bare name is looked for in bareKind's folder.
std::optional<ResolvedName> ResolveImage(ResourceKind kind, std::string_view name, const ResourceLookup& lookup,
                                         ResourceKind bareKind) {
    NameRoute route = NameRoute::AsWritten;
    const std::string_view path = WithoutFolder(kind, name, route);
    if (path.empty()) return std::nullopt;
    const std::optional<std::string> dds = Respelled(path, ".dds");
    if (dds && lookup.Has(kind, *dds)) return Found(kind, *dds, route);
    if (lookup.Has(kind, path)) return Found(kind, path, route);
    const std::size_t fileStart = FileNameStart(path);
    if (fileStart == 0 && bareKind == kind) return std::nullopt;  // its bare name was tried already
    for (const std::string_view tried : {dds ? std::string_view(*dds) : std::string_view(), path}) {
        const std::string_view bare = tried.substr(std::min(tried.size(), FileNameStart(tried)));
        if (!bare.empty() && lookup.Has(bareKind, bare)) return Found(bareKind, bare, NameRoute::BareName);
    }
    return std::nullopt;
}

// Whether a folder of the kind starts the name or stands anywhere in it.
bool HasFolder(ResourceKind kind, std::string_view name) {
    NameRoute route = NameRoute::AsWritten;
    return WithoutFolder(kind, name, route).size() != name.size();
}

// Book art in BookArt, then in Textures. A name that a textures folder starts (and no book-art
// folder) lies in Textures alone, and its bare file name is looked for in BookArt.
std::optional<ResolvedName> ResolveBookArt(std::string_view name, const ResourceLookup& lookup) {
    if (!HasFolder(KIND_BOOKART, name) && HasFolder(KIND_TEXTURES, name))
        return ResolveImage(KIND_TEXTURES, name, lookup, KIND_BOOKART);
    if (auto found = ResolveImage(KIND_BOOKART, name, lookup, KIND_BOOKART)) return found;
    return ResolveImage(KIND_TEXTURES, name, lookup, KIND_TEXTURES);
}

// The name with "_<width>_<height>" before its extension (at its end when it has none).
std::string WithSize(std::string_view name, ImageSize size) {
    const std::size_t dot = ExtensionDot(name);
    const std::size_t cut = dot == std::string_view::npos ? name.size() : dot;
    return std::string(name.substr(0, cut)) + '_' + std::to_string(size.width) + '_' + std::to_string(size.height) +
           std::string(name.substr(cut));
}

}  // namespace

std::optional<ResolvedName> ResolveResourceName(ResourceKind kind, std::string_view name, const ResourceLookup& lookup,
                                                ImageSize size) {
    std::string copy;
    const std::string_view form = Normalised(name, copy);
    if (form.empty()) return std::nullopt;
    switch (kind) {
        case KIND_ICONS:
        case KIND_TEXTURES: return ResolveImage(kind, form, lookup, kind);
        case KIND_BOOKART: {
            if (auto found = ResolveBookArt(form, lookup)) return found;
            if (size.width == 0 || size.height == 0) return std::nullopt;
            return ResolveBookArt(WithSize(form, size), lookup);
        }
        case KIND_SOUND: {
            if (lookup.Has(kind, form)) return Found(kind, form, NameRoute::AsWritten);
            const std::size_t dot = ExtensionDot(form);
            if (dot == std::string_view::npos || !EqualNoCase(form.substr(dot), ".wav")) return std::nullopt;
            const std::string mp3 = std::string(form.substr(0, dot)) + ".mp3";
            if (lookup.Has(kind, mp3)) return Found(kind, mp3, NameRoute::AsWritten);
            return std::nullopt;
        }
        case KIND_MESHES:
        case KIND_PLUGINS: break;
    }
    // Meshes keep their one rule: the name below Meshes as written.
    const std::string written = WithBackslashes(name);
    if (lookup.Has(kind, written)) return Found(kind, written, NameRoute::AsWritten);
    return std::nullopt;
}

bool TriesItselfFirst(ResourceKind kind, std::string_view name) {
    if (name.empty() || name.front() == '\\' || name.find('/') != std::string_view::npos) return false;
    switch (kind) {
        case KIND_MESHES:
        case KIND_SOUND: return true;
        case KIND_ICONS:
        case KIND_TEXTURES: {
            NameRoute route = NameRoute::AsWritten;
            if (WithoutFolder(kind, name, route).size() != name.size()) return false;
            const std::size_t dot = ExtensionDot(name);
            return dot == std::string_view::npos || EqualNoCase(name.substr(dot), ".dds");
        }
        case KIND_BOOKART:
        case KIND_PLUGINS: break;
    }
    return false;
}

bool IsShortenedRoute(NameRoute route) { return route != NameRoute::AsWritten; }

}  // namespace zv
