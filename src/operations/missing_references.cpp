#include "operations/missing_references.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

#include "bsa/bsa_archive.h"
#include "log/message_log.h"
#include "work/scheduler.h"
#include "operations/format_faults.h"
#include "operations/path_text.h"
#include "operations/mod_lists.h"
#include "tables/resource_names.h"
#include "operations/held_lines.h"
#include "operations/report_json.h"
#include "platform/folder_index.h"
#include "platform/fs.h"
#include "platform/plain_folder.h"
#include "platform/names.h"
#include "references/plugin_refs.h"
#include "resources/nif_textures.h"

namespace zv {
namespace {

// The resource folders' kinds, in the order the report and the check list them.
constexpr std::array<ResourceKind, RESOURCE_FOLDER_COUNT> RESOURCE_KINDS = [] {
    std::array<ResourceKind, RESOURCE_FOLDER_COUNT> kinds{};
    for (std::size_t i = 0; i < kinds.size(); ++i) kinds[i] = RESOURCE_FOLDERS[i].kind;
    return kinds;
}();

// A kind's place in that order; a kind that is no resource folder's goes with the last.
std::size_t KindRank(ResourceKind kind) {
    std::size_t rank = 0;
    while (rank + 1 < RESOURCE_KINDS.size() && RESOURCE_KINDS[rank] != kind) ++rank;
    return rank;
}

// The name with "/" taken for "\" and, for a texture, one leading "Textures\" dropped.
std::string LookupForm(ResourceKind kind, std::string_view name) {
    std::string form = WithBackslashes(name);
    if (kind == KIND_TEXTURES && HasTexturesPrefix(form)) form.erase(0, TEXTURES_PREFIX.size());
    return form;
}

// Orders references by kind, name, file, record.
bool ReferenceBefore(const ResourceReference& a, const ResourceReference& b) {
    if (a.kind != b.kind) return KindRank(a.kind) < KindRank(b.kind);
    if (const int c = CompareNoCase(a.name, b.name); c != 0) return c < 0;
    if (const int c = CompareNoCase(a.file, b.file); c != 0) return c < 0;
    if (a.recordType != b.recordType) return a.recordType < b.recordType;
    return a.recordId < b.recordId;
}

// Where collected references go: every one, or (with an index) only those that the index does
// not hold, the others only counted.
struct ReferenceSink {
    const ResourceIndex* missingIn = nullptr;
    std::uint32_t collected = 0;
    std::vector<ResourceReference> references;

    // Whether a reference of that kind and name is to be kept; counts it either way.
    bool Keeps(ResourceKind kind, std::string_view name, ImageSize size = {}) {
        ++collected;
        return missingIn == nullptr || !missingIn->Contains(kind, name, size);
    }

