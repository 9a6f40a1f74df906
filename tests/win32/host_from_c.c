/* A host written in C, compiled by the header_as_c test: the public header
 * is plain C, its layout checks included. */
#include "qnvfw.h"

int QuerySupportFromC(int32_t input, int32_t output) {
    CaptureMode mode = {0};
    const DeviceFunctionTable *table = 0;
    uint32_t version = 0;
    mode.inputFormat = input;
    mode.outputFormat = output;
    mode.captureWidth = 320;
    mode.captureHeight = 240;
    mode.outputWidth = 640;
    mode.outputHeight = 480;
    mode.frameRate = 15;
    GetQNVideoDeviceAPI(&table, &version);
    return version == QNVFW_API_VERSION ? table->querySupport(0, &mode) : -1;
}
