// The floor map viewer (storyboard "InStoreMap", identifier "floorMap"): one floor image of a map
// card's "content"[0]."mapimages" in a zooming web view, two floor buttons for the first two
// floors, and a sizing pass that fits the zoom to the image once its size has settled. Each
// opening counts towards the visit report ("inStoreMapCount").
//
// A card JSON without that shape hides the floor buttons and shows nothing; a floor image URL that
// is not http(s) shows nothing. Main thread only.
#pragma once

#include "instore/InStoreMasterController.h"

#include "platform/ui/Button.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class InStoreMapViewController : public InStoreMasterController,
                                 public ui::WebViewDelegate,
                                 public ui::ScrollViewDelegate {
public:
    static constexpr const char* kMapCountKey = "inStoreMapCount";
    static constexpr double kSizeCheckInterval = 0.1;
    // Equal heights, counted since the last fit, that settle the content's size.
    static constexpr int kSettledChecks = 3;

    ~InStoreMapViewController() override;

    void viewDidLoad() override;
    void iniitWebView(const std::string& url);
    void button1Clicked(ui::Button& sender);
    void button2Clicked(ui::Button& sender);
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void checkWebContentSize();
    float calculateLeadingOffset();
    ui::ViewRef viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
    void customNavigationBackButton();
    void pop();

    ui::WebViewRef webView;
    std::weak_ptr<ui::ScrollView> scrollView;
    std::weak_ptr<ui::View> scaleView;
    ui::ViewRef buttonViews;
    ui::ButtonRef button1, button2;
    std::weak_ptr<ui::LayoutConstraint> webViewWidth, webViewHeight, webViewLeading;
    fnd::Value cardJson;
    ui::Size contentSize;
    float deltaSizeHeight = 0;
    int varificationCount = 0;
    fnd::TimerRef mapSizeTimer;

private:
    // The image URL text of floor `index`; none when the card JSON lacks that shape.
    std::optional<std::string> floorURL(std::size_t index) const;
    void showFloor(std::size_t index, const char* button1Image, const char* button2Image);
};
