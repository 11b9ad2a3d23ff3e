// Camera capture: a session on the default video device, its device input, and a metadata output
// that reads machine-readable codes out of the frames the camera sees (see Camera.h).
//
// Main thread only. A session reads frames only while it runs and only when it has an input from
// the camera. The codes read from a frame go to each metadata output's delegate on the output's
// queue (the main queue unless another was given), always asynchronously, in the order they were
// found, and only of the types the output was set to; a frame with none of them calls nothing.
// Sessions, inputs and outputs are held by std::shared_ptr (make them with std::make_shared).
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dev {

// Media type of the camera.
inline constexpr const char* MediaTypeVideo = "vide";

// Metadata object types, with the platform's type names.
inline constexpr const char* MetadataObjectTypeUPCECode = "org.gs1.UPC-E";
inline constexpr const char* MetadataObjectTypeEAN8Code = "org.gs1.EAN-8";
inline constexpr const char* MetadataObjectTypeEAN13Code = "org.gs1.EAN-13";
inline constexpr const char* MetadataObjectTypeCode39Code = "org.iso.Code39";
inline constexpr const char* MetadataObjectTypeCode93Code = "com.intermec.Code93";
inline constexpr const char* MetadataObjectTypeCode128Code = "org.iso.Code128";
inline constexpr const char* MetadataObjectTypeInterleaved2of5Code = "org.ansi.Interleaved2of5";
inline constexpr const char* MetadataObjectTypePDF417Code = "org.iso.PDF417";
inline constexpr const char* MetadataObjectTypeQRCode = "org.iso.QRCode";
inline constexpr const char* MetadataObjectTypeAztecCode = "org.iso.Aztec";
inline constexpr const char* MetadataObjectTypeDataMatrixCode = "org.iso.DataMatrix";

// Error domain of capture failures (no camera, camera refused, a frame that is no image).
inline constexpr const char* CaptureErrorDomain = "AVFoundationErrorDomain";
enum : long {
    CaptureErrorDeviceNotConnected = -11814,
    CaptureErrorDecodeFailed = -11821,
    CaptureErrorNotAuthorized = -11852,
};

// The platform's raw values.
enum class CaptureVideoOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };

class CaptureSession;
class CaptureMetadataOutput;

// The phone's camera, as a capture device.
class CaptureDevice : public fnd::Object {
public:
    // The camera for video; none for another media type or when the phone has no camera.
    static std::shared_ptr<CaptureDevice> defaultDeviceWithMediaType(const std::string& mediaType);
    bool hasMediaType(const std::string& mediaType) const { return mediaType == MediaTypeVideo; }
    std::string localizedName() const { return "Back Camera"; }
};
using CaptureDeviceRef = std::shared_ptr<CaptureDevice>;

class CaptureDeviceInput : public fnd::Object {
public:
    // Opens the device for capture. None, with *error set, when there is no device or the camera
    // refuses to open (no permission, or in use).
    static std::shared_ptr<CaptureDeviceInput> deviceInputWithDevice(const CaptureDeviceRef& device,
                                                                     fnd::ErrorRef* error = nullptr);
    explicit CaptureDeviceInput(CaptureDeviceRef device) : device_(std::move(device)) {}
    const CaptureDeviceRef& device() const { return device_; }
private:
    CaptureDeviceRef device_;
};
using CaptureDeviceInputRef = std::shared_ptr<CaptureDeviceInput>;

// The link between the camera and an output or a preview.
class CaptureConnection : public fnd::Object {
public:
    bool isVideoOrientationSupported() const { return true; }
    CaptureVideoOrientation videoOrientation() const { return videoOrientation_; }
    void setVideoOrientation(CaptureVideoOrientation orientation) { videoOrientation_ = orientation; }
private:
    CaptureVideoOrientation videoOrientation_ = CaptureVideoOrientation::Portrait;
};
using CaptureConnectionRef = std::shared_ptr<CaptureConnection>;

// A code read in a frame: its type and its text (absent when the code carries none that reads as
// text).
class MetadataMachineReadableCodeObject : public fnd::Object {
public:
    MetadataMachineReadableCodeObject(std::string type, std::optional<std::string> stringValue)
        : type(std::move(type)), stringValue(std::move(stringValue)) {}
    std::string description() const override;
    std::string type;
    std::optional<std::string> stringValue;
};
using MetadataObjectRef = std::shared_ptr<MetadataMachineReadableCodeObject>;

class CaptureMetadataOutputObjectsDelegate {
public:
    virtual ~CaptureMetadataOutputObjectsDelegate() = default;
    // The codes of one frame, of the output's types.
    virtual void captureOutput(CaptureMetadataOutput& output, const std::vector<MetadataObjectRef>& metadataObjects,
                               CaptureConnection& connection) {
        (void)output, (void)metadataObjects, (void)connection;
    }
};

class CaptureMetadataOutput : public fnd::Object {
public:
    ~CaptureMetadataOutput() override;

    // The delegate is held weakly; a null queue means the main queue.
    void setMetadataObjectsDelegate(std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate, fnd::QueueRef queue);
    std::shared_ptr<CaptureMetadataOutputObjectsDelegate> metadataObjectsDelegate() const { return delegate_.lock(); }
    const fnd::QueueRef& metadataObjectsCallbackQueue() const { return queue_; }

    // Every code type once the output is in a session with an input from the camera; none before.
    std::vector<std::string> availableMetadataObjectTypes() const;
    // The types to report (none by default). Types not available are dropped, as the phone
    // refuses them.
    void setMetadataObjectTypes(const std::vector<std::string>& types);
    const std::vector<std::string>& metadataObjectTypes() const { return types_; }

    // The output's connection to the camera; none outside a session with a camera input.
    CaptureConnectionRef connectionWithMediaType(const std::string& mediaType) const;

private:
    friend class CaptureSession;
    void deliver(const std::vector<MetadataObjectRef>& codes);

    std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate_;
    fnd::QueueRef queue_;
    std::vector<std::string> types_;
    CaptureSession* session_ = nullptr;
    CaptureConnectionRef connection_ = std::make_shared<CaptureConnection>();
};
using CaptureMetadataOutputRef = std::shared_ptr<CaptureMetadataOutput>;

class CaptureSession : public fnd::Object {
public:
    ~CaptureSession() override;

    // An input or output can be added once, and an output to one session only.
    bool canAddInput(const CaptureDeviceInputRef& input) const;
    void addInput(const CaptureDeviceInputRef& input);
    void removeInput(const CaptureDeviceInputRef& input);
    bool canAddOutput(const CaptureMetadataOutputRef& output) const;
    void addOutput(const CaptureMetadataOutputRef& output);
    void removeOutput(const CaptureMetadataOutputRef& output);
    const std::vector<CaptureDeviceInputRef>& inputs() const { return inputs_; }
    const std::vector<CaptureMetadataOutputRef>& outputs() const { return outputs_; }
    // True when an input of the session comes from the camera.
    bool hasVideoInput() const;

    void startRunning();
    void stopRunning();
    bool isRunning() const { return running_; }

private:
    friend class Camera;
    // The types any running session with a camera input wants.
    static std::vector<std::string> wantedTypes();
    // Hands the codes of one frame to the outputs of every running session with a camera input.
    static void deliverFrame(const std::vector<MetadataObjectRef>& codes);

    std::vector<CaptureDeviceInputRef> inputs_;
    std::vector<CaptureMetadataOutputRef> outputs_;
    bool running_ = false;
};
using CaptureSessionRef = std::shared_ptr<CaptureSession>;

}  // namespace dev
