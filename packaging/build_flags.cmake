# What every target is built with for the packaged programs: the release's version header and hardening.

# project() in the top CMakeLists.txt holds the one version number; the programs' --version, their
# About boxes and manual pages, the AppStream release, the Debian changelog and the package take it
# from there. This is the day it was released: a new version gets a new date here and an entry in
# packaging/changelog.in and in the AppStream description's releases.
set(TORVEX_RELEASE_DATE 2026-12-14)

set(TORVEX_GENERATED_INCLUDE ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/torvex_version.h.in ${TORVEX_GENERATED_INCLUDE}/torvex_version.h @ONLY)
# Only the programs' command lines and About boxes include it, so a new version rebuilds little.
include_directories(${TORVEX_GENERATED_INCLUDE})

# The hardening Debian builds its packages with (dpkg-buildflags): fortified C library calls,
# stack protection, read-only relocations bound at start-up. The sanitizer and fuzz builds go without:
# fortified calls would bypass their checks.
option(TORVEX_HARDENING "Build with the hardening flags of Debian's packages" ON)
if(TORVEX_HARDENING AND NOT (TORVEX_SANITIZE OR TORVEX_TSAN OR TORVEX_FUZZ))
  # Fortification needs the optimiser; an unoptimised build without it keeps its warnings quiet.
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2> -fstack-protector-strong
                      -fstack-clash-protection)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
