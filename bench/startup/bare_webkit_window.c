/* The baseline of the start-up benchmark: the least a WebKitGTK program does to show one page in a
 * 1280x800 window. Arguments: the address to load, and the PEM certificate its server presents. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  GError* error = NULL;
  GTlsCertificate* certificate = g_tls_certificate_new_from_file(argv[2], &error);
  if (certificate) {
    GUri* uri = g_uri_parse(argv[1], G_URI_FLAGS_NONE, NULL);
    if (uri) {
      webkit_web_context_allow_tls_certificate_for_host(context, certificate, g_uri_get_host(uri));
      g_uri_unref(uri);
    }
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_window_set_title(GTK_WINDOW(window), "bare");
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
