// Views: a tree of rectangles with geometry, look, layout, display, hit testing and touches.
//
// Geometry lives in the view's layer: frame is the bounding box of the bounds under the transform
// around the anchor point. Changing the bounds' size lays out the subviews' autoresizing masks at
// once and asks for a layout pass. The layout pass (layoutSubviews, which runs the view's layout
// function when one is set) and the display pass (drawRect for views that need display, are in a
// window, not hidden and not empty) run at the end of every run-loop turn and on demand
// (layoutIfNeeded, runPasses). Both go depth first in subview order, into the branches that hold
// a view waiting for them: setNeedsLayout and setNeedsDisplay also mark the view's ancestors, so a
// turn costs what changed, not the size of the tree.
//
// Application views subclass View and override the virtual hooks; views are always held by a
// std::shared_ptr (make them with std::make_shared). Main thread only.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;
class Window;
class ViewController;
class GestureRecognizer;
class LayoutConstraint;
using ViewRef = std::shared_ptr<View>;
using GestureRecognizerRef = std::shared_ptr<GestureRecognizer>;
using LayoutConstraintRef = std::shared_ptr<LayoutConstraint>;

enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};

enum class ContentMode {
    ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right,
    TopLeft, TopRight, BottomLeft, BottomRight,
};

// Options of view animations, with the platform's bit values.
using AnimationOptions = unsigned long;
namespace AnimationOption {
constexpr AnimationOptions LayoutSubviews = 1UL << 0;
constexpr AnimationOptions AllowUserInteraction = 1UL << 1;
constexpr AnimationOptions BeginFromCurrentState = 1UL << 2;
constexpr AnimationOptions Repeat = 1UL << 3;
constexpr AnimationOptions Autoreverse = 1UL << 4;
constexpr AnimationOptions CurveEaseInOut = 0UL << 16;
constexpr AnimationOptions CurveEaseIn = 1UL << 16;
constexpr AnimationOptions CurveEaseOut = 2UL << 16;
constexpr AnimationOptions CurveLinear = 3UL << 16;
constexpr AnimationOptions TransitionNone = 0UL << 20;
constexpr AnimationOptions TransitionFlipFromLeft = 1UL << 20;
constexpr AnimationOptions TransitionFlipFromRight = 2UL << 20;
constexpr AnimationOptions TransitionCurlUp = 3UL << 20;
constexpr AnimationOptions TransitionCurlDown = 4UL << 20;
constexpr AnimationOptions TransitionCrossDissolve = 5UL << 20;
constexpr AnimationOptions TransitionFlipFromTop = 6UL << 20;
constexpr AnimationOptions TransitionFlipFromBottom = 7UL << 20;
}  // namespace AnimationOption

using AnimationBlock = std::function<void()>;
using CompletionBlock = std::function<void(bool finished)>;
using LayoutFunction = std::function<void(View&)>;

class View : public Responder {
public:
    View();
    explicit View(const Rect& frame);
    // A view backed by a layer of another class (a shape layer, say).
    explicit View(LayerRef layer, const Rect& frame = {});
    ~View() override;

