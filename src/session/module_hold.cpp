/*
 * Takes and drops loader references to this module, using the address of its own image header as
 * lookup address and handle.
 */
#include "session/module_hold.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace qnvfw {

bool HoldModule() {
    HMODULE module;
    return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&__ImageBase),
                              &module) != 0;
}

void LetGoOfModule() { FreeLibrary(ThisModule()); }

HMODULE ThisModule() { return reinterpret_cast<HMODULE>(&__ImageBase); }

}  // namespace qnvfw
