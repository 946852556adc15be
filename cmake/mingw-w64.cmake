# Cross build of the Windows programs with MinGW-w64 (x86-64).
# The -posix compilers are required: the -win32 threading model has no std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KELMO_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KELMO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELMO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KELMO_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KELMO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Strict C++ hides M_PI and friends in MinGW's <cmath>; the solver uses them.
set(CMAKE_CXX_FLAGS_INIT "-D_USE_MATH_DEFINES")
set(CMAKE_C_FLAGS_INIT "-D_USE_MATH_DEFINES")