    // Geometry (in the superview's space for frame and center, in its own for bounds).
    Rect frame() const { return layer_->frame(); }
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return layer_->bounds(); }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return layer_->position(); }
    virtual void setCenter(Point center);
    AffineTransform transform() const { return layer_->affineTransform(); }
    virtual void setTransform(const AffineTransform& t);
    const LayerRef& layer() const { return layer_; }

    // Look.
    double alpha() const { return layer_->opacity(); }
    virtual void setAlpha(double alpha);
    bool isHidden() const { return layer_->isHidden(); }
    virtual void setHidden(bool hidden);
    ColorRef backgroundColor() const { return layer_->backgroundColor(); }
    virtual void setBackgroundColor(ColorRef color);
    bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode) { contentMode_ = mode; }
    // The tint: this view's own, else the nearest ancestor's, else the system tint.
    ColorRef tintColor() const;
    virtual void setTintColor(ColorRef color);
    // Called on this view and every descendant that inherits when the inherited tint changes.
    virtual void tintColorDidChange() {}

    // Identity.
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    // This view or the first descendant (depth first) with the tag.
    ViewRef viewWithTag(long tag);
    std::string accessibilityLabel;
    std::string accessibilityIdentifier;
    bool isAccessibilityElement = false;

    // Hierarchy.
    ViewRef superview() const;
    View* superviewPtr() const { return superview_; }
    const std::vector<ViewRef>& subviews() const { return subviews_; }
    // The window this view is in, if any (a window is its own).
    std::shared_ptr<Window> window() const;
    Window* windowPtr() const;
    void addSubview(const ViewRef& view);
    void insertSubviewAtIndex(const ViewRef& view, std::size_t index);
    void insertSubviewBelowSubview(const ViewRef& view, const ViewRef& sibling);
    void insertSubviewAboveSubview(const ViewRef& view, const ViewRef& sibling);
    virtual void removeFromSuperview();
    void bringSubviewToFront(const ViewRef& view);
    void sendSubviewToBack(const ViewRef& view);
    void exchangeSubviewAtIndex(std::size_t index1, std::size_t index2);
    bool isDescendantOfView(const View* view) const;
    // The controller whose root view this is, if any.
    ViewController* viewController() const { return controller_; }

    // Hooks around hierarchy changes.
    virtual void willMoveToSuperview(View* newSuperview) { (void)newSuperview; }
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* newWindow) { (void)newWindow; }
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View& subview) { (void)subview; }
    virtual void willRemoveSubview(View& subview) { (void)subview; }

    // Conversion between this view's space and another's (null: the window's space).
    Point convertPointToView(Point p, const View* view) const;
    Point convertPointFromView(Point p, const View* view) const;
    Rect convertRectToView(const Rect& r, const View* view) const;
    Rect convertRectFromView(const Rect& r, const View* view) const;

    // Hit testing: the front-most descendant containing the point (in this view's space);
    // hidden views, views with alpha <= 0.01 and views not taking touches are skipped.
    virtual ViewRef hitTest(Point p, Event* event);
    virtual bool pointInside(Point p, Event* event) const;

    // Touches.
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
    void addGestureRecognizer(const GestureRecognizerRef& recognizer);
    void removeGestureRecognizer(const GestureRecognizerRef& recognizer);
    const std::vector<GestureRecognizerRef>& gestureRecognizers() const { return recognizers_; }
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) { (void)recognizer; return true; }
    ResponderRef nextResponder() const override;

    // Layout.
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool v) { autoresizesSubviews_ = v; }
    bool translatesAutoresizingMaskIntoConstraints = true;
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out now what waits for layout, from the top-most waiting ancestor down.
    void layoutIfNeeded();
    // The default runs the layout function.
    virtual void layoutSubviews();
    // Places the subviews from the constants of the constraints (set by the screen builders).
    void setLayoutFunction(LayoutFunction fn);
    const LayoutFunction& layoutFunction() const { return layoutFunction_; }
    void addConstraint(const LayoutConstraintRef& c);
    void addConstraints(const std::vector<LayoutConstraintRef>& cs);
    void removeConstraint(const LayoutConstraintRef& c);
    void removeConstraints(const std::vector<LayoutConstraintRef>& cs);
    const std::vector<LayoutConstraintRef>& constraints() const { return constraints_; }
    // The constraint with the identifier held by this view or a descendant.
    LayoutConstraintRef constraintWithIdentifier(const std::string& identifier) const;
    // Runs before the view's next layout (and once before its first); the view's controller hears
    // updateViewConstraints then too.
    virtual void updateConstraints() {}
    void setNeedsUpdateConstraints();
    void updateConstraintsIfNeeded();

    // Sizing.
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();
    // No intrinsic size is (-1, -1).
    virtual Size intrinsicContentSize() const { return {-1, -1}; }
    // The smallest size the content fits in under its constraints, near `target` ((0, 0) is the
    // platform's compressed size): what the fitting function answers when the builder set one
    // (it knows the constraints' margins), else the far edges of the subviews once laid out.
    using FittingFunction = std::function<Size(View&, Size target)>;
    void setFittingFunction(FittingFunction fn) { fittingFunction_ = std::move(fn); }
    virtual Size systemLayoutSizeFittingSize(Size target);

    // Display.
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const Rect&) { setNeedsDisplay(); }
    bool needsDisplay() const { return needsDisplay_; }
    // Draws the view's own content through GraphicsContext::current(), in the view's bounds.
    virtual void drawRect(const Rect& rect) { (void)rect; }
    // What the last drawRect drew (none when it drew nothing), for the renderer.
    const GraphicsContextRef& drawing() const { return drawing_; }

    // Ends editing of the first responder among this view and its descendants; with `force` it
    // resigns even when its delegate would keep editing.
    bool endEditing(bool force);
    // True while endEditing(true) is resigning (text fields then skip their should-end question).
    static bool isForcingEndEditing();

    // The text the window outline shows for this view ("" for none).
    virtual std::string outlineText() const { return {}; }
    // "<Class: 0x…; frame = (x y; w h)>", with the tag and hidden state when set.
    std::string description() const override;

    // View animations: the changes made in `animations` are applied at once; the completion runs
    // on the run loop's clock after delay + duration (finished = true), or after the animations
    // were removed from their layers (finished = false). Nothing to animate: it runs on the next
    // turn with finished = true.
    static void animateWithDuration(double duration, const AnimationBlock& animations);
    static void animateWithDuration(double duration, const AnimationBlock& animations, CompletionBlock completion);
    static void animateWithDuration(double duration, double delay, AnimationOptions options,
                                    const AnimationBlock& animations, CompletionBlock completion);
    static void animateWithDuration(double duration, double delay, double springDamping, double initialVelocity,
                                    AnimationOptions options, const AnimationBlock& animations,
                                    CompletionBlock completion);
    static void transitionWithView(const ViewRef& view, double duration, AnimationOptions options,
                                   const AnimationBlock& animations, CompletionBlock completion);
    static void performWithoutAnimation(const AnimationBlock& actions);
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();

    // The layout pass and then the display pass over every window, as at the end of a turn.
    static void runPasses();

