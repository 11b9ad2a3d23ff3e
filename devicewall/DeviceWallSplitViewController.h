// The device wall's root (storyboard "InStoreDeviceWall", identifier "root"), presented over the
// in-store root. The opener hands it the customer's account lines before it shows. Main thread
// only.
#pragma once

#include "platform/ui/ViewController.h"

#include "platform/foundation/Value.h"

class DeviceWallSplitViewController : public ui::ViewController {
public:
    // Keeps the getMtnList reply's "response" (its "accounts": one entry per line with
    // "firstname", "mdn", "isupgradeeligible" and "imageurl") for the account chooser.
    void setAccountsJsonDictionary(const fnd::Value& accounts);

    fnd::Value accountsJsonDictionary;
};
