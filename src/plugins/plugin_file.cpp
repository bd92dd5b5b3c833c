#include "plugins/plugin_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <optional>

#include "formats/format_error.h"
#include "work/scheduler.h"
#include "platform/fs.h"

namespace zv {

namespace {

// Message arguments are 32-bit, as the record format's own offsets and sizes are.
unsigned AsU32(std::uint64_t value) { return static_cast<unsigned>(value); }

// The number as the messages show it: 32-bit, in decimal.
std::string Number(std::uint64_t value) { return std::to_string(AsU32(value)); }

// A record whose data ends before its size says: at is where the file (or the read) ended.
[[noreturn]] void CutRecord(const std::string& fileName, std::uint64_t at, std::uint64_t got, std::uint64_t size,
                            const RecordType& type) {
    throw FormatError("Invalid record in file " + fileName + " at offset " + Number(at) + " (" + Number(got) + " vs " +
                          Number(size) + ")",
                      fileName, at, TypeText(type));
}

// A record whose sub-records do not fill its data exactly; at is the record's header.
[[noreturn]] void BadSubRecord(const std::string& fileName, std::uint64_t at, const RecordType& type) {
    throw FormatError("Invalid subrecord in file " + fileName + " at offset " + Number(at), fileName, at,
                      TypeText(type));
}

// The record header in the 16 bytes at bytes.
ObjectHeader HeaderAt(const std::uint8_t* bytes) {
    ObjectHeader header;
    header.type = LoadType(bytes);
    header.size = ReadU32Le(bytes + 4);
    header.headerWord1 = ReadU32Le(bytes + 8);
    header.headerWord2 = ReadU32Le(bytes + 12);
    return header;
}

}  // namespace

PluginFile::PluginFile(std::string_view folder, std::string_view fileName)
    : path_(std::string(folder) + std::string(fileName)), fileName_(fileName) {
    // Names are refused rather than cut: a cut name would read or write another file.
    if (fileName_.size() > MAX_PLUGIN_FILE_NAME) throw FormatError("File name too long: " + fileName_, fileName_);
    if (path_.size() > MAX_PLUGIN_PATH) throw FormatError("Path too long: " + path_, path_);
    if (!platform::Exists(path_)) throw FormatError("Cannot find file " + fileName_, path_);
    ReadFirstObject();
}

PluginFile::~PluginFile() = default;

void PluginFile::OpenFile() {
    if (stream_) {
        if (std::fseek(stream_.get(), 0, SEEK_SET) != 0) throw FormatError("Cannot open file " + path_, path_);
        position_ = 0;
        return;
    }
    stream_.reset(platform::OpenFile(path_, "rb"));
    const auto size = platform::FileSize(path_);
    if (!stream_ || !size) {
        stream_.reset();
        throw FormatError("Cannot open file " + path_, path_);
    }
    streamSize_ = *size;
    position_ = 0;
}

void PluginFile::CloseStream() { stream_.reset(); }

bool PluginFile::ReadObjectHeader(ObjectHeader& out) {
    out = ObjectHeader{};
    if (!stream_) throw FormatError("ReadObjectHeader(): Call OpenFile() first", path_);
    std::uint8_t bytes[OBJECT_HEADER_SIZE];
    const std::size_t got = std::fread(bytes, 1, sizeof bytes, stream_.get());
    if (got != sizeof bytes) {
        // The end of the file, or a trailing piece too short for a header: reading stops.
        CloseStream();
        return false;
    }
    headerOffset_ = position_;
    position_ += got;
    out = HeaderAt(bytes);
    return true;
}

std::unique_ptr<PluginRecord> PluginFile::ReadObject(const ObjectHeader& header) {
    if (!stream_) throw FormatError("ReadObjectHeader(): Call OpenFile() first", path_);
    auto record = std::make_unique<PluginRecord>(header);
    std::vector<std::uint8_t> block;
    ReadBlock(header, block);
    // A record of size 0 is kept as an empty record so that a save keeps everything behind it.
    record->SetData(std::move(block));
    if (!record->Parse()) BadSubRecord(fileName_, headerOffset_, header.type);
    return record;
}

void PluginFile::ReadBlock(const ObjectHeader& header, std::vector<std::uint8_t>& block) {
    // Never allocate more than the file can still deliver: a damaged size must not cost memory.
    const std::uint64_t remaining = streamSize_ > position_ ? streamSize_ - position_ : 0;
    block.resize(static_cast<std::size_t>(std::min<std::uint64_t>(header.size, remaining)));
    const std::size_t got = block.empty() ? 0 : std::fread(block.data(), 1, block.size(), stream_.get());
    position_ += got;
    if (got < header.size) CutRecord(fileName_, position_, got, header.size, header.type);
}

void PluginFile::VisitAllObjects(const RecordVisitor& visit) {
    FreeObjects();
    OpenFile();
    std::vector<std::uint8_t> block;  // one block at a time, its memory used again
    try {
        ObjectHeader header;
        while (ReadObjectHeader(header)) {
            ReadBlock(header, block);
            if (!WalkSubRecords(block, [](const SubRecordHeader&, std::size_t) {}))
                BadSubRecord(fileName_, headerOffset_, header.type);
            visit(header, block);
        }
    } catch (const std::bad_alloc&) {
        block = {};
        CloseStream();
        throw FormatError("Not enough memory to read file " + path_, path_);
    }
    CloseStream();
}

namespace {

// A file's bytes read a piece at a time, for a walk that goes forward through it: each piece
// stays small (a longer record alone takes a larger one), so that reading many of them side by
// side leaves no large blocks behind.
class PieceReader {
public:
    explicit PieceReader(const platform::PositionalFile& file) : file_(file), piece_(PIECE) {}

