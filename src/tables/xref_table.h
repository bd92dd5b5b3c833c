#pragma once
// The reference table (the XREF array): one row per reference found during a scan.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tables/resource_kind.h"
#include "tables/table_store.h"

namespace zv {

inline constexpr std::uint32_t MAX_XREF = 10000000;
inline constexpr std::size_t XREF_TEXT_SIZE = 100;

struct XrefEntry {
    std::uint32_t entryIndex;    // index into the rename table
    ResourceKind sourceKind;     // KIND_PLUGINS or KIND_MESHES: the kind of the referencing file
    char text[XREF_TEXT_SIZE];   // names the referencing file, at most 99 characters
    std::uint32_t source;        // index of the row's source in the table's sources
};


// What a row's text stands for, field by field, for the report as data.
struct XrefSource {
    std::string file;        // the referencing file from the working directory (Meshes\sub\x.nif,
                             // Plugins\mod.esp); empty when the row names no file
    std::string recordType;  // for a plugin row: the record's type, its id (first NAME) and the
    std::string recordId;    // subrecord that names the resource
    std::string field;
};

// A source as the table holds it, its fields viewed in place.
struct XrefSourceView {
    std::string_view file;
    std::string_view recordType;
    std::string_view recordId;
    std::string_view field;

    XrefSourceView() = default;
    XrefSourceView(std::string_view fileIn, std::string_view recordTypeIn, std::string_view recordIdIn,
                   std::string_view fieldIn)
        : file(fileIn), recordType(recordTypeIn), recordId(recordIdIn), field(fieldIn) {}
    // A source of its own, viewed.
    XrefSourceView(const XrefSource& source)
        : file(source.file), recordType(source.recordType), recordId(source.recordId), field(source.field) {}
};

// The rows' sources in a compact form: the files, record types and fields (few, named by many
// rows) each held once, a record id as a piece of one block of text. A source costs some twenty
// bytes and its id, not four strings.
class XrefSources {
public:
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    // Forgets every source; the room stays for the next scan.
    void clear();
    // Keeps a copy of the source's texts.
    void push_back(const XrefSourceView& source);
    // The source of index i (less than size()), viewed in place: valid until the next change.
    XrefSourceView View(std::size_t i) const;
    // The same as a source of its own.
    XrefSource operator[](std::size_t i) const;

private:
    struct Item {
        std::uint32_t file;
        std::uint32_t recordType;
        std::uint32_t field;
        std::uint32_t idLength;
        std::uint64_t idStart;
    };
    // The index of a name in names_, added when new; last holds the index this slot of a
    // source (its file, record type or field) interned the time before.
    std::uint32_t Intern(std::string_view name, std::uint32_t& last);

    std::vector<Item> items_;
    std::vector<std::string> names_;  // the files, record types and fields, each once
    std::unordered_map<std::string, std::uint32_t> nameIndex_;  // each name's index in names_
    std::string ids_;                 // the record ids, one after another
    std::uint32_t lastFile_ = UINT32_MAX;
    std::uint32_t lastRecordType_ = UINT32_MAX;
    std::uint32_t lastField_ = UINT32_MAX;
};

struct XrefTable {
    TableStore<XrefEntry> rows;  // grows as rows are written
    std::uint32_t count = 0;
    std::uint32_t capacity = MAX_XREF;  // the most rows it takes (a test may set less)
    // The sources of the rows appended since the table was last emptied (count set to 0),
    // while keepSources is set; each row's source is NO_XREF_SOURCE otherwise.
    XrefSources sources;
    bool keepSources = false;
    // While countOnly is set, a row is counted against the capacity but not stored (count stays
    // as it is): for a command that needs only each entry's refCount.
    bool countOnly = false;
    std::uint32_t counted = 0;  // rows counted so, since the table was last emptied
};

// The source index of a row appended while the table kept no sources.
inline constexpr std::uint32_t NO_XREF_SOURCE = UINT32_MAX;

// The process-wide reference table. A global because every scan appends to it, deep below the
// command, and the report, the delete and the dependants' lists read what the scans left.
extern XrefTable Xref;

// Sets one of the reference table's switches for its life; the one before comes back after.
template <bool XrefTable::*Switch>
class XrefSwitch {
public:
    XrefSwitch() : previous_(Xref.*Switch) { Xref.*Switch = true; }
    ~XrefSwitch() { Xref.*Switch = previous_; }
    XrefSwitch(const XrefSwitch&) = delete;
    XrefSwitch& operator=(const XrefSwitch&) = delete;

private:
    bool previous_;
};

// Makes the reference table keep each row's source (the report as data); the other commands
// keep only the row texts.
using KeepXrefSources = XrefSwitch<&XrefTable::keepSources>;

// Makes the reference table count rows without storing them (the deletion and the template
// need only how often each entry is used).
using CountXrefRowsOnly = XrefSwitch<&XrefTable::countOnly>;

// Appends a row (text cut to 99 characters) and its source, or only counts it while the table
// counts only. False, and nothing written, when the table is full. The caller raises the
// entry's refCount.
bool AppendXrefRow(std::uint32_t entryIndex, ResourceKind sourceKind, std::string_view text,
                   const XrefSourceView& source = {});

// Counts a reference on its entry and appends its row; ends the run with "Bug - XREF array is
// too small to handle data" when the table is full.
void AddReferenceRow(std::uint32_t entryIndex, ResourceKind sourceKind, std::string_view text,
                     const XrefSourceView& source = {});

// Orders rows by entry index, then plugin rows before NIF rows, then by text without regard
// to case.
int CompareXrefEntries(const XrefEntry& a, const XrefEntry& b);

// Sorts the rows and sets the firstRefRow of every entry that has rows.
void SortXrefTable();

}  // namespace zv
