// Stored property lists: any text read as the stored form, and as the file of the user defaults.
// What decodes encodes again to a text that decodes to the same; defaults read from any file take
// a change and keep every key they held.
#include "fuzz/FuzzSupport.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

#include <string>
#include <string_view>

namespace {

void checkStoredForm(std::string_view text) {
    fnd::Value value = fnd::plist::decode(text);
    if (value.isAbsent()) return;
    fuzz::require(fnd::plist::isPropertyList(value), "what decodes is a property list");
    std::string stored;
    fuzz::require(fnd::plist::encode(value, stored), "what decodes can be stored again");
    std::string again;
    fuzz::require(fnd::plist::encode(fnd::plist::decode(stored), again) && again == stored,
                  "the stored form reads back to the same value");
}

// The defaults file holds `text`, as a crash, another version or another process may leave it.
void checkDefaultsFile(std::string_view text) {
    fuzz::clearHome();
    fnd::UserDefaults::resetForTests();
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    const std::string path = defaults.filePath();
    fuzz::require(fnd::files::createDirectories(path.substr(0, path.rfind('/'))) &&
                      fnd::files::writeAtomically(path, text),
                  "the defaults file can be written");
    fnd::Value before = defaults.dictionaryRepresentation();
    fuzz::require(before.isDictionary(), "the defaults always read as a dictionary");
    defaults.setInteger("fuzz.counter", 7);
    fuzz::require(defaults.synchronize(), "a change to defaults read from any file is stored");

    fnd::UserDefaults::resetForTests();
    fnd::Value after = fnd::UserDefaults::standard().dictionaryRepresentation();
    fuzz::require(after["fuzz.counter"].integerValue() == 7, "the change is in the file");
    // Compared in the stored form, where a NaN equals itself.
    before.remove("fuzz.counter");
    after.remove("fuzz.counter");
    std::string kept, held;
    fuzz::require(fnd::plist::encode(before, held) && fnd::plist::encode(after, kept) && kept == held,
                  "the change keeps every other key");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const bool asDefaultsFile = in.byte() & 1;
    std::string_view text = in.rest();
    checkStoredForm(text);
    if (asDefaultsFile) checkDefaultsFile(text);
    return 0;
}
