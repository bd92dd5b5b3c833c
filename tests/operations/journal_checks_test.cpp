// The rename journal is checked whole before undo changes anything: journals damaged anywhere but
// in a last record cut short, and journals with valid checks that name paths outside the mod's
// folders, are refused with the line and the reason, and nothing changes.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "generated_mod.h"
#include "operations/content_hash.h"
#include "operations/operations.h"
#include "operations/rename_journal.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;

using Records = std::vector<std::vector<std::string>>;

// The records of a journal text, each without its check.
Records RecordsOf(const std::string& text) {
    // Only text closed by a delimiter is taken: a line counts once its '\n' is found, a field once
    // a tab follows it. The check is the last field and has no tab after it, so it falls away by
    // itself: "MOVE\t0\tcheck\n" gives {"MOVE", "0"}.
    Records records;
    // Text after the last '\n' yields no record, and an empty text yields none at all.
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::vector<std::string> fields;
        const std::string line = text.substr(start, end - start);
        for (std::size_t f = 0, tab; (tab = line.find('\t', f)) != std::string::npos; f = tab + 1)
            fields.push_back(line.substr(f, tab - f));
        records.push_back(std::move(fields));
    }
    return records;
}

// A journal text of records, each with its valid check.
std::string TextOf(const Records& records) {
    // The inverse of RecordsOf, with fresh checks. A case that edits records therefore gets past
    // the check comparison and is refused for what the records say, not for a stale check.
    std::string text;
    for (const auto& fields : records) {
        std::string line;
        // The tab is put before a field only when the line already has text, so the first field
        // must not be empty, or the tab behind it would be lost.
        for (const std::string& field : fields) line += (line.empty() ? "" : "\t") + field;
        // The check covers the fields and the tabs between them, but not the tab that separates
        // the check itself.
        text += line + "\t" + TextCheck(line) + "\n";
    }
    return text;
}

// The index of the first record with a tag (and a first field, when given).
std::size_t Find(const Records& r, const std::string& tag, const std::string& first = "") {
    // Every record needs at least one field here, and a record with the wanted tag needs a second
    // one when a first field is given, because r[i][1] is read without a size test.
    for (std::size_t i = 0; i < r.size(); ++i)
        if (r[i][0] == tag && (first.empty() || r[i][1] == first)) return i;
    // ADD_FAILURE marks the test as failed but does not stop it. The caller goes on with index 0
    // and edits the first record, so the messages that follow such a failure are only consequences
    // of it.
    ADD_FAILURE() << "no record " << tag << " " << first;
    return 0;
}

// A journal as a rename wrote it, made into a hostile one: by its records (checks made valid
// again) or by its text.
struct Crafted {
    // Becomes the last part of the test's name, so it must be unique within its table and hold
    // only letters, digits and underscores.
    const char* name;
    // Each row sets either this or text and leaves the other null; the rename test picks the edit
    // by whether this one is set.
    std::function<void(Records&)> records;
    // Works on the raw bytes and leaves the checks as they were, which is how a row gets a wrong
    // check, a cut or an empty journal.
    std::function<void(std::string&)> text;
    // Starts with the number of the refused line, counted from 1, so the record at index i is on
    // line i + 1.
    const char* message;  // what follows "The rename journal is damaged at line "
};

// GoogleTest finds this by the argument's type and prints the name for a failing parameter instead
// of the bytes of the struct.
void PrintTo(const Crafted& c, std::ostream* out) { *out << c.name; }

