/*
 * Implements the updater for a single user-owned executable. check fetches the filled-in check URL
 * and turns its JSON manifest into an UpdateOffer. download streams the package into a new file
 * beside the installed program and verifies it there. install makes that file executable, flushes
 * it and renames it over the program. Verification maps the written file and checks the optional
 * SHA-256, then the signature against the configured public key, then that the signature's trusted
 * comment names the offered version. The PackageFile returned by download owns the temporary file,
 * so every early return deletes it; only install's successful rename keeps it.
 */
#include "shell/host/linux_updater.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "netkit/status_text.h"
#include "platform/file_stamp.h"
#include "platform/unique_fd.h"
#include "platform/write_all.h"
#include "shell/host/update_signature.h"
#include "shell/host/update_version.h"

namespace vantorium_desktop_lib {
namespace {

// Each search resumes after the inserted text, so a replacement that itself contains `from` is not
// replaced again. For example, "{{arch}}" with "x86_64" in "/{{arch}}/{{arch}}" gives
// "/x86_64/x86_64".
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Returns the lowercase hex of the SHA-256 digest, 64 characters. The manifest's sha256 is
// compared with it as a string, so it must be lowercase to match.
std::string sha256_hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) hex += fmt::format("{:02x}", digest[i]);
  return hex;
}

