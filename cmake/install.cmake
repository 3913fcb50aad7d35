# What `cmake --install` puts under the prefix, and the packages that CPack
# makes of it: a .deb (bin/, share/man/man1/, share/doc/quorel/) and, in a
# Windows build, a zip and an installer (windows/NSIS.template.in) with
# quorel.exe, README.txt and LICENSE.txt side by side.
include(GNUInstallDirs)

# The man page, with the version filled in.
configure_file(${PROJECT_SOURCE_DIR}/docs/quorel.1.in ${PROJECT_BINARY_DIR}/quorel.1 @ONLY)

if(WIN32)
  # Beside quorel.exe: README.txt, the Windows quick start as plain text
  # (docs/windows-quickstart.md, the text of the README's Windows section;
  # the installer's copy and the zip's each say what that package does),
  # and LICENSE.txt, both with CR LF line ends for Notepad of every Windows.
  include(${PROJECT_SOURCE_DIR}/cmake/windows-readme.cmake)
  set(quorel_quickstart ${PROJECT_SOURCE_DIR}/docs/windows-quickstart.md)
  quorel_windows_readme(${quorel_quickstart} zip ${PROJECT_BINARY_DIR}/README.txt)
  quorel_windows_readme(${quorel_quickstart} installer ${PROJECT_BINARY_DIR}/README-installer.txt)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE quorel_body)
  string(REPLACE "\n" "\r\n" quorel_body "${quorel_body}")
  file(WRITE ${PROJECT_BINARY_DIR}/LICENSE.txt "${quorel_body}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${quorel_quickstart}
               ${PROJECT_SOURCE_DIR}/LICENSE)
  install(TARGETS quorel RUNTIME DESTINATION .)
  # The zip's README.txt; the installer puts its own in place of it.
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
else()
  install(TARGETS quorel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_BINARY_DIR}/quorel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# Packages only from the project's own build (the bench build includes it).
if(NOT CMAKE_SOURCE_DIR STREQUAL PROJECT_SOURCE_DIR)
  return()
endif()

set(CPACK_PACKAGE_NAME quorel)
set(CPACK_PACKAGE_VENDOR "Quorel authors")
# A placeholder address until the project has a real one.
set(CPACK_PACKAGE_CONTACT "the Quorel authors <quorel@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "convert a Molden vibrational analysis to Gaussian frequency output")
# The long text of the package description; the .deb's Description is the
# summary line, then this text.
set(CPACK_PACKAGE_DESCRIPTION "Quorel reads one Molden file that holds a vibrational analysis (geometry,
harmonic frequencies, normal-mode displacements, optional IR intensities,
optional cell) and writes one text file in the layout of a Gaussian
frequency job, so that programs that read Gaussian output (mode animators,
IR-spectrum plotters, parsers such as cclib, Open Babel, Jmol and ASE) can
show vibrations computed by any program that writes Molden files.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # The zip, and the installer when makensis is there (Debian: nsis). The
  # installer is made from windows/NSIS.template.in, a script of its own
  # (64-bit, per user or for all users, Start menu, Send To, desktop and PATH).
  find_program(QUOREL_MAKENSIS makensis)
  if(QUOREL_MAKENSIS)
    set(CPACK_GENERATOR ZIP NSIS)
  else()
    set(CPACK_GENERATOR ZIP)
  endif()
  set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/windows)
  set(CPACK_NSIS_EXECUTABLE ${QUOREL_MAKENSIS})
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt)
  set(CPACK_RESOURCE_FILE_README ${PROJECT_BINARY_DIR}/README.txt)
  set(CPACK_QUOREL_INSTALLER_README ${PROJECT_BINARY_DIR}/README-installer.txt)
  set(CPACK_QUOREL_ICON ${PROJECT_SOURCE_DIR}/windows/quorel.ico)
  set(CPACK_QUOREL_VERSION4 ${quorel_rc_version})
  string(REPLACE "," "." CPACK_QUOREL_VERSION4 "${CPACK_QUOREL_VERSION4}")
  set(CPACK_QUOREL_COPYRIGHT "${quorel_copyright}")
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # quorel_<version>_<arch>.deb
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The C++ runtime is linked in; the C library is the only dependency.
  find_program(QUOREL_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(QUOREL_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
  endif()
endif()

include(CPack)
