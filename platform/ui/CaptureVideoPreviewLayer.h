// The live picture of a capture session, as a layer a screen places over its views.
//
// The simulated camera has no picture to draw: the layer keeps its session (strongly), how the
// picture fills its frame, and its connection, whose video orientation the screen turns with the
// device. The connection is the layer's own and always there, with or without a camera. Main
// thread only.
#pragma once

#include "platform/ui/Layer.h"

#include "platform/device/CaptureSession.h"

#include <memory>

namespace ui {

enum class LayerVideoGravity { ResizeAspect, ResizeAspectFill, Resize };

class CaptureVideoPreviewLayer : public Layer {
public:
    explicit CaptureVideoPreviewLayer(dev::CaptureSessionRef session);
    static std::shared_ptr<CaptureVideoPreviewLayer> layerWithSession(dev::CaptureSessionRef session) {
        return std::make_shared<CaptureVideoPreviewLayer>(std::move(session));
    }

    const dev::CaptureSessionRef& session() const { return session_; }
    void setSession(dev::CaptureSessionRef session) { session_ = std::move(session); }
    // Aspect by default: the whole picture shows, letterboxed.
    LayerVideoGravity videoGravity() const { return videoGravity_; }
    void setVideoGravity(LayerVideoGravity gravity) { videoGravity_ = gravity; }
    const dev::CaptureConnectionRef& connection() const { return connection_; }

private:
    dev::CaptureSessionRef session_;
    LayerVideoGravity videoGravity_ = LayerVideoGravity::ResizeAspect;
    dev::CaptureConnectionRef connection_ = std::make_shared<dev::CaptureConnection>();
};
using CaptureVideoPreviewLayerRef = std::shared_ptr<CaptureVideoPreviewLayer>;

}  // namespace ui
