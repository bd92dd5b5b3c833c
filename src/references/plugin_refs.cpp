#include "references/plugin_refs.h"

#include "platform/fs.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/format_error.h"
#include "log/message_log.h"
#include "work/scheduler.h"
#include "plugins/plugin_file.h"
#include "references/book_art.h"
#include "references/companions.h"
#include "references/resolved_entries.h"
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
    {"SOUN", "FNAM", KIND_SOUND},
    {"INFO", "SNAM", KIND_SOUND},
};

// The step of a record's icon (ITEX).
constexpr std::uint8_t ICON_STEP = 1;

// Data bytes as text.
std::string_view AsText(std::span<const std::uint8_t> data) {
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

// A subrecord's data as bytes.
std::string_view SubRecordBytes(const SubRecord& sub) { return AsText({sub.data(), sub.length()}); }

// The data of a subrecord as a zero-terminated text; never reads past its end.
std::string_view CText(std::string_view data) { return data.substr(0, data.find('\0')); }

// Calls found(subrecord type, its data, entry index, route) for each name of the record whose
// file the table knows, resolved as the game resolves it; looks at the data alone, so that no
// subrecord object is made for a name left as it is.
template <typename Found>
void ForEachKnownName(const PluginRecord& record, Found found) {
    for (const NameStep& step : NAME_STEPS) {
        if (!step.recordType.empty() && !TypeIs(record.type(), step.recordType)) continue;
        const std::optional<std::span<const std::uint8_t>> data = record.FindSubRecordData(step.subRecordType);
        if (!data) continue;
        NameRoute route = NameRoute::AsWritten;
        const std::uint32_t index = FindResolvedCfgEntry(step.kind, CText(AsText(*data)), {}, &route);
        if (index < Cfg.count) found(step.subRecordType, AsText(*data), index, route);
    }
}

// ForEachKnownName for the updater: an entry that keeps its name is as if it were not there.
template <typename Found>
void ForEachRenamedName(const PluginRecord& record, Found found) {
    ForEachKnownName(record, [&found](std::string_view field, std::string_view data, std::uint32_t index, NameRoute route) {
        if (!IsIdentityEntry(Cfg.entries[index])) found(field, data, index, route);
    });
}

// Calls found(name, entry index, route) for each image name of a book's first TEXT whose file
// the table knows (book art or a texture, as the game finds it), in text order.
template <typename Found>
void ForEachKnownBookArt(const PluginRecord& record, Found found) {
    if (!TypeIs(record.type(), "BOOK")) return;
    const std::optional<std::span<const std::uint8_t>> text = record.FindSubRecordData("TEXT");
    if (!text) return;
    const std::string_view bytes = AsText(*text);
    for (const BookArtName& name : FindBookArtNames(bytes)) {
        NameRoute route = NameRoute::AsWritten;
        const std::uint32_t index = FindResolvedCfgEntry(
            KIND_BOOKART, BookArtLookupName(bytes.substr(name.offset, name.length)), {name.width, name.height}, &route);
        if (index < Cfg.count) found(name, index, route);
    }
}

// ForEachKnownBookArt for the updater: an entry that keeps its name is as if it were not there.
template <typename Found>
void ForEachRenamedBookArt(const PluginRecord& record, Found found) {
    ForEachKnownBookArt(record, [&found](const BookArtName& name, std::uint32_t index, NameRoute route) {
        if (!IsIdentityEntry(Cfg.entries[index])) found(name, index, route);
    });
}

// The record's name: the text of its first NAME subrecord, or empty.
std::string RecordName(const PluginRecord& record) {
    const std::optional<std::span<const std::uint8_t>> name = record.FindSubRecordData("NAME");
    return name ? std::string(CText(AsText(*name))) : std::string();
}

}  // namespace

