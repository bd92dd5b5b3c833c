/*
 * Gives the fuzz targets a process-wide scratch folder and tables that outlive the single inputs.
 * SetUpOnce has to run first, since WriteInput uses paths relative to the folder it makes current
 * and FillRenameTable needs the tables it creates. A fatal error is thrown as FatalStop, which
 * RunInput catches.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "log/message_log.h"
#include "platform/fs.h"
#include "tables/cfg_table.h"
#include "tables/tables.h"
#include "tables/xref_table.h"

namespace zv::fuzz {
namespace {

[[noreturn]] void StopInput(const std::string&) { throw FatalStop{}; }

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    CreateTables();
    char pattern[] = "/tmp/zv-fuzz-XXXXXX";
    // mkdtemp writes the folder's name into pattern, which must therefore be a writable array.
    if (mkdtemp(pattern) == nullptr || !platform::ChangeDirectory(pattern)) std::abort();
    for (const char* folder : {"Textures", "Meshes", "Icons", "Plugins"}) platform::MakeDirectory(folder);
    SetFatalHandler(StopInput);
}

void FillRenameTable(std::initializer_list<Rename> renames) {
    Cfg.count = 0;
    for (const Rename& rename : renames) {
        Cfg.entries[AppendCfgEntry(rename.kind, rename.from, rename.to)].renamedCount = 1;
    }
    // Sorting comes last because the indices from AppendCfgEntry are used above while the entries
    // still stand where they were appended.
    SortCfgTable();
    Xref.count = 0;
}

void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<std::FILE, FileCloser> file(platform::OpenFile(path, "wb"));
    if (!file || (size != 0 && std::fwrite(data, 1, size, file.get()) != size)) std::abort();
}

}  // namespace zv::fuzz
