#include "tables/xref_table.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "log/message_log.h"
#include "work/scheduler.h"
#include "platform/names.h"
#include "tables/cfg_table.h"

namespace zv {

void XrefSources::clear() {
    items_.clear();
    names_.clear();
    nameIndex_.clear();
    ids_.clear();
}

std::uint32_t XrefSources::Intern(std::string_view name, std::uint32_t& last) {
    // Rows come file by file and record type by record type: most names are the last one's.
    if (last < names_.size() && names_[last] == name) return last;
    const auto [at, added] = nameIndex_.try_emplace(std::string(name), static_cast<std::uint32_t>(names_.size()));
    if (added) names_.emplace_back(name);
    last = at->second;
    return last;
}

void XrefSources::push_back(const XrefSourceView& source) {
    const Item item{Intern(source.file, lastFile_), Intern(source.recordType, lastRecordType_),
                    Intern(source.field, lastField_), static_cast<std::uint32_t>(source.recordId.size()), ids_.size()};
    ids_ += source.recordId;
    items_.push_back(item);
}

XrefSourceView XrefSources::View(std::size_t i) const {
    const Item& item = items_[i];
    return {names_[item.file], names_[item.recordType], std::string_view(ids_).substr(item.idStart, item.idLength),
            names_[item.field]};
}

XrefSource XrefSources::operator[](std::size_t i) const {
    const XrefSourceView view = View(i);
    return {std::string(view.file), std::string(view.recordType), std::string(view.recordId), std::string(view.field)};
}

bool AppendXrefRow(std::uint32_t entryIndex, ResourceKind sourceKind, std::string_view text,
                   const XrefSourceView& source) {
    if (Xref.countOnly) {
        if (Xref.count + Xref.counted >= Xref.capacity) return false;
        ++Xref.counted;
        return true;
    }
    if (Xref.count >= Xref.capacity) return false;
    // Each scan empties the table by its count; the sources of an earlier scan go with it.
    if (Xref.count == 0) Xref.sources.clear();
    XrefEntry& row = Xref.rows[Xref.count];
    row.entryIndex = entryIndex;
    row.sourceKind = sourceKind;
    const std::size_t length = std::min(text.size(), XREF_TEXT_SIZE - 1);
    std::memcpy(row.text, text.data(), length);
    row.text[length] = '\0';
    row.source = NO_XREF_SOURCE;
    if (Xref.keepSources) {
        row.source = static_cast<std::uint32_t>(Xref.sources.size());
        Xref.sources.push_back(source);
    }
    ++Xref.count;
    return true;
}

void AddReferenceRow(std::uint32_t entryIndex, ResourceKind sourceKind, std::string_view text,
                     const XrefSourceView& source) {
    ++Cfg.entries[entryIndex].refCount;
    if (!AppendXrefRow(entryIndex, sourceKind, text, source)) FatalError("Bug - XREF array is too small to handle data");
}

namespace {

// Whether any byte of a word is zero.
bool HasZeroByte(std::uint64_t word) {
    return ((word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL) != 0;
}

// CompareNoCase over two row texts from an offset (both texts reach it), without measuring
// them first. Rows of one entry share long beginnings (a plugin's name and its padding): those
// go eight bytes at a time, for bytes that are equal are equal without regard to case too.
int CompareRowTexts(const char* a, const char* b, std::size_t from = 0) {
    std::size_t i = from;
    for (; i + 8 <= XREF_TEXT_SIZE; i += 8) {
        std::uint64_t wa = 0;
        std::uint64_t wb = 0;
        std::memcpy(&wa, a + i, 8);
        std::memcpy(&wb, b + i, 8);
        if (wa != wb) break;
        if (HasZeroByte(wa)) return 0;  // both texts end within these equal bytes
    }
    for (;; ++i) {
        const unsigned char ca = FoldChar(static_cast<unsigned char>(a[i]));
        const unsigned char cb = FoldChar(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

// The part of the row order before the texts as one number: the entry, then plugin rows first.
std::uint64_t OrderKey(const XrefEntry& row) {
    return (std::uint64_t{row.entryIndex} << 1) | (row.sourceKind == KIND_PLUGINS ? 0u : 1u);
}

// The rows that one worker sorts at a time.
constexpr std::size_t SORT_STRETCH = 1 << 15;

// A row to sort: its order key beside its number, so that most comparisons touch no row.
struct SortItem {
    std::uint64_t key;
    std::uint32_t row;
};

}  // namespace

int CompareXrefEntries(const XrefEntry& a, const XrefEntry& b) {
    if (a.entryIndex != b.entryIndex) return a.entryIndex < b.entryIndex ? -1 : 1;
    if (a.sourceKind != b.sourceKind) {
        if (a.sourceKind == KIND_PLUGINS) return -1;
        if (b.sourceKind == KIND_PLUGINS) return 1;
    }
    return CompareRowTexts(a.text, b.text);
}

namespace {

// Whether two rows that the order takes as equal differ in anything that a reader of the table
// could see: their texts' bytes or, while the table keeps them, their sources.
bool Distinguishable(const XrefEntry& a, const XrefEntry& b) {
    if (std::strcmp(a.text, b.text) != 0) return true;
    // A row without a kept source reads as one with an empty source.
    const auto sourceOf = [](const XrefEntry& row) {
        return row.source < Xref.sources.size() ? Xref.sources.View(row.source) : XrefSourceView{};
    };
    const XrefSourceView x = sourceOf(a);
    const XrefSourceView y = sourceOf(b);
    return x.file != y.file || x.recordType != y.recordType || x.recordId != y.recordId || x.field != y.field;
}

// The first eight folded characters of a text as one number that orders as they do, zeros
// from the text's end on.
std::uint64_t FoldedHead(const char* text) {
    std::uint64_t head = 0;
    bool ended = false;
    for (std::size_t k = 0; k < 8; ++k) {
        const unsigned char c = ended ? 0 : static_cast<unsigned char>(text[k]);
        ended = c == 0;
        head = (head << 8) | FoldChar(c);
    }
    return head;
}

// The text order within a group of rows whose keys hold their texts' folded heads: the heads
// decide most comparisons without a look at the rows. The same outcome as CompareRowTexts.
struct GroupOrder {
    const XrefEntry* rows;

    bool operator()(const SortItem& a, const SortItem& b) const {
        if (a.key != b.key) return a.key < b.key;
        if ((a.key & 0xFF) == 0) return false;  // both texts end within their heads, alike
        return CompareRowTexts(rows[a.row].text, rows[b.row].text, 8) < 0;
    }
};

// The rows in the order that std::sort of all items by key and text gives, found by grouping
// them by key first (one counting pass) and sorting each group by text alone. Any sort gives
// the same rows, up to the order of rows that compare equal; when such rows could be told
// apart the grouped order is not taken (false) and the caller sorts the whole table instead.
bool SortGrouped(const std::vector<SortItem>& items, const XrefEntry* rows, std::vector<SortItem>& sorted) {
    const std::uint64_t keys = std::uint64_t{Cfg.count} * 2;
    for (const SortItem& item : items)
        if (item.key >= keys) return false;  // a row of no entry: left to the whole sort
    std::vector<std::uint32_t> start(static_cast<std::size_t>(keys) + 1, 0);
    for (const SortItem& item : items) ++start[item.key + 1];
    for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
    sorted.resize(items.size());
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (const SortItem& item : items) sorted[next[item.key]++] = item;
    // The groups are sorted in stretches of about SORT_STRETCH rows on worker threads, each
    // group as a whole by one of them: the same sort of the same rows, whichever thread.
    std::vector<std::size_t> stretches{0};
    for (std::size_t k = 1; k < start.size(); ++k)
        if (start[k] - start[stretches.back()] >= SORT_STRETCH || k + 1 == start.size()) stretches.push_back(k);
    bool apart = false;  // rows that compare equal could be told apart
    MakeInOrder<char>(
        stretches.size() - 1,
        [&](std::size_t s) -> char {
            for (std::size_t k = stretches[s]; k < stretches[s + 1]; ++k) {
                const auto first = sorted.begin() + start[k];
                const auto last = sorted.begin() + start[k + 1];
                if (last - first < 2) continue;
                // Within the group the key is the same: its place takes the head of each text.
                const GroupOrder order{rows};
                for (auto it = first; it != last; ++it) it->key = FoldedHead(rows[it->row].text);
                std::sort(first, last, order);
                for (auto it = first + 1; it != last; ++it)
                    if (!order(*(it - 1), *it) && Distinguishable(rows[(it - 1)->row], rows[it->row])) return 1;
            }
            return 0;
        },
        [&](std::size_t, char found) { apart = apart || found != 0; });
    return !apart;
}

// Puts the rows in the given order in place, cycle by cycle (no second block of rows: the
// tables are at their largest here).
void PutInOrder(XrefEntry* rows, std::vector<std::uint32_t>& order) {
    const auto count = static_cast<std::uint32_t>(order.size());
    for (std::uint32_t start = 0; start < count; ++start) {
        if (order[start] == start) continue;
        const XrefEntry first = rows[start];
        std::uint32_t at = start;
        while (order[at] != start) {
            const std::uint32_t from = order[at];
            rows[at] = rows[from];
            order[at] = at;
            at = from;
        }
        rows[at] = first;
        order[at] = at;
    }
}

}  // namespace

void SortXrefTable() {
    XrefEntry* rows = Xref.rows.get();
    // The row numbers are sorted rather than the rows: the sort makes the same comparisons and
    // the same moves, so rows that compare equal end up in the same order, but each move is of
    // four bytes instead of a whole row. The rows then move once, cycle by cycle.
    std::vector<SortItem> items(Xref.count);
    for (std::uint32_t i = 0; i < Xref.count; ++i) items[i] = {OrderKey(rows[i]), i};
    std::vector<SortItem> grouped;
    if (SortGrouped(items, rows, grouped)) {
        items = std::move(grouped);
    } else {
        // The same outcome as CompareXrefEntries (the key orders all but the texts; the source
        // kind is a plugin or a mesh).
        std::sort(items.begin(), items.end(), [rows](const SortItem& a, const SortItem& b) {
            if (a.key != b.key) return a.key < b.key;
            return CompareRowTexts(rows[a.row].text, rows[b.row].text) < 0;
        });
    }
    std::vector<std::uint32_t> order(Xref.count);
    for (std::uint32_t i = 0; i < Xref.count; ++i) order[i] = items[i].row;
    items = {};
    PutInOrder(rows, order);
    // Backwards, so that each entry is left with the smallest index among its rows. A row that
    // names no entry of the table is never followed into memory beyond it.
    for (std::uint32_t i = Xref.count; i-- > 0;) {
        if (rows[i].entryIndex < Cfg.count) Cfg.entries[rows[i].entryIndex].firstRefRow = i;
    }
}

}  // namespace zv
