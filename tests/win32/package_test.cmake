# The release package as a developer gets it: CPack makes the two archives
# from the build tree, the release unpacks to the expected layout with a
# stripped DLL that still passes check_dll, the debug archive unpacks its
# debug information beside the DLL, and the Microsoft-ABI host builds from
# the unpacked include/ and lib/ alone and runs beside the unpacked DLL.
# Run as `cmake -DCPACK=... -DBUILD=dir -DWORK=dir -DPACKAGE=name -DOBJDUMP=...
# -DOBJECTS=a|b -DVCAM=avicap32.dll -DWINE_RUN=... -DCLANGXX=... -DLLD_LINK=...
# -DDLLTOOL=... -P package_test.cmake`.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/run_steps.cmake)

file(REMOVE_RECURSE ${WORK})
run(${CPACK} --config ${BUILD}/CPackConfig.cmake -B ${WORK})
foreach(archive ${PACKAGE}.zip ${PACKAGE}-debug.zip)
  if(NOT EXISTS ${WORK}/${archive})
    message(FATAL_ERROR "CPack made no ${archive}")
  endif()
endforeach()

file(ARCHIVE_EXTRACT INPUT ${WORK}/${PACKAGE}.zip DESTINATION ${WORK}/unpacked)
set(root ${WORK}/unpacked/${PACKAGE})
file(GLOB_RECURSE files LIST_DIRECTORIES FALSE RELATIVE ${root} ${root}/*)
list(SORT files)
set(expected
  bin/qncap.exe bin/qnvfw.dll include/qnvfw.h lib/libqnvfw.dll.a lib/qnvfw.def lib/qnvfw.lib
  share/doc/qnvfw/LICENSE share/doc/qnvfw/README.md share/doc/qnvfw/third-party/libjpeg-turbo/LICENSE.md
  share/doc/qnvfw/third-party/libjpeg-turbo/README.ijg)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "the release holds\n  ${files}\nnot\n  ${expected}")
endif()

execute_process(COMMAND ${OBJDUMP} -h ${root}/bin/qnvfw.dll OUTPUT_VARIABLE sections)
if(sections MATCHES "\\.debug_" OR NOT sections MATCHES "\\.gnu_debuglink")
  message(FATAL_ERROR "the shipped DLL is not stripped with a debug link:\n${sections}")
endif()
# Stripping rewrote the image: its header and imports are checked again.
run(${CMAKE_COMMAND} -DOBJDUMP=${OBJDUMP} -DDLL=${root}/bin/qnvfw.dll -DOBJECTS=${OBJECTS}
    -P ${CMAKE_CURRENT_LIST_DIR}/check_dll.cmake)

file(ARCHIVE_EXTRACT INPUT ${WORK}/${PACKAGE}-debug.zip DESTINATION ${WORK}/unpacked)
execute_process(COMMAND ${OBJDUMP} -h ${root}/bin/qnvfw.dll.debug OUTPUT_VARIABLE sections)
if(NOT sections MATCHES "\\.debug_info")
  message(FATAL_ERROR "the debug archive gives no debug information beside the DLL")
endif()

# A host built on the release alone, run beside its DLL and the virtual
# capture service.
run(${CMAKE_COMMAND} -DCLANGXX=${CLANGXX} -DLLD_LINK=${LLD_LINK} -DDLLTOOL=${DLLTOOL} -DINCLUDE=${root}/include
    -DQNVFW_LIB=${root}/lib/qnvfw.lib -DWORK=${WORK}/host -DOUT=${root}/bin/msvc_host.exe
    -P ${CMAKE_CURRENT_LIST_DIR}/msvc_host/build_host.cmake)
file(COPY ${VCAM} DESTINATION ${root}/bin)
run(${WINE_RUN} ${root}/bin/msvc_host.exe)
message(STATUS "${PACKAGE}.zip: layout, stripped DLL, debug archive and a host built on it checked")
