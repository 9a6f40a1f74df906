# find_package(qnvfw CONFIG) from an unpacked qnvfw package: qnvfw::qnvfw is
# qnvfw.dll as an imported shared library, with the public header and the
# import library that fits the consumer's toolchain, qnvfw.lib for the
# Microsoft ABI (MSVC, clang-cl, clang for *-windows-msvc) and libqnvfw.dll.a
# for MinGW. qnvfwConfigVersion.cmake beside it takes only 32-bit consumers.
get_filename_component(_qnvfw_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)

if(NOT TARGET qnvfw::qnvfw)
  if(MSVC OR CMAKE_C_SIMULATE_ID STREQUAL "MSVC" OR CMAKE_CXX_SIMULATE_ID STREQUAL "MSVC")
    set(_qnvfw_import_library "${_qnvfw_prefix}/lib/qnvfw.lib")
  else()
    set(_qnvfw_import_library "${_qnvfw_prefix}/lib/libqnvfw.dll.a")
  endif()
  add_library(qnvfw::qnvfw SHARED IMPORTED)
  set_target_properties(qnvfw::qnvfw PROPERTIES
    IMPORTED_LOCATION "${_qnvfw_prefix}/bin/qnvfw.dll"
    IMPORTED_IMPLIB "${_qnvfw_import_library}"
    INTERFACE_INCLUDE_DIRECTORIES "${_qnvfw_prefix}/include")
  unset(_qnvfw_import_library)
endif()

unset(_qnvfw_prefix)