    // The n bytes at position p, or none where the file ends before them; p never goes back
    // before the previous call's.
    const std::uint8_t* At(std::uint64_t p, std::size_t n) {
        if (p < base_ || p + n > base_ + have_) {
            if (piece_.size() < n) piece_.resize(n);
            base_ = p;
            have_ = file_.ReadAt(p, piece_.data(), piece_.size()).value_or(0);
            if (have_ < n) return nullptr;
        }
        return piece_.data() + (p - base_);
    }

private:
    static constexpr std::size_t PIECE = 64u << 10;
    const platform::PositionalFile& file_;
    std::vector<std::uint8_t> piece_;
    std::uint64_t base_ = 0;  // the piece holds the bytes from here on
    std::size_t have_ = 0;
};

}  // namespace

std::vector<std::uint64_t> PluginFile::FindParts(const platform::PositionalFile& file,
                                                 std::optional<std::array<std::uint64_t, 2>>& cut) const {
    std::vector<std::uint64_t> starts{0};
    PieceReader reader(file);
    std::uint64_t p = 0;
    while (streamSize_ - p >= OBJECT_HEADER_SIZE) {
        const std::uint8_t* header = reader.At(p, OBJECT_HEADER_SIZE);
        if (header == nullptr) break;  // the file got shorter meanwhile
        const std::uint32_t size = ReadU32Le(header + 4);
        const std::uint64_t remaining = streamSize_ - p - OBJECT_HEADER_SIZE;
        if (size > remaining) {
            cut = {remaining, size};
            break;
        }
        p += OBJECT_HEADER_SIZE + size;
        if (p - starts.back() >= PLUGIN_PART_SIZE) starts.push_back(p);
    }
    if (starts.back() != p) starts.push_back(p);
    return starts;
}

void PluginFile::VisitAllObjectsInParts(const std::function<void(std::size_t)>& parts, const PartVisitor& visit,
                                        const std::function<void(std::size_t)>& take) {
    FreeObjects();
    OpenFile();
    if (WorkerThreads() <= 1 || streamSize_ < PLUGIN_SPLIT_SIZE || streamSize_ > UINT32_MAX) {
        parts(1);
        VisitAllObjects([&visit](const ObjectHeader& header, std::span<const std::uint8_t> data) { visit(0, header, data); });
        take(0);
        return;
    }
    CloseStream();
    const platform::PositionalFile file(path_);
    if (!file.IsOpen()) throw FormatError("Cannot open file " + path_, path_);
    try {
        // The headers first, cheaply; a record cut short is reported after every part before it.
        std::optional<std::array<std::uint64_t, 2>> cut;
        const std::vector<std::uint64_t> starts = FindParts(file, cut);
        const std::size_t count = starts.size() - 1;
        parts(count);
        RunInOrder(
            count,
            [&](std::size_t part) {
                PieceReader reader(file);
                for (std::uint64_t at = starts[part]; at < starts[part + 1];) {
                    const std::uint8_t* bytes = reader.At(at, OBJECT_HEADER_SIZE);
                    const ObjectHeader header = bytes != nullptr ? HeaderAt(bytes) : ObjectHeader{};
                    const std::uint8_t* data = bytes != nullptr ? reader.At(at + OBJECT_HEADER_SIZE, header.size) : nullptr;
                    if (data == nullptr) {
                        // The file got shorter since its headers were read.
                        CutRecord(fileName_, at + OBJECT_HEADER_SIZE, 0, header.size, header.type);
                    }
                    const std::span<const std::uint8_t> block(data, header.size);
                    if (!WalkSubRecords(block, [](const SubRecordHeader&, std::size_t) {}))
                        BadSubRecord(fileName_, at, header.type);
                    visit(part, header, block);
                    at += OBJECT_HEADER_SIZE + header.size;
                }
            },
            nullptr, take);
        if (cut) CutRecord(fileName_, streamSize_, (*cut)[0], (*cut)[1], RecordType{});
    } catch (const std::bad_alloc&) {
        throw FormatError("Not enough memory to read file " + path_, path_);
    }
}

void PluginFile::ReadFirstObject() { ReadObjects(1); }

void PluginFile::ReadAllObjects() { ReadObjects(SIZE_MAX); }

void PluginFile::ReadObjects(std::size_t most) {
    FreeObjects();
    OpenFile();
    try {
        if (most == SIZE_MAX) {
            ReadWholeFile();
        } else {
            ObjectHeader header;
            while (records_.size() < most && ReadObjectHeader(header)) {
                ownRecords_.push_back(ReadObject(header));
                records_.push_back(ownRecords_.back().get());
            }
        }
    } catch (const std::bad_alloc&) {
        // What was read is given back first, so that the fatal exit has memory to work with.
        FreeObjects();
        CloseStream();
        throw FormatError("Not enough memory to read file " + path_, path_);
    }
    CloseStream();
}

PluginRecord& PluginFile::AddRecord(const ObjectHeader& header) {
    PluginRecord& record = plainRecords_.emplace_back(header);
    records_.push_back(&record);
    return record;
}

void PluginFile::ReadWholeFile() {
    // One read of the whole file; the records are then found as a read record by record finds
    // them, every fault ending the run at the same point with the same message.
    buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(streamSize_));
    std::size_t got = 0;
    while (got < streamSize_) {
        const std::size_t n = std::fread(buffer_.get() + got, 1, static_cast<std::size_t>(streamSize_) - got, stream_.get());
        if (n == 0) break;  // a file cut short meanwhile reads as the shorter file
        got += n;
    }
    bufferSize_ = got;
    std::size_t p = 0;
    while (got - p >= OBJECT_HEADER_SIZE) {
        const ObjectHeader header = HeaderAt(buffer_.get() + p);
        headerOffset_ = p;
        p += OBJECT_HEADER_SIZE;
        const std::size_t remaining = got - p;
        if (header.size > remaining) CutRecord(fileName_, got, remaining, header.size, header.type);
        PluginRecord& record = AddRecord(header);
        // A record of size 0 is kept as an empty record so that a save keeps everything behind it.
        record.BorrowData(buffer_.get() + p, header.size);
        if (!record.Parse()) BadSubRecord(fileName_, headerOffset_, header.type);
        p += header.size;
    }
    // A trailing piece shorter than a header is no record: reading stops before it.
    position_ = got;
}

