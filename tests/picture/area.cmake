# SPDX-License-Identifier: Apache-2.0
# test_picture: the pictures are parsed with expat and rendered by headless Chromium to PNG,
# read with libpng; the program is run as a subprocess the way the program's own tests run it.
find_package(EXPAT REQUIRED)
find_package(PNG REQUIRED)
target_link_libraries(test_picture PRIVATE EXPAT::EXPAT PNG::PNG)
target_sources(test_picture PRIVATE ${CMAKE_SOURCE_DIR}/tests/cli/program_run.cpp)
