// The journal is a text file of records, one a line:
//
//   FIELD <TAB> FIELD ... <TAB> CHECK <LF>
//
// CHECK is the XXH3-64 of everything before its tab, in 16 hex digits; in a field "%", TAB, CR
// and LF are written as "%25", "%09", "%0D" and "%0A". A line without its LF or with a wrong
// check ends the reading: it and everything after it were never whole. The records:
//
//   JOURNAL 1 <pid>                      first record: format version, the renaming process
//   FOLDER <i> <path>                    a folder the rename creates
//   MOVE <i> <from> <to> <hash>          a move, with the file's content hash before
//   REWRITE <i> <path> <backup> <hash>   a mesh or plugin rewrite, its backup and hash before
//   PLANNED                              the plan and every backup are complete
//   READY <i> <hash>                     rewrite i's new content is complete in its temporary
//                                        file, with its hash (all of them before the first step)
//   BEGIN <kind> <i> / END <kind> <i>    a step (kind FOLDER, MOVE or REWRITE) before / after
//   FINISHED                             the rename ran to its end
//   UNDO                                 an undo has started to change files

#include "operations/rename_journal.h"

#include <charconv>

#include "log/message_log.h"
#include "work/scheduler.h"
#include "operations/path_text.h"
#include "platform/fs.h"

namespace zv {
namespace {

constexpr const char* FORMAT_VERSION = "1";

std::string Escape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (const char c : field) {
        switch (c) {
            case '%': out += "%25"; break;
            case '\t': out += "%09"; break;
            case '\r': out += "%0D"; break;
            case '\n': out += "%0A"; break;
            default: out += c;
        }
    }
    return out;
}

std::optional<std::string> Unescape(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            out += field[i];
            continue;
        }
        if (field.size() - i < 3) return std::nullopt;
        const std::string_view code = field.substr(i + 1, 2);
        if (code == "25") out += '%';
        else if (code == "09") out += '\t';
        else if (code == "0D") out += '\r';
        else if (code == "0A") out += '\n';
        else return std::nullopt;
        i += 2;
    }
    return out;
}

const char* KindName(StepKind kind) {
    switch (kind) {
        case StepKind::Folder: return "FOLDER";
        case StepKind::Move: return "MOVE";
        case StepKind::Rewrite: return "REWRITE";
    }
    return "";
}

// The fields of one whole record, or nothing when the line is not one.
std::optional<std::vector<std::string>> ParseRecord(std::string_view line) {
    const std::size_t tab = line.rfind('\t');
    if (tab == std::string_view::npos || TextCheck(line.substr(0, tab)) != line.substr(tab + 1)) return std::nullopt;
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find('\t', start);
        auto field = Unescape(line.substr(start, end - start));
        if (!field) return std::nullopt;
        fields.push_back(std::move(*field));
        if (end == tab) return fields;
        start = end + 1;
    }
}

