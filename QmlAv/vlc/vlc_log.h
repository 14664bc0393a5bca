// libVLC's own log, written by us: libVLC quotes whole addresses in its lines
// ("unable to open the MRL '…?token=…'"), and a playback address carries the
// server's access token. Every line passes through redact_address_secrets
// before it reaches standard error.
#ifndef KOVRA_VLC_LOG_H
#define KOVRA_VLC_LOG_H

#include <vlc/vlc.h>

#include <string>

namespace vlc {

// `text` with the value of every "token=" parameter and the user info of
// every address ("scheme://user:password@host") replaced by "***".
std::string redact_address_secrets(const std::string& text);

// Installs the redacting handler on `instance`: errors only, or every level
// when `verbose` (as libVLC itself writes them with and without -vvv).
void install_redacting_log(libvlc_instance_t* instance, bool verbose);

}  // namespace vlc

#endif  // KOVRA_VLC_LOG_H
