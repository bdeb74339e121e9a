# Cross build for 64-bit Windows with the MinGW-w64 compilers.
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The executables are linked statically, so they need no MinGW run-time DLLs
# (and run under Wine as they are). Only the tool is built this way; its
# tests run on the build machine and start the .exe through Wine.
# The compilers with POSIX threads come first: GCC 12's win32 thread model
# has no std::thread, which the tool's workers use (Debian package
# g++-mingw-w64-x86-64-posix).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FTSD_MINGW_PREFIX x86_64-w64-mingw32 CACHE STRING "Target triplet of the MinGW-w64 tools")
find_program(CMAKE_CXX_COMPILER NAMES ${FTSD_MINGW_PREFIX}-g++-posix ${FTSD_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${FTSD_MINGW_PREFIX}-gcc-posix ${FTSD_MINGW_PREFIX}-gcc REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${FTSD_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# ftsdegrade.dll as well takes the C++ run-time and the POSIX threads library
# in: it needs Windows' own DLLs only. Link options of a target may switch
# the linker back to DLLs (-Wl,-Bdynamic) before the compiler driver adds
# its own libraries (libstdc++, libpthread) at the end of the command line;
# the standard libraries, which come just before them, switch it back.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_C_STANDARD_LIBRARIES
    "-lkernel32 -luser32 -lgdi32 -lwinspool -lshell32 -lole32 -loleaut32 -luuid -lcomdlg32 -ladvapi32 -Wl,-Bstatic"
    CACHE STRING "Libraries linked into every C program and library")
set(CMAKE_CXX_STANDARD_LIBRARIES "${CMAKE_C_STANDARD_LIBRARIES}"
    CACHE STRING "Libraries linked into every C++ program and library")
