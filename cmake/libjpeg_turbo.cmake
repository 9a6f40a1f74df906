# libjpeg-turbo: a static libjpeg.a with its headers, linked into the DLL
# and the native programs alike. scripts/lib/setup.sh builds one per tree
# under build/third-party and names it here. Without one, the configure
# step builds it into this build tree, once, with the same script: the
# decoder needs files that Debian's libjpeg-dev does not ship (jmemsys.h,
# jstdhuff.c), so it is built from Debian's source package.
set(QNVFW_LIBJPEG_TURBO "" CACHE PATH "libjpeg-turbo built for this tree (empty: build it into the tree)")
if(QNVFW_LIBJPEG_TURBO STREQUAL "")
  set(_qnvfw_jpeg_args "")
  if(CMAKE_TOOLCHAIN_FILE)
    list(APPEND _qnvfw_jpeg_args -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE})
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env CC=${CMAKE_C_COMPILER}
            bash ${CMAKE_SOURCE_DIR}/scripts/lib/libjpeg_turbo.sh ${CMAKE_BINARY_DIR}/third-party tree ""
            ${_qnvfw_jpeg_args}
    RESULT_VARIABLE _qnvfw_jpeg_result)
  if(NOT _qnvfw_jpeg_result EQUAL 0)
    message(FATAL_ERROR "building libjpeg-turbo from Debian's source package failed (${_qnvfw_jpeg_result}); "
                        "it needs deb-src access through apt, nasm and ninja, or give -DQNVFW_LIBJPEG_TURBO=<prefix>")
  endif()
  set(_qnvfw_jpeg ${CMAKE_BINARY_DIR}/third-party/libjpeg-turbo-tree)
  file(GLOB _qnvfw_jpeg_dsc ${CMAKE_BINARY_DIR}/third-party/src/*.dsc)
  get_filename_component(_qnvfw_jpeg_dsc "${_qnvfw_jpeg_dsc}" NAME_WLE)
  set(_qnvfw_jpeg_origin "built into this tree from Debian's source package ${_qnvfw_jpeg_dsc}")
  unset(_qnvfw_jpeg_dsc)
  unset(_qnvfw_jpeg_args)
  unset(_qnvfw_jpeg_result)
else()
  set(_qnvfw_jpeg ${QNVFW_LIBJPEG_TURBO})
  set(_qnvfw_jpeg_origin "from QNVFW_LIBJPEG_TURBO")
endif()
if(NOT EXISTS "${_qnvfw_jpeg}/lib/libjpeg.a" OR NOT EXISTS "${_qnvfw_jpeg}/include/jconfig.h")
  message(FATAL_ERROR "no libjpeg-turbo (lib/libjpeg.a, include/jconfig.h) at '${_qnvfw_jpeg}'")
endif()
file(STRINGS "${_qnvfw_jpeg}/include/jconfig.h" _qnvfw_jpeg_version REGEX "^#define LIBJPEG_TURBO_VERSION ")
string(REGEX REPLACE "^#define LIBJPEG_TURBO_VERSION +" "" _qnvfw_jpeg_version "${_qnvfw_jpeg_version}")
message(STATUS "libjpeg-turbo ${_qnvfw_jpeg_version} (LIBJPEG_TURBO_VERSION), ${_qnvfw_jpeg_origin}: ${_qnvfw_jpeg}")
# The package's notices come from the same copy.
set(QNVFW_LIBJPEG_TURBO_PREFIX ${_qnvfw_jpeg})
add_library(libjpeg_turbo STATIC IMPORTED)
set_target_properties(libjpeg_turbo PROPERTIES
  IMPORTED_LOCATION ${_qnvfw_jpeg}/lib/libjpeg.a
  INTERFACE_INCLUDE_DIRECTORIES ${_qnvfw_jpeg}/include)
unset(_qnvfw_jpeg)
unset(_qnvfw_jpeg_origin)
unset(_qnvfw_jpeg_version)
