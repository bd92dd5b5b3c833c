#pragma once
// Texture names inside NIF meshes: the mesh list, the texture-block codec (read the blocks,
// rewrite their names) and the cache of names read once.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/format_error.h"
#include "platform/fs.h"
#include "platform/little_endian.h"
#include "resources/file_list.h"

namespace zv {

// The first bytes of every NIF file (no terminator is stored or compared).
inline constexpr std::string_view NIF_SIGNATURE = "NetImmerse File Format";

struct MeshesAhead;

// The texture names of one mesh, block by block in file order: as the scans look them up and as
// the file stores them.
struct MeshTextureNameLists {
    std::vector<std::string> lookup;
    std::vector<std::string> stored;
};

// While one lives, each mesh is read once: the walk that lists a mesh (or the first scan of it)
// keeps its texture names for the scans that follow (and, from the walk, as the mesh stores them
// for the check of missing references, when asked to), and a later walk takes a file that began with the
// signature as a mesh without reading it again; for a command that changes no mesh meanwhile
// (it may remove some).
class MeshNamesCache {
public:
    // With keepStoredNames, the walk's names as the meshes store them are kept too, for the check
    // of missing references to take.
    explicit MeshNamesCache(bool keepStoredNames = false);
    ~MeshNamesCache();
    MeshNamesCache(const MeshNamesCache&) = delete;
    MeshNamesCache& operator=(const MeshNamesCache&) = delete;

    // Starts reading files on worker threads at once, as a walk reads them, for the walk to
    // come; the calling thread goes on meanwhile. What reading one of them meets is reported
    // when the walk takes it up, as if it were read there; a file no walk takes up is never
    // reported.
    void ReadAhead(std::vector<std::string> paths);

private:
    std::unique_ptr<std::unordered_map<std::string, std::vector<std::string>>> names_;
    std::unordered_map<std::string, std::vector<std::string>>* previous_;
    std::unique_ptr<std::unordered_map<std::string, std::vector<std::string>>> stored_;  // the names as stored, if kept
    std::unordered_map<std::string, std::vector<std::string>>* previousStored_;
    std::unique_ptr<std::unordered_set<std::string>> signed_;  // the files seen to begin with the signature
    std::unordered_set<std::string>* previousSigned_;
    std::unique_ptr<MeshesAhead> ahead_;
    MeshesAhead* previousAhead_;
};

// Whether a file begins with the NIF signature. Throws FormatError when it cannot be read.
bool IsNifFile(const std::string& path);

// A folder list that holds NIF files only.
class NifFileList : public FileList {
public:
    // Walks the folder at once, storing only the files that begin with the signature.
    NifFileList(std::string_view folder, bool recursive);
    // The signature test.
    bool Accept(const std::string& path) const override;

protected:
    // The walk reads the files (and keeps their texture names while a MeshNamesCache lives)
    // on several threads.
    bool PrepareExamine(const std::vector<std::string>& paths) override;
    void Examine(std::size_t index) override;
    bool AcceptExamined(std::size_t index) override;

private:
    // The outcome of one file's signature test, read on a worker.
    struct Look {
        bool known = false;      // seen to begin with the signature already: not read again
        std::optional<std::size_t> ahead;  // read ahead by the cache, under this index
        bool readNames = false;  // whether the texture names are to be read too
        bool isNif = false;
        std::optional<MeshTextureNameLists> names;  // none when not asked for or unreadable
    };
    const std::vector<std::string>* paths_ = nullptr;
    std::vector<Look> looks_;
};

// The prefix a stored texture name may carry; removed before lookup.
inline constexpr std::string_view NIF_TEXTURES_PREFIX = "Textures\\";

// The longest texture name a block may hold once its prefix is removed (a longer one is passed
// over): the longest name the rename table holds.
inline constexpr std::size_t MAX_NIF_TEXTURE_NAME = 99;

// One external texture found by the block scan.
struct NifTextureBlock {
    std::size_t lengthField;  // offset of the file-name length
    std::size_t nameEnd;      // offset just past the stored name
    std::string lookupName;   // the stored name without a leading "Textures\"
};

// Whether the data begins with the NIF signature.
bool HasNifSignature(std::span<const std::uint8_t> data);

// Every external texture block of a mesh, in file order.
std::vector<NifTextureBlock> ScanTextureBlocks(std::span<const std::uint8_t> data);

// Reads a mesh whole; throws FormatError when it cannot be read.
std::vector<std::uint8_t> LoadMesh(const std::string& path);

// The lookup names of a mesh's texture blocks: kept by the walk or an earlier scan while a
// MeshNamesCache lives, else read now into read (and kept while a cache lives). Throws
// FormatError when the mesh cannot be read.
const std::vector<std::string>& MeshTextureNames(const std::string& path, std::vector<std::string>& read);

// Writes the rewritten mesh beside the original, then replaces it; any failure throws
// FormatError with the original intact.
class MeshRewriter {
public:
    MeshRewriter(const std::string& path, std::span<const std::uint8_t> data)
        : path_(path), data_(data) {}

    // Writes the stretch before a block's length field and the block's new name.
    void Replace(const NifTextureBlock& block, std::string_view newName) {
        if (!writer_) {
            writer_ = std::make_unique<platform::ReplaceWriter>(path_);
            if (!writer_->IsOpen()) Fail();
        }
        CopyUpTo(block.lengthField);
        const auto length = static_cast<std::uint32_t>(newName.size());
        std::uint8_t field[4];
        WriteU32Le(field, length);
        if (!writer_->Write(field, sizeof field) || !writer_->Write(newName.data(), newName.size()))
            Fail();
        copyPos_ = block.nameEnd;
    }

    // Writes the tail and replaces the mesh; nothing happens when no name was replaced.
    void Finish() {
        if (!writer_) return;
        CopyUpTo(data_.size());
        if (!writer_->Commit()) Fail();
        writer_.reset();
    }

private:
    void CopyUpTo(std::size_t end) {
        if (!writer_->Write(data_.subspan(copyPos_, end - copyPos_))) Fail();
        copyPos_ = end;
    }

    [[noreturn]] void Fail() { throw FormatError("Cannot open file " + path_, path_); }

    const std::string& path_;
    std::span<const std::uint8_t> data_;
    std::size_t copyPos_ = 0;
    std::unique_ptr<platform::ReplaceWriter> writer_;
};

// The texture names of a mesh as its blocks store them ("Textures\" prefix kept), in file
// order, for every block that the collector looks at; none for a file that is not a NIF file.
// Throws FormatError when the mesh cannot be read.
std::vector<std::string> ReadNifTextureNames(const std::string& meshPath);

// What ReadNifTextureNames gives for each mesh that a walk read whole while the MeshNamesCache
// that lives was there, by path, taken out of the cache (a second call gives none of them). On
// the thread that walks and scans.
std::unordered_map<std::string, std::vector<std::string>> TakeKeptStoredTextureNames();

}  // namespace zv
