# The release package. `cmake --install` lays it out; CPack zips it into
# qnvfw-<version>-win32.zip, with the DLL's debug information in an archive
# of its own beside it.
install(FILES ${QNVFW_SHIPPED_DLL} DESTINATION bin COMPONENT runtime)
install(TARGETS qncap RUNTIME DESTINATION bin COMPONENT runtime)
install(FILES ${CMAKE_SOURCE_DIR}/include/qnvfw.h DESTINATION include COMPONENT runtime)
install(FILES $<TARGET_LINKER_FILE:qnvfw> ${QNVFW_MSVC_IMPORT_LIBRARY} ${CMAKE_SOURCE_DIR}/src/api/qnvfw.def
        DESTINATION lib COMPONENT runtime)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION share/doc/qnvfw
        COMPONENT runtime)
# The DLL carries libjpeg-turbo, whose licences ask for their texts to go
# with it.
install(FILES ${QNVFW_LIBJPEG_TURBO}/share/LICENSE.md ${QNVFW_LIBJPEG_TURBO}/share/README.ijg
        DESTINATION share/doc/qnvfw/third-party/libjpeg-turbo COMPONENT runtime)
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
# qncap.exe goes out without its debug information.
set(CPACK_STRIP_FILES ON)
include(CPack)
