#pragma once
// Carrying out a rename plan: the three rename steps, the mesh rewrite and the plugin update in
// their fixed order.

#include "operations/rename_plan.h"

namespace zv {

// Carries out one step's moves, logging each: creates the folders the move needs, moves the file
// (never over an existing one) and counts the rename on its entry.
void RenameFolderFiles(const MoveStep& step);

// Carries out a whole plan over the lists it was made from, logging every step.
void ExecuteRenamePlan(const RenameLists& lists, const RenamePlan& plan);

}  // namespace zv