std::optional<std::uint64_t> ParseNumber(const std::string& text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Reads journal records into a journal; false at the first record that does not fit.
class JournalReader {
public:
    bool Apply(const std::vector<std::string>& f) {
        if (!started_) return Header(f);
        const std::string& tag = f[0];
        if (tag == "FOLDER" && f.size() == 3 && Index(f[1], journal.folders.size())) {
            journal.folders.push_back(f[2]);
        } else if (tag == "MOVE" && f.size() == 5 && Index(f[1], journal.moves.size())) {
            const auto hash = ContentHash::FromHex(f[4]);
            if (!hash) return false;
            journal.moves.push_back({f[2], f[3], *hash});
        } else if (tag == "REWRITE" && f.size() == 5 && Index(f[1], journal.rewrites.size())) {
            const auto hash = ContentHash::FromHex(f[4]);
            if (!hash) return false;
            journal.rewrites.push_back({f[2], f[3], *hash, std::nullopt, false});
        } else if (tag == "PLANNED" && f.size() == 1) {
            journal.planned = true;
        } else if ((tag == "BEGIN" || tag == "END") && f.size() == 3) {
            return Step(tag == "BEGIN", f[1], f[2]);
        } else if (tag == "READY" && f.size() == 3) {
            const auto index = ParseNumber(f[1]);
            const auto hash = ContentHash::FromHex(f[2]);
            if (!index || !hash || *index >= journal.rewrites.size()) return false;
            journal.rewrites[static_cast<std::size_t>(*index)].after = *hash;
        } else if (tag == "FINISHED" && f.size() == 1) {
            journal.finished = true;
        } else if (tag == "UNDO" && f.size() == 1) {
            journal.undoBegun = true;
        } else {
            return false;
        }
        return true;
    }

    RenameJournal journal;

private:
    bool Header(const std::vector<std::string>& f) {
        if (f.size() != 3 || f[0] != "JOURNAL" || f[1] != FORMAT_VERSION) return false;
        const auto pid = ParseNumber(f[2]);
        if (!pid) return false;
        journal.processId = *pid;
        started_ = true;
        return true;
    }

    // Whether a plan record's index is the next one.
    static bool Index(const std::string& text, std::size_t expected) {
        const auto index = ParseNumber(text);
        return index && *index == expected;
    }

    bool Step(bool begin, const std::string& kind, const std::string& indexText) {
        const auto index = ParseNumber(indexText);
        if (!index) return false;
        if (kind == "REWRITE") {
            if (*index >= journal.rewrites.size()) return false;
            if (begin) journal.rewrites[static_cast<std::size_t>(*index)].begun = true;
            return true;
        }
        if (kind == "MOVE") return *index < journal.moves.size();
        if (kind == "FOLDER") return *index < journal.folders.size();
        return false;
    }

    bool started_ = false;
};

// Copies a file whole to a native path, flushed to disk; for a backup where no hard link can be
// made.
bool CopyFile(const std::string& from, const std::string& nativeTo) {
    std::vector<std::uint8_t> data;
    if (!platform::ReadWholeFile(from, data)) return false;
    std::FILE* file = platform::OpenNativeFile(nativeTo, "wb");
    if (file == nullptr) return false;
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), file) == data.size();
    ok = std::fflush(file) == 0 && ok && platform::SyncFile(file);
    return std::fclose(file) == 0 && ok;
}

// Makes the state folder and an empty backup folder; ends the run when it cannot.
void PrepareStateFolder() {
    if (!platform::IsDirectory(STATE_FOLDER) && !platform::MakeDirectory(STATE_FOLDER))
        FatalError("Cannot create folder %s", STATE_FOLDER);
    if (!RemoveRenameJournal()) FatalError("Cannot remove the journal of the last rename in %s", STATE_FOLDER);
    if (!platform::MakeDirectory(BACKUP_FOLDER)) FatalError("Cannot create folder %s", BACKUP_FOLDER);
}

std::string HashOf(const std::string& path) {
    const auto hash = HashFile(path);
    if (!hash) FatalError("Cannot read file %s", path.c_str());
    return hash->Hex();
}

}  // namespace

std::optional<RenameJournal> ReadRenameJournal() {
    std::vector<std::uint8_t> data;
    if (!platform::Exists(JOURNAL_PATH)) return std::nullopt;
    // A journal that cannot be read at all tells nothing: as if the rename never began.
    platform::ReadWholeFile(JOURNAL_PATH, data);
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    JournalReader reader;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', start)) {
        const auto fields = ParseRecord(text.substr(start, end - start));
        if (!fields || !reader.Apply(*fields)) break;
        start = end + 1;
    }
    return reader.journal;
}

bool HasInterruptedRename() {
    const auto journal = ReadRenameJournal();
    return journal && journal->Interrupted();
}

JournalFile::~JournalFile() { Close(); }

bool JournalFile::Open(bool create) {
    Close();
    file_ = platform::OpenFile(JOURNAL_PATH, create ? "wb" : "ab");
    // Room for the buffered step records of a large rename between flushes.
    if (file_ != nullptr) std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    return file_ != nullptr;
}

namespace {

// One record as the journal holds it, with its check and line end.
std::string RecordLine(const std::vector<std::string>& fields) {
    std::string line;
    for (const std::string& field : fields) {
        if (!line.empty()) line += '\t';
        line += Escape(field);
    }
    line += '\t' + TextCheck(line) + '\n';
    return line;
}

}  // namespace

void JournalFile::Append(const std::vector<std::string>& fields, bool durable) { AppendAll({fields}, durable); }

