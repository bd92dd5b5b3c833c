#pragma once
// The one error that the format readers and writers (folder lists, meshes, plugins, archives)
// throw when a file is damaged or cannot be read or written. They neither log nor end the run:
// the command that called them turns the error into its fatal report.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace zv {

class FormatError : public std::runtime_error {
public:
    // message: the whole text that the fatal report shows ("Cannot open file Meshes\a.nif").
    // file: the file it is about; offset: where in it the damage lies, when known; record and
    // field: for a plugin, the record and sub-record met there, when known; reason: the
    // system's reason for a failed read or write ("Permission denied"), when there is one.
    explicit FormatError(std::string message, std::string file = {}, std::optional<std::uint64_t> offset = {},
                         std::string record = {}, std::string field = {}, std::string reason = {})
        : std::runtime_error(std::move(message)),
          file_(std::move(file)),
          offset_(offset),
          record_(std::move(record)),
          field_(std::move(field)),
          reason_(std::move(reason)) {}

    const std::string& file() const { return file_; }
    std::optional<std::uint64_t> offset() const { return offset_; }
    const std::string& record() const { return record_; }
    const std::string& field() const { return field_; }
    const std::string& reason() const { return reason_; }

private:
    std::string file_;
    std::optional<std::uint64_t> offset_;
    std::string record_;
    std::string field_;
    std::string reason_;
};

}  // namespace zv
