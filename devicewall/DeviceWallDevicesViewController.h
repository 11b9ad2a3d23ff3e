// The device wall's device list (storyboard "InStoreDeviceWall", identifier "deviceWall"). The
// opener hands it the device lists it starts with before it shows. Main thread only.
#pragma once

#include "platform/ui/ViewController.h"

#include "platform/foundation/Value.h"

class DeviceWallDevicesViewController : public ui::ViewController {
public:
    // The device lists the screen starts with (a mutable dictionary).
    fnd::Value deviceWallJsons;
};
