# What `cmake --install` and `cpack -G DEB` put beside the program: the manual page, and the
# Debian copyright file and changelog, all compressed as Debian wants them; then the package.
set(TOPOSORT_MAINTAINER "toposort authors <toposort@example.org>")

find_program(TOPOSORT_GZIP gzip)
mark_as_advanced(TOPOSORT_GZIP)
# Installs FILE as FILE.gz in DESTINATION where gzip is there; -n leaves out name and time, so
# the same sources give the same bytes.
function(toposort_install_gzipped file destination)
  if(TOPOSORT_GZIP)
    execute_process(COMMAND ${TOPOSORT_GZIP} -9 -n -c ${file} OUTPUT_FILE ${file}.gz
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip could not compress ${file}")
    endif()
    install(FILES ${file}.gz DESTINATION ${destination})
  else()
    install(FILES ${file} DESTINATION ${destination})
  endif()
endfunction()

# The page's header shows the version of project().
configure_file(${PROJECT_SOURCE_DIR}/docs/toposort.1.in ${PROJECT_BINARY_DIR}/toposort.1 @ONLY)
toposort_install_gzipped(${PROJECT_BINARY_DIR}/toposort.1 ${CMAKE_INSTALL_MANDIR}/man1)

# debian/copyright form of LICENSE: the notice's holder, then the text with its blank lines as
# " ." and every line indented by one blank.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${licence}")
set(holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*\n\n(Permission )" "\\1" licence "${licence}")
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(WRITE ${PROJECT_BINARY_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}
Upstream-Contact: ${TOPOSORT_MAINTAINER}
Source: ${PROJECT_HOMEPAGE_URL}

Files: *
Copyright: ${holder}
License: Expat
 ${licence}
")
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The changelog entry is dated when the package is made (or at SOURCE_DATE_EPOCH).
string(TIMESTAMP TOPOSORT_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
toposort_install_gzipped(${PROJECT_BINARY_DIR}/changelog ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_CONTACT "${TOPOSORT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "\
An interactive console program for learning and teaching graph algorithms.
One types a vertex count and then pairs of vertex ids, each pair a directed
edge; after every pair the program prints the adjacency lists of all
vertices. A negative pair ends the entry, and the program prints the
vertices in the reverse postorder of a depth-first search, which for a graph
without cycles is a topological order.

The dialogue is fixed byte for byte, so that scripts and graders can compare
a learner's session with the expected one. toposort-grade grades a class's
programs of the same dialogue against it, with partial credit, a score table
and the first difference shown.")
# toposort-grade is a Python 3 script; the program's own libraries come from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_DEPENDS python3)
# It confines each student's program in bubblewrap where that is installed, else with limits.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bubblewrap)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Versioned dependencies, as dpkg-shlibdeps reads them from the binary.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
