#pragma once
// ZV_PRINTF(fmt, args) marks a function that formats like printf, so that the compiler checks
// its calls. With mingw-w64 the check follows the C99 printf that its C++ library selects (which
// knows %zu), not the older C runtime's.

#include <cstdio>

#if defined(__MINGW_PRINTF_FORMAT)
#define ZV_PRINTF(fmt, args) __attribute__((format(__MINGW_PRINTF_FORMAT, fmt, args)))
#elif defined(__GNUC__) || defined(__clang__)
#define ZV_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define ZV_PRINTF(fmt, args)
#endif
