#include "operations/report_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "log/message_log.h"
#include "work/scheduler.h"
#include "operations/keep_list.h"
#include "platform/fs.h"
#include "platform/names.h"
#include "tables/mod_layout.h"

namespace zv {
namespace {

using json = nlohmann::ordered_json;

// Spaces per level of the documents' indentation.
constexpr int INDENT = 2;

// The length of the UTF-8 sequence that starts at text[at], or 0 when none starts there.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    std::uint32_t min = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) { length = 2; min = 0x80; code = lead & 0x1Fu; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; min = 0x800; code = lead & 0x0Fu; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; min = 0x10000; code = lead & 0x07u; }
    else return 0;
    if (text.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[at + i]);
        if ((c & 0xC0) != 0x80) return 0;
        code = (code << 6) | (c & 0x3Fu);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

// "icon", "texture", "mesh" or "plugin": the check's word for the kind, in small letters.
const std::string& KindName(ResourceKind kind) {
    static const std::string names[] = {FoldedName(KindLabel(KIND_PLUGINS)), FoldedName(KindLabel(KIND_ICONS)),
                                        FoldedName(KindLabel(KIND_MESHES)), FoldedName(KindLabel(KIND_TEXTURES)),
                                        FoldedName(KindLabel(KIND_BOOKART)), FoldedName(KindLabel(KIND_SOUND))};
    switch (kind) {
        case KIND_ICONS: return names[1];
        case KIND_MESHES: return names[2];
        case KIND_TEXTURES: return names[3];
        case KIND_BOOKART: return names[4];
        case KIND_SOUND: return names[5];
        case KIND_PLUGINS: break;
    }
    return names[0];
}

// A keep pattern's row is of the plugin kind; the document names it for what it is.
bool IsKeepRow(const XrefEntry& row, const XrefSourceView& source) {
    return row.sourceKind == KIND_PLUGINS && source.file == KEEP_FILE_NAME && source.recordType == "KEEP";
}

// The reference rows of one entry of a saved rename table: [first, end) of its reference table.
struct RowRange {
    std::uint32_t first = 0;
    std::uint32_t end = 0;
};

RowRange RowsOf(const CfgTable& cfg, const XrefTable& xref, std::uint32_t entry) {
    if (cfg.entries[entry].refCount == 0) return {};
    RowRange range{cfg.entries[entry].firstRefRow, cfg.entries[entry].firstRefRow};
    while (range.end < xref.count && xref.rows[range.end].entryIndex == entry) ++range.end;
    return range;
}

// Why an unused resource is unused: nothing names it, or only meshes that are unused too.
const char* UnusedReason(bool used, const RowRange& rows) {
    if (used) return nullptr;
    return rows.first == rows.end ? "no reference" : "only through unused meshes";
}

// A member's name and its colon as the library writes them, made once.
struct JsonKey {
    explicit JsonKey(const char* name) : text(json(name).dump() + ": ") {}
    std::string text;
};

const JsonKey KEY_CHECKED("checked");
const JsonKey KEY_DEPENDANTS("dependants");
const JsonKey KEY_FIELD("field");
const JsonKey KEY_FILE("file");
const JsonKey KEY_FOLDER("folder");
const JsonKey KEY_ID("id");
const JsonKey KEY_KIND("kind");
const JsonKey KEY_LINE("line");
const JsonKey KEY_MISSING("missing");
const JsonKey KEY_WARNINGS("warnings");
const JsonKey KEY_MISSING_REFERENCES("missingReferences");
const JsonKey KEY_NAME("name");
const JsonKey KEY_PATH("path");
const JsonKey KEY_RECORD("record");
const JsonKey KEY_RESOURCES("resources");
const JsonKey KEY_SCHEMA("schema");
const JsonKey KEY_SIZE("size");
const JsonKey KEY_STORED_PATH("storedPath");
const JsonKey KEY_TEXT("text");
const JsonKey KEY_TYPE("type");
const JsonKey KEY_UNUSED("unused");
const JsonKey KEY_UNUSED_REASON("unusedReason");
const JsonKey KEY_UNUSED_STORED_PATHS("unusedStoredPaths");
const JsonKey KEY_USED("used");
const JsonKey KEY_VERSION("version");

// A value's text as the library wrote it the last time, for the next value of the same bytes:
// the dependants repeat a few names (kinds, files, record types, fields) over and over.
struct JsonMemo {
    std::string bytes;
    std::string text;
    bool filled = false;
};

// Writes a JSON document as it goes, in the very layout of the library's dump of the whole
// document with an indent of two; every key and value goes through the library's serializer.
// The text is handed to the sink in pieces of about a mebibyte.
class JsonStream {
public:
    using Sink = std::function<bool(std::string_view)>;

    explicit JsonStream(Sink sink)
        : sink_(std::move(sink)), serializer_(nlohmann::detail::output_adapter<char, std::string>(buffer_), ' ') {}
    // A piece of a document that another stream holds open depth levels deep, the innermost of
    // them already holding an item or not; its text goes back there with Splice.
    JsonStream(std::size_t depth, bool filled)
        : serializer_(nlohmann::detail::output_adapter<char, std::string>(buffer_), ' '), filled_(depth, true) {
        if (depth > 0) filled_.back() = filled;
    }

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }

    // Starts the next member of the object in hand.
    void Key(const JsonKey& key) {
        NextItem();
        buffer_ += key.text;
        keyed_ = true;
    }
    // The same for a member named by data (a name as the document holds it: see JsonText).
    void Key(std::string_view name) {
        NextItem();
        AssignJsonText(text_.get_ref<json::string_t&>(), name);
        serializer_.dump(text_, false, false, 0);
        buffer_ += ": ";
        keyed_ = true;
    }

    // A name as the document holds it: see JsonText.
    void Text(std::string_view bytes) {
        BeginValue();
        AssignJsonText(text_.get_ref<json::string_t&>(), bytes);
        serializer_.dump(text_, false, false, 0);
    }
    // The same, its text taken from the memo when the memo holds these bytes (and kept there).
    void Text(std::string_view bytes, JsonMemo& memo) {
        BeginValue();
        if (memo.filled && memo.bytes == bytes) {
            buffer_ += memo.text;
            return;
        }
        const std::size_t start = buffer_.size();
        AssignJsonText(text_.get_ref<json::string_t&>(), bytes);
        serializer_.dump(text_, false, false, 0);
        memo.bytes.assign(bytes);
        memo.text.assign(buffer_, start);
        memo.filled = true;
    }
    void Number(std::uint64_t n) { Scalar(json(n)); }
    void Bool(bool b) { Scalar(json(b)); }
    void Null() { Scalar(json(nullptr)); }
    // Text, or null when there is none.
    void TextOrNull(const char* text) {
        if (text == nullptr) Null();
        else Text(text);
    }

    // Hands the text so far to the sink once it is large enough to be worth a write.
    void Flush() {
        if (sink_ && buffer_.size() >= FLUSH_SIZE) Pass();
    }
    // The text of a piece, taken out of it.
    std::string TakeText() { return std::move(buffer_); }
    // Whether the innermost open level holds an item yet.
    bool Filled() const { return filled_.back(); }
    // Appends the text of a piece written at this stream's level; the innermost open level
    // holds an item afterwards, when the piece held any. A large piece goes to the sink as it
    // is, after the text before it.
    void Splice(std::string_view piece) {
        if (piece.empty()) return;
        filled_.back() = true;
        if (!sink_ || piece.size() < SPLICE_DIRECT) {
            buffer_ += piece;
            Flush();
            return;
        }
        Pass();
        if (ok_) ok_ = sink_(piece);
    }

    // Ends the document with its line feed and hands the rest to the sink; false when any
    // piece did not go through.
    bool Finish() {
        buffer_ += '\n';
        Pass();
        return ok_;
    }

private:
    static constexpr std::size_t FLUSH_SIZE = 1 << 20;
    static constexpr std::size_t SPLICE_DIRECT = 64 << 10;  // a piece this large is not copied

    void Open(char bracket) {
        BeginValue();
        buffer_ += bracket;
        filled_.push_back(false);
    }
    void Close(char bracket) {
        const bool filled = filled_.back();
        filled_.pop_back();
        if (filled) {
            buffer_ += '\n';
            Indent();
        }
        buffer_ += bracket;
    }
    // A value goes after its key in an object, or on a line of its own in an array.
    void BeginValue() {
        if (keyed_) keyed_ = false;
        else if (!filled_.empty()) NextItem();
    }
    void NextItem() {
        buffer_ += filled_.back() ? ",\n" : "\n";
        filled_.back() = true;
        Indent();
    }
    void Indent() { buffer_.append(filled_.size() * INDENT, ' '); }
    void Scalar(const json& value) {
        BeginValue();
        serializer_.dump(value, false, false, 0);
    }
    void Pass() {
        if (ok_ && !buffer_.empty()) ok_ = sink_(buffer_);
        buffer_.clear();
    }