protected:
    // For views whose look follows their bounds (labels, buttons): ask for display on resize.
    virtual void boundsSizeDidChange(Size oldSize) { (void)oldSize; }

private:
    friend class Layer;
    friend class ViewController;
    friend class Window;
    friend class LayoutConstraint;
    friend class GestureRecognizer;

    void init(const Rect& frame);
    void layerBoundsDidChange(const Rect& old);
    void autoresizeSubviews(Size oldSize);
    void noteAnimated(const char* key);
    void moveSubtreeToWindow(Window* oldWindow, Window* newWindow, bool before);
    void layoutSubtree(int depth);
    bool subtreeNeedsLayout() const;
    void displaySubtree();
    void displaySelf();
    // What a pass keeps in each view to find the views waiting for it: set on every ancestor of a
    // waiting view (but above a hidden one, which is marked again when shown), cleared by the pass
    // once the branch is done.
    struct PassMarks {
        bool below = false;             // a descendant waits
        bool listed = false;            // this view is in its superview's `children`
        std::vector<View*> children;    // the children that wait or hold a waiting view, in no order
    };
    // Whether the layout or display pass has work in this view or below it.
    bool layoutWaiting() const { return needsLayout_ || needsUpdateConstraints_ || layoutMarks_.below; }
    bool displayWaiting() const;
    // Let the ancestors know that this view or one below it waits for a pass.
    void noteLayoutWaiting() { noteWaiting(&View::layoutMarks_); }
    void noteDisplayWaiting();
    void noteWaiting(PassMarks View::*marks);
    // Takes a child that leaves this view out of the passes' lists.
    void unlistChild(View& child);
    // Renumbers the subviews' positions from `from` on.
    void renumberSubviews(std::size_t from);
    // Calls visit on the children that wait for the pass, in subview order (a child marked by an
    // earlier one's pass is still visited when it comes later), then clears what is done.
    template <class Waiting, class Visit>
    void visitWaitingChildren(PassMarks View::*marks, Waiting waiting, Visit visit);
    void inheritedTintChanged();
    AffineTransform transformToSuperview() const;
    AffineTransform transformToAncestor(const View* ancestor) const;

    LayerRef layer_;
    std::vector<ViewRef> subviews_;
    View* superview_ = nullptr;
    ViewController* controller_ = nullptr;
    ColorRef tintColor_;
    long tag_ = 0;
    unsigned autoresizingMask_ = AutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool exclusiveTouch_ = false;
    bool opaque_ = true;
    bool needsLayout_ = true;
    bool needsUpdateConstraints_ = true;
    bool needsDisplay_ = true;
    PassMarks layoutMarks_;
    PassMarks displayMarks_;
    std::size_t indexInSuperview_ = 0;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    std::vector<GestureRecognizerRef> recognizers_;
    std::vector<LayoutConstraintRef> constraints_;
    LayoutFunction layoutFunction_;
    FittingFunction fittingFunction_;
    GraphicsContextRef drawing_;
};

}  // namespace ui
