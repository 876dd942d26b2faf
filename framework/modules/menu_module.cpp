// The menu module: menus and their items as resources that pages build, change, show as a window's menu
// bar or pop up over a window. A pick of an item reaches every page as the event "zv-fw://menu-event"
// whose payload is the item's id.
//
// Argument forms ("rid" is always the menu or item the command is about):
//   new               {kind, id?, ...}: kind is "Menu", "Submenu", "MenuItem", "Check", "Icon" or
//                     "Predefined"; id defaults to the new rid in decimal. Further keys by kind:
//                       Menu       items?
//                       Submenu    text?, enabled?, items?
//                       MenuItem   text?, enabled?, accelerator?
//                       Check      text?, enabled?, checked?, accelerator?
//                       Icon       text?, enabled?, accelerator?, icon?
//                       Predefined item, text?   (item: "separator", "copy", "cut", "paste", "select_all",
//                                                 "undo", "redo", "minimize", "maximize", "fullscreen",
//                                                 "close_window", "quit")
//                     items: a list of item rids; accelerator: e.g. "CmdOrCtrl+Shift+Q"; icon: the rid of
//                     an image of the image module (its pixels are copied).
//   create_default    {}: a Menu with File, Edit, View and Window submenus of predefined items
//   append, prepend   {rid, items}
//   insert            {rid, items, position}
//   remove            {rid, item}: takes out the first occurrence of the item rid
//   remove_at         {rid, position}
//   items             {rid}
//   get               {rid, id}: the first item with that id, depth first through submenus; null if none
//   popup             {rid, label?, at?}: over the window `label` (the calling one when absent), at
//                     at = {x, y} (logical pixels from the web view's top left) or at the pointer
//   set_as_window_menu {rid, label?}: the Menu becomes the window's menu bar, replacing an earlier one
//   text / set_text   {rid} / {rid, text}
//   is_enabled / set_enabled   {rid} / {rid, enabled}
//   is_checked / set_checked   {rid} / {rid, checked}     (Check only)
//   set_accelerator   {rid, accelerator}: a text, or null for none   (MenuItem, Check, Icon)
//   set_icon          {rid, icon}: an image rid, or null for none     (Icon only)
//   set_as_app_menu {rid} (a Menu), set_as_help_menu_for_nsapp {rid}, set_as_windows_menu_for_nsapp {rid}
//                     (a Submenu): a desktop-wide application menu and the help and window menus of one
//                     exist only on macOS; on Linux these succeed and do nothing.
// Answers: an item is {rid, id, kind}; new, create_default and remove_at answer one; items a list of them;
// text a string; is_* a boolean; everything else null.
//
// An item may sit in several menus. Closing a rid (plugin:resources|close) drops the page's handle
// only: menus that hold the item keep it, and items, get and remove_at hand it out under a new rid.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "framework/app_core.h"
#include "framework/invoke_args.h"
#include "framework/modules/menu_view.h"
#include "framework/modules/module_factories.h"

