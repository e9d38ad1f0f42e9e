# kestrova_add_subsystem(<name>
#     [DIRS <dir> ...]          source folders, relative to the calling one (default: the calling one)
#     [EXCLUDE <file> ...]      files there that are no part of the library (the program's main.cpp)
#     [LINKS <lib> ...]         linked PRIVATE: what the folder's sources use
#     [PUBLIC_LINKS <lib> ...]  linked PUBLIC: only what the folder's headers expose to their includers
#     [QML URI <uri> [IMPORTS <uri> ...] [DEPENDENCIES <uri> ...] [RESOURCES <file> ...]])
#
# The library kestrova_<name> of every .cpp and .h in its folder, picked up by pattern so the folder can
# grow without edits here (re-run the configure step); an interface library while nothing needs
# compiling. Every folder of src/ is one call, listed in cmake/KestrovaLayers.cmake.
#
# With QML the library is also the QML module <uri> of every .qml in the folder (and in DIRS). A file that says
# `pragma Singleton` is registered as a singleton. IMPORTS are the modules an importer of this one gets
# too, DEPENDENCIES the modules its files import besides; every `import Kestrova.…` of the folder's files
# must be one of them, and each of ours is linked with its plugin, so the layer check sees views too.
# RESOURCES join the module's resource folder (:/Kestrova/<Name>/…) under their QT_RESOURCE_ALIAS.
function(kestrova_add_subsystem name)
  cmake_parse_arguments(PARSE_ARGV 1 S "" "" "DIRS;EXCLUDE;LINKS;PUBLIC_LINKS;QML")
  if(S_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kestrova_add_subsystem(${name}): unknown arguments ${S_UNPARSED_ARGUMENTS}")
  endif()
  set(target kestrova_${name})
  if(NOT S_DIRS)
    set(S_DIRS .)
  endif()

  set(patterns "")
  foreach(dir IN LISTS S_DIRS)
    get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND patterns ${dir}/*.cpp ${dir}/*.h)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  foreach(file IN LISTS S_EXCLUDE)
    get_filename_component(file ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT file IN_LIST sources)
      message(FATAL_ERROR "kestrova_add_subsystem(${name}): EXCLUDE names ${file}, which is none of its sources")
    endif()
    list(REMOVE_ITEM sources ${file})
  endforeach()

  if(S_QML)
    _kestrova_add_qml_module(${target} ${S_QML})
  else()
    _kestrova_needs_compiling(compiles "${sources}")
    if(compiles)
      add_library(${target} STATIC ${sources})
    endif()
  endif()

  if(TARGET ${target})
    _kestrova_rerun_automoc_on_new_sources(${target} "${sources}")
    kestrova_target_defaults(${target})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PRIVATE ${S_LINKS} PUBLIC ${S_PUBLIC_LINKS})
    # Qt's type registration includes each QML type's header by its bare name.
    if(S_QML)
      target_include_directories(${target} PRIVATE ${S_DIRS})
    endif()
  else()
    # Headers only: every include of them is an include of what they include.
    add_library(${target} INTERFACE)
    target_sources(${target} INTERFACE ${sources})
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${S_LINKS} ${S_PUBLIC_LINKS})
  endif()
endfunction()

# Under Ninja, automoc reruns only when a header it already read changes, so a header that joins the
# folder by pattern would get no meta-object (and a QML type in it no place in the module's type
# description) in a build folder made before it. The configure step that the pattern triggers therefore
# drops automoc's stamp whenever the folder's list of sources changed.
function(_kestrova_rerun_automoc_on_new_sources target sources)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(previous "")
  if(EXISTS ${list_file})
    file(READ ${list_file} previous)
  endif()
  if(NOT previous STREQUAL "${sources}")
    file(WRITE ${list_file} "${sources}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# Headers alone need compiling when moc has to write their meta-objects.
function(_kestrova_needs_compiling out sources)
  foreach(file IN LISTS sources)
    if(file MATCHES "\\.cpp$")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    file(STRINGS ${file} meta REGEX "^[ \t]*(Q_OBJECT|Q_GADGET|Q_NAMESPACE)")
    if(meta)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# The QML part of kestrova_add_subsystem; `sources` comes from the caller's scope.
function(_kestrova_add_qml_module target)
  cmake_parse_arguments(PARSE_ARGV 1 Q "" "URI" "IMPORTS;DEPENDENCIES;RESOURCES")
  if(NOT Q_URI OR Q_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${target}: QML takes URI <uri> [IMPORTS …] [DEPENDENCIES …] [RESOURCES …]")
  endif()
  string(REPLACE "." "/" module_path ${Q_URI})
  # The views of every source folder (`S_DIRS` comes from the caller's scope too).
  set(qml_patterns "")
  foreach(dir IN LISTS S_DIRS)
    get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND qml_patterns ${dir}/*.qml)
  endforeach()
  file(GLOB qml_files RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${qml_patterns})
  # A view in a subfolder (DIRS) joins the module's own folder, so the module's views find each other.
  foreach(file IN LISTS qml_files)
    if(file MATCHES "/")
      get_filename_component(alias ${file} NAME)
      set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${alias})
    endif()
  endforeach()

  set(declared ${Q_URI} ${Q_IMPORTS} ${Q_DEPENDENCIES})
  foreach(file IN LISTS qml_files)
    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${file} pragma REGEX "^pragma Singleton")
    if(pragma)
      set_source_files_properties(${file} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
    endif()
    # A module the program never links is missing only when a view is first shown, so say it here.
    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${file} imports REGEX "^import Kestrova\\.")
    foreach(line IN LISTS imports)
      string(REGEX MATCH "Kestrova\\.[A-Za-z0-9_.]+" uri "${line}")
      if(NOT uri IN_LIST declared)
        file(RELATIVE_PATH where ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${file})
        message(FATAL_ERROR "${where} imports ${uri}, which ${target} does not declare: add it to the "
          "folder's QML IMPORTS or DEPENDENCIES.")
      endif()
    endforeach()
  endforeach()

  set(module_options "")
  if(Q_IMPORTS)
    list(APPEND module_options IMPORTS ${Q_IMPORTS})
  endif()
  # Qt Quick's own types (colours, fonts, item models) come to the QML tools through it.
  list(APPEND module_options DEPENDENCIES QtQuick QtQml.Models ${Q_DEPENDENCIES})
  qt_add_library(${target} STATIC)
  qt_add_qml_module(${target}
    URI ${Q_URI}
    VERSION 1.0
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${module_path}
    ${module_options}
    QML_FILES ${qml_files}
    SOURCES ${sources})
  if(Q_RESOURCES)
    qt_add_resources(${target} ${target}_extra PREFIX /${module_path} FILES ${Q_RESOURCES})
  endif()

  # Our modules come with their plugins, which the program imports.
  foreach(uri IN LISTS Q_IMPORTS Q_DEPENDENCIES)
    if(uri MATCHES "^Kestrova\\.")
      get_property(module_target GLOBAL PROPERTY KESTROVA_QML_MODULE_${uri})
      if(NOT module_target)
        message(FATAL_ERROR "${target} imports ${uri}, which no folder added before it provides.")
      endif()
      target_link_libraries(${target} PRIVATE ${module_target} ${module_target}plugin)
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY KESTROVA_QML_MODULE_${Q_URI} ${target})
  set_property(GLOBAL APPEND PROPERTY KESTROVA_QML_MODULES ${Q_URI})
endfunction()

# kestrova_qml_plugins: every QML module of src/ with its plugin, and the generated header
# "app/QmlPlugins.h" that imports them all. The program's views import each other's modules, so a program
# that shows them (kestrova, kestrova-shot, the dashboard's view tests) links this and includes the header
# in one of its sources; a module added to a folder joins by itself. Called once all folders are added.
function(kestrova_add_qml_plugins_target)
  get_property(uris GLOBAL PROPERTY KESTROVA_QML_MODULES)
  add_library(kestrova_qml_plugins INTERFACE)
  set(imports "")
  foreach(uri IN LISTS uris)
    get_property(module_target GLOBAL PROPERTY KESTROVA_QML_MODULE_${uri})
    target_link_libraries(kestrova_qml_plugins INTERFACE ${module_target} ${module_target}plugin)
    string(REPLACE "." "_" plugin_class ${uri})
    string(APPEND imports "Q_IMPORT_QML_PLUGIN(${plugin_class}Plugin)\n")
  endforeach()
  set(header_dir ${CMAKE_BINARY_DIR}/generated)
  file(CONFIGURE OUTPUT ${header_dir}/app/QmlPlugins.h @ONLY CONTENT
"// Generated from the QML modules of src/ (cmake/KestrovaSubsystem.cmake). Include it in one source.
#pragma once

#include <QQmlEngineExtensionPlugin>

@imports@")
  target_include_directories(kestrova_qml_plugins INTERFACE ${header_dir})
endfunction()
