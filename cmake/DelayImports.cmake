# palvor_delay_imports(<target> <library>...): the target binds the named
# system libraries on their first call instead of at process start. Its link
# finds a delay-load import library of the same name first, so every use of
# -l<library> in the libraries it links takes it.
function(palvor_delay_imports target)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_delayed)
  set(outputs)
  foreach(library IN LISTS ARGN)
    find_library(PALVOR_IMPORT_LIB_${library} NAMES lib${library}.a REQUIRED NO_CACHE)
    set(output ${dir}/lib${library}.a)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DDLLTOOL=${CMAKE_DLLTOOL}
              -DIMPORT_LIB=${PALVOR_IMPORT_LIB_${library}} -DOUTPUT=${output}
              -P ${CMAKE_SOURCE_DIR}/cmake/MakeDelayImportLib.cmake
      DEPENDS ${PALVOR_IMPORT_LIB_${library}} ${CMAKE_SOURCE_DIR}/cmake/MakeDelayImportLib.cmake
      VERBATIM)
    list(APPEND outputs ${output})
  endforeach()
  add_custom_target(${target}_delayed_imports DEPENDS ${outputs})
  add_dependencies(${target} ${target}_delayed_imports)
  target_link_directories(${target} BEFORE PRIVATE ${dir})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${outputs})
endfunction()