namespace zv::fw::modules {

namespace {

using nlohmann::json;
using Answer = std::expected<json, std::string>;

constexpr std::string_view kMenuEvent = "zv-fw://menu-event";
constexpr std::string_view kUnknownItemText = "menu or menu item not found: ";
constexpr std::string_view kUnknownImageText = "icon image not found: ";
constexpr std::string_view kUnknownWindowText = "window not found: ";

enum class Kind { Menu, Submenu, MenuItem, Check, Icon, Predefined };

constexpr std::pair<Kind, std::string_view> kKindNames[] = {
    {Kind::Menu, "Menu"},   {Kind::Submenu, "Submenu"}, {Kind::MenuItem, "MenuItem"},
    {Kind::Check, "Check"}, {Kind::Icon, "Icon"},       {Kind::Predefined, "Predefined"},
};

std::string_view name_of(Kind kind) {
  for (auto [k, name] : kKindNames) {
    if (k == kind) return name;
  }
  return "";
}

struct Predefined {
  std::string_view name;
  PredefinedAction action;
  std::string_view text;
};

constexpr Predefined kPredefinedItems[] = {
    {"separator", PredefinedAction::Separator, ""},
    {"copy", PredefinedAction::Copy, "Copy"},
    {"cut", PredefinedAction::Cut, "Cut"},
    {"paste", PredefinedAction::Paste, "Paste"},
    {"select_all", PredefinedAction::SelectAll, "Select All"},
    {"undo", PredefinedAction::Undo, "Undo"},
    {"redo", PredefinedAction::Redo, "Redo"},
    {"minimize", PredefinedAction::Minimize, "Minimize"},
    {"maximize", PredefinedAction::Maximize, "Maximize"},
    {"fullscreen", PredefinedAction::Fullscreen, "Toggle Full Screen"},
    {"close_window", PredefinedAction::CloseWindow, "Close Window"},
    {"quit", PredefinedAction::Quit, "Quit"},
};

const Predefined* predefined_named(std::string_view name) {
  for (const auto& p : kPredefinedItems) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

struct Entry {
  Kind kind = Kind::MenuItem;
  std::uint32_t rid = 0;  // the page's handle on it; a new one is issued when the page closed it
  std::string id;
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::optional<MenuAccelerator> accelerator;
  std::optional<Icon> icon;
  PredefinedAction action = PredefinedAction::Separator;
  std::vector<std::shared_ptr<Entry>> items;  // Menu and Submenu

  bool holds_items() const { return kind == Kind::Menu || kind == Kind::Submenu; }
  // Whether `other` is this entry or lies anywhere below it.
  bool reaches(const Entry* other) const {
    if (this == other) return true;
    return std::ranges::any_of(items, [&](const auto& item) { return item->reaches(other); });
  }
};
using EntryPtr = std::shared_ptr<Entry>;

// The module's state, shared weakly with the activation routines of the menus that windows show.
struct State : std::enable_shared_from_this<State> {
  State(detail::AppCore& core, std::shared_ptr<ResourceTable> table) : core(core), table(std::move(table)) {}

  struct WindowMenu {
    WindowHandle window;
    EntryPtr menu;
  };

  detail::AppCore& core;
  std::shared_ptr<ResourceTable> table;
  std::vector<WindowMenu> window_menus;
};

class MenuModule final : public Module {
 public:
  MenuModule(detail::AppCore& core, std::shared_ptr<ResourceTable> table)
      : state_(std::make_shared<State>(core, std::move(table))) {}
  std::string_view name() const override { return "menu"; }

  bool handle(std::string_view command, InvokeRequest& call) override {
    using Op = Answer (MenuModule::*)(InvokeRequest&);
    static const std::map<std::string_view, Op> ops{
        {"new", &MenuModule::make},
        {"create_default", &MenuModule::create_default},
        {"append", &MenuModule::append},
        {"prepend", &MenuModule::prepend},
        {"insert", &MenuModule::insert},
        {"remove", &MenuModule::remove},
        {"remove_at", &MenuModule::remove_at},
        {"items", &MenuModule::items},
        {"get", &MenuModule::get},
        {"popup", &MenuModule::popup},
        {"set_as_window_menu", &MenuModule::set_as_window_menu},
        {"set_as_app_menu", &MenuModule::macos_only<Kind::Menu>},
        {"set_as_help_menu_for_nsapp", &MenuModule::macos_only<Kind::Submenu>},
        {"set_as_windows_menu_for_nsapp", &MenuModule::macos_only<Kind::Submenu>},
        {"text", &MenuModule::text},
        {"set_text", &MenuModule::set_text},
        {"is_enabled", &MenuModule::is_enabled},
        {"set_enabled", &MenuModule::set_enabled},
        {"is_checked", &MenuModule::is_checked},
        {"set_checked", &MenuModule::set_checked},
        {"set_accelerator", &MenuModule::set_accelerator},
        {"set_icon", &MenuModule::set_icon},
    };
    auto op = ops.find(command);
    if (op == ops.end()) return false;
    Answer answer = (this->*op->second)(call);
    if (answer) {
      call.responder.resolve(std::move(*answer));
    } else {
      call.responder.reject(std::move(answer.error()));
    }
    return true;
  }

 private:
  static constexpr std::initializer_list<Kind> labelled{Kind::Submenu, Kind::MenuItem, Kind::Check,
                                                        Kind::Icon, Kind::Predefined};
  static constexpr std::initializer_list<Kind> kWithItems{Kind::Menu, Kind::Submenu};
  static constexpr std::initializer_list<Kind> kWithShortcut{Kind::MenuItem, Kind::Check, Kind::Icon};

  // --- taking arguments ----------------------------------------------------------------------------------

  EntryPtr find(std::uint64_t rid) const { return state_->table->get<Entry>(rid); }

  std::expected<EntryPtr, std::string> entry(InvokeRequest& call, std::string_view key,
                                             std::initializer_list<Kind> kinds) const {
    auto rid = args::required<std::uint64_t>(call, key);
    ZV_TRY(rid);
    EntryPtr found = find(*rid);
    if (!found) return std::unexpected(std::string(kUnknownItemText) + std::to_string(*rid));
    if (std::ranges::find(kinds, found->kind) == kinds.end()) {
      std::string wanted;
      for (Kind k : kinds) wanted += (wanted.empty() ? "" : ", ") + std::string(name_of(k));
      return std::unexpected("menu item " + std::to_string(*rid) + " is a " +
                             std::string(name_of(found->kind)) + "; `" + command_of(call) + "` takes " +
                             (kinds.size() > 1 ? "one of: " : article(wanted)) + wanted);
    }
    return found;
  }

  static std::string article(std::string_view noun) {
    return !noun.empty() && std::string_view("AEIOU").find(noun[0]) != std::string_view::npos ? "an " : "a ";
  }

  static std::string command_of(const InvokeRequest& call) {
    auto bar = call.name.find('|');
    return bar == std::string::npos ? call.name : call.name.substr(bar + 1);
  }

  // The rids of `key` as items that `menu` may hold, all checked before anything changes.
  std::expected<std::vector<EntryPtr>, std::string> items_for(InvokeRequest& call, const Entry& menu,
                                                              std::string_view key) const {
    auto list = args::required<json>(call, key);
    ZV_TRY(list);
    if (!list->is_array())
      return std::unexpected(args::invalid_args(key, call.name, "expected a list of rids"));
    std::vector<EntryPtr> out;
    for (const auto& value : *list) {
      if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<std::int64_t>() >= 0)) {
        return std::unexpected(args::invalid_args(key, call.name, "expected a list of rids"));
      }
      auto rid = value.get<std::uint64_t>();
      EntryPtr item = find(rid);
      if (!item) return std::unexpected(std::string(kUnknownItemText) + std::to_string(rid));
      if (item->kind == Kind::Menu) {
        return std::unexpected("menu item " + std::to_string(rid) +
                               " is a Menu, which cannot be an item of another menu");
      }
      if (item->reaches(&menu)) {
        return std::unexpected("menu item " + std::to_string(rid) + " holds the menu it would be added to");
      }
      out.push_back(std::move(item));
    }
    return out;
  }

