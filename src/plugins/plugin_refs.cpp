#include "plugins/plugin_refs.h"

#include "platform/fs.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "log/message_log.h"
#include "plugins/plugin_file.h"
#include "tables/cfg_table.h"
#include "tables/xref_table.h"

namespace zv {

namespace {

// A new name must leave room for its terminator in a 32-byte name field of the game.
constexpr std::size_t MAX_PLUGIN_NAME = 31;
// The author field of the HEDR data: the note goes into bytes 8-38; byte 39 stays as it is.
constexpr std::size_t NOTE_OFFSET = 8;
constexpr std::size_t NOTE_FIELD = 31;

// One lookup step: the first subrecord of a type, in records of one type (empty: any).
struct NameStep {
    std::string_view recordType;
    std::string_view subRecordType;
    ResourceKind kind;
};

constexpr NameStep NAME_STEPS[] = {
    {"", "MODL", KIND_MESHES},
    {"", "ITEX", KIND_ICONS},
    {"", "PTEX", KIND_TEXTURES},
    {"LTEX", "DATA", KIND_TEXTURES},
    {"BSGN", "TNAM", KIND_TEXTURES},
};

// Calls found(subrecord, entry index) for each name of the record that the table knows.
template <typename Found>
void ForEachKnownName(const PluginRecord& record, Found found) {
    for (const NameStep& step : NAME_STEPS) {
        if (!step.recordType.empty() && !TypeIs(record.type(), step.recordType)) continue;
        SubRecord* sub = record.FindSubRecord(step.subRecordType);
        const std::uint32_t index = FindCfgEntryBySubRecord(sub, step.kind);
        if (index < Cfg.count) found(*sub, index);
    }
}

// The record's name: the text of its first NAME subrecord, or empty.
std::string RecordName(const PluginRecord& record) {
    const SubRecord* name = record.FindSubRecord("NAME");
    return name != nullptr ? name->Text() : std::string();
}

std::string Format(const char* format, ...) ZV_PRINTF(1, 2);

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (needed > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<std::size_t>(needed));
    }
    va_end(args);
    return text;
}

// The HEDR subrecord that takes the note and the record count; ends the run when it is not
// there with its 300 bytes.
SubRecord& RequireHedr(const PluginFile& plugin) {
    SubRecord* hedr = plugin.FindHedr();
    if (hedr == nullptr || hedr->length() != HEDR_DATA_SIZE) FatalError("Invalid HEDR field data length");
    return *hedr;
}

// Writes the note into the HEDR author field, zero-filled behind it.
void WriteNote(SubRecord& hedr) {
    std::uint8_t* field = hedr.data() + NOTE_OFFSET;
    const std::size_t n = std::min(std::strlen(PLUGIN_NOTE), NOTE_FIELD);
    std::memset(field, 0, NOTE_FIELD);
    std::memcpy(field, PLUGIN_NOTE, n);
}

}  // namespace

std::uint32_t FindCfgEntryBySubRecord(const SubRecord* subRecord, ResourceKind kind) {
    if (subRecord == nullptr) return Cfg.count;
    const auto* text = reinterpret_cast<const char*>(subRecord->data());
    return FindCfgEntryBySubRecord(std::optional<std::string_view>(std::in_place, text, subRecord->length()), kind);
}

void AddPluginReference(const PluginFile& plugin, const PluginRecord& record, std::uint32_t entryIndex) {
    const std::string typeText = TypeText(record.type());
    const std::string name = RecordName(record);
    ++Cfg.entries[entryIndex].refCount;
    // The table cuts a row text to the 99 characters it holds.
    const std::string text = Format("%-32s  %4s %s", plugin.fileName().c_str(), typeText.c_str(), name.c_str());
    if (!AppendXrefRow(entryIndex, KIND_PLUGINS, text)) FatalError("Bug - XREF array is too small to handle data");
}

void CollectPluginReferences(const std::string& folderPrefix, const std::string& fileName) {
    PluginFile plugin(folderPrefix, fileName);
    plugin.ReadAllObjects();
    for (const auto& record : plugin.records()) {
        ForEachKnownName(*record, [&](SubRecord&, std::uint32_t index) { AddPluginReference(plugin, *record, index); });
    }
}

void UpdateSubRecord(const PluginRecord& record, SubRecord& subRecord, std::uint32_t entryIndex) {
    CfgEntry& e = Cfg.entries[entryIndex];
    const std::string typeText = TypeText(record.type());
    const std::string name = RecordName(record);
    PrintMessage("UPDATED  %4s, %-32s  (now uses %s)\n", typeText.c_str(), name.c_str(), e.newName);
    if (std::strlen(e.newName) <= MAX_PLUGIN_NAME) {
        subRecord.SetString(e.newName);
    } else {
        PrintMessage("!WARNING! Not updating (%4s, %s) since '%s' is too long\n", typeText.c_str(), name.c_str(),
                     e.newName);
        PrintMessage("WARNING! Not updating (%4s, %s) since '%s' is too long\n", typeText.c_str(), name.c_str(),
                     e.newName);
    }
    ++e.refCount;
    if (e.renamedCount == 0) {
        PrintMessage("WARNING! Potential bug - \"%s\" was not renamed in previous step!\n", e.originalName);
    }
}

void UpdatePluginReferences(const std::string& folderPrefix, const std::string& fileName) {
    PluginFile plugin(folderPrefix, fileName);
    plugin.ReadAllObjects();
    PrintMessage("Updating plugin %s\n", fileName.c_str());
    unsigned fields = 0;
    for (const auto& record : plugin.records()) {
        ForEachKnownName(*record, [&](SubRecord& sub, std::uint32_t index) {
            UpdateSubRecord(*record, sub, index);
            ++fields;
        });
    }
    if (fields > 0) {
        WriteNote(RequireHedr(plugin));
        plugin.SaveFile();
        PrintMessage("  Updated %u fields\n", fields);
    } else {
        PrintMessage("  No updates necessary\n");
    }
    PrintMessage("\n");
}

PluginUpdatePlan PlanPluginUpdate(const std::string& folderPrefix, const std::string& fileName) {
    PluginFile plugin(folderPrefix, fileName);
    plugin.ReadAllObjects();
    PluginUpdatePlan plan{plugin.path(), fileName, {}};
    for (const auto& record : plugin.records()) {
        ForEachKnownName(*record, [&](SubRecord& sub, std::uint32_t index) {
            const CfgEntry& e = Cfg.entries[index];
            plan.changes.push_back({TypeText(record->type()), RecordName(*record), TypeText(sub.type()),
                                    sub.Text(), e.newName, std::strlen(e.newName) > MAX_PLUGIN_NAME});
        });
    }
    if (plan.changes.empty()) return plan;
    RequireHedr(plugin);
    if (!platform::CanReplace(plugin.path())) FatalError("Cannot write file %s", plugin.path().c_str());
    return plan;
}

}  // namespace zv
