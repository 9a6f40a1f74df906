/* What the example host takes from the Windows SDK's windows.h, for a
 * Microsoft-ABI build on a machine without the SDK: the types, constants and
 * functions it uses, declared as the SDK declares them. */
#ifndef QNVFW_TEST_WINDOWS_H
#define QNVFW_TEST_WINDOWS_H

#ifdef __cplusplus
extern "C" {
#endif

/* The callee pops the arguments, and on 32-bit x86 their byte count is part of the linked name. A
   prototype with another convention or other argument sizes would not find its import. */
#define WINAPI __stdcall
#define FALSE 0
#ifndef NULL
#define NULL 0
#endif
/* The cast wraps -11 to 0xFFFFFFF5, since DWORD is unsigned. */
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define PM_REMOVE 0x0001
#define QS_ALLINPUT 0x04FF

typedef int BOOL;
typedef unsigned int UINT;
typedef unsigned long DWORD;
typedef long LONG;
typedef void *HANDLE;
typedef struct HINSTANCE__ *HMODULE;
typedef struct HWND__ *HWND;
/* This and the two types below are 32 bits wide, as the system has them in a 32-bit build; 64-bit
   Windows makes them pointer-sized. */
typedef UINT WPARAM;
typedef LONG LPARAM;
typedef LONG LRESULT;
typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT;
/* PeekMessageA fills this in, so field order and sizes must match the system's: seven 4-byte
   words, 28 bytes, in a 32-bit build. */
typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG;

__declspec(dllimport) HMODULE WINAPI GetModuleHandleA(const char *name);
__declspec(dllimport) HANDLE WINAPI GetStdHandle(DWORD which);
__declspec(dllimport) BOOL WINAPI WriteFile(HANDLE file, const void *data, DWORD size, DWORD *written,
                                            void *overlapped);
__declspec(dllimport) int WINAPI lstrlenA(const char *text);
__declspec(dllimport) DWORD WINAPI GetTickCount(void);
__declspec(dllimport) BOOL WINAPI PeekMessageA(MSG *msg, HWND window, UINT first, UINT last, UINT remove);
__declspec(dllimport) BOOL WINAPI TranslateMessage(const MSG *msg);
__declspec(dllimport) LRESULT WINAPI DispatchMessageA(const MSG *msg);
__declspec(dllimport) DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL waitAll,
                                                             DWORD ms, DWORD wake);
__declspec(dllimport) int __cdecl wsprintfA(char *out, const char *format, ...);

#ifdef __cplusplus
}
#endif

#endif