  std::expected<std::optional<Icon>, std::string> icon_arg(InvokeRequest& call) const {
    auto rid = args::optional<std::uint64_t>(call, "icon");
    ZV_TRY(rid);
    if (!*rid) return std::optional<Icon>();
    auto image = state_->table->get<Icon>(**rid);
    if (!image) return std::unexpected(std::string(kUnknownImageText) + std::to_string(**rid));
    return std::optional<Icon>(*image);
  }

  static std::expected<std::optional<MenuAccelerator>, std::string> accelerator_arg(InvokeRequest& call) {
    auto text = args::optional<std::string>(call, "accelerator");
    ZV_TRY(text);
    if (!*text) return std::optional<MenuAccelerator>();
    auto parsed = parse_accelerator(**text);
    ZV_TRY(parsed);
    return std::optional<MenuAccelerator>(std::move(*parsed));
  }

  std::expected<WindowHandle, std::string> window_arg(InvokeRequest& call) const {
    auto label = args::optional<std::string>(call, "label");
    ZV_TRY(label);
    if (!*label) return call.webview.window;
    if (auto window = call.app.get_window(**label)) return *window;
    return std::unexpected(std::string(kUnknownWindowText) + **label);
  }

  // --- answers -------------------------------------------------------------------------------------------

  // The item as the page sees it, with a rid the page holds now.
  json item_json(const EntryPtr& item) {
    if (state_->table->get<Entry>(item->rid) != item) item->rid = state_->table->add(item);
    return {{"rid", item->rid}, {"id", item->id}, {"kind", name_of(item->kind)}};
  }

