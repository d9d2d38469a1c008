/*
 * Reads models and animation clips from JSON, keeps them by file name, and builds models into
 * engine objects. ModelLibrary::Load walks the two folders and passes each text to ParseModel or
 * ParseClips, whose helpers throw BadValue at the first bad value; the parsers turn that into an
 * error string, and Load collects it as a problem. A bad file is thus left out while the others
 * still load. BuildModel later turns a parsed design into a tree of objects, with no further
 * checks on its values.
 */
#include "content/models/model_library.h"

#include "content/levels/json_reading.h"
#include "content/scenes/looks.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/io/content_root.h"
#include "platform/io/files.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace content {
namespace {
using namespace json;

constexpr int kMaxDepth = 24;  // deeper than any machine needs; a bound for a damaged file

// Makes a misspelt optional key an error: without it, "ofset" would be ignored and the part would
// sit at its default place. A key newly read by one of the callers must be added to that caller's
// list as well.
void OnlyKeys(const Json& object, std::initializer_list<const char*> keys, const std::string& where) {
  for (const auto& [key, value] : object.items())
    if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; }))
      throw BadValue(where + key + ": not a known key");
}

// Shortens a number for messages. 0.05 prints as "0.050000" and becomes "0.05"; 20 prints as
// "20.000000", is cut to "20." and then loses the point. The search stops at the point, so the
// zero of 20 itself survives.
std::string Decimal(float v) {
  std::string text = std::to_string(v);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

// Both ends are allowed. The condition is written as a negated "inside" test, so a value that
// compares false with everything would be refused too.
float Within(const Json& value, const std::string& where, float lo, float hi) {
  const float v = Number(value, where);
  if (!(v >= lo && v <= hi)) throw BadValue(where + ": must be from " + Decimal(lo) + " to " + Decimal(hi));
  return v;
}

// Three numbers leave the fourth component at the 1 it starts with, so [1, 0, 0] becomes (1, 0, 0,
// 1).
rg::Vec4 Colour(const Json& value, const std::string& where) {
  if (!value.is_array() || (value.size() != 3 && value.size() != 4)) throw BadValue(where + ": expected 3 or 4 numbers from 0 to 1");
  rg::Vec4 c{1.0f};
  for (size_t i = 0; i < value.size(); ++i) c[static_cast<int>(i)] = Within(value[i], where, 0.0f, 1.0f);
  return c;
}

// With `flatAllowed` the y side alone may be exactly 0, as a plane has no height. [2, 0, 3] then
// passes, but [0, 1, 3] and [2, -1, 3] are still refused.
rg::Vec3 Positive(const Json& value, const std::string& where, bool flatAllowed) {
  const rg::Vec3 v = Vector(value, where);
  for (int i = 0; i < 3; ++i)
    if (!(v[i] > 0.0f) && !(flatAllowed && i == 1 && v[i] == 0.0f)) throw BadValue(where + ": must be above 0");
  return v;
}

// Reads one part and, by recursion, its children. Here `where` comes without a trailing dot, and
// `at` adds it. The materials are those of the whole model, passed down unchanged so that a part
// at any level can name them.
PartDesign ReadPart(const Json& j, const std::map<std::string, rg::Vec4>& materials, const std::string& where, int depth) {
  // ParseModel starts at depth 1, so 24 levels are accepted and the 25th is refused before its
  // contents are read. This bounds the recursion here and, for a parsed model, in Build.
  if (depth > kMaxDepth) throw BadValue(where + "parts: nested deeper than " + std::to_string(kMaxDepth));
  if (!j.is_object()) throw BadValue(where + ": expected an object");
  OnlyKeys(j, {"name", "offset", "rotation", "scale", "shape", "size", "pivot", "material", "color", "bevel", "taper",
               "thickness", "parts"},
           where + ".");
  const std::string at = where + ".";
  PartDesign part;
  part.name = Text(Member(j, "name", at), at + "name");
  // A slash separates the names in a path to a part, so a name holding one could not be told from
  // two nested parts.
  if (part.name.empty() || part.name.find('/') != std::string::npos)
    throw BadValue(at + "name: must be a name without '/'");
  if (j.contains("offset")) part.offset = Vector(j.at("offset"), at + "offset");
  if (j.contains("rotation")) part.rotation = Vector(j.at("rotation"), at + "rotation");
  if (j.contains("scale")) part.scale = Positive(j.at("scale"), at + "scale", false);
  // A part without a shape is a bare joint: it places and turns its children but draws nothing.
  if (j.contains("shape")) {
    const std::string name = Text(j.at("shape"), at + "shape");
    part.shape = rg::ShapeFromName(name);
    if (!part.shape)
      throw BadValue(at + "shape: '" + name + "' is none of box, sphere, capsule, cylinder, plane, bevelBox, wedge, taperedCylinder, tube");
    // The shape has to be known first, since only a plane may have a height of 0.
    part.size = Positive(Member(j, "size", at), at + "size", *part.shape == rg::Shape::Plane);
    if (j.contains("pivot")) part.pivot = Vector(j.at("pivot"), at + "pivot");
    if (j.contains("material") && j.contains("color")) throw BadValue(at + "color: a part takes a material or a color, not both");
    if (j.contains("material")) {
      const std::string m = Text(j.at("material"), at + "material");
      const auto it = materials.find(m);
      if (it == materials.end()) throw BadValue(at + "material: '" + m + "' is not among the model's materials");
      // The colour is copied into the part here, so the finished design needs no material table
      // and a later change to one has no effect on it.
      part.color = it->second;
    } else if (j.contains("color")) {
      part.color = Colour(j.at("color"), at + "color");
    }
    if (j.contains("bevel")) part.bevel = Within(j.at("bevel"), at + "bevel", 0.0f, 0.5f);
    if (j.contains("taper")) part.taper = Within(j.at("taper"), at + "taper", 0.0f, 4.0f);
    if (j.contains("thickness")) part.thickness = Within(j.at("thickness"), at + "thickness", 0.01f, 1.0f);
  } else {
    // These keys would do nothing without a shape, so they are refused instead of being dropped
    // without a word.
    for (const char* key : {"size", "pivot", "material", "color", "bevel", "taper", "thickness"})
      if (j.contains(key)) throw BadValue(at + key + ": only a part with a shape takes it");
  }
  if (j.contains("parts")) {
    const Json& list = j.at("parts");
    if (!list.is_array()) throw BadValue(at + "parts: expected a list");
    // Names need to differ only among siblings. Two arms may each have a child called "hand",
    // because their paths differ.
    std::set<std::string> names;
    for (size_t i = 0; i < list.size(); ++i) {
      part.parts.push_back(ReadPart(list[i], materials, at + "parts[" + std::to_string(i) + "]", depth + 1));
      // Clips find parts by path: two children of one name would make a path mean either.
      if (!names.insert(part.parts.back().name).second)
        throw BadValue(at + "parts[" + std::to_string(i) + "].name: '" + part.parts.back().name + "' is there twice");
    }
  }
  return part;
}

// Reads the keys of one curve. Times run from 0 to 1, not in seconds. A single key is enough.
std::vector<rg::PartCurve::Key> ReadKeys(const Json& list, const std::string& where) {
  if (!list.is_array() || list.empty()) throw BadValue(where + ": expected a list of [time, [x, y, z]]");
  std::vector<rg::PartCurve::Key> keys;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = where + "[" + std::to_string(i) + "]";
    if (!list[i].is_array() || list[i].size() != 2) throw BadValue(at + ": expected [time, [x, y, z]]");
    rg::PartCurve::Key key{Within(list[i][0], at, 0.0f, 1.0f), Vector(list[i][1], at)};
    // Times must rise strictly: 0, 0.5, 0.5 is refused at the third key. Equal times would leave a
    // stretch of zero length between two keys.
    if (!keys.empty() && key.time <= keys.back().time) throw BadValue(at + ": times must rise");
    keys.push_back(key);
  }
  return keys;
}

