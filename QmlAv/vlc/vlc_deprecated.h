// libVLC 3.0 marks some calls that the wrapper needs as deprecated (parsing,
// frame rate, subtitle file). Wrap exactly those calls in these markers.
#ifndef KOVRA_VLC_DEPRECATED_H
#define KOVRA_VLC_DEPRECATED_H

#define KOVRA_VLC_ALLOW_DEPRECATED_BEGIN \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wdeprecated-declarations\"")
#define KOVRA_VLC_ALLOW_DEPRECATED_END _Pragma("GCC diagnostic pop")

#endif  // KOVRA_VLC_DEPRECATED_H
