/*
 * Deciphers the embedded catalogue constant on every call and returns its text.
 */
#include "channel_catalog.h"

#include "catalog_cipher.h"

namespace cntv {

std::string GetCNTV(const std::string&) {
    return encrypt::DecryptData(encrypt::DecryptFromBase64(embeddedChannelCatalog));
}

}  // namespace cntv
