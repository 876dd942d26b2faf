#pragma once
// GTK widgets of the menu module's menus: a menu bar's or a popup's items built from a MenuView.
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "framework/modules/menu_view.h"

namespace zv::fw::gtk {

// Appends widgets for `items` to `shell`, their shortcuts in `accel` (which shows them, and makes them
// work while it is attached to the window). Predefined items act on `window` and its `view`.
void fill_menu(GtkMenuShell* shell, const std::vector<MenuItemView>& items, GtkAccelGroup* accel,
               GtkWindow* window, WebKitWebView* view);

}  // namespace zv::fw::gtk
