/*
 * Builds a two-level chain in memory, a self-signed root and a server certificate signed by it,
 * then writes PEM files that clients and servers load by path. Create drives everything: it makes
 * the folder first and hands it to a TestCertificates object, so a later failure cleans up through
 * that object's destructor. Moving the object hands the folder on, and an empty folder path marks
 * an object that owns nothing. The root's private key is never written and is gone once Create
 * returns.
 */
#include "tests/support/TestCertificates.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

namespace eng::test {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free_all(b); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

// Validity starts an hour in the past, so a verifier whose clock runs a little behind still
// accepts the certificate.
constexpr long VALID_BEFORE_NOW_S = 60L * 60;
constexpr long VALID_AFTER_NOW_S = 7L * 24 * 60 * 60;

// Null when generation fails; Create checks both keys before using either.
Key MakeKey() {
    return Key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
}

// Turns a textual value such as "critical,CA:TRUE" into an extension of cert. The issuer matters
// for values derived from another certificate, such as the authority key identifier; for the root
// it is cert itself.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_nconf_nid(nullptr, &ctx, nid, value);
    if (ext == nullptr) return false;
    // X509_add_ext stores a copy, so ext is freed here whether or not the add worked.
    const bool added = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return added;
}

// Unsigned; the issuer is the certificate itself when issuer is null.
Cert MakeCert(EVP_PKEY* key, const char* commonName, X509* issuer) {
    Cert cert(X509_new());
    if (!cert) return nullptr;
    std::uint32_t serial = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial) != 1) return nullptr;
    X509_NAME* name = X509_get_subject_name(cert.get());
    // Serial numbers must be positive: halving the 32 random bits and adding 1 turns 0 into 1 and
    // 4294967295 into 2147483648. The issuer name is set last because a self-signed certificate
    // copies its own finished subject.
    const bool ok =
        X509_set_version(cert.get(), X509_VERSION_3) == 1 &&
        ASN1_INTEGER_set_int64(X509_get_serialNumber(cert.get()), (serial >> 1) + 1) == 1 &&
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), -VALID_BEFORE_NOW_S) != nullptr &&
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), VALID_AFTER_NOW_S) != nullptr &&
        X509_set_pubkey(cert.get(), key) == 1 &&
        X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("Dravolk tests"), -1, -1, 0) == 1 &&
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0) == 1 &&
        X509_set_issuer_name(cert.get(), issuer != nullptr ? X509_get_subject_name(issuer) : name) == 1;
    return ok ? std::move(cert) : nullptr;
}

// A non-null cert wins and key is then ignored; otherwise key is written unencrypted, so it loads
// without a passphrase.
bool WritePem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
    Bio bio(BIO_new_file(path.c_str(), "w"));
    if (!bio) return false;
    if (cert != nullptr) return PEM_write_bio_X509(bio.get(), cert) == 1;
    return PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
}

} // namespace

TestCertificates::TestCertificates(std::filesystem::path folder)
    : m_folder(std::move(folder)), m_caFile(m_folder / "ca.pem"), m_serverCertFile(m_folder / "server.pem"),
      m_serverKeyFile(m_folder / "server-key.pem") {}

// A moved-from path need not be empty, so the folder is exchanged for an empty one. Otherwise the
// destructor of other could delete the folder now owned here.
TestCertificates::TestCertificates(TestCertificates&& other) noexcept
    : m_folder(std::exchange(other.m_folder, {})), m_caFile(std::move(other.m_caFile)),
      m_serverCertFile(std::move(other.m_serverCertFile)), m_serverKeyFile(std::move(other.m_serverKeyFile)) {
}

TestCertificates& TestCertificates::operator=(TestCertificates&& other) noexcept {
    if (this != &other) {
        // Takes over the folder held so far and removes it at the end of this block, after the new
        // paths are in place.
        TestCertificates old(std::move(*this));
        m_folder = std::exchange(other.m_folder, {});
        m_caFile = std::move(other.m_caFile);
        m_serverCertFile = std::move(other.m_serverCertFile);
        m_serverKeyFile = std::move(other.m_serverKeyFile);
    }
    return *this;
}

TestCertificates::~TestCertificates() {
    if (m_folder.empty()) return;
    // With an error_code, remove_all reports a file system failure instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

std::optional<TestCertificates> TestCertificates::Create() {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "dravolk-certs-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
    // afterwards.
    if (error || ::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
    TestCertificates certs{std::filesystem::path(pattern)};

    const Key caKey = MakeKey();
    const Key serverKey = MakeKey();
    if (!caKey || !serverKey) return std::nullopt;

    const Cert ca = MakeCert(caKey.get(), "Dravolk test CA", nullptr);
    // Signing comes last because the signature covers the extensions. X509_sign returns the
    // signature's length, so 0 means failure.
    if (!ca || !AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash") ||
        X509_sign(ca.get(), caKey.get(), EVP_sha256()) == 0)
        return std::nullopt;

    const Cert server = MakeCert(serverKey.get(), "localhost", ca.get());
    // "keyid:always" takes the subject key identifier from ca, so the root must have that
    // extension by now. The alternative names cover both host forms that TestHttpServer::Url can
    // produce.
    if (!server || !AddExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE") ||
        !AddExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature") ||
        !AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth") ||
        !AddExtension(server.get(), ca.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1") ||
        !AddExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always") ||
        X509_sign(server.get(), caKey.get(), EVP_sha256()) == 0)
        return std::nullopt;

    if (!WritePem(certs.m_caFile, ca.get(), nullptr) ||
        !WritePem(certs.m_serverCertFile, server.get(), nullptr) ||
        !WritePem(certs.m_serverKeyFile, nullptr, serverKey.get()))
        return std::nullopt;
    // Moved into the optional, which leaves the local with an empty folder path, so its destructor
    // deletes nothing.
    return certs;
}

} // namespace eng::test
