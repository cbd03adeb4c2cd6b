# Every outside library the project links, found once for all modules.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
# Command lines and JSON output of the programs.
find_package(CLI11 CONFIG REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)

pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(LIBUSB REQUIRED IMPORTED_TARGET libusb-1.0)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)

# JBIG-KIT ships no pkg-config file.
find_path(JBIG_INCLUDE_DIR jbig.h REQUIRED)
find_library(JBIG_LIBRARY NAMES jbig REQUIRED)
add_library(jbig::jbig UNKNOWN IMPORTED)
set_target_properties(jbig::jbig PROPERTIES
  IMPORTED_LOCATION ${JBIG_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${JBIG_INCLUDE_DIR})

# Ghostscript's library ships no pkg-config file either.
find_path(GS_INCLUDE_DIR ghostscript/iapi.h REQUIRED)
find_library(GS_LIBRARY NAMES gs REQUIRED)
add_library(ghostscript::gs UNKNOWN IMPORTED)
set_target_properties(ghostscript::gs PROPERTIES
  IMPORTED_LOCATION ${GS_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${GS_INCLUDE_DIR})
