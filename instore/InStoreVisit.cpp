/*
 * Gives the visit's shared values their single definition, with no contents.
 */
#include "instore/InStoreVisit.h"

std::weak_ptr<InStoreViewController> gInStoreRootController;
fnd::Value gInStoreStore;
fnd::Value gInStoreCustomerInfo;
fnd::Value gInStoreZones;
fnd::Value gInStoreStoreLocation;
