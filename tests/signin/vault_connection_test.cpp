// What the vault costs the Secret Service and this process over many calls, against a real
// gnome-keyring-daemon (with-keyring.sh): one connection and one session for the whole process, so the
// keyring's memory stays flat, and no vault call starts a thread.
#include <dlfcn.h>
#include <pthread.h>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iostream>
#include <string>

#include "shared-signin/src/vault.h"

namespace {

std::atomic<int> threads_started{0};

}  // namespace

// Counts every thread this process starts, whoever starts it (GLib, GDBus, libstdc++), then starts it.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) {
  using Real = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "pthread_create"));
  threads_started.fetch_add(1);
  return real(thread, attr, start, arg);
}

namespace zv::signin {
namespace {

const std::string kRecord =
    R"({"v":1,"user_id":"u","refresh_token":"refresh+token/with=chars~_-.0123","updated_at":1700000000000})";

// The resident memory of the process that owns the Secret Service's name on this session bus, in KiB.
long keyring_rss_kib() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) return -1;
  GVariant* reply =
      g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                  "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                  g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(u)"),
                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  g_object_unref(bus);
  if (reply == nullptr) {
    g_error_free(error);
    return -1;
  }
  guint32 pid = 0;
  g_variant_get(reply, "(u)", &pid);
  g_variant_unref(reply);
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

void load_times(int count) {
  for (int i = 0; i < count; ++i) {
    const auto loaded = vault_load(vault_ids());
    ASSERT_TRUE(loaded && loaded->has_value()) << "load " << i;
  }
}

TEST(VaultConnection, KeyringMemoryStaysFlatOverThousandsOfLoads) {
  ASSERT_TRUE(vault_store(vault_ids(), kRecord));
  load_times(100);
  const long after_100 = keyring_rss_kib();
  ASSERT_GT(after_100, 0);
  load_times(5000);
  const long after_5100 = keyring_rss_kib();
  std::cout << "gnome-keyring-daemon VmRSS: " << after_100 << " KiB after 100 loads, " << after_5100
            << " KiB after 5,100\n";
  EXPECT_LT(after_5100 - after_100, 1024);
}

TEST(VaultConnection, CallsStartNoThreads) {
  const int before_first = threads_started.load();
  ASSERT_TRUE(vault_load(vault_ids()));
  // The first call connects to the session bus, and GDBus starts its one worker thread for the connection.
  std::cout << "threads started by the first vault call: " << threads_started.load() - before_first << "\n";

  const int before = threads_started.load();
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(vault_store(vault_ids(), kRecord));
    ASSERT_TRUE(vault_load(vault_ids()));
    ASSERT_TRUE(vault_delete(vault_ids()));
    ASSERT_TRUE(vault_load(vault_ids()));
  }
  EXPECT_EQ(threads_started.load() - before, 0);
}

}  // namespace
}  // namespace zv::signin
