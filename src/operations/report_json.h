#pragma once
// The usage report and the missing references as JSON documents (the layout is described in
// docs/report-schema.md).

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "operations/missing_references.h"
#include "operations/usage_report.h"

namespace zv {

// The schema names and the version of their layout; within a version fields are only added.
inline constexpr const char* USAGE_REPORT_SCHEMA = "zorvalith-usage-report";
inline constexpr const char* MISSING_REFERENCES_SCHEMA = "zorvalith-missing-references";
inline constexpr int REPORT_SCHEMA_VERSION = 1;

// The usage report of the mod folder as one JSON document, ending in a line feed, handed to
// the sink piece by piece as it goes. The head and the icons' resources can be written as soon
// as the icons are scanned, on a thread of its own, while the other folders are scanned; the
// resources of the other folders while the missing references are checked, the rest once
// everything is known. The sink is called on one thread at a time.
class UsageReportDocument {
public:
    UsageReportDocument(std::function<bool(std::string_view)> sink, std::string folder);
    // Waits for the thread of a part, if one runs.
    ~UsageReportDocument();
    UsageReportDocument(const UsageReportDocument&) = delete;
    UsageReportDocument& operator=(const UsageReportDocument&) = delete;

    // Starts writing the head and the icons' resources on a thread of its own; the icons'
    // tables stay as they are until Finish.
    void StartWithIcons(const UsageFolder& icons);
    // Starts writing the textures' and meshes' resources after them, on a thread of its own,
    // once every folder is scanned; the facts stay as they are until Finish. What the thread
    // before threw comes out here.
    void StartWithResources(const UsageFacts& facts);
    // Writes what is left (all of the document when nothing was started): false when the sink
    // refused a piece (nothing more is handed to it then). What a thread threw comes out here.
    bool Finish(const UsageFacts& facts, const MissingReferences& missing);

private:
    class Stream;
    std::unique_ptr<Stream> stream_;
};

// The missing references as one JSON document, ending in a line feed; the warnings that the
// check's walks gave, where there are any, as its last member.
std::string MissingReferencesDocument(const std::string& folder, const MissingReferences& missing,
                                      const std::vector<std::string>& warnings = {});

// Puts a document into the Execution log, one list line per line of text.
void AddDocumentLines(const std::string& document);

// A name as JSON text: kept when it is UTF-8, else each byte taken as a Latin-1 character.
std::string JsonText(const std::string& bytes);
// The same, into a string in hand (its buffer used again).
void AssignJsonText(std::string& text, std::string_view bytes);

}  // namespace zv
