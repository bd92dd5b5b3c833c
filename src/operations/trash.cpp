/*
 * Makes, lists, measures and removes the numbered folders that hold deleted files until an undo
 * moves them back. Making, listing and removing start with OpenTrash, which opens the state folder
 * and then the trash folder inside it, and go down from there one handle at a time. OpenTrash may
 * return with the trash closed, so callers that do not create it test IsOpen first. Measuring goes
 * by path instead and looks at each folder before entering it. Each function opens its own
 * handles, so no state is kept between calls.
 */
#include "operations/trash.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>

#include "log/message_log.h"
#include "operations/state_folder.h"
#include "platform/fs.h"
#include "platform/plain_folder.h"

namespace zv {
namespace {

// Accepts just the spelling that std::to_string gives, because the other functions turn the number
// back into the folder name. "12" gives 12, while "", "0", "012", "12a" and a number too large for
// 64 bits give nothing.
std::optional<std::uint64_t> NumberOf(const std::string& name) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    if (error != std::errc() || end != name.data() + name.size() || name.empty() || name.front() == '0')
        return std::nullopt;
    return value;
}

// Opens the trash folder of the state folder; closed when there is none or it cannot be opened.
void OpenTrash(platform::PlainFolder& state, platform::PlainFolder& trash, bool create) {
    OpenStateFolder(state, create);
    if (!state.IsOpen()) return;
    switch (trash.OpenIn(state, TRASH_NAME, create)) {
    case platform::PlainResult::NotPlain: FatalError("%s", NotPlainFolderMessage(TRASH_FOLDER).c_str());
    case platform::PlainResult::Failed:
        // A caller that only reads or removes goes on with the trash closed; one that is about to
        // store files cannot.
        if (create) FatalError("Cannot create folder %s", TRASH_FOLDER);
        break;
    case platform::PlainResult::Missing:
    case platform::PlainResult::Opened: break;
    }
}

// Deletes an entry with all that is below it, going down only into plain folders. Any other kind,
// a link included, is removed as an entry and never entered. The results for inner entries are
// dropped, since the removal of the folder itself decides the answer.
bool RemoveTree(const platform::PlainFolder& parent, const std::string& name) {
    switch (parent.Look(name)) {
    case platform::PlainKind::Missing: return true;
    case platform::PlainKind::Folder: {
        platform::PlainFolder folder;
        if (folder.OpenIn(parent, name, false) != platform::PlainResult::Opened) return false;
        if (const auto names = folder.List())
            for (const std::string& entry : *names) RemoveTree(folder, entry);
        // The handle is closed first because on Windows a folder that is still held open may
        // refuse to go or linger.
        folder.Close();
        return parent.RemoveFolder(name);
    }
    default: return parent.RemoveEntry(name);
    }
}

// Removes the empty folders below one folder, deepest first; true when the folder is empty then.
bool RemoveEmptyBelow(const platform::PlainFolder& folder) {
    const auto names = folder.List();
    // A folder that cannot be listed counts as not empty, so it is kept.
    if (!names) return false;
    bool empty = true;
    for (const std::string& name : *names) {
        // A file or link makes the folder count as in use, but the loop goes on so that empty
        // folders beside it still go. With Meshes\a.nif and an empty Textures\tx below folder 7,
        // tx and then Textures are removed, Meshes stays, and the result is false.
        if (folder.Look(name) != platform::PlainKind::Folder) {
            empty = false;
            continue;
        }
        platform::PlainFolder below;
        const bool belowEmpty = below.OpenIn(folder, name, false) == platform::PlainResult::Opened && RemoveEmptyBelow(below);
        below.Close();
        if (!belowEmpty || !folder.RemoveFolder(name)) empty = false;
    }
    return empty;
}

void Measure(const std::string& folder, TrashSize& size) {
    const auto entries = platform::ListDirectory(folder);
    if (!entries) return;
    for (const platform::DirEntry& entry : *entries) {
        const std::string path = folder + "\\" + entry.name;
        if (entry.isDirectory) {
            // A linked folder is not entered, so files outside the trash are not counted and a
            // link back to a parent cannot cause endless recursion.
            if (platform::LookAtPlain(path) == platform::PlainKind::Folder) Measure(path, size);
            continue;
        }
        ++size.files;
        // A file whose size cannot be read still counts as a file, with 0 bytes.
        size.bytes += platform::FileSize(path).value_or(0);
    }
}

}  // namespace

