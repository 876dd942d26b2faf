// The installer signature checks against real signed files: the fixtures are made at test time by the
// real tools (gpg, objcopy, dpkg-deb and ar, openssl, the MinGW assembler and linker, msibuild,
// osslsigncode), and the checks run the real gpgv and osslsigncode.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "src/main/bounded_tool.h"
#include "src/main/installer_verifier.h"
#include "tests/support/bound_child.h"

namespace zv::shell {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class InstallerSignature : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::temp_directory_path() / ("zv-signature-fixtures-" + std::to_string(::getpid())));
    fs::remove_all(*dir_);
    // The fixture script and the gpg agent it starts end with this process, even when it is killed.
    const std::string log = dir_->string() + ".log";
    const auto made = test::run_bound({"sh", ZV_MAKE_FIXTURES, dir_->string()},
                                      test::FileActions()
                                          .open(STDIN_FILENO, "/dev/null", O_RDONLY)
                                          .open(STDOUT_FILENO, log, O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                          .dup2(STDOUT_FILENO, STDERR_FILENO));
    const std::string output = read_all(log);
    fs::remove(log);
    ASSERT_TRUE(made) << made.error();
    ASSERT_EQ(*made, 0) << output;
    key_ = new std::string(read_all(*dir_ / "publisher.gpg"));
    fingerprint_ = new std::string(read_all(*dir_ / "publisher.sha256"));
    while (!fingerprint_->empty() && fingerprint_->back() == '\n') fingerprint_->pop_back();
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
    delete key_;
    delete fingerprint_;
  }

  static fs::path fixture(const std::string& name) { return *dir_ / name; }
  static TrustedSigner publisher() { return {*key_, *fingerprint_}; }

  static fs::path* dir_;
  static std::string* key_;
  static std::string* fingerprint_;
};
fs::path* InstallerSignature::dir_ = nullptr;
std::string* InstallerSignature::key_ = nullptr;
std::string* InstallerSignature::fingerprint_ = nullptr;

std::string text(const SignatureCheck& check) { return check ? "verified" : check.error(); }

TEST_F(InstallerSignature, EachKindVerifiesThePublishersFileAndRefusesTheOthersWithTheReason) {
  struct Case {
    const char* variant;
    std::string expected;
  };
  const Case cases[] = {
      {"signed", "verified"},
      {"unsigned", std::string(kSignatureMissing)},
      {"other", std::string(kSignatureWrongSigner)},
      {"changed", std::string(kSignatureBad)},
  };
  for (const char* kind : {"appimage", "deb", "exe", "msi"}) {
    for (const auto& c : cases) {
      const fs::path file = fixture(std::string(kind) + "-" + c.variant + "." + kind);
      ASSERT_TRUE(fs::exists(file)) << file;
      EXPECT_EQ(text(verify_installer_signature_with(file, publisher())), c.expected) << file.filename();
    }
  }
}

TEST_F(InstallerSignature, TheKindComesFromTheLowerCasedNameAndAnyOtherKindIsRefused) {
  // The publisher's AppImage under names of other kinds is judged by their checks, and refused by them.
  const fs::path appimage = fixture("appimage-signed.appimage");
  struct Case {
    const char* name;
    std::string expected;
  };
  const Case cases[] = {
      {"Setup.AppImage", "verified"},
      {"SETUP.APPIMAGE", "verified"},
      {"setup.deb", std::string(kSignatureUncheckable) + "not a Debian package"},
      {"setup.EXE", std::string(kSignatureBad)},  // not a Windows file at all
      {"setup.zip", std::string(kSignatureUnknownKind)},
      {"setup.appimage.zip", std::string(kSignatureUnknownKind)},
      {"appimage", std::string(kSignatureUnknownKind)},
  };
  for (const auto& c : cases) {
    const fs::path copy = fixture(c.name);
    fs::copy_file(appimage, copy, fs::copy_options::overwrite_existing);
    EXPECT_EQ(text(verify_installer_signature_with(copy, publisher())), c.expected) << c.name;
    fs::remove(copy);
  }
}

