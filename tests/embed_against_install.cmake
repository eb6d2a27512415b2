# Installs velmot into a fresh prefix, builds examples/embed against the
# installed package (find_package(velmot)), runs it on the sources and
# compares each line it prints with the bytes of `velmot FILE -bin -0`.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DCXX=... [-DTOOLCHAIN=...]
#         [-DEMULATOR=...] [-DLINK_FLAGS=...] -DSOURCES=a.s;b.s -P embed_against_install.cmake
cmake_minimum_required(VERSION 3.20)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
foreach(installed include/velmot/velmot.h bin/velmot)
  if(NOT EXISTS "${prefix}/${installed}")
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

set(configure ${CMAKE_COMMAND} -S "${SOURCE_DIR}/examples/embed" -B "${WORK_DIR}/build"
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release)
if(TOOLCHAIN)
  list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()
if(LINK_FLAGS)
  list(APPEND configure "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
endif()
run(${configure})
run(${CMAKE_COMMAND} --build "${WORK_DIR}/build")

# The command's image of each source, as upper-case hexadecimal digits.
set(expected "")
set(index 0)
foreach(source ${SOURCES})
  set(dir "${WORK_DIR}/command${index}")
  file(MAKE_DIRECTORY "${dir}")
  execute_process(COMMAND ${EMULATOR} "${BUILD_DIR}/velmot" "${source}" -bin -0 WORKING_DIRECTORY "${dir}"
                  RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "velmot ${source} -bin -0 failed (${status})")
  endif()
  file(READ "${dir}/code.bin" bytes HEX)
  string(TOUPPER "${bytes}" bytes)
  if(bytes STREQUAL "")
    message(FATAL_ERROR "velmot ${source} -bin -0 wrote an empty image")
  endif()
  string(APPEND expected "${bytes}\n")
  math(EXPR index "${index} + 1")
endforeach()

run(${EMULATOR} "${WORK_DIR}/build/embed" ${SOURCES})
if(NOT run_output STREQUAL expected)
  message(FATAL_ERROR "embed printed\n${run_output}\nthe command's images are\n${expected}")
endif()
message(STATUS "embed gives the command's images")
