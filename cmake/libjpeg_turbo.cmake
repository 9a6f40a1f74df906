# libjpeg-turbo as scripts/lib/setup.sh builds it for this tree from Debian's
# source package: a static libjpeg.a with its headers, linked into the DLL
# and the native programs alike.
set(QNVFW_LIBJPEG_TURBO "" CACHE PATH "libjpeg-turbo built for this tree by scripts/lib/setup.sh")
if(NOT EXISTS "${QNVFW_LIBJPEG_TURBO}/lib/libjpeg.a")
  message(FATAL_ERROR "no libjpeg-turbo at QNVFW_LIBJPEG_TURBO='${QNVFW_LIBJPEG_TURBO}': "
                      "configure through scripts/test, which builds it")
endif()
add_library(libjpeg_turbo STATIC IMPORTED)
set_target_properties(libjpeg_turbo PROPERTIES
  IMPORTED_LOCATION ${QNVFW_LIBJPEG_TURBO}/lib/libjpeg.a
  INTERFACE_INCLUDE_DIRECTORIES ${QNVFW_LIBJPEG_TURBO}/include)
