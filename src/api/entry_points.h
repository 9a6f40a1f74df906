// The ten device entry points, cdecl. The .def file exports them under the
// names a host built with the platform's compiler links against.
#pragma once

#include "qnvfw.h"

extern "C" {

int DeviceQuerySupport(unsigned short driverIndex, CaptureMode *mode);
int DeviceQuerySettingSupport(DeviceProperty property);
DeviceErrorCode DeviceConnect(void *instance, unsigned short driverIndex, unsigned long *handle);
// DeviceSet and DeviceGet: properties are not served, so one routine answers
// both; as a getter its value argument is a pointer, never written.
DeviceErrorCode DeviceSetOrGet(unsigned long handle, DeviceProperty property, unsigned long value);
DeviceErrorCode DeviceOpen(unsigned long handle, CaptureMode *mode);
DeviceErrorCode DeviceTest(unsigned long handle, int *ready);
DeviceErrorCode DeviceRead(unsigned long handle, CaptureBuffer **frame);
DeviceErrorCode DeviceClose(unsigned long handle);
void DeviceDisconnect(unsigned long handle);

}
