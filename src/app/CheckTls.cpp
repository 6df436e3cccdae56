/*
 * Loads the configured TLS files with OpenSSL and turns the first failure into one line of text.
 * CheckTls reads certificate and key separately first, so that a fault names its file, then loads
 * them again into a server context, and looks at the validity dates last. The steps share
 * OpenSSL's error queue, which is cleared at the start and drained by TlsReason when a message
 * needs a reason. RunCheckTls prints the outcome and turns it into an exit code.
 */
#include "app/CheckTls.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "foundation/UtilString.h"
#include "server/HttpEngine.h"
#include "server/HttpServer.h"
#include "server/ServerSettings.h"

namespace molvex {

namespace {

// These deleters let unique_ptr free OpenSSL's objects on every return from CheckTls; unique_ptr
// does not call them for null.
struct TBioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct TX509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct TKeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct TContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};

// The reason OpenSSL gives for its last failure; its queue is left empty.
std::string TlsReason() {
    unsigned long code = 0;
    // ERR_get_error removes the oldest entry first, so the loop leaves the newest code here, or 0
    // when the queue was empty.
    unsigned long last = 0;
    while ((code = ERR_get_error()) != 0) last = code;
    // OpenSSL returns null for a code it has no text for, which ends in "unknown error" as well.
    const char* reason = last != 0 ? ERR_reason_error_string(last) : nullptr;
    return reason != nullptr ? reason : "unknown error";
}

// For example "TLS key file", "a.pem" and "no start line" give: TLS key file 'a.pem' not loaded:
// no start line.
TString TlsFileError(const char* what, const std::string& file, const std::string& reason) {
    return Utf8ToStr(std::string(what) + " '" + file + "' not loaded: " + reason + ".");
}

// OpenSSL calls this when the key is encrypted, with data pointing to the password. The result is
// the length, so no terminator is written; a password longer than the buffer fails with -1 instead
// of being cut short.
int TlsPassword(char* buffer, int size, int, void* data) {
    const std::string& password = *static_cast<const std::string*>(data);
    if (password.size() > static_cast<size_t>(size)) return -1;
    password.copy(buffer, password.size());
    return static_cast<int>(password.size());
}

TString TlsTime(const ASN1_TIME* time) {
    std::tm parts{};
    // Null is tested first because ASN1_TIME_to_tm would take it as the current time.
    if (time == nullptr || ASN1_TIME_to_tm(time, &parts) != 1) return u"unknown";
    // The text takes 23 characters, as in "2030-01-02 03:04:05 UTC", plus the terminator.
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S UTC", &parts);
    return Utf8ToStr(text);
}

}  // namespace

