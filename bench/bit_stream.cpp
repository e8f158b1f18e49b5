// Writing and reading a mixed stream of network events through the bit
// stream, packet by packet as the packet writer fills them (up to 10,400
// bits each), beside a memcpy of the same bytes in the same run. And a
// packet's worth (1,200 bytes) of single fields of one width (1, 7, 8, 9,
// 17 and 32 bits: flags, ids, quantised values), written and read one by
// one, beside a memcpy of the same 1,200 bytes; the 8-bit runs also with
// the width a constant, as the engine's callers write it. Each field run
// goes through the stream's own calls (write_bits, read_bits, which keep the
// stream's end in the stream between fields) and through a scoped
// BitFieldWriter / BitFieldReader over the whole run (the end in registers,
// stored back once), as a builder of many fields writes them. The calls
// stand eight in a row in the run's loop, as a builder's calls stand one
// after another, so that the loop's counting is not charged to the fields.
//
// The mix, by count: agent moves (frame and speed) 40%, item drops (ids and
// a point) 25%, chat lines (a string) 15%, clock values (varints) 15% and
// scene-object chunks (a byte block) 5%. Every event starts with its 6-bit
// type and a frame offset, as in a packet.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "core/math/position.h"
#include "core/math/vec3.h"
#include "wire/bits/bit_stream.h"
#include "wire/events/event_fields.h"