rg::AnimationClip ReadClip(const Json& j, const std::string& where) {
  if (!j.is_object()) throw BadValue(where + ": expected an object");
  const std::string at = where + ".";
  OnlyKeys(j, {"name", "length", "loop", "rootVelocity", "rootTurnSpeed", "events", "curves"}, at);
  rg::AnimationClip clip;
  clip.name = Text(Member(j, "name", at), at + "name");
  if (clip.name.empty()) throw BadValue(at + "name: must not be empty");
  clip.length = Number(Member(j, "length", at), at + "length");
  // The length is in seconds, unlike the times of keys and events, which lie from 0 to 1. It must
  // be above 0, so code that divides by it has no zero to meet.
  if (!(clip.length > 0.0f && clip.length <= 600.0f)) throw BadValue(at + "length: must be above 0 and at most 600 seconds");
  if (j.contains("loop")) clip.loop = Flag(j.at("loop"), at + "loop");
  if (j.contains("rootVelocity")) clip.rootVelocity = Vector(j.at("rootVelocity"), at + "rootVelocity");
  if (j.contains("rootTurnSpeed")) clip.rootTurnSpeed = Number(j.at("rootTurnSpeed"), at + "rootTurnSpeed");
  if (j.contains("events")) {
    const Json& list = j.at("events");
    if (!list.is_array()) throw BadValue(at + "events: expected a list");
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string e = at + "events[" + std::to_string(i) + "].";
      // The events are stored in the order of the file; their times are not required to rise as
      // those of curve keys are.
      OnlyKeys(list[i], {"time", "call", "argument"}, e);
      rg::AnimationClip::Event event;
      event.time = Within(Member(list[i], "time", e), e + "time", 0.0f, 1.0f);
      event.function = Text(Member(list[i], "call", e), e + "call");
      if (event.function.empty()) throw BadValue(e + "call: must name an operation");
      if (list[i].contains("argument")) event.argument = Number(list[i].at("argument"), e + "argument");
      clip.events.push_back(std::move(event));
    }
  }
  if (j.contains("curves")) {
    const Json& list = j.at("curves");
    if (!list.is_array()) throw BadValue(at + "curves: expected a list");
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string c = at + "curves[" + std::to_string(i) + "].";
      OnlyKeys(list[i], {"path", "position", "rotation", "scale"}, c);
      const std::string path = Text(Member(list[i], "path", c), c + "path");
      if (path.empty()) throw BadValue(c + "path: must name a part");
      // One entry of the file can give up to three curves with the same path, one for each
      // property it holds. An entry with "position" and "rotation" adds two; one with only a path
      // adds none and is an error.
      bool any = false;
      const std::pair<const char*, rg::CurveProperty> properties[] = {{"position", rg::CurveProperty::Position},
                                                                      {"rotation", rg::CurveProperty::Rotation},
                                                                      {"scale", rg::CurveProperty::Scale}};
      for (const auto& [key, property] : properties)
        if (list[i].contains(key)) {
          clip.curves.push_back({path, property, ReadKeys(list[i].at(key), c + key)});
          any = true;
        }
      if (!any) throw BadValue(c + "path: the curve moves none of position, rotation, scale");
    }
  }
  return clip;
}

