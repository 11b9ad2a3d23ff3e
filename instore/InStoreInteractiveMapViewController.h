// The interactive store map (storyboard "InStoreMap", identifier "interactive"), shown by the
// store-map card inside a navigation controller: it fetches the store's SVG floor plan, shows it
// in a web view and fades one highlighted area in, in ten steps one second apart, by rewriting
// the area's opacity in the SVG text. Every step writes the version it shows to "map.svg" in the
// documents folder and shows that file.
//
// The fetch runs in the background; the steps start when it ends. A failed fetch rewrites nothing
// and each step shows what "map.svg" held before. Dismissing the screen cancels the steps still
// pending. Main thread only.
#pragma once

#include "instore/InStoreMasterController.h"

#include "platform/ui/WebView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

class InStoreInteractiveMapViewController : public InStoreMasterController {
public:
    // The fetched document's highlighted area, as it begins in the text.
    static constexpr const char* kHighlightedArea = "<polygon id=\"_x31_234_1_\" opacity=\"0.5\"";
    static constexpr const char* kMapPath = "Kiosmo/kelp/geofencing/trivo/images/maps/OrvaneWireless-Map-Chicago_1st_v.svg";
    static constexpr const char* kWorkingFile = "map.svg";
    static constexpr int kFadeSteps = 10;

    // The SVG document: the map's path on the in-store server.
    static std::string svgDocumentURL();

    ~InStoreInteractiveMapViewController() override;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    // Fetches the document, shows it with the area invisible and starts the fade.
    void parseXMLFileAtURL();
    void fadeOn();
    // Writes the version to the working file and shows the file; no data shows the file as it is.
    void updateMapWithNSData(const fnd::Bytes& data);
    void customNavigationBackButton();
    void pop();

    std::weak_ptr<ui::WebView> webView;
    fnd::Value cardJson;
    // The fetched document as received (UTF-8); empty when the fetch failed.
    std::string originalSvgString;
    float fadeAmount = 0;

private:
    void documentArrived(const std::string& document);
    void cancelFade();

    std::vector<fnd::CancelableRef> fadeSteps_;
};