    // Takes what a sink of the next part of the files collected (on a worker, against the
    // same index), after what this one holds.
    void Append(ReferenceSink& part) {
        collected += part.collected;
        if (references.empty())
            references = std::move(part.references);
        else
            references.insert(references.end(), std::make_move_iterator(part.references.begin()),
                              std::make_move_iterator(part.references.end()));
    }
};

// A plugin's records are looked at on worker threads in parts of so many records.
constexpr std::size_t RECORDS_PER_PART = 4096;

// The texture names of one mesh, each once.
void AddMeshReferences(const std::string& meshPath, std::vector<std::string>& names, ReferenceSink& out) {
    std::unordered_set<std::string> seen;
    for (std::string& name : names) {
        if (name.empty() || !seen.insert(KindNameKey(KIND_TEXTURES, LookupForm(KIND_TEXTURES, name))).second)
            continue;
        if (out.Keeps(KIND_TEXTURES, name)) out.references.push_back({KIND_TEXTURES, std::move(name), {}, meshPath, {}, {}, {}});
    }
}

// The resource names of the records [first, end) of one plugin, each once per record.
void AddPluginReferences(const std::string& pluginPath, const PluginResourceNames& names, std::size_t first,
                         std::size_t end, ReferenceSink& out) {
    std::unordered_set<std::string> seen;
    std::size_t record = SIZE_MAX;
    names.ForEachIn(first, end, [&](const PluginResourceName& found) {
        if (found.record != record) seen.clear();
        record = found.record;
        if (found.name.empty() || !seen.insert(KindNameKey(found.kind, LookupForm(found.kind, found.name))).second)
            return;
        if (!out.Keeps(found.kind, found.name, found.size)) return;
        out.references.push_back({found.kind, std::string(found.name), found.size, pluginPath,
                                  std::string(found.recordType), std::string(found.recordId), std::string(found.field)});
    });
}

// Adds the files below a folder of the game's data, walked whole (no walk's file limit).
void AddTree(ResourceIndex& index, ResourceKind kind, const std::string& directory, const std::string& relative) {
    const auto entries = platform::ListDirectory(directory);
    if (!entries) return;
    for (const platform::DirEntry& entry : *entries) {
        if (entry.name.empty() || entry.name[0] == '.') continue;
        const std::string name = relative.empty() ? entry.name : relative + "\\" + entry.name;
        const std::string path = directory + "\\" + entry.name;
        // As the mod's walks do: links to folders are not followed (a loop would never end), and
        // only regular files, with names that the system's paths can spell, hold a name.
        if (entry.name.find('\\') != std::string::npos)
            PrintMessage("!WARNING! Skipped %s - its name holds a backslash", path.c_str());
        else if (entry.type == platform::EntryType::LinkToDirectory)
            PrintMessage("!WARNING! Skipped %s - it is a link to a folder", path.c_str());
        else if (entry.type == platform::EntryType::Other)
            PrintMessage("!WARNING! Skipped %s - it is not a regular file", path.c_str());
        else if (entry.type == platform::EntryType::Directory)
            AddTree(index, kind, path, name);
        else
            index.Add(kind, name);
    }
}

// The kind whose archive folder a stored name's first part names, or none.
std::optional<ResourceKind> ArchiveKind(std::string_view folder) {
    for (ResourceKind kind : RESOURCE_KINDS)
        if (EqualNoCase(folder, KindFolder(kind))) return kind;
    return std::nullopt;
}

// One mesh's references, looked up (in the index, when given) on a worker: from its texture
// names as stored, or read from the mesh when none are given.
ReferenceSink CheckMesh(const std::string& path, const ResourceIndex* index,
                        std::optional<std::vector<std::string>> stored = std::nullopt) {
    std::vector<std::string> names = stored ? std::move(*stored) : ReadNifTextureNames(path);
    ReferenceSink part{index, 0, {}};
    AddMeshReferences(path, names, part);
    return part;
}

}  // namespace

struct MeshChecksAhead::State {
    State(const FileList& list, const ResourceIndex& index)
        : meshes(list),
          parts(list.count()),
          stored(TakeKeptStoredTextureNames()),
          work(
              list.count(),
              [this, &index](std::size_t i) {
                  const std::string& path = *meshes.Item(static_cast<std::uint32_t>(i));
                  // Each worker takes only its own meshes' names: the map itself stays as it is.
                  const auto kept = stored.find(path);
                  parts[i] = CheckMesh(path, &index,
                                       kept == stored.end() ? std::nullopt : std::optional(std::move(kept->second)));
              },
              std::max(1u, WorkerThreads() / 4)) {}

