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
//   KEEPFILE <hash|-> <hash>             the keep file's hash before ("-": none) and after
//                                        the lines the rename appends to it
//   KEEP <i> <line>                      one such line: the new name of a kept file that moves
//   PLANNED                              the plan and every backup are complete
//   READY <i> <hash>                     rewrite i's new content is complete in its temporary
//                                        file, with its hash (all of them before the first step)
//   BEGIN <kind> <i> / END <kind> <i>    a step (kind FOLDER, MOVE or REWRITE) before / after
//   FINISHED                             the rename ran to its end
//   UNDO                                 an undo has started to change files
//
// A delete's journal holds, after its JOURNAL record:
//
//   TRASH <n>                            the delete's trash folder, .zorvalith\trash\<n>
//   DELETE <i> <path> <hash>             a file the delete moves into the trash, with its
//                                        content hash; on the disk before the file moves
//   EMPTY <i> <folder>                   a folder the delete left empty, before it is removed
//                                        (in a rename's plan too: a folder its moves leave empty)
//   FINISHED, UNDO                       as in a rename's

#include "operations/rename_journal.h"

#include <algorithm>
#include <charconv>

#include "log/message_log.h"
#include "work/scheduler.h"
#include "operations/keep_list.h"
#include "operations/path_text.h"
#include "operations/state_folder.h"
#include "platform/fs.h"
#include "platform/names.h"
#include "platform/path_within.h"
#include "tables/mod_layout.h"
#include "tables/resource_names.h"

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

// The fields of one whole record, or why the line is not one.
std::optional<std::vector<std::string>> ParseRecord(std::string_view line, std::string& problem) {
    const std::size_t tab = line.rfind('\t');
    if (tab == std::string_view::npos || TextCheck(line.substr(0, tab)) != line.substr(tab + 1)) {
        problem = "the record's check does not match";
        return std::nullopt;
    }
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find('\t', start);
        auto field = Unescape(line.substr(start, end - start));
        if (!field) {
            problem = "a field holds a % that is not one of the journal's escapes";
            return std::nullopt;
        }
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

// Why a path that a journal names could lead outside the mod's folders, or empty: it must be
// relative and below one of the mod's resource folders or Plugins, with no empty part, no "."
// or "..", no drive or stream name and no control character.
std::string PathProblem(const std::string& path) {
    for (const char c : path)
        if (static_cast<unsigned char>(c) < 0x20) return "the path " + path + " holds a control character";
    if (LeavesFolder(path)) return "the path " + path + " leaves the mod folder";
    if (platform::HasNameEndingInDotOrSpace(path)) return "the path " + path + " holds a name that ends in a dot or a space";
    const std::size_t cut = path.find_first_of("\\/");
    if (cut != std::string::npos) {
        const std::string_view top = std::string_view(path).substr(0, cut);
        for (const ModFolder& folder : MOD_FOLDERS)
            if (EqualNoCase(top, folder.name)) return std::string();
    }
    return "the path " + path + " is not below a resource folder or Plugins";
}

// Why a backup name is not a plain name inside the backup folder, or empty.
std::string BackupNameProblem(const std::string& name) {
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20) return "the backup name " + name + " holds a control character";
    if (name.empty() || name.starts_with('.') || name.find_first_of("\\/:") != std::string::npos)
        return "the backup name " + name + " is not a plain name";
    return std::string();
}

