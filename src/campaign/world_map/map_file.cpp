/*
 * Turns the text of the world map into a mesh, checking each token before its value is used.
 * read_map_mesh empties the mesh and hands a MapTokens to read_lists, which reads the vertices
 * first because the corner indices of the faces are checked against their count. The first bad
 * token ends the reading: its message goes to the caller's error string, and false travels back
 * up. Edges and adjacency are built only once both lists are complete.
 */
#include "campaign/world_map/map_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "core/files/text_file_reader.h"
#include "resources/bodies/manifold.h"

namespace zyn::campaign {

namespace {

// Reserved ahead of reading; a larger count grows as it is read, so a count
// the file cannot back ends at the reader's end-of-file stop, not in an
// allocation.
constexpr int64_t kReserveLimit = 1 << 16;

// Reads one token at a time and words the error when it does not fit. It keeps references to the
// reader and the error string, so both must outlive it.
class MapTokens {
public:
    MapTokens(core::TextFileReader& reader, core::EngineString& error) : m_reader(reader), m_error(error) {}

    // A whole decimal number in [low, high]; `what` names it in the error.
    bool read_whole(int64_t low, int64_t high, const char* what, int64_t& value)
    {
        m_reader.read_string(m_token);
        const char* text = m_token.c_str();
        char* end = nullptr;
        errno = 0;
        const long long parsed = std::strtoll(text, &end, 10);
        // An empty token leaves `end` at the start, and trailing characters as in "12x" leave it
        // short of the terminator. ERANGE catches numbers too long for 64 bits, which strtoll
        // would otherwise return as its largest or smallest value.
        if (end == text || *end != '\0' || errno == ERANGE || parsed < low || parsed > high) {
            fail(what, core::EngineString::format("a whole number from %lld to %lld", static_cast<long long>(low),
                                                  static_cast<long long>(high)));
            return false;
        }
        value = parsed;
        return true;
    }

    bool read_finite(const char* what, float& value)
    {
        m_reader.read_string(m_token);
        const char* text = m_token.c_str();
        char* end = nullptr;
        const float parsed = std::strtof(text, &end);
        // strtof accepts "inf" and "nan" and turns an overflowing number into infinity; the finite
        // test refuses all three.
        if (end == text || *end != '\0' || !std::isfinite(parsed)) {
            fail(what, core::EngineString("a finite number"));
            return false;
        }
        value = parsed;
        return true;
    }

    // Where the next error happened: "face 12" or "vertex 3"; nothing for the counts.
    void clear_place() { m_place = core::EngineString(); }
    // The place stays in force until the next call of at or clear_place, so it has to be set
    // before the tokens it describes are read.
    void at(const char* list, int64_t index)
    {
        m_place = core::EngineString::format(", %s %lld", list, static_cast<long long>(index));
    }
    void fail_text(const core::EngineString& reason)
    {
        // With 812 vertices, a bad corner reads: path, face 12: the corner index "900" is not a
        // whole number from 0 to 811.
        m_error = core::EngineString::format("%s%s: %s", m_reader.get_path().c_str(), m_place.c_str(), reason.c_str());
    }

private:
    void fail(const char* what, const core::EngineString& wanted)
    {
        fail_text(core::EngineString::format("the %s \"%s\" is not %s", what, m_token.c_str(), wanted.c_str()));
    }

    core::TextFileReader& m_reader;
    core::EngineString& m_error;
    core::EngineString m_token;
    core::EngineString m_place;
};

bool read_lists(MapTokens& tokens, resources::Manifold& mesh)
{
    constexpr int64_t kMaxCount = std::numeric_limits<int32_t>::max();
    int64_t vertex_count = 0;
    if (!tokens.read_whole(0, kMaxCount, "vertex count", vertex_count))
        return false;
    mesh.vertices.reserve(static_cast<size_t>(std::min(vertex_count, kReserveLimit)));
    for (int64_t i = 0; i < vertex_count; ++i) {
        tokens.at("vertex", i);
        resources::ManifoldVertex& vertex = mesh.vertices.emplace_back();
        if (!tokens.read_finite("x", vertex.position.x) || !tokens.read_finite("y", vertex.position.y) ||
            !tokens.read_finite("height", vertex.position.z))
            return false;
    }
    // Without this, a bad face count would be reported as belonging to the last vertex.
    tokens.clear_place();
    int64_t face_count = 0;
    if (!tokens.read_whole(0, kMaxCount, "face count", face_count))
        return false;
    mesh.faces.reserve(static_cast<size_t>(std::min(face_count, kReserveLimit)));
    for (int64_t i = 0; i < face_count; ++i) {
        tokens.at("face", i);
        resources::ManifoldFace& face = mesh.faces.emplace_back();
        int64_t code = 0;
        int64_t second = 0;
        int64_t corners = 0;
        if (!tokens.read_whole(std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), "terrain code",
                               code) ||
            !tokens.read_whole(std::numeric_limits<int32_t>::min(), std::numeric_limits<uint32_t>::max(), "second code",
                               second) ||
            !tokens.read_whole(0, kMaxCount, "corner count", corners))
            return false;
        // The count is read with a wide range and narrowed here, so that a wrong one gets a
        // message about corners. It must hold before the corner loop, which writes into the face's
        // fixed room for vertices.
        if (corners < 3 || corners > resources::ManifoldFace::kMaxVertices) {
            tokens.fail_text(core::EngineString::format("%lld corners (a face has 3 to %d)",
                                                        static_cast<long long>(corners),
                                                        resources::ManifoldFace::kMaxVertices));
            return false;
        }
        face.kind = static_cast<int16_t>(code);
        // The second code may be written signed or unsigned: -1 and 4294967295 both end as the
        // same 32 bits.
        face.flags = static_cast<uint32_t>(second);
        face.count = static_cast<int32_t>(corners);
        for (int32_t j = 0; j < face.count; ++j) {
            int64_t corner = 0;
            // With no vertices the range is 0 to -1, so no corner index can pass.
            if (!tokens.read_whole(0, vertex_count - 1, "corner index", corner))
                return false;
            face.vertex[static_cast<size_t>(j)] = static_cast<int32_t>(corner);
        }
    }
    return true;
}

}  // namespace

bool read_map_mesh(core::TextFileReader& reader, resources::Manifold& mesh, core::EngineString& error)
{
    mesh.vertices.clear();
    mesh.faces.clear();
    mesh.edges.clear();
    MapTokens tokens(reader, error);
    if (!read_lists(tokens, mesh)) {
        // The lists fill as they are read, so a failure can leave half a mesh; emptying them keeps
        // the caller from seeing it.
        mesh.vertices.clear();
        mesh.faces.clear();
        return false;
    }
    mesh.build_adjacency();
    return true;
}

}  // namespace zyn::campaign
