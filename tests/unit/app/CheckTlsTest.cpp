// CHECKTLS: the built-in server's TLS files checked and loaded together, on certificates made here.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <filesystem>
#include <string>

#include "app/CheckTls.h"
#include "foundation/UtilString.h"
#include "server/ServerSettings.h"
#include "support/TempDir.h"

namespace molvex {
namespace check_tls_test {
namespace {

namespace fs = std::filesystem;

// Encrypts the key files and is also the password in the settings, so the two have to stay the
// same.
constexpr char kKeyPassword[] = "key password";

// A self-signed certificate of the key valid from notBefore to notAfter seconds from now.
void WriteCertificate(const fs::path& file, EVP_PKEY* key, long notBefore, long notAfter) {
    X509* certificate = X509_new();
    // X.509 versions count from zero, so 2 means version 3.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), notBefore);
    X509_gmtime_adj(X509_getm_notAfter(certificate), notAfter);
    X509_set_pubkey(certificate, key);
    // The name belongs to the certificate and is edited in place, so it is not freed separately.
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Molvex Test"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                               0);
    // The issuer is the certificate's own subject, which makes it self-signed.
    X509_set_issuer_name(certificate, name);
    // The signature covers the fields set above, so signing has to come after the last of them.
    X509_sign(certificate, key, EVP_sha256());
    BIO* out = BIO_new_file(file.c_str(), "w");
    PEM_write_bio_X509(out, certificate);
    BIO_free(out);
    X509_free(certificate);
}

void WriteKey(const fs::path& file, EVP_PKEY* key) {
    BIO* out = BIO_new_file(file.c_str(), "w");
    // With neither a key string nor a callback given, OpenSSL takes the last argument as a
    // null-terminated passphrase. The cast is needed only because that parameter is not const.
    PEM_write_bio_PrivateKey(out, key, EVP_aes_256_cbc(), nullptr, 0, nullptr, const_cast<char*>(kKeyPassword));
    BIO_free(out);
}

// Gives each test a directory of its own and settings that pass the check. A test then spoils just
// the part it is about.
class CheckTlsTest : public ::testing::Test {
protected:
    CheckTlsTest() : Root(test::MakeTempDir("CheckTlsTest")) {
        // The first key belongs to both certificates. The second is written to other.key and
        // matches neither, which provides the mismatch case.
        EVP_PKEY* key = EVP_EC_gen("P-256");
        EVP_PKEY* other = EVP_EC_gen("P-256");
        WriteCertificate(Root / "server.crt", key, -3600, 24 * 3600);
        // Valid from 48 to 24 hours ago, so it has been expired for a day whenever the test runs.
        // It shares the key of server.crt, so expiry is its only fault.
        WriteCertificate(Root / "expired.crt", key, -48 * 3600, -24 * 3600);
        WriteKey(Root / "server.key", key);
        WriteKey(Root / "other.key", other);
        // Each certificate holds its own reference to the key and the files are written by now, so
        // the keys can go.
        EVP_PKEY_free(key);
        EVP_PKEY_free(other);
        Settings.SetIndyTls(true);
        Settings.SetIndyTlsCertificateFile(Utf8ToStr((Root / "server.crt").string()));
        Settings.SetIndyTlsKeyFile(Utf8ToStr((Root / "server.key").string()));
        Settings.SetIndyTlsKeyPassword(Utf8ToStr(kKeyPassword));
    }
    ~CheckTlsTest() override {
        // The overload with an error code does not throw on a failed removal, which would end the
        // program from within a destructor.
        std::error_code ignored;
        fs::remove_all(Root, ignored);
    }
    TString File(const char* name) const { return Utf8ToStr((Root / name).string()); }

    fs::path Root;
    TServerSettings Settings;
};

TEST_F(CheckTlsTest, TheCertificateAndItsKeyLoadAndShowSubjectAndExpiry) {
    TStringList shown;
    TString error;
    ASSERT_TRUE(CheckTls(Settings, shown, error)) << StrToUtf8(error);
    ASSERT_EQ(shown.size(), 2u);
    // The subject is shown with the last added entry first: O was added before CN, yet CN leads.
    EXPECT_EQ(shown[0], u"Subject: CN=localhost,O=Molvex Test");
    // The expiry moves with the time of the run, so only the first digit of the year and the zone
    // at the end are compared.
    EXPECT_TRUE(shown[1].starts_with(u"Expires: 2") && shown[1].ends_with(u" UTC")) << StrToUtf8(shown[1]);
}

TEST_F(CheckTlsTest, EachFaultIsNamed) {
    struct TCase {
        const char* Title;
        const char* CertificateFile;
        const char* KeyFile;
        const char* Password;
        // Only the beginning of the expected message. What follows "not loaded: " or the first
        // digit of the expiry year varies, so the loop compares with starts_with.
        std::u16string Error;
    };
    const TCase cases[] = {
        {"another certificate's key", "server.crt", "other.key", kKeyPassword,
         u"TLS key file '" + File("other.key") + u"' does not match the certificate."},
        {"a missing key", "server.crt", "missing.key", kKeyPassword,
         u"TLS key file '" + File("missing.key") + u"' not found."},
        {"a missing certificate", "missing.crt", "server.key", kKeyPassword,
         u"TLS certificate file '" + File("missing.crt") + u"' not found."},
        {"a wrong key password", "server.crt", "server.key", "wrong",
         u"TLS key file '" + File("server.key") + u"' not loaded: "},
        {"a key as the certificate", "server.key", "server.key", kKeyPassword,
         u"TLS certificate file '" + File("server.key") + u"' not loaded: "},
        {"an expired certificate", "expired.crt", "server.key", kKeyPassword, u"TLS certificate expired on 2"},
    };
    // Each case sets certificate, key and password anew, so nothing carries over from the case
    // before.
    for (const TCase& c : cases) {
        Settings.SetIndyTlsCertificateFile(File(c.CertificateFile));
        Settings.SetIndyTlsKeyFile(File(c.KeyFile));
        Settings.SetIndyTlsKeyPassword(Utf8ToStr(c.Password));
        TStringList shown;
        TString error;
        EXPECT_FALSE(CheckTls(Settings, shown, error)) << c.Title;
        EXPECT_TRUE(error.starts_with(c.Error)) << c.Title << ": " << StrToUtf8(error);
    }
}

// Switching TLS off adds a notice but does not skip the check. The notice is already in the list
// when the empty key file makes the check fail, and no subject or expiry follows it.
TEST_F(CheckTlsTest, FilesAreCheckedAlsoWhileTlsIsOff) {
    Settings.SetIndyTls(false);
    Settings.SetIndyTlsKeyFile(u"");
    TStringList shown;
    TString error;
    EXPECT_FALSE(CheckTls(Settings, shown, error));
    EXPECT_EQ(error, u"TLS key file is empty.");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], u"TLS is off in the control file; its files are checked all the same.");
}

}  // namespace
}  // namespace check_tls_test
}  // namespace molvex
