# Install layout choice, the manual-page helper and the Debian package (CPack's DEB generator).
include(GNUInstallDirs)

# "bundle" keeps the program with its data in <prefix>/lib/gatewarden/ behind a launcher in <prefix>/bin/;
# "games" is the layout of Debian's games: the program in <prefix>/games/, its data and pages in
# <prefix>/share/games/gatewarden/, where the program looks when no data folder sits beside it.
set(GATEWARDEN_INSTALL_LAYOUT "bundle" CACHE STRING "Install layout: bundle (<prefix>/lib/gatewarden) or games (Debian's games layout)")
set_property(CACHE GATEWARDEN_INSTALL_LAYOUT PROPERTY STRINGS bundle games)
if(NOT GATEWARDEN_INSTALL_LAYOUT MATCHES "^(bundle|games)$")
  message(FATAL_ERROR "GATEWARDEN_INSTALL_LAYOUT must be bundle or games")
endif()

# gw_install_man(PAGE): installs the manual page PAGE (a file named NAME.SECTION beside the calling
# CMakeLists.txt, @PROJECT_VERSION@ standing for the version) into <mandir>/manSECTION/, compressed without
# a time stamp so packages are reproducible.
function(gw_install_man page)
  if(WIN32)
    return()
  endif()
  get_filename_component(_name "${page}" NAME)
  string(REGEX REPLACE "^.*\\.([0-9])$" "\\1" _section "${_name}")
  set(_source "${CMAKE_CURRENT_SOURCE_DIR}/${page}")
  set(_copy "${CMAKE_BINARY_DIR}/man/${_name}")
  # Configuring the page makes CMake run again when it changes, which compresses it again.
  configure_file("${_source}" "${_copy}" @ONLY)
  find_program(GW_GZIP gzip)
  if(GW_GZIP)
    execute_process(COMMAND "${GW_GZIP}" -9nc "${_copy}" OUTPUT_FILE "${_copy}.gz" RESULT_VARIABLE _failed)
    if(NOT _failed)
      set(_copy "${_copy}.gz")
    endif()
  endif()
  install(FILES "${_copy}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man${_section}")
endfunction()

if(WIN32 OR NOT GATEWARDEN_INSTALL_LAYOUT STREQUAL "games")
  return()
endif()

# ---- The Debian package (scripts/package) ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gatewarden)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Gatewarden developers <gatewarden@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "puzzle game of sorting atoms into rooms by sliding doors")
# The extended description, in plain paragraphs: CPack indents it and marks the empty line as Debian's
# control files want, below the summary.
set(CPACK_PACKAGE_DESCRIPTION "A playfield is divided into rooms by walls, and every wall has one door in it.
Coloured atoms fly about, bounce off the walls and each other, and pass from
room to room through the doors. The mouse slides the door of every wall at
once, and a fast flick shuts the doors of one direction for a moment. A room
that holds all the atoms of one colour and nothing else closes for good; sort
every colour into a room of its own to win the level.

Ten levels, with the best time of each kept. The package also holds gwstate
(shows and edits the progress file), gwsim (plays a level without a window)
and clptool (unpacks and packs the game's sprite clips, for skin makers).")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${GATEWARDEN_SITE_URL}")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Libraries come from dpkg-shlibdeps; the faces that the text code asks fontconfig for by name are not
# linked, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-comic-neue")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# The package's own documents: the copyright file and the packaging changelog, as Debian keeps them.
set(_gw_doc "${CMAKE_INSTALL_DATADIR}/doc/gatewarden")
set(GW_DEBIAN_VERSION "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
# One entry for the packaged version; the date is the version's release date, so the file (and the
# package) come out the same on every build.
set(GW_RELEASE_DATE "Fri, 18 Dec 2026 19:00:00 +0000")
file(WRITE "${CMAKE_BINARY_DIR}/debian/changelog.Debian"
     "gatewarden (${GW_DEBIAN_VERSION}) unstable; urgency=medium\n\n"
     "  * Debian package of Gatewarden ${PROJECT_VERSION}, built with CPack from the project's\n"
     "    own install rules.\n\n"
     " -- ${CPACK_PACKAGE_CONTACT}  ${GW_RELEASE_DATE}\n")
find_program(GW_GZIP gzip REQUIRED)
execute_process(COMMAND "${GW_GZIP}" -9nc "${CMAKE_BINARY_DIR}/debian/changelog.Debian"
                OUTPUT_FILE "${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz" COMMAND_ERROR_IS_FATAL ANY)
install(FILES "${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz" "${CMAKE_CURRENT_LIST_DIR}/debian/copyright"
        DESTINATION "${_gw_doc}")

include(CPack)
