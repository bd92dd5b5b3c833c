#pragma once
// The Windows API for the dialog's sources. The Ui port's header comes first: windows.h defines
// its MB_, ID and OFN_ names as macros (of the same values), which would break their declarations
// if it came before.

#include "log/ui.h"
#include "platform/windows_api.h"
