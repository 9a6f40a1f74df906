/* list-drivers: the capture drivers of this machine, as Video for Windows
 * names them, with the index that DeviceConnect takes. The capture service
 * knows indexes 0 to 9; an index it has no driver for is skipped, so the
 * list may have gaps. A driver listed here may still fail to open, for
 * example when its camera is unplugged (DeviceOpen returns 7) or does not
 * take the size asked for (3): qncap --driver N --probe tells which sizes
 * it takes. Exit status 0 when there is at least one driver. */
#include <windows.h>
#include <vfw.h>

#include <stdio.h>

int main(void) {
    unsigned found = 0;
    WORD index;
    for (index = 0; index < 10; ++index) {
        char name[256], version[256];
        if (!capGetDriverDescriptionA(index, name, sizeof name, version, sizeof version)) continue;
        printf("%u: %s (version %s)\n", (unsigned)index, name, version);
        ++found;
    }
    printf("list-drivers: %u capture driver%s\n", found, found == 1 ? "" : "s");
    return found ? 0 : 1;
}