  EntryPtr hold(Entry entry, std::optional<std::string> id = std::nullopt) {
    auto item = std::make_shared<Entry>(std::move(entry));
    item->rid = state_->table->add(item);
    item->id = id ? std::move(*id) : std::to_string(item->rid);
    return item;
  }

  // --- commands ------------------------------------------------------------------------------------------

  Answer make(InvokeRequest& call) {
    auto kind_text = args::required<std::string>(call, "kind");
    ZV_TRY(kind_text);
    auto named = std::ranges::find(kKindNames, std::string_view(*kind_text),
                                   &std::pair<Kind, std::string_view>::second);
    if (named == std::end(kKindNames)) {
      return std::unexpected(
          args::invalid_args("kind", call.name,
                             "unknown menu item kind \"" + *kind_text +
                                 "\", expected Menu, Submenu, MenuItem, Check, Icon or Predefined"));
    }
    Entry entry{.kind = named->first};
    if (auto unknown = stray_key(call, entry.kind)) {
      return std::unexpected(args::invalid_args(*unknown, call.name, "not an option of a " + *kind_text));
    }
    auto id = args::optional<std::string>(call, "id");
    ZV_TRY(id);
    auto text = args::optional<std::string>(call, "text");
    ZV_TRY(text);
    auto enabled = args::optional<bool>(call, "enabled");
    ZV_TRY(enabled);
    auto checked = args::optional<bool>(call, "checked");
    ZV_TRY(checked);
    auto accelerator = accelerator_arg(call);
    ZV_TRY(accelerator);
    auto icon = icon_arg(call);
    ZV_TRY(icon);
    if (entry.kind == Kind::Predefined) {
      auto which = args::required<std::string>(call, "item");
      ZV_TRY(which);
      const Predefined* predefined = predefined_named(*which);
      if (!predefined) {
        return std::unexpected(
            args::invalid_args("item", call.name, "unknown predefined item \"" + *which + "\""));
      }
      entry.action = predefined->action;
      entry.text = predefined->text;
    }
    std::vector<EntryPtr> children;
    if (entry.holds_items()) {
      auto given = args::optional<json>(call, "items");
      ZV_TRY(given);
      if (*given) {
        // A new menu cannot be among its own items, so any Entry serves for the check.
        auto list = items_for(call, entry, "items");
        ZV_TRY(list);
        children = std::move(*list);
      }
    }
    if (*text) entry.text = **text;
    entry.enabled = enabled->value_or(true);
    entry.checked = checked->value_or(false);
    entry.accelerator = std::move(*accelerator);
    entry.icon = std::move(*icon);
    entry.items = std::move(children);
    return item_json(hold(std::move(entry), std::move(*id)));
  }

