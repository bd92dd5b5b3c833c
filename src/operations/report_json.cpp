#include "operations/report_json.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

#include "log/message_log.h"
#include "operations/keep_list.h"
#include "platform/fs.h"
#include "platform/names.h"

namespace zv {
namespace {

using json = nlohmann::ordered_json;

// Spaces per level of the documents' indentation.
constexpr int INDENT = 2;

// The length of the UTF-8 sequence that starts at text[at], or 0 when none starts there.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    std::uint32_t min = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) { length = 2; min = 0x80; code = lead & 0x1Fu; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; min = 0x800; code = lead & 0x0Fu; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; min = 0x10000; code = lead & 0x07u; }
    else return 0;
    if (text.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[at + i]);
        if ((c & 0xC0) != 0x80) return 0;
        code = (code << 6) | (c & 0x3Fu);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

// "icon", "texture", "mesh" or "plugin": the check's word for the kind, in small letters.
std::string KindName(ResourceKind kind) { return FoldedName(KindLabel(kind)); }

// The record part of a plugin reference, or null for a mesh.
json RecordJson(const std::string& type, const std::string& id, const std::string& field) {
    if (type.empty()) return nullptr;
    return json{{"type", JsonText(type)}, {"id", JsonText(id)}, {"field", JsonText(field)}};
}

json MissingJson(const ResourceReference& reference) {
    return json{{"kind", KindName(reference.kind)},
                {"name", JsonText(reference.name)},
                {"file", JsonText(reference.file)},
                {"record", RecordJson(reference.recordType, reference.recordId, reference.field)},
                {"line", JsonText(MissingLine(reference))}};
}

json MissingListJson(const MissingReferences& missing) {
    json list = json::array();
    for (const ResourceReference& reference : missing.missing) list.push_back(MissingJson(reference));
    return list;
}

// The referencing file of a row; for a row made without its source, what its text tells.
json DependantFile(const UsageDependant& dependant) {
    if (!dependant.source.file.empty()) return JsonText(dependant.source.file);
    if (dependant.sourceKind == KIND_MESHES) return JsonText(std::string("Meshes\\") + dependant.text);
    return nullptr;
}

// A keep pattern's row is of the plugin kind; the document names it for what it is.
bool IsKeepRow(const UsageDependant& dependant) {
    return dependant.sourceKind == KIND_PLUGINS && dependant.source.file == KEEP_FILE_NAME &&
           dependant.source.recordType == "KEEP";
}

json DependantJson(const UsageDependant& dependant) {
    const XrefSource& source = dependant.source;
    return json{{"kind", IsKeepRow(dependant) ? "keep" : KindName(dependant.sourceKind)},
                {"file", DependantFile(dependant)},
                {"record", RecordJson(source.recordType, source.recordId, source.field)},
                {"text", JsonText(dependant.text)}};
}

// Why an unused resource is unused: nothing names it, or only meshes that are unused too.
json UnusedReason(const UsageResource& resource) {
    if (resource.used) return nullptr;
    return resource.dependants.empty() ? "no reference" : "only through unused meshes";
}

void AddResources(json& list, ResourceKind kind, const std::vector<UsageResource>& resources) {
    for (const UsageResource& resource : resources) {
        const std::string path = std::string(KindFolder(kind)) + "\\" + resource.name;
        const std::optional<std::uint64_t> size = platform::FileSize(path);
        json dependants = json::array();
        for (const UsageDependant& dependant : resource.dependants) dependants.push_back(DependantJson(dependant));
        list.push_back(json{{"kind", KindName(kind)},
                            {"name", JsonText(resource.name)},
                            {"path", JsonText(path)},
                            {"size", size ? json(*size) : json(nullptr)},
                            {"used", resource.used},
                            {"unusedReason", UnusedReason(resource)},
                            {"dependants", std::move(dependants)}});
    }
}

std::string Dump(const json& document) { return document.dump(INDENT) + "\n"; }

}  // namespace

std::string JsonText(const std::string& bytes) {
    if (IsUtf8(bytes)) return bytes;
    std::string text;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            text += c;
        } else {
            text += static_cast<char>(0xC0 | (b >> 6));
            text += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return text;
}

std::string UsageReportDocument(const std::string& folder, const UsageFacts& facts, const MissingReferences& missing) {
    json resources = json::array();
    AddResources(resources, KIND_ICONS, facts.icons);
    AddResources(resources, KIND_TEXTURES, facts.textures);
    AddResources(resources, KIND_MESHES, facts.meshes);
    json unused = json::array();
    for (std::uint32_t i = 0; i < facts.unused.count(); ++i) unused.push_back(JsonText(*facts.unused.Item(i)));
    return Dump(json{{"schema", USAGE_REPORT_SCHEMA},
                     {"version", REPORT_SCHEMA_VERSION},
                     {"folder", JsonText(folder)},
                     {"resources", std::move(resources)},
                     {"unused", std::move(unused)},
                     {"missingReferences", json{{"checked", missing.checked}, {"missing", MissingListJson(missing)}}}});
}

std::string MissingReferencesDocument(const std::string& folder, const MissingReferences& missing) {
    return Dump(json{{"schema", MISSING_REFERENCES_SCHEMA},
                     {"version", REPORT_SCHEMA_VERSION},
                     {"folder", JsonText(folder)},
                     {"checked", missing.checked},
                     {"missing", MissingListJson(missing)}});
}

void AddDocumentLines(const std::string& document) {
    std::size_t start = 0;
    while (start < document.size()) {
        std::size_t end = document.find('\n', start);
        if (end == std::string::npos) end = document.size();
        AddLogLine(std::string_view(document).substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace zv
