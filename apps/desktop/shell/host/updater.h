#pragma once

// What the self-update needs of an updater: ask the update service, fetch
// and verify a package with progress, install it, restart the program.
// The desktop's state machine (update_service.h) drives it; tests hand it
// a fake.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

#include "shell/host/package_file.h"

namespace vantorium_desktop_lib {

// An update the service offered, with what the download needs.
struct UpdateOffer {
  std::string version;
  std::optional<std::string> notes;
  std::string url;                    // where the package lies
  std::string signature;              // base64 of the package's signature file
  std::optional<std::string> sha256;  // lower-case hex, when the service gives it
};

// Why a check found nothing: a text for the user, and whether the update
// service was never reached (offline, refused, timed out), which is no
// alarm.
struct UpdateCheckFailure {
  UpdateCheckFailure(std::string message, bool unreachable = false)  // NOLINT: a text is one
      : message(std::move(message)), unreachable(unreachable) {}

  std::string message;
  bool unreachable;
};

// Called per received piece: its length, and the total when announced.
using DownloadProgress =
    std::function<void(std::size_t length, std::optional<std::uint64_t> total)>;

class Updater {
 public:
  virtual ~Updater() = default;

  // None when no newer version exists.
  virtual std::expected<std::optional<UpdateOffer>, UpdateCheckFailure> check(
      std::stop_token stop) = 0;
  // The verified package: written to its file as it arrives, within the
  // size cap, then hashed and its signature checked with the manifest's
  // key. A failed or stopped download leaves no file.
  virtual std::expected<PackageFile, std::string> download(const UpdateOffer& offer,
                                                           const DownloadProgress& progress,
                                                           std::stop_token stop) = 0;
  // Replaces the installed program with the verified package in one step;
  // on failure the package's file goes and the program stays as it was.
  virtual std::expected<void, std::string> install(const UpdateOffer& offer,
                                                   PackageFile package) = 0;
};

// Makes an updater for one check or installation; fails when the updater
// settings are unusable.
using UpdaterFactory = std::function<std::expected<std::unique_ptr<Updater>, std::string>()>;

}  // namespace vantorium_desktop_lib
