// Layers: the geometry and look of a view (every view has one) or a standalone layer (masks, shape
// layers, previews). A view's geometry is its layer's: position and bounds, with the frame derived
// through the anchor point and transform. A view's subviews are not listed among its layer's
// sublayers; sublayers are the layers added to it directly.
//
// Keyed animations live here (see Animation.h). Main thread only.
#pragma once

#include "platform/ui/Animation.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

#include "platform/foundation/RunLoop.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;
class Layer;
using LayerRef = std::shared_ptr<Layer>;

// A path for shape layers and masks: a rectangle, a rounded rectangle, an oval or a polyline.
class BezierPath {
public:
    enum class Kind { Empty, Rect, RoundedRect, Oval, Lines };
    enum Corner : unsigned { TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8, AllCorners = 15 };

    static BezierPath bezierPathWithRect(const Rect& r);
    static BezierPath bezierPathWithRoundedRect(const Rect& r, double cornerRadius);
    static BezierPath bezierPathWithRoundedRect(const Rect& r, unsigned byRoundingCorners, Size cornerRadii);
    static BezierPath bezierPathWithOvalInRect(const Rect& r);
    void moveToPoint(Point p);
    void addLineToPoint(Point p);
    void closePath() { closed = true; }

    Rect bounds() const;
    bool isEmpty() const { return kind == Kind::Empty; }
    bool operator==(const BezierPath&) const = default;

    Kind kind = Kind::Empty;
    Rect rect;
    unsigned corners = AllCorners;
    Size cornerRadii;
    std::vector<Point> points;
    bool closed = false;
};

class Layer : public Object {
public:
    Layer() = default;
    ~Layer() override;
    static LayerRef layer() { return std::make_shared<Layer>(); }

    // Geometry.
    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& r);
    Point position() const { return position_; }
    void setPosition(Point p);
    Point anchorPoint() const { return anchor_; }
    void setAnchorPoint(Point p);
    AffineTransform affineTransform() const { return transform_; }
    void setAffineTransform(const AffineTransform& t);
    // The bounding box, in the superlayer's space, of the bounds under the transform.
    Rect frame() const;
    // Sets the position and the bounds' size as if the transform were the identity.
    void setFrame(const Rect& r);

    // Look.
    ColorRef backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(ColorRef c) { backgroundColor_ = std::move(c); }
    ColorRef borderColor() const { return borderColor_; }
    void setBorderColor(ColorRef c) { borderColor_ = std::move(c); }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w) { borderWidth_ = w; }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r) { cornerRadius_ = r; }
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool m) { masksToBounds_ = m; }
    ColorRef shadowColor() const { return shadowColor_; }
    void setShadowColor(ColorRef c) { shadowColor_ = std::move(c); }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s) { shadowOffset_ = s; }
    float shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(float o) { shadowOpacity_ = o; }
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double r) { shadowRadius_ = r; }
    float opacity() const { return opacity_; }
    void setOpacity(float o) { opacity_ = o; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool h);
    ImageRef contents() const { return contents_; }
    void setContents(ImageRef image) { contents_ = std::move(image); }
    LayerRef mask() const { return mask_; }
    void setMask(LayerRef mask) { mask_ = std::move(mask); }
    double contentsScale() const { return contentsScale_; }
    void setContentsScale(double s) { contentsScale_ = s; }
    std::string name;

    // Sublayers.
    const std::vector<LayerRef>& sublayers() const { return sublayers_; }
    void addSublayer(const LayerRef& layer);
    void insertSublayerAtIndex(const LayerRef& layer, std::size_t index);
    void insertSublayerBelow(const LayerRef& layer, const LayerRef& sibling);
    void insertSublayerAbove(const LayerRef& layer, const LayerRef& sibling);
    void removeFromSuperlayer();
    LayerRef superlayer() const;

    // Keyed animations. Adding under a key in use removes the earlier one (finished = false).
    // An empty key adds an animation that keys() does not list.
    void addAnimation(const AnimationRef& animation, const std::string& key);
    AnimationRef animationForKey(const std::string& key) const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    std::vector<std::string> animationKeys() const;
    bool hasAnimations() const { return !animations_.empty(); }

    // The view this layer backs, if any.
    View* delegateView() const { return owner_; }

private:
    friend class View;
    struct Entry {
        std::uint64_t id;
        std::string key;
        AnimationRef animation;
        fnd::CancelableRef timer;
    };
    void finishAnimation(std::uint64_t id);
    void stopEntry(Entry entry);

    Rect bounds_;
    Point position_;
    Point anchor_{0.5, 0.5};
    AffineTransform transform_;
    ColorRef backgroundColor_, borderColor_, shadowColor_;
    double borderWidth_ = 0, cornerRadius_ = 0, shadowRadius_ = 3, contentsScale_ = 1;
    bool masksToBounds_ = false, hidden_ = false;
    Size shadowOffset_{0, -3};
    float shadowOpacity_ = 0, opacity_ = 1;
    ImageRef contents_;
    LayerRef mask_;
    std::vector<LayerRef> sublayers_;
    Layer* superlayer_ = nullptr;
    View* owner_ = nullptr;
    std::vector<Entry> animations_;
};

class ShapeLayer : public Layer {
public:
    static std::shared_ptr<ShapeLayer> layer() { return std::make_shared<ShapeLayer>(); }
    BezierPath path;
    ColorRef fillColor = Color::blackColor();
    ColorRef strokeColor;
    double lineWidth = 1;
    // Lengths drawn and left out in turn along the stroke (none: a solid line), from the phase on.
    std::vector<double> lineDashPattern;
    double lineDashPhase = 0;
};
using ShapeLayerRef = std::shared_ptr<ShapeLayer>;

}  // namespace ui
