// Keyed archives: a property list (the keychain item keeps a dictionary of texts) under a root
// key, as bytes. The bytes are a short header line followed by the property list's stored form.
#pragma once

#include "platform/foundation/Value.h"

#include <string_view>

namespace fnd::archive {

// The archive of `root` under `rootKey`; empty bytes when `root` is not a property list.
Bytes archivedDataWithRootObject(std::string_view rootKey, const Value& root);
// The object archived under `rootKey`; absent for malformed bytes or another root key.
Value unarchiveObjectWithData(const Bytes& bytes, std::string_view rootKey);

}  // namespace fnd::archive
