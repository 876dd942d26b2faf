// The framework's local origin and the media types of its pages.
#include <gtest/gtest.h>

#include "framework/local_origin.h"
#include "framework/mime_type.h"
#include "framework/window.h"

namespace zv::fw {
namespace {

TEST(LocalOrigin, AddressesOfEmbeddedPages) {
  EXPECT_EQ(app_page_address("index.html"), "zv-app://localhost/index.html");
  EXPECT_EQ(app_page_address("/index.html"), "zv-app://localhost/index.html");
  EXPECT_EQ(WindowAddress::app("a/b.html").resolved(), "zv-app://localhost/a/b.html");
  EXPECT_EQ(WindowAddress::external("https://x.example/").resolved(), "https://x.example/");
}

TEST(LocalOrigin, OnlyTheLocalHostOfTheSchemeIsLocal) {
  struct Case {
    const char* address;
    bool local;
  };
  for (auto [address, local] : std::initializer_list<Case>{
           {"zv-app://localhost/index.html", true},
           {"ZV-APP://localhost/index.html?x#y", true},
           {"zv-app://localhost/", true},
           {"zv-app://other/index.html", false},
           {"zv-app://localhost:8080/index.html", false},
           {"zv-app://user@localhost/index.html", false},
           {"https://localhost/index.html", false},
           {"about:blank", false},
           {"", false},
       }) {
    EXPECT_EQ(is_local_address(address), local) << address;
  }
}

TEST(MimeTypes, ByExtension) {
  EXPECT_EQ(mime_type_for_path("/index.html"), "text/html");
  EXPECT_EQ(mime_type_for_path("/a/app.JS"), "text/javascript");
  EXPECT_EQ(mime_type_for_path("/x.css"), "text/css");
  EXPECT_EQ(mime_type_for_path("/icon.png"), "image/png");
  EXPECT_EQ(mime_type_for_path("/data"), "application/octet-stream");
  EXPECT_EQ(mime_type_for_path("/dir.d/file"), "application/octet-stream");
}

}  // namespace
}  // namespace zv::fw
