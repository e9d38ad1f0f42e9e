/*
 * Asks the X server through RandR which mode each active output is showing and works out its
 * refresh rate from the mode's timings. A private connection is opened for each call and closed on
 * return. If there is no display, no connection or no recent enough RandR, the list is empty; a
 * failed query further on skips only that screen or output.
 */
#include "platform/linux/SysfsDisplayOutputs.h"

#include <cstdlib>
#include <memory>
#include <xcb/randr.h>
#include <xcb/xcb.h>

namespace kestrova::platform {

// Returns 0 when a timing is missing, which stands for an unknown rate and also avoids dividing by
// zero.
double modeRefreshHz(quint32 dotClock, quint32 htotal, quint32 vtotal, quint32 flags) {
    if (dotClock == 0 || htotal == 0 || vtotal == 0) return 0;
    double lines = vtotal;
    // As the X server counts them: a double-scanned mode draws each line twice, an interlaced one half
    // the lines per field.
    if (flags & XCB_RANDR_MODE_FLAG_DOUBLE_SCAN) lines *= 2;
    if (flags & XCB_RANDR_MODE_FLAG_INTERLACE) lines /= 2;
    // Pixels per second over pixels per frame: 148500000 / (2200 * 1125) is 60 Hz. Doubles keep
    // the half line of an interlaced mode (1125 / 2 = 562.5) and keep the product from overflowing
    // 32 bits.
    return double(dotClock) / (double(htotal) * lines);
}

namespace linux_ {
namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// XCB replies are allocated with malloc and belong to the caller, so they are released with free.
// A failed request gives a null reply, which needs no release.
template <typename T> Reply<T> own(T* reply) {
    return Reply<T>(reply, &std::free);
}

} // namespace

// Qt's X11 screens report 60 Hz for a mode without a dot clock (Xvfb's, some virtual outputs), so the
// mode is read here to tell a reported rate from an assumed one.
QList<OutputMode> SysfsDisplayOutputs::modes() {
    QList<OutputMode> out;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return out;
    // A connection in an error state must still be disconnected, so ownership is taken before the
    // error check.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, nullptr),
                                                                            &xcb_disconnect);
    xcb_connection_t* c = connection.get();
    if (!c || xcb_connection_has_error(c)) return out;
    // XCB caches this reply and keeps ownership of it, so it must not be wrapped in own().
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_randr_id);
    if (!extension || !extension->present) return out;
    // get_screen_resources_current needs RandR 1.3.
    const auto version = own(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 3), nullptr));
    if (!version || (version->major_version == 1 && version->minor_version < 3)) return out;

    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(c)); screen.rem;
         xcb_screen_next(&screen)) {
        const auto resources = own(xcb_randr_get_screen_resources_current_reply(
            c, xcb_randr_get_screen_resources_current(c, screen.data->root), nullptr));
        if (!resources) continue;
        // These arrays point into the resources reply and are valid only as long as it lives.
        const xcb_randr_mode_info_t* modeInfos =
            xcb_randr_get_screen_resources_current_modes(resources.get());
        const int modeCount = xcb_randr_get_screen_resources_current_modes_length(resources.get());
        const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
        const int outputCount = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
        const xcb_timestamp_t stamp = resources->config_timestamp;
        for (int i = 0; i < outputCount; ++i) {
            const auto output = own(
                xcb_randr_get_output_info_reply(c, xcb_randr_get_output_info(c, outputs[i], stamp), nullptr));
            // An output without a CRTC is not showing anything and has no current mode.
            if (!output || output->crtc == XCB_NONE) continue;
            const auto crtc = own(
                xcb_randr_get_crtc_info_reply(c, xcb_randr_get_crtc_info(c, output->crtc, stamp), nullptr));
            if (!crtc || crtc->mode == XCB_NONE) continue;
            OutputMode mode;
            // The name in the reply is not null-terminated, so its length has to be passed.
            mode.output =
                QString::fromUtf8(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(output.get())),
                                  xcb_randr_get_output_info_name_length(output.get()));
            for (int m = 0; m < modeCount; ++m)
                if (modeInfos[m].id == crtc->mode) {
                    mode.refreshHz = modeRefreshHz(modeInfos[m].dot_clock, modeInfos[m].htotal,
                                                   modeInfos[m].vtotal, modeInfos[m].mode_flags);
                    break;
                }
            // Added even if no mode matched; refreshHz then keeps its default.
            out.append(mode);
        }
    }
    return out;
}

} // namespace linux_
} // namespace kestrova::platform
