/*
 * Keeps a process-wide registry of storyboards and builds controllers from their scenes.
 * Instantiating a scene runs its controller factory at once but leaves the view to a loader set on
 * the controller, which also creates and attaches the embedded children. A segue is looked up in
 * the source's scene; its destination is instantiated and shown to prepareForSegue before the
 * segue is performed. A storyboard must have a registered scene before storyboardWithName finds
 * it.
 */
#include "platform/ui/Storyboard.h"

#include "platform/ui/NavigationController.h"

#include "platform/foundation/Log.h"

#include <map>

namespace ui {

namespace {

struct Board {
    std::map<std::string, StoryboardScene> scenes;
    std::string initial;
    bool hasInitial = false;
};

std::map<std::string, Board>& boards() {
    // Created on first use, so scenes can be registered during static initialization whatever the
    // order of the source files.
    static std::map<std::string, Board> registry;
    return registry;
}

// The pointer leads into the registry; adding other scenes leaves it valid, while registering the
// same identifier again overwrites the scene it points to.
const StoryboardScene* findScene(const std::string& board, const std::string& identifier) {
    auto b = boards().find(board);
    if (b == boards().end()) return nullptr;
    auto s = b->second.scenes.find(identifier);
    return s == b->second.scenes.end() ? nullptr : &s->second;
}

}  // namespace

void StoryboardSegue::perform() {
    auto source = source_.lock();
    if (!source || !destination_) return;
    switch (kind_) {
        case SegueKind::Push:
            // A push needs a navigation controller: the one around the source, else the source
            // itself when it is one. With neither, the destination is presented modally.
            if (auto nav = source->navigationController()) {
                nav->pushViewController(destination_, true);
            } else if (auto self = std::dynamic_pointer_cast<NavigationController>(source)) {
                self->pushViewController(destination_, true);
            } else {
                source->presentViewController(destination_, true);
            }
            break;
        case SegueKind::Modal:
        case SegueKind::Custom:
            source->presentViewController(destination_, true);
            break;
        // Embedding is done by the view loader in instantiate, which never calls perform, so
        // nothing is left to do.
        case SegueKind::Embed:
            break;
    }
}

void Storyboard::registerScene(const std::string& storyboard, const std::string& identifier, StoryboardScene scene,
                               bool initial) {
    Board& b = boards()[storyboard];
    // Registering an identifier again replaces its scene, and the last scene registered as initial
    // wins.
    b.scenes[identifier] = std::move(scene);
    if (initial) {
        b.initial = identifier;
        b.hasInitial = true;
    }
}

bool Storyboard::exists(const std::string& storyboard) { return boards().count(storyboard) > 0; }

std::shared_ptr<Storyboard> Storyboard::storyboardWithName(const std::string& name) {
    if (!exists(name)) {
        fnd::log("Could not find a storyboard named '" + name + "' in bundle");
        return nullptr;
    }
    return std::make_shared<Storyboard>(name);
}

ViewControllerRef Storyboard::instantiateInitialViewController() {
    auto& b = boards()[name_];
    if (!b.hasInitial) {
        fnd::log("The storyboard '" + name_ + "' has no initial view controller");
        return nullptr;
    }
    return instantiateViewControllerWithIdentifier(b.initial);
}

ViewControllerRef Storyboard::instantiateViewControllerWithIdentifier(const std::string& identifier) {
    const StoryboardScene* scene = findScene(name_, identifier);
    if (!scene || !scene->controller) {
        fnd::log("Storyboard '" + name_ + "' doesn't contain a view controller with identifier '" + identifier + "'");
        return nullptr;
    }
    return instantiate(identifier, *scene);
}

ViewControllerRef Storyboard::instantiate(const std::string& identifier, const StoryboardScene& scene) {
    auto self = selfAs<Storyboard>();
    NibLoader loader(nullptr, self);
    ViewControllerRef vc = scene.controller(loader);
    if (!vc) {
        fnd::log("The scene '" + identifier + "' of storyboard '" + name_ + "' made no controller");
        return nullptr;
    }
    loader.add(vc);
    // performSegue finds the scene again through this identifier, so both fields are set before
    // awakeAll runs.
    vc->storyboard_ = self;
    vc->sceneIdentifier_ = identifier;
    if (scene.view) {
        // Copied because the loader can run after this call, when the registry's scene may have
        // been replaced.
        auto build = scene.view;
        vc->setViewLoader([build, self](ViewController& controller) {
            NibLoader viewLoader(controller.selfAs<fnd::Object>(), self);
            ViewRef root = build(controller, viewLoader);
            if (root) controller.setView(root);
            viewLoader.awakeAll();
            for (const auto& e : viewLoader.embeds()) {
                auto container = e.container.lock();
                auto destination = self->instantiateViewControllerWithIdentifier(e.destination);
                // A missing container or destination skips this embed alone; the others are still
                // attached.
                if (!container || !destination) continue;
                StoryboardSegue segue(e.identifier, SegueKind::Embed, controller.selfAs<ViewController>(), destination);
                // Comes before destination->view(), so the source can configure the child before
                // this code asks for its view.
                controller.prepareForSegue(segue, controller.selfAs<Object>());
                controller.addChildViewController(destination);
                ViewRef child = destination->view();
                child->setFrame(container->bounds());
                child->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
                container->addSubview(child);
                destination->didMoveToParentViewController(&controller);
            }
        });
    }
    loader.awakeAll();
    return vc;
}

void Storyboard::performSegue(ViewController& source, const std::string& identifier, const ObjectRef& sender) {
    const StoryboardScene* scene = findScene(name_, source.sceneIdentifier_);
    if (scene)
        for (const auto& [id, target] : scene->segues) {
            if (id != identifier) continue;
            auto destination = instantiateViewControllerWithIdentifier(target.second);
            // The failed instantiation has already logged its reason; returning here avoids the
            // message below, which would wrongly say that the segue does not exist.
            if (!destination) return;
            StoryboardSegue segue(identifier, target.first, source.selfAs<ViewController>(), destination);
            source.prepareForSegue(segue, sender);
            segue.perform();
            return;
        }
    fnd::log("Receiver " + source.description() + " has no segue with identifier '" + identifier + "'");
}

}  // namespace ui
