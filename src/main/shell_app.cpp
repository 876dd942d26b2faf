#include "src/main/shell_app.h"

#include <pthread.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "manifest/platform_hosts.h"
#include "src/main/dispatcher.h"
#include "src/main/fatal.h"

namespace zv::shell {
namespace {

// The context is large to build, so it gets a stack of its own.
constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

}  // namespace

fw::Builder shell_builder(SetupInputs inputs) {
  fw::Builder builder;
  builder.invoke_handler(invoke_handler);
  builder.setup([inputs = std::move(inputs)](fw::AppHandle app) mutable {
    return setup_shell(std::move(inputs), app);
  });
  if (const auto ca = hosts::extra_trusted_ca_file(); !ca.empty()) {
    builder.trust({std::filesystem::path(ca),
                   {std::string(hosts::app_host()), std::string(hosts::other_product_host())}});
  }
  return builder;
}

manifest::ApplicationContext build_context_on_its_own_thread(const manifest::EmbeddedAssetTable& assets) {
  struct Job {
    const manifest::EmbeddedAssetTable* assets;
    manifest::ApplicationContext context;
  } job{&assets, {}};

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextThreadStack);
  pthread_t thread;
  const int started = pthread_create(
      &thread, &attributes,
      [](void* raw) -> void* {
        auto* job = static_cast<Job*>(raw);
        manifest::app_context(*job->assets, job->context);
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attributes);
  if (started != 0) fatal(std::string("unable to create thread with 8MiB stack: ") + std::strerror(started));
  pthread_join(thread, nullptr);
  return std::move(job.context);
}

}  // namespace zv::shell