// Creates the object for a part under `parent`, then its children under the new object, so
// offsets, rotations and scales are relative to the part above.
void Build(rg::Engine& engine, const PartDesign& part, rg::Transform& parent) {
  rg::GameObject* object = engine.CreateObject(part.name, &parent);
  rg::Transform& t = object->transform();
  t.SetLocalPosition(part.offset);
  t.SetLocalRotation(rg::Euler(part.rotation));
  t.SetLocalScale(part.scale);
  if (part.shape) {
    // The pivot is handed over negated: the shape shifts the opposite way, so that the pivot point
    // comes to lie at the origin of the object, about which it turns.
    rg::ShapeRenderer* look = Look(*object, *part.shape, part.size, -part.pivot, part.color);
    look->bevel = part.bevel;
    look->taper = part.taper;
    look->thickness = part.thickness;
  }
  for (const PartDesign& child : part.parts) Build(engine, child, t);
}

// A folder that cannot be opened gives an empty list, since the error code keeps the iterator from
// throwing there. Sorting makes the order of loading and of reported problems the same on each
// run, as directory order is unspecified.
std::vector<std::filesystem::path> JsonFiles(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

// `name` is the file name without its extension; it becomes the model's name and opens each error
// message. On failure nothing of the partly read model is returned.
std::optional<ModelDesign> ParseModel(const std::string& name, const std::string& text, std::string& error) {
  const std::string file = name + ".json: ";
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error = file + "not valid JSON";
    return std::nullopt;
  }
  try {
    if (!doc.is_object()) throw BadValue("expected an object");
    OnlyKeys(doc, {"scale", "materials", "parts"}, "");
    ModelDesign model;
    model.name = name;
    if (doc.contains("scale")) model.scale = Within(doc.at("scale"), "scale", 0.05f, 20.0f);
    // The materials are read before the parts because ReadPart looks names up in this table at
    // once.
    std::map<std::string, rg::Vec4> materials;
    if (doc.contains("materials")) {
      const Json& list = doc.at("materials");
      if (!list.is_object()) throw BadValue("materials: expected an object of colours");
      for (const auto& [key, value] : list.items()) materials[key] = Colour(value, "materials." + key);
    }
    const Json& parts = Member(doc, "parts", "");
    if (!parts.is_array() || parts.empty()) throw BadValue("parts: expected a list of at least one part");
    std::set<std::string> names;
    for (size_t i = 0; i < parts.size(); ++i) {
      model.parts.push_back(ReadPart(parts[i], materials, "parts[" + std::to_string(i) + "]", 1));
      if (!names.insert(model.parts.back().name).second)
        throw BadValue("parts[" + std::to_string(i) + "].name: '" + model.parts.back().name + "' is there twice");
    }
    return model;
  } catch (const BadValue& bad) {
    error = file + bad.what();
    return std::nullopt;
  }
}