  // The first key of the call that the kind does not take, if any.
  static std::optional<std::string> stray_key(const InvokeRequest& call, Kind kind) {
    static const std::map<Kind, std::set<std::string_view>> taken{
        {Kind::Menu, {"items"}},
        {Kind::Submenu, {"text", "enabled", "items"}},
        {Kind::MenuItem, {"text", "enabled", "accelerator"}},
        {Kind::Check, {"text", "enabled", "checked", "accelerator"}},
        {Kind::Icon, {"text", "enabled", "accelerator", "icon"}},
        {Kind::Predefined, {"item", "text"}},
    };
    const auto* object = std::get_if<json>(&call.payload);
    if (!object || !object->is_object()) return std::nullopt;
    for (const auto& [key, value] : object->items()) {
      if (key == "kind" || key == "id" || value.is_null()) continue;
      if (!taken.at(kind).contains(key)) return key;
    }
    return std::nullopt;
  }

  Answer create_default(InvokeRequest&) {
    auto submenu = [&](std::string text, std::initializer_list<std::string_view> names) {
      Entry sub{.kind = Kind::Submenu, .text = std::move(text)};
      for (auto name : names) {
        const Predefined* p = predefined_named(name);
        sub.items.push_back(
            hold(Entry{.kind = Kind::Predefined, .text = std::string(p->text), .action = p->action}));
      }
      return hold(std::move(sub));
    };
    Entry menu{.kind = Kind::Menu};
    menu.items = {
        submenu("File", {"close_window", "quit"}),
        submenu("Edit", {"undo", "redo", "separator", "cut", "copy", "paste", "separator", "select_all"}),
        submenu("View", {"fullscreen"}),
        submenu("Window", {"minimize", "maximize", "separator", "close_window"}),
    };
    return item_json(hold(std::move(menu)));
  }

  Answer add_items(InvokeRequest& call, std::optional<std::size_t> at) {
    auto menu = entry(call, "rid", kWithItems);
    ZV_TRY(menu);
    auto list = items_for(call, **menu, "items");
    ZV_TRY(list);
    std::size_t position = at.value_or((*menu)->items.size());
    if (position > (*menu)->items.size()) return std::unexpected(past_end(**menu, position));
    (*menu)->items.insert((*menu)->items.begin() + static_cast<std::ptrdiff_t>(position), list->begin(),
                          list->end());
    changed(**menu);
    return nullptr;
  }

  static std::string past_end(const Entry& menu, std::size_t position) {
    return "position " + std::to_string(position) + " is past the end of menu " + std::to_string(menu.rid) +
           " (" + std::to_string(menu.items.size()) + " items)";
  }

  Answer append(InvokeRequest& call) { return add_items(call, std::nullopt); }
  Answer prepend(InvokeRequest& call) { return add_items(call, 0); }
  Answer insert(InvokeRequest& call) {
    auto position = args::required<std::uint64_t>(call, "position");
    ZV_TRY(position);
    return add_items(call, static_cast<std::size_t>(std::min<std::uint64_t>(*position, SIZE_MAX)));
  }

  Answer remove(InvokeRequest& call) {
    auto menu = entry(call, "rid", kWithItems);
    ZV_TRY(menu);
    auto item = entry(call, "item", labelled);
    ZV_TRY(item);
    auto& items = (*menu)->items;
    auto found = std::ranges::find(items, *item);
    if (found == items.end()) {
      return std::unexpected("menu item " + std::to_string((*item)->rid) + " is not in menu " +
                             std::to_string((*menu)->rid));
    }
    items.erase(found);
    changed(**menu);
    return nullptr;
  }

  Answer remove_at(InvokeRequest& call) {
    auto menu = entry(call, "rid", kWithItems);
    ZV_TRY(menu);
    auto position = args::required<std::uint64_t>(call, "position");
    ZV_TRY(position);
    auto& items = (*menu)->items;
    if (*position >= items.size()) {
      return std::unexpected("no item at position " + std::to_string(*position) + " of menu " +
                             std::to_string((*menu)->rid) + " (" + std::to_string(items.size()) + " items)");
    }
    EntryPtr removed = items[*position];
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(*position));
    changed(**menu);
    return item_json(removed);
  }

  Answer items(InvokeRequest& call) {
    auto menu = entry(call, "rid", kWithItems);
    ZV_TRY(menu);
    json out = json::array();
    for (const auto& item : (*menu)->items) out.push_back(item_json(item));
    return out;
  }

