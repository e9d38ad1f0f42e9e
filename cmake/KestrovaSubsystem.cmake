# kestrova_add_subsystem(FOLDER LINKS lib ...): the static library kestrova_<FOLDER> of every .cpp and .h
# in the calling folder, picked up by pattern so the subsystem can grow there; an interface library
# while the folder holds no source yet.
function(kestrova_add_subsystem folder)
  cmake_parse_arguments(S "" "" "LINKS" ${ARGN})
  set(target kestrova_${folder})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${target} STATIC ${sources})
    kestrova_target_defaults(${target})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${S_LINKS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${S_LINKS})
  endif()
endfunction()
