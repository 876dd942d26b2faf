#include "framework/gtk/menu_widgets.h"

#include "framework/gtk/gtk_window.h"

namespace zv::fw::gtk {

namespace {

// What an item's "activate" handler needs; freed with the handler.
struct Pick {
  std::function<void(bool)> activated;
  bool predefined = false;
  PredefinedAction action = PredefinedAction::Separator;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
};

void run_predefined(const Pick& pick) {
  auto edit = [&](const char* command) {
    if (pick.view) webkit_web_view_execute_editing_command(pick.view, command);
  };
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(pick.window));
  switch (pick.action) {
    case PredefinedAction::Copy: edit(WEBKIT_EDITING_COMMAND_COPY); break;
    case PredefinedAction::Cut: edit(WEBKIT_EDITING_COMMAND_CUT); break;
    case PredefinedAction::Paste: edit(WEBKIT_EDITING_COMMAND_PASTE); break;
    case PredefinedAction::SelectAll: edit(WEBKIT_EDITING_COMMAND_SELECT_ALL); break;
    case PredefinedAction::Undo: edit(WEBKIT_EDITING_COMMAND_UNDO); break;
    case PredefinedAction::Redo: edit(WEBKIT_EDITING_COMMAND_REDO); break;
    case PredefinedAction::Minimize: gtk_window_iconify(pick.window); break;
    case PredefinedAction::Maximize:
      if (gtk_window_is_maximized(pick.window)) {
        gtk_window_unmaximize(pick.window);
      } else {
        gtk_window_maximize(pick.window);
      }
      break;
    case PredefinedAction::Fullscreen:
      if (gdk_window && (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_FULLSCREEN)) {
        gtk_window_unfullscreen(pick.window);
      } else {
        gtk_window_fullscreen(pick.window);
      }
      break;
    case PredefinedAction::CloseWindow: gtk_window_close(pick.window); break;
    case PredefinedAction::Separator:
    case PredefinedAction::Quit: break;  // the module's
  }
}

void on_activate(GtkMenuItem* item, gpointer data) {
  const auto& pick = *static_cast<Pick*>(data);
  // A check item has turned over already: its own handler runs first.
  bool checked = GTK_IS_CHECK_MENU_ITEM(item) && gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item));
  if (pick.predefined) run_predefined(pick);
  if (pick.activated) pick.activated(checked);
}

GdkModifierType modifiers_of(const MenuAccelerator& a) {
  int mods = 0;
  if (a.ctrl) mods |= GDK_CONTROL_MASK;
  if (a.alt) mods |= GDK_MOD1_MASK;
  if (a.shift) mods |= GDK_SHIFT_MASK;
  if (a.super) mods |= GDK_SUPER_MASK;
  return GdkModifierType(mods);
}

// Fills `item` with a label that shows its shortcut, with the icon before it when there is one.
void add_content(GtkWidget* item, const MenuItemView& view) {
  GtkWidget* label = gtk_accel_label_new(view.text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), item);
  GdkPixbuf* pixbuf = view.icon ? pixbuf_of(*view.icon) : nullptr;
  if (!pixbuf) return gtk_container_add(GTK_CONTAINER(item), label);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  int size = 16;
  GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixbuf, size, size, GDK_INTERP_BILINEAR);
  g_object_unref(pixbuf);
  gtk_box_pack_start(GTK_BOX(box), gtk_image_new_from_pixbuf(scaled), FALSE, FALSE, 0);
  g_object_unref(scaled);
  gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(item), box);
}

GtkWidget* widget_of(const MenuItemView& view, GtkAccelGroup* accel, GtkWindow* window,
                     WebKitWebView* web_view) {
  using Kind = MenuItemView::Kind;
  if (view.kind == Kind::Predefined && view.action == PredefinedAction::Separator)
    return gtk_separator_menu_item_new();
  GtkWidget* item = nullptr;
  if (view.kind == Kind::Check) {
    item = gtk_check_menu_item_new();
    // Before the handler is connected: setting the state activates the item.
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), view.checked);
  } else {
    item = gtk_menu_item_new();
  }
  add_content(item, view);
  gtk_widget_set_sensitive(item, view.enabled);
  if (view.kind == Kind::Submenu) {
    GtkWidget* submenu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(submenu), accel);
    fill_menu(GTK_MENU_SHELL(submenu), view.items, accel, window, web_view);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
    return item;
  }
  if (view.accelerator) {
    guint key = gdk_keyval_from_name(view.accelerator->key.c_str());
    if (key != GDK_KEY_VoidSymbol) {
      gtk_widget_add_accelerator(item, "activate", accel, key, modifiers_of(*view.accelerator),
                                 GTK_ACCEL_VISIBLE);
    }
  }
  auto* pick = new Pick{.activated = view.activated,
                        .predefined = view.kind == Kind::Predefined,
                        .action = view.action,
                        .window = window,
                        .view = web_view};
  g_signal_connect_data(
      item, "activate", G_CALLBACK(on_activate), pick,
      [](gpointer data, GClosure*) { delete static_cast<Pick*>(data); }, GConnectFlags(0));
  return item;
}

}  // namespace

void fill_menu(GtkMenuShell* shell, const std::vector<MenuItemView>& items, GtkAccelGroup* accel,
               GtkWindow* window, WebKitWebView* view) {
  for (const auto& item : items) gtk_menu_shell_append(shell, widget_of(item, accel, window, view));
}

}  // namespace zv::fw::gtk
