/*
 * Keeps a process-wide table of builder functions by nib name and runs one on request. loadNamed
 * gives the builder a fresh NibLoader, which collects objects while the builder connects them;
 * only then are they woken, and the top-level ones are returned.
 */
#include "platform/ui/Nib.h"

#include "platform/ui/Storyboard.h"

#include "platform/foundation/Log.h"

#include <map>

namespace ui {

namespace {
// A function-local static is built on first use, so registrars running during static
// initialisation in other source files find the map ready.
std::map<std::string, Nib::Builder>& nibs() {
    static std::map<std::string, Nib::Builder> registry;
    return registry;
}
}  // namespace

NibLoader::NibLoader(std::shared_ptr<fnd::Object> owner, std::shared_ptr<Storyboard> storyboard)
    : owner_(std::move(owner)), storyboard_(std::move(storyboard)) {}

void NibLoader::add(const std::shared_ptr<fnd::Object>& object) {
    if (!object) return;
    for (auto& o : objects_)
        if (o == object) return;   // each object wakes once
    objects_.push_back(object);
}

void NibLoader::addTopLevel(const std::shared_ptr<fnd::Object>& object) {
    if (!object) return;
    // The top-level list is not checked for duplicates: an object named twice appears twice in the
    // result, yet wakes once.
    topLevel_.push_back(object);
    add(object);
}

LayoutConstraintRef NibLoader::constraint(const ViewRef& holder, const ViewRef& item, LayoutAttribute attribute,
                                          const ViewRef& toItem, LayoutAttribute toAttribute, double constant,
                                          const std::string& identifier) {
    auto c = LayoutConstraint::constraintWithItem(item, attribute, LayoutRelation::Equal, toItem, toAttribute, 1, constant);
    c->identifier = identifier;
    // Without a holder the constraint is still made and recorded, but no view receives it.
    if (holder) holder->addConstraint(c);
    add(c);
    return c;
}

std::shared_ptr<ViewController> NibLoader::instantiate(const std::string& identifier) {
    if (!storyboard_) {
        fnd::log("A nib cannot instantiate the storyboard scene '" + identifier + "'");
        return nullptr;
    }
    return storyboard_->instantiateViewControllerWithIdentifier(identifier);
}

void NibLoader::embed(const ViewRef& container, const std::string& destination, const std::string& segueIdentifier) {
    embeds_.push_back(Embed{container, destination, segueIdentifier});
}

void NibLoader::awakeAll() {
    // Walks a copy, because an awakeFromNib that records another object would otherwise invalidate
    // the loop. Recorded objects that are not ui::Object are passed over.
    auto objects = objects_;
    for (auto& o : objects)
        if (auto ui = std::dynamic_pointer_cast<Object>(o)) ui->awakeFromNib();
}

fnd::Value Nib::loadNamed(const std::string& name, const std::shared_ptr<fnd::Object>& owner) {
    fnd::Value result = fnd::Value::array();
    auto it = nibs().find(name);
    if (it == nibs().end()) {
        fnd::log("Could not load NIB in bundle with name '" + name + "'");
        return result;
    }
    // A copy of the builder keeps the running function intact if its name is registered again
    // meanwhile.
    auto builder = it->second;
    NibLoader loader(owner, nullptr);
    builder(loader);
    loader.awakeAll();
    for (auto& o : loader.topLevelObjects()) result.append(fnd::Value(o));
    return result;
}

void Nib::registerNib(const std::string& name, Builder builder) { nibs()[name] = std::move(builder); }

bool Nib::exists(const std::string& name) { return nibs().count(name) > 0; }

}  // namespace ui
