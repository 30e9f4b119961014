/*
 * Checks a package against a minisign-format signature using OpenSSL's Ed25519. The key and the
 * signature each arrive as base64 of a small text file. The second line of each file is base64
 * again and decodes to "Ed", an 8-byte key id and then the raw key or signature. Once the key ids
 * match and the package verifies, the global signature on the fourth line is checked over the raw
 * signature followed by the trusted comment on the third line. That comment, without its prefix,
 * is the result.
 */
#include "shell/host/update_signature.h"

#include <openssl/evp.h>

#include <memory>
#include <vector>

#include "shell/host/base64.h"

namespace vantorium_desktop_lib {
namespace {

constexpr std::size_t kKeyIdBytes = 8;
constexpr std::size_t kPublicKeyBytes = 32;
constexpr std::size_t kSignatureBytes = 64;

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// The lines of a small text file, without their line ends.
std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  // Both "\n" and "\r\n" end a line. A final line end adds no empty last line, because the loop
  // stops once the text is empty: "x\ny\n" gives ["x", "y"]. An empty middle line in "a\n\nb" is
  // kept.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The base64 text in `line` of the base64 file `file_base64`, decoded.
std::expected<std::string, std::string> decoded_line(std::string_view file_base64, std::size_t line,
                                                     std::string_view what) {
  const auto file = decode_base64_strict(file_base64);
  if (!file) return std::unexpected(std::string(what) + " is not valid base64");
  const auto lines = text_lines(*file);
  if (lines.size() <= line) return std::unexpected(std::string(what) + " is incomplete");
  const auto bytes = decode_base64_strict(lines[line]);
  if (!bytes) return std::unexpected(std::string(what) + " is not valid base64");
  return *bytes;
}

bool ed25519_verifies(std::string_view public_key, std::string_view signature,
                      std::string_view message) {
  std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_PKEY_new_raw_public_key(
      EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(public_key.data()),
      public_key.size()));
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  // A null key, which covers a raw key OpenSSL refuses, a null context or a failed init all count
  // as not verifying. The digest is null because Ed25519 is verified in one pass over the whole
  // message.
  if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    return false;
  }
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                          signature.size(), reinterpret_cast<const unsigned char*>(message.data()),
                          message.size()) == 1;
}

}  // namespace

std::expected<std::string, std::string> verify_update_signature(std::string_view public_key_base64,
                                                                std::string_view signature_base64,
                                                                std::string_view package) {
  const auto key = decoded_line(public_key_base64, 1, "the update key");
  if (!key) return std::unexpected(key.error());
  // Both the total length and the "Ed" prefix are checked before any offsets are taken, so the
  // substr calls below stay within the 42 bytes.
  if (key->size() != 2 + kKeyIdBytes + kPublicKeyBytes || !key->starts_with("Ed")) {
    return std::unexpected(std::string("the update key is not an Ed25519 key"));
  }
  const auto signature = decoded_line(signature_base64, 1, "the signature");
  if (!signature) return std::unexpected(signature.error());
  if (signature->size() != 2 + kKeyIdBytes + kSignatureBytes || !signature->starts_with("Ed")) {
    return std::unexpected(std::string("the signature is not an Ed25519 signature"));
  }
  // Bytes 2 to 9 of each decoded line are the key id, and they must be equal.
  if (signature->substr(2, kKeyIdBytes) != key->substr(2, kKeyIdBytes)) {
    return std::unexpected(std::string("the package was signed with another key"));
  }
  // These views point into *key and *signature, which live until the function returns.
  const std::string_view public_key = std::string_view(*key).substr(2 + kKeyIdBytes);
  const std::string_view raw_signature = std::string_view(*signature).substr(2 + kKeyIdBytes);
  if (!ed25519_verifies(public_key, raw_signature, package)) {
    return std::unexpected(std::string("the signature does not match the package"));
  }
  // The trusted comment is signed together with the signature.
  const auto file = decode_base64_strict(signature_base64);
  // The file is dereferenced without a check because decoded_line already decoded this same text
  // successfully.
  const auto lines = text_lines(*file);
  constexpr std::string_view kTrusted = "trusted comment: ";
  // The third line (index 2) must start with "trusted comment: " and a fourth line must exist to
  // hold the global signature.
  if (lines.size() < 4 || !lines[2].starts_with(kTrusted)) {
    return std::unexpected(std::string("the signature has no trusted comment"));
  }
  const auto global = decode_base64_strict(lines[3]);
  // The global signature covers the 64 raw signature bytes followed directly by the comment text
  // without its prefix.
  const std::string signed_comment =
      std::string(raw_signature) + std::string(lines[2].substr(kTrusted.size()));
  if (!global || !ed25519_verifies(public_key, *global, signed_comment)) {
    return std::unexpected(std::string("the signature's trusted comment does not verify"));
  }
  // The caller gets the comment without its prefix, and trusted_comment_version reads the version
  // from it.
  return std::string(lines[2].substr(kTrusted.size()));
}

}  // namespace vantorium_desktop_lib