// Reads journal records into a journal, checking each record and the order of them all: the
// header first, the plan (each kind's indexes in order) before PLANNED, READY and the steps
// after it, each step's BEGIN followed by its END, nothing after FINISHED but UNDO.
class JournalReader {
public:
    // Takes one record; why it does not fit, or empty.
    std::string Apply(const std::vector<std::string>& f) {
        const std::string& tag = f[0];
        if (!started_) return Header(f);
        if (tag == "JOURNAL") return "a second JOURNAL record";
        if (journal.undoBegun && tag != "UNDO") return tag + " after UNDO";
        if (journal.finished && tag != "UNDO") return tag + " after FINISHED";
        if (tag == "TRASH" || tag == "DELETE" || tag == "EMPTY") return Delete(f);
        if (journal.IsDelete() && tag != "FINISHED" && tag != "UNDO") return "a rename's " + tag + " record in a delete's journal";
        if (tag == "FOLDER" || tag == "MOVE" || tag == "REWRITE") return Plan(f);
        if (tag == "KEEPFILE" || tag == "KEEP") return Keep(f);
        if (tag == "PLANNED" && f.size() == 1) {
            if (journal.planned) return "a second PLANNED record";
            journal.planned = true;
        } else if ((tag == "BEGIN" || tag == "END") && f.size() == 3) {
            return Step(tag == "BEGIN", f[1], f[2]);
        } else if (tag == "READY" && f.size() == 3) {
            return Ready(f);
        } else if (tag == "FINISHED" && f.size() == 1) {
            if (!journal.planned && !journal.IsDelete()) return "FINISHED before PLANNED";
            if (open_) return "FINISHED before the END of " + *open_;
            journal.finished = true;
        } else if (tag == "UNDO" && f.size() == 1) {
            journal.undoBegun = true;
        } else {
            return "an unknown record " + tag + " with " + std::to_string(f.size()) + " fields";
        }
        return std::string();
    }

    RenameJournal journal;

private:
    std::string Header(const std::vector<std::string>& f) {
        if (f.size() != 3 || f[0] != "JOURNAL" || f[1] != FORMAT_VERSION) return "the first record is not JOURNAL 1";
        const auto pid = ParseNumber(f[2]);
        if (!pid) return "the first record names no process";
        journal.processId = *pid;
        started_ = true;
        return std::string();
    }

    // A record of the plan: FOLDER, MOVE or REWRITE.
    std::string Plan(const std::vector<std::string>& f) {
        const std::string& tag = f[0];
        if (journal.planned) return tag + " after PLANNED";
        const std::size_t fields = tag == "FOLDER" ? 3 : 5;
        if (f.size() != fields) return tag + " with " + std::to_string(f.size()) + " fields";
        const std::size_t expected = tag == "FOLDER" ? journal.folders.size()
                                     : tag == "MOVE" ? journal.moves.size()
                                                     : journal.rewrites.size();
        if (const auto index = ParseNumber(f[1]); !index || *index != expected)
            return tag + " " + f[1] + " out of order (" + std::to_string(expected) + " was next)";
        std::string problem = PathProblem(f[2]);
        if (problem.empty() && tag != "FOLDER") problem = tag == "MOVE" ? PathProblem(f[3]) : BackupNameProblem(f[3]);
        if (!problem.empty()) return problem;
        if (tag == "FOLDER") {
            journal.folders.push_back(f[2]);
            return std::string();
        }
        const auto hash = ContentHash::FromHex(f[4]);
        if (!hash) return "the content hash " + f[4] + " is not 32 hex digits";
        if (tag == "MOVE")
            journal.moves.push_back({f[2], f[3], *hash});
        else
            journal.rewrites.push_back({f[2], f[3], *hash, std::nullopt, false});
        return std::string();
    }

    // A record of the keep file's new lines: KEEPFILE once, then its KEEP lines, in the plan.
    std::string Keep(const std::vector<std::string>& f) {
        const std::string& tag = f[0];
        if (journal.planned) return tag + " after PLANNED";
        if (tag == "KEEPFILE") {
            if (f.size() != 3) return "KEEPFILE with " + std::to_string(f.size()) + " fields";
            if (journal.keepFile) return "a second KEEPFILE record";
            const auto before = f[1] == "-" ? std::optional<ContentHash>() : ContentHash::FromHex(f[1]);
            const auto after = ContentHash::FromHex(f[2]);
            if ((f[1] != "-" && !before) || !after) return "a KEEPFILE hash is not 32 hex digits";
            journal.keepFile = JournalKeepFile{before, *after};
            return std::string();
        }
        if (!journal.keepFile) return "KEEP before KEEPFILE";
        if (f.size() != 3) return "KEEP with " + std::to_string(f.size()) + " fields";
        if (const auto index = ParseNumber(f[1]); !index || *index != journal.keepLines.size())
            return "KEEP " + f[1] + " out of order (" + std::to_string(journal.keepLines.size()) + " was next)";
        if (std::string problem = PathProblem(f[2]); !problem.empty()) return problem;
        journal.keepLines.push_back(f[2]);
        return std::string();
    }

