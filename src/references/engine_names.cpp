#include "references/engine_names.h"

#include <array>

#include "platform/names.h"
#include "tables/mod_layout.h"
#include "tables/resource_names.h"

namespace zv {
namespace {

// The folder component that starts a name's path, in small letters: "textures".
std::string FolderComponent(ResourceKind kind) { return FoldedName(FolderOf(kind).name); }

// The name with "/" taken for "\" and its leading separators dropped.
std::string Normalised(std::string_view name) {
    std::string form = WithBackslashes(name);
    std::size_t lead = 0;
    while (lead < form.size() && form[lead] == '\\') ++lead;
    form.erase(0, lead);
    return form;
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

// The name without what comes before its kind's folder component: (a). The route says whether a
// folder deeper in the name was taken.
std::string WithoutFolder(ResourceKind kind, std::string_view name, NameRoute& route) {
    const std::string component = FolderComponent(kind) + '\\';
    const std::string folded = FoldedName(name);
    route = NameRoute::AsWritten;
    if (folded.compare(0, component.size(), component) == 0) return std::string(name.substr(component.size()));
    const std::size_t inner = folded.find('\\' + component);
    if (inner == std::string::npos) return std::string(name);
    route = NameRoute::FolderInName;
    return std::string(name.substr(inner + 1 + component.size()));
}

// (a), (b) and (c) for a name in one folder.
std::optional<ResolvedName> ResolveImage(ResourceKind kind, std::string_view name, const ResourceLookup& lookup) {
    NameRoute route = NameRoute::AsWritten;
    const std::string path = WithoutFolder(kind, name, route);
    const std::optional<std::string> dds = Respelled(path, ".dds");
    for (const std::string* tried : {dds ? &*dds : nullptr, &path})
        if (tried != nullptr && !tried->empty() && lookup.Has(kind, *tried)) return ResolvedName{kind, *tried, route};
    if (FileNameStart(path) == 0) return std::nullopt;  // its bare name was tried already
    for (const std::string* tried : {dds ? &*dds : nullptr, &path}) {
        if (tried == nullptr) continue;
        const std::string bare = tried->substr(FileNameStart(*tried));
        if (!bare.empty() && lookup.Has(kind, bare)) return ResolvedName{kind, bare, NameRoute::BareName};
    }
    return std::nullopt;
}

// Book art in BookArt, then in Textures.
std::optional<ResolvedName> ResolveBookArt(std::string_view name, const ResourceLookup& lookup) {
    if (auto found = ResolveImage(KIND_BOOKART, name, lookup)) return found;
    return ResolveImage(KIND_TEXTURES, name, lookup);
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
    const std::string form = Normalised(name);
    if (form.empty()) return std::nullopt;
    switch (kind) {
        case KIND_ICONS:
        case KIND_TEXTURES: return ResolveImage(kind, form, lookup);
        case KIND_BOOKART: {
            if (auto found = ResolveBookArt(form, lookup)) return found;
            if (size.width == 0 || size.height == 0) return std::nullopt;
            return ResolveBookArt(WithSize(form, size), lookup);
        }
        case KIND_SOUND: {
            if (lookup.Has(kind, form)) return ResolvedName{kind, form, NameRoute::AsWritten};
            const std::size_t dot = ExtensionDot(form);
            if (dot == std::string::npos || !EqualNoCase(std::string_view(form).substr(dot), ".wav")) return std::nullopt;
            std::string mp3 = form.substr(0, dot) + ".mp3";
            if (lookup.Has(kind, mp3)) return ResolvedName{kind, std::move(mp3), NameRoute::AsWritten};
            return std::nullopt;
        }
        case KIND_MESHES:
        case KIND_PLUGINS: break;
    }
    // Meshes keep their one rule: the name below Meshes as written.
    const std::string written = WithBackslashes(name);
    if (lookup.Has(kind, written)) return ResolvedName{kind, written, NameRoute::AsWritten};
    return std::nullopt;
}

bool IsShortenedRoute(NameRoute route) { return route != NameRoute::AsWritten; }

}  // namespace zv
