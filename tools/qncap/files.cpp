/*
 * Wraps the Win32 ANSI calls that create folders and write files. Both public functions return
 * text: empty means success, and otherwise SystemError has turned the Win32 error code into a
 * readable reason. They share no state, so a caller creates the folder first and then writes into
 * it.
 */
#include "files.h"

#include <windows.h>

namespace qncap {

namespace {

// "Access denied. (error 5)"
std::string SystemError(DWORD code) {
    char text[512] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                             sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ')) --n;
    const std::string number = "error " + std::to_string(code);
    // A code with no system text still yields a non-empty string, such as "error 5", so a failure
    // is not mistaken for success.
    return n ? std::string(text, n) + " (" + number + ")" : number;
}

}  // namespace

std::string MakeDirectories(const std::string &path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        // Each prefix ending at a separator or at the end is tried in turn, parents first: "out/a"
        // gives "out", then "out/a".
        if (i != path.size() && path[i] != '/' && path[i] != '\\') continue;
        const std::string part = path.substr(0, i);
        const DWORD attributes = GetFileAttributesA(part.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (!CreateDirectoryA(part.c_str(), nullptr)) return SystemError(GetLastError());
    }
    return {};
}

std::string WriteWholeFile(const std::string &path, const std::vector<uint8_t> &bytes) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return SystemError(GetLastError());
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    // A write that returns short without an error has run out of room.
    const DWORD error = !wrote ? GetLastError() : written != bytes.size() ? ERROR_DISK_FULL : 0;
    // The error was fetched above because closing the handle may replace the thread's last error.
    // The handle must be closed before the delete, since it was opened without sharing.
    CloseHandle(file);
    if (error == 0) return {};
    // A file cut short is no picture: it does not stay behind.
    DeleteFileA(path.c_str());
    return SystemError(error);
}

}  // namespace qncap