void JournalFile::AppendAll(const std::vector<std::vector<std::string>>& records, bool durable) {
    std::string lines;
    for (const std::vector<std::string>& fields : records) lines += RecordLine(fields);
    bool ok = file_ != nullptr && std::fwrite(lines.data(), 1, lines.size(), file_) == lines.size();
    ok = ok && std::fflush(file_) == 0;
    if (ok && durable) ok = platform::SyncFile(file_);
    if (!ok) FatalError("Cannot write file %s", JOURNAL_PATH);
}

void JournalFile::Buffer(const std::vector<std::string>& fields) {
    const std::string line = RecordLine(fields);
    if (file_ == nullptr || std::fwrite(line.data(), 1, line.size(), file_) != line.size())
        FatalError("Cannot write file %s", JOURNAL_PATH);
}

void JournalFile::Close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

JournalWriter::~JournalWriter() { platform::SetReplaceObserver(nullptr); }

void JournalWriter::Begin(const RenamePlan& plan) {
    begun_ = true;
    PrepareStateFolder();
    if (!file_.Open(true)) FatalError("Cannot write file %s", JOURNAL_PATH);
    // The plan goes out in one write once every backup is made.
    std::vector<std::vector<std::string>> records;
    records.push_back({"JOURNAL", FORMAT_VERSION, std::to_string(platform::ProcessId())});
    const std::vector<std::string> folders = PlannedFolders(plan);
    for (std::size_t i = 0; i < folders.size(); ++i) records.push_back({"FOLDER", std::to_string(i), folders[i]});
    const std::vector<const PlannedMove*> moves = PlanMoves(plan);
    // The files that the plan has not hashed (none, unless one could not be read then) are hashed
    // on several threads.
    MakeInOrder<std::string>(
        moves.size(),
        [&moves](std::size_t i) { return moves[i]->before ? moves[i]->before->Hex() : HashOf(moves[i]->from); },
        [&](std::size_t i, std::string& before) {
            records.push_back({"MOVE", std::to_string(i), moves[i]->from, moves[i]->target, std::move(before)});
        });
    backupOf_ = RewritePaths(plan);
    const std::vector<std::string> natives = RewriteNativePaths(plan);
    const std::size_t meshes = plan.meshRewrites.size();
    for (std::size_t i = 0; i < backupOf_.size(); ++i) {
        // The plan has hashed the meshes and plugins as it read them.
        const ContentHash& before = i < meshes ? plan.meshRewrites[i].before : plan.pluginHashes.at(i - meshes);
        records.push_back({"REWRITE", std::to_string(i), backupOf_[i], std::to_string(i), before.Hex()});
        rewriteIndex_.emplace(natives[i], static_cast<std::uint32_t>(i));
    }
    // A hasher is made as its file is written and goes once it is: only the files being written
    // hold one.
    hashers_.resize(backupOf_.size());
    written_.assign(backupOf_.size(), std::nullopt);
    // PLANNED follows once every backup is made (Ready): a journal without it is undone by
    // removing what the rename made, since no step has begun.
    file_.AppendAll(records, false);
    // The backups are made one after the other (links into one folder do not go faster side by
    // side), while the temporary files are written. Their names are the tool's own: the folder
    // is resolved once, not each name against the growing folder.
    backups_ = std::make_unique<WorkAhead>(backupOf_.empty() ? 0 : 1, [this](std::size_t) {
        const std::string backupFolder = platform::NativePath(BACKUP_FOLDER);
        for (std::size_t i = 0; i < backupOf_.size(); ++i) {
            const std::string backup = platform::NativeChild(backupFolder, std::to_string(i));
            // A hard link keeps the original: the replace gives the path a new file and leaves it.
            if (!platform::MakeHardLink(backupOf_[i], backup) && !CopyFile(backupOf_[i], backup))
                FatalError("Cannot make a backup of %s in %s", backupOf_[i].c_str(), BACKUP_FOLDER);
        }
    });
    platform::SetReplaceObserver(this);
}

void JournalWriter::BackupsMade() {
    if (!backups_) return;
    {
        const RefusalScope beforeChange;
        if (!backupOf_.empty()) backups_->Wait(0);
    }
    backups_.reset();
}