TEST_F(InstallerSignature, WithoutABuiltInSignerNothingIsVerified) {
  const TrustedSigner nobody{};
  for (const char* name : {"appimage-signed.appimage", "deb-signed.deb"})
    EXPECT_EQ(text(verify_installer_signature_with(fixture(name), nobody)),
              std::string(kSignatureUncheckable) + "no publisher key is built in")
        << name;
  for (const char* name : {"exe-signed.exe", "msi-signed.msi"})
    EXPECT_EQ(text(verify_installer_signature_with(fixture(name), nobody)),
              std::string(kSignatureUncheckable) + "no publisher certificate fingerprint is built in")
        << name;
  // Another fingerprint refuses the publisher's file as signed by another.
  const std::string other_pin(64, 'a');
  const TrustedSigner wrong_pin{*key_, other_pin};
  EXPECT_EQ(text(verify_installer_signature_with(fixture("exe-signed.exe"), wrong_pin)),
            kSignatureWrongSigner);
  // The fingerprint may be written with colons and capitals, as tools print it.
  std::string with_colons;
  for (std::size_t i = 0; i < fingerprint_->size(); i += 2) {
    if (i) with_colons += ':';
    with_colons += static_cast<char>(std::toupper((*fingerprint_)[i]));
    with_colons += static_cast<char>(std::toupper((*fingerprint_)[i + 1]));
  }
  EXPECT_EQ(text(verify_installer_signature_with(fixture("msi-signed.msi"), {*key_, with_colons})),
            "verified");
}

TEST_F(InstallerSignature, ALinkOrAMissingFileIsNeverChecked) {
  const fs::path link = fixture("link.appimage");
  fs::create_symlink(fixture("appimage-signed.appimage"), link);
  EXPECT_TRUE(text(verify_installer_signature_with(link, publisher())).starts_with(kSignatureUncheckable));
  const fs::path deb_link = fixture("link.deb");
  fs::create_symlink(fixture("deb-signed.deb"), deb_link);
  EXPECT_TRUE(
      text(verify_installer_signature_with(deb_link, publisher())).starts_with(kSignatureUncheckable));
  const fs::path exe_link = fixture("link.exe");
  fs::create_symlink(fixture("exe-signed.exe"), exe_link);
  EXPECT_TRUE(
      text(verify_installer_signature_with(exe_link, publisher())).starts_with(kSignatureUncheckable));
  EXPECT_EQ(text(verify_installer_signature_with(fixture("gone.msi"), publisher())),
            std::string(kSignatureUncheckable) + "No such file or directory");
}

// A Debian package whose members are out of order, or that carries a member its signature does not cover,
// is refused even though its origin signature is the publisher's.
TEST_F(InstallerSignature, ADebianPackageMustHoldExactlyTheSignedMembersInOrder) {
  const fs::path work = fixture("reorder");
  fs::create_directories(work);
  const fs::path members = fixture("members");
  struct Case {
    const char* name;
    std::vector<std::string> order;
    std::string expected;
  };
  const Case cases[] = {
      {"in-order.deb", {"debian-binary", "control.tar", "data.tar", "_gpgorigin"}, "verified"},
      {"origin-first.deb", {"debian-binary", "_gpgorigin", "control.tar", "data.tar"}, "verified"},
      {"swapped.deb", {"debian-binary", "data.tar", "control.tar", "_gpgorigin"}, std::string(kSignatureBad)},
      {"extra.deb",
       {"debian-binary", "control.tar", "data.tar", "extra", "_gpgorigin"},
       std::string(kSignatureBad)},
      {"ignored.deb", {"debian-binary", "control.tar", "data.tar", "_ignored", "_gpgorigin"}, "verified"},
      {"no-data.deb",
       {"debian-binary", "control.tar", "_gpgorigin"},
       std::string(kSignatureUncheckable) + "not a complete Debian package"},
  };
  fs::copy_file(fixture("_gpgorigin"), members / "_gpgorigin", fs::copy_options::overwrite_existing);
  // The last signature the fixtures made was the other key's; sign again with the publisher's, with an
  // agent that ends with the shell.
  const auto resigned = test::run_bound(
      {"sh", "-c",
       "cd \"$1\" && GNUPGHOME=\"$2\" && export GNUPGHOME && . \"$3\" && gpg --batch -q --yes "
       "--local-user publisher@zelvi.example --detach-sign -o members/_gpgorigin deb-signed-data && "
       "gpgconf --kill gpg-agent",
       "sh", dir_->string(), fixture("gnupg").string(), ZV_OWN_GPG_AGENT});
  ASSERT_TRUE(resigned && *resigned == 0);
  std::ofstream(members / "extra") << "not covered";
  std::ofstream(members / "_ignored") << "ignored by the package tools";
  for (const auto& c : cases) {
    const fs::path deb = work / c.name;
    std::vector<std::string> args{"q", deb.string()};
    for (const auto& m : c.order) args.push_back((members / m).string());
    const auto built = run_bounded_tool("ar", args);
    ASSERT_TRUE(built && built->exit_status == 0) << c.name;
    EXPECT_EQ(text(verify_installer_signature_with(deb, publisher())), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace zv::shell