// A missing key and a value of another JSON type both read as absent.
std::optional<std::string> optional_text(const nlohmann::json& manifest, const char* key) {
  const auto found = manifest.find(key);
  if (found == manifest.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::expected<UpdateOffer, std::string> read_offer(const std::string& body) {
  // Parsing runs without exceptions: invalid JSON yields a discarded value, which is not an object
  // and so fails the check below.
  const nlohmann::json manifest = nlohmann::json::parse(body, nullptr, false);
  if (!manifest.is_object()) return std::unexpected(std::string("the update manifest is not JSON"));
  UpdateOffer offer;
  // version, url and signature are required. An empty string is as bad as a missing one, and the
  // error names the first one that is missing.
  for (auto [key, field] : {std::pair{"version", &offer.version}, std::pair{"url", &offer.url},
                            std::pair{"signature", &offer.signature}}) {
    auto text = optional_text(manifest, key);
    if (!text || text->empty()) {
      return std::unexpected(fmt::format("the update manifest has no \"{}\"", key));
    }
    *field = *std::move(text);
  }
  // Only the syntax is checked here; SelfUpdate::refuse_older decides whether the version is
  // newer.
  if (!UpdateVersion::parse(offer.version)) {
    return std::unexpected(std::string("the update manifest's version is not a version number"));
  }
  // notes and sha256 are optional; without sha256, only the signature guards the package.
  offer.notes = optional_text(manifest, "notes");
  offer.sha256 = optional_text(manifest, "sha256");
  return offer;
}

std::string system_text(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// A file's bytes mapped read-only. A pure Ed25519 signature is checked
// over the whole package at once, so the checks cannot stream it; the
// package was just written, so its bytes are in the page cache, and mapping
// them reads them there instead of copying them onto the heap.
class MappedFile {
 public:
  // Maps the whole file at its current size, read-only and private.
  static std::expected<MappedFile, std::string> map(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return std::unexpected(system_text(errno));
    const auto size = static_cast<std::size_t>(status.st_size);
    // An empty file becomes a null mapping whose bytes() is empty, so the checks below still run,
    // over no bytes.
    if (size == 0) return MappedFile(nullptr, 0);  // mmap refuses an empty range
    void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (at == MAP_FAILED) return std::unexpected(system_text(errno));
    return MappedFile(at, size);
  }

  // The moved-from object is left with a null pointer, so only one destructor unmaps.
  MappedFile(MappedFile&& other) noexcept
      : at_(std::exchange(other.at_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  MappedFile& operator=(MappedFile&&) = delete;
  ~MappedFile() {
    if (at_ != nullptr) ::munmap(at_, size_);
  }

  std::string_view bytes() const { return {static_cast<const char*>(at_), size_}; }

 private:
  MappedFile(void* at, std::size_t size) : at_(at), size_(size) {}

  void* at_;
  std::size_t size_;
};

}  // namespace

// With "/{{target}}/{{arch}}?v={{current_version}}", "linux", "x86_64" and "0.1.0", the result is
// "/linux/x86_64?v=0.1.0". A placeholder that is absent is simply skipped.
std::string fill_update_endpoint(std::string_view endpoint, std::string_view target,
                                 std::string_view arch, std::string_view version) {
  std::string url(endpoint);
  url = replace_all(std::move(url), "{{target}}", target);
  url = replace_all(std::move(url), "{{arch}}", arch);
  return replace_all(std::move(url), "{{current_version}}", version);
}

LinuxUpdater::LinuxUpdater(netkit::HttpClient client, LinuxUpdaterConfig config)
    : client_(std::move(client)), config_(std::move(config)) {
  // A null clock is replaced here, so new_package_file can always dereference config_.clock.
  if (!config_.clock) config_.clock = std::make_shared<quor_core::SystemClock>();
}

std::expected<std::optional<UpdateOffer>, UpdateCheckFailure> LinuxUpdater::check(
    std::stop_token stop) {
  // Transport failures keep whether they were a connection failure, which SelfUpdate::check uses
  // to treat being offline as no alarm.
  auto response = client_.send(netkit::HttpRequest(config_.check_url), stop);
  if (!response) {
    return std::unexpected(
        UpdateCheckFailure(response.error().message(), response.error().is_connection_failure()));
  }
  // 204 is tested before is_success because it is itself a success status but carries no manifest;
  // it means there is no update.
  if (response->status == 204) return std::nullopt;
  if (!response->is_success()) {
    return std::unexpected("the update service answered " + netkit::status_text(response->status));
  }
  auto offer = read_offer(response->body);
  if (!offer) return std::unexpected(UpdateCheckFailure(offer.error()));
  return *std::move(offer);
}

std::expected<PackageFile, std::string> LinuxUpdater::new_package_file() const {
  const std::filesystem::path& target = config_.install_path;
  // The name holds nothing of the service's answer; the file is new
  // (O_EXCL) and no link (O_NOFOLLOW), so nothing planted beside the
  // program under that name is written through. Beside it, so that the
  // rename onto it stays on one file system.
  auto temp = target.parent_path() / fmt::format(".{}.update-{}", target.filename().string(),
                                                 platform::file_stamp(*config_.clock).unique);
  // The file has mode 0700 while the package is written; install widens it to 0755 only after
  // verification.
  platform::UniqueFd fd(
      ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
  if (!fd) {
    return std::unexpected(fmt::format("cannot write {}: {}", temp.string(), system_text(errno)));
  }
  return PackageFile(std::move(temp), std::move(fd));
}

std::expected<PackageFile, std::string> LinuxUpdater::download(const UpdateOffer& offer,
                                                               const DownloadProgress& progress,
                                                               std::stop_token stop) {
  auto file = new_package_file();
  if (!file) return std::unexpected(file.error());
  std::optional<std::string> write_failure;
  netkit::HttpRequest request(offer.url);
  // Each received piece is written straight to the file. After a failed write the sink returns
  // false and keeps the reason in write_failure. The sink captures file and progress by reference,
  // and both outlive send.
  request.body_sink = [&](std::string_view piece, std::optional<std::uint64_t> total) {
    if (auto written = platform::write_all(file->fd(), piece); !written) {
      write_failure =
          fmt::format("cannot write {}: {}", file->path().string(), written.error().message());
      return false;
    }
    // Progress gets the size of this piece and the total the client passes, which may be absent.
    if (progress) progress(piece.size(), total);
    return true;
  };
  auto response = client_.send(request, stop);
  // The write failure is reported before the response's error, so a disk problem shows as such.
  if (write_failure) return std::unexpected(*write_failure);
  if (!response) return std::unexpected(response.error().message());
  if (!response->is_success()) {
    return std::unexpected("Download request failed with status: " +
                           netkit::status_text(response->status));
  }
  // Verification happens in the file the package was written to. On refusal, returning destroys
  // the PackageFile and so removes the file.
  if (auto verified = verify_package(offer, *file); !verified) {
    return std::unexpected(verified.error());
  }
  return *std::move(file);
}

std::expected<void, std::string> LinuxUpdater::verify_package(const UpdateOffer& offer,
                                                              const PackageFile& file) const {
  // Maps through the descriptor that the package was written through, not by reopening the path.
  auto mapped = MappedFile::map(file.fd());
  if (!mapped) {
    return std::unexpected(fmt::format("cannot read {}: {}", file.path().string(), mapped.error()));
  }
  const std::string_view package = mapped->bytes();
  // The checks run in order: checksum when given, then signature, then the signed version. The
  // first failure is returned.
  if (offer.sha256 && sha256_hex(package) != *offer.sha256) {
    return std::unexpected(std::string("the package does not match its checksum"));
  }
  auto comment = verify_update_signature(config_.public_key, offer.signature, package);
  if (!comment) return std::unexpected(comment.error());
  // The manifest is not signed: only the signed comment tells which
  // version these bytes are, so an older signed package offered under a
  // newer number is refused here.
  const auto signed_version = trusted_comment_version(*comment);
  if (!signed_version) {
    return std::unexpected(std::string("the signature does not name the package's version"));
  }
  const auto named = UpdateVersion::parse(*signed_version);
  // Dereferencing the parse of offer.version relies on read_offer having refused unparsable
  // versions. A manifest saying 0.3.0 over a package signed as 0.2.0 gives "the signed package is
  // version 0.2.0, not 0.3.0".
  if (!named || *named != *UpdateVersion::parse(offer.version)) {
    return std::unexpected(
        fmt::format("the signed package is version {}, not {}", *signed_version, offer.version));
  }
  return {};
}

// The offer is unused here because all checks happened in download.
std::expected<void, std::string> LinuxUpdater::install(const UpdateOffer&, PackageFile package) {
  const std::filesystem::path& target = config_.install_path;
  // The file is made executable and flushed to disk before the rename, so the program never
  // appears at the install path without its mode or contents. As || stops at the first failing
  // call, errno belongs to that call.
  if (::fchmod(package.fd(), 0755) != 0 || ::fsync(package.fd()) != 0) {
    return std::unexpected(
        fmt::format("cannot write {}: {}", package.path().string(), system_text(errno)));
  }
  // The file sits in the same directory as the target, so rename replaces the target in one step.
  if (::rename(package.path().c_str(), target.c_str()) != 0) {
    return std::unexpected(
        fmt::format("cannot replace {}: {}", target.string(), system_text(errno)));
  }
  package.keep();
  return {};
}

}  // namespace vantorium_desktop_lib
