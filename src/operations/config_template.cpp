/*
 * Writes a starting configuration for renames: a fixed explanatory header, then a section for each
 * scanned resource folder whose table is not empty, giving its files and their reference counts.
 * The file lists are built once and the folders are scanned in turn. A scan leaves its result in
 * the shared table Cfg and the section is printed from there, so each scan needs its own write
 * before the next scan starts.
 */
#include "operations/config_template.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "log/message_log.h"
#include "operations/format_faults.h"
#include "operations/keep_list.h"
#include "operations/mod_lists.h"
#include "operations/operations.h"
#include "operations/scan_references.h"
#include "resources/file_list.h"
#include "resources/nif_textures.h"
#include "tables/cfg_table.h"
#include "tables/xref_table.h"

namespace zv {
namespace {

constexpr const char* TEMPLATE_HEADER[] = {
    "; Zorvalith configuration file\n;\n",
    "; Anything after ';' is considered to be comment and ignored\n;\n",
    "; Each line contains two file names - old and new. Filenames should\n",
    "; include relative path from the base folder (Meshes or Textures).\n;\n",
    "; Filename length should not exceed 31 character. Also, if filename\n",
    "; contains spaces, it should be written in quotes (\").\n;\n",
    "; File contains 3 sections - [Textures], [Meshes] and [Icons]. Each of\n",
    "; those sections is optional, however all filenames must belong to one\n",
    "; of the sections\n;\n",
};

// One column of a rename line: the name, in double quotes when it holds a blank (only the
// blank counts, so that the reader takes the name whole).
std::string Column(const char* name) {
    if (std::strchr(name, ' ') == nullptr) return name;
    return std::string("\"") + name + "\"";
}

// The rename line of one entry.
std::string RenameLine(const CfgEntry& e) {
    const std::string from = Column(e.originalName);
    const std::string to = Column(e.newName);
    // Two quoted names of 99 characters and the comment fit with room to spare.
    char line[400];
    // A name of 31 characters, the limit given in the header text, is 33 wide once quoted and
    // still fits its 34-wide column. A longer name is not cut but pushes the rest of the line
    // right.
    int length = 0;
    if (e.refCount > 0)
        length = std::snprintf(line, sizeof line, "%-34s  %-34s ; %u refs\n", from.c_str(), to.c_str(),
                               e.refCount);
    else
        length = std::snprintf(line, sizeof line, "%-34s  %-34s ; NOT REFERENCED\n", from.c_str(),
                               to.c_str());
    // snprintf returns the length the whole line needs, so this count is valid only while the line
    // fits the buffer: two quoted columns of 101 and a ten-digit count come to 223 characters.
    return std::string(line, static_cast<std::size_t>(length));
}

}  // namespace

void WriteConfigSection(const char* name, platform::TextFile& file) {
    if (Cfg.count == 0) return;
    // The leading newline leaves a blank line between this heading and the text before it.
    file.Write("\n[");
    file.Write(name);
    file.Write("]\n\n");
    for (std::uint32_t i = 0; i < Cfg.count; ++i) file.Write(RenameLine(Cfg.entries[i]));
}

OperationStatus GenerateConfigTemplate(const std::string& path) {
    return ReportingFormatErrors([&] {
        // Read first, so that a keep file with errors leaves no template.
        const std::optional<KeepList> keep = LoadKeepFile();
        if (!keep) return OperationStatus::Refused;
        AddLogLine("Scanning files...");
        // Neither this cache nor `counting` is passed to the scans; both are kept in scope until
        // the last scan is done.
        ScanCache cache;
        cache.ReadPluginsAhead(PLUGIN_FOLDER.name);
        const CountXrefRowsOnly counting;  // each line gives only how often its file is used
        const ModLists lists;
        const auto& [icons, textures, meshes, plugins] = lists;

        platform::TextFile file;
        if (!file.Open(path, platform::LinkPolicy::FollowLink)) FatalError("Cannot create file %s", path.c_str());
        for (const char* text : TEMPLATE_HEADER) file.Write(text);

        AddLogLine("Scanning references...");
        ScanReferences(icons, KIND_ICONS, nullptr, &plugins, &*keep);
        WriteConfigSection(FolderOf(KIND_ICONS).name, file);
        OptionalLists optional;
        const ListedFiles& listed = optional.Listed(textures);
        // The only scan given the mesh list, because meshes name textures as well as plugins do.
        ScanReferences(textures, KIND_TEXTURES, &meshes, &plugins, &*keep, &listed);
        WriteConfigSection(FolderOf(KIND_TEXTURES).name, file);
        ScanReferences(meshes, KIND_MESHES, nullptr, &plugins, &*keep);
        WriteConfigSection(FolderOf(KIND_MESHES).name, file);
        for (const ResourceKind kind : optional.kinds()) {
            ScanReferences(optional.List(kind), kind, nullptr, &plugins, &*keep, &listed);
            WriteConfigSection(FolderOf(kind).name, file);
        }

        // Success is reported only once the close has worked too.
        if (!file.Close()) FatalError("Cannot write file %s", path.c_str());
        WarnOfIdleKeepPatterns(*keep);
        PrintMessage("!Configuration file %s has been created", path.c_str());
        return OperationStatus::Completed;
    });
}

}  // namespace zv