// The resource names of one plugin as the collector needs them, and nothing more: each record
// that holds a subrecord of a name step, with its type, the text of its first NAME subrecord
// and the name of each of its steps in step order. They are kept in the parts the plugin was
// read in (one for a small plugin), in file order, so that the parts read side by side need not
// be joined.
struct PluginNames {
    struct Text {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    // The subrecords that hold names: those of the name steps, then a book's TEXT.
    static constexpr std::string_view FIELDS[] = {"MODL", "ITEX", "PTEX", "DATA", "TNAM", "FNAM", "SNAM", "TEXT"};
    static constexpr std::uint8_t BOOK_TEXT = 7;
    struct Name {
        Text text;
        std::uint8_t kind;   // a ResourceKind
        std::uint8_t field;  // the subrecord that holds it, in FIELDS
        std::uint16_t width = 0;   // book art: the size its tag gives (0: none)
        std::uint16_t height = 0;
        ResourceKind Kind() const { return static_cast<ResourceKind>(kind); }
        std::string_view Field() const { return FIELDS[field]; }
        ImageSize Size() const { return {width, height}; }
    };
    struct Record {
        RecordType type;
        Text name;
        std::uint32_t firstName;
        std::uint32_t nameCount;
    };

    // The names of a stretch of records; firstName and the texts count within it.
    struct Part {
        std::string_view View(Text t) const { return std::string_view(text).substr(t.offset, t.length); }
        Text Keep(std::string_view t) {
            const Text kept{static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(t.size())};
            text.append(t);
            return kept;
        }
        // Gives back the room that growing left over, for names kept for the rest of a command.
        void Shrink() {
            records.shrink_to_fit();
            names.shrink_to_fit();
            text.shrink_to_fit();
        }

        std::vector<Record> records;
        std::vector<Name> names;
        std::string text;  // every kept text, end to end
    };

    std::size_t RecordCount() const {
        std::size_t count = 0;
        for (const Part& part : parts) count += part.records.size();
        return count;
    }

