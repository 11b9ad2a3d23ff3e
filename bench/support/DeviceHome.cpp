/*
 * Creates a uniquely named folder under /tmp, makes it the home path, and deletes it on
 * destruction, ignoring errors; a failed creation throws, so a constructed object has its folder.
 */
#include "bench/support/DeviceHome.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace bench {

DeviceHome::DeviceHome() {
    fnd::RunLoop::main();
    std::string pattern = "/tmp/myorvane-bench-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a device home under /tmp");
    path_ = pattern;
    fnd::Home::setPath(path_);
}

DeviceHome::~DeviceHome() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace bench
