// The phone's camera as the outside world drives it: whether the phone has one, whether opening it
// fails, and the frames it sees.
//
// A frame is a PNG or JPEG image (bytes or a file). Its codes are read at once, only of the types
// the running sessions want, and reported as the phone's camera reports them: a UPC-A as an
// EAN-13 with a leading "0". Delivery to the outputs' delegates then follows CaptureSession.h.
// Main thread only; set-up holds for the whole process (each test runs in its own).
#pragma once

#include "platform/device/CaptureSession.h"

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace dev {

class Camera {
public:
    // Absent: there is no default video device. Present by default.
    static void setPresent(bool present);
    static bool isPresent();
    // Not null: making a device input fails with this error (no permission, camera in use).
    static void setOpenError(fnd::ErrorRef error);
    static fnd::ErrorRef openError();
    // The code types the camera reads, as the metadata outputs offer them.
    static const std::vector<std::string>& codeTypes();

    // Shows one frame to the camera. False, with *error set, when the bytes or the file are not a
    // readable PNG or JPEG image, or the image is beyond the size limit; nothing is delivered then.
    [[nodiscard]] static bool showFrame(const fnd::Bytes& image, fnd::ErrorRef* error = nullptr);
    [[nodiscard]] static bool showFrame(const std::string& path, fnd::ErrorRef* error = nullptr);
    // Shows a frame in which exactly these codes were read (for codes no image needs to show:
    // several in one frame in a given order, or one without a value).
    static void showCodes(const std::vector<MetadataObjectRef>& codes);
    // The bytes of the last readable frame shown, which the preview layer pictures; none before.
    static std::shared_ptr<const fnd::Bytes> currentFrame();
    static void resetFrame();
};

}  // namespace dev
