/* A host written in C, compiled by the header_as_* tests in C and C++ of
 * every standard from C89 and C++98: the public header is plain C, its
 * layout checks included, and what it defines for the host compiles without
 * a warning whether used or not. */
#include "qnvfw.h"

int QuerySupportFromC(int32_t input, int32_t output) {
    CaptureMode mode = {0, 0, 320, 240, 640, 480, 15, 0};
    const DeviceFunctionTable *table = 0;
    uint32_t version = 0;
    mode.inputFormat = input;
    mode.outputFormat = output;
    GetQNVideoDeviceAPI(&table, &version);
    return version == QNVFW_API_VERSION ? table->querySupport(0, &mode) : -1;
}

const char *DescribeFromC(int code) {
    return DescribeDeviceError(code);
}
