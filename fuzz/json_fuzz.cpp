// JSON text into Value, and the writer's round trip: whatever parses is written again (compact and
// pretty), the text parses back to an equal value, and a second round writes the same text.
#include "fuzz/FuzzSupport.h"

#include "platform/foundation/Json.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    fnd::ErrorRef error;
    fnd::Value value = fnd::json::parse(text, &error);
    if (value.isAbsent()) {
        fuzz::require(error && error->code == 3840, "a refused text gives the read error");
        return 0;
    }
    fuzz::require(!error, "a parsed text gives no error");
    (void)value.description();
    for (bool pretty : {false, true}) {
        fnd::ErrorRef writeError;
        std::string written = fnd::json::write(value, pretty, &writeError);
        fuzz::require(!writeError && !written.empty(), "every parsed value can be written");
        fnd::Value again = fnd::json::parse(written);
        fuzz::require(again == value, "the written text parses back to an equal value");
        // A number may change its form once (-0.0 is written "-0" and reads back as 0), never again.
        std::string second = fnd::json::write(again, pretty);
        fuzz::require(fnd::json::write(fnd::json::parse(second), pretty) == second, "writing settles after one round");
    }
    return 0;
}
