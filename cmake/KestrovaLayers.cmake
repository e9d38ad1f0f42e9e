# The folders of src/ by layer, lowest first, in the order they are added. This table is the rule:
#
#   platform ← core ← ui ← features ← app
#
# A folder links, includes and imports only folders of lower layers. Within the feature and app layers a
# folder may also use one listed before it in its row, never one after it, so no two folders depend on
# each other. A primitive that a lower folder draws with lives in that lower folder (the arcade shapes in
# ui/arcade, a series' trend in core), however high the subsystem the primitive belongs to. The stand-ins
# (the platform's fakes) are for tests and benchmarks only: being the top row, no folder can use them.
#
# The configure step checks every folder's links (kestrova_check_layers) and every #include and QML import
# in src/ (kestrova_check_layer_sources); the test "layers" checks the sources again, so an include added
# since the last configure is caught too.
#
# Each entry is a path under src/; its library is kestrova_<last path part>, or the name after ":".
set(KESTROVA_LAYER_TABLE
  # layer      | folders
  "platform    | platform"
  "core        | core"
  "ui          | ui"
  "features    | hardware disks overview network storage cleanup onboarding aiusage aiusage_views
                 health alerts benchmark progression benchmark_views fleet tracer menubar"
  "app         | app app/dashboard"
  "stand-ins   | platform/fake:platform_fake"
)
# The layers whose folders may use earlier folders of the same row.
set(KESTROVA_LAYERS_LINKING_SIDEWAYS features app)

# KESTROVA_FOLDERS (paths under src/, in table order) and, per library name, its layer and position.
set(KESTROVA_FOLDERS "")
set(KESTROVA_FOLDER_NAMES "")
set(_layer_index 0)
set(_position 0)
foreach(row IN LISTS KESTROVA_LAYER_TABLE)
  string(REGEX REPLACE "[ \t\r\n]+" ";" _cells "${row}")
  list(REMOVE_ITEM _cells "")
  list(POP_FRONT _cells _layer _bar)
  foreach(entry IN LISTS _cells)
    string(REPLACE ":" ";" _parts "${entry}")
    list(GET _parts 0 _path)
    list(LENGTH _parts _count)
    if(_count GREATER 1)
      list(GET _parts 1 _name)
    else()
      get_filename_component(_name "${_path}" NAME)
    endif()
    list(APPEND KESTROVA_FOLDERS ${_path})
    list(APPEND KESTROVA_FOLDER_NAMES ${_name})
    set(KESTROVA_FOLDER_LAYER_${_name} ${_layer})
    set(KESTROVA_FOLDER_LAYER_INDEX_${_name} ${_layer_index})
    set(KESTROVA_FOLDER_POSITION_${_name} ${_position})
    math(EXPR _position "${_position} + 1")
  endforeach()
  math(EXPR _layer_index "${_layer_index} + 1")
endforeach()

# The folder a linked target belongs to: kestrova_<name> itself, or a target Qt made for it
# (kestrova_<name>plugin, kestrova_<name>_resources_1, …); the longest name wins (platform_fake over
# platform). Empty when the target is no folder's.
function(_kestrova_folder_of_target target out)
  set(best "")
  foreach(name IN LISTS KESTROVA_FOLDER_NAMES)
    if(target STREQUAL "kestrova_${name}" OR target MATCHES "^kestrova_${name}(plugin|_)")
      string(LENGTH "${name}" length)
      string(LENGTH "${best}" best_length)
      if(length GREATER best_length)
        set(best ${name})
      endif()
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# Whether folder `name` may use folder `other`: TRUE, or the reason it may not.
function(_kestrova_may_use name other out)
  set(layer ${KESTROVA_FOLDER_LAYER_${name}})
  set(other_layer ${KESTROVA_FOLDER_LAYER_${other}})
  if(other STREQUAL name OR KESTROVA_FOLDER_LAYER_INDEX_${other} LESS KESTROVA_FOLDER_LAYER_INDEX_${name})
    set(${out} TRUE PARENT_SCOPE)
  elseif(layer STREQUAL other_layer AND layer IN_LIST KESTROVA_LAYERS_LINKING_SIDEWAYS
         AND KESTROVA_FOLDER_POSITION_${other} LESS KESTROVA_FOLDER_POSITION_${name})
    set(${out} TRUE PARENT_SCOPE)
  elseif(layer STREQUAL other_layer)
    set(${out} "both are in the ${layer} layer and ${other} does not come before ${name} there" PARENT_SCOPE)
  else()
    set(${out} "${other} is in the ${other_layer} layer, which is not below ${name}'s ${layer} layer"
      PARENT_SCOPE)
  endif()
endfunction()