    Sink sink_;
    std::string buffer_;
    nlohmann::detail::serializer<json> serializer_;
    json text_ = json::string_t();  // the string value in hand, its buffer used again and again
    std::vector<bool> filled_;      // per open object or array: whether it has an item yet
    bool keyed_ = false;            // a key was written and waits for its value
    bool ok_ = true;
};

// The texts that one dependant after another repeats, as last written.
struct DependantMemos {
    JsonMemo kind;
    JsonMemo file;
    JsonMemo type;
    JsonMemo field;
    std::string lastPath;  // the path last looked up on disk, and its spelling there
    std::string lastStored;
};

// A path from the mod folder as it is spelled on disk (each folder's own spelling, which the
// texts' "Icons" or "Plugins" need not be), with backslashes; the path itself when nothing of it
// is found.
std::string StoredPath(std::string_view path) {
    std::string native = platform::NativePath(path);
    std::replace(native.begin(), native.end(), '/', '\\');
    return native.size() == path.size() ? native : std::string(path);
}

// Writes the path's spelling on disk as storedPath where it differs from the text's spelling.
void WriteStoredPath(JsonStream& out, std::string_view path, DependantMemos& memos) {
    if (path != memos.lastPath) {
        memos.lastPath = std::string(path);
        memos.lastStored = StoredPath(path);
    }
    if (memos.lastStored == path) return;
    out.Key(KEY_STORED_PATH);
    out.Text(memos.lastStored);
}

// The record part of a reference: type, id and field, or null for a mesh.
void WriteRecord(JsonStream& out, std::string_view type, std::string_view id, std::string_view field,
                 DependantMemos& memos) {
    out.Key(KEY_RECORD);
    if (type.empty()) {
        out.Null();
        return;
    }
    out.BeginObject();
    out.Key(KEY_TYPE);
    out.Text(type, memos.type);
    out.Key(KEY_ID);
    out.Text(id);
    out.Key(KEY_FIELD);
    out.Text(field, memos.field);
    out.EndObject();
}

void WriteMissingList(JsonStream& out, const MissingReferences& missing) {
    DependantMemos memos;
    out.BeginArray();
    for (const ResourceReference& reference : missing.missing) {
        out.BeginObject();
        out.Key(KEY_KIND);
        out.Text(KindName(reference.kind));
        out.Key(KEY_NAME);
        out.Text(reference.name);
        out.Key(KEY_FILE);
        out.Text(reference.file);
        WriteStoredPath(out, reference.file, memos);
        WriteRecord(out, reference.recordType, reference.recordId, reference.field, memos);
        out.Key(KEY_LINE);
        out.Text(MissingLine(reference));
        out.EndObject();
        out.Flush();
    }
    out.EndArray();
}

void WriteDependant(JsonStream& out, const XrefTable& xref, const XrefEntry& row, DependantMemos& memos) {
    const XrefSourceView source = row.source < xref.sources.size() ? xref.sources.View(row.source) : XrefSourceView{};
    out.BeginObject();
    out.Key(KEY_KIND);
    out.Text(IsKeepRow(row, source) ? std::string_view("keep") : std::string_view(KindName(row.sourceKind)), memos.kind);
    // The referencing file; for a row made without its source, what its text tells.
    out.Key(KEY_FILE);
    if (!source.file.empty()) {
        out.Text(source.file, memos.file);
        if (source.file != KEEP_FILE_NAME) WriteStoredPath(out, source.file, memos);
    } else if (row.sourceKind == KIND_MESHES) {
        const std::string mesh = std::string(FolderPathPrefix(KIND_MESHES)) + row.text;
        out.Text(mesh);
        WriteStoredPath(out, mesh, memos);
    } else {
        out.Null();
    }
    WriteRecord(out, source.recordType, source.recordId, source.field, memos);
    out.Key(KEY_TEXT);
    out.Text(row.text);
    out.EndObject();
}

// One resource of the document: an entry of a folder's saved rename table.
struct ResourceItem {
    ResourceKind kind;
    const UsageFolder* folder;
    std::uint32_t entry;
};

void WriteResource(JsonStream& out, const ResourceItem& item, DependantMemos& memos) {
    const CfgTable& cfg = item.folder->scan.cfg();
    const XrefTable& xref = item.folder->scan.xref();
    const std::string_view name = cfg.entries[item.entry].originalName;
    const bool used = item.folder->used[item.entry];
    const RowRange rows = RowsOf(cfg, xref, item.entry);
    const std::string path = std::string(KindFolder(item.kind)) + "\\" + std::string(name);
    const std::optional<std::uint64_t> size = platform::FileSize(path);
    out.BeginObject();
    out.Key(KEY_KIND);
    out.Text(KindName(item.kind));
    out.Key(KEY_NAME);
    out.Text(name);
    out.Key(KEY_PATH);
    out.Text(path);
    WriteStoredPath(out, path, memos);
    out.Key(KEY_SIZE);
    if (size) out.Number(*size);
    else out.Null();
    out.Key(KEY_USED);
    out.Bool(used);
    out.Key(KEY_UNUSED_REASON);
    out.TextOrNull(UnusedReason(used, rows));
    out.Key(KEY_DEPENDANTS);
    out.BeginArray();
    for (std::uint32_t row = rows.first; row < rows.end; ++row) WriteDependant(out, xref, xref.rows[row], memos);
    out.EndArray();
    out.EndObject();
}

// A batch of resources for one worker holds up to so many resources, or dependants.
constexpr std::size_t BATCH_RESOURCES = 64;
constexpr std::size_t BATCH_DEPENDANTS = 4096;
// The batches in the making at a time, per worker thread: what bounds the text held.
constexpr std::size_t BATCHES_PER_THREAD = 2;
// The batches in the making at a time while the icons are written beside the scans: few
// workers, so that the scans' memory and this text are not at their peak together.
constexpr std::size_t BATCHES_BESIDE = 6;

std::size_t BatchesAhead() { return BATCHES_PER_THREAD * WorkerThreads(); }

// The resources of folders, in the order given, as the next items of the resources list (held
// open two levels deep): batches of them are written on worker threads and spliced in order, a
// few batches at a time.
void WriteResources(JsonStream& out, std::initializer_list<std::pair<ResourceKind, const UsageFolder*>> folders,
                    std::size_t ahead) {
    std::vector<ResourceItem> items;
    std::size_t count = 0;
    for (const auto& [kind, folder] : folders) count += folder->scan.cfg().count;
    items.reserve(count);
    for (const auto& [kind, folder] : folders)
        for (std::uint32_t entry = 0; entry < folder->scan.cfg().count; ++entry) items.push_back({kind, folder, entry});
    if (items.empty()) return;
    const bool filled = out.Filled();
    std::vector<std::size_t> starts{0};
    std::size_t dependants = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        dependants += items[i].folder->scan.cfg().entries[items[i].entry].refCount;
        if (i + 1 - starts.back() >= BATCH_RESOURCES || dependants >= BATCH_DEPENDANTS) {
            starts.push_back(i + 1);
            dependants = 0;
        }
    }
    if (starts.back() != items.size()) starts.push_back(items.size());
    MakeInOrder<std::string>(
        starts.size() - 1,
        [&](std::size_t batch) {
            JsonStream piece(2, batch > 0 || filled);
            DependantMemos memos;
            for (std::size_t item = starts[batch]; item < starts[batch + 1]; ++item)
                WriteResource(piece, items[item], memos);
            return piece.TakeText();
        },
        [&](std::size_t, std::string& text) { out.Splice(text); }, ahead);
}

