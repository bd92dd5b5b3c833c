/*
 * The constructor saves three shared limits before overwriting them and the destructor restores
 * them, so overlapping objects must end in reverse order of creation.
 */
#include "support/low_limits.h"

#include "resources/file_list.h"
#include "tables/cfg_table.h"
#include "tables/xref_table.h"

namespace zv::test {

LowLimits::LowLimits() : listFiles_(FileList::walkLimit), config_(Cfg.capacity), xref_(Xref.capacity) {
    FileList::walkLimit = TEST_LIST_FILES;
    Cfg.capacity = TEST_CONFIG;
    Xref.capacity = TEST_XREF;
}

LowLimits::~LowLimits() {
    FileList::walkLimit = listFiles_;
    Cfg.capacity = config_;
    Xref.capacity = xref_;
}

}  // namespace zv::test
