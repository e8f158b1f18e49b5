/*
 * Turns a profile set into the bytes of profiles.dat and back. The transfer templates walk the
 * fields in one order for both directions: their Io type is a writer that appends or a reader that
 * consumes, and kReading picks the steps that differ. Decoding fills a separate set and moves it
 * over the caller's only when the reader has met no failure. The functions without parameters
 * apply this to the program's set and its file path.
 */
#include "network/profiles/profiles_file.h"

#include <optional>

#include "core/files/little_endian.h"
#include "core/log/log.h"
#include "core/user/user_file_writer.h"
#include "core/user/user_paths.h"
#include "network/profiles/player_profile.h"
#include "platform/fs/file_system.h"

namespace zyn::network {

namespace {

// The smallest record each count can stand for, so that a count larger than
// the bytes left is refused before anything is reserved for it.
constexpr size_t kProfileRecordMinBytes = 4 + 4 * 8;                     // name length, face key
// That is 4 + 12 + 4 + 16 + 16 = 52 bytes, with every string empty. It has to stay a lower bound
// for all versions: a larger value would refuse sound files of older ones.
constexpr size_t kServerRecordMinBytes = 4 + 3 * 4 + 4 + 4 * 4 + 4 * 4;  // before any version field
constexpr size_t kIdMinBytes = 4;

// Has the same member functions as the reader, so that the templates can call either. The values
// come by mutable reference only for that reason; writing leaves them unchanged.
class ProfileBytesWriter {
public:
    static constexpr bool kReading = false;

    void i32(int32_t& value) { put(static_cast<uint32_t>(value), 4); }
    void u64(uint64_t& value) { put(value, 8); }
    void reserved_i32() { put(0, 4); }
    void reserved_u64() { put(0, 8); }
    void text(core::EngineString& value)
    {
        put(static_cast<uint32_t>(value.get_length()), 4);
        m_bytes.append(value.c_str(), static_cast<size_t>(value.get_length()));
    }
    // Writes the count as it is.
    void count(uint32_t& value, size_t) { put(value, 4); }
    [[nodiscard]] bool ok() const { return true; }
    std::string& bytes() { return m_bytes; }

private:
    // The width is in bytes and at most 8, the size of the field. The value 10 with width 4
    // becomes 0A 00 00 00.
    void put(uint64_t value, int32_t width)
    {
        uint8_t field[8];
        core::store_le(field, value, width);
        m_bytes.append(reinterpret_cast<const char*>(field), static_cast<size_t>(width));
    }

    std::string m_bytes;
};

// Reads with a sticky failure: once a field runs past the end, or a count or
// length cannot fit the bytes left, every later field reads as 0.
class ProfileBytesReader {
public:
    static constexpr bool kReading = true;

    // Keeps a reference to the bytes, not a copy, so they have to outlive the reader.
    explicit ProfileBytesReader(const std::string& bytes) : m_bytes(bytes) {}

