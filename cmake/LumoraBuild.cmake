# Build helpers shared by the source and test folders.

# lmr_add_source_dirs(<dirs...>): every listed folder must have a CMakeLists.txt. A folder that is
# listed but missing fails configuration instead of silently dropping a library from the build.
function(lmr_add_source_dirs)
  foreach(dir IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      message(FATAL_ERROR "Build folder '${CMAKE_CURRENT_SOURCE_DIR}/${dir}' is listed but has no CMakeLists.txt; "
                          "restore it or remove it from the list in ${CMAKE_CURRENT_LIST_FILE}.")
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()

# lmr_check_link_targets(): run after every folder is added. Each library our targets link by a bare
# name must be a target of this build: a folder dropped from the lists (or a renamed library) fails
# configuration here with the names, instead of a link error later or a silently smaller build.
function(lmr_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    lmr_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(lmr_check_link_targets)
  lmr_collect_targets(${PROJECT_SOURCE_DIR} targets)
  set(problems)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    set(items)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(items ${target} LINK_LIBRARIES)
    endif()
    get_target_property(interface_items ${target} INTERFACE_LINK_LIBRARIES)
    foreach(item IN LISTS items interface_items)
      # Imported (Qt5::Core), generator expressions, options and paths are not ours to check.
      if(item MATCHES "(::|^\\$<|^-|/|NOTFOUND$)" OR item STREQUAL "" OR TARGET ${item})
        continue()
      endif()
      if(item MATCHES "^(lmr|lumessage|lumora|lmrui|qe)")
        list(APPEND problems "${target} -> ${item}")
      endif()
    endforeach()
  endforeach()
  if(problems)
    list(REMOVE_DUPLICATES problems)
    string(REPLACE ";" "\n  " text "${problems}")
    message(FATAL_ERROR "Libraries that no folder of the build defines (is a folder missing from "
                        "LMR_SOURCE_DIRS or LMR_TEST_DIRS?):\n  ${text}")
  endif()
endfunction()