  Answer get(InvokeRequest& call) {
    auto menu = entry(call, "rid", kWithItems);
    ZV_TRY(menu);
    auto id = args::required<std::string>(call, "id");
    ZV_TRY(id);
    auto search = [&](const auto& self, const Entry& in) -> EntryPtr {
      for (const auto& item : in.items) {
        if (item->id == *id) return item;
        if (EntryPtr deeper = self(self, *item)) return deeper;
      }
      return nullptr;
    };
    EntryPtr found = search(search, **menu);
    return found ? item_json(found) : json(nullptr);
  }

  Answer popup(InvokeRequest& call) {
    auto menu = entry(call, "rid", kWithItems);
    ZV_TRY(menu);
    auto window = window_arg(call);
    ZV_TRY(window);
    std::optional<Position> at;
    auto given = args::optional<json>(call, "at");
    ZV_TRY(given);
    if (*given) {
      const json& p = **given;
      // A coordinate past what a pixel position holds has no place on any screen (and no conversion).
      auto coordinate = [&](const char* key) {
        return p.contains(key) && p[key].is_number() && std::abs(p[key].get<double>()) <= INT32_MAX;
      };
      if (!p.is_object() || !coordinate("x") || !coordinate("y")) {
        return std::unexpected(args::invalid_args("at", call.name, "expected {x, y} in logical pixels"));
      }
      at = Position{static_cast<std::int32_t>(p["x"].get<double>()),
                    static_cast<std::int32_t>(p["y"].get<double>())};
    }
    NativeWindow* native = detail::AppCore::native_of(*window);
    if (!native) return std::unexpected(detail::window_closed_text(window->label()));
    native->popup_menu(view_of(**menu), at);
    return nullptr;
  }

  Answer set_as_window_menu(InvokeRequest& call) {
    auto menu = entry(call, "rid", {Kind::Menu});
    ZV_TRY(menu);
    auto window = window_arg(call);
    ZV_TRY(window);
    NativeWindow* native = detail::AppCore::native_of(*window);
    if (!native) return std::unexpected(detail::window_closed_text(window->label()));
    auto& shown = state_->window_menus;
    std::erase_if(shown, [&](const auto& w) {
      return w.window == *window || !detail::AppCore::native_of(w.window);
    });
    shown.push_back({*window, *menu});
    native->set_menu_bar(view_of(**menu));
    return nullptr;
  }

  // Linux has no desktop-wide application menu, nor the help and window menus of one.
  template <Kind kind>
  Answer macos_only(InvokeRequest& call) {
    auto menu = entry(call, "rid", {kind});
    ZV_TRY(menu);
    return nullptr;
  }

  Answer text(InvokeRequest& call) {
    return read(call, labelled, [](const Entry& e) { return e.text; });
  }

  Answer set_text(InvokeRequest& call) {
    return change<std::string>(call, "text", labelled,
                               [](Entry& e, std::string v) { e.text = std::move(v); });
  }

  Answer is_enabled(InvokeRequest& call) {
    return read(call, labelled, [](const Entry& e) { return e.enabled; });
  }

  Answer set_enabled(InvokeRequest& call) {
    return change<bool>(call, "enabled", labelled, [](Entry& e, bool v) { e.enabled = v; });
  }

  Answer is_checked(InvokeRequest& call) {
    return read(call, {Kind::Check}, [](const Entry& e) { return e.checked; });
  }

  Answer set_checked(InvokeRequest& call) {
    return change<bool>(call, "checked", {Kind::Check}, [](Entry& e, bool v) { e.checked = v; });
  }

  Answer set_accelerator(InvokeRequest& call) {
    auto item = entry(call, "rid", kWithShortcut);
    ZV_TRY(item);
    auto accelerator = accelerator_arg(call);
    ZV_TRY(accelerator);
    (*item)->accelerator = std::move(*accelerator);
    changed(**item);
    return nullptr;
  }

