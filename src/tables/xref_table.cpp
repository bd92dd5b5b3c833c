#include "tables/xref_table.h"

#include <algorithm>
#include <cstring>

#include "platform/names.h"
#include "tables/cfg_table.h"

namespace zv {

bool AppendXrefRow(std::uint32_t entryIndex, ResourceKind sourceKind, std::string_view text) {
    if (Xref.count >= Xref.capacity) return false;
    XrefEntry& row = Xref.rows[Xref.count];
    row.entryIndex = entryIndex;
    row.sourceKind = sourceKind;
    const std::size_t length = std::min(text.size(), XREF_TEXT_SIZE - 1);
    std::memcpy(row.text, text.data(), length);
    row.text[length] = '\0';
    ++Xref.count;
    return true;
}

int CompareXrefEntries(const XrefEntry& a, const XrefEntry& b) {
    if (a.entryIndex != b.entryIndex) return a.entryIndex < b.entryIndex ? -1 : 1;
    if (a.sourceKind != b.sourceKind) {
        if (a.sourceKind == KIND_PLUGINS) return -1;
        if (b.sourceKind == KIND_PLUGINS) return 1;
    }
    return CompareNoCase(a.text, b.text);
}

void SortXrefTable() {
    XrefEntry* rows = Xref.rows.get();
    std::sort(rows, rows + Xref.count,
              [](const XrefEntry& a, const XrefEntry& b) { return CompareXrefEntries(a, b) < 0; });
    // Backwards, so that each entry is left with the smallest index among its rows. A row that
    // names no entry of the table is never followed into memory beyond it.
    for (std::uint32_t i = Xref.count; i-- > 0;) {
        if (rows[i].entryIndex < Cfg.count) Cfg.entries[rows[i].entryIndex].firstRefRow = i;
    }
}

}  // namespace zv
