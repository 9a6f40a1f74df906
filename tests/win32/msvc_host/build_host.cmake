# Builds the Microsoft-ABI host from the public header and qnvfw.lib alone.
# Run as `cmake -DCLANGXX=... -DLLD_LINK=... -DDLLTOOL=... -DINCLUDE=dir
# -DQNVFW_LIB=file -DWORK=dir -DOUT=file -P build_host.cmake`; the build and
# the test of the release package both use it.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../run_steps.cmake)

file(MAKE_DIRECTORY ${WORK})
foreach(system kernel32 user32 msvcrt avicap32)
  # -k: the system DLLs export these stdcall functions undecorated.
  run(${DLLTOOL} -m i386 -k -d ${CMAKE_CURRENT_LIST_DIR}/${system}.def -l ${WORK}/${system}.lib)
endforeach()
run(${CLANGXX} --target=i686-pc-windows-msvc -std=c++20 -O2 -ffreestanding -fexceptions -fcxx-exceptions -fno-rtti
    -Wall -Wextra -Werror -I${INCLUDE} -c ${CMAKE_CURRENT_LIST_DIR}/host.cpp -o ${WORK}/host.obj)
# No C runtime linked in: the host has its own entry point and imports what
# it calls, the system C runtime's handlers of SEH and C++ exceptions among
# them.
run(${LLD_LINK} /nologo /nodefaultlib /entry:HostStart /subsystem:console ${WORK}/host.obj ${QNVFW_LIB}
    ${WORK}/kernel32.lib ${WORK}/user32.lib ${WORK}/msvcrt.lib ${WORK}/avicap32.lib /out:${OUT})
