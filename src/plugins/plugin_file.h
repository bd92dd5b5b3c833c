#pragma once
// One plugin file in memory: its records in file order, read from and written back to
// folder + fileName. Every byte that no caller changes is written back as it was read; a save
// sets only the record sizes and the record count in the file header's HEDR subrecord.
//
// A whole read takes the file in one buffer; each record's data block is a piece of it, and a
// save streams the records to the temporary file from there, changed subrecords in place of
// their old bytes, without a second copy of the file being built.

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs.h"
#include "plugins/plugin_record.h"
#include "plugins/record_header.h"
#include "plugins/sub_record.h"

namespace zv {

// The longest path (folder and file name) and file name a plugin may have.
inline constexpr std::size_t MAX_PLUGIN_PATH = 999;
inline constexpr std::size_t MAX_PLUGIN_FILE_NAME = 255;

// A plugin at least this large has its records looked at in parts of about
// PLUGIN_PART_SIZE bytes on several threads.
inline constexpr std::uint64_t PLUGIN_SPLIT_SIZE = 4u << 20;
inline constexpr std::size_t PLUGIN_PART_SIZE = 1u << 20;

class PluginFile {
public:
    // Checks that folder + fileName exists and reads the first record. Throws FormatError when the
    // names are too long, the file is missing or it cannot be read.
    PluginFile(std::string_view folder, std::string_view fileName);
    ~PluginFile();
    PluginFile(const PluginFile&) = delete;
    PluginFile& operator=(const PluginFile&) = delete;

    // Opens the file for reading, or moves an open stream back to its start.
    void OpenFile();

    // Reads the next 16-byte record header. False (and the stream closed) at the end of the
    // file or before a trailing piece shorter than a header.
    bool ReadObjectHeader(ObjectHeader& out);

    // Creates the record for a header just read and reads and splits its data block.
    std::unique_ptr<PluginRecord> ReadObject(const ObjectHeader& header);

    // The model holds only the first record of the file.
    void ReadFirstObject();

    // The model holds every record of the file.
    void ReadAllObjects();

    // Reads every record in turn without keeping a model: calls visit(header, data block) for
    // each once its block is read and its subrecords are checked as ReadAllObjects checks them,
    // a fault ending the run with the same message. The model is empty afterwards.
    using RecordVisitor = std::function<void(const ObjectHeader&, std::span<const std::uint8_t>)>;
    void VisitAllObjects(const RecordVisitor& visit);

    // VisitAllObjects with the work split into parts for a file of at least
    // PLUGIN_SPLIT_SIZE bytes when several worker threads run: the records are found by their
    // headers first, and parts(count) is called once the part count is known; then
    // visit(part, header, data block) runs for the records of each part, in file order within
    // it, on worker threads (each reading its part), and take(part) on this thread in part
    // order. The result and every fault (message and which one comes first) are those of
    // VisitAllObjects. Otherwise parts(1), every record visited as part 0 in turn, take(0).
    using PartVisitor = std::function<void(std::size_t, const ObjectHeader&, std::span<const std::uint8_t>)>;
    void VisitAllObjectsInParts(const std::function<void(std::size_t)>& parts, const PartVisitor& visit,
                                const std::function<void(std::size_t)>& take);

    // Releases every record.
    void FreeObjects();

    // Writes the whole model crash-safely over the file: the original stays intact unless
    // the complete new file is in place. With hooks, prepare(i) runs just before record i is
    // written and release(i) right after, so that a record can take its changes only then.
    using RecordHook = std::function<void(std::size_t)>;
    void SaveFile(const RecordHook& prepare = {}, const RecordHook& release = {});

    // The first HEDR subrecord of the first TES3 record, or none.
    SubRecord* FindHedr() const;

    const std::string& path() const { return path_; }
    const std::string& fileName() const { return fileName_; }
    const std::vector<PluginRecord*>& records() const { return records_; }
    // The file's bytes as a whole read (ReadAllObjects) took them; empty otherwise.
    std::span<const std::uint8_t> bytes() const { return {buffer_.get(), bufferSize_}; }

private:
    // Closes the read stream if it is open.
    void CloseStream();
    // Reads the data block of a header just read into block; a block cut short throws FormatError.
    void ReadBlock(const ObjectHeader& header, std::vector<std::uint8_t>& block);
    // Reads at most that many records from the start, each into a block of its own; a file
    // too large for memory throws FormatError.
    void ReadObjects(std::size_t most);
    // Where each part of the records starts (the last entry where they end), found by reading
    // the headers alone; cut gets the remaining bytes and the declared size of a record that
    // runs past the end of the file.
    std::vector<std::uint64_t> FindParts(const platform::PositionalFile& file,
                                         std::optional<std::array<std::uint64_t, 2>>& cut) const;
    // Reads the whole file into the buffer and makes its records pieces of it.
    void ReadWholeFile();
    // A new record for a header, kept in the model.
    PluginRecord& AddRecord(const ObjectHeader& header);
    // Writes every record to a temporary file and replaces the plugin with it; false on failure.
    bool WriteRecords(const RecordHook& prepare, const RecordHook& release) const;

    std::string path_;
    std::string fileName_;
    platform::FileHandle stream_;    // open only while records are read
    std::uint64_t streamSize_ = 0;   // file size when the stream was opened
    std::uint64_t position_ = 0;     // bytes read from the stream
    std::uint64_t headerOffset_ = 0; // offset of the last header read
    std::unique_ptr<std::uint8_t[]> buffer_;  // the file as a whole read took it
    std::size_t bufferSize_ = 0;
    std::deque<PluginRecord> plainRecords_;                  // the records a whole read made
    std::vector<std::unique_ptr<PluginRecord>> ownRecords_;  // those read one by one
    std::vector<PluginRecord*> records_;                     // every record, in file order
};

}  // namespace zv
