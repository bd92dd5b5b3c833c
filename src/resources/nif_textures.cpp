// NIF meshes are not parsed: texture blocks are found by a byte search for their type name and
// the few fields needed are read at fixed offsets from it; every other byte is copied through.

#include "resources/nif_textures.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/format_error.h"
#include "work/scheduler.h"
#include "platform/fs.h"
#include "platform/little_endian.h"
#include "platform/names.h"

namespace zv {
namespace {

// The type name that begins a texture block.
constexpr std::string_view TEXTURE_BLOCK_TYPE = "NiSourceTexture";
// The longest texture name taken from a block once its prefix is removed.
constexpr std::size_t MAX_BLOCK_NAME = MAX_NIF_TEXTURE_NAME;
// The longest stored name: the rewriter writes a table name with the prefix in front, and the
// next scan must find it again, or the texture would count as unused.
constexpr std::size_t MAX_STORED_NAME = NIF_TEXTURES_PREFIX.size() + MAX_BLOCK_NAME;

// Offsets from the type name's first character; the later fields move by the object-name
// length L stored at OBJECT_NAME_LENGTH.
constexpr std::uint64_t OBJECT_NAME_LENGTH = 15;
constexpr std::uint64_t EXTERNAL_FLAG = 27;
constexpr std::uint64_t FILE_NAME_LENGTH = 28;
constexpr std::uint64_t FILE_NAME = 32;

using platform::FileHandle;

// Reads a little-endian uint32 at an offset the caller has bounds-checked.
std::uint32_t ReadU32(std::span<const std::uint8_t> data, std::uint64_t offset) {
    return ReadU32Le(data, static_cast<std::size_t>(offset));
}

}  // namespace

bool HasNifSignature(std::span<const std::uint8_t> data) {
    return data.size() >= NIF_SIGNATURE.size() &&
           std::memcmp(data.data(), NIF_SIGNATURE.data(), NIF_SIGNATURE.size()) == 0;
}

namespace {

// Whether the type name of a texture block starts at an offset.
bool IsTextureBlockAt(std::span<const std::uint8_t> data, std::size_t at) {
    return data.size() - at >= TEXTURE_BLOCK_TYPE.size() &&
           std::memcmp(data.data() + at, TEXTURE_BLOCK_TYPE.data(), TEXTURE_BLOCK_TYPE.size()) == 0;
}

// Whether a name begins with "Textures\" (case ignored).
bool HasTexturesPrefix(std::string_view name) {
    return name.size() >= NIF_TEXTURES_PREFIX.size() &&
           CompareNoCasePrefix(name, NIF_TEXTURES_PREFIX, NIF_TEXTURES_PREFIX.size()) == 0;
}

// The stored name as the tables see it: up to its first NUL, one "Textures\" prefix removed.
std::string LookupName(std::span<const std::uint8_t> stored) {
    std::string name(stored.begin(), stored.end());
    name.resize(std::strlen(name.c_str()));
    if (HasTexturesPrefix(name)) name.erase(0, NIF_TEXTURES_PREFIX.size());
    return name;
}

// Reads the external texture of the block at `start`; nothing when the block is internal or
// its fields do not fit inside the data, or its name (without the prefix) is over the limit.
std::optional<NifTextureBlock> ReadTextureBlock(std::span<const std::uint8_t> data, std::size_t start) {
    const std::uint64_t size = data.size();
    const std::uint64_t base = start;
    if (base + OBJECT_NAME_LENGTH + 4 > size) return std::nullopt;
    const std::uint64_t objectName = ReadU32(data, base + OBJECT_NAME_LENGTH);
    if (base + FILE_NAME + objectName > size) return std::nullopt;
    if (data[static_cast<std::size_t>(base + EXTERNAL_FLAG + objectName)] != 1) return std::nullopt;
    const std::uint64_t lengthField = base + FILE_NAME_LENGTH + objectName;
    const std::uint64_t nameLength = ReadU32(data, lengthField);
    const std::uint64_t nameStart = base + FILE_NAME + objectName;
    if (nameLength > MAX_STORED_NAME || nameStart + nameLength > size) return std::nullopt;
    const auto from = static_cast<std::size_t>(nameStart);
    const auto length = static_cast<std::size_t>(nameLength);
    const std::span<const std::uint8_t> stored = data.subspan(from, length);
    const std::string_view storedText(reinterpret_cast<const char*>(stored.data()), length);
    const std::size_t prefix = HasTexturesPrefix(storedText) ? NIF_TEXTURES_PREFIX.size() : 0;
    if (length - prefix > MAX_BLOCK_NAME) return std::nullopt;
    return NifTextureBlock{static_cast<std::size_t>(lengthField), from + length, LookupName(stored)};
}

}  // namespace

// Every external texture of a mesh, in file order.
std::vector<NifTextureBlock> ScanTextureBlocks(std::span<const std::uint8_t> data) {
    std::vector<NifTextureBlock> blocks;
    std::size_t pos = NIF_SIGNATURE.size();
    while (pos < data.size()) {
        const void* hit = std::memchr(data.data() + pos, TEXTURE_BLOCK_TYPE[0], data.size() - pos);
        if (hit == nullptr) break;
        const auto at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - data.data());
        if (!IsTextureBlockAt(data, at)) {
            pos = at + 1;
            continue;
        }
        std::optional<NifTextureBlock> block = ReadTextureBlock(data, at);
        if (!block) {
            pos = at + TEXTURE_BLOCK_TYPE.size();
            continue;
        }
        pos = block->nameEnd;
        blocks.push_back(std::move(*block));
    }
    return blocks;
}