const Crafted CRAFTED[] = {
    {"EditedFirstRecord", nullptr, [](std::string& t) { t[t.find('\t') + 1] = '2'; },
     "1: the record's check does not match"},
    {"DamagedInTheMiddle", nullptr, [](std::string& t) { t[t.find("PLANNED") + 2] = 'X'; },
     "19: the record's check does not match"},
    {"Emptied", nullptr, [](std::string& t) { t.clear(); }, "1: the journal is empty"},
    {"SwappedMoves", [](Records& r) { std::swap(r[Find(r, "MOVE", "0")], r[Find(r, "MOVE", "1")]); }, nullptr,
     "8: MOVE 1 out of order (0 was next)"},
    {"CutOffBeforePlanned", nullptr, [](std::string& t) { t.resize(t.find("PLANNED")); },
     "19: the files have been renamed, but the journal ends before PLANNED"},
    {"SecondHeader", [](Records& r) { r.insert(r.begin() + 1, r[0]); }, nullptr, "2: a second JOURNAL record"},
    {"PlanAfterPlanned", [](Records& r) { r.insert(r.begin() + Find(r, "PLANNED") + 1, {"FOLDER", "6", "Textures\\x"}); },
     nullptr, "20: FOLDER after PLANNED"},
    {"ReadyBeforePlanned", [](Records& r) { std::swap(r[Find(r, "PLANNED")], r[Find(r, "READY")]); }, nullptr,
     "19: READY before PLANNED"},
    {"EndWithoutBegin", [](Records& r) { r.erase(r.begin() + Find(r, "BEGIN")); }, nullptr,
     "23: END FOLDER 0 without its BEGIN"},
    {"StepNotPlanned", [](Records& r) { r[Find(r, "BEGIN")][2] = "99"; }, nullptr,
     "23: a step FOLDER 99 that is not planned"},
    {"MoveAfterFinished", [](Records& r) { r.push_back({"MOVE", "6", "Textures\\a.dds", "Textures\\b.dds", r[8][4]}); },
     nullptr, "56: MOVE after FINISHED"},
    {"UnknownRecord", [](Records& r) { r.insert(r.end() - 1, {"SHRED", "Textures\\a.dds"}); }, nullptr,
     "55: an unknown record SHRED with 2 fields"},
    {"DeleteInARename", [](Records& r) { r.insert(r.end() - 1, {"DELETE", "0", "Textures\\a.dds", r[8][4]}); },
     nullptr, "55: DELETE before TRASH"},
    {"TrashInARename", [](Records& r) { r.insert(r.begin() + Find(r, "PLANNED"), {"TRASH", "1"}); }, nullptr,
     "19: TRASH in a rename's journal"},
    {"KeepLineBeforeItsFile",
     [](Records& r) { r.insert(r.begin() + Find(r, "PLANNED"), {"KEEP", "0", "Meshes\\m\\mesh0.nif"}); }, nullptr,
     "19: KEEP before KEEPFILE"},
    {"KeepFileAfterPlanned",
     [](Records& r) { r.insert(r.begin() + Find(r, "PLANNED") + 1, {"KEEPFILE", "-", r[8][4]}); }, nullptr,
     "20: KEEPFILE after PLANNED"},
    {"MoveOutOfTheMod", [](Records& r) { r[Find(r, "MOVE", "0")][3] = "Textures\\..\\..\\stolen.dds"; }, nullptr,
     "8: the path Textures\\..\\..\\stolen.dds leaves the mod folder"},
    {"MoveInFromOutside", [](Records& r) { r[Find(r, "MOVE", "0")][2] = "/etc/hostname"; }, nullptr,
     "8: the path /etc/hostname leaves the mod folder"},
    {"NameEndingInDotsAndASpace", [](Records& r) { r[Find(r, "MOVE", "0")][3] = "Textures\\.. \\x.dds"; }, nullptr,
     "8: the path Textures\\.. \\x.dds holds a name that ends in a dot or a space"},
    {"NameEndingInADot", [](Records& r) { r[Find(r, "REWRITE", "0")][2] = "Meshes\\m\\mesh0.nif."; }, nullptr,
     "15: the path Meshes\\m\\mesh0.nif. holds a name that ends in a dot or a space"},
    {"RewriteOnADrive", [](Records& r) { r[Find(r, "REWRITE", "0")][2] = "C:\\Windows\\win.ini"; }, nullptr,
     "15: the path C:\\Windows\\win.ini leaves the mod folder"},
    {"StreamName", [](Records& r) { r[Find(r, "REWRITE", "1")][2] = "Plugins\\p1.esp:hidden"; }, nullptr,
     "16: the path Plugins\\p1.esp:hidden leaves the mod folder"},
    {"FolderOfTheModItself", [](Records& r) { r[Find(r, "FOLDER", "0")][2] = "Plugins"; }, nullptr,
     "2: the path Plugins is not below a resource folder or Plugins"},
    {"IntoTheStateFolder", [](Records& r) { r[Find(r, "MOVE", "0")][3] = ".zorvalith\\lock"; }, nullptr,
     "8: the path .zorvalith\\lock is not below a resource folder or Plugins"},
    {"BackupOutside", [](Records& r) { r[Find(r, "REWRITE", "0")][3] = "..\\..\\outside"; }, nullptr,
     "15: the backup name ..\\..\\outside is not a plain name"},
    {"ControlCharacterInAPath", [](Records& r) { r[Find(r, "FOLDER", "0")][2] = std::string("Textures\\a\x01", 11); },
     nullptr, "2: the path Textures\\a\x01 holds a control character"},
};

