// The operating system's headers that the platform's files call into, in
// one place: the file-control headers; on Windows windows.h (lean, without
// its min and max macros) with the C runtime's io.h and process.h; elsewhere
// unistd.h. A file adds what only it needs.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif
