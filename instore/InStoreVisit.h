// Process-wide values of the in-store visit that the service layer does not read (those it reads
// are in services/InStoreGlobals.h). Written at store entry by the beacon manager and by the
// in-store root itself; read by the in-store screens. Main thread only, no locks.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>

class InStoreViewController;

// The live in-store root while the in-store mode shows; screens present their modals on it.
extern std::weak_ptr<InStoreViewController> gInStoreRootController;
// "store" of the store-entry reply: "storeid", "storename", "address", "city", "state", "zip".
extern fnd::Value gInStoreStore;
// "customerinfo" of the store-entry reply: "firstname", "lastname", "emailid".
extern fnd::Value gInStoreCustomerInfo;
// "config" "zones" of the store-entry reply: the store's zone dictionaries.
extern fnd::Value gInStoreZones;
// The store's location; the store-entry reply carries no field for it, so it stays absent.
extern fnd::Value gInStoreStoreLocation;