// WithParamInterface adds the parameter to a fixture that already is a GoogleTest test class;
// TestWithParam would bring in a second test base.
class JournalCheckTest : public ModFixture, public ::testing::WithParamInterface<Crafted> {};

TEST_P(JournalCheckTest, RefusesTheUndoNamingTheLineAndChangesNothing) {
    WriteGeneratedMod(*this);
    // The journal to be damaged comes from a real, completed rename, so the crafted edit is the
    // only thing wrong with it.
    ASSERT_EQ(RenameFiles(GENERATED_CONFIG), OperationStatus::Completed);
    std::string journal = dir.ReadFile(".zorvalith/rename.journal");
    if (GetParam().records) {
        Records records = RecordsOf(journal);
        GetParam().records(records);
        journal = TextOf(records);
    } else {
        GetParam().text(journal);
    }
    dir.WriteFile(".zorvalith/rename.journal", journal);
    // Taken after the crafted journal is in place, so the comparison below also shows that the
    // refused undo leaves the journal's own bytes alone.
    auto before = dir.Snapshot();
    // Drops what the rename showed, so that the count of one below belongs to the undo.
    ui.boxes.clear();

    EXPECT_EQ(UndoLastRename(), OperationStatus::Refused);

    const std::string message = "The rename journal is damaged at line " + std::string(GetParam().message) +
                                "; nothing has been changed";
    // An ASSERT, because the next line reads boxes[0].
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, message + "\n\nDo not forget to check log file zorvalith.log");
    auto after = dir.Snapshot();
    // The log is left out on both sides, since a run may write to it even when it refuses; all
    // other files in the snapshot must match.
    std::erase_if(after, [](const auto& f) { return f.first == "zorvalith.log"; });
    std::erase_if(before, [](const auto& f) { return f.first == "zorvalith.log"; });
    EXPECT_EQ(after, before);
    // A damaged journal may hide a rename that did not finish: nothing else runs over it.
    EXPECT_TRUE(HasInterruptedRename());
}

// The prefix Journals is used for both suites of this file; the fixture's name keeps their tests
// apart.
INSTANTIATE_TEST_SUITE_P(Journals, JournalCheckTest, ::testing::ValuesIn(CRAFTED),
                         [](const auto& test) { return std::string(test.param.name); });

// A delete's journal made hostile: JOURNAL, TRASH, DELETE 0-2, EMPTY 0, FINISHED as the delete of
// one icon and two textures of a folder that it leaves empty wrote them.
const Crafted CRAFTED_DELETES[] = {
    {"DeleteBeforeTrash", [](Records& r) { std::swap(r[1], r[2]); }, nullptr, "2: DELETE before TRASH"},
    {"SecondTrash", [](Records& r) { r.insert(r.begin() + 2, r[1]); }, nullptr, "3: a second TRASH record"},
    {"TrashNotANumber", [](Records& r) { r[1][1] = "../1"; }, nullptr, "2: the trash folder ../1 is not a number"},
    {"DeleteOutOfOrder", [](Records& r) { std::swap(r[3], r[4]); }, nullptr, "4: DELETE 2 out of order (1 was next)"},
    {"DeleteOutOfTheMod", [](Records& r) { r[2][2] = "Icons\\..\\..\\stolen.tga"; }, nullptr,
     "3: the path Icons\\..\\..\\stolen.tga leaves the mod folder"},
    {"RenameRecordInADelete", [](Records& r) { r.insert(r.begin() + 2, {"PLANNED"}); }, nullptr,
     "3: a rename's PLANNED record in a delete's journal"},
    {"EmptyResourceFolder", [](Records& r) { r[5][2] = "Textures"; }, nullptr,
     "6: the path Textures is not below a resource folder or Plugins"},
    {"DeleteAfterEmpty", [](Records& r) { r.insert(r.begin() + 6, {"DELETE", "3", "Icons\\y.tga", r[2][3]}); },
     nullptr, "7: DELETE after EMPTY"},
};

