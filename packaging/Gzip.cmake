# Compresses INPUT into OUTPUT as Debian wants its documentation: gzip -9 without the name and
# time stamp of the input, so that the same input always gives the same bytes.
#   cmake -DINPUT=file -DOUTPUT=file.gz -P Gzip.cmake
execute_process(COMMAND gzip -9n -c "${INPUT}" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip of ${INPUT} failed")
endif()
