/*
 * Hashes content with XXH3, either in pieces through a ContentHasher or in one call, and turns
 * hashes into fixed-width hex and back. Files are streamed through the hasher, so their size does
 * not matter for memory.
 */
#include "operations/content_hash.h"

#include <cstdio>
#include <memory>

#include <xxhash.h>

#include "platform/fs.h"

namespace zv {
namespace {

constexpr int HEX_DIGITS = 16;

// Pads with zeros, so 255 gives 00000000000000ff and two halves can be joined without a separator.
std::string HexOf(std::uint64_t value) {
    char text[HEX_DIGITS + 1];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return std::string(text, HEX_DIGITS);
}

std::optional<std::uint64_t> ParseHex(std::string_view text) {
    // Sixteen digits of four bits fill the 64-bit value exactly, so the shift below loses nothing.
    if (text.size() != HEX_DIGITS) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else return std::nullopt;
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    return value;
}

}  // namespace

std::string ContentHash::Hex() const { return HexOf(high) + HexOf(low); }

std::optional<ContentHash> ContentHash::FromHex(std::string_view text) {
    // Checked before the split, since substr throws when its start lies past the end.
    if (text.size() != 2 * HEX_DIGITS) return std::nullopt;
    const auto high = ParseHex(text.substr(0, HEX_DIGITS));
    const auto low = ParseHex(text.substr(HEX_DIGITS));
    if (!high || !low) return std::nullopt;
    return ContentHash{*high, *low};
}

struct ContentHasher::State {
    struct Free {
        void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
    };
    std::unique_ptr<XXH3_state_t, Free> xxh{XXH3_createState()};
};

// A newly created XXH3 state must be reset before its first update.
ContentHasher::ContentHasher() : state_(std::make_unique<State>()) { Reset(); }

// Defined here because unique_ptr needs the complete State to delete it.
ContentHasher::~ContentHasher() = default;

void ContentHasher::Reset() { XXH3_128bits_reset(state_->xxh.get()); }

void ContentHasher::Update(std::span<const std::uint8_t> bytes) {
    XXH3_128bits_update(state_->xxh.get(), bytes.data(), bytes.size());
}

ContentHash ContentHasher::Digest() const {
    const XXH128_hash_t hash = XXH3_128bits_digest(state_->xxh.get());
    return ContentHash{hash.high64, hash.low64};
}

std::optional<ContentHash> HashOpenFile(std::FILE* file) {
    ContentHasher hasher;
    std::uint8_t chunk[65536];
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
        hasher.Update(std::span<const std::uint8_t>(chunk, got));
        // A short read means end or error, which ferror tells apart. A file of exactly 65536 bytes
        // takes a second read of 0 bytes.
        if (got < sizeof chunk) break;
    }
    if (std::ferror(file) != 0) return std::nullopt;
    return hasher.Digest();
}

std::optional<ContentHash> HashFile(std::string_view path) {
    const platform::FileHandle file(platform::OpenFile(path, "rb"));
    if (!file) return std::nullopt;
    return HashOpenFile(file.get());
}

// Gives the same value as a ContentHasher fed these bytes in pieces, so the two can be compared.
ContentHash HashBytes(std::span<const std::uint8_t> bytes) {
    const XXH128_hash_t hash = XXH3_128bits(bytes.data(), bytes.size());
    return ContentHash{hash.high64, hash.low64};
}

std::string TextCheck(std::string_view text) { return HexOf(XXH3_64bits(text.data(), text.size())); }

}  // namespace zv