  Answer set_icon(InvokeRequest& call) {
    auto item = entry(call, "rid", {Kind::Icon});
    ZV_TRY(item);
    auto icon = icon_arg(call);
    ZV_TRY(icon);
    (*item)->icon = std::move(*icon);
    changed(**item);
    return nullptr;
  }

  template <class F>
  Answer read(InvokeRequest& call, std::initializer_list<Kind> kinds, F field) {
    auto item = entry(call, "rid", kinds);
    ZV_TRY(item);
    return field(**item);
  }

  template <class T, class F>
  Answer change(InvokeRequest& call, std::string_view key, std::initializer_list<Kind> kinds, F apply) {
    auto item = entry(call, "rid", kinds);
    ZV_TRY(item);
    auto value = args::required<T>(call, key);
    ZV_TRY(value);
    apply(**item, std::move(*value));
    changed(**item);
    return nullptr;
  }

  // --- mirroring into the toolkit ------------------------------------------------------------------------

  // Shows the change in every window menu that holds the entry.
  void changed(const Entry& entry) { refresh(*state_, &entry); }

  static void refresh(State& state, const Entry* entry) {
    std::erase_if(state.window_menus, [](const auto& w) { return !detail::AppCore::native_of(w.window); });
    for (const auto& shown : state.window_menus) {
      if (shown.menu->reaches(entry))
        detail::AppCore::native_of(shown.window)->set_menu_bar(view_of(*shown.menu, state));
    }
  }

  MenuView view_of(const Entry& menu) const { return view_of(menu, *state_); }

  static MenuView view_of(const Entry& menu, State& state) {
    MenuView view;
    std::weak_ptr<State> weak_state = state.weak_from_this();
    for (const auto& item : menu.items) view.items.push_back(item_view(item, weak_state));
    return view;
  }

  static MenuItemView item_view(const EntryPtr& entry, const std::weak_ptr<State>& state) {
    MenuItemView view{.id = entry->id,
                      .text = entry->text,
                      .enabled = entry->enabled,
                      .checked = entry->checked,
                      .accelerator = entry->accelerator,
                      .icon = entry->icon,
                      .action = entry->action};
    switch (entry->kind) {
      case Kind::Menu:
      case Kind::Submenu: view.kind = MenuItemView::Kind::Submenu; break;
      case Kind::Check: view.kind = MenuItemView::Kind::Check; break;
      case Kind::Predefined: view.kind = MenuItemView::Kind::Predefined; break;
      case Kind::MenuItem:
      case Kind::Icon: view.kind = MenuItemView::Kind::Item; break;
    }
    if (entry->holds_items()) {
      for (const auto& item : entry->items) view.items.push_back(item_view(item, state));
      return view;
    }
    view.activated = [state, weak_entry = std::weak_ptr<Entry>(entry)](bool checked) {
      auto live = state.lock();
      auto picked = weak_entry.lock();
      if (!live || !picked) return;
      picked_item(*live, picked, checked);
    };
    return view;
  }

  // The user picked an item (main thread, inside the toolkit's handler).
  static void picked_item(State& state, const EntryPtr& item, bool checked) {
    if (item->kind == Kind::Predefined) {
      // The toolkit carries out the other predefined items itself.
      if (item->action == PredefinedAction::Quit) state.core.request_exit(0);
      return;
    }
    if (item->kind == Kind::Check && item->checked != checked) {
      item->checked = checked;
      // Other windows showing the item learn its state once the toolkit's handler has returned.
      (void)state.core.post([weak_state = state.weak_from_this(), weak = std::weak_ptr<Entry>(item)] {
        auto live = weak_state.lock();
        auto still = weak.lock();
        if (live && still) refresh(*live, still.get());
      });
    }
    (void)state.core.emit(kMenuEvent, item->id);
  }

  std::shared_ptr<State> state_;
};

}  // namespace

std::unique_ptr<Module> menu_module(detail::AppCore& core, std::shared_ptr<ResourceTable> table) {
  return std::make_unique<MenuModule>(core, std::move(table));
}

}  // namespace zv::fw::modules
