# Every outside library the project links, found once for all modules.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
# Command lines and JSON output of the programs (and of the dialogs' scripted front end).
find_package(CLI11 CONFIG REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)

pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(LIBUSB REQUIRED IMPORTED_TARGET libusb-1.0)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
# The windowed front end of the dialogs.
pkg_check_modules(GTKMM REQUIRED IMPORTED_TARGET gtkmm-4.0)
# The status monitor's desktop notifications.
pkg_check_modules(LIBNOTIFY REQUIRED IMPORTED_TARGET libnotify)

# An imported target for a library that ships no pkg-config file, found by its header and its
# library file (the cache entries <prefix>_INCLUDE_DIR and <prefix>_LIBRARY may point elsewhere).
function(marvo_import_library target prefix header library)
  find_path(${prefix}_INCLUDE_DIR ${header} REQUIRED)
  find_library(${prefix}_LIBRARY NAMES ${library} REQUIRED)
  add_library(${target} UNKNOWN IMPORTED)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION ${${prefix}_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${${prefix}_INCLUDE_DIR})
endfunction()

# JBIG-KIT, Ghostscript's library and (Debian's) CUPS ship no pkg-config file.
marvo_import_library(jbig::jbig JBIG jbig.h jbig)
marvo_import_library(ghostscript::gs GS ghostscript/iapi.h gs)
marvo_import_library(cups::cups CUPS cups/cups.h cups)
