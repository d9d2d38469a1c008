/*
 * Keeps a game object's state and components, and reports tag, active and component changes to the
 * engine. components_ and types_ run in parallel, so one index must mean the same component in
 * both: look-ups match in types_, then read components_. Layer changes raise a process-wide
 * counter instead of calling the engine. Paths are built by recursion up the transform chain, and
 * messages reach components in list order.
 */
#include "platform/core/game_object.h"

#include "platform/core/engine.h"

#include <charconv>
#include <iterator>

namespace rg {

GameObject::GameObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

GameObject::~GameObject() {
  // Components go before the transform, which the others may still read while they go.
  while (components_.size() > 1) {
    components_.pop_back();
    types_.pop_back();
  }
  components_.clear();
  types_.clear();
}

void GameObject::Hold(std::unique_ptr<Component> component) {
  // The type is read first, since the move on the next line leaves `component` null.
  types_.push_back(&component->Type());
  components_.push_back(std::move(component));
}

void GameObject::Release(const Component& component) {
  for (size_t i = 0; i < components_.size(); ++i)
    if (components_[i].get() == &component) {
      // Destroys the component and keeps the order of the rest, so a look-up by type still finds
      // the earliest match. A component not held here changes nothing.
      components_.erase(components_.begin() + static_cast<std::ptrdiff_t>(i));
      types_.erase(types_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

void GameObject::SetTag(std::string tag) {
  if (tag == tag_) return;
  std::string old = std::move(tag_);
  tag_ = std::move(tag);
  // By now the object carries the new tag; the old one travels separately.
  engine_->TagChanged(*this, old);
}

namespace {
uint64_t g_anyLayerChangeStamp = 1;
}

uint64_t GameObject::anyLayerChangeStamp() { return g_anyLayerChangeStamp; }

void GameObject::SetLayer(int layer) {
  // Held to 0..31 before the comparison: asking for 40 on layer 31 leaves the stamp alone.
  layer = layer < 0 ? 0 : (layer > 31 ? 31 : layer);
  if (layer == layer_) return;
  layer_ = layer;
  ++g_anyLayerChangeStamp;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  engine_->ActiveChanged(*this);
}

// One step of a path, "/name", with "[k]" when k earlier siblings carry the same name.
static void AppendPathStep(const GameObject& object, std::string& out) {
  const Transform* parent = object.transform().parent();
  int earlier = 0;
  // Stops at the object itself, so only earlier siblings count: of three named "Row", the first
  // gives "/Row" and the third "/Row[2]".
  auto count = [&](const GameObject& sibling) {
    if (&sibling == &object) return false;
    if (sibling.name() == object.name()) ++earlier;
    return true;
  };
  if (parent) {
    for (const Transform* child : parent->children())
      if (!count(child->gameObject())) break;
  } else {
    for (const GameObject* root : object.engine().RootObjects())
      if (!count(*root)) break;
  }
  out += '/';
  out += object.name();
  if (earlier == 0) return;
  char digits[16];
  const auto written = std::to_chars(std::begin(digits), std::end(digits), earlier);
  out += '[';
  out.append(digits, written.ptr);
  out += ']';
}

static void AppendPath(const GameObject& object, std::string& out) {
  // The ancestors write first, so the root's name leads.
  if (const Transform* parent = object.transform().parent()) AppendPath(parent->gameObject(), out);
  AppendPathStep(object, out);
}

std::string GameObject::Path() const {
  std::string path;
  PathInto(path);
  return path;
}

void GameObject::PathInto(std::string& out) const {
  out.clear();
  AppendPath(*this, out);
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  // The owner is set before the engine hears of the component.
  raw->gameObject_ = this;
  Hold(std::move(component));
  engine_->ComponentAdded(*raw);
  return raw;
}

void GameObject::SendMessage(std::string_view method, const Arg& arg, SendMessageOptions options) const {
  // What the receivers destroy or load waits until every one of them has had the message.
  Engine::SceneCall call(*engine_);
  bool received = false;
  // By index: an operation may add components to this object while the message runs.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.destroying_) continue;
    const MethodInfo* m = c.Type().FindMethod(method);
    if (!m) continue;
    // Set even when the argument does not fit, so a mismatch logs its own error and not "no
    // receiver" too.
    received = true;
    if (!m->invoke(c, arg)) {
      Log::Error("Failed to call function " + std::string(method) + " of class " + std::string(c.Type().Name()) +
                 ": it takes " + (m->parameter[0] ? m->parameter : "no argument") + ", not " + ArgToString(arg));
    }
  }
  if (!received && options == SendMessageOptions::RequireReceiver)
    Log::Error("SendMessage " + std::string(method) + " has no receiver! (object '" + name_ + "')");
}

}  // namespace rg
