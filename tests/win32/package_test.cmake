# The release package as a developer gets it: CPack makes the two archives
# from the build tree, the release unpacks to the expected layout with a
# stripped DLL that still passes check_dll and a stripped test camera, its
# pages name no path of the repository and every link in them leads to a
# file of the package, the debug archive unpacks its debug information
# beside the DLL, and the Microsoft-ABI host builds from the unpacked
# include/ and lib/ alone and runs beside the unpacked DLL and test camera,
# and so does the example host, built through the CMake package.
# Run as `cmake -DCPACK=... -DBUILD=dir -DSOURCE=dir -DWORK=dir -DPACKAGE=name
# -DOBJDUMP=... -DOBJECTS=a|b -DWINE_RUN=... -DCLANG=... -DCLANGXX=... -DLLD_LINK=...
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
file(GLOB images RELATIVE ${SOURCE}/docs ${SOURCE}/docs/images/*.png)
list(TRANSFORM images PREPEND share/doc/qnvfw/)
set(expected
  bin/qncap.exe bin/qnvfw.dll examples/capture/CMakeLists.txt examples/capture/capture.c
  examples/list-drivers/CMakeLists.txt examples/list-drivers/list_drivers.c examples/load-at-run-time/CMakeLists.txt
  examples/load-at-run-time/load_at_run_time.c examples/upright/CMakeLists.txt examples/upright/upright.c
  include/qnvfw.h lib/cmake/qnvfw/qnvfwConfig.cmake lib/cmake/qnvfw/qnvfwConfigVersion.cmake lib/libqnvfw.dll.a
  lib/pkgconfig/qnvfw.pc lib/qnvfw.def lib/qnvfw.lib share/doc/qnvfw/CHANGELOG.md share/doc/qnvfw/LICENSE
  share/doc/qnvfw/README.md ${images} share/doc/qnvfw/test-camera.md
  share/doc/qnvfw/third-party/libjpeg-turbo/LICENSE.md share/doc/qnvfw/third-party/libjpeg-turbo/README.ijg
  test-camera/avicap32.dll test-camera/vcam.h)
list(SORT expected)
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
execute_process(COMMAND ${OBJDUMP} -h ${root}/test-camera/avicap32.dll OUTPUT_VARIABLE sections)
if(sections MATCHES "\\.debug_")
  message(FATAL_ERROR "the test camera is shipped with its debug information")
endif()
file(STRINGS ${root}/test-camera/avicap32.dll description ENCODING UTF-16LE REGEX "test camera")
if(NOT description MATCHES "not a system file")
  message(FATAL_ERROR "the test camera's version resource does not say what it is: '${description}'")
endif()

# The pages are read in the package, not in the repository: they name none
# of its folders, and their links lead to files beside them.
file(GLOB pages ${root}/share/doc/qnvfw/*.md)
foreach(page ${pages})
  file(READ ${page} text)
  if(text MATCHES "(^|[^A-Za-z0-9_./-])((src|tests|tools|scripts|cmake|build|docs|bench)/[^ )`]*)")
    message(FATAL_ERROR "${page} names the repository's ${CMAKE_MATCH_2}")
  endif()
  string(REGEX MATCHALL "\\]\\([^)]+\\)" links "${text}")
  foreach(link ${links})
    string(REGEX REPLACE "^\\]\\(([^)#]*).*\\)$" "\\1" target "${link}")
    if(target STREQUAL "" OR target MATCHES "^[a-z]+:")
      continue()
    endif()
    get_filename_component(dir ${page} DIRECTORY)
    if(NOT EXISTS ${dir}/${target})
      message(FATAL_ERROR "${page} links to ${target}, which the package does not hold")
    endif()
  endforeach()
endforeach()

# The changelog has the release's own section below the unreleased one: a
# raised version needs its entry.
string(REGEX REPLACE "^qnvfw-(.*)-win32$" "\\1" version ${PACKAGE})
file(READ ${root}/share/doc/qnvfw/CHANGELOG.md changelog)
string(FIND "${changelog}" "\n## [Unreleased]\n" unreleased)
string(FIND "${changelog}" "\n## [${version}]" released)
if(unreleased EQUAL -1 OR released LESS unreleased)
  message(FATAL_ERROR "CHANGELOG.md has no section for ${version} below Unreleased")
endif()

file(ARCHIVE_EXTRACT INPUT ${WORK}/${PACKAGE}-debug.zip DESTINATION ${WORK}/unpacked)
execute_process(COMMAND ${OBJDUMP} -h ${root}/bin/qnvfw.dll.debug OUTPUT_VARIABLE sections)
if(NOT sections MATCHES "\\.debug_info")
  message(FATAL_ERROR "the debug archive gives no debug information beside the DLL")
endif()

# A host built on the release alone, run beside its DLL and the test camera.
run(${CMAKE_COMMAND} -DCLANGXX=${CLANGXX} -DLLD_LINK=${LLD_LINK} -DDLLTOOL=${DLLTOOL} -DINCLUDE=${root}/include
    -DQNVFW_LIB=${root}/lib/qnvfw.lib -DWORK=${WORK}/host -DOUT=${root}/bin/msvc_host.exe
    -P ${CMAKE_CURRENT_LIST_DIR}/msvc_host/build_host.cmake)
file(COPY ${root}/test-camera/avicap32.dll DESTINATION ${root}/bin)
run(${WINE_RUN} ${root}/bin/msvc_host.exe)

# The CMake package for the Microsoft ABI: the example configured with clang
# for i686-pc-windows-msvc must get qnvfw.lib from qnvfw::qnvfw, link
# without a C runtime (the SDK's headers and libraries are the stand-ins
# beside the host above) and read its frames.
set(sdk INCLUDE=${CMAKE_CURRENT_LIST_DIR}/msvc_host/sdk LIB=${WORK}/host)
run(${CMAKE_COMMAND} -E env ${sdk} ${CMAKE_COMMAND} -S ${root}/examples/capture -B ${WORK}/capture-msvc -G Ninja
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86 -DCMAKE_C_COMPILER=${CLANG}
    -DCMAKE_C_COMPILER_TARGET=i686-pc-windows-msvc -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY
    "-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -nostdlib -Wl,/nodefaultlib,/entry:main,/subsystem:console"
    -DCMAKE_C_STANDARD_LIBRARIES=-lkernel32 -DCMAKE_PREFIX_PATH=${root})
file(READ ${WORK}/capture-msvc/build.ninja rules)
if(NOT rules MATCHES "lib/qnvfw\\.lib" OR rules MATCHES "libqnvfw\\.dll\\.a")
  message(FATAL_ERROR "qnvfw::qnvfw gives a Microsoft-ABI build another import library than qnvfw.lib")
endif()
run(${CMAKE_COMMAND} -E env ${sdk} ${CMAKE_COMMAND} --build ${WORK}/capture-msvc)
# Beside the DLL and test camera in bin/, out of the example's build tree,
# whose CMakeCache.txt would give the Wine runner a prefix of its own.
file(COPY ${WORK}/capture-msvc/capture.exe DESTINATION ${root}/bin)
run(${WINE_RUN} ${root}/bin/capture.exe)
message(STATUS "${PACKAGE}.zip: layout, pages, stripped DLL, debug archive and hosts built on it checked")
