#pragma once
// A menu as a toolkit shows it: a snapshot of the menu module's items, handed to a window to show as its
// menu bar or as a popup. The toolkit builds its own widgets from it and calls an item's `activated` when
// the user picks the item. The module hands a fresh snapshot whenever the items change.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/context.h"

namespace zv::fw {

// A keyboard shortcut. `key` is an X keysym name ("a", "F5", "Return", "plus"), which every Linux toolkit
// reads.
struct MenuAccelerator {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool super = false;
  std::string key;
  friend bool operator==(const MenuAccelerator&, const MenuAccelerator&) = default;
};

// Reads a shortcut as pages write it: modifiers and one key joined by "+", e.g. "CmdOrCtrl+Shift+Q",
// "Alt+F4", "Ctrl+Plus". Modifiers (any case): Ctrl, Control, CmdOrCtrl, CommandOrControl, Cmd, Command,
// Super, Meta, Alt, Option, Shift. On Linux "Cmd" and "Super" are the Super key. The error text says what
// is wrong.
std::expected<MenuAccelerator, std::string> parse_accelerator(std::string_view text);

// What a predefined item does where the toolkit has an action of its own; the rest is the module's.
enum class PredefinedAction {
  Separator,
  Copy,
  Cut,
  Paste,
  SelectAll,
  Undo,
  Redo,
  Minimize,
  Maximize,    // toggles
  Fullscreen,  // toggles
  CloseWindow,
  Quit,
};

struct MenuItemView {
  enum class Kind { Item, Check, Submenu, Predefined };
  Kind kind = Kind::Item;
  std::string id;
  std::string text;
  bool enabled = true;
  bool checked = false;  // Check
  std::optional<MenuAccelerator> accelerator;
  std::optional<Icon> icon;
  PredefinedAction action = PredefinedAction::Separator;  // Predefined
  std::vector<MenuItemView> items;                        // Submenu
  // Called on the main thread when the user picks the item (never for a submenu), after a predefined
  // item's own toolkit action; `checked` is a check item's state after the pick.
  std::function<void(bool checked)> activated;
};

struct MenuView {
  std::vector<MenuItemView> items;
};

}  // namespace zv::fw
