# SPDX-License-Identifier: Apache-2.0
# test_reliability: every store the build makes is checked before it is written and before
# it is given back (tests/reliability/chain_check.cpp wraps the two operations).
target_link_options(test_reliability PRIVATE
  -Wl,--wrap=_Z15DisposeEditListP8EditList
  -Wl,--wrap=_Z16WriteEdlDocumentP10EventChainP14ExportSettingsP8EditList)
# The program is run as a subprocess the way the program's own tests run it.
target_sources(test_reliability PRIVATE ${CMAKE_SOURCE_DIR}/tests/cli/program_run.cpp)