namespace {

constexpr int32_t kEventCount = 20000;
constexpr int32_t kPacketBudgetBits = 10400;
constexpr int32_t kOffsetBits = 5;

enum class Kind : uint8_t { agent_move, item_drop, chat, clock, chunk };

struct AgentMove {
    int32_t agent;
    zyn::core::Position frame;
    float speed;
    bool running;
};
struct ItemDrop {
    int32_t agent;
    int32_t item;
    zyn::core::Vec3 at;
    bool hand;
};
struct Chat {
    int32_t player;
    std::string text;
};
struct Clock {
    uint32_t delta;
    uint64_t value;
};
struct Chunk {
    int32_t index;
    std::vector<uint8_t> bytes;
};

struct EventMix {
    std::vector<Kind> order;
    std::vector<AgentMove> moves;
    std::vector<ItemDrop> drops;
    std::vector<Chat> chats;
    std::vector<Clock> clocks;
    std::vector<Chunk> chunks;
};

EventMix make_mix()
{
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> place(-40.0f, 40.0f);
    std::uniform_real_distribution<float> turn(-3.0f, 3.0f);
    EventMix mix;
    for (int32_t i = 0; i < kEventCount; ++i) {
        const uint32_t roll = random() % 100;
        if (roll < 40) {
            AgentMove move{static_cast<int32_t>(random() % 1000), zyn::core::Position{}, place(random) / 10.0f,
                           random() % 2 == 0};
            move.frame.rotate_z(turn(random));
            move.frame.origin = zyn::core::Vec4{place(random), place(random), place(random) / 4.0f, 0.0f};
            mix.order.push_back(Kind::agent_move);
            mix.moves.push_back(move);
        } else if (roll < 65) {
            mix.order.push_back(Kind::item_drop);
            mix.drops.push_back({static_cast<int32_t>(random() % 1000), static_cast<int32_t>(random() % 900),
                                 zyn::core::Vec3{place(random), place(random), place(random)}, random() % 2 == 0});
        } else if (roll < 80) {
            std::string text(20 + random() % 60, 'a');
            for (char& c : text)
                c = static_cast<char>('a' + random() % 26);
            mix.order.push_back(Kind::chat);
            mix.chats.push_back({static_cast<int32_t>(random() % 250), text});
        } else if (roll < 95) {
            mix.order.push_back(Kind::clock);
            mix.clocks.push_back({static_cast<uint32_t>(random() % 300), (uint64_t{random()} << 20) | random()});
        } else {
            std::vector<uint8_t> bytes(450);
            for (uint8_t& b : bytes)
                b = static_cast<uint8_t>(random());
            mix.order.push_back(Kind::chunk);
            mix.chunks.push_back({static_cast<int32_t>(random() % 2000), bytes});
        }
    }
    return mix;
}

struct Cursors {
    size_t move = 0, drop = 0, chat = 0, clock = 0, chunk = 0;
};

void write_event(zyn::wire::BitStream& stream, const EventMix& mix, Kind kind, Cursors& at)
{
    stream.write_bits(static_cast<uint32_t>(kind) + 5, 6);
    stream.write_bits(3, kOffsetBits);
    switch (kind) {
    case Kind::agent_move: {
        const AgentMove& move = mix.moves[at.move++];
        zyn::wire::write_id_plus_one(stream, move.agent, 10);
        zyn::wire::write_frame(stream, move.frame, 17, -50.0f, 0.01f);
        stream.write_quantized_float(move.speed, 8, -5.0f, 0.05f);
        zyn::wire::write_flag(stream, move.running);
        break;
    }
    case Kind::item_drop: {
        const ItemDrop& drop = mix.drops[at.drop++];
        zyn::wire::write_id_plus_one(stream, drop.agent, 10);
        zyn::wire::write_id_plus_one(stream, drop.item, 10);
        stream.write_vector3_quantized(drop.at, 17, -50.0f, 0.01f);
        zyn::wire::write_flag(stream, drop.hand);
        break;
    }
    case Kind::chat: {
        const Chat& chat = mix.chats[at.chat++];
        zyn::wire::write_id_plus_one(stream, chat.player, 8);
        stream.write_string(chat.text.data(), static_cast<int32_t>(chat.text.size()), 300);
        break;
    }
    case Kind::clock: {
        const Clock& clock = mix.clocks[at.clock++];
        stream.write_nibble_varint(clock.delta);
        stream.write_varint64(clock.value);
        break;
    }
    case Kind::chunk: {
        const Chunk& chunk = mix.chunks[at.chunk++];
        zyn::wire::write_biased(stream, chunk.index, 1, 16);
        stream.write_byte_block(chunk.bytes.data(), static_cast<int32_t>(chunk.bytes.size()));
        break;
    }
    }
}

// Reads one event back; returns a value that depends on every field.
uint64_t read_event(zyn::wire::BitStream& stream)
{
    const Kind kind = static_cast<Kind>(stream.read_bits(6) - 5);
    uint64_t sum = stream.read_bits(kOffsetBits);
    switch (kind) {
    case Kind::agent_move: {
        sum += static_cast<uint64_t>(zyn::wire::read_id_plus_one(stream, 10));
        zyn::core::Position frame;
        zyn::wire::read_frame(stream, frame, 17, -50.0f, 0.01f);
        sum += static_cast<uint64_t>(frame.origin.x + frame.f.y);
        sum += static_cast<uint64_t>(stream.read_quantized_float(8, -5.0f, 0.05f));
        sum += zyn::wire::read_flag(stream);
        break;
    }
    case Kind::item_drop: {
        sum += static_cast<uint64_t>(zyn::wire::read_id_plus_one(stream, 10));
        sum += static_cast<uint64_t>(zyn::wire::read_id_plus_one(stream, 10));
        sum += static_cast<uint64_t>(stream.read_vector3_quantized(17, -50.0f, 0.01f).x);
        sum += zyn::wire::read_flag(stream);
        break;
    }
    case Kind::chat: {
        sum += static_cast<uint64_t>(zyn::wire::read_id_plus_one(stream, 8));
        char text[300];
        sum += static_cast<uint64_t>(stream.read_string(text, sizeof text)) + static_cast<uint8_t>(text[0]);
        break;
    }
    case Kind::clock:
        sum += stream.read_nibble_varint();
        sum += stream.read_varint64();
        break;
    case Kind::chunk: {
        sum += static_cast<uint64_t>(zyn::wire::read_biased(stream, 1, 16));
        uint8_t bytes[450];
        sum += static_cast<uint64_t>(stream.read_byte_block(bytes)) + bytes[449];
        break;
    }
    }
    return sum;
}

// The whole mix written into packets of at most the event budget.
std::vector<zyn::wire::BitStream> write_packets(const EventMix& mix)
{
    std::vector<zyn::wire::BitStream> packets(1);
    Cursors at;
    for (Kind kind : mix.order) {
        if (packets.back().length_bits() > kPacketBudgetBits - 4000)
            packets.emplace_back();
        write_event(packets.back(), mix, kind, at);
    }
    return packets;
}

int64_t total_bytes(const std::vector<zyn::wire::BitStream>& packets)
{
    int64_t bytes = 0;
    for (const zyn::wire::BitStream& packet : packets)
        bytes += packet.byte_length();
    return bytes;
}

void BM_BitStreamWriteEvents(benchmark::State& state)
{
    const EventMix mix = make_mix();
    const int64_t bytes = total_bytes(write_packets(mix));
    for (auto _ : state) {
        zyn::wire::BitStream packet;  // on the stack, as a packet is built
        Cursors at;
        for (Kind kind : mix.order) {
            if (packet.length_bits() > kPacketBudgetBits - 4000) {
                benchmark::DoNotOptimize(packet.data());
                packet.clear();
            }
            write_event(packet, mix, kind, at);
        }
        benchmark::DoNotOptimize(packet.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEventCount,
                                                    benchmark::Counter::kIsRate);
}

void BM_BitStreamReadEvents(benchmark::State& state)
{
    std::vector<zyn::wire::BitStream> packets = write_packets(make_mix());
    const int64_t bytes = total_bytes(packets);
    for (auto _ : state) {
        uint64_t sum = 0;
        for (zyn::wire::BitStream& packet : packets) {
            packet.set_cursor(0);
            while (packet.remaining_bits() > 0)
                sum += read_event(packet);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEventCount,
                                                    benchmark::Counter::kIsRate);
}

// The outside anchor: the same bytes copied, packet by packet.
void BM_MemcpySameBytes(benchmark::State& state)
{
    const std::vector<zyn::wire::BitStream> packets = write_packets(make_mix());
    const int64_t bytes = total_bytes(packets);
    uint8_t target[zyn::wire::BitStream::kInlineBytes * 2];
    for (auto _ : state) {
        for (const zyn::wire::BitStream& packet : packets) {
            std::memcpy(target, packet.data(), static_cast<size_t>(packet.byte_length()));
            benchmark::DoNotOptimize(target);
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

constexpr int32_t kFieldStreamBytes = 1200;

// Values of every width, so that no field's high bits are known to be clear.
std::vector<uint32_t> field_values(int32_t width)
{
    std::mt19937 random(7);
    std::vector<uint32_t> values(static_cast<size_t>(kFieldStreamBytes * 8 / width));
    for (uint32_t& value : values)
        value = static_cast<uint32_t>(random()) & (width == 32 ? ~0u : (1u << width) - 1);
    return values;
}

// A run of single fields of one width written into a packet; `width` is
// an int32_t or, for a width the compiler sees, a std::integral_constant,
// which the scoped runs hand to the writer's and reader's width templates.
// Scoped: through one BitFieldWriter for the whole run.
template <typename Width>
constexpr bool kWidthIsConstant = !std::is_same_v<Width, int32_t>;

// Calls field(i) for every index, eight calls a step: a builder writes its
// fields as straight-line calls, one after another, not in a loop, so the
// run's own counting and branching stays out of the per-field figure.
template <typename Field>
[[gnu::always_inline]] inline void for_each_field(size_t count, Field&& field)
{
    constexpr size_t kStep = 8;
    size_t i = 0;
    for (; i + kStep <= count; i += kStep) {
        field(i);
        field(i + 1);
        field(i + 2);
        field(i + 3);
        field(i + 4);
        field(i + 5);
        field(i + 6);
        field(i + 7);
    }
    for (; i < count; ++i)
        field(i);
}

template <bool kScoped, typename Width>
void write_field_run(benchmark::State& state, Width width)
{
    const std::vector<uint32_t> values = field_values(width);
    const uint32_t* value = values.data();
    for (auto _ : state) {
        zyn::wire::BitStream packet;  // on the stack, as a packet is built
        if constexpr (kScoped) {
            zyn::wire::BitFieldWriter writer(packet);
            for_each_field(
                values.size(), [&](size_t i) __attribute__((always_inline)) {
                    if constexpr (kWidthIsConstant<Width>)
                        writer.write<Width::value>(value[i]);
                    else
                        writer.write(value[i], width);
                });
        } else {
            for_each_field(
                values.size(), [&](size_t i) __attribute__((always_inline)) { packet.write_bits(value[i], width); });
        }
        benchmark::DoNotOptimize(packet.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(values.size()) * width / 8);
}

template <bool kScoped, typename Width>
void read_field_run(benchmark::State& state, Width width)
{
    const std::vector<uint32_t> values = field_values(width);
    zyn::wire::BitStream packet;
    for (const uint32_t value : values)
        packet.write_bits(value, width);
    for (auto _ : state) {
        packet.set_cursor(0);
        uint32_t sum = 0;
        if constexpr (kScoped) {
            zyn::wire::BitFieldReader reader(packet);
            for_each_field(
                values.size(), [&](size_t) __attribute__((always_inline)) {
                    if constexpr (kWidthIsConstant<Width>)
                        sum += reader.read<Width::value>();
                    else
                        sum += reader.read(width);
                });
        } else {
            for_each_field(
                values.size(), [&](size_t) __attribute__((always_inline)) { sum += packet.read_bits(width); });
        }
        benchmark::DoNotOptimize(sum);
    }
    if (packet.read_failed() || packet.cursor() != packet.length_bits())
        state.SkipWithError("the run did not read its fields back");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(values.size()) * width / 8);
}

void BM_BitStreamWriteFields(benchmark::State& state)
{
    write_field_run<false>(state, static_cast<int32_t>(state.range(0)));
}
void BM_BitStreamReadFields(benchmark::State& state)
{
    read_field_run<false>(state, static_cast<int32_t>(state.range(0)));
}
void BM_BitFieldWriterFields(benchmark::State& state)
{
    write_field_run<true>(state, static_cast<int32_t>(state.range(0)));
}
void BM_BitFieldReaderFields(benchmark::State& state)
{
    read_field_run<true>(state, static_cast<int32_t>(state.range(0)));
}

// The same runs with the width a constant, as the engine's writers and
// readers name it at each call (write_bits(id, 8)).
template <int32_t kWidth>
void BM_BitStreamWriteFieldsOfWidth(benchmark::State& state)
{
    write_field_run<false>(state, std::integral_constant<int32_t, kWidth>{});
}

template <int32_t kWidth>
void BM_BitStreamReadFieldsOfWidth(benchmark::State& state)
{
    read_field_run<false>(state, std::integral_constant<int32_t, kWidth>{});
}

template <int32_t kWidth>
void BM_BitFieldWriterFieldsOfWidth(benchmark::State& state)
{
    write_field_run<true>(state, std::integral_constant<int32_t, kWidth>{});
}

template <int32_t kWidth>
void BM_BitFieldReaderFieldsOfWidth(benchmark::State& state)
{
    read_field_run<true>(state, std::integral_constant<int32_t, kWidth>{});
}

// The anchor of the field streams: their 1,200 bytes copied.
void BM_MemcpyFieldBytes(benchmark::State& state)
{
    std::vector<uint8_t> source(kFieldStreamBytes, 0x5A);
    uint8_t target[kFieldStreamBytes];
    for (auto _ : state) {
        std::memcpy(target, source.data(), source.size());
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kFieldStreamBytes);
}

}  // namespace

BENCHMARK(BM_BitStreamWriteFields)->ArgName("bits")->Arg(1)->Arg(7)->Arg(8)->Arg(9)->Arg(17)->Arg(32);
BENCHMARK(BM_BitStreamReadFields)->ArgName("bits")->Arg(1)->Arg(7)->Arg(8)->Arg(9)->Arg(17)->Arg(32);
BENCHMARK(BM_BitFieldWriterFields)->ArgName("bits")->Arg(1)->Arg(7)->Arg(8)->Arg(9)->Arg(17)->Arg(32);
BENCHMARK(BM_BitFieldReaderFields)->ArgName("bits")->Arg(1)->Arg(7)->Arg(8)->Arg(9)->Arg(17)->Arg(32);
BENCHMARK(BM_BitStreamWriteFieldsOfWidth<8>);
BENCHMARK(BM_BitStreamReadFieldsOfWidth<8>);
BENCHMARK(BM_BitFieldWriterFieldsOfWidth<8>);
BENCHMARK(BM_BitFieldReaderFieldsOfWidth<8>);
BENCHMARK(BM_MemcpyFieldBytes);
BENCHMARK(BM_BitStreamWriteEvents);
BENCHMARK(BM_BitStreamReadEvents);
BENCHMARK(BM_MemcpySameBytes);
