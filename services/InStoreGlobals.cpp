#include "services/InStoreGlobals.h"

// A placeholder origin: the real one is set by the build that ships.
SharedText kInStoreServerRoot{"https://instore.myorvane.invalid/"};
SharedText gInStoreSessionCookie;
std::string gInStoreStoreId;
std::string gInStoreMdn;
int gInStoreBeaconType = 0;
