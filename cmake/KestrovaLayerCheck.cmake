# The layer table's check of includes and QML imports, run as a script (the test "layers"):
#   cmake -DKESTROVA_SOURCE_DIR=<checkout> -P cmake/KestrovaLayerCheck.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/KestrovaLayers.cmake)
kestrova_check_layer_sources(${KESTROVA_SOURCE_DIR})
message(STATUS "layers: every include and import of src/ follows the layer table")