    // A record of a delete: TRASH first, then its DELETE records.
    std::string Delete(const std::vector<std::string>& f) {
        const std::string& tag = f[0];
        if (tag == "TRASH") {
            if (f.size() != 2) return "TRASH with " + std::to_string(f.size()) + " fields";
            if (journal.IsDelete()) return "a second TRASH record";
            if (!journal.folders.empty() || !journal.moves.empty() || !journal.rewrites.empty() || journal.planned)
                return "TRASH in a rename's journal";
            const auto number = ParseNumber(f[1]);
            if (!number || f[1].front() == '0') return "the trash folder " + f[1] + " is not a number";
            journal.trash = *number;
            return std::string();
        }
        if (tag == "EMPTY" && !journal.IsDelete() && journal.planned) return "EMPTY after PLANNED";
        if (!journal.IsDelete() && tag != "EMPTY") return tag + " before TRASH";
        if (tag == "EMPTY") {
            if (f.size() != 3) return "EMPTY with " + std::to_string(f.size()) + " fields";
            if (const auto index = ParseNumber(f[1]); !index || *index != journal.emptied.size())
                return "EMPTY " + f[1] + " out of order (" + std::to_string(journal.emptied.size()) + " was next)";
            if (std::string problem = PathProblem(f[2]); !problem.empty()) return problem;
            journal.emptied.push_back(f[2]);
            return std::string();
        }
        if (!journal.emptied.empty()) return "DELETE after EMPTY";
        if (f.size() != 4) return "DELETE with " + std::to_string(f.size()) + " fields";
        if (const auto index = ParseNumber(f[1]); !index || *index != journal.deletes.size())
            return "DELETE " + f[1] + " out of order (" + std::to_string(journal.deletes.size()) + " was next)";
        if (std::string problem = PathProblem(f[2]); !problem.empty()) return problem;
        const auto hash = ContentHash::FromHex(f[3]);
        if (!hash) return "the content hash " + f[3] + " is not 32 hex digits";
        journal.deletes.push_back({f[2], *hash});
        return std::string();
    }

    std::string Ready(const std::vector<std::string>& f) {
        if (!journal.planned) return "READY before PLANNED";
        const auto index = ParseNumber(f[1]);
        const auto hash = ContentHash::FromHex(f[2]);
        if (!index || *index >= journal.rewrites.size()) return "READY for no planned rewrite " + f[1];
        if (!hash) return "the content hash " + f[2] + " is not 32 hex digits";
        JournalRewrite& rewrite = journal.rewrites[static_cast<std::size_t>(*index)];
        if (rewrite.after) return "a second READY for rewrite " + f[1];
        rewrite.after = *hash;
        return std::string();
    }

    std::string Step(bool begin, const std::string& kind, const std::string& indexText) {
        const std::string step = kind + " " + indexText;
        if (!journal.planned) return (begin ? "BEGIN " : "END ") + step + " before PLANNED";
        const auto index = ParseNumber(indexText);
        const std::size_t count = kind == "REWRITE" ? journal.rewrites.size()
                                  : kind == "MOVE"  ? journal.moves.size()
                                  : kind == "FOLDER" ? journal.folders.size()
                                                     : 0;
        if (!index || *index >= count) return "a step " + step + " that is not planned";
        if (begin) {
            if (open_) return "BEGIN " + step + " before the END of " + *open_;
            open_ = step;
            if (kind == "REWRITE") journal.rewrites[static_cast<std::size_t>(*index)].begun = true;
        } else {
            if (open_ != step) return "END " + step + " without its BEGIN";
            open_.reset();
        }
        return std::string();
    }

    bool started_ = false;
    std::optional<std::string> open_;  // the step begun and not yet ended
};

