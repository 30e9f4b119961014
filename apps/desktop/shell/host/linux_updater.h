#pragma once

// The Linux updater of a per-user install: the program is one executable
// file that the user owns. The update service answers the templated check
// URL with 204 (no newer version) or 200 and a JSON manifest:
//   {"version": "0.2.0", "notes": "…", "url": "https://…/vantorium",
//    "signature": "<base64 of the minisign signature file>", "sha256": "…"}
// The version must be a plain version number (see update_version.h). The
// package is downloaded (capped), hashed, checked against the signature
// with the manifest's public key, whose signed trusted comment must name
// the same version. The package goes to a new file beside the installed
// one as it arrives, is checked there, and only then renamed onto it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "netkit/http_client.h"
#include "quor-core/clock.h"
#include "shell/host/updater.h"

namespace vantorium_desktop_lib {

// Far above the program's size; a bound on what a bad answer can make us hold.
inline constexpr std::size_t kMaxUpdatePackageBytes = 512u * 1024 * 1024;

struct LinuxUpdaterConfig {
  std::string check_url;               // the endpoint with target, arch and version filled in
  std::string public_key;              // the manifest's base64 key
  std::filesystem::path install_path;  // the executable file to replace
  // Names the new file written beside it; null: the system's clock.
  std::shared_ptr<const quor_core::Clock> clock = nullptr;
};

// The endpoint template with "{{target}}", "{{arch}}" and
// "{{current_version}}" replaced.
std::string fill_update_endpoint(std::string_view endpoint, std::string_view target,
                                 std::string_view arch, std::string_view version);

class LinuxUpdater final : public Updater {
 public:
  LinuxUpdater(netkit::HttpClient client, LinuxUpdaterConfig config);

  std::expected<std::optional<UpdateOffer>, UpdateCheckFailure> check(
      std::stop_token stop) override;
  std::expected<PackageFile, std::string> download(const UpdateOffer& offer,
                                                   const DownloadProgress& progress,
                                                   std::stop_token stop) override;
  std::expected<void, std::string> install(const UpdateOffer& offer, PackageFile package) override;

 private:
  // A new file beside the installed program for a download to go to.
  std::expected<PackageFile, std::string> new_package_file() const;
  // The checksum, the signature and the signed version of the package in
  // `file`, read back from it.
  std::expected<void, std::string> verify_package(const UpdateOffer& offer,
                                                  const PackageFile& file) const;

  netkit::HttpClient client_;
  LinuxUpdaterConfig config_;
};

}  // namespace vantorium_desktop_lib