bool CheckTls(const TServerSettings& settings, TStringList& shown, TString& error) {
    error.clear();
    // Drops errors left by earlier calls on this thread, which TlsReason could otherwise report
    // for a step that queued none.
    ERR_clear_error();
    if (!settings.IndyTls()) shown.push_back(u"TLS is off in the control file; its files are checked all the same.");
    TEngineTls tls;
    if (!THttpServer::CheckTlsFiles(settings, tls, error)) return false;

    std::unique_ptr<BIO, TBioFree> certificateFile(BIO_new_file(tls.CertificateFile.c_str(), "r"));
    // A file that does not open and one that does not parse both give null here. Only the first
    // certificate is read, so in a chain file the server's own must come first.
    std::unique_ptr<X509, TX509Free> certificate(
        certificateFile ? PEM_read_bio_X509(certificateFile.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!certificate) {
        error = TlsFileError("TLS certificate file", tls.CertificateFile, TlsReason());
        return false;
    }
    std::unique_ptr<BIO, TBioFree> keyFile(BIO_new_file(tls.KeyFile.c_str(), "r"));
    // Without the callback OpenSSL would ask for the password of an encrypted key on the terminal.
    std::unique_ptr<EVP_PKEY, TKeyFree> key(
        keyFile ? PEM_read_bio_PrivateKey(keyFile.get(), nullptr, TlsPassword, &tls.KeyPassword) : nullptr);
    if (!key) {
        error = TlsFileError("TLS key file", tls.KeyFile, TlsReason());
        return false;
    }
    if (X509_check_private_key(certificate.get(), key.get()) != 1) {
        // The message below carries no reason, so the queue is emptied here rather than by
        // TlsReason.
        ERR_clear_error();
        error = Utf8ToStr("TLS key file '" + tls.KeyFile + "' does not match the certificate.");
        return false;
    }

    // The context as a start builds it: the whole chain, the key, the root and the DH parameters.
    std::unique_ptr<SSL_CTX, TContextFree> context(SSL_CTX_new(TLS_server_method()));
    if (!context) {
        error = u"OpenSSL not loaded.";
        return false;
    }
    // Reads the file again, this time with the certificates after the first, so a damaged
    // intermediate shows here.
    if (SSL_CTX_use_certificate_chain_file(context.get(), tls.CertificateFile.c_str()) != 1) {
        error = TlsFileError("TLS certificate file", tls.CertificateFile, TlsReason());
        return false;
    }
    // The context takes its own reference to the key, so the unique_ptr still releases only its
    // own.
    if (SSL_CTX_use_PrivateKey(context.get(), key.get()) != 1 || SSL_CTX_check_private_key(context.get()) != 1) {
        error = TlsFileError("TLS key file", tls.KeyFile, TlsReason());
        return false;
    }
    if (!tls.RootCertificateFile.empty() &&
        SSL_CTX_load_verify_locations(context.get(), tls.RootCertificateFile.c_str(), nullptr) != 1) {
        error = TlsFileError("TLS root certificate file", tls.RootCertificateFile, TlsReason());
        return false;
    }
    if (!tls.DhParametersFile.empty()) {
        std::unique_ptr<BIO, TBioFree> dhFile(BIO_new_file(tls.DhParametersFile.c_str(), "r"));
        // The parameters are parsed and freed again without being set in the context: the step
        // shows that the file can be read.
        std::unique_ptr<EVP_PKEY, TKeyFree> dh(dhFile ? PEM_read_bio_Parameters(dhFile.get(), nullptr) : nullptr);
        if (!dh) {
            error = TlsFileError("TLS DH parameters file", tls.DhParametersFile, TlsReason());
            return false;
        }
    }

    std::unique_ptr<BIO, TBioFree> subject(BIO_new(BIO_s_mem()));
    // The RFC 2253 form reverses the stored order: O=x, CN=y is shown as CN=y,O=x.
    X509_NAME_print_ex(subject.get(), X509_get_subject_name(certificate.get()), 0, XN_FLAG_RFC2253);
    char* text = nullptr;
    // The text belongs to the BIO and has no terminator, so it is copied by its length while the
    // BIO lives.
    const long length = BIO_get_mem_data(subject.get(), &text);
    shown.push_back(u"Subject: " + Utf8ToStr(std::string(text != nullptr ? text : "", static_cast<size_t>(length))));
    const ASN1_TIME* notBefore = X509_get0_notBefore(certificate.get());
    const ASN1_TIME* notAfter = X509_get0_notAfter(certificate.get());
    shown.push_back(u"Expires: " + TlsTime(notAfter));
    // The comparison gives -1 for a time up to and including now, 1 for a later one and 0 on
    // error. An unreadable date therefore fails both this test and the next. Subject and expiry
    // are already in shown by then.
    if (X509_cmp_current_time(notAfter) <= 0) {
        error = u"TLS certificate expired on " + TlsTime(notAfter) + u".";
        return false;
    }
    if (X509_cmp_current_time(notBefore) >= 0) {
        error = u"TLS certificate not valid before " + TlsTime(notBefore) + u".";
        return false;
    }
    return true;
}

int RunCheckTls(const TServerSettings& settings) {
    TStringList shown;
    TString error;
    const bool checked = CheckTls(settings, shown, error);
    const auto print = [](std::FILE* stream, const TString& line) {
        const std::string bytes = "MolvexServer: " + StrToUtf8(line) + "\n";
        std::fwrite(bytes.data(), 1, bytes.size(), stream);
        // Flushing each line keeps stdout and stderr in order when both lead to the same place.
        std::fflush(stream);
    };
    // Printed before the result is looked at, so a failed check still shows what was found up to
    // that point.
    for (const TString& line : shown) print(stdout, line);
    if (!checked) {
        print(stderr, error);
        return 1;
    }
    print(stdout, u"TLS OK.");
    return 0;
}

}  // namespace molvex
