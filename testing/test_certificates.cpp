/*
 * Builds a two-level certificate chain with OpenSSL and leaves it as PEM files in the given
 * folder: a self-signed authority first, then a server certificate signed with the authority's
 * key. A failed step ends the work with made_ still false, though files written before it may
 * remain. The authority's private key is never written and goes when the constructor returns, so
 * nothing can be signed with it later.
 */
#include "testing/test_certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

namespace {

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
// unique_ptr does not call its deleter on null, so a failed fopen never reaches fclose.
struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Certificate = std::unique_ptr<X509, CertificateDeleter>;
using File = std::unique_ptr<FILE, FileCloser>;

Key NewKey() {
  return Key(EVP_EC_gen("P-256"));
}

bool AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (extension == nullptr) return false;
  // The certificate takes a copy, appended at the end (-1), so the extension made here must be
  // freed whether or not adding it worked.
  const bool added = X509_add_ext(certificate, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

// A certificate of subject name for key, signed by the issuer's key (itself when issuer is
// null).
Certificate Sign(const char* name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, long serial,
                 bool authority) {
  Certificate certificate(X509_new());
  if (!certificate) return nullptr;
  X509* made = certificate.get();
  // X.509 versions count from zero: 2 means version 3, the one that allows extensions.
  X509_set_version(made, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(made), serial);
  // Starting a minute in the past lets a verifier whose clock is slightly behind accept the
  // certificate at once.
  X509_gmtime_adj(X509_getm_notBefore(made), -60);
  X509_gmtime_adj(X509_getm_notAfter(made), 24 * 60 * 60);
  X509_set_pubkey(made, key);
  X509_NAME* subject = X509_get_subject_name(made);
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
  X509_set_issuer_name(made, issuer != nullptr ? X509_get_subject_name(issuer) : subject);
  X509* signer = issuer != nullptr ? issuer : made;
  // The authority may sign certificates; the server certificate may not. The server's addresses go
  // into the alternative name because clients match an IP address against that entry.
  const bool extended =
      authority
          ? AddExtension(made, signer, NID_basic_constraints, "critical,CA:TRUE") &&
                AddExtension(made, signer, NID_key_usage, "critical,keyCertSign,cRLSign")
          : AddExtension(made, signer, NID_basic_constraints, "CA:FALSE") &&
                AddExtension(made, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  // Signing comes last, since the signature covers the fields and extensions set above; a change
  // after it would make the certificate invalid.
  if (!extended || X509_sign(made, issuerKey, EVP_sha256()) == 0) return nullptr;
  return certificate;
}

bool WriteCertificate(const std::filesystem::path& path, X509* certificate) {
  const File file(std::fopen(path.c_str(), "w"));
  return file && PEM_write_X509(file.get(), certificate) == 1;
}

bool WriteKey(const std::filesystem::path& path, EVP_PKEY* key) {
  const File file(std::fopen(path.c_str(), "w"));
  // The null cipher writes the key unencrypted, so it loads without a passphrase.
  return file && PEM_write_PrivateKey(file.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
}

}  // namespace

TestCertificates::TestCertificates(const std::filesystem::path& folder)
    : caFile_(folder / "ca.pem"),
      certificateFile_(folder / "server.pem"),
      keyFile_(folder / "server-key.pem") {
  const Key authorityKey = NewKey();
  const Key serverKey = NewKey();
  if (!authorityKey || !serverKey) return;
  const Certificate authority =
      Sign("Scorelane Test Authority", authorityKey.get(), nullptr, authorityKey.get(), 1, true);
  if (!authority) return;
  // The serial differs from the authority's 1 because both certificates carry the same issuer
  // name, and issuer and serial together must identify a certificate.
  const Certificate server =
      Sign("127.0.0.1", serverKey.get(), authority.get(), authorityKey.get(), 2, false);
  made_ = server && WriteCertificate(caFile_, authority.get()) &&
          WriteCertificate(certificateFile_, server.get()) && WriteKey(keyFile_, serverKey.get());
}

TestCertificates::~TestCertificates() = default;