// A fixture of its own, because these rows edit a delete's journal by fixed indexes, where the
// rename rows mostly search by tag.
class DeleteJournalCheckTest : public ModFixture, public ::testing::WithParamInterface<Crafted> {};

TEST_P(DeleteJournalCheckTest, RefusesTheUndoNamingTheLineAndChangesNothing) {
    // No plugin or mesh is written, so nothing refers to these three files and the deletion takes
    // them all. Textures\old is left empty by it and gets the EMPTY record.
    dir.WriteFile("Icons/x.tga", "icon");
    dir.WriteFile("Textures/old/a.dds", "a");
    dir.WriteFile("Textures/old/b.dds", "b");
    ASSERT_EQ(DeleteUnusedFiles(), OperationStatus::Completed);
    Records records = RecordsOf(dir.ReadFile(".zorvalith/rename.journal"));
    // The rows index records directly, r[1] for TRASH up to r[5] for EMPTY, so the layout is
    // confirmed before an edit could reach past the end or hit another record.
    ASSERT_EQ(records.size(), 7u);
    ASSERT_EQ(records[5][0], "EMPTY");
    // Called without a test for null: every row of CRAFTED_DELETES must set records, as calling an
    // empty std::function throws.
    GetParam().records(records);
    dir.WriteFile(".zorvalith/rename.journal", TextOf(records));
    auto before = dir.Snapshot();
    ui.boxes.clear();

    EXPECT_EQ(UndoLastRename(), OperationStatus::Refused);

    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "The rename journal is damaged at line " + std::string(GetParam().message) +
                                    "; nothing has been changed\n\nDo not forget to check log file zorvalith.log");
    auto after = dir.Snapshot();
    std::erase_if(after, [](const auto& f) { return f.first == "zorvalith.log"; });
    std::erase_if(before, [](const auto& f) { return f.first == "zorvalith.log"; });
    EXPECT_EQ(after, before);
    // The deletion itself completed, yet its damaged journal counts as an interrupted operation.
    EXPECT_TRUE(HasInterruptedRename());
}

INSTANTIATE_TEST_SUITE_P(Journals, DeleteJournalCheckTest, ::testing::ValuesIn(CRAFTED_DELETES),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ModFixture, AnUndoTakesBackAJournalWhoseLastRecordWasCutShort) {
    WriteGeneratedMod(*this);
    // The state before the rename, which the undo at the end must bring back.
    const auto before = ModTree(dir);
    ASSERT_EQ(RenameFiles(GENERATED_CONFIG), OperationStatus::Completed);
    std::string journal = dir.ReadFile(".zorvalith/rename.journal");
    // Five bytes take the line end and the four characters before it. The missing line end is what
    // sets this apart from damage: the earlier records are still whole.
    journal.resize(journal.size() - 5);  // FINISHED cut short as it was appended
    dir.WriteFile(".zorvalith/rename.journal", journal);
    // Read on its own before the undo, to show how the cut is understood: the partial record is no
    // damage, but it does not count as FINISHED either.
    const auto read = ReadRenameJournal();
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->damage);
    EXPECT_FALSE(read->finished);

    // The undo therefore works from the remaining records and does not need FINISHED to take the
    // rename back.
    ASSERT_EQ(UndoLastRename(), OperationStatus::Completed);

    EXPECT_EQ(ModTree(dir), before);
}

}  // namespace
}  // namespace zv::test
