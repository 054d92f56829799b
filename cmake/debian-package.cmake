# The POSIX install and the Debian package: the manual page and the changelog
# compressed as Debian's policy asks (gzip -9n), the licence as a copyright
# file in Debian's machine-readable format, the example beacon, and the
# lintian override for the static link.
find_program(SYMPACKER_GZIP gzip REQUIRED)
set(SYMPACKER_DOC_BUILD ${CMAKE_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${SYMPACKER_DOC_BUILD})

# The changelog's latest entry is the release being built.
file(READ ${PROJECT_SOURCE_DIR}/doc/changelog changelog_start LIMIT 200)
if(NOT changelog_start MATCHES "^sympacker \\(([^)]+)\\)" OR
   NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "doc/changelog: the latest entry is not sympacker (${PROJECT_VERSION})")
endif()
configure_file(${PROJECT_SOURCE_DIR}/doc/changelog ${SYMPACKER_DOC_BUILD}/changelog COPYONLY)

set(compressed)
foreach(file IN ITEMS ${SYMPACKER_MAN_PAGE} ${SYMPACKER_DOC_BUILD}/changelog)
  add_custom_command(OUTPUT ${file}.gz
    COMMAND ${SYMPACKER_GZIP} -9 -n -k -f ${file}
    DEPENDS ${file}
    VERBATIM)
  list(APPEND compressed ${file}.gz)
endforeach()
add_custom_target(compressed_documents ALL DEPENDS ${compressed})

# The licence's notice in the copyright file, below its copyright line: each
# line indented by a blank, an empty line as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n+(Permission.*)")
  message(FATAL_ERROR "LICENSE: no copyright line and permission notice")
endif()
set(SYMPACKER_COPYRIGHT "${CMAKE_MATCH_1}")
set(licence "${CMAKE_MATCH_2}")
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REGEX REPLACE "\n" "\n " SYMPACKER_LICENCE_TEXT " ${licence}")
configure_file(${PROJECT_SOURCE_DIR}/doc/copyright.in ${SYMPACKER_DOC_BUILD}/copyright @ONLY)

install(FILES ${SYMPACKER_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${SYMPACKER_DOC_BUILD}/copyright ${SYMPACKER_DOC_BUILD}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/examples/beacon.asm ${PROJECT_SOURCE_DIR}/examples/README.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
if(SYMPACKER_LINKED_STATICALLY)
  # The program needs no other package to run; lintian's check for static
  # programs is answered, with the reason, in the override.
  install(FILES ${PROJECT_SOURCE_DIR}/doc/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME sympacker)
else()
  # Linked dynamically (the sanitizer builds): the libraries it was linked with.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_PACKAGE_DESCRIPTION [=[
sympacker is a console tool for the firmware of MSK144 (meteor scatter)
beacons on PIC microcontrollers. It computes the 144 channel symbols of a
short message, with msk144code from WSJT-X where that is installed and with
its own built-in encoder, bit for bit the same, where it is not, and writes
them as the assembler include file MSK144SYMBS.INC: 18 bytes of data EEPROM
declared with the de directive as binary literals, which gpasm and MPASM
accept.
.
An example beacon for the PIC16F628A comes with it.]=])
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "wsjtx")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gputils")
set(CPACK_STRIP_FILES ON)