// Copies a file whole into the backup folder, flushed to disk; for a backup where no hard link
// can be made.
bool CopyFile(const std::string& from, const platform::PlainFolder& backup, const std::string& name) {
    std::vector<std::uint8_t> data;
    if (!platform::ReadWholeFile(from, data)) return false;
    platform::PlainResult opened = platform::PlainResult::Failed;
    std::FILE* file = backup.OpenFile(name, "wbx", opened);
    if (file == nullptr) return false;
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), file) == data.size();
    ok = std::fflush(file) == 0 && ok && platform::SyncFile(file);
    return std::fclose(file) == 0 && ok;
}

// The name under which the first records of a journal are written before it takes its name, so
// that a journal is never seen without its first record.
constexpr const char* NEW_JOURNAL_NAME = "rename.journal.new";

// Opens (making it) the state folder and an empty backup folder in it, never through a link;
// ends the run when it cannot.
void PrepareStateFolder(platform::PlainFolder& state, platform::PlainFolder& backup) {
    if (const auto problem = StateFolderProblem()) FatalError("%s", problem->c_str());
    OpenStateFolder(state, true);
    if (!state.IsOpen()) FatalError("Cannot create folder %s", STATE_FOLDER);
    if (!RemoveRenameJournal()) FatalError("Cannot remove the journal of the last rename in %s", STATE_FOLDER);
    OpenBackupFolder(state, backup, true);
    if (!backup.IsOpen()) FatalError("Cannot create folder %s", BACKUP_FOLDER);
}

std::string HashOf(const std::string& path) {
    const auto hash = HashFile(path);
    if (!hash) FatalError("Cannot read file %s", path.c_str());
    return hash->Hex();
}

}  // namespace

RenameJournal ParseRenameJournal(std::string_view text) {
    JournalReader reader;
    if (text.empty()) reader.journal.damage = JournalDamage{1, "the journal is empty"};
    unsigned line = 1;
    std::size_t start = 0;
    // A last line without its LF is a record that a crash cut short while it was appended: as if
    // it was never written. Every whole line must be a record that fits.
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', start), ++line) {
        std::string problem;
        const auto fields = ParseRecord(text.substr(start, end - start), problem);
        if (fields) problem = reader.Apply(*fields);
        if (!problem.empty()) {
            reader.journal.damage = JournalDamage{line, std::move(problem)};
            break;
        }
        start = end + 1;
        reader.journal.records = line;
    }
    if (line == 1 && !reader.journal.damage) reader.journal.damage = JournalDamage{1, "the first record is not whole"};
    return reader.journal;
}

