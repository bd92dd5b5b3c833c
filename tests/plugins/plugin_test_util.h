#pragma once
// Helpers shared by the plugin tests.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/plugin_builder.h"
#include "support/temp_dir.h"

namespace zv::test {

// The folder prefix the operations pass for plugins.
inline constexpr const char* PLUGINS = "Plugins\\";

// Bytes as a string, for comparisons with TempDir::ReadFile.
inline std::string AsString(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A regular expression that matches the text literally (for death-test messages).
inline std::string Literal(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// The snapshot of a TempDir that holds nothing but the plugin Plugins/a.esp with these bytes.
inline std::vector<std::pair<std::string, std::string>> OnlyPlugin(const std::string& bytes) {
    return {{"Plugins", "<dir>"}, {"Plugins/a.esp", bytes}};
}

// Where the record count sits in a file that BuildPlugin made: TES3 header, HEDR header, 296.
inline constexpr std::size_t BUILT_COUNT_OFFSET = 16 + 8 + 296;

}  // namespace zv::test
