#pragma once
// Resource names inside plugins: the reference collector and the updater.
//
// In each record the first MODL (a mesh), ITEX (an icon) and PTEX (a texture) subrecord is
// looked at, in that order; in LTEX records also the first DATA, in BSGN records the first
// TNAM (textures).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "references/engine_names.h"
#include "tables/resource_kind.h"

namespace zv {

class PluginFile;
class PluginRecord;
class SubRecord;

// The text that marks a plugin changed by this tool, stored in its HEDR author field.
inline constexpr const char* PLUGIN_NOTE = "Modified by Zorvalith";

struct PluginNames;
struct PluginsAhead;

// One plugin as the collectors name it: its folder prefix ("Plugins\\") and file name.
struct PluginPath {
    std::string folderPrefix;
    std::string fileName;
};


// While one lives, the collector reads each plugin once and keeps only its resource names and
// where they are, for the scans that follow; for a command that changes no plugin meanwhile.
class PluginNamesCache {
public:
    PluginNamesCache();
    ~PluginNamesCache();
    PluginNamesCache(const PluginNamesCache&) = delete;
    PluginNamesCache& operator=(const PluginNamesCache&) = delete;

    // Starts reading plugins on worker threads at once, for the scans to come; the calling
    // thread goes on meanwhile. What reading one of them reports comes when a scan takes it
    // up, as if it were read there; a plugin that no scan takes up is never reported.
    void ReadAhead(std::vector<PluginPath> plugins);

    // Whether one lives.
    static bool Active();

private:
    std::unique_ptr<std::unordered_map<std::string, PluginNames>> names_;
    std::unordered_map<std::string, PluginNames>* previous_;
    std::unique_ptr<PluginsAhead> ahead_;
    PluginsAhead* previousAhead_;
};

// Counts the resource names of one plugin (folderPrefix "Plugins\\", fileName) in the rename
// table and appends one reference row for each.
void CollectPluginReferences(const std::string& folderPrefix, const std::string& fileName);

// CollectPluginReferences for each plugin in turn, the plugins read on several threads; done()
// after each. What reading a plugin reports comes at its turn, as in turn-by-turn reading.
void CollectPluginReferences(const std::vector<PluginPath>& plugins, const std::function<void()>& done);

// One resource name of a plugin record that the updater changes.
struct PluginNameChange {
    std::string recordType;  // the record's type, for example STAT
    std::string recordName;  // the text of its NAME subrecord
    std::string_view field;  // the subrecord that holds the resource name, for example MODL (a literal)
    std::string oldName;     // the name as stored
    // The name it gets (when it fits): the rename table entry's own, which ends with a NUL and
    // outlives the plan.
    std::string_view newName;
    std::uint32_t entry = 0; // the rename table entry that renames it
    std::size_t offset = 0;  // for a book's art (TEXT): where the old name begins in the text
    std::uint32_t record = 0; // the record's index among the plugin's records
    bool tooLong = false;    // the new name does not fit: the field keeps its name
    bool shortened = false;  // the game found the old name through folders it skips
};

// What the rename does to one plugin.
struct PluginUpdatePlan {
    std::string path;      // the plugin's path (folder prefix and file name)
    std::string fileName;
    std::vector<PluginNameChange> changes;  // in record order; empty: the plugin is not written
    // The plugin as the plan read it, when kept for its write (which then reads it no more and
    // lets it go); none otherwise.
    std::shared_ptr<PluginFile> model = nullptr;
};

// Reads a plugin whole and lists the names the updater would change. Throws FormatError with the
// message reading or updating the plugin would give when it cannot be read whole, or when it
// names a resource of the rename table but has no TES3 record with a 300-byte HEDR or cannot be
// replaced. Writes nothing; for a check of every plugin before any file is changed. A plugin
// that will be written is shown to `read`, when given, with its bytes as they were read, and
// with `keep` the plan keeps it as read (its model) for the write.
PluginUpdatePlan PlanPluginUpdate(const std::string& folderPrefix, const std::string& fileName,
                                  const std::function<void(std::span<const std::uint8_t>)>& read = {},
                                  bool keep = false);

struct PluginUpdatePlan;

// Reads a planned plugin (or takes the model the plan kept, which it lets go afterwards) and
// writes it with the plan's changes (each new name that fits) and the note in its header,
// crash-safely over the old one; logs nothing. Throws FormatError with the
// updater's message when it cannot.
void WritePluginUpdate(const PluginUpdatePlan& plan);

// Counts each change of a plugin's plan on its rename table entry.
void CountPluginChanges(const std::vector<PluginNameChange>& changes);

// The updater's log block of a plugin with these changes (its plan's, in record order): each
// changed field. `write` runs after the last field, only when there is one.
void LogPluginUpdate(const std::string& fileName, const std::vector<PluginNameChange>& changes,
                     const std::function<void()>& write);

// The rename table entry for a subrecord's name among entries of a kind; Cfg.count when the
// subrecord is none or its name is not in the table.
std::uint32_t FindCfgEntryBySubRecord(const SubRecord* subRecord, ResourceKind kind);

// Counts one found name on its entry and appends its plugin reference row; field is the
// subrecord that holds the name.
void AddPluginReference(const PluginFile& plugin, const PluginRecord& record, std::uint32_t entryIndex,
                        std::string_view field = {});

// One resource name of a plugin record, found by the collector's steps; its texts are views of
// what the collector keeps of the plugin.
struct PluginResourceName {
    std::size_t record;           // the index of the record among those that hold a name
    std::string_view recordType;  // the record's four-character type
    std::string_view recordId;    // the text of its first NAME, or empty
    std::string_view field;       // the subrecord that holds the name: MODL, ITEX, PTEX, DATA, TNAM, FNAM, SNAM or TEXT
    ResourceKind kind;            // the kind of resource it names
    std::string_view name;        // the name up to its first NUL
    ImageSize size;               // book art: the size its tag gives
};

// The resource names of one plugin, known to the rename table or not.
class PluginResourceNames {
public:
    explicit PluginResourceNames(const PluginNames& names) : names_(names) {}

    // Calls visit(name) for each name in file order and, within a record, in step order; the
    // views live while this object does.
    void ForEach(const std::function<void(const PluginResourceName&)>& visit) const;
    // The number of records that hold a name.
    std::size_t RecordCount() const;
    // ForEach over the records [first, end) of those that hold a name: a part of the plugin
    // that can be looked at on its own (each name's record is its index among them all).
    void ForEachIn(std::size_t first, std::size_t end, const std::function<void(const PluginResourceName&)>& visit) const;

private:
    const PluginNames& names_;
};

// The resource names of a plugin that the PluginNamesCache that lives keeps already, or none.
// They stay as they are while the cache lives, also for other threads; asked on the thread
// that scans.
std::optional<PluginResourceNames> KeptPluginResourceNames(const PluginPath& plugin);

// The resource names of each plugin (folder prefix "Plugins\\", file name) in turn, the plugins
// read on several threads (once while a PluginNamesCache lives): take(index, names) on this
// thread in list order.
void ReadPluginResourceNames(const std::vector<PluginPath>& plugins,
                             const std::function<void(std::size_t, const PluginResourceNames&)>& take);

}  // namespace zv