std::optional<RenameJournal> ReadRenameJournal(std::string_view stateFolder) {
    platform::PlainFolder state;
    if (state.Open(stateFolder, false) != platform::PlainResult::Opened) return std::nullopt;
    platform::PlainResult opened = platform::PlainResult::Failed;
    const platform::FileHandle file(state.OpenFile(JOURNAL_NAME, "rb", opened));
    if (opened == platform::PlainResult::Missing) return std::nullopt;
    // A journal that cannot be read, or is no plain file, tells nothing that can be trusted.
    std::vector<std::uint8_t> data;
    if (!file || !platform::ReadOpenFile(file.get(), data)) {
        RenameJournal unreadable;
        unreadable.damage = JournalDamage{1, "the journal cannot be read"};
        return unreadable;
    }
    return ParseRenameJournal(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

std::string JournalDamageMessage(const JournalDamage& damage) {
    return "The rename journal is damaged at line " + std::to_string(damage.line) + ": " + damage.what +
           "; nothing has been changed";
}

bool HasInterruptedRename(std::string_view stateFolder) { return FindInterruptedChange(stateFolder).has_value(); }

std::optional<InterruptedChange> FindInterruptedChange(std::string_view stateFolder) {
    const auto journal = ReadRenameJournal(stateFolder);
    if (!journal || !journal->Interrupted()) return std::nullopt;
    return journal->IsDelete() ? InterruptedChange::Delete : InterruptedChange::Rename;
}

JournalFile::~JournalFile() { Close(); }

bool JournalFile::Open(bool create) {
    Close();
    OpenStateFolder(state_, false);
    if (!state_.IsOpen()) return false;
    if (create) {
        state_.RemoveEntry(NEW_JOURNAL_NAME);
        file_ = OpenStateFile(state_, STATE_FOLDER, NEW_JOURNAL_NAME, "wbx");
        unnamed_ = true;
    } else {
        file_ = OpenStateFile(state_, STATE_FOLDER, JOURNAL_NAME, "ab");
    }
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
    // A new journal takes its name with its first records in it.
    if (ok && unnamed_) ok = state_.Rename(NEW_JOURNAL_NAME, JOURNAL_NAME);
    unnamed_ = false;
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
    if (unnamed_) state_.RemoveEntry(NEW_JOURNAL_NAME);
    unnamed_ = false;
    state_.Close();
}

JournalWriter::~JournalWriter() { platform::SetReplaceObserver(nullptr); }

void JournalWriter::Begin(const RenamePlan& plan) {
    begun_ = true;
    PrepareStateFolder(state_, backup_);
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
    for (std::size_t i = 0; i < plan.emptied.size(); ++i) records.push_back({"EMPTY", std::to_string(i), plan.emptied[i]});
    if (!plan.keepLines.empty()) {
        const auto before = ReadKeepFile();
        const ContentHash after = HashBytes(AppendedKeepFile(before, plan.keepLines));
        records.push_back({"KEEPFILE", before ? HashBytes(*before).Hex() : std::string("-"), after.Hex()});
        for (std::size_t i = 0; i < plan.keepLines.size(); ++i)
            records.push_back({"KEEP", std::to_string(i), plan.keepLines[i]});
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
        for (std::size_t i = 0; i < backupOf_.size(); ++i) {
            const std::string backup = std::to_string(i);
            // A hard link keeps the original: the replace gives the path a new file and leaves it.
            if (!backup_.LinkFrom(backupOf_[i], backup) && !CopyFile(backupOf_[i], backup_, backup))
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
    backup_.Close();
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

bool IsCaseChange(std::string_view from, std::string_view to) { return from != to && EqualNoCase(from, to); }

std::string CaseChangeTemporary(std::string_view from) {
    return platform::ParentOf(from) + "." + std::string(platform::LastComponent(from)) + ".zvcase";
}

bool ExistsAsSpelled(std::string_view path) { return platform::ExistsAsSpelled(path); }

bool RenameCase(std::string_view from, std::string_view to, std::string_view through) {
    const std::string temporary = CaseChangeTemporary(through);
    // Neither name is held in any spelling while it is taken: the temporary is the tool's own, and
    // the new spelling is free once the file has left the old one.
    return platform::RenameToNewName(from, temporary) && platform::RenameToNewName(temporary, to);
}

bool RemoveRenameJournal() {
    platform::PlainFolder state;
    const platform::PlainResult opened = state.Open(STATE_FOLDER, false);
    if (opened == platform::PlainResult::Missing) return true;
    if (opened != platform::PlainResult::Opened) return false;
    // The backups are removed as entries of their folder: a link goes, never what it leads to,
    // and a backup folder that is a link is never listed.
    platform::PlainFolder backup;
    const platform::PlainResult backupOpened = backup.OpenIn(state, BACKUP_NAME, false);
    if (backupOpened == platform::PlainResult::NotPlain) return false;
    if (backupOpened == platform::PlainResult::Opened) {
        if (const auto names = backup.List())
            for (const std::string& name : *names) backup.RemoveEntry(name);
        backup.Close();
        state.RemoveFolder(BACKUP_NAME);
    }
    for (const char* name : {JOURNAL_NAME, NEW_JOURNAL_NAME})
        if (state.Look(name) != platform::PlainKind::Missing) state.RemoveEntry(name);
    return state.Look(BACKUP_NAME) == platform::PlainKind::Missing &&
           state.Look(JOURNAL_NAME) == platform::PlainKind::Missing;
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
    for (const MoveStep* step : {&plan.textures, &plan.icons, &plan.meshes, &plan.bookArt, &plan.sound})
        for (const PlannedMove& move : step->moves) moves.push_back(&move);
    return moves;
}

}  // namespace zv