    const FileList& meshes;
    std::vector<ReferenceSink> parts;
    // The meshes' texture names as stored, by path, where the walk kept them: those meshes are
    // not read again.
    std::unordered_map<std::string, std::vector<std::string>> stored;
    WorkAhead work;  // last: its workers end before the rest goes
};

MeshChecksAhead::MeshChecksAhead(const FileList& meshes, const ResourceIndex& index)
    : state_(std::make_unique<State>(meshes, index)) {}

MeshChecksAhead::~MeshChecksAhead() = default;

namespace {

// The plugins of a list as the collectors name them: folder prefix and file name.
std::vector<PluginPath> PluginPathsOf(const FileList& plugins) {
    std::vector<PluginPath> paths;
    paths.reserve(plugins.count());
    for (std::uint32_t i = 0; i < plugins.count(); ++i) {
        const std::string& path = *plugins.Item(i);
        std::string fileName = FileNameOf(path);
        paths.push_back({path.substr(0, path.size() - fileName.size()), std::move(fileName)});
    }
    return paths;
}

// The parts of a plugin's records that are looked at on their own, in order.
std::size_t PartsOf(const PluginResourceNames& names) {
    return (names.RecordCount() + RECORDS_PER_PART - 1) / RECORDS_PER_PART;
}

// The references of one part of a plugin's records, looked up in the index.
ReferenceSink CheckPluginPart(const std::string& path, const PluginResourceNames& names, std::size_t part,
                              const ResourceIndex* index) {
    ReferenceSink found{index, 0, {}};
    AddPluginReferences(path, names, part * RECORDS_PER_PART, (part + 1) * RECORDS_PER_PART, found);
    return found;
}

// Every plugin of a list as the cache keeps it, or none when it does not keep them all.
std::vector<PluginResourceNames> AllKept(const std::vector<PluginPath>& plugins) {
    std::vector<PluginResourceNames> kept;
    for (const PluginPath& plugin : plugins) {
        std::optional<PluginResourceNames> names = KeptPluginResourceNames(plugin);
        if (!names) return {};
        kept.push_back(*names);
    }
    return kept;
}

}  // namespace

struct PluginChecksAhead::State {
    State(const FileList& list, const ResourceIndex& index)
        : plugins(list), names(AllKept(PluginPathsOf(list))), parts(Parts(names)), found(parts.size()) {
        if (names.size() != list.count() || parts.empty()) return;
        work.emplace(
            parts.size(),
            [this, &index](std::size_t i) {
                const Part& part = parts[i];
                found[i] = CheckPluginPart(*plugins.Item(part.plugin), names[part.plugin], part.part, &index);
            },
            std::max(1u, WorkerThreads() / 4));
    }

    // One part of one plugin's records.
    struct Part {
        std::uint32_t plugin;
        std::size_t part;
    };
    static std::vector<Part> Parts(const std::vector<PluginResourceNames>& names) {
        std::vector<Part> parts;
        for (std::uint32_t p = 0; p < names.size(); ++p)
            for (std::size_t k = 0; k < PartsOf(names[p]); ++k) parts.push_back({p, k});
        return parts;
    }

    // Whether every plugin of the list is looked at here.
    bool Holds(const FileList& list) const { return &list == &plugins && names.size() == list.count(); }

