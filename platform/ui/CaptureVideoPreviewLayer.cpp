/*
 * Builds the layer around a session whose reference it moves in.
 */
#include "platform/ui/CaptureVideoPreviewLayer.h"

namespace ui {

CaptureVideoPreviewLayer::CaptureVideoPreviewLayer(dev::CaptureSessionRef session) : session_(std::move(session)) {}

}  // namespace ui