// Reads a mesh whole; throws FormatError when it cannot be read.
std::vector<std::uint8_t> LoadMesh(const std::string& path) {
    std::vector<std::uint8_t> data;
    bool read = false;
    try {
        read = platform::ReadWholeFile(path, data);
    } catch (const std::bad_alloc&) {
        data = {};
        throw FormatError("Not enough memory to read file " + path, path);
    }
    if (!read) throw FormatError("Cannot open file " + path, path);
    return data;
}

namespace {

// The texture names of the meshes read while a MeshNamesCache lives, by path; none when none
// lives. An empty list for a mesh that names no texture.
std::unordered_map<std::string, std::vector<std::string>>* keptMeshNames = nullptr;
// The same meshes' texture names as their files store them, while a MeshNamesCache that keeps them
// lives, until the check of missing references takes them.
std::unordered_map<std::string, std::vector<std::string>>* keptStoredNames = nullptr;
// The files seen to begin with the signature while a MeshNamesCache lives; none when none lives.
std::unordered_set<std::string>* signedMeshes = nullptr;

// The lookup names of a mesh's texture blocks, in file order.
std::vector<std::string> LookupNames(std::span<const std::uint8_t> data) {
    std::vector<std::string> names;
    for (NifTextureBlock& block : ScanTextureBlocks(data)) names.push_back(std::move(block.lookupName));
    return names;
}

// A block's texture name as the file stores it, up to its first NUL ("Textures\" kept).
std::string StoredName(std::span<const std::uint8_t> data, const NifTextureBlock& block) {
    const std::size_t from = block.lengthField + 4;
    std::string stored(data.begin() + static_cast<std::ptrdiff_t>(from),
                       data.begin() + static_cast<std::ptrdiff_t>(block.nameEnd));
    stored.resize(std::strlen(stored.c_str()));
    return stored;
}

// Both lists of a mesh's texture names, from one block scan.
MeshTextureNameLists NameLists(std::span<const std::uint8_t> data) {
    MeshTextureNameLists names;
    for (NifTextureBlock& block : ScanTextureBlocks(data)) {
        names.stored.push_back(StoredName(data, block));
        names.lookup.push_back(std::move(block.lookupName));
    }
    return names;
}

// Reads the rest of a mesh whose signature has just been read, for its texture names; none when
// it cannot be read whole now (the scan then reads it again and reports it).
std::optional<MeshTextureNameLists> NamesOfOpenMesh(std::FILE* file, std::span<const std::uint8_t> head) {
    try {
        std::vector<std::uint8_t> data(head.begin(), head.end());
        std::uint8_t chunk[65536];
        for (std::size_t got = sizeof chunk; got == sizeof chunk;) {
            got = std::fread(chunk, 1, sizeof chunk, file);
            data.insert(data.end(), chunk, chunk + got);
        }
        if (std::ferror(file) != 0) return std::nullopt;
        return NameLists(data);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// What the signature test finds in one file: whether it is a mesh and, when asked, its texture
// names. Ends the run when the file cannot be read.
struct MeshLook {
    bool isNif = false;
    std::optional<MeshTextureNameLists> names;
};

MeshLook LookAtFile(const std::string& path, bool readNames) {
    FileHandle file(platform::OpenFile(path, "rb"));
    if (!file) throw FormatError("Cannot read file " + path, path);
    std::uint8_t head[NIF_SIGNATURE.size()];
    const std::size_t got = std::fread(head, 1, sizeof head, file.get());
    const std::span<const std::uint8_t> read(head, got);
    MeshLook look;
    look.isNif = HasNifSignature(read);
    if (look.isNif && readNames) look.names = NamesOfOpenMesh(file.get(), read);
    return look;
}

// Whether a mesh's names are to be read with its signature: while a cache lives that does not
// hold them yet, the mesh is read whole once, for the scans that follow.
bool NamesWanted(const std::string& path) { return keptMeshNames != nullptr && !keptMeshNames->contains(path); }

// Whether a file was seen to begin with the signature while the cache lives.
bool KnownMesh(const std::string& path) { return signedMeshes != nullptr && signedMeshes->contains(path); }

// The outcome of the signature test: keeps the names read with it, and that it is a mesh.
bool TakeLook(const std::string& path, MeshLook& look) {
    if (look.names) {
        keptMeshNames->insert_or_assign(path, std::move(look.names->lookup));
        if (keptStoredNames != nullptr) keptStoredNames->insert_or_assign(path, std::move(look.names->stored));
    }
    if (look.isNif && signedMeshes != nullptr) signedMeshes->insert(path);
    return look.isNif;
}

}  // namespace

// The texture names of a mesh: kept by the walk or an earlier scan, else read now (and kept
// while a cache lives). Ends the run when the mesh cannot be read.
const std::vector<std::string>& MeshTextureNames(const std::string& path, std::vector<std::string>& read) {
    if (keptMeshNames != nullptr) {
        const auto kept = keptMeshNames->find(path);
        if (kept != keptMeshNames->end()) return kept->second;
    }
    const std::vector<std::uint8_t> data = LoadMesh(path);
    read = HasNifSignature(data) ? LookupNames(data) : std::vector<std::string>();
    if (keptMeshNames == nullptr) return read;
    return keptMeshNames->insert_or_assign(path, std::move(read)).first->second;
}

// Files being read ahead of a walk, by the MeshNamesCache that lives.
struct MeshesAhead {
    explicit MeshesAhead(std::vector<std::string> toRead)
        : paths(std::move(toRead)),
          wanted(NamesWantedOf(paths)),
          looks(paths.size()),
          work(paths.size(), [this](std::size_t i) { looks[i] = LookAtFile(paths[i], wanted[i] != 0); }) {
        for (std::size_t i = 0; i < paths.size(); ++i) index.Add(paths[i], i);
    }

    static std::vector<char> NamesWantedOf(const std::vector<std::string>& paths) {
        std::vector<char> wanted(paths.size());
        for (std::size_t i = 0; i < paths.size(); ++i) wanted[i] = NamesWanted(paths[i]) ? 1 : 0;
        return wanted;
    }

    // What reading a claimed file found, once read; what reading it met is reported here.
    MeshLook Take(std::size_t i) {
        work.Wait(i);
        return std::move(looks[i]);
    }

    std::vector<std::string> paths;
    std::vector<char> wanted;  // whether the names are read too
    std::vector<MeshLook> looks;
    AheadIndex index;  // by path
    WorkAhead work;  // last: its workers end before the rest goes
};

namespace {

// The files read ahead for the MeshNamesCache that lives; none when none lives or it reads
// nothing ahead.
MeshesAhead* meshesAhead = nullptr;

}  // namespace

MeshNamesCache::MeshNamesCache(bool keepStoredNames)
    : names_(std::make_unique<std::unordered_map<std::string, std::vector<std::string>>>()),
      previous_(keptMeshNames),
      stored_(keepStoredNames ? std::make_unique<std::unordered_map<std::string, std::vector<std::string>>>() : nullptr),
      previousStored_(keptStoredNames),
      signed_(std::make_unique<std::unordered_set<std::string>>()),
      previousSigned_(signedMeshes),
      previousAhead_(meshesAhead) {
    keptMeshNames = names_.get();
    keptStoredNames = stored_.get();
    signedMeshes = signed_.get();
    meshesAhead = nullptr;
}

MeshNamesCache::~MeshNamesCache() {
    keptMeshNames = previous_;
    keptStoredNames = previousStored_;
    signedMeshes = previousSigned_;
    meshesAhead = previousAhead_;
}

void MeshNamesCache::ReadAhead(std::vector<std::string> paths) {
    std::erase_if(paths, [this](const std::string& path) { return signed_->contains(path); });
    meshesAhead = nullptr;
    ahead_.reset();
    ahead_ = std::make_unique<MeshesAhead>(std::move(paths));
    meshesAhead = ahead_.get();
}

bool IsNifFile(const std::string& path) {
    if (KnownMesh(path)) return true;
    MeshLook look = LookAtFile(path, NamesWanted(path));
    return TakeLook(path, look);
}

bool NifFileList::PrepareExamine(const std::vector<std::string>& paths) {
    paths_ = &paths;
    looks_.assign(paths.size(), Look{});
    for (std::size_t i = 0; i < paths.size(); ++i) {
        looks_[i].known = KnownMesh(paths[i]);
        looks_[i].isNif = looks_[i].known;
        if (!looks_[i].known && meshesAhead != nullptr) looks_[i].ahead = meshesAhead->index.Claim(paths[i]);
        looks_[i].readNames = !looks_[i].known && !looks_[i].ahead && NamesWanted(paths[i]);
    }
    return true;
}

void NifFileList::Examine(std::size_t index) {
    if (looks_[index].known || looks_[index].ahead) return;
    MeshLook look = LookAtFile((*paths_)[index], looks_[index].readNames);
    looks_[index].isNif = look.isNif;
    looks_[index].names = std::move(look.names);
}

bool NifFileList::AcceptExamined(std::size_t index) {
    Look& look = looks_[index];
    // A file read ahead is taken here, at its turn, on the walking thread.
    MeshLook taken = look.ahead ? meshesAhead->Take(*look.ahead) : MeshLook{look.isNif, std::move(look.names)};
    look = Look{};
    return TakeLook((*paths_)[index], taken);
}

NifFileList::NifFileList(std::string_view folderName, bool isRecursive)
    : FileList(folderName, isRecursive, NoWalk{}) {
    // Walked here rather than by the base constructor, so that the walk uses Accept below.
    Scan(folder);
}

bool NifFileList::Accept(const std::string& path) const { return IsNifFile(path); }

std::vector<std::string> ReadNifTextureNames(const std::string& meshPath) {
    const std::vector<std::uint8_t> data = LoadMesh(meshPath);
    std::vector<std::string> names;
    if (!HasNifSignature(data)) return names;
    for (const NifTextureBlock& block : ScanTextureBlocks(data)) names.push_back(StoredName(data, block));
    return names;
}

std::unordered_map<std::string, std::vector<std::string>> TakeKeptStoredTextureNames() {
    if (keptStoredNames == nullptr) return {};
    return std::exchange(*keptStoredNames, {});
}

}  // namespace zv
