#include "platform/digest/md5.h"

#include <openssl/evp.h>

namespace zyn::platform {

bool md5_digest(const void* data, size_t length, uint8_t out[16])
{
    if (!data && length != 0)
        return false;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_length = 0;
    // A library built without MD5 (a FIPS-only provider) fails here, which is reported as false.
    if (EVP_Digest(data, length, digest, &digest_length, EVP_md5(), nullptr) != 1 || digest_length != 16)
        return false;
    for (unsigned int i = 0; i < 16; ++i)
        out[i] = digest[i];
    return true;
}

}  // namespace zyn::platform
