# The direction of the layers: a source of a folder's library that includes
# a header of a folder it may not use does not build, and one that includes
# what it may use does. Each case is a one-line source built on its own
# (outside the default build) with that library's include roots.
if(NOT quorel_layers_checked)
  return() # no symbolic links on this system: nothing is checked
endif()
set(quorel_layer_refused
  "quorel_molden gaussian_log/fields.h"
  "quorel_molden os/os.h"
  "quorel_molden driver/options.h"
  "quorel_gaussian_log molden/lines.h"
  "quorel_gaussian_log os/read.h"
  "quorel_os molden/lines.h"
  "quorel_common model/model.h"
  "quorel_model common/fail.h"
  "quorel_analysis os/os.h"
  "quorel_analysis molden/lines.h"
  "quorel_molden analysis/masses.h"
)
set(quorel_layer_allowed
  "quorel_molden model/model.h"
  "quorel_molden common/fail.h"
  "quorel_molden os/read.h"
  "quorel_gaussian_log model/model.h"
  "quorel_gaussian_log common/fail.h"
  "quorel_driver molden/geometry.h"
  "quorel_driver os/os.h"
  "quorel_analysis model/model.h"
  "quorel_driver analysis/normal_modes.h"
)

function(quorel_layer_case kind row)
  separate_arguments(row)
  list(GET row 0 lib)
  list(GET row 1 header)
  string(REGEX REPLACE "[/.]" "_" stem "${lib}_${header}")
  set(src ${CMAKE_CURRENT_BINARY_DIR}/layers/${stem}.cpp)
  file(WRITE ${src} "#include \"${header}\"\n")
  add_library(layer_${stem} OBJECT EXCLUDE_FROM_ALL ${src})
  target_link_libraries(layer_${stem} PRIVATE ${lib})
  string(REPLACE "quorel_" "" folder ${lib})
  add_test(NAME layers.${folder}.${kind}.${header}
    COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --target layer_${stem})
  # Builds in the one build tree, one at a time.
  set_tests_properties(layers.${folder}.${kind}.${header} PROPERTIES RESOURCE_LOCK quorel_build_tree)
  if(kind STREQUAL "refused")
    # Refused for the header, not for anything else.
    string(REPLACE "." "\\." pattern ${header})
    set_tests_properties(layers.${folder}.${kind}.${header} PROPERTIES
      PASS_REGULAR_EXPRESSION "${pattern}['’]?:? (No such file|file not found)")
  endif()
endfunction()

foreach(row ${quorel_layer_refused})
  quorel_layer_case(refused "${row}")
endforeach()
foreach(row ${quorel_layer_allowed})
  quorel_layer_case(allowed "${row}")
endforeach()
