/*
 * Derives key bytes through OpenSSL's HKDF, with the algorithm fetched once and a new context and
 * parameter list for each call. A failure comes back as an empty array, so a caller must check the
 * size before using the result as a key.
 */
#include "sync/crypto/HkdfSha256.h"

#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <memory>

namespace orvelo {

namespace {

struct KdfDeleter {
    void operator()(EVP_KDF* kdf) const { EVP_KDF_free(kdf); }
    void operator()(EVP_KDF_CTX* context) const { EVP_KDF_CTX_free(context); }
};

OSSL_PARAM octetParameter(const char* name, QByteArrayView bytes) {
    // OpenSSL takes a non-const pointer but only reads through it.
    return OSSL_PARAM_construct_octet_string(name, const_cast<char*>(bytes.data()), static_cast<size_t>(bytes.size()));
}

}  // namespace

QByteArray hkdfSha256(QByteArrayView inputKey, QByteArrayView salt, QByteArrayView info, int length) {
    // A failed fetch is remembered too: every later call then returns empty.
    static const std::unique_ptr<EVP_KDF, KdfDeleter> kdf(EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_HKDF, nullptr));
    if (!kdf) return {};
    const std::unique_ptr<EVP_KDF_CTX, KdfDeleter> context(EVP_KDF_CTX_new(kdf.get()));
    if (!context) return {};

    char digest[] = OSSL_DIGEST_NAME_SHA2_256;
    // Room for digest, key, salt, info and the end mark.
    OSSL_PARAM parameters[5];
    int count = 0;
    // Length 0 lets OpenSSL measure the text itself. The parameters only point at their data, so
    // digest must outlive the derive call.
    parameters[count++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
    parameters[count++] = octetParameter(OSSL_KDF_PARAM_KEY, inputKey);
    // Left out when empty: OpenSSL then uses the RFC's default salt and no info.
    if (!salt.isEmpty()) parameters[count++] = octetParameter(OSSL_KDF_PARAM_SALT, salt);
    if (!info.isEmpty()) parameters[count++] = octetParameter(OSSL_KDF_PARAM_INFO, info);
    parameters[count] = OSSL_PARAM_construct_end();

    QByteArray output(length, Qt::Uninitialized);
    if (EVP_KDF_derive(context.get(), reinterpret_cast<unsigned char*>(output.data()), output.size(), parameters) != 1)
        return {};
    return output;
}

}  // namespace orvelo
