#include "auth/es256.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

#include <gcrypt.h>

namespace auth {
namespace {

void ensure_gcrypt_initialised() {
  static std::once_flag once;
  std::call_once(once, [] {
    gcry_check_version(nullptr);  // must come before any other call
    // libsecret shares the library and may have set it up already.
    if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
      gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
      gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    }
  });
}

struct SexpFree {
  void operator()(gcry_sexp_t sexp) const { gcry_sexp_release(sexp); }
};
using Sexp = std::unique_ptr<gcry_sexp, SexpFree>;

struct MpiFree {
  void operator()(gcry_mpi_t mpi) const { gcry_mpi_release(mpi); }
};
using Mpi = std::unique_ptr<gcry_mpi, MpiFree>;

// The named part ("r" or "s") of a signature, right-aligned in 32 bytes.
bool copy_signature_part(gcry_sexp_t signature, const char* name, unsigned char* out) {
  const Sexp part(gcry_sexp_find_token(signature, name, 0));
  if (!part) return false;
  const Mpi value(gcry_sexp_nth_mpi(part.get(), 1, GCRYMPI_FMT_USG));
  if (!value) return false;
  unsigned char buffer[32];
  std::size_t written = 0;
  if (gcry_mpi_print(GCRYMPI_FMT_USG, buffer, sizeof buffer, &written, value.get()) != 0) {
    return false;
  }
  std::fill(out, out + 32 - written, 0);
  std::copy(buffer, buffer + written, out + 32 - written);
  return true;
}

}  // namespace

std::expected<Es256Signature, SigningError> sign_es256(const P256PrivateKey& key,
                                                       std::string_view message) {
  ensure_gcrypt_initialised();
  unsigned char digest[32];
  gcry_md_hash_buffer(GCRY_MD_SHA256, digest, message.data(), message.size());

  gcry_mpi_t raw_scalar = nullptr;
  if (gcry_mpi_scan(&raw_scalar, GCRYMPI_FMT_USG, key.scalar.data(), key.scalar.size(), nullptr) !=
      0) {
    return std::unexpected(SigningError{"the signing key cannot be read"});
  }
  const Mpi scalar(raw_scalar);
  gcry_sexp_t raw_key = nullptr;
  gcry_sexp_t raw_data = nullptr;
  gcry_sexp_t raw_signature = nullptr;
  // %m writes the scalar as a positive number whatever its top bit.
  gcry_sexp_build(&raw_key, nullptr, "(private-key (ecc (curve \"NIST P-256\") (d %m)))",
                  scalar.get());
  const Sexp private_key(raw_key);
  gcry_sexp_build(&raw_data, nullptr, "(data (flags rfc6979) (hash sha256 %b))",
                  static_cast<int>(sizeof digest), digest);
  const Sexp data(raw_data);
  Es256Signature out{};
  if (private_key && data && gcry_pk_sign(&raw_signature, data.get(), private_key.get()) == 0) {
    const Sexp signature(raw_signature);
    if (copy_signature_part(signature.get(), "r", out.data()) &&
        copy_signature_part(signature.get(), "s", out.data() + 32)) {
      return out;
    }
  }
  return std::unexpected(SigningError{"the crypto library could not sign"});
}

}  // namespace auth
