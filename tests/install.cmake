# The installed files: the man page renders without a warning (that it names
# every option is checked against the option table, in the unit test
# Options.UsageAndManPageNameEveryOption), and `cmake --install` puts the
# program, the man page and the documents under the prefix.
set(quorel_install_dir ${CMAKE_CURRENT_SOURCE_DIR}/install)

add_test(NAME install.man_warnings
  COMMAND ${CMAKE_COMMAND} -DPAGE=${PROJECT_BINARY_DIR}/quorel.1
          -P ${quorel_install_dir}/man_warnings.cmake)
set_tests_properties(install.man_warnings PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP:")

add_test(NAME install.layout
  COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/install-test
          -DVERSION=${PROJECT_VERSION} -DBINDIR=${CMAKE_INSTALL_BINDIR}
          -DMANDIR=${CMAKE_INSTALL_MANDIR} -DDOCDIR=${CMAKE_INSTALL_DOCDIR} -P ${quorel_install_dir}/layout.cmake)
