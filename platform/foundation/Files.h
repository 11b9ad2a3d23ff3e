// Files and folders of the simulated device.
//
// Everything the application stores lives under the device home: Documents, Library,
// Library/Caches and tmp. The application picks a home at start; each test gets its own.
// Writes are atomic (temporary file, flush, rename), so a crash mid-write loses nothing stored
// before; caches may write without the flushes. Failures are coded errors in the "NSCocoaErrorDomain" style: file not found is code 4.
#pragma once

#include "platform/foundation/Value.h"

#include <string>
#include <vector>

namespace fnd {

class Home {
public:
    // The device home folder; created (with its standard sub-folders) when set.
    static void setPath(const std::string& path);
    static std::string path();
    static std::string documents();   // <home>/Documents
    static std::string library();     // <home>/Library
    static std::string caches();      // <home>/Library/Caches
    static std::string temporary();   // <home>/tmp
};

namespace files {
enum : long { kNoSuchFile = 4, kReadUnknown = 256, kWriteUnknown = 512, kWriteOutOfSpace = 640 };
extern const char* const kErrorDomain;   // "NSCocoaErrorDomain"

bool exists(const std::string& path, bool* isDirectory = nullptr);
// Reads a whole file; absent plus an error when it cannot.
[[nodiscard]] bool read(const std::string& path, Bytes& out, ErrorRef* error = nullptr);
[[nodiscard]] bool readText(const std::string& path, std::string& out, ErrorRef* error = nullptr);
// Atomic write: temporary file in the same folder, flush, rename. `mode` applies to the new file.
[[nodiscard]] bool writeAtomically(const std::string& path, std::string_view bytes,
                                   ErrorRef* error = nullptr, int mode = 0644);
// Atomic but not durable: temporary file, rename, no flushes. Readers see the old file or the new
// one whole, but a crash soon after may leave a torn or empty file: for caches only.
[[nodiscard]] bool writeReplacing(const std::string& path, std::string_view bytes,
                                  ErrorRef* error = nullptr, int mode = 0644);
// Removes a file, or a folder with its contents.
[[nodiscard]] bool remove(const std::string& path, ErrorRef* error = nullptr);
[[nodiscard]] bool createDirectories(const std::string& path, ErrorRef* error = nullptr);
std::vector<std::string> contentsOfDirectory(const std::string& path);
std::string join(const std::string& folder, const std::string& name);
}  // namespace files

}  // namespace fnd
