#pragma once
// The storage of a process-wide table: grows as its entries are written, so that the table
// takes the memory it holds, not its full capacity, while keeping the indexed access of a fixed
// array. Indices stay valid as it grows; references to entries do not.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace zv {

template <class T>
class TableStore {
public:
    // The entry at an index, the store grown to hold it first.
    T& operator[](std::size_t index) {
        if (index >= items_.size()) Grow(index + 1);
        return items_[index];
    }
    // An entry that has been written.
    const T& operator[](std::size_t index) const { return items_[index]; }

    // The first entry, for algorithms over a range of written entries.
    T* get() { return items_.data(); }
    // The entries the store holds room for now.
    std::size_t allocated() const { return items_.size(); }
    // Releases every entry.
    void reset() { std::vector<T>().swap(items_); }

private:
    static constexpr std::size_t FIRST_BLOCK = 1024;

    void Grow(std::size_t needed) { items_.resize(std::max({needed, items_.size() * 2, FIRST_BLOCK})); }

    std::vector<T> items_;
};

}  // namespace zv
