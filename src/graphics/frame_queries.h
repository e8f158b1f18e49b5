#pragma once
// Two questions the graphics manager asks of the game while it runs frames
// and devices, each answered by the library that owns the answer and
// installed by the program's wiring: the local player's ping (the network)
// and where a render call's misuse is reported (the script machine's error
// report).

#include <cstdint>
#include <optional>

namespace zyn::core {
class EngineString;
template <class Interface>
class Seam;
}  // namespace zyn::core

namespace zyn::graphics {

class PlayerPing {
public:
    virtual ~PlayerPing() = default;
    // The local player's ping in milliseconds; nothing without a local player (the default).
    [[nodiscard]] virtual std::optional<int16_t> local_player_ping() const { return std::nullopt; }
};

class ScriptErrorSink {
public:
    virtual ~ScriptErrorSink() = default;
    // Reports a script's misuse found outside the script machine (an effect
    // parameter a script set that the main effect lacks). The default logs it
    // as a script error.
    virtual void report_script_error(const core::EngineString& text);
};

core::Seam<PlayerPing>& player_ping_seam();
PlayerPing& player_ping();
void set_player_ping(PlayerPing* ping);  // null restores the default

core::Seam<ScriptErrorSink>& script_error_sink_seam();
ScriptErrorSink& script_error_sink();
void set_script_error_sink(ScriptErrorSink* sink);  // null restores the default

}  // namespace zyn::graphics