std::string TrashFolderPath(std::uint64_t number) { return std::string(TRASH_FOLDER) + "\\" + std::to_string(number); }

std::string TrashPath(std::uint64_t number, std::string_view storedPath) {
    return TrashFolderPath(number) + "\\" + std::string(storedPath);
}

std::vector<std::uint64_t> TrashNumbers() {
    platform::PlainFolder state;
    platform::PlainFolder trash;
    OpenTrash(state, trash, false);
    std::vector<std::uint64_t> numbers;
    if (!trash.IsOpen()) return numbers;
    if (const auto names = trash.List())
        for (const std::string& name : *names)
            if (const auto number = NumberOf(name); number && trash.Look(name) == platform::PlainKind::Folder)
                numbers.push_back(*number);
    // Sorted as numbers, since by name "10" would come before "9".
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

void MakeTrashFolders(std::uint64_t number, std::string_view storedPath) {
    platform::PlainFolder state;
    platform::PlainFolder trash;
    OpenTrash(state, trash, true);
    std::string path = TrashFolderPath(number);
    // Each folder is opened in the one before it, and held while the next one is made.
    std::vector<std::unique_ptr<platform::PlainFolder>> way;
    way.push_back(std::make_unique<platform::PlainFolder>());
    if (way.back()->OpenIn(trash, std::to_string(number), true) != platform::PlainResult::Opened)
        FatalError("Cannot create folder %s", path.c_str());
    std::size_t start = 0;
    // Only the parts before a backslash become folders; the last part is the file's own name and
    // is left to the move. For "Textures\tx\a.dds" the first cut at 8 makes Textures and the next
    // at 11 makes tx inside it; no backslash follows from 12 on, so the loop ends.
    for (std::size_t cut = storedPath.find('\\'); cut != std::string_view::npos; cut = storedPath.find('\\', start)) {
        const std::string part(storedPath.substr(start, cut - start));
        path += "\\" + part;
        auto below = std::make_unique<platform::PlainFolder>();
        if (below->OpenIn(*way.back(), part, true) != platform::PlainResult::Opened)
            FatalError("Cannot create folder %s", path.c_str());
        way.push_back(std::move(below));
        start = cut + 1;
    }
}

bool RemoveTrash(std::uint64_t number) {
    platform::PlainFolder state;
    platform::PlainFolder trash;
    OpenTrash(state, trash, false);
    if (!trash.IsOpen()) return true;
    return RemoveTree(trash, std::to_string(number));
}

void RemoveEmptyTrash(std::uint64_t number) {
    platform::PlainFolder state;
    platform::PlainFolder trash;
    OpenTrash(state, trash, false);
    if (!trash.IsOpen()) return;
    const std::string name = std::to_string(number);
    platform::PlainFolder folder;
    if (folder.OpenIn(trash, name, false) != platform::PlainResult::Opened) return;
    const bool empty = RemoveEmptyBelow(folder);
    folder.Close();
    if (empty) trash.RemoveFolder(name);
    // The trash folder itself goes once no delete's folder is left in it. Its handle is closed
    // before that, while the state folder's stays open to remove it by name.
    if (const auto left = trash.List(); left && left->empty()) {
        trash.Close();
        state.RemoveFolder(TRASH_NAME);
    }
}

std::optional<TrashSize> MeasureTrash() {
    if (platform::LookAtPlain(STATE_FOLDER) != platform::PlainKind::Folder ||
        platform::LookAtPlain(TRASH_FOLDER) != platform::PlainKind::Folder)
        return std::nullopt;
    TrashSize size;
    Measure(TRASH_FOLDER, size);
    // Folders without a file in them count as no trash.
    if (size.files == 0) return std::nullopt;
    return size;
}

std::string SizeText(std::uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " bytes";
    static constexpr const char* UNITS[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    // Stops at TB, the last unit, however large the value is. 3355443 bytes are 3276.8 KB after
    // the first division and 3.2 MB after one turn of the loop; 1536 bytes skip the loop and give
    // "1.5 KB".
    while (value >= 1024.0 && unit + 1 < std::size(UNITS)) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, UNITS[unit]);
    return text;
}

}  // namespace zv
