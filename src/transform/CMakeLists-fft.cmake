# Instruction-set flags of the transform's kernels: each kernel file alone is
# built for its instruction set and runs only where the processor reports it
# (the rest of the program stays baseline x86-64). Included from the
# top-level CMakeLists.txt, whose directory owns these source files.
set(_ftsd_fft_dir ${CMAKE_CURRENT_LIST_DIR})
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|x64)$")
  set(_ftsd_fft_extra "")
  if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Windows x64 keeps the stack 16-byte aligned only: spilled 32- and
    # 64-byte vectors must not be moved with aligned instructions.
    set(_ftsd_fft_extra "-Wa,-muse-unaligned-vector-move")
  endif()
  set_source_files_properties(${_ftsd_fft_dir}/fft_kernel_avx2.cpp
    PROPERTIES COMPILE_OPTIONS "-mavx2;${_ftsd_fft_extra}")
  set_source_files_properties(${_ftsd_fft_dir}/fft_kernel_avx512.cpp
    PROPERTIES COMPILE_OPTIONS "-mavx512f;${_ftsd_fft_extra}")
endif()
