// Usage records: any text as the record of a push or a gateway reply, over a stored sample. A
// record is stored only when it is valid, readable and newer than the stored sample; a refused
// one leaves the stored sample as it was, and says why unless it was merely stale.
#include "fuzz/FuzzSupport.h"

#include "datameter/QRLDataMeterUsageCache.h"

#include <optional>
#include <string>

namespace {

// The sample stored before each record: 512 KB of a 4 MB shared plan at 2015/03/01 10:15:00 GMT.
constexpr double kStoredDate = 1425204900;
constexpr double kStoredUsage = 512;

// The shared store is a file read and written whole on every access: an input reads the two
// values that show a change, and the sample is stored again only after a record replaced it.
bool gSampleReplaced = true;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    std::string record = (in.byte() & 1) ? "//QRLDMNEW;" : "";
    record += in.rest();

    QRLDataMeterUsageCache cache;
    if (gSampleReplaced) {
        cache.removeUsageFromCache();
        fuzz::require(cache.updateUsageDataWithDate(kStoredDate, kStoredUsage, 4096, 2), "the sample is stored");
        gSampleReplaced = false;
    }

    fnd::ErrorRef error;
    const bool updated = cache.parseDataAndUpdateCache(record, &error);
    const std::optional<double> date = cache.usageDate();
    if (updated) {
        gSampleReplaced = true;
        fuzz::require(!error, "a stored record reports no error");
        fuzz::require(QRLDataMeterUsageCache::isValidPushPayload(record), "only a valid record is stored");
        fuzz::require(date && *date > kStoredDate, "only a newer sample replaces the stored one");
        const long plan = cache.planType();
        fuzz::require(plan >= 0 && plan <= 5, "the plan type is one of the six");
    } else {
        fuzz::require(date == kStoredDate && cache.usage() == kStoredUsage,
                      "a refused record leaves the stored sample as it was");
        if (!QRLDataMeterUsageCache::isValidPushPayload(record))
            fuzz::require(error && error->domain == "BAD_FORMAT", "an invalid record is a format error");
    }
    return 0;
}
