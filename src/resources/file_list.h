#pragma once
// The files under one resource folder, as paths relative to the working directory with the
// folder in front (Meshes\sub\a.nif), in the walk's order.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zv {

// The most files one list's walks store.
inline constexpr std::uint32_t MAX_LIST_FILES = 1000000;

// A run that walks one folder more than once (a delete lists its meshes again without the ones it
// deleted): within the lifetime of one of these, each pair of case twins is warned of once, by
// the first walk that finds it. An inner one leaves it to the outer.
class CaseTwinWarningsOnce {
public:
    CaseTwinWarningsOnce();
    ~CaseTwinWarningsOnce();
    CaseTwinWarningsOnce(const CaseTwinWarningsOnce&) = delete;
    CaseTwinWarningsOnce& operator=(const CaseTwinWarningsOnce&) = delete;

    // Whether the warning of this pair is to be given: true the first time for the run in hand,
    // and always when there is none.
    static bool First(const std::string& first, const std::string& second);

private:
    bool outermost_;
    std::mutex mutex_;
    std::unordered_set<std::string> warned_;  // the pairs warned of, as "first\nsecond"
};

class FileList {
    struct WalkStep;  // one entry of a walk, in walk order

public:
    // A list of one folder, walked at once (every file is accepted).
    FileList(std::string_view folder, bool recursive);
    // A list made empty, to be filled with AddFolder or Add.
    FileList();
    virtual ~FileList() = default;
    FileList(const FileList&) = delete;
    FileList& operator=(const FileList&) = delete;

    // Whether a file that the walk found is stored.
    virtual bool Accept(const std::string& path) const;
    // The wildcard pattern the walk lists each directory with.
    virtual std::string Pattern() const;

    // The files that a walk of a folder would store as things stand, found without walking it:
    // nothing is removed, logged, accepted or refused, and leftover temporaries are left out.
    // For work started ahead of the walk.
    static std::vector<std::string> FilesAhead(std::string_view folder, bool recursive);

    // The folders of a walk of one folder, listed ahead: nothing is logged, removed, accepted or
    // refused until a list takes the walk's steps from it. The folder's own entries are listed
    // when the listing is made; the walk below each of its subfolders is a part of its own, to
    // be listed later on any thread (different parts side by side), and comes back in walk order.
    class Listing {
    public:
        Listing(std::string_view folder, bool recursive);
        ~Listing();
        Listing(Listing&&) noexcept;
        Listing& operator=(Listing&&) noexcept;

        // The subfolders to walk below, one part each.
        std::size_t Parts() const { return below_.size(); }
        // Lists the walk below one subfolder.
        void ListPart(std::size_t part);

    private:
        friend class FileList;
        // Every step in walk order, once every part is listed.
        std::vector<WalkStep> Joined();
        // Visits every step in walk order, once every part is listed.
        template <class Visit>
        void InWalkOrder(Visit&& visit);

        std::string folder_;
        bool recursive_;
        std::vector<WalkStep> top_;                 // the folder's own entries
        std::vector<std::size_t> subfolders_;       // the steps of top_ that parts walk below
        std::vector<std::vector<WalkStep>> below_;  // each part's steps
    };
    // A listing with every part listed.
    static Listing ListAhead(std::string_view folder, bool recursive);
    // A list of the listed folder: the walk's steps (warnings, leftover removal, the limit) are
    // taken now, as FileList(folder, recursive) takes them once it has listed the folders itself.
    explicit FileList(Listing listing);
    // How many files a list of the listed folder would hold: the walk's steps are taken as
    // FileList(Listing) takes them (warnings, leftover removal, the limit), but no path is kept.
    static std::uint32_t CountListed(Listing listing);

    // Walks one directory into the list.
    void Scan(const std::string& directory);
    // Walks a further folder into the list with the given recursion.
    void AddFolder(std::string_view folder, bool recursive);
    // Appends a path; grows past the walk limit (only walks keep it).
    void Add(std::string_view text);
    // Leaves out every stored path that `drop` picks, keeping the others in order.
    void RemoveIf(const std::function<bool(const std::string&)>& drop);
    // The stored path at an index, or none past the end.
    const std::string* Item(std::uint32_t index) const;
    // The stored path without the folder and its backslash.
    std::string_view RelativePath(std::uint32_t index) const;

    std::uint32_t count() const { return static_cast<std::uint32_t>(items_.size()); }

    // The most files the walks of any list store: MAX_LIST_FILES (a test may set less).
    static inline std::uint32_t walkLimit = MAX_LIST_FILES;

    std::string folder;        // the list's folder; empty for a list made empty
    std::string limitName;     // what the message at the limit names, when not the folder
    bool recursive = true;     // whether walks descend into subfolders
    std::uint32_t prefixLength = 0;  // folder length plus one; 0 for a list made empty

protected:
    // Acceptance spread over threads, for a list whose test reads the files: before a walk
    // accepts any file, PrepareExamine gets every path that it may ask about, in walk order;
    // true when the list examines them. Examine(i) then runs for each on some thread (it must
    // not log; a FormatError there ends the run when that file's turn comes), and
    // AcceptExamined(i) decides on the walking thread, in walk order, in place of Accept.
    // By default nothing is examined and Accept decides.
    virtual bool PrepareExamine(const std::vector<std::string>& paths);
    virtual void Examine(std::size_t index);
    virtual bool AcceptExamined(std::size_t index);

    struct NoWalk {};
    // A list of one folder that is not walked yet: a derived class walks it in its own
    // constructor, so that the walk uses the derived acceptance test.
    FileList(std::string_view folder, bool recursive, NoWalk);

private:
    // Lists a directory and, where the walk descends, its subfolders, into steps in walk order.
    void ListSteps(const std::string& directory, std::vector<WalkStep>& steps) const;
    // Takes the listed steps of a walk in order, the files examined on several threads meanwhile,
    // then warns of the case twins among the files it stored.
    void TakeSteps(std::vector<WalkStep>& steps);
    void TakeStepsInOrder(std::vector<WalkStep>& steps);
    // Warns once of each pair of stored paths from `first` on that differ only in case.
    void WarnOfCaseTwins(std::size_t first) const;
    // Takes one step of the walk: its messages, and the file when accepted (its path moves into
    // the list).
    void TakeStep(WalkStep& step, const std::vector<std::string>& examined);

    std::vector<std::string> items_;
    // A list that only counts (CountListed) keeps no path: its accepted files are counted here.
    bool keepsPaths_ = true;
    std::uint32_t counted_ = 0;
};

// Removes the temporary files that earlier runs left in one folder (the working directory for
// an empty name), each with a list line, while this process holds the folder's lock.
void RemoveLeftoverTemporaries(const std::string& directory);

// Whether a name matches a wildcard pattern ("*" any run, "?" one character) without regard
// to case; "*.*" matches every name, also one without a dot.
bool MatchesPattern(std::string_view name, std::string_view pattern);

}  // namespace zv
