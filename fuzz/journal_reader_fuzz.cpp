// libFuzzer target for the rename journal's reader: any bytes as a journal, checked whole. What
// it reads must hold together: a journal that is not damaged names only paths below the mod's
// folders.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "operations/rename_journal.h"
#include "tables/resource_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1 << 20)) return 0;
    const zv::RenameJournal journal =
        zv::ParseRenameJournal(std::string_view(reinterpret_cast<const char*>(data), size));
    if (journal.damage) return 0;
    for (const zv::JournalMove& move : journal.moves)
        if (zv::LeavesFolder(move.from) || zv::LeavesFolder(move.to)) std::abort();
    for (const zv::JournalRewrite& rewrite : journal.rewrites)
        if (zv::LeavesFolder(rewrite.path) || rewrite.backup.find_first_of("\\/:") != std::string_view::npos)
            std::abort();
    return 0;
}