// Clip names must differ within one file, because Clip returns the first match. An empty list is
// accepted and gives an empty set.
std::optional<ClipSet> ParseClips(const std::string& file, const std::string& text, std::string& error) {
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error = file + ".json: not valid JSON";
    return std::nullopt;
  }
  try {
    if (!doc.is_object()) throw BadValue("expected an object");
    OnlyKeys(doc, {"clips"}, "");
    const Json& list = Member(doc, "clips", "");
    if (!list.is_array()) throw BadValue("clips: expected a list");
    ClipSet set;
    std::set<std::string> names;
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string where = "clips[" + std::to_string(i) + "]";
      auto clip = std::make_shared<rg::AnimationClip>(ReadClip(list[i], where));
      if (!names.insert(clip->name).second) throw BadValue(where + ".name: '" + clip->name + "' is there twice");
      set.push_back(std::move(clip));
    }
    return set;
  } catch (const BadValue& bad) {
    error = file + ".json: " + bad.what();
    return std::nullopt;
  }
}

// The root object carries the caller's name, not the design's, and holds the scale, so the whole
// tree grows with it while the parts keep their own values.
rg::GameObject* BuildModel(rg::Engine& engine, const ModelDesign& design, rg::Transform* parent, const std::string& name) {
  rg::GameObject* model = engine.CreateObject(name, parent);
  model->transform().SetLocalScale(rg::Vec3(design.scale));
  for (const PartDesign& part : design.parts) Build(engine, part, model->transform());
  return model;
}

ModelLibrary::ModelLibrary(rg::Engine&) { Load(rg::Content::Root()); }

// Replaces what was loaded before. Pointers handed out by Model die with the cleared map, whereas
// clips are shared and live on while someone holds them.
void ModelLibrary::Load(const std::string& folder) {
  models_.clear();
  clips_.clear();
  problems_.clear();
  // Reads one file and passes its text to `parse`. A read error gets the file name put in front
  // here; a parse error already begins with it, so it is stored as it is.
  auto read = [&](const std::filesystem::path& path, auto&& parse) {
    std::string error;
    const auto text = rg::ReadTextFile(path.string(), &error);
    if (!text) {
      problems_.push_back(path.filename().string() + ": " + error);
      return;
    }
    if (!parse(path.stem().string(), *text, error)) problems_.push_back(error);
  };
  for (const auto& path : JsonFiles(folder + "/models"))
    read(path, [&](const std::string& name, const std::string& text, std::string& error) {
      auto model = ParseModel(name, text, error);
      if (model) models_.emplace(name, std::move(*model));
      return model.has_value();
    });
  for (const auto& path : JsonFiles(folder + "/clips"))
    read(path, [&](const std::string& name, const std::string& text, std::string& error) {
      auto set = ParseClips(name, text, error);
      if (set) clips_.emplace(name, std::move(*set));
      return set.has_value();
    });
  for (const std::string& problem : problems_) rg::Log::Error("Models: " + problem);
}

// Returns a pointer into the library's own storage, which stays good until the next Load. An
// unknown name is logged and gives null, so callers have to check.
const ModelDesign* ModelLibrary::Model(const std::string& name) const {
  const auto it = models_.find(name);
  if (it != models_.end()) return &it->second;
  rg::Log::Error("Models: no model '" + name + "' in content/models");
  return nullptr;
}

// An unknown set and an unknown clip in a known set end in the same message and a null result.
std::shared_ptr<const rg::AnimationClip> ModelLibrary::Clip(const std::string& set, const std::string& name) const {
  const auto it = clips_.find(set);
  if (it != clips_.end())
    for (const auto& clip : it->second)
      if (clip->name == name) return clip;
  rg::Log::Error("Models: no clip '" + name + "' in content/clips/" + set + ".json");
  return nullptr;
}

std::shared_ptr<const rg::AnimationClip> ModelLibrary::ClipOrStill(const std::string& set, const std::string& name) const {
  if (auto clip = Clip(set, name)) return clip;
  auto still = std::make_shared<rg::AnimationClip>();
  still->name = name;
  return still;
}

}  // namespace content