    void i32(int32_t& value) { value = static_cast<int32_t>(take(4)); }
    void u64(uint64_t& value) { value = take(8); }
    void reserved_i32() { (void)take(4); }
    void reserved_u64() { (void)take(8); }
    void text(core::EngineString& value)
    {
        // The length is signed: FF FF FF FF reads as -1 and is refused before the cast to size_t
        // could make it huge.
        const auto length = static_cast<int32_t>(take(4));
        if (m_failed || length < 0 || static_cast<size_t>(length) > left()) {
            fail();
            value = core::EngineString();
            return;
        }
        value.assign_standard_string(m_bytes.substr(m_position, static_cast<size_t>(length)));
        m_position += static_cast<size_t>(length);
    }
    // A count of records of at least min_bytes each that the bytes left can hold.
    void count(uint32_t& value, size_t min_bytes)
    {
        value = static_cast<uint32_t>(take(4));
        // Dividing the bytes left avoids the overflow that multiplying the count could bring. With
        // 100 bytes left and 36 per profile, a count of 2 passes and 3 fails. min_bytes must not
        // be 0.
        if (m_failed || value > left() / min_bytes) {
            fail();
            value = 0;
        }
    }
    [[nodiscard]] bool ok() const { return !m_failed; }

private:
    // The position moves only after a check against this value, so it never passes the end and the
    // subtraction cannot wrap.
    [[nodiscard]] size_t left() const { return m_bytes.size() - m_position; }
    void fail() { m_failed = true; }
    uint64_t take(int32_t width)
    {
        // On failure the position stays where it is, and the flag makes later calls return 0 even
        // if a shorter field would still fit.
        if (m_failed || left() < static_cast<size_t>(width)) {
            fail();
            return 0;
        }
        const uint64_t value = core::load_le(reinterpret_cast<const uint8_t*>(m_bytes.data()) + m_position, width);
        m_position += static_cast<size_t>(width);
        return value;
    }

