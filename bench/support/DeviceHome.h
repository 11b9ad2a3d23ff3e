// A fresh device home for one benchmark program: a temporary folder set as the home while the
// object lives, removed afterwards. Made on the process's initial thread, which is then the main
// thread; the clock stays the real one.
#pragma once

#include <string>

namespace bench {

class DeviceHome {
public:
    DeviceHome();
    ~DeviceHome();
    DeviceHome(const DeviceHome&) = delete;
    DeviceHome& operator=(const DeviceHome&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace bench