    const FileList& plugins;
    std::vector<PluginResourceNames> names;  // per plugin of the list, when the cache keeps them all
    std::vector<Part> parts;
    std::vector<ReferenceSink> found;  // per part
    std::optional<WorkAhead> work;     // last: its workers end before the rest goes
};

PluginChecksAhead::PluginChecksAhead(const FileList& plugins, const ResourceIndex& index)
    : state_(std::make_unique<State>(plugins, index)) {}

PluginChecksAhead::~PluginChecksAhead() = default;

namespace {

// Collects the references of the meshes and plugins into a sink, in list order; each side
// from ahead, when it was started for this list.
void CollectInto(const FileList& meshes, const FileList& plugins, ReferenceSink& references,
                 MeshChecksAhead::State* ahead = nullptr, PluginChecksAhead::State* pluginsAhead = nullptr) {
    const bool pluginsDone = pluginsAhead != nullptr && pluginsAhead->Holds(plugins);
    const std::vector<PluginPath> pluginPaths = pluginsDone ? std::vector<PluginPath>() : PluginPathsOf(plugins);
    // The plugins are read on worker threads while the meshes are (unless a cache that lives
    // holds them already), each file's references added here, in list order.
    std::optional<PluginNamesCache> pluginsRead;
    if (!pluginsDone && !PluginNamesCache::Active()) {
        pluginsRead.emplace();
        pluginsRead->ReadAhead(pluginPaths);
    }
    // Each file's references are looked up where it is read (a large plugin's in parts), and
    // joined here in list order.
    const auto take = [&references](std::size_t, ReferenceSink& part) { references.Append(part); };
    if (ahead != nullptr && &ahead->meshes == &meshes) {
        for (std::size_t i = 0; i < meshes.count(); ++i) {
            ahead->work.Wait(i);
            references.Append(ahead->parts[i]);
        }
    } else {
        MakeInOrder<ReferenceSink>(
            meshes.count(),
            [&](std::size_t i) { return CheckMesh(*meshes.Item(static_cast<std::uint32_t>(i)), references.missingIn); },
            take);
    }
    if (pluginsDone) {
        for (std::size_t i = 0; i < pluginsAhead->parts.size(); ++i) {
            pluginsAhead->work->Wait(i);
            references.Append(pluginsAhead->found[i]);
        }
        return;
    }
    ReadPluginResourceNames(pluginPaths, [&](std::size_t i, const PluginResourceNames& names) {
        const std::string& path = *plugins.Item(static_cast<std::uint32_t>(i));
        MakeInOrder<ReferenceSink>(
            PartsOf(names), [&](std::size_t part) { return CheckPluginPart(path, names, part, references.missingIn); },
            take);
    });
}

}  // namespace

std::vector<ResourceReference> CollectResourceReferences(const FileList& meshes, const FileList& plugins) {
    ReferenceSink all;
    CollectInto(meshes, plugins, all);
    return std::move(all.references);
}

void ResourceIndex::Add(ResourceKind kind, std::string_view name) {
    ++added_;
    names_.insert(KindNameKey(kind, WithBackslashes(name)));
}

void ResourceIndex::AddList(ResourceKind kind, const FileList& list) {
    for (std::uint32_t i = 0; i < list.count(); ++i) Add(kind, list.RelativePath(i));
}

bool ResourceIndex::Has(ResourceKind kind, std::string_view path) const {
    return names_.contains(KindNameKey(kind, path));
}

bool ResourceIndex::Contains(ResourceKind kind, std::string_view name, ImageSize size) const {
    if (TriesItselfFirst(kind, name) && Has(kind, name)) return true;
    return ResolveResourceName(kind, name, *this, size).has_value();
}

bool AddDataFolder(ResourceIndex& index, const std::string& folder) {
    std::string root = folder;
    while (root.size() > 1 && (root.back() == '\\' || root.back() == '/')) root.pop_back();
    // Read whole while nothing changes there: each folder is resolved and listed once, and a
    // kind's folder counts in every case variant (textures beside Textures).
    const platform::ResolvedFolders folders;
    const platform::FolderIndex listings;
    if (!platform::IsDirectory(root)) return false;
    const auto top = platform::ListDirectory(root);
    if (!top) return false;
    for (ResourceKind kind : RESOURCE_KINDS) {
        std::vector<std::string> variants;
        for (const platform::DirEntry& entry : *top)
            if (entry.isDirectory && EqualNoCase(entry.name, KindFolder(kind))) variants.push_back(entry.name);
        // One folder keeps the kind's spelling in what the walk says; of several, each its own.
        if (variants.size() == 1) variants.front() = KindFolder(kind);
        for (const std::string& variant : variants) AddTree(index, kind, root + "\\" + variant, "");
    }
    return true;
}

std::string AddArchive(ResourceIndex& index, const std::string& archivePath) {
    BsaImage image;
    if (!ReadBsaImage(archivePath, image)) return platform::CannotOpenMessage(archivePath);
    BsaHeader header;
    std::vector<BsaFileEntry> entries;
    const BsaReadResult result = DecodeArchive(image.bytes, header, entries);
    if (result.status != BsaReadStatus::Valid) return BsaReadMessage(result, header, archivePath);
    for (const BsaFileEntry& entry : entries) {
        const std::string_view name = entry.name;
        const std::size_t slash = name.find('\\');
        if (slash == std::string_view::npos) continue;
        if (const auto kind = ArchiveKind(name.substr(0, slash))) index.Add(*kind, name.substr(slash + 1));
    }
    return std::string();
}

MissingReferences FindMissingReferences(const FileList& meshes, const FileList& plugins, const ResourceIndex& index,
                                        MeshChecksAhead* ahead, PluginChecksAhead* pluginsAhead) {
    ReferenceSink missing;
    missing.missingIn = &index;
    CollectInto(meshes, plugins, missing, ahead != nullptr ? &ahead->state() : nullptr,
                pluginsAhead != nullptr ? &pluginsAhead->state() : nullptr);
    MissingReferences result{missing.collected, std::move(missing.references)};
    std::sort(result.missing.begin(), result.missing.end(), ReferenceBefore);
    return result;
}

bool IndexResources(const GameData& game, const FileList& icons, const FileList& textures, const FileList& meshes,
                    ResourceIndex& index) {
    index.AddList(KIND_ICONS, icons);
    index.AddList(KIND_TEXTURES, textures);
    index.AddList(KIND_MESHES, meshes);
    for (const ResourceKind optional : {KIND_BOOKART, KIND_SOUND}) index.AddList(optional, ListFolder(optional));
    for (const std::string& folder : game.folders) {
        if (AddDataFolder(index, folder)) continue;
        ShowMessage(MB_OK | MB_ICONERROR, "Cannot read data folder %s", folder.c_str());
        return false;
    }
    for (const std::string& archive : game.archives) {
        std::string message = AddArchive(index, archive);
        if (message.empty()) continue;
        while (!message.empty() && message.back() == '\n') message.pop_back();
        ShowMessage(MB_OK | MB_ICONERROR, "%s", message.c_str());
        return false;
    }
    return true;
}

bool CheckMod(const GameData& game, MissingReferences& result) {
    const FileList icons = ListFolder(KIND_ICONS);
    const FileList textures = ListFolder(KIND_TEXTURES);
    const FileList meshes = ListFolder(KIND_MESHES);
    const FileList plugins = ListFolder(KIND_PLUGINS);
    ResourceIndex index;
    if (!IndexResources(game, icons, textures, meshes, index)) return false;
    result = FindMissingReferences(meshes, plugins, index);
    return true;
}

const char* KindLabel(ResourceKind kind) {
    switch (kind) {
        case KIND_ICONS: return "ICON";
        case KIND_TEXTURES: return "TEXTURE";
        case KIND_MESHES: return "MESH";
        case KIND_BOOKART: return "BOOKART";
        case KIND_SOUND: return "SOUND";
        case KIND_PLUGINS: break;
    }
    return "PLUGIN";
}

std::string MissingLine(const ResourceReference& reference) {
    std::string line = FormatText("MISSING  %-8s %s  <- %s", KindLabel(reference.kind), reference.name.c_str(),
                              reference.file.c_str());
    if (reference.FromPlugin())
        line += FormatText("  %4s %s", reference.recordType.c_str(), reference.recordId.c_str());
    return line;
}

std::string CheckSummary(const MissingReferences& result) {
    return FormatText("%u references checked, %u missing", result.checked,
                  static_cast<unsigned>(result.missing.size()));
}

OperationStatus CheckMissingReferences(const GameData& game, bool json) {
    return ReportingFormatErrors([&] {
        MissingReferences result;
        if (json) {
            // The document is the only output: what the walks warn of goes into it. A refusal's
            // lines reach the log as they would have.
            std::vector<std::string> warnings;
            {
                HeldLines held;
                if (!CheckMod(game, result)) return OperationStatus::Refused;
                warnings = held.Take();
            }
            AddDocumentLines(MissingReferencesDocument(platform::CurrentDirectory(), result, warnings));
        } else {
            if (!CheckMod(game, result)) return OperationStatus::Refused;
            for (const ResourceReference& reference : result.missing) AddLogLine(MissingLine(reference));
            AddLogLine(CheckSummary(result));
        }
        return result.missing.empty() ? OperationStatus::Completed : OperationStatus::ProblemsFound;
    });
}

}  // namespace zv
