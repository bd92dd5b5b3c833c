#include "tables/tables.h"

#include "platform/names.h"
#include "tables/cfg_table.h"
#include "tables/mod_layout.h"
#include "tables/xref_table.h"

namespace zv {

CfgTable Cfg;
XrefTable Xref;

const char* KindFolder(ResourceKind kind) {
    return FolderOf(kind).name;
}

std::string KindNameKey(ResourceKind kind, std::string_view name) {
    // The leading digit keeps kinds apart: the same name gets a key starting with "3" as a mesh
    // and "4" as a texture.
    return static_cast<char>('0' + kind) + FoldedName(name);
}

void CreateTables() {
    // Empty: the tables grow with what they hold, up to their capacities.
    Cfg.entries.reset();
    Cfg.count = 0;
    Xref.rows.reset();
    Xref.count = 0;
    Xref.counted = 0;
}

void ReleaseTables() {
    Xref.rows.reset();
    Xref.count = 0;
    Xref.counted = 0;
    Xref.sources = XrefSources();  // their room too
    Cfg.entries.reset();
    Cfg.count = 0;
}

}  // namespace zv
