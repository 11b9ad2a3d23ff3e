#include "services/Utils.h"

#include "platform/device/Device.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Text.h"

#include <memory>
#include <mutex>
#include <string_view>

Utils& Utils::sharedUtilsManager() {
    static Utils* shared = new Utils();   // never destroyed: readers may run during exit
    return *shared;
}

std::string Utils::mdn() const {
    static constexpr std::string_view kNoNumber = "0000000000";
    std::string number(kNoNumber);
    std::optional<fnd::Bytes> token;
    if (dev::Device::capabilities().subscriberClasses) token = dev::Device::carrierToken();
    if (token && !token->empty()) {
        // A token that is not UTF-8 text gives no number: the fallback goes out, never U+FFFD.
        std::string text(token->begin(), token->end());
        if (fnd::text::isValidUtf8(text)) number = fnd::text::utf16Substring(text, 0, 10);
    }
    return number == kNoNumber ? std::string(kFallbackMdn) : number;
}

std::string Utils::deviceCurrentTime() const {
    // One formatter while the device's locale and zone stay the same: making one costs more than
    // the rest of a backend command. Never destroyed, as readers may run during exit.
    struct Cached {
        std::mutex mutex;
        std::unique_ptr<fnd::DateFormatter> formatter;
    };
    static Cached* cached = new Cached();
    std::lock_guard<std::mutex> lock(cached->mutex);
    std::unique_ptr<fnd::DateFormatter>& formatter = cached->formatter;
    if (!formatter || formatter->locale() != fnd::Locale::current() ||
        formatter->timeZone() != fnd::TimeZone::defaultName()) {
        formatter = std::make_unique<fnd::DateFormatter>();
        formatter->setDateFormat(kDeviceTimeFormat);
    }
    return formatter->stringFromDate(fnd::Clock::now());
}

std::string Utils::appVersion() const { return kInStoreProtocolVersion; }

std::optional<std::string> Utils::jtkVersion() const {
    std::string version = dev::Device::infoDictionaryValue("CFBundleVersion").stringValue();
    if (version.empty()) return std::nullopt;
    return version;
}

std::string Utils::osName() const { return dev::Device::systemName(); }

std::string Utils::osVersion() const { return dev::Device::systemVersion(); }

std::string Utils::deviceModel() const { return dev::Device::model(); }

std::optional<std::string> Utils::deviceName() const { return dev::Device::modelIdentifier(); }

std::string Utils::deviceManufacturer() const { return "apple"; }

std::optional<std::string> Utils::newtworkType() const {
    static const char* const kNames[] = {"No wifi or cellular", "2G", "3G", "4G", "LTE", "Wifi"};
    // A status bar without a data-network item reads as code 0.
    int code = dev::Device::statusBarNetworkType().value_or(0);
    if (code < 0 || code > 5) return std::nullopt;
    return std::string(kNames[code]);
}

std::optional<std::string> Utils::sessionId() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sessionId_;
}

void Utils::setSessionId(std::optional<std::string> sessionId) {
    std::lock_guard<std::mutex> lock(mutex_);
    sessionId_ = std::move(sessionId);
}

std::string Utils::returnSearchTimestamp() {
    return fnd::format("%lld", static_cast<long long>(fnd::millisecondsSince1970()));
}

void Utils::clearServerCalls(ServerCalls& serverCalls) {
    // Copy first: a cancelled operation's failure handler may run code that touches the list.
    ServerCalls calls = serverCalls;
    for (const auto& operation : calls)
        if (operation && operation->isExecuting()) operation->cancel();
    serverCalls.clear();
}
