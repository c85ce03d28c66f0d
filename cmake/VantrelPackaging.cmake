# Installation extras and the Debian package.
#
# Every edition made with vantrel_add_edition gets a freedesktop entry and an icon, and its programs find
# libvantrel_components.so in lib/ wherever the tree is installed. Included after all editions are
# defined, so the list of editions is complete.

get_property(vantrel_editions GLOBAL PROPERTY VANTREL_EDITIONS)

file(RELATIVE_PATH vantrel_bin_to_lib "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_LIBDIR}")
file(RELATIVE_PATH vantrel_twin_to_lib "/${VANTREL_TWIN_DIR}" "/${CMAKE_INSTALL_LIBDIR}")

# Family colours of the icons; a family not named here is drawn in grey.
set(vantrel_colour_ostra "#1f5fa8")
set(vantrel_colour_merrow "#2e8540")
set(vantrel_colour_kestle "#a8431f")

foreach(edition IN LISTS vantrel_editions)
  set_target_properties(${edition} PROPERTIES INSTALL_RPATH "$ORIGIN/${vantrel_bin_to_lib}")
  set_target_properties(${edition}-headless PROPERTIES INSTALL_RPATH "$ORIGIN/${vantrel_twin_to_lib}")

  string(REPLACE "-" ";" edition_parts "${edition}")
  list(GET edition_parts 0 VANTREL_DESKTOP_FAMILY)
  list(GET edition_parts -1 VANTREL_DESKTOP_DESIGN)
  set(VANTREL_DESKTOP_NAME "${edition}")
  set(VANTREL_DESKTOP_EXEC "${edition}")
  string(SUBSTRING "${VANTREL_DESKTOP_FAMILY}" 0 1 initial)
  string(TOUPPER "${initial}" initial)
  string(SUBSTRING "${VANTREL_DESKTOP_FAMILY}" 1 -1 rest)
  set(VANTREL_DESKTOP_TITLE "${initial}${rest} (${VANTREL_DESKTOP_DESIGN})")
  if(DEFINED vantrel_colour_${VANTREL_DESKTOP_FAMILY})
    set(VANTREL_ICON_COLOUR "${vantrel_colour_${VANTREL_DESKTOP_FAMILY}}")
  else()
    set(VANTREL_ICON_COLOUR "#5a5a5a")
  endif()
  # Objects are round nodes, plain records square ones.
  if(VANTREL_DESKTOP_DESIGN STREQUAL "plain")
    set(VANTREL_ICON_NODES "<rect x=\"26\" y=\"10\" width=\"12\" height=\"12\"/><rect x=\"10\" y=\"36\" width=\"12\" height=\"12\"/><rect x=\"26\" y=\"36\" width=\"12\" height=\"12\"/><rect x=\"42\" y=\"36\" width=\"12\" height=\"12\"/>")
  else()
    set(VANTREL_ICON_NODES "<circle cx=\"32\" cy=\"16\" r=\"6.5\"/><circle cx=\"16\" cy=\"42\" r=\"6.5\"/><circle cx=\"32\" cy=\"42\" r=\"6.5\"/><circle cx=\"48\" cy=\"42\" r=\"6.5\"/>")
  endif()
  configure_file("${PROJECT_SOURCE_DIR}/packaging/edition.desktop.in"
                 "${PROJECT_BINARY_DIR}/packaging/vantrel-${edition}.desktop" @ONLY)
  configure_file("${PROJECT_SOURCE_DIR}/packaging/edition.svg.in"
                 "${PROJECT_BINARY_DIR}/packaging/vantrel-${edition}.svg" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/packaging/vantrel-${edition}.desktop"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${PROJECT_BINARY_DIR}/packaging/vantrel-${edition}.svg"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
endforeach()

# The manual pages: the runner's, one per command, and one for the desktop programs, which each program's
# name links to. Configured with the version and the layout, and compressed as Debian keeps them.
set(vantrel_man_pages vantrel vantrel-list vantrel-press vantrel-bench vantrel-compare vantrel-scale
    vantrel-report vantrel-record vantrel-history vantrel-desktop)
set(vantrel_man_dir "${PROJECT_BINARY_DIR}/packaging/man")
set(vantrel_man_files "")
foreach(page IN LISTS vantrel_man_pages)
  configure_file("${PROJECT_SOURCE_DIR}/packaging/man/${page}.1.in" "${vantrel_man_dir}/${page}.1" @ONLY)
  add_custom_command(OUTPUT "${vantrel_man_dir}/${page}.1.gz"
    COMMAND gzip -9 -n -k -f "${vantrel_man_dir}/${page}.1"
    DEPENDS "${vantrel_man_dir}/${page}.1"
    COMMENT "Compressing the manual page ${page}.1"
    VERBATIM)
  list(APPEND vantrel_man_files "${vantrel_man_dir}/${page}.1.gz")
endforeach()
add_custom_target(vantrel_man_pages ALL DEPENDS ${vantrel_man_files})
# The links are made now and point at a page the build makes, so no rule of the build may depend on them.
set(vantrel_man_links "")
foreach(edition IN LISTS vantrel_editions)
  file(CREATE_LINK "vantrel-desktop.1.gz" "${vantrel_man_dir}/${edition}.1.gz" SYMBOLIC)
  list(APPEND vantrel_man_links "${vantrel_man_dir}/${edition}.1.gz")
endforeach()
install(FILES ${vantrel_man_files} ${vantrel_man_links} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

# The documentation: the README, the pages of docs/ with their pictures, and the copyright.
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/packaging/copyright"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/docs/" DESTINATION "${CMAKE_INSTALL_DOCDIR}/docs"
        FILES_MATCHING PATTERN "*.md" PATTERN "*.svg")

if(TARGET vantrel_components_shared)
  set_target_properties(vantrel_components_shared PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

set(CPACK_PACKAGE_NAME "vantrel")
set(CPACK_PACKAGE_VENDOR "Vantrel")
set(CPACK_PACKAGE_CONTACT "Vantrel developers <vantrel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Five small desktop programs build, search and release a random tree of named entries and time each "
  "phase; the runner vantrel benches their headless twins side by side and exports the results.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "devel")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# dpkg-shlibdeps finds the Qt 6 and C++ run-time packages; the programs' own library is in the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR}")
# The desktop programs need a platform plugin to show their windows.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# vantrel bench --count instructions runs the twins under valgrind; --allocator preloads these allocators.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "valgrind, libmimalloc2.0, libjemalloc2")
include(CPack)