# Reads what every folder's library links, however it was linked, and stops the configure at the first
# link that breaks the table above.
function(kestrova_check_layers)
  foreach(name IN LISTS KESTROVA_FOLDER_NAMES)
    set(target kestrova_${name})
    if(NOT TARGET ${target})
      message(FATAL_ERROR "The layer table names the folder ${name}, which defines no library ${target}.")
    endif()
    get_target_property(type ${target} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${target} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    string(REGEX MATCHALL "kestrova_[A-Za-z0-9_]+" linked "${links}")
    list(REMOVE_DUPLICATES linked)
    foreach(other_target IN LISTS linked)
      _kestrova_folder_of_target(${other_target} other)
      if(other STREQUAL "")
        message(FATAL_ERROR "Folder ${name} links ${other_target}, which belongs to no folder of the layer "
          "table (cmake/KestrovaLayers.cmake).")
      endif()
      _kestrova_may_use(${name} ${other} allowed)
      if(NOT allowed STREQUAL "TRUE")
        message(FATAL_ERROR "Folder ${name} links folder ${other} (${other_target}), but ${allowed}. "
          "Folders link only lower layers (cmake/KestrovaLayers.cmake); move what both need down a layer.")
      endif()
    endforeach()
  endforeach()
endfunction()

# The folder a path under src/ belongs to (a file, or an #include's path): the longest folder path it
# starts with (app/dashboard/… is dashboard's, app/… app's). Empty when it is no folder's.
function(_kestrova_folder_of_path path out)
  set(best "")
  set(best_length 0)
  foreach(folder name IN ZIP_LISTS KESTROVA_FOLDERS KESTROVA_FOLDER_NAMES)
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${path}" 0 ${length} start)
    if(start STREQUAL "${folder}/" AND length GREATER best_length)
      set(best ${name})
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# Reads every #include "…" of the .h and .cpp files and every `import Kestrova.…` of the .qml files under
# source_dir/src, and stops at the end with every one that breaks the table above. A QML module belongs to
# the folder whose CMakeLists.txt declares its URI.
function(kestrova_check_layer_sources source_dir)
  foreach(folder name IN ZIP_LISTS KESTROVA_FOLDERS KESTROVA_FOLDER_NAMES)
    set(list_file ${source_dir}/src/${folder}/CMakeLists.txt)
    if(EXISTS ${list_file})
      file(READ ${list_file} text)
      if(text MATCHES "QML[ \t\r\n]+URI[ \t\r\n]+(Kestrova[A-Za-z0-9_.]*)")
        set(_module_folder_${CMAKE_MATCH_1} ${name})
      endif()
      # Files left out of the library (the program's main.cpp) sit above every folder.
      if(text MATCHES "EXCLUDE(([ \t\r\n]+[A-Za-z0-9_/-]+\\.[a-z]+)+)")
        string(REGEX MATCHALL "[A-Za-z0-9_/-]+\\.[a-z]+" excluded "${CMAKE_MATCH_1}")
        foreach(file IN LISTS excluded)
          set(_program_file_${folder}/${file} TRUE)
        endforeach()
      endif()
    endif()
  endforeach()

  file(GLOB_RECURSE files RELATIVE ${source_dir}/src ${source_dir}/src/*.h ${source_dir}/src/*.cpp
    ${source_dir}/src/*.qml)
  list(SORT files)
  set(breaks "")
  foreach(file IN LISTS files)
    _kestrova_folder_of_path(${file} name)
    if(name STREQUAL "" OR _program_file_${file})
      continue()
    endif()
    if(file MATCHES "\\.qml$")
      file(STRINGS ${source_dir}/src/${file} lines REGEX "^import[ \t]+Kestrova")
    else()
      file(STRINGS ${source_dir}/src/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    endif()
    foreach(line IN LISTS lines)
      if(line MATCHES "^import[ \t]+(Kestrova[A-Za-z0-9_.]*)")
        set(used "import ${CMAKE_MATCH_1}")
        set(other "${_module_folder_${CMAKE_MATCH_1}}")
        if(other STREQUAL "")
          list(APPEND breaks "src/${file}: ${used}, a module no folder of the table declares")
          continue()
        endif()
      elseif(line MATCHES "include[ \t]*\"([^\"]+)\"")
        set(used "#include \"${CMAKE_MATCH_1}\"")
        _kestrova_folder_of_path("${CMAKE_MATCH_1}" other)
        if(other STREQUAL "")
          continue() # a file beside it, or one the build generates outside src/
        endif()
      else()
        continue()
      endif()
      _kestrova_may_use(${name} ${other} allowed)
      if(NOT allowed STREQUAL "TRUE")
        list(APPEND breaks "src/${file}: ${used}, but ${allowed}")
      endif()
    endforeach()
  endforeach()
  if(breaks)
    list(JOIN breaks "\n  " text)
    message(FATAL_ERROR "Includes and imports that break the layer table (cmake/KestrovaLayers.cmake); "
      "move what both folders need down a layer:\n  ${text}")
  endif()
endfunction()
