# SPDX-License-Identifier: MIT
# Registers the short fuzz run (label "fuzz"). It configures and builds a second tree with
# clang under the build folder, so its first run takes a few minutes; it is skipped with a
# message when clang or libFuzzer is missing.
add_test(NAME fuzz.short-run
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/run-fuzzers.sh ${PROJECT_SOURCE_DIR}
                 ${CMAKE_BINARY_DIR}/fuzz 5)
set_tests_properties(fuzz.short-run PROPERTIES LABELS fuzz SKIP_RETURN_CODE 77 TIMEOUT 1800
                     RUN_SERIAL TRUE)
