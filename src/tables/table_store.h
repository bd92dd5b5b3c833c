#pragma once
// The storage of a process-wide table: grows as its entries are written, so that the table
// takes the memory it holds, not its full capacity, while keeping the indexed access of a fixed
// array. Indices stay valid as it grows; references to entries do not.
//
// The room grows by doubling, in place where the allocator can (a large block is remapped, not
// copied); room not yet written is never touched, so it costs address space, not memory. An
// entry reads as zero bytes until it is written.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace zv {

template <class T>
class TableStore {
    static_assert(std::is_trivially_copyable_v<T>, "the entries move as bytes");

public:
    // The entry at an index, the store grown to hold it first.
    T& operator[](std::size_t index) {
        if (index >= zeroed_) Reach(index + 1);
        return items_.get()[index];
    }
    // An entry that has been written.
    const T& operator[](std::size_t index) const { return items_.get()[index]; }

    // The first entry, for algorithms over a range of written entries.
    T* get() { return items_.get(); }
    // The entries the store holds room for now.
    std::size_t allocated() const { return room_; }
    // Releases every entry.
    void reset() {
        items_.reset();
        room_ = 0;
        zeroed_ = 0;
    }

private:
    static constexpr std::size_t FIRST_BLOCK = 1024;

    struct Free {
        void operator()(T* p) const { std::free(p); }
    };

    // Makes the first `needed` entries readable: room grown when short, new entries zeroed.
    void Reach(std::size_t needed) {
        if (needed > room_) {
            const std::size_t room = std::max({needed, room_ * 2, FIRST_BLOCK});
            if (room > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
            void* grown = std::realloc(items_.get(), room * sizeof(T));
            if (grown == nullptr) throw std::bad_alloc();
            (void)items_.release();  // realloc took the old block
            items_.reset(static_cast<T*>(grown));
            room_ = room;
        }
        std::memset(static_cast<void*>(items_.get() + zeroed_), 0, (needed - zeroed_) * sizeof(T));
        zeroed_ = needed;
    }

    std::unique_ptr<T, Free> items_;
    std::size_t room_ = 0;    // entries the block holds
    std::size_t zeroed_ = 0;  // entries made readable so far, from the first
};

}  // namespace zv