void JournalWriter::Planned(std::vector<std::vector<std::string>> after, bool durable) {
    BackupsMade();
    if (!planned_) after.insert(after.begin(), {"PLANNED"});
    planned_ = true;
    file_.AppendAll(after, durable);
}

void JournalWriter::Written(std::uint32_t index) {
    std::unique_ptr<ContentHasher>& hasher = hashers_.at(index);
    written_.at(index) = hasher ? hasher->Digest() : ContentHasher().Digest();
    hasher.reset();
}

void JournalWriter::Ready(platform::DeferredReplaces& replaces) {
    std::vector<std::vector<std::string>> records;
    for (std::size_t i = 0; i < written_.size(); ++i)
        if (written_[i]) records.push_back({"READY", std::to_string(i), written_[i]->Hex()});
    // Where one flush of the file system takes every file, it takes the journal too.
    const bool atOnce = platform::FileSystemSyncsAtOnce();
    Planned(std::move(records), !atOnce);
    if (atOnce && !replaces.SyncAll({platform::NativePath(JOURNAL_PATH)}))
        FatalError("Cannot write file %s", JOURNAL_PATH);
}

void JournalWriter::BeginStep(StepKind kind, std::uint32_t index) {
    // No undo needs a step's records: the plan names both places where a moved file can be,
    // and both contents a rewritten file can have (READY), on the disk before the first step.
    // They only tell how far a run came, and go out in batches.
    file_.Buffer({"BEGIN", KindName(kind), std::to_string(index)});
}

void JournalWriter::EndStep(StepKind kind, std::uint32_t index) {
    file_.Buffer({"END", KindName(kind), std::to_string(index)});
}

void JournalWriter::Finish() {
    platform::SetReplaceObserver(nullptr);
    if (!planned_) Planned({}, false);  // a run with nothing to make ready
    file_.Append({"FINISHED"}, true);
    file_.Close();
}

void JournalWriter::Abandon() {
    if (!begun_) return;
    backups_.reset();
    file_.Close();
    RemoveRenameJournal();
}

void JournalWriter::Wrote(const std::string& nativeTarget, std::span<const std::uint8_t> data) {
    // Only looked up: each writer thread updates the hasher of its own rewrite.
    const auto found = rewriteIndex_.find(nativeTarget);
    if (found == rewriteIndex_.end() || written_[found->second]) return;
    std::unique_ptr<ContentHasher>& hasher = hashers_[found->second];
    if (!hasher) hasher = std::make_unique<ContentHasher>();
    hasher->Update(data);
}

bool RemoveRenameJournal() {
    if (const auto entries = platform::ListDirectory(BACKUP_FOLDER)) {
        for (const platform::DirEntry& entry : *entries)
            platform::RemoveFile(std::string(BACKUP_FOLDER) + "\\" + entry.name);
        platform::RemoveEmptyDirectory(BACKUP_FOLDER);
    }
    if (platform::Exists(JOURNAL_PATH)) platform::RemoveFile(JOURNAL_PATH);
    return !platform::Exists(BACKUP_FOLDER) && !platform::Exists(JOURNAL_PATH);
}

std::vector<std::string> RewritePaths(const RenamePlan& plan) {
    std::vector<std::string> paths;
    for (const MeshRewrite& mesh : plan.meshRewrites) paths.push_back(mesh.path);
    for (const PluginUpdatePlan& plugin : plan.pluginRewrites) paths.push_back(plugin.path);
    return paths;
}

std::vector<std::string> RewriteNativePaths(const RenamePlan& plan) {
    std::vector<std::string> paths;
    for (const MeshRewrite& mesh : plan.meshRewrites)
        paths.push_back(mesh.native.empty() ? platform::NativePath(mesh.path) : mesh.native);
    for (const PluginUpdatePlan& plugin : plan.pluginRewrites) paths.push_back(platform::NativePath(plugin.path));
    return paths;
}

std::vector<const PlannedMove*> PlanMoves(const RenamePlan& plan) {
    std::vector<const PlannedMove*> moves;
    for (const MoveStep* step : {&plan.textures, &plan.icons, &plan.meshes})
        for (const PlannedMove& move : step->moves) moves.push_back(&move);
    return moves;
}

}  // namespace zv