// A sink that appends every piece to one string.
JsonStream::Sink StringSink(std::string& document) {
    return [&document](std::string_view piece) {
        document += piece;
        return true;
    };
}

// The head of both documents: their schema, version and folder.
void WriteHead(JsonStream& out, const char* schema, const std::string& folder) {
    out.BeginObject();
    out.Key(KEY_SCHEMA);
    out.Text(schema);
    out.Key(KEY_VERSION);
    out.Number(REPORT_SCHEMA_VERSION);
    out.Key(KEY_FOLDER);
    out.Text(folder);
}

}  // namespace

void AssignJsonText(std::string& text, std::string_view bytes) {
    if (IsUtf8(bytes)) {
        text.assign(bytes);
        return;
    }
    text.clear();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            text += c;
        } else {
            text += static_cast<char>(0xC0 | (b >> 6));
            text += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
}

std::string JsonText(const std::string& bytes) {
    std::string text;
    AssignJsonText(text, bytes);
    return text;
}

// The document in the making: its stream, and the work ahead that writes a part of it meanwhile.
class UsageReportDocument::Stream {
public:
    Stream(std::function<bool(std::string_view)> sink, std::string folder)
        : out(std::move(sink)), folder_(std::move(folder)) {}
    ~Stream() { part_.reset(); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // The head and the list of resources opened.
    void WriteHeadPart() {
        WriteHead(out, USAGE_REPORT_SCHEMA, folder_);
        out.Key(KEY_RESOURCES);
        out.BeginArray();
    }
    // Writes a part as work started ahead, after the part before (taken up first). Nothing in
    // it reports; whatever it throws is taken up on the calling thread. While the calling thread
    // keeps resolved folders, the part's worker (and so each of its workers) keeps its own, for
    // the resources' sizes.
    void Start(std::function<void()> part) {
        TakePart();
        part_.emplace(1, [part = std::move(part)](std::size_t) { part(); });
    }
    // Waits for the part under way, if any, and rethrows what it threw, a captured fault
    // reported here.
    void TakePart() {
        if (!part_) return;
        struct Done {
            std::optional<WorkAhead>& part;
            ~Done() { part.reset(); }
        } done{part_};
        part_->Wait(0);
    }

    JsonStream out;
    int parts = 0;  // the parts started: 1 for the head and the icons, 2 with all the resources

private:
    std::string folder_;
    std::optional<WorkAhead> part_;  // last: its worker is joined before the rest goes
};

UsageReportDocument::UsageReportDocument(std::function<bool(std::string_view)> sink, std::string folder)
    : stream_(std::make_unique<Stream>(std::move(sink), std::move(folder))) {}

UsageReportDocument::~UsageReportDocument() = default;

void UsageReportDocument::StartWithIcons(const UsageFolder& icons) {
    Stream& stream = *stream_;
    stream.parts = 1;
    stream.Start([&stream, &icons] {
        stream.WriteHeadPart();
        WriteResources(stream.out, {{KIND_ICONS, &icons}}, BATCHES_BESIDE);
    });
}

void UsageReportDocument::StartWithResources(const UsageFacts& facts) {
    Stream& stream = *stream_;
    if (stream.parts == 0) StartWithIcons(facts.icons);
    stream.parts = 2;
    stream.Start([&stream, &facts] {
        // Every worker: the check beside it is short, and this part is the rest of the way.
        WriteResources(stream.out,
                       {{KIND_TEXTURES, &facts.textures}, {KIND_MESHES, &facts.meshes},
                        {KIND_BOOKART, &facts.bookArt}, {KIND_SOUND, &facts.sound}},
                       BatchesAhead());
    });
}

bool UsageReportDocument::Finish(const UsageFacts& facts, const MissingReferences& missing) {
    Stream& stream = *stream_;
    JsonStream& out = stream.out;
    stream.TakePart();
    if (stream.parts == 0) stream.WriteHeadPart();
    if (stream.parts < 1) WriteResources(out, {{KIND_ICONS, &facts.icons}}, BatchesAhead());
    if (stream.parts < 2)
        WriteResources(out,
                       {{KIND_TEXTURES, &facts.textures}, {KIND_MESHES, &facts.meshes},
                        {KIND_BOOKART, &facts.bookArt}, {KIND_SOUND, &facts.sound}},
                       BatchesAhead());
    out.EndArray();
    out.Key(KEY_UNUSED);
    out.BeginArray();
    std::vector<std::pair<std::string_view, std::string>> stored;  // the unused files spelled otherwise on disk
    for (std::uint32_t i = 0; i < facts.unused.count(); ++i) {
        const std::string_view path = *facts.unused.Item(i);
        out.Text(path);
        if (std::string onDisk = StoredPath(path); onDisk != path) stored.emplace_back(path, std::move(onDisk));
    }
    out.EndArray();
    // The unused list stays a list of strings; each path of it that is spelled otherwise on disk
    // is given beside it, by the path.
    if (!stored.empty()) {
        out.Key(KEY_UNUSED_STORED_PATHS);
        out.BeginObject();
        for (const auto& [path, onDisk] : stored) {
            out.Key(path);
            out.Text(onDisk);
        }
        out.EndObject();
    }
    out.Key(KEY_MISSING_REFERENCES);
    out.BeginObject();
    out.Key(KEY_CHECKED);
    out.Number(missing.checked);
    out.Key(KEY_MISSING);
    WriteMissingList(out, missing);
    out.EndObject();
    out.EndObject();
    return out.Finish();
}

std::string MissingReferencesDocument(const std::string& folder, const MissingReferences& missing,
                                      const std::vector<std::string>& warnings) {
    std::string document;
    JsonStream out(StringSink(document));
    WriteHead(out, MISSING_REFERENCES_SCHEMA, folder);
    out.Key(KEY_CHECKED);
    out.Number(missing.checked);
    out.Key(KEY_MISSING);
    WriteMissingList(out, missing);
    if (!warnings.empty()) {
        out.Key(KEY_WARNINGS);
        out.BeginArray();
        for (const std::string& warning : warnings) out.Text(warning);
        out.EndArray();
    }
    out.EndObject();
    out.Finish();
    return document;
}

void AddDocumentLines(const std::string& document) {
    std::size_t start = 0;
    while (start < document.size()) {
        std::size_t end = document.find('\n', start);
        if (end == std::string::npos) end = document.size();
        AddLogLine(std::string_view(document).substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace zv