    std::vector<Part> parts;
};

static_assert(NAME_STEPS[ICON_STEP].subRecordType == "ITEX", "the icon's step");
static_assert(std::size(PluginNames::FIELDS) == std::size(NAME_STEPS) + 1 &&
                  PluginNames::BOOK_TEXT == std::size(NAME_STEPS),
              "a name's field is its step's subrecord, or a book's TEXT after them");

namespace {

// The text of a subrecord's data up to its first zero byte (all of it without one).
std::string_view CText(std::span<const std::uint8_t> data) { return CText(AsText(data)); }

// Keeps the names of one record: the first subrecord of each step's type, as ForEachKnownName
// looks them up.
void KeepRecordNames(PluginNames::Part& out, const ObjectHeader& header, std::span<const std::uint8_t> data) {
    constexpr std::size_t STEPS = std::size(NAME_STEPS);
    std::array<std::optional<std::string_view>, STEPS> found{};
    std::optional<std::string_view> recordName;
    std::optional<std::string_view> bookText;  // a book's first TEXT, all its bytes
    const bool isBook = TypeIs(header.type, "BOOK");
    WalkSubRecords(data, [&](const SubRecordHeader& sub, std::size_t offset) {
        const auto text = [&] { return CText(data.subspan(offset, sub.length)); };
        if (!recordName && TypeIs(sub.type, "NAME")) recordName = text();
        for (std::size_t s = 0; s < STEPS; ++s)
            if (!found[s] && TypeIs(sub.type, NAME_STEPS[s].subRecordType)) found[s] = text();
        if (isBook && !bookText && TypeIs(sub.type, "TEXT")) {
            const std::span<const std::uint8_t> bytes = data.subspan(offset, sub.length);
            bookText = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
    });
    const auto firstName = static_cast<std::uint32_t>(out.names.size());
    for (std::size_t s = 0; s < STEPS; ++s) {
        const NameStep& step = NAME_STEPS[s];
        if (!found[s] || (!step.recordType.empty() && !TypeIs(header.type, step.recordType))) continue;
        out.names.push_back({out.Keep(*found[s]), static_cast<std::uint8_t>(step.kind), static_cast<std::uint8_t>(s)});
    }
    // A magic effect's icon has a big icon that the game shows too: a name of its own after the
    // icon's, of the same field.
    if (TypeIs(header.type, "MGEF") && found[ICON_STEP])
        if (const std::optional<std::string> big = BigIconName(*found[ICON_STEP]))
            out.names.push_back({out.Keep(*big), static_cast<std::uint8_t>(KIND_ICONS), ICON_STEP});
    // The book-art names come after the record's other names, in text order.
    if (bookText) {
        for (const BookArtName& art : FindBookArtNames(*bookText))
            out.names.push_back({out.Keep(BookArtLookupName(bookText->substr(art.offset, art.length))),
                                 static_cast<std::uint8_t>(KIND_BOOKART), PluginNames::BOOK_TEXT,
                                 static_cast<std::uint16_t>(art.width), static_cast<std::uint16_t>(art.height)});
    }
    const auto count = static_cast<std::uint32_t>(out.names.size()) - firstName;
    if (count > 0) out.records.push_back({header.type, out.Keep(recordName.value_or("")), firstName, count});
}

// Reads one plugin's resource names, with the checks and errors of a whole read.
PluginNames ReadPluginNames(const std::string& folderPrefix, const std::string& fileName) {
    PluginFile plugin(folderPrefix, fileName);
    PluginNames names;
    plugin.VisitAllObjectsInParts(
        [&names](std::size_t count) { names.parts.resize(count); },
        [&names](std::size_t part, const ObjectHeader& header, std::span<const std::uint8_t> data) {
            KeepRecordNames(names.parts[part], header, data);
        },
        [&names](std::size_t part) { names.parts[part].Shrink(); });
    return names;
}

// The plugins' names kept by the PluginNamesCache that lives, by path; none when none lives.
std::unordered_map<std::string, PluginNames>* keptNames = nullptr;

// Counts one found name on its entry and appends its plugin reference row.
// The text of a plugin reference row: "%-32s  %4s %s" of the file name, the type and the record
// name, without a format run per row (the table cuts a row text to the 99 characters it holds).
void PluginRowText(const std::string& fileName, const std::string& typeText, std::string_view recordName,
                   std::string& text) {
    text.clear();
    text.reserve(fileName.size() + typeText.size() + recordName.size() + 40);
    text.append(fileName);
    if (fileName.size() < 32) text.append(32 - fileName.size(), ' ');
    text.append("  ");
    if (typeText.size() < 4) text.append(4 - typeText.size(), ' ');
    text.append(typeText).append(" ").append(recordName);
}

// Counts one found name on its entry and appends its plugin reference row.
void AddPluginRow(const std::string& fileName, const std::string& typeText, std::string_view recordName,
                  std::uint32_t entryIndex, XrefSource source) {
    std::string text;
    PluginRowText(fileName, typeText, recordName, text);
    AddReferenceRow(entryIndex, KIND_PLUGINS, text, std::move(source));
}

// The names of one plugin: those that the PluginNamesCache keeps when one lives, else read
// into `read`.
const PluginNames& NamesOf(const std::string& folderPrefix, const std::string& fileName,
                           std::optional<PluginNames>& read) {
    if (keptNames == nullptr) return read.emplace(ReadPluginNames(folderPrefix, fileName));
    const auto [kept, isNew] = keptNames->try_emplace(folderPrefix + fileName);
    if (isNew) kept->second = ReadPluginNames(folderPrefix, fileName);
    return kept->second;
}

// The HEDR subrecord that takes the note and the record count; throws FormatError when it is not
// there with its 300 bytes.
SubRecord& RequireHedr(const PluginFile& plugin) {
    SubRecord* hedr = plugin.FindHedr();
    if (hedr == nullptr || hedr->length() != HEDR_DATA_SIZE)
        throw FormatError("Invalid HEDR field data length", plugin.path(), std::nullopt, "TES3", "HEDR");
    return *hedr;
}

// Writes the note into the HEDR author field, zero-filled behind it.
void WriteNote(SubRecord& hedr) {
    std::uint8_t* field = hedr.data() + NOTE_OFFSET;
    const std::size_t n = std::min(std::strlen(PLUGIN_NOTE), NOTE_FIELD);
    std::memset(field, 0, NOTE_FIELD);
    std::memcpy(field, PLUGIN_NOTE, n);
}

// Logs the update of one field of a record (its type and name) to its new name, with the two
// warnings when the new name is too long to be written (the field then keeps its old name).
void ReportFieldUpdate(const PluginNameChange& change) {
    const char* type = change.recordType.c_str();
    const char* name = change.recordName.c_str();
    const char* newName = change.newName.data();
    PrintMessage("UPDATED  %4s, %-32s  (now uses %s)\n", type, name, newName);
    if (change.shortened && !change.tooLong) PrintMessage(SHORT_FORM_LINE, change.oldName.c_str(), newName);
    if (change.tooLong) {
        PrintMessage("!WARNING! Not updating (%4s, %s) since '%s' is too long\n", type, name, newName);
        PrintMessage("WARNING! Not updating (%4s, %s) since '%s' is too long\n", type, name, newName);
    }
    const CfgEntry& e = Cfg.entries[change.entry];
    if (e.renamedCount == 0) {
        PrintMessage("WARNING! Potential bug - \"%s\" was not renamed in previous step!\n", e.originalName);
    }
}

// Whether an entry's new name fits a plugin's name field.
bool NewNameFits(std::uint32_t entryIndex) { return std::strlen(Cfg.entries[entryIndex].newName) <= MAX_PLUGIN_NAME; }

// The names that the updater changes in records [first, end) of a plugin's model, in record order.
std::vector<PluginNameChange> ChangesOf(const PluginFile& plugin, std::size_t first, std::size_t end) {
    std::vector<PluginNameChange> changes;
    for (std::size_t r = first; r < end; ++r) {
        const PluginRecord* record = plugin.records()[r];
        const auto recordIndex = static_cast<std::uint32_t>(r);
        ForEachRenamedName(*record, [&](std::string_view field, std::string_view data, std::uint32_t index,
                                        NameRoute route) {
            changes.push_back({TypeText(record->type()), RecordName(*record), field, std::string(CText(data)),
                               Cfg.entries[index].newName, index, 0, recordIndex, !NewNameFits(index),
                               IsShortenedRoute(route)});
        });
        ForEachRenamedBookArt(*record, [&](const BookArtName& name, std::uint32_t index, NameRoute route) {
            const std::string_view text = AsText(*record->FindSubRecordData("TEXT"));
            changes.push_back({TypeText(record->type()), RecordName(*record), "TEXT",
                               std::string(text.substr(name.offset, name.length)), Cfg.entries[index].newName, index,
                               name.offset, recordIndex, !NewNameFits(index), IsShortenedRoute(route)});
        });
    }
    return changes;
}

// Every name of a plugin's model that the updater changes, in record order; the records are
// looked at on several threads, in stretches, which only read the model and the table.
std::vector<PluginNameChange> ChangesOf(const PluginFile& plugin) {
    constexpr std::size_t STRETCH = 4096;
    const std::size_t records = plugin.records().size();
    std::vector<PluginNameChange> changes;
    MakeInOrder<std::vector<PluginNameChange>>(
        (records + STRETCH - 1) / STRETCH,
        [&](std::size_t i) { return ChangesOf(plugin, i * STRETCH, std::min(records, (i + 1) * STRETCH)); },
        [&](std::size_t, std::vector<PluginNameChange>& found) {
            changes.insert(changes.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
        });
    return changes;
}

// Gives a record the new names of its planned changes (those that fit), in the plan's order:
// within the record, fields first, then the art names of its text in text order.
void ApplyChanges(const PluginRecord& record, std::span<const PluginNameChange> changes) {
    std::string rewritten;
    std::size_t copied = 0;  // bytes of the old text already handled
    SubRecord* text = nullptr;  // found once a name of it changes
    for (const PluginNameChange& change : changes) {
        if (change.tooLong) continue;
        if (change.field != "TEXT") {
            record.FindSubRecord(change.field)->SetString(change.newName);
            continue;
        }
        if (text == nullptr) text = record.FindSubRecord("TEXT");
        rewritten.append(SubRecordBytes(*text).substr(copied, change.offset - copied)).append(change.newName);
        copied = change.offset + change.oldName.size();
    }
    if (copied > 0) {
        rewritten.append(SubRecordBytes(*text).substr(copied));
        text->SetBytes(rewritten);
    }
}

// Marks the model's header and writes it, with the hooks of PluginFile::SaveFile.
void SaveMarkedPlugin(PluginFile& plugin, const PluginFile::RecordHook& prepare = {},
                      const PluginFile::RecordHook& release = {}) {
    WriteNote(RequireHedr(plugin));
    plugin.SaveFile(prepare, release);
}

}  // namespace

std::uint32_t FindCfgEntryBySubRecord(const SubRecord* subRecord, ResourceKind kind) {
    if (subRecord == nullptr) return Cfg.count;
    const auto* text = reinterpret_cast<const char*>(subRecord->data());
    return FindCfgEntryBySubRecord(std::optional<std::string_view>(std::in_place, text, subRecord->length()), kind);
}

void AddPluginReference(const PluginFile& plugin, const PluginRecord& record, std::uint32_t entryIndex,
                        std::string_view field) {
    const std::string typeText = TypeText(record.type());
    const std::string recordName = RecordName(record);
    AddPluginRow(plugin.fileName(), typeText, recordName, entryIndex,
                 Xref.keepSources ? XrefSource{plugin.path(), typeText, recordName, std::string(field)} : XrefSource{});
}

// Plugins being read ahead of the scans, by the PluginNamesCache that lives.
struct PluginsAhead {
    explicit PluginsAhead(std::vector<PluginPath> toRead)
        : plugins(std::move(toRead)),
          results(plugins.size()),
          work(plugins.size(), [this](std::size_t i) {
              results[i].emplace(ReadPluginNames(plugins[i].folderPrefix, plugins[i].fileName));
          }) {
        for (std::size_t i = 0; i < plugins.size(); ++i) index.Add(plugins[i].folderPrefix + plugins[i].fileName, i);
    }

    // The names of a claimed plugin, once read; what reading it met is reported here.
    PluginNames Take(std::size_t i) {
        work.Wait(i);
        PluginNames names = std::move(*results[i]);
        results[i].reset();
        return names;
    }

    std::vector<PluginPath> plugins;
    std::vector<std::optional<PluginNames>> results;
    AheadIndex index;  // by path
    WorkAhead work;  // last: its workers end before the results go
};

namespace {

// The plugins read ahead for the PluginNamesCache that lives; none when none lives or it reads
// nothing ahead.
PluginsAhead* readAhead = nullptr;

}  // namespace

PluginNamesCache::PluginNamesCache()
    : names_(std::make_unique<std::unordered_map<std::string, PluginNames>>()),
      previous_(keptNames),
      previousAhead_(readAhead) {
    keptNames = names_.get();
    readAhead = nullptr;
}

PluginNamesCache::~PluginNamesCache() {
    keptNames = previous_;
    readAhead = previousAhead_;
}

bool PluginNamesCache::Active() { return keptNames != nullptr; }

void PluginNamesCache::ReadAhead(std::vector<PluginPath> plugins) {
    std::erase_if(plugins, [this](const PluginPath& p) { return names_->contains(p.folderPrefix + p.fileName); });
    readAhead = nullptr;
    ahead_.reset();
    ahead_ = std::make_unique<PluginsAhead>(std::move(plugins));
    readAhead = ahead_.get();
}

namespace {

// The entry of the file that a plugin's name resolves to, or Cfg.count; `found` keeps what the
// names of its kind without a size resolved to.
std::uint32_t EntryOf(const PluginNames::Name& name, std::string_view text,
                      std::unordered_map<std::string_view, std::uint32_t>& found) {
    if (name.width != 0 && name.height != 0) return FindResolvedCfgEntry(name.Kind(), text, name.Size());
    const auto [known, isNew] = found.try_emplace(text, 0);
    if (isNew) known->second = FindResolvedCfgEntry(name.Kind(), text);
    return known->second;
}

// Appends the reference rows of one plugin's names, part by part in file order.
void CollectNames(const PluginNames& names, const std::string& folderPrefix, const std::string& fileName) {
    const std::string path = folderPrefix + fileName;
    // A name that can reach no kind of the table's entries is not looked up; book art may lie
    // in Textures.
    bool inTable[KIND_LIMIT] = {};
    for (std::uint32_t i = 0; i < Cfg.count; ++i)
        if (Cfg.entries[i].kind < KIND_LIMIT) inTable[Cfg.entries[i].kind] = true;
    inTable[KIND_BOOKART] = inTable[KIND_BOOKART] || inTable[KIND_TEXTURES];
    // The table does not change while one plugin is collected: each name is looked up once (a
    // book's image each time, its size being its own).
    std::unordered_map<std::string_view, std::uint32_t> found[KIND_LIMIT];
    std::string typeText;
    std::string rowText;  // the same for every row of a record
    for (const PluginNames::Part& part : names.parts) {
        for (const PluginNames::Record& record : part.records) {
            const std::string_view recordName = part.View(record.name);
            bool recordSeen = false;
            for (std::uint32_t n = record.firstName; n < record.firstName + record.nameCount; ++n) {
                const PluginNames::Name& name = part.names[n];
                if (name.kind >= KIND_LIMIT || !inTable[name.kind]) continue;
                const std::string_view text = part.View(name.text);
                const std::uint32_t entry = EntryOf(name, text, found[name.kind]);
                if (entry >= Cfg.count) continue;
                if (Xref.countOnly) {
                    AddReferenceRow(entry, KIND_PLUGINS, {});  // no text: the row is only counted
                    continue;
                }
                if (!recordSeen) {
                    recordSeen = true;
                    typeText = TypeText(record.type);
                    PluginRowText(fileName, typeText, recordName, rowText);
                }
                // The source is viewed, its texts copied only while the table keeps sources.
                AddReferenceRow(entry, KIND_PLUGINS, rowText,
                                XrefSourceView{path, typeText, recordName, name.Field()});
            }
        }
    }
}

// The names of each plugin in turn, read on several threads (those that the PluginNamesCache
// that lives keeps already are not read again): take(index, names) on this thread in order.
void ForEachPluginNames(const std::vector<PluginPath>& plugins,
                        const std::function<void(std::size_t, const PluginNames&)>& take) {
    // Looked up here, on this thread: the workers do not touch the cache. A plugin that is read
    // ahead is taken from there at its turn.
    std::vector<char> kept(plugins.size(), 0);
    std::vector<std::optional<std::size_t>> ahead(plugins.size());
    if (keptNames != nullptr)
        for (std::size_t i = 0; i < plugins.size(); ++i) {
            const std::string path = plugins[i].folderPrefix + plugins[i].fileName;
            kept[i] = keptNames->contains(path) ? 1 : 0;
            if (kept[i] == 0 && readAhead != nullptr) ahead[i] = readAhead->index.Claim(path);
        }
    MakeInOrder<std::optional<PluginNames>>(
        plugins.size(),
        [&](std::size_t i) -> std::optional<PluginNames> {
            if (kept[i] != 0 || ahead[i]) return std::nullopt;
            return ReadPluginNames(plugins[i].folderPrefix, plugins[i].fileName);
        },
        [&](std::size_t i, std::optional<PluginNames>& read) {
            if (ahead[i]) read = readAhead->Take(*ahead[i]);
            if (keptNames == nullptr) return take(i, *read);
            const auto [names, isNew] = keptNames->try_emplace(plugins[i].folderPrefix + plugins[i].fileName);
            if (isNew) names->second = std::move(*read);
            take(i, names->second);
        });
}

}  // namespace

void CollectPluginReferences(const std::string& folderPrefix, const std::string& fileName) {
    std::optional<PluginNames> read;
    CollectNames(NamesOf(folderPrefix, fileName, read), folderPrefix, fileName);
}

void CollectPluginReferences(const std::vector<PluginPath>& plugins, const std::function<void()>& done) {
    ForEachPluginNames(plugins, [&](std::size_t i, const PluginNames& names) {
        CollectNames(names, plugins[i].folderPrefix, plugins[i].fileName);
        done();
    });
}

void PluginResourceNames::ForEach(const std::function<void(const PluginResourceName&)>& visit) const {
    ForEachIn(0, RecordCount(), visit);
}

std::size_t PluginResourceNames::RecordCount() const { return names_.RecordCount(); }

void PluginResourceNames::ForEachIn(std::size_t first, std::size_t end,
                                    const std::function<void(const PluginResourceName&)>& visit) const {
    std::size_t base = 0;  // the index of the part's first record among them all
    for (const PluginNames::Part& part : names_.parts) {
        if (base >= end) break;
        const std::size_t partEnd = base + part.records.size();
        for (std::size_t r = std::max(first, base); r < std::min(end, partEnd); ++r) {
            const PluginNames::Record& record = part.records[r - base];
            const std::string_view type = TypeView(record.type);
            const std::string_view id = part.View(record.name);
            for (std::uint32_t n = record.firstName; n < record.firstName + record.nameCount; ++n) {
                const PluginNames::Name& name = part.names[n];
                visit({r, type, id, name.Field(), name.Kind(), part.View(name.text), name.Size()});
            }
        }
        base = partEnd;
    }
}

std::optional<PluginResourceNames> KeptPluginResourceNames(const PluginPath& plugin) {
    if (keptNames == nullptr) return std::nullopt;
    const auto kept = keptNames->find(plugin.folderPrefix + plugin.fileName);
    if (kept == keptNames->end()) return std::nullopt;
    return PluginResourceNames(kept->second);
}

void ReadPluginResourceNames(const std::vector<PluginPath>& plugins,
                             const std::function<void(std::size_t, const PluginResourceNames&)>& take) {
    ForEachPluginNames(plugins, [&](std::size_t i, const PluginNames& names) { take(i, PluginResourceNames(names)); });
}

void LogPluginUpdate(const std::string& fileName, const std::vector<PluginNameChange>& changes,
                     const std::function<void()>& write) {
    PrintMessage("Updating plugin %s\n", fileName.c_str());
    for (const PluginNameChange& change : changes) ReportFieldUpdate(change);
    if (!changes.empty()) {
        write();
        PrintMessage("  Updated %zu fields\n", changes.size());
    } else {
        PrintMessage("  No updates necessary\n");
    }
    PrintMessage("\n");
}

void CountPluginChanges(const std::vector<PluginNameChange>& changes) {
    for (const PluginNameChange& change : changes) ++Cfg.entries[change.entry].refCount;
}

void WritePluginUpdate(const PluginUpdatePlan& plan) {
    std::unique_ptr<PluginFile> read;
    if (!plan.model) {
        const std::size_t cut = plan.path.size() - plan.fileName.size();
        read = std::make_unique<PluginFile>(std::string_view(plan.path).substr(0, cut), plan.fileName);
        read->ReadAllObjects();
    }
    PluginFile& plugin = plan.model ? *plan.model : *read;
    // Only the records that the plan names are looked at again (the changes are in record order),
    // each just before it is written; its changes go once it is, so that one record at a time
    // holds them.
    const std::span<const PluginNameChange> changes(plan.changes);
    std::size_t next = 0;  // the first change of a record not written yet
    std::optional<std::size_t> updated;
    const auto prepare = [&](std::size_t record) {
        updated.reset();
        for (; next < changes.size() && changes[next].record < record; ++next) {}
        std::size_t end = next;
        for (; end < changes.size() && changes[end].record == record; ++end) {}
        if (end > next) {
            updated = record;
            ApplyChanges(*plugin.records()[record], changes.subspan(next, end - next));
        }
        next = end;
    };
    const auto release = [&](std::size_t record) {
        if (updated == record) plugin.records()[record]->FreeSubRecords();
    };
    SaveMarkedPlugin(plugin, prepare, release);
    plugin.FreeObjects();
}

PluginUpdatePlan PlanPluginUpdate(const std::string& folderPrefix, const std::string& fileName,
                                  const std::function<void(std::span<const std::uint8_t>)>& read, bool keep) {
    auto plugin = std::make_shared<PluginFile>(folderPrefix, fileName);
    plugin->ReadAllObjects();
    PluginUpdatePlan plan{plugin->path(), fileName, ChangesOf(*plugin)};
    if (plan.changes.empty()) return plan;
    RequireHedr(*plugin);
    if (!platform::CanReplace(plugin->path())) throw FormatError("Cannot write file " + plugin->path(), plugin->path());
    if (read) read(plugin->bytes());
    if (keep) plan.model = std::move(plugin);
    return plan;
}

}  // namespace zv
