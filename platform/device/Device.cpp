/*
 * Keeps one process-wide set of phone facts behind a mutex. The getters go through read, which
 * runs a small function under the lock and hands back a copy, while update and reset write under
 * the same lock. Each getter locks on its own, so values that must agree with each other should
 * come from a single facts() call.
 */
#include "platform/device/Device.h"

#include <mutex>

namespace dev {

namespace {
std::mutex gMutex;
// Does not lock by itself; the caller must hold gMutex for as long as it uses the reference.
DeviceFacts& stored() {
    static DeviceFacts facts;
    return facts;
}
template <class F>
auto read(F f) {
    // The plain auto return type drops references, so the result is copied out before the lock is
    // released.
    std::lock_guard lock(gMutex);
    return f(stored());
}
}  // namespace

DeviceFacts Device::facts() {
    return read([](const DeviceFacts& f) { return f; });
}

void Device::update(const std::function<void(DeviceFacts&)>& change) {
    std::lock_guard lock(gMutex);
    // Runs with the non-recursive mutex held, so change must work on its argument and not call
    // back into Device, which would lock again.
    change(stored());
}

void Device::reset() {
    std::lock_guard lock(gMutex);
    stored() = DeviceFacts{};
}

std::optional<std::string> Device::modelIdentifier() { return read([](const DeviceFacts& f) { return f.modelIdentifier; }); }
std::string Device::model() { return read([](const DeviceFacts& f) { return f.model; }); }
std::string Device::systemName() { return read([](const DeviceFacts& f) { return f.systemName; }); }
std::string Device::systemVersion() { return read([](const DeviceFacts& f) { return f.systemVersion; }); }
UserInterfaceIdiom Device::userInterfaceIdiom() { return read([](const DeviceFacts& f) { return f.idiom; }); }
std::string Device::bundleVersion() { return read([](const DeviceFacts& f) { return f.bundleVersion; }); }
std::string Device::bundleShortVersion() { return read([](const DeviceFacts& f) { return f.bundleShortVersion; }); }
std::string Device::bundleIdentifier() { return read([](const DeviceFacts& f) { return f.bundleIdentifier; }); }
std::string Device::displayName() { return read([](const DeviceFacts& f) { return f.displayName; }); }
std::optional<std::string> Device::carrierName() { return read([](const DeviceFacts& f) { return f.carrierName; }); }
std::optional<fnd::Bytes> Device::carrierToken() { return read([](const DeviceFacts& f) { return f.carrierToken; }); }
std::optional<int> Device::statusBarNetworkType() { return read([](const DeviceFacts& f) { return f.statusBarNetworkType; }); }
bool Device::isQABuild() { return read([](const DeviceFacts& f) { return f.qaBuild; }); }
DeviceCapabilities Device::capabilities() { return read([](const DeviceFacts& f) { return f.capabilities; }); }

fnd::Value Device::infoDictionaryValue(std::string_view key) {
    // Takes one copy and then compares without the lock.
    DeviceFacts f = facts();
    if (key == "CFBundleVersion") return fnd::Value(f.bundleVersion);
    if (key == "CFBundleShortVersionString") return fnd::Value(f.bundleShortVersion);
    if (key == "CFBundleIdentifier") return fnd::Value(f.bundleIdentifier);
    if (key == "CFBundleDisplayName" || key == "CFBundleName") return fnd::Value(f.displayName);
    return {};
}

}  // namespace dev
