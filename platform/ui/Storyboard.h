// Storyboards: scenes registered under a storyboard name and an identifier (by static
// StoryboardRegistrar objects in resources/). Instantiating a scene runs its controller builder;
// the controller's view is built by the scene's view builder when the view first loads, then the
// scene's embed segues run (prepareForSegue, and the destination becomes a child in its
// container), then viewDidLoad. awakeFromNib runs on every object either builder made. Unknown
// storyboards and identifiers are logged and give null.
#pragma once

#include "platform/ui/Nib.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {

enum class SegueKind { Push, Modal, Embed, Custom };

class StoryboardSegue : public Object {
public:
    StoryboardSegue(std::string identifier, SegueKind kind, ViewControllerRef source, ViewControllerRef destination)
        : identifier_(std::move(identifier)), kind_(kind), source_(source), destination_(std::move(destination)) {}
    const std::string& identifier() const { return identifier_; }
    SegueKind kind() const { return kind_; }
    ViewControllerRef sourceViewController() const { return source_.lock(); }
    const ViewControllerRef& destinationViewController() const { return destination_; }
    // Push on the source's navigation controller, or present from the source.
    virtual void perform();

private:
    std::string identifier_;
    SegueKind kind_;
    std::weak_ptr<ViewController> source_;
    ViewControllerRef destination_;
};

struct StoryboardScene {
    // Makes the controller and its own objects (use the loader's make).
    std::function<ViewControllerRef(NibLoader&)> controller;
    // Builds the controller's view tree and returns its root (null: the controller's default).
    std::function<ViewRef(ViewController&, NibLoader&)> view;
    // Segues the code can perform by identifier: identifier -> (kind, destination scene).
    std::vector<std::pair<std::string, std::pair<SegueKind, std::string>>> segues;
};

class Storyboard : public Object {
public:
    explicit Storyboard(std::string name) : name_(std::move(name)) {}
    static std::shared_ptr<Storyboard> storyboardWithName(const std::string& name);
    const std::string& name() const { return name_; }
    ViewControllerRef instantiateInitialViewController();
    ViewControllerRef instantiateViewControllerWithIdentifier(const std::string& identifier);

    static void registerScene(const std::string& storyboard, const std::string& identifier, StoryboardScene scene,
                              bool initial = false);
    static bool exists(const std::string& storyboard);

    // Runs a declared segue of the source's scene (ViewController::performSegueWithIdentifier).
    void performSegue(ViewController& source, const std::string& identifier, const ObjectRef& sender);

private:
    ViewControllerRef instantiate(const std::string& identifier, const StoryboardScene& scene);
    std::string name_;
};

struct StoryboardRegistrar {
    StoryboardRegistrar(const std::string& storyboard, const std::string& identifier, StoryboardScene scene,
                        bool initial = false) {
        Storyboard::registerScene(storyboard, identifier, std::move(scene), initial);
    }
};

}  // namespace ui
