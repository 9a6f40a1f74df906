# The release package. `cmake --install` lays it out; CPack zips it into
# qnvfw-<version>-win32.zip, with the DLL's debug information in an archive
# of its own beside it.
install(FILES ${QNVFW_SHIPPED_DLL} DESTINATION bin COMPONENT runtime)
install(TARGETS qncap RUNTIME DESTINATION bin COMPONENT runtime)
install(FILES ${CMAKE_SOURCE_DIR}/include/qnvfw.h DESTINATION include COMPONENT runtime)
install(FILES $<TARGET_LINKER_FILE:qnvfw> ${QNVFW_MSVC_IMPORT_LIBRARY} ${CMAKE_SOURCE_DIR}/src/api/qnvfw.def
        DESTINATION lib COMPONENT runtime)
# The CMake package, for find_package(qnvfw CONFIG); the version file takes
# 32-bit consumers of the same major version only.
include(CMakePackageConfigHelpers)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/qnvfwConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/qnvfwConfig.cmake ${CMAKE_BINARY_DIR}/qnvfwConfigVersion.cmake
        DESTINATION lib/cmake/qnvfw COMPONENT runtime)
# pkg-config's file, for MinGW builds without CMake.
configure_file(${CMAKE_SOURCE_DIR}/cmake/qnvfw.pc.in ${CMAKE_BINARY_DIR}/qnvfw.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/qnvfw.pc DESTINATION lib/pkgconfig COMPONENT runtime)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION examples COMPONENT runtime)
# The virtual capture service as a test double for hosts, in a folder that
# says what it is, with the header of its controls.
install(TARGETS vcam RUNTIME DESTINATION test-camera COMPONENT runtime)
install(FILES ${CMAKE_SOURCE_DIR}/tools/vcam/vcam.h DESTINATION test-camera COMPONENT runtime)
# The package's own README: README's parts for host developers.
set(QNVFW_PACKAGE_README ${CMAKE_BINARY_DIR}/package/README.md)
add_custom_command(OUTPUT ${QNVFW_PACKAGE_README}
  COMMAND ${CMAKE_COMMAND} -DREADME=${CMAKE_SOURCE_DIR}/README.md -DOUT=${QNVFW_PACKAGE_README}
          -DVERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/cmake/package_readme.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/cmake/package_readme.cmake
  VERBATIM)
add_custom_target(package_readme ALL DEPENDS ${QNVFW_PACKAGE_README})
install(FILES ${QNVFW_PACKAGE_README} ${CMAKE_SOURCE_DIR}/docs/test-camera.md ${CMAKE_SOURCE_DIR}/CHANGELOG.md
        ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION share/doc/qnvfw COMPONENT runtime)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/images DESTINATION share/doc/qnvfw COMPONENT runtime)
# Notices of third-party code that the DLL carries go under
# share/doc/qnvfw/third-party/<name>. libjpeg-turbo's licences ask for their
# texts to go with it.
install(FILES ${QNVFW_LIBJPEG_TURBO_PREFIX}/share/LICENSE.md ${QNVFW_LIBJPEG_TURBO_PREFIX}/share/README.ijg
        DESTINATION share/doc/qnvfw/third-party/libjpeg-turbo COMPONENT runtime)
# What the package holds, built by scripts/package without the tests.
add_custom_target(package_contents)
add_dependencies(package_contents qnvfw qnvfw_msvc_import_library qncap vcam package_readme)
# Unpacked over the release, it lies beside the DLL, where the debug link
# leads.
install(FILES ${QNVFW_DEBUG_INFO} DESTINATION bin COMPONENT debug)

set(CPACK_GENERATOR ZIP)
set(QNVFW_PACKAGE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win32)
set(CPACK_PACKAGE_FILE_NAME ${QNVFW_PACKAGE_NAME})
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENTS_ALL runtime debug)
set(CPACK_ARCHIVE_RUNTIME_FILE_NAME ${QNVFW_PACKAGE_NAME})
set(CPACK_ARCHIVE_DEBUG_FILE_NAME ${QNVFW_PACKAGE_NAME}-debug)
# qncap.exe and the test camera go out without their debug information.
set(CPACK_STRIP_FILES ON)
include(CPack)
