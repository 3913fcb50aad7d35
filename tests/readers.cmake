# Reader tests: convert each input of tests/readers/cases.txt with --compat,
# and with --compat --hpmodes (tests named .hpmodes), and read the result
# back with cclib, Open Babel, Jmol, ASE and pymatgen
# (Debian's packages), comparing with the Molden data. A test skips when its reader is
# missing, except in CI (CI=true), where that is a failure.
# Run them alone with: ctest --test-dir build -L readers

# Debian's reader modules are installed for the system python3, which may
# not be the first python3 on PATH.
find_program(QUOREL_READERS_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(QUOREL_READERS_PYTHON NAMES python3)

set(quorel_readers_dir ${CMAKE_CURRENT_SOURCE_DIR}/readers)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${quorel_readers_dir}/cases.txt)
file(STRINGS ${quorel_readers_dir}/cases.txt quorel_reader_cases REGEX "^[^#]")

if(NOT QUOREL_READERS_PYTHON)
  add_test(NAME readers.python COMMAND ${CMAKE_COMMAND} -P ${quorel_readers_dir}/no_python.cmake)
  set_tests_properties(readers.python PROPERTIES LABELS readers SKIP_REGULAR_EXPRESSION "SKIP:")
  return()
endif()

foreach(case ${quorel_reader_cases})
  string(REGEX REPLACE "[ \t]+" ";" fields "${case}")
  list(POP_FRONT fields name input)
  foreach(reader cclib openbabel jmol ase pymatgen)
    add_test(NAME readers.${reader}.${name}
      COMMAND ${QUOREL_READERS_PYTHON} ${quorel_readers_dir}/readback.py ${reader}
              $<TARGET_FILE:quorel> ${PROJECT_SOURCE_DIR}/${input} --compat ${fields})
    set_tests_properties(readers.${reader}.${name} PROPERTIES
      LABELS readers SKIP_RETURN_CODE 77 TIMEOUT 300)
    add_test(NAME readers.${reader}.${name}.hpmodes
      COMMAND ${QUOREL_READERS_PYTHON} ${quorel_readers_dir}/readback.py ${reader}
              $<TARGET_FILE:quorel> ${PROJECT_SOURCE_DIR}/${input} --compat --hpmodes ${fields})
    set_tests_properties(readers.${reader}.${name}.hpmodes PROPERTIES
      LABELS readers SKIP_RETURN_CODE 77 TIMEOUT 300)
  endforeach()
endforeach()

# The thermochemistry of --compat --thermo: each input of thermo_cases.txt
# read back by cclib, Open Babel and pymatgen (which must still read what
# they read without --thermo) and by the lines GoodVibes and overreact take,
# against the thermochemistry thermo.py computes itself; and every Molden
# file of the shared samples, when the folder is there (beside the project,
# as CI has it).
set(QUOREL_SHARED_SAMPLES ${PROJECT_SOURCE_DIR}/../shared/molden-samples
    CACHE PATH "The shared Molden samples for the thermochemistry reader tests")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${quorel_readers_dir}/thermo_cases.txt)
file(STRINGS ${quorel_readers_dir}/thermo_cases.txt quorel_thermo_cases REGEX "^[^#]")
foreach(reader cclib openbabel pymatgen lines)
  foreach(case ${quorel_thermo_cases})
    string(REGEX REPLACE "[ \t]+" ";" fields "${case}")
    list(POP_FRONT fields name input sigma)
    add_test(NAME readers.thermo.${reader}.${name}
      COMMAND ${QUOREL_READERS_PYTHON} ${quorel_readers_dir}/thermo.py ${reader}
              $<TARGET_FILE:quorel> ${PROJECT_SOURCE_DIR}/${input} ${sigma} ${fields})
    set_tests_properties(readers.thermo.${reader}.${name} PROPERTIES
      LABELS readers SKIP_RETURN_CODE 77 TIMEOUT 300)
  endforeach()
  add_test(NAME readers.thermo.${reader}.shared_samples
    COMMAND ${QUOREL_READERS_PYTHON} ${quorel_readers_dir}/thermo.py ${reader}
            $<TARGET_FILE:quorel> --samples ${QUOREL_SHARED_SAMPLES})
  set_tests_properties(readers.thermo.${reader}.shared_samples PROPERTIES
    LABELS readers SKIP_RETURN_CODE 77 TIMEOUT 600)
endforeach()

# The README's readers table is what the readers do with both layouts.
add_test(NAME readers.readme_table
  COMMAND ${QUOREL_READERS_PYTHON} ${quorel_readers_dir}/table.py
          $<TARGET_FILE:quorel> ${PROJECT_SOURCE_DIR}/README.md)
set_tests_properties(readers.readme_table PROPERTIES
  LABELS readers SKIP_RETURN_CODE 77 TIMEOUT 600)

# The script that draws the README's picture still works (into the build tree).
add_test(NAME readers.jmol_picture
  COMMAND bash ${PROJECT_SOURCE_DIR}/docs/jmol-mode-picture.sh
          $<TARGET_FILE:quorel> ${CMAKE_CURRENT_BINARY_DIR}/co2-bend.png)
set_tests_properties(readers.jmol_picture PROPERTIES
  LABELS readers SKIP_RETURN_CODE 77 TIMEOUT 300)