void PluginFile::FreeObjects() {
    records_.clear();
    plainRecords_.clear();
    ownRecords_.clear();
    buffer_.reset();
    bufferSize_ = 0;
}

SubRecord* PluginFile::FindHedr() const {
    for (const auto& record : records_) {
        if (TypeIs(record->type(), "TES3")) return record->FindSubRecord("HEDR");
    }
    return nullptr;
}

void PluginFile::SaveFile(const RecordHook& prepare, const RecordHook& release) {
    // Checked before anything is written, so a model that is no plugin leaves the file alone.
    SubRecord* hedr = FindHedr();
    if (hedr == nullptr || hedr->length() != HEDR_DATA_SIZE)
        throw FormatError("Invalid HEDR field data length", path_, std::nullopt, "TES3", "HEDR");
    // The count leaves out the TES3 record itself.
    WriteU32Le(hedr->data() + HEDR_RECORD_COUNT_OFFSET, static_cast<std::uint32_t>(records_.size() - 1));
    if (!WriteRecords(prepare, release)) throw FormatError("Cannot write file " + path_, path_);
    if (!platform::Exists(path_)) throw FormatError("Cannot find file " + fileName_, path_);
}

bool PluginFile::WriteRecords(const RecordHook& prepare, const RecordHook& release) const {
    platform::ReplaceWriter writer(path_);
    if (!writer.IsOpen()) return false;
    const auto write = [&writer](std::span<const std::uint8_t> bytes) { return bytes.empty() || writer.Write(bytes); };
    // Unchanged records that lie back to back in the buffer, their headers as read, go out as one
    // piece of it.
    const std::uint8_t* run = nullptr;
    std::size_t runLength = 0;
    const std::uint8_t* bufferEnd = buffer_ ? buffer_.get() + bufferSize_ : nullptr;
    // Writes a record, or adds it to the run; false on failure.
    const auto writeRecord = [&](const PluginRecord* record) {
        const std::span<const std::uint8_t> block = record->data();
        const bool asRead = buffer_ && !record->HasChanges() && block.data() >= buffer_.get() + OBJECT_HEADER_SIZE &&
                            block.data() + block.size() <= bufferEnd;
        if (asRead && run + runLength == block.data() - OBJECT_HEADER_SIZE) {
            runLength += OBJECT_HEADER_SIZE + block.size();
            return true;
        }
        if (!write({run, runLength})) return false;
        runLength = 0;
        if (asRead) {
            run = block.data() - OBJECT_HEADER_SIZE;
            runLength = OBJECT_HEADER_SIZE + block.size();
            return true;
        }
        std::uint8_t header[OBJECT_HEADER_SIZE];
        StoreType(header, record->type());
        WriteU32Le(header + 4, record->size());
        WriteU32Le(header + 8, record->headerWord1());
        WriteU32Le(header + 12, record->headerWord2());
        return write(header) && record->WriteData(write);
    };
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (prepare) prepare(i);
        // A record left in the run is in the buffer as it will be written: a change of it that
        // kept its length lies in the buffer itself, one of another length took it out of the run.
        const bool ok = writeRecord(records_[i]);
        if (release) release(i);
        if (!ok) return false;
    }
    if (!write({run, runLength})) return false;
    // The writer removes its temporary file on every way out without a successful commit.
    return writer.Commit();
}

}  // namespace zv
