# Builds one database template from its SQL source:
#   cmake -DSQLITE3=<sqlite3 tool> -DSOURCE=<file.sql> -DOUTPUT=<file.dat> -P maketemplate.cmake
# The template is written beside OUTPUT first and only renamed into place when every statement
# loaded, so a source with an error fails the build and leaves no template behind.
set(partial "${OUTPUT}.partial")
file(REMOVE "${partial}" "${OUTPUT}")
execute_process(
    COMMAND "${SQLITE3}" -bail "${partial}"
    INPUT_FILE "${SOURCE}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
    file(REMOVE "${partial}")
    message(FATAL_ERROR "${SOURCE} does not load (exit ${result}):\n${errors}${output}")
endif()
file(RENAME "${partial}" "${OUTPUT}")
