#include "game/persistence/save_data.h"

#include "platform/io/json_text.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <climits>

namespace {

using Json = nlohmann::ordered_json;

// The file and the digest copy must come out of the same writer, byte for byte.
constexpr int kIndent = 4;

Json PlayerToJson(const PlayerSaveableAttributes& player) {
  Json out = Json::object();
  out["Name"] = player.Name;
  out["rewardedVideoPrice"] = player.rewardedVideoPrice;
  out["Locked"] = player.Locked;
  return out;
}

// Every member is converted into a copy first, and a scalar member of the wrong type stops the
// whole read with its name, so that a damaged file never half-loads its verified values.
class Reader {
 public:
  explicit Reader(std::string* error) : error_(error) {}

  bool Int(const Json& object, const char* key, int& out) {
    const auto it = object.find(key);
    return it == object.end() || IntValue(*it, key, out);
  }

  bool IntValue(const Json& value, const char* key, int& out) {
    // Values above the signed range are held unsigned; either way they must fit an int.
    if (value.is_number_unsigned()) {
      const auto n = value.get<Json::number_unsigned_t>();
      if (n <= static_cast<Json::number_unsigned_t>(INT_MAX)) return out = static_cast<int>(n), true;
    } else if (value.is_number_integer()) {
      const auto n = value.get<Json::number_integer_t>();
      if (n >= INT_MIN && n <= INT_MAX) return out = static_cast<int>(n), true;
    }
    return Fail(key, "a whole number that fits 32 bits");
  }

  bool Bool(const Json& object, const char* key, bool& out) {
    const auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_boolean()) return Fail(key, "true or false");
    out = it->get<bool>();
    return true;
  }

  // A null string is the empty string, as the writer puts it.
  bool String(const Json& object, const char* key, std::string& out) {
    const auto it = object.find(key);
    if (it == object.end()) return true;
    if (it->is_null()) return out.clear(), true;
    if (!it->is_string()) return Fail(key, "a string");
    out = it->get<std::string>();
    return true;
  }

  // The two lists are not covered by the digest, so a damaged one must not cost the verified
  // progress beside it: what cannot be read is left out and named in `leftOut`, and the read
  // goes on. Level numbers stand alone, so only the damaged ones go.
  void IntList(const Json& object, const char* key, std::vector<int>& out, std::vector<std::string>& leftOut) {
    const auto it = object.find(key);
    if (it == object.end()) return;
    if (it->is_null()) return out.clear();
    if (!it->is_array()) return leftOut.push_back(std::string("\"") + key + "\" is not an array; it is left out");
    std::vector<int> values;
    values.reserve(it->size());
    Reader element(nullptr);
    for (size_t i = 0; i < it->size(); ++i) {
      int value = 0;
      if (element.IntValue((*it)[i], key, value)) {
        values.push_back(value);
      } else {
        leftOut.push_back(std::string("entry ") + std::to_string(i + 1) + " of \"" + key +
                          "\" is not a whole number that fits 32 bits; it is left out");
      }
    }
    out = std::move(values);
  }

  // Characters are matched to the roster by position, so one entry cannot go without moving
  // every later one onto its neighbour: a damaged entry leaves the whole list out, and the
  // roster then starts as the game sets it.
  void Players(const Json& object, const char* key, std::optional<std::vector<PlayerSaveableAttributes>>& out,
               std::vector<std::string>& leftOut) {
    const auto it = object.find(key);
    if (it == object.end()) return;
    if (it->is_null()) return out.reset();
    const std::string member = std::string("\"") + key + "\"";
    if (!it->is_array()) return leftOut.push_back(member + " is not an array of characters; it is left out");
    std::vector<PlayerSaveableAttributes> values(it->size());
    for (size_t i = 0; i < values.size(); ++i) {
      const Json& entry = (*it)[i];
      std::string why;
      Reader field(&why);
      if (!entry.is_object()) {
        why = "it is not a character";
      } else if (field.String(entry, "Name", values[i].Name) &&
                 field.Int(entry, "rewardedVideoPrice", values[i].rewardedVideoPrice) &&
                 field.Bool(entry, "Locked", values[i].Locked)) {
        continue;
      }
      return leftOut.push_back("entry " + std::to_string(i + 1) + " of " + member + " is damaged (" + why +
                               "); the whole list is left out");
    }
    out = std::move(values);
  }

  bool Fail(const char* key, const char* expected) {
    if (error_) *error_ = std::string("member \"") + key + "\" is not " + expected;
    return false;
  }

 private:
  std::string* error_;
};

}  // namespace

SaveData::SaveData(int levels, int coins, bool sound, int leaderpoints, bool gdpr, bool rateokay)
    : Level(levels), Coins(coins), LeaderPoints(leaderpoints), Sound(sound), GDPR(gdpr), RateOkay(rateokay) {}

