#include "network/session/chat_events.h"

namespace zyn::network {

core::Seam<ChatEvents>& chat_events_seam()
{
    static ChatEvents silent;
    static core::Seam<ChatEvents> seam("network: chat events", silent);
    return seam;
}

ChatEvents& chat_events() { return chat_events_seam().get(); }

void set_chat_events(ChatEvents* events) { chat_events_seam().set(events); }

namespace {

// Made now, so all_seams() lists it before any caller reaches it.
[[maybe_unused]] core::Seam<ChatEvents>& g_chat_events_seam_made = chat_events_seam();

}  // namespace

}  // namespace zyn::network
