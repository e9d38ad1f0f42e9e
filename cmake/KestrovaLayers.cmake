# The folders of src/ by layer, lowest first, in the order they are added. This table is the rule:
#
#   platform ← core ← carve-outs ← ui ← shared views ← features ← app
#
# A folder links only folders of lower layers. Within the feature and app layers a folder may also link
# one listed before it in its row, never one after it, so no two folders depend on each other.
# The carve-outs are primitives that belong to a higher subsystem but that a lower folder draws with (the
# kit's arcade shapes, its trend arrows, its core-load bands, the storage legend's wrapping row): each is a
# library of its own inside the higher folder that links nothing above core, so ui and the feature folders
# listed before the owner may use it. The shared views are the same for views that the features draw with
# (the app shell's icon view): each links nothing above ui. The stand-ins (the platform's fakes) are for
# tests and benchmarks only: being the top row, no folder can link them.
#
# Each entry is a path under src/; its library is kestrova_<last path part>, or the name after ":".
set(KESTROVA_LAYER_TABLE
  # layer      | folders
  "platform    | platform"
  "core        | core"
  "carve-outs  | tracer/trend progression/arcade overview/coreload benchmark_views/flowrow cleanup/grading
                 onboarding/palette"
  "ui          | ui"
  "shared-views | app/appicon"
  "features    | hardware disks overview network storage cleanup onboarding aiusage aiusage_views
                 health alerts benchmark progression benchmark_views fleet tracer menubar"
  "app         | app app/dashboard"
  "stand-ins   | platform/fake:platform_fake"
)
# The layers whose folders may link earlier folders of the same row.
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
      if(other STREQUAL name)
        continue()
      endif()
      if(other STREQUAL "")
        message(FATAL_ERROR "Folder ${name} links ${other_target}, which belongs to no folder of the layer "
          "table (cmake/KestrovaLayers.cmake).")
      endif()
      set(layer ${KESTROVA_FOLDER_LAYER_${name}})
      set(other_layer ${KESTROVA_FOLDER_LAYER_${other}})
      if(KESTROVA_FOLDER_LAYER_INDEX_${other} LESS KESTROVA_FOLDER_LAYER_INDEX_${name})
        continue()
      endif()
      if(layer STREQUAL other_layer AND layer IN_LIST KESTROVA_LAYERS_LINKING_SIDEWAYS
         AND KESTROVA_FOLDER_POSITION_${other} LESS KESTROVA_FOLDER_POSITION_${name})
        continue()
      endif()
      if(layer STREQUAL other_layer)
        set(why "both are in the ${layer} layer and ${other} does not come before ${name} there")
      else()
        set(why "${other} is in the ${other_layer} layer, which is not below ${name}'s ${layer} layer")
      endif()
      message(FATAL_ERROR "Folder ${name} links folder ${other} (${other_target}), but ${why}. "
        "Folders link only lower layers (cmake/KestrovaLayers.cmake); move what both need down a layer.")
    endforeach()
  endforeach()
endfunction()