    const std::string& m_bytes;
    size_t m_position = 0;
    bool m_failed = false;
};

template <class Io>
void transfer_list_count(Io& io, size_t size, uint32_t& count, size_t min_bytes)
{
    // Only the writer takes the count from the list. For the reader the size is ignored, and a
    // refused count comes back as 0, so callers can size their list by it directly.
    if constexpr (!Io::kReading)
        count = static_cast<uint32_t>(size);
    io.count(count, min_bytes);
}

// One field order for the reader and the writer (layout in profiles_file.h).
template <class Io>
void transfer_server_entry(Io& io, ProfileServerEntry& entry, int32_t version)
{
    io.text(entry.name);
    io.i32(entry.value_a);
    io.i32(entry.value_b);
    io.i32(entry.value_c);
    // The blocks follow their place in the file, not the version that added them: this one stands
    // between two old fields, and values_f of version 10 comes before the id list of version 4.
    // Moving a block would break existing files.
    if (version > 7)
        io.reserved_u64();
    io.i32(entry.value_d);
    for (core::EngineString& text : entry.texts)
        io.text(text);
    for (size_t i = 0; i < 4; ++i)
        io.i32(entry.values_e[i]);
    if (version > 4) {
        io.i32(entry.values_e[4]);
        io.i32(entry.values_e[5]);
    }
    if (version > 9)
        for (int32_t& value : entry.values_f)
            io.i32(value);
    if (version > 3) {
        uint32_t count = 0;
        transfer_list_count(io, entry.id_list.size(), count, kIdMinBytes);
        // The list gets its size before the shared loop runs over it. The count has been checked,
        // so 12 bytes left allow at most 3 ids.
        if constexpr (Io::kReading)
            entry.id_list.assign(count, 0);
        for (int32_t& id : entry.id_list)
            io.i32(id);
    }
}

template <class Io>
void transfer_server_list(Io& io, std::vector<ProfileServerEntry>& servers, int32_t version)
{
    uint32_t count = 0;
    transfer_list_count(io, servers.size(), count, kServerRecordMinBytes);
    if constexpr (Io::kReading)
        servers.assign(count, ProfileServerEntry());
    for (ProfileServerEntry& entry : servers)
        transfer_server_entry(io, entry, version);
}

template <class Io>
void transfer_profile(Io& io, PlayerProfile& profile, int32_t version)
{
    io.text(profile.name);
    // A skipped field keeps the value the profile was constructed with: a version 5 file gives
    // gender 0 and banner -1.
    if (version > 5)
        io.i32(profile.gender);
    if (version > 6)
        io.i32(profile.banner);
    for (uint64_t& word : profile.face_key.words)
        io.u64(word);
    if (version > 1)
        transfer_server_list(io, profile.servers, version);
    if (version > 2) {
        io.i32(profile.client_setting_0);
        // The old server list is no longer kept: written empty, read and dropped.
        std::vector<ProfileServerEntry> old_list;
        // The dropped list still has to be read entry by entry: its records differ in length, and
        // the client settings after it can be found in no other way.
        transfer_server_list(io, old_list, version);
    }
    if (version > 8) {
        io.i32(profile.client_settings[0]);
        io.i32(profile.client_settings[1]);
        // The reserved fields shift what follows: client_settings[2] is the fourth integer of this
        // block and client_settings[3] the sixth, so both have to be passed over when reading too.
        io.reserved_i32();
        io.i32(profile.client_settings[2]);
        io.reserved_i32();
        io.i32(profile.client_settings[3]);
        io.i32(profile.client_settings[4]);
        io.i32(profile.client_settings[5]);
    }
}

}  // namespace

// The selected index is written as it stands, and decoding brings it into range. An empty set
// gives 12 bytes: version, selected index and a count of 0.
std::string encode_profiles(const ProfileSet& set)
{
    ProfileBytesWriter writer;
    int32_t version = kProfilesFileVersion;
    int32_t selected = set.selected_profile;
    writer.i32(version);
    writer.i32(selected);
    uint32_t count = 0;
    transfer_list_count(writer, set.profiles.size(), count, kProfileRecordMinBytes);
    for (const PlayerProfile& profile : set.profiles) {
        // The templates need a profile they may change, as reading fills it. The copy lets the
        // writer use them on a const set.
        PlayerProfile copy = profile;
        transfer_profile(writer, copy, kProfilesFileVersion);
    }
    return std::move(writer.bytes());
}

ProfilesReadResult decode_profiles(const std::string& bytes, ProfileSet& set)
{
    ProfileBytesReader reader(bytes);
    int32_t version = 0;
    reader.i32(version);
    // Tested before anything else is read, since the layout of a newer version is not known here.
    // With fewer than 4 bytes the version reads as 0, the later reads fail too, and the result is
    // damaged.
    if (reader.ok() && version > kProfilesFileVersion)
        return ProfilesReadResult::too_new;
    ProfileSet loaded;
    reader.i32(loaded.selected_profile);
    uint32_t count = 0;
    reader.count(count, kProfileRecordMinBytes);
    loaded.profiles.assign(count, PlayerProfile());
    for (PlayerProfile& profile : loaded.profiles)
        transfer_profile(reader, profile, version);
    // One check after all fields is enough because the failure is sticky. Bytes left over after
    // the last profile are not looked at.
    if (!reader.ok())
        return ProfilesReadResult::damaged;
    // With 3 profiles, a stored index of 7 becomes 0; without profiles it becomes -1.
    loaded.clamp_selected();
    set = std::move(loaded);
    return ProfilesReadResult::loaded;
}

core::EngineString profiles_file_path() { return core::get_app_data_path(core::EngineString(kProfilesFileName)); }

ProfilesReadResult read_profiles_file(ProfileSet& set, const core::EngineString& path)
{
    if (path.empty())
        return ProfilesReadResult::missing;
    const std::optional<std::string> bytes = platform::read_file(path.c_str());
    if (!bytes)
        return ProfilesReadResult::missing;
    // A too_new result goes back to the caller without a log line from here; only damaged is
    // reported.
    const ProfilesReadResult result = decode_profiles(*bytes, set);
    if (result == ProfilesReadResult::damaged)
        core::log_warning("%s is truncated or corrupt; it was not read and the profiles were kept as they were",
                          path.c_str());
    return result;
}

ProfilesReadResult read_profiles_file() { return read_profiles_file(player_profiles(), profiles_file_path()); }

bool write_profiles_file(const ProfileSet& set, const core::EngineString& path)
{
    if (path.empty())
        return false;
    return core::save_user_file(path, encode_profiles(set));
}

bool write_profiles_file() { return write_profiles_file(player_profiles(), profiles_file_path()); }

}  // namespace zyn::network
