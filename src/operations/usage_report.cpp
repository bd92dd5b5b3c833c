#include "operations/usage_report.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "log/message_log.h"
#include "operations/format_faults.h"
#include "operations/keep_list.h"
#include "operations/missing_references.h"
#include "operations/mod_lists.h"
#include "operations/operations.h"
#include "operations/path_text.h"
#include "operations/report_json.h"
#include "operations/scan_references.h"
#include "platform/folder_index.h"
#include "platform/fs.h"
#include "resources/file_list.h"
#include "resources/nif_textures.h"
#include "tables/cfg_table.h"
#include "tables/tables.h"
#include "tables/xref_table.h"

namespace zv {
namespace {

constexpr const char* RULE = "---------------------------------------------------\n";

void WriteReportHeader() {
    PrintMessage("; Zorvalith resource usage report\n;\n");
    PrintMessage("; This file lists all provided resource files (icons, textures or meshes)\n");
    PrintMessage("; For each file it will list files that are dependent on this resource. Only\n");
    PrintMessage("; NIF files and ESP/ESM files are dependent on other resources.\n;\n");
    PrintMessage("; File also contains list of files, not used by ESP/ESM files, if any. E.g,\n");
    PrintMessage("; if texture is used by a NIF file, but NIF file itself is not used by\n");
    PrintMessage("; any ESP/ESM file, both of them will be listed as not used.\n\n");
}

// Whether an entry with references is used by a plugin: directly (a plugin row) or through a
// mesh that is not listed as unused. Plugin rows sort first, so the first row often decides.
bool UsedByPlugin(std::uint32_t index, const std::unordered_set<std::string>& listed) {
    for (std::uint32_t row = Cfg.entries[index].firstRefRow;
         row < Xref.count && Xref.rows[row].entryIndex == index; ++row) {
        const XrefEntry& r = Xref.rows[row];
        if (r.sourceKind == KIND_PLUGINS) return true;
        if (!listed.contains(FoldedName(std::string(FolderPathPrefix(KIND_MESHES)) + r.text))) return true;
    }
    return false;
}

// The unused part of the report, or the line that says there is none.
void WriteUnusedPart(const FileList& unused) {
    if (unused.count() == 0) {
        AddLogLine("All resource files are referenced by ESP/ESM files");
        AddLogLine("Generating usage report...");
        PrintMessage("ALL RESOURCE FILES ARE REFERENCED BY ESP/ESM FILES\n");
        return;
    }
    PrintMessage("!Found %u file(s), not referenced by ESP/ESM files", unused.count());
    AddLogLine("Generating usage report...");
    PrintMessage("LIST OF RESOURCE FILES NOT USED BY ANY ESP/ESM FILE\n");
    PrintMessage("%s", RULE);
    for (std::uint32_t i = 0; i < unused.count(); ++i) PrintMessage("  %s\n", unused.Item(i)->c_str());
}

// Marks each entry of the rename table as used or adds its folder path to the unused list;
// the marks in table order.
std::vector<bool> MarkUnreferenced(FileList& unused, const FileList& folderList) {
    const std::string prefix = folderList.folder.empty() ? std::string() : folderList.folder + "\\";
    // "Already listed" is asked once per mesh row: a hash set, not a search of the list.
    std::unordered_set<std::string> listed;
    listed.reserve(unused.count() + Cfg.count);
    for (std::uint32_t i = 0; i < unused.count(); ++i) listed.insert(FoldedName(*unused.Item(i)));
    std::vector<bool> used(Cfg.count, true);
    for (std::uint32_t i = 0; i < Cfg.count; ++i) {
        if (Cfg.entries[i].refCount > 0 && UsedByPlugin(i, listed)) continue;
        const std::string path = prefix + Cfg.entries[i].originalName;
        listed.insert(FoldedName(path));
        unused.Add(path);
        used[i] = false;
    }
    // Case twins (names that differ only in case) are one file to the game, which loads one of
    // them: each is used when either is.
    std::unordered_map<std::string, bool> twinUsed;  // by folded name, for names held twice
    std::unordered_map<std::string, unsigned> spellings;
    for (std::uint32_t i = 0; i < Cfg.count; ++i) ++spellings[FoldedName(Cfg.entries[i].originalName)];
    for (std::uint32_t i = 0; i < Cfg.count; ++i)
        if (const std::string folded = FoldedName(Cfg.entries[i].originalName); spellings[folded] > 1)
            twinUsed[folded] = twinUsed[folded] || used[i];
    std::unordered_set<std::string> relisted;  // folded paths of twins that count as used after all
    for (std::uint32_t i = 0; i < Cfg.count; ++i) {
        if (used[i]) continue;
        const auto twin = twinUsed.find(FoldedName(Cfg.entries[i].originalName));
        if (twin == twinUsed.end() || !twin->second) continue;
        used[i] = true;
        relisted.insert(FoldedName(prefix + Cfg.entries[i].originalName));
    }
    if (!relisted.empty()) unused.RemoveIf([&](const std::string& path) { return relisted.contains(FoldedName(path)); });
    return used;
}

// Calls visit(row) for each reference row of a rename table entry, in row order, after the
// reference sort.
template <class Visit>
void ForEachRowOf(std::uint32_t entry, Visit visit) {
    if (Cfg.entries[entry].refCount == 0) return;
    for (std::uint32_t row = Cfg.entries[entry].firstRefRow; row < Xref.count && Xref.rows[row].entryIndex == entry; ++row)
        visit(Xref.rows[row]);
}

// Writes one dependants block from the tables: each entry's resource, its rows or
// "NOT REFERENCED", a blank line; a block of text at a time.
void WriteDependants(const char* label) {
    constexpr std::size_t BLOCK = 1 << 16;
    std::string block;
    block.reserve(BLOCK + 256);
    const std::string head = FormatText("%-8s ", label);
    for (std::uint32_t i = 0; i < Cfg.count; ++i) {
        block.append(head).append(Cfg.entries[i].originalName).append(":\n");
        bool referenced = false;
        ForEachRowOf(i, [&](const XrefEntry& r) {
            referenced = true;
            block.append("  ").append(r.text).append("\n");
        });
        if (!referenced) block.append("  NOT REFERENCED\n");
        block.append("\n");
        if (block.size() >= BLOCK) {
            WriteToCurrentFile(block);
            block.clear();
        }
    }
    WriteToCurrentFile(block);
}

}  // namespace

void GatherUsage(const FileList& icons, const FileList& textures, const NifFileList& meshes, const FileList& plugins,
                 const KeepList& keep, UsageFacts& facts, const std::function<void()>& iconsDone) {
    // Each folder's tables are kept as its scan left them, the next scan starting on empty ones.
    ScanReferences(icons, KIND_ICONS, nullptr, &plugins, &keep);
    facts.icons.used = MarkUnreferenced(facts.unused, icons);
    facts.icons.scan.Take();
    if (iconsDone) iconsDone();
    ScanReferences(meshes, KIND_MESHES, nullptr, &plugins, &keep);
    facts.meshes.used = MarkUnreferenced(facts.unused, meshes);
    facts.meshes.scan.Take();
    OptionalLists optional;
    const ListedFiles& listed = optional.Listed(textures);
    ScanReferences(textures, KIND_TEXTURES, &meshes, &plugins, &keep, &listed);
    facts.textures.used = MarkUnreferenced(facts.unused, textures);
    facts.textures.scan.Take();
    for (const ResourceKind kind : optional.kinds()) {
        UsageFolder& folder = kind == KIND_BOOKART ? facts.bookArt : facts.sound;
        const FileList& files = optional.List(kind);
        ScanReferences(files, kind, nullptr, &plugins, &keep, &listed);
        folder.used = MarkUnreferenced(facts.unused, files);
        folder.scan.Take();
    }
}

void CollectUnreferenced(FileList& unused, const FileList& folderList) { MarkUnreferenced(unused, folderList); }

void ListDependants(const char* label) { WriteDependants(label); }

OperationStatus CreateUsageReport(const std::string& path) {
    // Read before the report is created, so that a keep file with errors leaves no report.
    const std::optional<KeepList> keep = LoadKeepFile();
    if (!keep) return OperationStatus::Refused;
    CurrentFileScope report(path);
    return ReportingFormatErrors([&] {
        // The report changes nothing in the mod's folders: each is listed once, however many
        // scans walk it (a scan of book art walks Textures, one of Textures walks BookArt).
        const platform::FolderIndex listings;
        WriteReportHeader();
        AddLogLine("Scanning files...");
        ScanCache cache;
        cache.ReadPluginsAhead(PLUGIN_FOLDER.name);
        const ModLists lists;
        const auto& [icons, textures, meshes, plugins] = lists;
        FileList unused;
        AddLogLine("Checking references...");

        // The texture step looks at the meshes already listed, so the meshes go first. Each scan's
        // tables are kept for the lists of dependants below, which would scan the same again.
        SavedScan iconScan, meshScan;
        ScanReferences(icons, KIND_ICONS, nullptr, &plugins, &*keep);
        CollectUnreferenced(unused, icons);
        iconScan.Take();
        ScanReferences(meshes, KIND_MESHES, nullptr, &plugins, &*keep);
        CollectUnreferenced(unused, meshes);
        meshScan.Take();
        OptionalLists optional;
        const ListedFiles& listed = optional.Listed(textures);
        ScanReferences(textures, KIND_TEXTURES, &meshes, &plugins, &*keep, &listed);
        CollectUnreferenced(unused, textures);
        // The optional folders are scanned again for their dependants: they are small.
        for (const ResourceKind kind : optional.kinds()) {
            SavedScan texturesScan;  // the texture scan waits for its dependants
            texturesScan.Take();
            const FileList& files = optional.List(kind);
            ScanReferences(files, kind, nullptr, &plugins, &*keep, &listed);
            CollectUnreferenced(unused, files);
            texturesScan.PutBack();
        }
        WriteUnusedPart(unused);
        PrintMessage("%s\n", RULE);

        iconScan.Exchange(icons);  // the texture scan waits in its place
        ListDependants("ICON");
        iconScan.Exchange(textures);
        ListDependants("TEXTURE");
        meshScan.Exchange(meshes);
        ListDependants("MESH");
        for (const ResourceKind kind : optional.kinds()) {
            ScanReferences(optional.List(kind), kind, nullptr, &plugins, &*keep, &listed);
            ListDependants(KindLabel(kind));
        }

        report.Finish();
        WarnOfIdleKeepPatterns(*keep);
        PrintMessage("!Report file %s has been created", path.c_str());
        return OperationStatus::Completed;
    });
}

OperationStatus CreateUsageReportJson(const std::string& path, const GameData& game) {
    return ReportingFormatErrors([&] {
        // Read before the report is started, so that a keep file with errors leaves no report.
        const std::optional<KeepList> keep = LoadKeepFile();
        if (!keep) return OperationStatus::Refused;
        // Started first, like the text report: a path that cannot take the report ends the run
        // before any scan.
        RemoveLeftoversBeside(path);
        platform::ReplaceWriter report(path, platform::LinkPolicy::FollowLink);
        if (!report.IsOpen()) FatalError("Cannot create file %s", path.c_str());
        const platform::FolderIndex listings;  // as in the text report: each folder listed once
        CaseTwinWarningsOnce twinWarnings;  // the meshes are walked twice
        AddLogLine("Scanning files...");
        // The scans and the check of missing references read each plugin and mesh once.
        std::optional<ScanCache> cache(std::in_place, true);
        cache->ReadPluginsAhead(PLUGIN_FOLDER.name);
        const KeepXrefSources sources;  // the rows' files, records and fields go into the document
        const ModLists lists;
        const auto& [icons, textures, meshes, plugins] = lists;
        const FileList allMeshes = ListFolder(KIND_MESHES);
        ResourceIndex index;
        if (!IndexResources(game, icons, textures, allMeshes, index)) return OperationStatus::Refused;
        AddLogLine("Checking references...");
        // The report's way to the disk starts every so many bytes, so that the flush of its commit
        // finds little left to do.
        constexpr std::size_t WRITEBACK_STEP = 16 << 20;
        std::size_t unflushed = 0;
        const auto write = [&report, &unflushed](std::string_view piece) {
            if (!report.Write(piece.data(), piece.size())) return false;
            unflushed += piece.size();
            if (unflushed >= WRITEBACK_STEP) {
                report.StartFlush();  // a failure fails the next write, as an unflushed one would
                unflushed = 0;
            }
            return true;
        };
        // The meshes are checked for missing textures while the folders are scanned.
        MeshChecksAhead meshChecks(allMeshes, index);
        UsageFacts facts;
        // The icons' part of the document is written while the meshes and textures are scanned, and
        // the plugins are checked meanwhile: the icons' scan has read them all.
        UsageReportDocument document(write, platform::CurrentDirectory());
        std::optional<PluginChecksAhead> pluginChecks;
        // The plugins by a name of their own: a lambda may not capture a structured binding on
        // every compiler the fuzz targets are built with.
        GatherUsage(icons, textures, meshes, plugins, *keep, facts, [&, &pluginList = plugins] {
            document.StartWithIcons(facts.icons);
            pluginChecks.emplace(pluginList, index);
        });
        // The other folders' resources are written while the missing references are checked.
        document.StartWithResources(facts);
        const MissingReferences missing =
            FindMissingReferences(allMeshes, plugins, index, &meshChecks, pluginChecks ? &*pluginChecks : nullptr);
        // The rest is written from the facts alone: what the scans kept goes first (the check ahead
        // views the plugins' names).
        pluginChecks.reset();
        cache.reset();
        ReleaseTables();
        AddLogLine("Generating usage report...");
        if (!document.Finish(facts, missing) || !report.Commit()) FatalError("Cannot write file %s", path.c_str());
        WarnOfIdleKeepPatterns(*keep);
        PrintMessage("!Report file %s has been created", path.c_str());
        return OperationStatus::Completed;
    });
}

}  // namespace zv
