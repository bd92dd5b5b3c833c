#pragma once
// Content hashes of files (XXH3-128) and the short check of a journal record (XXH3-64).

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zv {

// The 128-bit hash of a file's bytes.
struct ContentHash {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    bool operator==(const ContentHash&) const = default;

    // 32 lower-case hex digits, high half first.
    std::string Hex() const;
    // The hash that Hex gave; nothing for any other text.
    static std::optional<ContentHash> FromHex(std::string_view text);
};

// A hash fed in pieces.
class ContentHasher {
public:
    ContentHasher();
    ~ContentHasher();
    ContentHasher(const ContentHasher&) = delete;
    ContentHasher& operator=(const ContentHasher&) = delete;

    // Starts again with no bytes.
    void Reset();
    void Update(std::span<const std::uint8_t> bytes);
    // The hash of every byte since the last Reset.
    ContentHash Digest() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The hash of one file's content; nothing when it cannot be read.
std::optional<ContentHash> HashFile(std::string_view path);

// The hash of the rest of an open file's content; nothing when it cannot be read.
std::optional<ContentHash> HashOpenFile(std::FILE* file);

// The hash of bytes in memory.
ContentHash HashBytes(std::span<const std::uint8_t> bytes);

// The 64-bit check of a text (a journal record), as 16 lower-case hex digits.
std::string TextCheck(std::string_view text);

}  // namespace zv
