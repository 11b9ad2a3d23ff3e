// Utils: the one utility object with the request-field sources and device facts, and the class
// operations the in-store screens share.
//
// The instance operations compute their value afresh at every call and are safe from any thread;
// `sessionId` is guarded. The class operations run on the main thread.
#pragma once

#include "services/CustomActivityIndicatorView.h"

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The running requests a screen keeps so that it can cancel them when it goes away.
using ServerCalls = std::vector<fnd::OperationRef>;

class Utils {
public:
    // The subscriber number sent when the device gives none.
    static constexpr const char* kFallbackMdn = "5550142210";
    // The in-store protocol version.
    static constexpr const char* kInStoreProtocolVersion = "2.2.200";
    // How request times are written, and read back for the length of a stay.
    static constexpr const char* kDeviceTimeFormat = "MM/dd/yyyy hh:mm:ss aa z";

    static Utils& sharedUtilsManager();

    // The subscriber number: the first ten characters of the carrier token, or kFallbackMdn when
    // there is no token, it is not UTF-8 text or it starts with ten zeros.
    std::string mdn() const;
    // The current time in kDeviceTimeFormat, in the device's locale and time zone.
    std::string deviceCurrentTime() const;
    std::string appVersion() const;
    // The bundle's "CFBundleVersion"; none when the bundle gives an empty one.
    std::optional<std::string> jtkVersion() const;
    std::string osName() const;
    std::string osVersion() const;
    std::string deviceModel() const;
    // The hardware machine identifier; none when the system cannot tell it.
    std::optional<std::string> deviceName() const;
    std::string deviceManufacturer() const;
    // The status bar's data network as text; none for a code it does not know.
    std::optional<std::string> newtworkType() const;

    // The session id of the current store visit (from the store-entry reply); none before the first.
    std::optional<std::string> sessionId() const;
    void setSessionId(std::optional<std::string> sessionId);

    // Milliseconds since 1970 as a decimal text.
    static std::string returnSearchTimestamp();
    // Cancels every operation of the list that is still executing, then empties the list.
    static void clearServerCalls(ServerCalls& serverCalls);

    // Design-width scaling: in-store sizes are designed for a screen `baseWidth` (320) points wide.
    // The factor is the main screen's width over it.
    static float uiScreenPercentage(float baseWidth);
    // The same origin, the size times the factor.
    static ui::Rect changeFrameFromScreenPercentage(const ui::Rect& frame, float baseUiSize);
    // Replaces the view's font (a label, field or text view) by the same face at its size times the
    // factor; twice scales twice. No view does nothing.
    template <class FontView>
    static void changeFontSizeFromScreenPercentage(const std::shared_ptr<FontView>& view, float baseUiSize) {
        if (!view || !view->font()) return;
        view->setFont(view->font()->fontWithSize(view->font()->pointSize * uiScreenPercentage(baseUiSize)));
    }

    // The loading overlay, the topmost subview of the host, covering it and taking its touches;
    // the caller keeps it to remove it. Without a host there is none.
    static CustomActivityIndicatorViewRef addLoadingViewandTheViewToShowIn(const ui::ViewRef& host);
    // The spinner alone, 45 points above the host's centre.
    static CustomActivityIndicatorViewRef addLoadingViewandTheViewToShowInNoOverlay(const ui::ViewRef& host);
    // Stops the spinner and takes the overlay off the screen; the host is not used.
    static void removeLoadingView(const CustomActivityIndicatorViewRef& loadingView, const ui::ViewRef& andTheViewToShowIn);
    // An endless turn of the layer, once per 0.9 seconds, under the key "Spin".
    static void rotateLayerInfinite(const ui::LayerRef& layer);
    // An opaque colour from "#RRGGBB"; the first character is skipped whatever it is, and the
    // empty text gives the clear colour.
    static ui::ColorRef colorFromHexString(const std::string& hexString);

    // A getDWItems "response" as a new mutable array of DeviceWallDeviceObject, in reply order.
    // The stored configuration's "devicewalltabs" "url" chooses the search-engine shape over the
    // backend's; containers of the wrong type read as empty.
    static fnd::Value parseDeviceArrayAttributes(const fnd::Value& response);

    Utils(const Utils&) = delete;
    Utils& operator=(const Utils&) = delete;

private:
    Utils() = default;

    mutable std::mutex mutex_;
    std::optional<std::string> sessionId_;
};