std::string SaveData::ToJson() const {
  Json out = Json::object();
  out["Level"] = Level;
  out["Coins"] = Coins;
  out["LeaderPoints"] = LeaderPoints;
  out["Sound"] = Sound;
  out["GDPR"] = GDPR;
  out["RateOkay"] = RateOkay;
  out["hashOfSaveData"] = hashOfSaveData;
  out["LevelPlayed"] = LevelPlayed;
  Json list = Json::array();
  if (players)
    for (const PlayerSaveableAttributes& player : *players) list.push_back(PlayerToJson(player));
  out["players"] = std::move(list);
  // A character name set from content is not checked for UTF-8; never let it stop a save.
  return rg::JsonText(out, kIndent);
}

namespace {

// Text that the JSON writer puts out as it stands, between quotes: printable ASCII without a
// quote or a backslash. Anything else (escapes, UTF-8 to check) is the JSON library's to write.
bool Plain(std::string_view text) {
  for (const char c : text)
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
  return true;
}

void Indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth * kIndent), ' '); }

void Number(std::string& out, int value) {
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end);
}

void Key(std::string& out, int depth, std::string_view key) {
  Indent(out, depth);
  out += '"';
  out += key;
  out += "\": ";
}

}  // namespace

// Byte for byte what ToJson writes, which the digest is taken of: the library's layout for
// these members (four spaces a level, an empty list as "[]", no final newline).
void SaveData::WriteJson(std::string& out) const {
  bool plain = Plain(hashOfSaveData);
  if (players)
    for (const PlayerSaveableAttributes& player : *players) plain = plain && Plain(player.Name);
  if (!plain) {
    out = ToJson();
    return;
  }
  const auto flag = [](bool value) { return value ? "true" : "false"; };
  out.clear();
  out += "{\n";
  Key(out, 1, "Level");
  Number(out, Level);
  out += ",\n";
  Key(out, 1, "Coins");
  Number(out, Coins);
  out += ",\n";
  Key(out, 1, "LeaderPoints");
  Number(out, LeaderPoints);
  out += ",\n";
  Key(out, 1, "Sound");
  out += flag(Sound);
  out += ",\n";
  Key(out, 1, "GDPR");
  out += flag(GDPR);
  out += ",\n";
  Key(out, 1, "RateOkay");
  out += flag(RateOkay);
  out += ",\n";
  Key(out, 1, "hashOfSaveData");
  out += '"';
  out += hashOfSaveData;
  out += "\",\n";
  Key(out, 1, "LevelPlayed");
  if (LevelPlayed.empty()) {
    out += "[]";
  } else {
    out += "[\n";
    for (size_t i = 0; i < LevelPlayed.size(); ++i) {
      Indent(out, 2);
      Number(out, LevelPlayed[i]);
      out += i + 1 < LevelPlayed.size() ? ",\n" : "\n";
    }
    Indent(out, 1);
    out += ']';
  }
  out += ",\n";
  Key(out, 1, "players");
  if (!players || players->empty()) {
    out += "[]";
  } else {
    out += "[\n";
    for (size_t i = 0; i < players->size(); ++i) {
      const PlayerSaveableAttributes& player = (*players)[i];
      Indent(out, 2);
      out += "{\n";
      Key(out, 3, "Name");
      out += '"';
      out += player.Name;
      out += "\",\n";
      Key(out, 3, "rewardedVideoPrice");
      Number(out, player.rewardedVideoPrice);
      out += ",\n";
      Key(out, 3, "Locked");
      out += flag(player.Locked);
      out += '\n';
      Indent(out, 2);
      out += i + 1 < players->size() ? "},\n" : "}\n";
    }
    Indent(out, 1);
    out += ']';
  }
  out += "\n}";
}

bool SaveData::OverwriteFromJson(std::string_view text, std::string* error, std::vector<std::string>* leftOut) {
  Json root;
  try {
    root = Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {  // a syntax error, but also a number too large for a double
    if (error) *error = e.what();
    return false;
  }
  if (!root.is_object()) {
    if (error) *error = "the text is not a JSON object";
    return false;
  }
  SaveData next = *this;
  Reader read(error);
  const bool ok = read.Int(root, "Level", next.Level) && read.Int(root, "Coins", next.Coins) &&
                  read.Int(root, "LeaderPoints", next.LeaderPoints) && read.Bool(root, "Sound", next.Sound) &&
                  read.Bool(root, "GDPR", next.GDPR) && read.Bool(root, "RateOkay", next.RateOkay) &&
                  read.String(root, "hashOfSaveData", next.hashOfSaveData);
  if (!ok) return false;
  std::vector<std::string> damaged;
  read.IntList(root, "LevelPlayed", next.LevelPlayed, damaged);
  read.Players(root, "players", next.players, damaged);
  *this = std::move(next);
  if (leftOut) leftOut->insert(leftOut->end(), damaged.begin(), damaged.end());
  return true;
}
