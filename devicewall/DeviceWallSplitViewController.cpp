#include "devicewall/DeviceWallSplitViewController.h"

void DeviceWallSplitViewController::setAccountsJsonDictionary(const fnd::Value& accounts) {
    accountsJsonDictionary = accounts;
}
