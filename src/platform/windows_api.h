#pragma once
// The Windows API, for the Windows sources only: without the min and max macros, which would
// break the standard headers' std::min and std::max, and without the rarely used parts.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
