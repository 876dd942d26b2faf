// Shortcut texts of menu items, read into modifiers and an X keysym name.
#include <algorithm>
#include <cctype>
#include <map>

#include "framework/modules/menu_view.h"

namespace zv::fw {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Named keys, by their lower-case page name.
const std::map<std::string, std::string, std::less<>>& named_keys() {
  static const std::map<std::string, std::string, std::less<>> keys{
      {"enter", "Return"},
      {"return", "Return"},
      {"escape", "Escape"},
      {"esc", "Escape"},
      {"tab", "Tab"},
      {"space", "space"},
      {"backspace", "BackSpace"},
      {"delete", "Delete"},
      {"insert", "Insert"},
      {"home", "Home"},
      {"end", "End"},
      {"pageup", "Page_Up"},
      {"pagedown", "Page_Down"},
      {"up", "Up"},
      {"down", "Down"},
      {"left", "Left"},
      {"right", "Right"},
      {"arrowup", "Up"},
      {"arrowdown", "Down"},
      {"arrowleft", "Left"},
      {"arrowright", "Right"},
      {"plus", "plus"},
      {"minus", "minus"},
      {"equal", "equal"},
      {"comma", "comma"},
      {"period", "period"},
      {"slash", "slash"},
      {"backslash", "backslash"},
      {"semicolon", "semicolon"},
      {"quote", "apostrophe"},
      {"backquote", "grave"},
      {"bracketleft", "bracketleft"},
      {"bracketright", "bracketright"},
      {"-", "minus"},
      {"=", "equal"},
      {",", "comma"},
      {".", "period"},
      {"/", "slash"},
      {"\\", "backslash"},
      {";", "semicolon"},
      {"'", "apostrophe"},
      {"`", "grave"},
      {"[", "bracketleft"},
      {"]", "bracketright"},
  };
  return keys;
}

std::optional<std::string> key_name(std::string_view token) {
  std::string name = lower(token);
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) return name;
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' &&
      std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return std::isdigit(c); })) {
    int n = std::stoi(name.substr(1));
    if (n >= 1 && n <= 24) return "F" + std::to_string(n);
  }
  if (name.starts_with("digit") && name.size() == 6 && std::isdigit(static_cast<unsigned char>(name[5]))) {
    return name.substr(5);
  }
  if (name.starts_with("key") && name.size() == 4 && std::isalpha(static_cast<unsigned char>(name[3]))) {
    return name.substr(3);
  }
  if (auto found = named_keys().find(name); found != named_keys().end()) return found->second;
  return std::nullopt;
}

std::string invalid(std::string_view text, std::string_view why) {
  return "invalid accelerator `" + std::string(text) + "`: " + std::string(why);
}

}  // namespace

std::expected<MenuAccelerator, std::string> parse_accelerator(std::string_view text) {
  // Split on "+", a "+" right after a separator (or alone) being the key itself: "Ctrl++".
  std::vector<std::string_view> tokens;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+' && i > start) {
      tokens.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < text.size()) tokens.push_back(text.substr(start));
  if (tokens.empty()) return std::unexpected(invalid(text, "no key"));

  MenuAccelerator out;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    std::string mod = lower(tokens[i]);
    bool* flag = nullptr;
    if (mod == "ctrl" || mod == "control" || mod == "cmdorctrl" || mod == "commandorcontrol" ||
        mod == "cmdorcontrol" || mod == "commandorctrl") {
      flag = &out.ctrl;
    } else if (mod == "cmd" || mod == "command" || mod == "super" || mod == "meta") {
      flag = &out.super;
    } else if (mod == "alt" || mod == "option") {
      flag = &out.alt;
    } else if (mod == "shift") {
      flag = &out.shift;
    }
    if (!flag) return std::unexpected(invalid(text, "unknown modifier `" + std::string(tokens[i]) + "`"));
    *flag = true;
  }
  std::string_view key = tokens.back();
  auto name = key == "+" ? std::optional<std::string>("plus") : key_name(key);
  if (!name) return std::unexpected(invalid(text, "unknown key `" + std::string(key) + "`"));
  out.key = *name;
  return out;
}

}  // namespace zv::fw
