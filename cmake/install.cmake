# What `cmake --install` puts under the prefix, and the packages that CPack
# makes of it: a .deb (bin/, share/man/man1/, share/doc/quorel/) and, in a
# Windows build, a zip with quorel.exe, README.md and LICENSE side by side.
include(GNUInstallDirs)

# The man page, with the version filled in.
configure_file(${PROJECT_SOURCE_DIR}/docs/quorel.1.in ${PROJECT_BINARY_DIR}/quorel.1 @ONLY)

if(WIN32)
  install(TARGETS quorel RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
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
set(CPACK_PACKAGE_VENDOR "the Quorel authors")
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
  set(CPACK_GENERATOR ZIP)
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
