// Nibs and the loader that screen builders use. A nib is a builder function registered under its
// name (by a static NibRegistrar in resources/); loading it runs the builder, which makes the
// objects (through the loader, so each is recorded), connects outlets and names the top-level
// objects. When the builder returns, awakeFromNib runs on every recorded object, in the order
// made. An unknown nib name is logged and gives no objects.
#pragma once

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Object.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ui {

class Storyboard;
class ViewController;

class NibLoader {
public:
    NibLoader(std::shared_ptr<fnd::Object> owner, std::shared_ptr<Storyboard> storyboard);

    // Makes an object and records it for awakeFromNib.
    template <class T, class... Args>
    std::shared_ptr<T> make(Args&&... args) {
        auto object = std::make_shared<T>(std::forward<Args>(args)...);
        add(object);
        return object;
    }
    // Records an object made otherwise.
    void add(const std::shared_ptr<fnd::Object>& object);
    // Names a top-level object of a nib (it is recorded too).
    void addTopLevel(const std::shared_ptr<fnd::Object>& object);
    const std::vector<std::shared_ptr<fnd::Object>>& topLevelObjects() const { return topLevel_; }
    // The File's Owner, as the class the builder expects (null when it is not one).
    template <class T>
    std::shared_ptr<T> owner() const {
        return std::dynamic_pointer_cast<T>(owner_);
    }

    // A constraint between two items (the second may be null), added to `holder` and recorded.
    LayoutConstraintRef constraint(const ViewRef& holder, const ViewRef& item, LayoutAttribute attribute,
                                   const ViewRef& toItem, LayoutAttribute toAttribute, double constant,
                                   const std::string& identifier = "");

    // Storyboard scenes only: the storyboard being built from.
    std::shared_ptr<Storyboard> storyboard() const { return storyboard_; }
    // Another scene of the same storyboard (a navigation controller's root, say).
    std::shared_ptr<ViewController> instantiate(const std::string& identifier);
    // An embed segue: when the view has loaded, the scene `destination` of this storyboard is made,
    // the source hears prepareForSegue and the destination becomes its child inside `container`.
    void embed(const ViewRef& container, const std::string& destination, const std::string& segueIdentifier = "");
    struct Embed {
        std::weak_ptr<View> container;
        std::string destination, identifier;
    };
    const std::vector<Embed>& embeds() const { return embeds_; }

    // Runs awakeFromNib on every recorded object (the registry calls it).
    void awakeAll();

private:
    std::shared_ptr<fnd::Object> owner_;
    std::shared_ptr<Storyboard> storyboard_;
    std::vector<std::shared_ptr<fnd::Object>> objects_, topLevel_;
    std::vector<Embed> embeds_;
};

class Nib {
public:
    using Builder = std::function<void(NibLoader&)>;
    // The top-level objects as an array of object values; an empty array when the nib is unknown.
    static fnd::Value loadNamed(const std::string& name, const std::shared_ptr<fnd::Object>& owner);
    static void registerNib(const std::string& name, Builder builder);
    static bool exists(const std::string& name);
};

struct NibRegistrar {
    NibRegistrar(const std::string& name, Nib::Builder builder) { Nib::registerNib(name, std::move(builder)); }
};

}  // namespace ui
