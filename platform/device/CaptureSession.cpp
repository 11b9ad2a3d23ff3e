/*
 * Ties camera inputs and metadata outputs into sessions and routes the codes read from a frame to
 * the outputs' delegates. startRunning puts a session on a process-wide list; wantedTypes and
 * deliverFrame walk that list and pass over sessions with no camera input. An output holds a raw
 * pointer back to its session, set by addOutput and cleared by removeOutput or the session's
 * destructor. Set-up has an order: setMetadataObjectTypes keeps a type only if the output is
 * already in a session with a camera input, so types set earlier are lost.
 */
#include "platform/device/CaptureSession.h"

#include "platform/device/Camera.h"

#include <algorithm>

namespace dev {

namespace {

// Running sessions, in the order they started; a session leaves when it stops or goes away.
std::vector<CaptureSession*>& runningSessions() {
    // The pointers own nothing, so the destructor has to take its session out, or the next frame
    // would reach a dead object.
    static std::vector<CaptureSession*> sessions;
    return sessions;
}

template <class T>
bool holds(const std::vector<T>& items, const T& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

template <class T>
void erase(std::vector<T>& items, const T& item) {
    items.erase(std::remove(items.begin(), items.end(), item), items.end());
}

}  // namespace

CaptureDeviceRef CaptureDevice::defaultDeviceWithMediaType(const std::string& mediaType) {
    // One camera: every call answers the same device.
    static const CaptureDeviceRef camera = std::make_shared<CaptureDevice>();
    if (mediaType != MediaTypeVideo || !Camera::isPresent()) return nullptr;
    return camera;
}

CaptureDeviceInputRef CaptureDeviceInput::deviceInputWithDevice(const CaptureDeviceRef& device,
                                                                fnd::ErrorRef* error) {
    fnd::ErrorRef failure;
    if (!device) {
        failure = fnd::makeError(CaptureErrorDomain, CaptureErrorDeviceNotConnected, "Cannot Record: no camera is connected");
    } else if (fnd::ErrorRef refused = Camera::openError()) {
        failure = refused;
    }
    // *error is written only on failure; on success it keeps what the caller had in it.
    if (failure) {
        if (error) *error = failure;
        return nullptr;
    }
    return std::make_shared<CaptureDeviceInput>(device);
}

std::string MetadataMachineReadableCodeObject::description() const {
    return "<MetadataMachineReadableCodeObject type \"" + type + "\" stringValue " +
           (stringValue ? "\"" + *stringValue + "\"" : std::string("(null)")) + ">";
}

CaptureMetadataOutput::~CaptureMetadataOutput() = default;

void CaptureMetadataOutput::setMetadataObjectsDelegate(std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate,
                                                       fnd::QueueRef queue) {
    delegate_ = std::move(delegate);
    queue_ = std::move(queue);
}

std::vector<std::string> CaptureMetadataOutput::availableMetadataObjectTypes() const {
    if (!session_ || !session_->hasVideoInput()) return {};
    return Camera::codeTypes();
}

void CaptureMetadataOutput::setMetadataObjectTypes(const std::vector<std::string>& types) {
    // Types are checked against what is available at this moment: with QR and Aztec available, a
    // request for QR, QR and an unknown type leaves just QR.
    const std::vector<std::string> available = availableMetadataObjectTypes();
    types_.clear();
    for (const std::string& type : types) {
        if (holds(available, type) && !holds(types_, type)) types_.push_back(type);
    }
}

CaptureConnectionRef CaptureMetadataOutput::connectionWithMediaType(const std::string& mediaType) const {
    if (mediaType != MediaTypeVideo || !session_ || !session_->hasVideoInput()) return nullptr;
    return connection_;
}

void CaptureMetadataOutput::deliver(const std::vector<MetadataObjectRef>& codes) {
    std::vector<MetadataObjectRef> wanted;
    for (const MetadataObjectRef& code : codes) {
        if (code && holds(types_, code->type)) wanted.push_back(code);
    }
    if (wanted.empty() || delegate_.expired()) return;
    fnd::QueueRef queue = queue_ ? queue_ : fnd::DispatchQueue::mainQueue();
    // Keeps the output alive until the queued block has run, since the block passes it to the
    // delegate by reference.
    auto self = std::static_pointer_cast<CaptureMetadataOutput>(shared_from_this());
    // The delegate travels as a weak pointer and is locked only when the block runs, so one that
    // goes away in between gets no call.
    queue->async([self, delegate = delegate_, wanted = std::move(wanted), connection = connection_] {
        if (auto target = delegate.lock()) target->captureOutput(*self, wanted, *connection);
    });
}

CaptureSession::~CaptureSession() {
    stopRunning();
    // Outputs can outlive the session through other owners; clearing the pointer stops them from
    // following it and lets another session take them.
    for (const CaptureMetadataOutputRef& output : outputs_) output->session_ = nullptr;
}

bool CaptureSession::canAddInput(const CaptureDeviceInputRef& input) const {
    return input && !holds(inputs_, input);
}

void CaptureSession::addInput(const CaptureDeviceInputRef& input) {
    if (canAddInput(input)) inputs_.push_back(input);
}

void CaptureSession::removeInput(const CaptureDeviceInputRef& input) { erase(inputs_, input); }

bool CaptureSession::canAddOutput(const CaptureMetadataOutputRef& output) const {
    // session_ is also set for an output of this session, so one test covers both a repeat and an
    // output held elsewhere.
    return output && !output->session_;
}

void CaptureSession::addOutput(const CaptureMetadataOutputRef& output) {
    if (!canAddOutput(output)) return;
    output->session_ = this;
    outputs_.push_back(output);
}

void CaptureSession::removeOutput(const CaptureMetadataOutputRef& output) {
    if (!output || output->session_ != this) return;
    output->session_ = nullptr;
    erase(outputs_, output);
}

bool CaptureSession::hasVideoInput() const {
    return std::any_of(inputs_.begin(), inputs_.end(), [](const CaptureDeviceInputRef& input) {
        return input->device() && input->device()->hasMediaType(MediaTypeVideo);
    });
}

void CaptureSession::startRunning() {
    running_ = true;
    // A second start keeps the session's place in the order.
    if (!holds(runningSessions(), this)) runningSessions().push_back(this);
}

void CaptureSession::stopRunning() {
    running_ = false;
    erase(runningSessions(), this);
}

std::vector<std::string> CaptureSession::wantedTypes() {
    std::vector<std::string> types;
    for (CaptureSession* session : runningSessions()) {
        if (!session->hasVideoInput()) continue;
        for (const CaptureMetadataOutputRef& output : session->outputs_) {
            for (const std::string& type : output->types_) {
                // Builds a union in order of first sight: outputs set to QR, EAN-13 and to EAN-13,
                // Aztec give QR, EAN-13, Aztec.
                if (!holds(types, type)) types.push_back(type);
            }
        }
    }
    return types;
}

void CaptureSession::deliverFrame(const std::vector<MetadataObjectRef>& codes) {
    // Walks copies of this list and of each session's outputs, so a change to either during the
    // walk cannot invalidate the iterators.
    const std::vector<CaptureSession*> sessions = runningSessions();
    for (CaptureSession* session : sessions) {
        if (!session->hasVideoInput()) continue;
        const std::vector<CaptureMetadataOutputRef> outputs = session->outputs_;
        for (const CaptureMetadataOutputRef& output : outputs) output->deliver(codes);
    }
}

}  // namespace dev
