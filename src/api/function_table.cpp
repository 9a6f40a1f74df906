// GetQNVideoDeviceAPI and the table it hands out: constant data, set up by
// the loader's relocations alone.
#include "api/entry_points.h"

namespace {

constinit const DeviceFunctionTable kFunctionTable = {
    DeviceQuerySupport, DeviceQuerySettingSupport, DeviceConnect, DeviceSetOrGet, DeviceSetOrGet,
    DeviceOpen,         DeviceTest,                DeviceRead,    DeviceClose,    DeviceDisconnect,
};

}  // namespace

extern "C" void GetQNVideoDeviceAPI(const DeviceFunctionTable **table, uint32_t *version) {
    if (table) *table = &kFunctionTable;
    if (version) *version = QNVFW_API_VERSION;
}
